#include "app/core/backgroundread.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <memory>
#include <mutex>
#include <thread>

namespace backgroundRead {

namespace {

// The receiver as long as it lives. The thread may finish after the receiver has gone (the
// window closed while a slow share answered): it posts only under the lock, and the receiver's
// end clears the pointer under the same lock, so nothing is posted to a destroyed object.
struct Mailbox {
    std::mutex lock;
    QObject* receiver = nullptr;
    QMetaObject::Connection watch;
};

Result read(const QString& path, qint64 limit) {
    Result r;
    if (!QFileInfo(path).isFile()) return r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return r;
    // Files under /proc report no size: the size is what was read, in pieces, so that a cap far
    // above the usual picture costs no memory of its own.
    QByteArray bytes;
    char piece[64 * 1024];
    for (;;) {
        const qint64 n = f.read(piece, sizeof piece);
        if (n < 0) return r;
        if (n == 0) break;
        if (bytes.size() + n > limit) return r;
        bytes.append(piece, n);
    }
    r.ok = true;
    r.bytes = bytes;
    return r;
}

} // namespace

void readFile(const QString& path, qint64 limit, QObject* receiver, std::function<void(const Result&)> done) {
    auto box = std::make_shared<Mailbox>();
    box->receiver = receiver;
    box->watch = QObject::connect(receiver, &QObject::destroyed, [box] {
        const std::lock_guard<std::mutex> hold(box->lock);
        box->receiver = nullptr;
    });
    std::thread([box, path, limit, done = std::move(done)]() mutable {
        Result r = read(path, limit);
        const std::lock_guard<std::mutex> hold(box->lock);
        if (!box->receiver) return;
        QMetaObject::invokeMethod(
            box->receiver,
            [box, done = std::move(done), r = std::move(r)] {
                QObject::disconnect(box->watch);
                done(r);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace backgroundRead
