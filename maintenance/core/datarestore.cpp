#include "maintenance/core/datarestore.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/safefile.h"
#include "app/db/filediagnosis.h"
#include "app/db/fileswap.h"
#include "app/db/login.h"
#include "app/db/modcommondb.h"
#include "app/db/privatefile.h"
#include "app/db/querystatistics.h"
#include "app/db/sharedread.h"
#include "maintenance/core/databackup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace maintenance {

namespace {

// The tables every data file of the current format holds.
const char* const kSchemaTables[] = {
    "tAppInfo",    "tColumnSettings", "tStampClass", "tContactClass", "tOrderClass", "tUnitClass",
    "tTypeClass",  "tTheme",          "tMoneyClass", "tQuotation",    "tStamp",      "tStampQuotation",
    "tStampTheme", "tContact",        "tOrder",      "tOrderWare",    "tUser"};

RestoreOutcome refused(RestoreRefusal why, const QString& detail) {
    RestoreOutcome o;
    o.result = RestoreResult::Refused;
    o.refusal = why;
    o.detail = detail;
    return o;
}

// The restored file brings the planner's figures of the day it was backed up; they are written
// anew for what it holds, into the staged copy before its check, so that the bytes checked are the
// bytes the swap puts in place (and opening it again needs no second check). Stale figures only
// slow lists down, so a failure here is logged and the restore goes on; a stop does not.
void refreshStatisticsOfStaged(db::Connection& copy, db::JobControl* control, std::exception_ptr& failure) {
    try {
        db::refreshQueryStatistics(copy);
    } catch (const std::exception& e) {
        if (db::isJobStop(e) || (control && control->stopWanted())) throw;
        failure = std::current_exception();
    }
}

// The opened file is sound and of this program: integrity, catalogue row, schema.
RestoreOutcome inspect(db::Connection& file, const SchemaColumns* current) {
    const QStringList problems = file.checkIntegrity();
    if (!problems.isEmpty()) return refused(RestoreRefusal::Damaged, problems.join(QStringLiteral("; ")));
    for (const char* name : kSchemaTables) {
        const QString table = QString::fromLatin1(name);
        if (!file.hasTable(table)) return refused(RestoreRefusal::NotOurs, QStringLiteral("no table ") + table);
        if (!current) continue;
        const QStringList have = file.columnNames(table);
        for (const QString& column : current->value(table))
            if (!have.contains(column, Qt::CaseInsensitive))
                return refused(RestoreRefusal::NotOurs, QStringLiteral("no column %1 in table %2").arg(column, table));
    }
    if (!Login::catalogMatches(file)) return refused(RestoreRefusal::NotOurs, QStringLiteral("no catalogue row CN"));
    RestoreOutcome o;
    o.result = RestoreResult::Restored;
    return o;
}

RestoreOutcome failed(RestoreResult result, const QString& detail) {
    RestoreOutcome o;
    o.result = result;
    o.detail = detail;
    return o;
}

// Gives the data file a second name, the safety copy, before another file takes its name: the
// same file on the disk (a hard link), so nothing is copied and a run killed before the swap leaves
// only another name of the data file itself. Where the file system has no such links, a copy.
// Either way it is the file the lock holds: another under the name is not the data being replaced.
void keepAside(const QString& dataFile, const QString& safety, const db::WriteLock& lock) {
    if (SafeFile::linkName(dataFile, safety)) {
        if (db::fileIdOf(safety) == lock.lockedFile()) return;
        QFile::remove(safety);
        lock.requireNamed();
        throw AppError(75, QStringLiteral("Path/File access error: the safety copy is not the data file ") + safety);
    }
    if (errno == EEXIST) throw AppError(75, QStringLiteral("Path/File access error: ") + safety);
    db::copyPrivately(dataFile, safety, -1, &lock.lockedFile());
}

// True when the two files hold the same bytes (or are one file under two names). One of them is the
// data file, open in the shared connection: read through the engine's layer (db::sameBytes).
bool sameContent(const QString& a, const QString& b) {
    return isSameFile(a, b) || db::sameBytes(a, b);
}

// The safety copies that hold nothing the data file does not: another name of the data file
// itself, or a copy equal to it byte for byte (a restore killed just before its swap).
QStringList copiesOfTheDataFile(const QString& dataFile) {
    QStringList same;
    if (!QFileInfo(dataFile).isFile()) return same;
    for (const QString& copy : db::filesBeside(dataFile, QStringLiteral(".safety")))
        if (sameContent(copy, dataFile)) same << copy;
    return same;
}

// The engine says the same ("file is encrypted or is not a database") for a damaged file, a file
// of another kind and another password; the file itself (read at path) tells them apart where it
// can.
RestoreOutcome unopenable(const QString& candidate, const QString& path, const QString& password,
                          const std::exception& e) {
    const QString detail = candidate + QStringLiteral(": ") + QString::fromUtf8(e.what());
    switch (db::diagnoseDataFile(path, password)) {
    case db::FileVerdict::Damaged:
        return refused(RestoreRefusal::Damaged, detail);
    case db::FileVerdict::PlainDatabase:
        return refused(RestoreRefusal::Foreign, detail);
    case db::FileVerdict::OlderDataFile:
        return refused(RestoreRefusal::OlderDataFile, detail);
    default:
        return refused(RestoreRefusal::NotOpenable, detail);
    }
}

bool reopenAndCheck(const ReopenFn& reopen, db::Connection& conn, const QString& dataFile, const QString& password) {
    try {
        if (!reopen(conn, dataFile, password)) return false;
        if (Login::catalogMatches(conn)) return true;
    } catch (const std::exception&) {
    }
    modCommonDB::ConnectionClose(conn);
    return false;
}

} // namespace

