#include "maintenance/core/databackup.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/modcommon.h"
#include "app/db/fileswap.h"
#include "app/db/privatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace maintenance {

QString defaultBackupFileName(const QString& dataFolder, const QDate& day) {
    return dataFolder + QStringLiteral("/QuorvelBak(") + modCommon::formatDate(day, QStringLiteral("-")) +
           QStringLiteral(").zid");
}

QString backupFileFilter() {
    return QStringLiteral("Quorvel Database (*.zid)");
}

bool isSameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    if (QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath()))
        return true;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                                  std::filesystem::path(QFile::encodeName(b).toStdString()), ec);
    return !ec && same;
}

DamagedDataFileError::DamagedDataFileError(const QStringList& problems)
    : AppError(11, QStringLiteral("The data file is damaged and was not backed up: ") +
                       problems.join(QStringLiteral("; "))),
      m_damage(problems.join(QStringLiteral("\n"))) {}

QString backupFailureExplanation(const std::exception& e, const QString& target) {
    if (!modCommon::isDiskFull(e)) return QString();
    return modCommon::diskFullFolderText(QFileInfo(target).absolutePath());
}

void backupDataFile(db::Connection& conn, const QString& dataFile, const QString& target, const QString& password,
                    const BackupHook& beforeCheck) {
    if (isSameFile(target, dataFile))
        throw AppError(75, gLang().ERR_BACKUP_OVER_DATA_FILE.arg(target), AppError::Voice::Own);
    if (QFileInfo(target).isDir()) throw AppError(75, gLang().ERR_BACKUP_IS_FOLDER.arg(target), AppError::Voice::Own);

    // The copy is written by the engine, page by page through the cipher: a page the cipher lets
    // through unchecked (one of zeros) would come out freshly encrypted, a backup every check
    // passes, with the damage in it for good. The file read is checked as the login checks it.
    if (const QStringList problems = conn.quickCheck(); !problems.isEmpty()) throw DamagedDataFileError(problems);

    const QString scratch = db::scratchNameBeside(target, QStringLiteral(".part"));
    try {
        // The copy is created with the data file's own mode (private unless the user chose otherwise).
        conn.exportCopy(scratch, password);
        if (beforeCheck) beforeCheck(scratch);
        {
            db::Connection copy;
            copy.open(scratch, password);
            const QStringList problems = copy.checkIntegrity();
            if (!problems.isEmpty())
                throw AppError(11, gLang().ERR_COPY_CHECK_FAILED.arg(problems.join(QStringLiteral("; "))),
                               AppError::Voice::Own);
        }
        db::replaceFile(scratch, target);
    } catch (...) {
        db::removeWithJournal(scratch);
        throw;
    }
}

} // namespace maintenance
