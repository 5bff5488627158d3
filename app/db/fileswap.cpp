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

int removeScratchLeftovers(const QString& target, const QString& suffix) {
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    // The fixed name and the fresh names scratchNameBeside hands out: "<name>.XXXXXX<suffix>".
    const QStringList patterns{info.fileName() + suffix, info.fileName() + suffix + QStringLiteral("-journal"),
                               info.fileName() + QStringLiteral(".??????") + suffix,
                               info.fileName() + QStringLiteral(".??????") + suffix + QStringLiteral("-journal")};
    int removed = 0;
    const QStringList names = folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (QFile::remove(folder.filePath(name))) ++removed;
    return removed;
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

void replaceFile(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec)
        throw fileError(to + QStringLiteral(" (") + QString::fromStdString(ec.message()) + QLatin1Char(')'));
}

} // namespace db
