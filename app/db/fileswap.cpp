#include "app/db/fileswap.h"

#include "app/core/apperror.h"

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
