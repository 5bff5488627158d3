// One running program per user. The first instance holds a lock file and listens on a local
// socket; a later start finds the lock held, asks the first instance to come to the front and
// ends. Both live in the user's private runtime folder, where no other account can plant the
// names first. A lock that no running instance answers for (its owner crashed, it was cut short
// while being written, or it names another host) is taken over instead of blocking every later
// start.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: the name shared by all instances of one user (defaultKey() in the program); folder:
    // where the lock and the socket live (runtimeFolder() when empty).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr, const QString& folder = QString());
    ~SingleInstance() override;

    static QString defaultKey();
    // The user's private runtime folder (XDG_RUNTIME_DIR, owned by the user, mode 0700), or a
    // private folder Qt makes when the session has none.
    static QString runtimeFolder();
    QString lockPath() const;
    QString socketPath() const;

    // True when this process is the first instance (it then listens for later starts); false
    // when another instance holds the lock.
    bool acquire();
    // Asks the running instance to bring its window to the front.
    bool notifyRunning();

signals:
    // A later start asked this instance to show its window.
    void raiseRequested();

private:
    void listen();
    bool tryTakeLock();
    bool notifyProbe();

    QString m_key;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
