// One running program per user. The first instance holds a lock file and listens on a local
// socket; a later start finds the lock held, asks the first instance to come to the front and
// ends. The lock file names its owner's process, so a lock left by a crashed instance is taken
// over instead of blocking every later start.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: the name shared by all instances of one user (defaultKey() in the program).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultKey();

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

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
