#include "maintenance/core/databackup.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/modcommon.h"
#include "app/db/fileswap.h"
#include "app/db/modcommondb.h"
#include "app/db/privatefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <optional>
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

namespace {

void runBackup(db::Connection& conn, const QString& dataFile, const QString& target, const QString& password,
               const BackupHook& beforeCheck, db::JobControl* control) {
    const auto step = [control](const QString& name) {
        if (control) {
            control->throwIfCancelled();
            control->setStep(name);
        }
    };
    if (isSameFile(target, dataFile))
        throw AppError(75, gLang().ERR_BACKUP_OVER_DATA_FILE.arg(target), AppError::Voice::Own);
    // The unfinished copy goes beside the backup, by default in the data folder, where another copy
    // of the program starting meanwhile must not take it for a killed run's.
    const db::JobClaim claim(dataFile);
    if (QFileInfo(target).isDir()) throw AppError(75, gLang().ERR_BACKUP_IS_FOLDER.arg(target), AppError::Voice::Own);

    // The copy is written by the engine, page by page through the cipher: a page the cipher lets
    // through unchecked (one of zeros) would come out freshly encrypted, a backup every check
    // passes, with the damage in it for good. The file read is checked as the login checks it.
    step(QStringLiteral("正在检查数据文件"));
    if (const QStringList problems = conn.quickCheck(); !problems.isEmpty()) throw DamagedDataFileError(problems);

    const QString scratch = db::scratchNameBeside(target, QStringLiteral(".part"));
    try {
        // The copy is created with the data file's own mode (private unless the user chose otherwise).
        step(QStringLiteral("正在复制数据文件"));
        conn.exportCopy(scratch, password);
        if (beforeCheck) beforeCheck(scratch);
        {
            step(QStringLiteral("正在检查备份文件"));
            db::Connection copy;
            copy.open(scratch, password);
            std::optional<db::EngineWatch> watch;
            if (control) watch.emplace(copy, *control);
            const QStringList problems = copy.checkIntegrity();
            if (!problems.isEmpty()) {
                // Said as the check of the data file itself is said: the engine's lines are kept
                // for the log, never shown.
                QStringList said;
                for (const QString& problem : problems)
                    if (const QString line = modCommonDB::damageSaid(problem); !line.isEmpty() && !said.contains(line))
                        said << line;
                modCommon::logError(QStringLiteral("maintenance.backupDataFile()"),
                                    AppError(11, problems.join(QStringLiteral("; "))));
                throw AppError(11, gLang().ERR_COPY_CHECK_FAILED.arg(said.join(QStringLiteral("；"))),
                               AppError::Voice::Own);
            }
        }
        if (control && !control->beginFinalStep(QStringLiteral("正在保存备份文件"))) throw db::JobCancelled();
        db::replaceFile(scratch, target);
    } catch (...) {
        db::removeWithJournal(scratch);
        throw;
    }
}

} // namespace

void backupDataFile(db::Connection& conn, const QString& dataFile, const QString& target, const QString& password,
                    const BackupHook& beforeCheck) {
    runBackup(conn, dataFile, target, password, beforeCheck, nullptr);
}

void backupDataFile(db::JobControl& control, const QString& dataFile, const QString& target, const QString& password,
                    const BackupHook& beforeCheck) {
    // Opened for writing: the copy is attached with the data file's own flags. It writes nothing
    // into the data file, and waits for another's write as the shared connection does.
    db::Connection conn;
    db::openForJob(conn, dataFile, password, control, modCommonDB::kSharedBusyWaitMs);
    const db::EngineWatch watch(conn, control);
    runBackup(conn, dataFile, target, password, beforeCheck, &control);
}

} // namespace maintenance
