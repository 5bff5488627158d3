#include "shell/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

namespace {
const QByteArray kRaise = "raise\n";
}

SingleInstance::SingleInstance(const QString& key, QObject* parent, const QString& folder)
    : QObject(parent), m_key(key), m_folder(folder.isEmpty() ? runtimeFolder() : folder) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey() {
    return QStringLiteral("Quorvel-%1").arg(static_cast<qulonglong>(getuid()));
}

QString SingleInstance::runtimeFolder() {
    // Qt checks that the folder belongs to the user and is 0700, and makes a private one under
    // the temporary folder when XDG_RUNTIME_DIR is missing or unfit.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return dir.isEmpty() ? QDir::homePath() : dir;
}

QString SingleInstance::lockPath() const {
    return QDir(m_folder).filePath(m_key + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const {
    // A full path: QLocalServer would otherwise put the socket into the shared temporary folder.
    return QDir(m_folder).filePath(m_key + QStringLiteral(".socket"));
}

bool SingleInstance::tryTakeLock() {
    // QLockFile takes over a lock whose owner process no longer runs on this host.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(100);
}

bool SingleInstance::acquire() {
    const QFileInfo at(lockPath());
    if (at.isDir() && !at.isSymLink()) {
        // A folder where the lock goes (made by hand or by another program) is no instance's
        // lock. An empty one goes like a stale lock file; one holding files is left alone and
        // the program runs without the lock, its socket still answering later starts.
        if (notifyProbe()) return false;
        if (!QDir().rmdir(lockPath())) {
            listen();
            return true;
        }
    }
    m_lock = std::make_unique<QLockFile>(lockPath());
    bool mine = tryTakeLock();
    // A lock that cannot be written at all (a full or read-only folder) must not keep the
    // program from starting.
    if (!mine && m_lock->error() != QLockFile::LockFailedError) mine = true;
    if (!mine) {
        // QLockFile keeps a lock it cannot read (empty, garbage, another host's name) for ever
        // when no stale time is set. The running instance answers on its socket; when nothing
        // answers the lock is a leftover. removeStaleLockFile() refuses a file still locked by a
        // live QLockFile, so a starting instance's lock survives.
        if (!notifyProbe() && m_lock->removeStaleLockFile()) mine = tryTakeLock();
    }
    if (mine) {
        listen();
        return true;
    }
    m_lock.reset();
    return false;
}

void SingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket of that name can only be a crashed instance's leftover.
    QLocalServer::removeServer(socketPath());
    m_server->listen(socketPath());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().startsWith(kRaise.trimmed())) emit raiseRequested();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

bool SingleInstance::notifyProbe() {
    // Only whether someone listens: a probe must not bring the other window to the front.
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    const bool answered = socket.waitForConnected(1000);
    socket.abort();
    return answered;
}

bool SingleInstance::notifyRunning() {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(1000)) return false;
    socket.write(kRaise);
    bool ok = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return ok;
}
