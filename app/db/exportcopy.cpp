#include "app/db/connection.h"

#include "app/db/dberror.h"
#include "app/db/engine.h"
#include "app/db/privatefile.h"

#include <QFile>
#include <QFileInfo>

// The copy of a whole data file under another key, through the cipher's own export.

namespace db {

void Connection::exportCopy(const QString& destPath, const QString& destPassword) {
    requireDb();
    if (destPassword.isEmpty())
        throw DbError(ErrBadArgument, QStringLiteral("A copy of the data file needs a password."));
    if (QFileInfo::exists(destPath))
        throw DbError(ErrBadArgument, QStringLiteral("The file already exists: %1").arg(destPath),
                      DbError::Voice::System, destPath);
    if (inTransaction())
        throw DbError(ErrBadArgument, QStringLiteral("The data file cannot be copied inside a transaction."));

    // ATTACH opens with the main file's flags, and a file opened with open() has no create
    // flag: the destination is made here as an empty file, which the engine takes as an empty
    // database.
    // The copy gets the data file's mode from its first byte on (private for a new one).
    try {
        const char* mainFile = sqlite3_db_filename(requireDb(), "main");
        createPrivateFile(destPath, fileModeOf(mainFile ? QFile::decodeName(mainFile) : QString()));
    } catch (const AppError&) {
        throw DbError(ErrBadArgument, QStringLiteral("Cannot create the file %1.").arg(destPath),
                      DbError::Voice::System, destPath);
    }
    // The engine detaches no file while a read runs: the lists still reading are read first.
    m_handle->finishPending();
    try {
        execute(QStringLiteral("ATTACH DATABASE ? AS qv_copy KEY ?"), {destPath, destPassword});
        execute(QStringLiteral("PRAGMA qv_copy.cipher_page_size=%1").arg(kCipherPageSize));
        // The copy is on the disk, not only handed to the system, before anyone renames it over a file.
        execute(QStringLiteral("PRAGMA qv_copy.synchronous=FULL"));
    } catch (...) {
        QFile::remove(destPath);
        throw;
    }
    try {
        scalar(QStringLiteral("SELECT sqlcipher_export('qv_copy')"));
    } catch (...) {
        try {
            execute(QStringLiteral("DETACH DATABASE qv_copy"));
        } catch (...) {
        }
        QFile::remove(destPath);
        throw;
    }
    execute(QStringLiteral("DETACH DATABASE qv_copy"));
}

} // namespace db