RestoreOutcome checkBackupFile(const QString& candidate, const QString& dataFile, const QString& password,
                               db::Connection* current) {
    if (candidate.isEmpty() || !QFileInfo(candidate).isFile()) return refused(RestoreRefusal::NotFound, candidate);
    if (isSameFile(candidate, dataFile)) return refused(RestoreRefusal::SameAsDataFile, candidate);
    try {
        db::Connection file;
        file.open(candidate, password);
        SchemaColumns columns;
        if (current && current->isOpen()) columns = schemaColumns(*current);
        RestoreOutcome o = inspect(file, current && current->isOpen() ? &columns : nullptr);
        if (o.refusal != RestoreRefusal::None) o.detail = candidate + QStringLiteral(": ") + o.detail;
        return o;
    } catch (const std::exception& e) {
        return unopenable(candidate, candidate, password, e);
    }
}

SchemaColumns schemaColumns(db::Connection& current) {
    SchemaColumns columns;
    for (const char* name : kSchemaTables) {
        const QString table = QString::fromLatin1(name);
        columns.insert(table, current.columnNames(table));
    }
    return columns;
}

void removeStagedCopy(const QString& staged) {
    if (!staged.isEmpty()) db::removeWithJournal(staged);
}

RestoreOutcome stageBackupFile(const QString& candidate, const QString& dataFile, const QString& password,
                               const SchemaColumns* current, db::JobControl* control) {
    if (candidate.isEmpty() || !QFileInfo(candidate).isFile()) return refused(RestoreRefusal::NotFound, candidate);
    if (isSameFile(candidate, dataFile)) return refused(RestoreRefusal::SameAsDataFile, candidate);
    if (control) control->setStep(QStringLiteral("正在复制备份文件"));
    const db::JobClaim claim(dataFile);
    QString staged;
    try {
        // Copied before it is checked, so the bytes checked are those the swap puts in place: the
        // chosen file is read once, and what becomes of it afterwards changes nothing here.
        staged = db::scratchNameBeside(dataFile, QStringLiteral(".restore"));
        db::copyPrivately(candidate, staged, int(db::fileModeOf(dataFile)));
    } catch (const std::exception& e) {
        removeStagedCopy(staged);
        RestoreOutcome o = failed(RestoreResult::FailedUnchanged, QString::fromUtf8(e.what()));
        o.failure = modCommon::failureKind(e);
        o.dataFile = dataFile;
        return o;
    }
    RestoreOutcome o;
    std::exception_ptr statisticsFailure;
    try {
        if (control) {
            control->throwIfCancelled();
            control->setStep(QStringLiteral("正在检查备份文件"));
        }
        db::Connection file;
        try {
            file.open(staged, password);
        } catch (const std::exception& e) {
            o = unopenable(candidate, staged, password, e);
        }
        if (file.isOpen()) {
            std::optional<db::EngineWatch> watch;
            if (control) {
                watch.emplace(file, *control);
                control->setStep(QStringLiteral("正在整理备份文件"));
            }
            refreshStatisticsOfStaged(file, control, statisticsFailure);
            if (control) {
                control->throwIfCancelled();
                control->setStep(QStringLiteral("正在检查备份文件"));
            }
            o = inspect(file, current);
            if (o.refusal != RestoreRefusal::None) o.detail = candidate + QStringLiteral(": ") + o.detail;
        }
    } catch (...) {
        removeStagedCopy(staged);
        throw;
    }
    if (o.refusal != RestoreRefusal::None)
        removeStagedCopy(staged);
    else
        o.staged = staged;
    o.statisticsFailure = statisticsFailure;
    return o;
}

void logStatisticsFailure(const RestoreOutcome& staged) {
    if (!staged.statisticsFailure) return;
    try {
        std::rethrow_exception(staged.statisticsFailure);
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("maintenance.restoreDataFile()"), e);
    } catch (...) {
    }
}

