/*
 * Builds a new keyed data file under a ".building" name beside outPath and renames it into place
 * only once complete. The scripts run in name order inside one transaction; when they made tUser,
 * the hashed passwords of the default and administrator users are then written. Query statistics
 * are refreshed, and the integrity and foreign-key checks must pass before the connection closes.
 * Any failure removes the temporary file and rethrows.
 */
#include "app/db/databuilder.h"

#include "app/core/safefile.h"
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/dberror.h"
#include "app/db/passwordhash.h"
#include "app/db/querystatistics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace db {

QStringList buildDataFile(const QString& outPath, QList<SchemaScript> scripts, const QString& adminPassword) {
    if (QFileInfo::exists(outPath))
        throw DbError(ErrBadArgument, QStringLiteral("%1 already exists; it is left as it is.").arg(outPath));
    if (adminPassword.isEmpty()) throw DbError(ErrBadArgument, QStringLiteral("The administrator needs a password."));
    const QFileInfo target(outPath);
    if (!QDir().mkpath(target.absolutePath()))
        throw DbError(ErrBadArgument, QStringLiteral("Cannot make the folder %1.").arg(target.absolutePath()));

    const QString building = outPath + QStringLiteral(".building");
    QFile::remove(building); // left by a build that was killed; never a user's file
    QStringList warnings;
    try {
        Connection conn;
        conn.create(building, currentFormatPassword());
        // Lexical order: "02_views" runs after "01_tables" whatever order the caller passed them
        // in.
        std::sort(scripts.begin(), scripts.end(),
                  [](const SchemaScript& a, const SchemaScript& b) { return a.name < b.name; });
        {
            Transaction tx(conn);
            for (const SchemaScript& script : scripts) {
                try {
                    conn.executeScript(script.text);
                } catch (const AppError& e) {
                    // Keeps the engine's number but prefixes the script's name, so the caller sees
                    // which script failed.
                    throw DbError(e.number(), script.name + QStringLiteral(": ") + e.description());
                }
            }
            if (conn.hasTable(QStringLiteral("tUser"))) {
                const QList<QPair<QString, QString>> users{{kDefaultUserId, kDefaultUserPassword},
                                                           {kAdminUserId, adminPassword}};
                for (const auto& user : users) {
                    const int changed = conn.execute(QStringLiteral("UPDATE tUser SET user_pwd=? WHERE user_id=?"),
                                                     {hashPassword(user.second), user.first});
                    // An UPDATE that matches no row changes 0 rows; that user becomes a warning
                    // rather than failing the build.
                    if (changed == 0)
                        warnings
                            << QStringLiteral("tUser has no row for %1; its password was not set.").arg(user.first);
                }
            } else {
                warnings << QStringLiteral("The scripts made no tUser table; no passwords were set.");
            }
            tx.commit();
        }
        refreshQueryStatistics(conn);
        const QStringList problems = conn.checkIntegrity();
        if (!problems.isEmpty())
            throw DbError(ErrBadArgument,
                          QStringLiteral("The new data file fails its checks: ") + problems.join(QStringLiteral("; ")));
        // Closed before the rename, so the engine no longer has the file open under its temporary
        // name.
        conn.close();
        // Not through SafeFile: the engine writes the file and flushes it at each commit; the name
        // it takes is flushed here. rename() refuses an existing target, so a file that appeared
        // meanwhile stays intact.
        if (!QFile::rename(building, outPath))
            throw DbError(ErrBadArgument, QStringLiteral("Cannot put the data file in place at %1.").arg(outPath));
        flushFolderOf(outPath);
    } catch (...) {
        // Runs on any failure, including a refused rename; outPath itself is never removed here.
        QFile::remove(building);
        throw;
    }
    return warnings;
}

} // namespace db
