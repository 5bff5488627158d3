#include "shell/compaction.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/messageservice.h"
#include "app/db/datafilekeys.h"
#include "app/db/fileswap.h"
#include "app/db/modcommondb.h"
#include "app/db/querystatistics.h"
#include "app/ui/jobwait.h"
#include "app/ui/waitcursor.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <exception>
#include <optional>

namespace modMain {

namespace {

// The scratch file beside the data file; db::scratchNameBeside clears one a killed run left.
const QString kScratchSuffix = QStringLiteral(".compact");

const QString kBusyText =
    QStringLiteral("另一个程序（可能是本程序的另一个副本）正在写入数据文件，没有进行压缩和修复，数据文件未被改动。"
                   "\r\n\r\n请等它写完后再试；若本程序的另一个副本还开着，请先关闭它。");

QString scratchName(const QString& dataFile) {
    return db::scratchNameBeside(dataFile, kScratchSuffix);
}

using db::removeWithJournal;
using db::replaceFile;

} // namespace

void compactDataFile(db::JobControl& control, const QString& dataFile, const QString& password,
                     const CompactHook& afterCopy, QString* damage, db::FileId* checked) {
    // Another copy of the program starting meanwhile must not take the copy for a killed run's.
    const db::JobClaim claim(dataFile);
    QString scratch;
    // From the copy to its taking the data file's place no other copy of the program writes: a
    // write made meanwhile would go with the old file.
    std::optional<db::WriteLock> lock;
    try {
        control.setStep(QStringLiteral("正在等待其他程序写完数据文件"));
        lock.emplace(dataFile, password, db::kWriteLockWaitMs, &control);
        scratch = scratchName(dataFile);
        {
            db::Connection source;
            source.open(dataFile, password);
            const db::EngineWatch watch(source, control);
            // Only the file the lock holds is copied: any other under its name may be written by
            // anyone meanwhile, and what it gets after the copy would go with the swap.
            lock->requireSameFile(source);
            // The copy is written through the cipher: a page it lets through unchecked would come
            // out freshly encrypted in a file every check passes. The file read is checked first,
            // as the login checks it.
            control.setStep(QStringLiteral("正在检查数据文件"));
            if (const QStringList problems = source.quickCheck(); !problems.isEmpty()) {
                if (damage) *damage = problems.join(QStringLiteral("\n"));
                throw AppError(11, QStringLiteral("The data file is damaged and was not compacted: ") +
                                       problems.join(QStringLiteral("; ")));
            }
            control.throwIfCancelled();
            control.setStep(QStringLiteral("正在压缩数据文件"));
            source.exportCopy(scratch, password);
            lock->requireSameFile(source);
        }
        control.throwIfCancelled();
        if (afterCopy) afterCopy(scratch);
        {
            // The copy is read back with the password before it may take the data file's place.
            control.setStep(QStringLiteral("正在检查压缩后的数据文件"));
            db::Connection copy;
            copy.open(scratch, password);
            const db::EngineWatch watch(copy, control);
            // The copy carries fresh statistics, so the planner knows the data as it now is.
            db::refreshQueryStatistics(copy);
            const QStringList problems = copy.checkIntegrity();
            if (!problems.isEmpty()) {
                // Said as a backup's copy that fails its check is said: the engine's lines are kept
                // for the log, never shown.
                QStringList said;
                for (const QString& problem : problems)
                    if (const QString line = modCommonDB::damageSaid(problem); !line.isEmpty() && !said.contains(line))
                        said << line;
                modCommon::logError(QStringLiteral("modMain.compactDataFile()"),
                                    AppError(11, QStringLiteral("The compacted copy fails its checks: ") +
                                                     problems.join(QStringLiteral("; "))));
                throw AppError(11, gLang().ERR_COPY_CHECK_FAILED.arg(said.join(QStringLiteral("；"))),
                               AppError::Voice::Own);
            }
        }
        // The rename keeps the file itself: the one checked is the one put in place.
        const db::FileId copyChecked = db::fileIdOf(scratch);
        lock->requireNamed();
        if (!control.beginFinalStep(QStringLiteral("正在用压缩后的文件替换数据文件"))) throw db::JobCancelled();
        replaceFile(scratch, dataFile);
        if (checked) *checked = copyChecked;
    } catch (...) {
        if (!scratch.isEmpty()) removeWithJournal(scratch);
        throw;
    }
}

bool CompactDB(const CompactHook& afterCopy) {
    static const QString ctx = QStringLiteral("modMain.CompactDB()");
    if (Msg::question(QStringLiteral("确定压缩和修复数据库吗?"), Msg::Buttons::YesNo) != Msg::Answer::Yes) return false;

    const QString dataFile = gAppInfo().MainDataFile;
    const QString password = db::currentFormatPassword();
    db::Connection& conn = modCommonDB::gConn();
    modCommonDB::ConnectionClose(conn);

    bool failed = false;
    bool cancelled = false;
    bool busy = false;
    modCommon::FailureKind failure = modCommon::FailureKind::None;
    bool replaced = false;
    QString damage;            // what the data file's own check found
    QString ownWords;          // a failure the program words itself (what the copy's check found)
    std::exception_ptr logged; // the failure, logged from this thread
    db::FileId checked;        // the copy checked in full, in the data file's place once replaced
    // The copy and its checks run beside the window, on connections of their own: the shared one
    // is closed until the compacted file is in place.
    JobWait::run(QApplication::activeWindow(), QStringLiteral("压缩和修复数据库"), [&](db::JobControl& control) {
        try {
            compactDataFile(control, dataFile, password, afterCopy, &damage, &checked);
            replaced = true;
        } catch (const std::exception& e) {
            // The cipher's export tells a stop as a failure of its own: a stop asked is a stop.
            if (db::isJobStop(e) || control.stopWanted()) {
                cancelled = true;
            } else {
                failed = true;
                busy = modCommon::isDataFileBusy(e);
                failure = modCommon::failureKind(e);
                if (const auto* app = dynamic_cast<const AppError*>(&e); app && app->isOwnWords())
                    ownWords = app->description();
                logged = std::current_exception();
            }
        }
    });

    if (logged) {
        try {
            std::rethrow_exception(logged);
        } catch (const std::exception& e) {
            modCommon::logError(ctx, e);
        }
    }

    WaitCursor wait;
    // The file's check runs beside the window too: it reads every page. The copy that took the
    // data file's place was checked in full before the rename; the file as it was (any failure,
    // 取消) is checked as every open checks it.
    const bool reopened =
        JobWait::openChecked(QApplication::activeWindow(), conn, dataFile, password, nullptr, checked);
    if (!reopened && !QFileInfo(dataFile).isFile()) Msg::warning(modCommonDB::missingDataFileText());
    if (!reopened) modCommon::logError(ctx, AppError(3704, QStringLiteral("The data file could not be opened again.")));
    wait.release();

    if (cancelled && reopened) {
        Msg::information(QStringLiteral("压缩和修复数据库已取消，数据文件未被改动。"));
        return false;
    }
    if (!failed && !cancelled && reopened) {
        Msg::information(QStringLiteral("压缩和修复数据库成功!"));
        return true;
    }
    QString text;
    if (!damage.isEmpty())
        text = modCommonDB::damagedDataFileRefusalText(
            QStringLiteral("没有压缩和修复，数据文件没有改动"), dataFile, damage,
            reopened ? QStringLiteral("请用“数据恢复”从损坏之前的备份恢复数据文件。")
                     : QStringLiteral("请用备份数据文件替换它后再启动程序。"));
    else if (replaced)
        text = QStringLiteral("数据库已压缩，但无法重新打开数据文件，请重新启动程序。");
    else if (reopened && busy)
        text = kBusyText;
    else if (reopened)
        // The copy is written beside the data file: that folder's disk is the one to free.
        text = modCommon::failedBecause(QStringLiteral("压缩和修复数据库失败，数据文件未被改动。"), failure,
                                        QFileInfo(dataFile).absolutePath());
    else
        text = modCommon::failedBecause(
            QStringLiteral("压缩和修复数据库失败，数据文件未被改动，但无法重新打开，请重新启动程序。"), failure,
            QFileInfo(dataFile).absolutePath());
    if (damage.isEmpty() && !replaced && !busy && !ownWords.isEmpty()) text += QStringLiteral("\r\n") + ownWords;
    Msg::warning(text);
    return false;
}

int removeCompactionLeftovers(const QString& dataFile) {
    return db::removeScratchLeftovers(dataFile, kScratchSuffix);
}

} // namespace modMain