RestoreOutcome restoreDataFile(db::Connection& conn, const QString& dataFile, const QString& candidate,
                               const QString& password, const ReopenFn& reopen,
                               const std::function<void()>& beforeSwap) {
    // The staged copy waits beside the data file from its check to the swap.
    const db::JobClaim claim(dataFile);
    SchemaColumns columns;
    if (conn.isOpen()) columns = schemaColumns(conn);
    const RestoreOutcome checked = stageBackupFile(candidate, dataFile, password, conn.isOpen() ? &columns : nullptr);
    logStatisticsFailure(checked);
    if (checked.result != RestoreResult::Restored) return checked;
    return restoreStaged(conn, dataFile, checked.staged, password, reopen, beforeSwap);
}

RestoreOutcome restoreStaged(db::Connection& conn, const QString& dataFile, const QString& staged,
                             const QString& password, const ReopenFn& reopenFn, const std::function<void()>& beforeSwap,
                             const RunBeside& runBeside) {
    const ReopenFn reopen = reopenFn ? reopenFn : [](db::Connection& c, const QString& file, const QString& password) {
        return modCommonDB::ConnectionOpen(c, file, password);
    };
    const db::JobClaim claim(dataFile);
    modCommonDB::ConnectionClose(conn);
    QString safety;
    bool swapped = false;
    try {
        // The staged copy was checked before the question (with its figures already written);
        // until the rename only the lock and the safety copy remain, and 取消 may still stop them.
        const db::LongJob::Work swap = [&](db::JobControl& control) {
            // From the safety copy to the swap no other copy of the program writes the data file: a
            // write made meanwhile would be in neither.
            control.setStep(QStringLiteral("正在等待其他程序写完数据文件"));
            const db::WriteLock lock(dataFile, password, db::kWriteLockWaitMs, &control);
            // A journal left beside the data file would be played into whatever file bears its
            // name next; with one there, the file is not ours to replace.
            if (QFileInfo::exists(dataFile + QStringLiteral("-journal")))
                throw AppError(75, gLang().ERR_DATA_FILE_UNFINISHED.arg(dataFile), AppError::Voice::Own);
            // A safety copy an earlier restore left may be the only copy of that data: never reused.
            // Kept only once it is made: a name someone else took meanwhile fails it, and the clean-up
            // below must not remove that file.
            control.throwIfCancelled();
            control.setStep(QStringLiteral("正在保留恢复前的数据文件"));
            const QString safetyName = db::freshNameBeside(dataFile, QStringLiteral(".safety"));
            keepAside(dataFile, safetyName, lock);
            safety = safetyName;
            if (beforeSwap) beforeSwap();
            lock.requireNamed();
            if (!control.beginFinalStep(QStringLiteral("正在用备份替换数据文件"))) throw db::JobCancelled();
            db::replaceFile(staged, dataFile);
            swapped = true;
        };
        const bool done = runBeside ? runBeside(swap) : db::LongJob::runHere(swap) == db::LongJob::Outcome::Done;
        if (!done) throw db::JobCancelled();
    } catch (const std::exception& e) {
        removeStagedCopy(staged);
        if (!safety.isEmpty()) db::removeWithJournal(safety);
        const bool open = reopenAndCheck(reopen, conn, dataFile, password);
        const bool cancelled = db::isJobStop(e) && !swapped;
        RestoreOutcome o = failed(open ? (cancelled ? RestoreResult::Cancelled : RestoreResult::FailedUnchanged)
                                       : RestoreResult::FailedNoConnection,
                                  QString::fromUtf8(e.what()));
        o.dataFileBusy = modCommon::isDataFileBusy(e);
        o.failure = modCommon::failureKind(e);
        o.dataFile = dataFile;
        return o;
    }

    if (reopenAndCheck(reopen, conn, dataFile, password)) {
        db::removeWithJournal(safety);
        return failed(RestoreResult::Restored, QString());
    }

    // The restored file cannot be used: the data file as it was before goes back.
    const QString why = QStringLiteral("The restored data file could not be opened again.");
    try {
        db::replaceFile(safety, dataFile);
    } catch (const std::exception& e) {
        RestoreOutcome o =
            failed(RestoreResult::FailedNoConnection, why + QLatin1Char(' ') + QString::fromUtf8(e.what()));
        o.safetyCopyLeft = safety;
        return o;
    }
    const bool open = reopenAndCheck(reopen, conn, dataFile, password);
    return failed(open ? RestoreResult::FailedSafetyBack : RestoreResult::FailedNoConnection, why);
}

