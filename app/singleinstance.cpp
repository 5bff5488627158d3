#include "app/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <unistd.h>

namespace {
const QByteArray kRaise = "raise\n";
}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent), m_key(key) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultKey() {
    return QStringLiteral("Quorvel-%1").arg(static_cast<qulonglong>(getuid()));
}

bool SingleInstance::acquire() {
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_key + QStringLiteral(".lock")));
    // QLockFile takes over a lock whose owner process no longer runs.
    m_lock->setStaleLockTime(0);
    // Only a lock held by a running process means another instance; a lock that cannot be
    // written at all (a full or read-only temporary folder) must not keep the program from starting.
    if (m_lock->tryLock(100) || m_lock->error() != QLockFile::LockFailedError) {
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
    QLocalServer::removeServer(m_key);
    m_server->listen(m_key);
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

bool SingleInstance::notifyRunning() {
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(1000)) return false;
    socket.write(kRaise);
    bool ok = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return ok;
}
