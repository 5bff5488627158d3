/*
 * Makes copies that only their owner can read or write. copyOwnerOnly creates the target with
 * owner read and write from the start, streams the source into it in 1 MiB chunks and forces the
 * bytes to disk. It then sets the mode again through makeOwnerOnly. Each failure becomes AppError
 * 75 naming the path and the reason.
 */
#include "maintenance/privatefile.h"

#include "app/core/apperror.h"

#include <QFile>

#include <unistd.h>

namespace maintenance {

namespace {

AppError fileError(const QString& path, const QString& reason) {
    return AppError(75, QStringLiteral("Path/File access error: ") + path + QStringLiteral(" (") + reason +
                            QLatin1Char(')'));
}

} // namespace

void makeOwnerOnly(const QString& path) {
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw fileError(path, QStringLiteral("the file's mode cannot be set"));
}

void copyOwnerOnly(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) throw fileError(from, source.errorString());
    QFile target(to);
    // Created owner-only from the start, so the copy is never readable by others even briefly.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw fileError(to, target.errorString());
    // Closes and deletes the partial target before its error is thrown, so a failed copy leaves
    // nothing at to.
    auto fail = [&](const QString& reason) {
        target.close();
        QFile::remove(to);
        return fileError(to, reason);
    };
    QByteArray chunk;
    while (!source.atEnd()) {
        chunk = source.read(1 << 20);
        // An empty read with no error set is left to end the loop through atEnd; only a real read
        // error aborts.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) throw fail(source.errorString());
        if (target.write(chunk) != chunk.size()) throw fail(target.errorString());
    }
    // fsync after flush pushes the bytes past the system's buffers, so a rename that follows never
    // exposes a short file.
    if (!target.flush() || ::fsync(target.handle()) != 0)
        throw fail(QStringLiteral("the copy cannot be flushed"));
    target.close();
    makeOwnerOnly(to);
}

} // namespace maintenance
