// Reading a file the user points at without holding the window: a FIFO, a kernel file under /proc
// or a file on a network share that stopped answering can keep read() waiting for ever. The read
// runs in a thread of its own and the answer comes back to the caller's thread when it is done;
// a read that never ends leaves only that thread waiting.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

namespace backgroundRead {

struct Result {
    // False when the path is no regular file, cannot be opened or read, or holds more than the cap.
    bool ok = false;
    QByteArray bytes;
};

// Reads at most limit bytes of the regular file at path in a thread of its own (nothing else is
// opened: a FIFO or a device is refused unread). done runs in receiver's thread once the read is
// over, unless receiver is gone by then.
void readFile(const QString& path, qint64 limit, QObject* receiver, std::function<void(const Result&)> done);

} // namespace backgroundRead