QString restoreOutcomeText(const RestoreOutcome& o) {
    switch (o.result) {
    case RestoreResult::Restored:
        return gLang().RESTORE_OK;
    case RestoreResult::Refused:
        switch (o.refusal) {
        case RestoreRefusal::NotFound:
            return gLang().ERR_BACKUP_DATA_NOT_FOUND;
        case RestoreRefusal::SameAsDataFile:
            return QStringLiteral("所选文件就是当前的数据文件，不能用它恢复。");
        case RestoreRefusal::Damaged:
            return QStringLiteral("所选备份文件已损坏，无法恢复。数据文件未被改动。");
        case RestoreRefusal::NotOurs:
            return QStringLiteral("所选文件不是本版本程序的备份数据，无法恢复。数据文件未被改动。");
        case RestoreRefusal::Foreign:
            return QStringLiteral("所选文件不是本程序的备份数据文件，无法恢复。数据文件未被改动。");
        case RestoreRefusal::OlderDataFile:
            return QStringLiteral(
                "所选文件是旧版程序的数据文件，不是备份数据，无法恢复；旧版数据请用导入。数据文件未被改动。");
        case RestoreRefusal::NotOpenable:
        case RestoreRefusal::None:
            break;
        }
        return QStringLiteral("所选文件不是本程序的备份数据文件，或密码不符，无法恢复。数据文件未被改动。");
    case RestoreResult::FailedUnchanged:
        if (o.dataFileBusy)
            return QStringLiteral("另一个程序（可能是本程序的另一个副本）正在写入数据文件，没有进行恢复，数据文件未被"
                                  "改动。\r\n\r\n请等它写完后再试；若本程序的另一个副本还开着，请先关闭它。");
        return modCommon::failedBecause(QStringLiteral("恢复失败，数据文件未被改动。"), o.failure,
                                        QFileInfo(o.dataFile).absolutePath());
    case RestoreResult::Cancelled:
        return QStringLiteral("恢复已取消，数据文件未被改动。");
    case RestoreResult::FailedSafetyBack:
        return QStringLiteral("恢复后的数据文件无法打开，已换回恢复前的数据文件。");
    case RestoreResult::FailedNoConnection:
        if (!o.safetyCopyLeft.isEmpty())
            return QStringLiteral("恢复失败，无法重新打开数据文件。恢复前的数据保存在：\r\n") + o.safetyCopyLeft +
                   QStringLiteral("\r\n请重新启动程序。");
        return QStringLiteral("恢复失败，无法重新打开数据文件，请重新启动程序。");
    }
    return QString();
}

int removeRestoreLeftovers(const QString& dataFile) {
    int removed = db::removeScratchLeftovers(dataFile, QStringLiteral(".restore"));
    db::whileNoOtherCopyWorks(dataFile, [&] {
        // Backups go anywhere; only the data folder, where they go by default, is looked at.
        const QDir folder = QFileInfo(dataFile).absoluteDir();
        QStringList patterns{QStringLiteral("*.zid.part"), QStringLiteral("*.zid.??????.part"),
                             QStringLiteral("*.zid.part-journal"), QStringLiteral("*.zid.??????.part-journal")};
        // The copies a restore makes beside the data file are written under "<name>.part" first
        // (db::copyPrivately); one that is still there was cut short.
        const QString name = QFileInfo(dataFile).fileName();
        for (const char* suffix : {".safety", ".restore"})
            for (const char* fresh : {"", ".??????"})
                for (const char* scratch : {".part", ".??????.part"})
                    patterns << name + QLatin1String(fresh) + QLatin1String(suffix) + QLatin1String(scratch);
        for (const QString& file : folder.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
            if (QFile::remove(folder.filePath(file))) ++removed;
        // A safety copy that is the data file itself, or equal to it, holds no data of its own (while
        // a restore runs, its safety copy is the data file under a second name until the swap).
        for (const QString& copy : copiesOfTheDataFile(dataFile))
            if (QFile::remove(copy)) ++removed;
    });
    return removed;
}

QStringList leftoverSafetyCopies(const QString& dataFile) {
    QStringList kept = db::filesBeside(dataFile, QStringLiteral(".safety"));
    for (const QString& same : copiesOfTheDataFile(dataFile))
        kept.removeAll(same);
    return kept;
}

QString safetyCopiesNote(const QStringList& copies) {
    if (copies.isEmpty()) return QString();
    // Such a copy is left by a restore whose clean-up was cut short, or whose restored file could
    // not be opened; in either case it is the data file as it was before that restore.
    QStringList named;
    for (const QString& copy : copies)
        named << copy + QStringLiteral("（最后修改于 ") +
                     QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("）");
    return QStringLiteral("以前恢复数据时，恢复前的数据文件保存在：") + named.join(QStringLiteral("；")) +
           QStringLiteral("。程序不会删除它，确认不再需要后可以自行删除。");
}

} // namespace maintenance
