#include "app/db/fileswap.h"

#include "app/core/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

namespace db {
namespace {

AppError fileError(const QString& detail) {
    return AppError(75, QStringLiteral("Path/File access error: ") + detail);
}

} // namespace

void removeWithJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

namespace {

// The fixed name and the fresh names handed out beside target: "<name>.XXXXXX<suffix>".
QStringList namesBeside(const QString& target, const QString& suffix, bool journals) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    QStringList patterns{info.fileName() + suffix, info.fileName() + QStringLiteral(".??????") + suffix};
    if (journals)
        patterns << info.fileName() + suffix + QStringLiteral("-journal")
                 << info.fileName() + QStringLiteral(".??????") + suffix + QStringLiteral("-journal");
    QStringList paths;
    const QStringList names = folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names)
        paths << folder.filePath(name);
    return paths;
}

} // namespace

QStringList filesBeside(const QString& target, const QString& suffix) {
    return namesBeside(target, suffix, false);
}

int removeScratchLeftovers(const QString& target, const QString& suffix) {
    int removed = 0;
    for (const QString& path : namesBeside(target, suffix, true))
        if (QFile::remove(path)) ++removed;
    return removed;
}

QString freshNameBeside(const QString& target, const QString& suffix) {
    const QString fixed = target + suffix;
    if (!QFileInfo::exists(fixed) && !QFileInfo::exists(fixed + QStringLiteral("-journal"))) return fixed;
    // Only the name is taken (the empty placeholder goes with the temporary file); the copy is
    // made with an exclusive create, so a name someone took meanwhile fails it, never overwrites.
    QTemporaryFile reserve(target + QStringLiteral(".XXXXXX") + suffix);
    if (!reserve.open()) throw fileError(QStringLiteral("no free name can be had beside ") + target);
    return reserve.fileName();
}

QString scratchNameBeside(const QString& target, const QString& suffix) {
    const QString fixed = target + suffix;
    removeWithJournal(fixed);
    if (!QFileInfo::exists(fixed) && !QFileInfo::exists(fixed + QStringLiteral("-journal"))) return fixed;

    QTemporaryFile reserve(target + QStringLiteral(".XXXXXX") + suffix);
    if (!reserve.open()) throw fileError(QStringLiteral("no scratch file can be made beside ") + target);
    const QString name = reserve.fileName();
    reserve.close();
    reserve.remove();
    return name;
}

WriteLock::WriteLock(const QString& path, const QString& password, int waitMs) {
    m_conn.open(path, password, waitMs);
    m_conn.beginTransaction();
}

WriteLock::~WriteLock() {
    // Closing ends the transaction, which wrote nothing.
    m_conn.close();
}

void replaceFile(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec) throw fileError(to + QStringLiteral(" (") + QString::fromStdString(ec.message()) + QLatin1Char(')'));
}

} // namespace db
