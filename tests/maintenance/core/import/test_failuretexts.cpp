// Every refusal of the engine or the file system (busy, replaced, damaged, full disk, read only, no
// links, no regular file) is said through one translation in the program's Chinese with what to
// do, wherever it is met: the error window of any window, the import (window and sink alike) and
// qvimport run as a program. No engine English and no error number reaches a user.
#include "tests/maintenance/importfixtures.h"
#include "tests/pipewatch.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/db/connection.h"
#include "app/db/datafilecheck.h"
#include "app/db/datafilekeys.h"
#include "app/db/dberror.h"
#include "app/db/modcommondb.h"
#include "app/db/privatefile.h"
#include "maintenance/core/import/importsink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace importfixtures;

namespace {

// The text a user reads: Chinese, no word of the engine's English, no error number. Paths the
// text names (they hold what the user typed) are taken out first.
void expectSaidInChinese(QString text, const QString& engineText, const QStringList& paths, const char* where) {
    SCOPED_TRACE(where);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(modCommon::isOwnWords(text));
    if (!engineText.isEmpty()) {
        EXPECT_FALSE(text.contains(engineText, Qt::CaseInsensitive));
    }
    for (const QString& path : paths) {
        text.remove(path);
        text.remove(QFileInfo(path).absolutePath());
    }
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
    EXPECT_FALSE(english.match(text).hasMatch()) << "English words";
    // An error number: digits before a blank or the end, outside "4.x 版" and "第 N 页".
    static const QRegularExpression number(QStringLiteral("(?<![第.\\d])\\d+(?![\\d.]| ?页| ?版)"));
    EXPECT_FALSE(number.match(text).hasMatch()) << "an error number";
}

struct Failure {
    const char* name;
    modCommon::FailureKind kind;
    // Throws the failure as the engine or the system gives it.
    std::function<void(const QString& dataFile)> raise;
};

std::exception_ptr caught(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

QString descriptionOf(const std::exception_ptr& p) {
    try {
        std::rethrow_exception(p);
    } catch (const AppError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

TEST(FailureTexts, EveryEngineAndFileFailureIsSaidInChineseEverywhere) {
    loadToolsForTests();
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(dataFile);
    const QString password = db::currentFormatPassword();

    const Failure failures[] = {
        {"busy: another connection holds the file for its write", modCommon::FailureKind::Busy,
         [&](const QString& file) {
             db::Connection holder;
             holder.open(file, password);
             holder.beginTransaction();
             db::Connection conn;
             conn.open(file, password);
             conn.execute(QStringLiteral("DELETE FROM tOrder"));
         }},
        {"replaced: another file took the name", modCommon::FailureKind::Replaced,
         [&](const QString& file) {
             db::Connection conn;
             conn.open(file, password);
             conn.scalar(QStringLiteral("SELECT count(1) FROM tStamp"));
             const QString other = file + QStringLiteral(".other");
             QFile::copy(file, other);
             ::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData());
             conn.execute(QStringLiteral("UPDATE tUser SET login_time='2026-01-01 00:00:00'"));
         }},
        {"read only: the engine could open the file for reading only", modCommon::FailureKind::ReadOnly,
         [&](const QString& file) {
             db::Connection conn;
             conn.openReadOnly(file, password);
             conn.execute(QStringLiteral("DELETE FROM tOrder"));
         }},
        {"read only: a read-only mount", modCommon::FailureKind::ReadOnly,
         [](const QString& file) {
             throw AppError(75, QStringLiteral("Path/File access error: %1 (Read-only file system)").arg(file));
         }},
        {"a full disk: the engine", modCommon::FailureKind::DiskFull,
         [](const QString&) { throw db::DbError(13, QStringLiteral("database or disk is full")); }},
        {"a full disk: a file copy", modCommon::FailureKind::DiskFull,
         [](const QString& file) {
             throw std::runtime_error(("cannot write " + file + ".part: No space left on device").toStdString());
         }},
        {"no links on the folder's file system", modCommon::FailureKind::NoLinks,
         [](const QString& file) {
             throw AppError(75,
                            QStringLiteral("Path/File access error: %1 (%2)").arg(file, modCommon::kNoLinksSysText));
         }},
        {"damaged", modCommon::FailureKind::Damaged,
         [](const QString&) { throw db::DbError(11, QStringLiteral("database disk image is malformed")); }},
        {"a pipe at the data file's path", modCommon::FailureKind::NotARegularFile,
         [&](const QString& file) {
             const QString pipe = file + QStringLiteral(".pipe");
             ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
             db::Connection conn;
             conn.open(pipe, password);
         }},
        {"a folder at the data file's path", modCommon::FailureKind::NotARegularFile,
         [&](const QString& file) {
             const QString folder = file + QStringLiteral(".folder");
             QDir().mkpath(folder);
             db::Connection conn;
             conn.openReadOnly(folder, password);
         }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        QFile::remove(dataFile);
        buildTestDataFile(dataFile);
        const std::exception_ptr failure = caught([&] { f.raise(dataFile); });
        ASSERT_TRUE(failure) << "the failure happens";
        const QString engine = descriptionOf(failure);
        const QStringList paths{dataFile, dataFile + QStringLiteral(".pipe"), dataFile + QStringLiteral(".folder"),
                                QDir::toNativeSeparators(gAppInfo().MainDataFile)};
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            EXPECT_EQ(modCommon::failureKind(e), f.kind);
            // A window's error path: the error window's notice over its details.
            const QString notice = modCommon::sysErrorNotice(modCommon::errorText(e, QStringLiteral("保存失败")));
            expectSaidInChinese(notice, engine, paths, "the error window");
            EXPECT_EQ(notice, f.kind == modCommon::FailureKind::DiskFull ? notice : modCommon::failureAdvice(f.kind));
        }
        // The import, as its window and qvimport run it: the same failure in the middle of a step.
        db::Connection current;
        current.open(dataFile, password);
        const upgrade::ImportOutcome outcome =
            upgrade::guardedImport(current, QStringLiteral("4.x"), {QStringLiteral("清除当前数据")}, {},
                                   [&](upgrade::ImportProgress&) -> QString { std::rethrow_exception(failure); });
        EXPECT_FALSE(outcome.ok);
        expectSaidInChinese(outcome.message, engine, paths, "the import");
        if (f.kind != modCommon::FailureKind::DiskFull) {
            EXPECT_TRUE(outcome.message.contains(modCommon::failureAdvice(f.kind))) << outcome.message.toStdString();
        }
    }
}

// A replacement after the import's last write takes the import with the file that lost its name:
// the import failed, and says so in the replaced file's words, never "imported".
TEST(FailureTexts, AnImportWhoseFileWasReplacedAfterItsLastWriteFails) {
    loadToolsForTests();
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(dataFile);
    const QString other = dir.filePath(QStringLiteral("other.zid"));
    QFile::copy(dataFile, other);
    db::Connection current;
    current.open(dataFile, db::currentFormatPassword());
    const upgrade::ImportOutcome outcome = upgrade::guardedImport(
        current, QStringLiteral("4.x"), {QStringLiteral("写入数据")}, {}, [&](upgrade::ImportProgress&) {
            current.execute(QStringLiteral("DELETE FROM tOrder"));
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(dataFile).constData());
            return QStringLiteral("全部");
        });
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.message.startsWith(QStringLiteral("已导入"))) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(modCommon::failureAdvice(modCommon::FailureKind::Replaced)))
        << outcome.message.toStdString();
}

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString err;
    qint64 ms = 0;
};

ProgramRun qvimport(const QStringList& args, int timeoutMs = 120000) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(QV_STAGE_DIR "/qvimport"), args);
    ProgramRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitCode();
    // The last line: what the program ends with, after the steps.
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed().split(QLatin1Char('\n')).last();
    r.ms = t.elapsed();
    return r;
}

} // namespace

// qvimport run as a program: each failure it can meet from outside is one Chinese line.
TEST(FailureTexts, QvimportSaysEachFailureInChinese) {
    loadToolsForTests();
    QTemporaryDir dir;
    const QString v4 = dir.filePath(QStringLiteral("v4.mdb"));
    writeFile(v4, oldDataFile(Layout::V4x));
    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));

    // Held by another connection's write past the wait.
    buildTestDataFile(dataFile);
    {
        db::Connection holder;
        holder.open(dataFile, db::currentFormatPassword());
        holder.beginTransaction();
        holder.execute(QStringLiteral("DELETE FROM tOrder"));
        ProgramRun r = qvimport({QStringLiteral("4.x"), v4, dataFile});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_GE(r.ms, 4500) << "waited as the windows wait";
        EXPECT_TRUE(
            r.err.contains(modCommon::failureAdvice(modCommon::FailureKind::Busy).remove(QStringLiteral("\r\n"))))
            << r.err.toStdString();
        expectSaidInChinese(r.err.remove(QStringLiteral("qvimport: ")), QStringLiteral("database is locked"),
                            {dataFile, v4}, "qvimport, busy");
    }
    // A pipe and a folder at the data file's path: refused at once, nothing opened.
    QFile::remove(dataFile);
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        if (pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(dataFile).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkpath(dataFile));
        ProgramRun r = qvimport({QStringLiteral("4.x"), v4, dataFile}, 20000);
        EXPECT_EQ(r.exitCode, 1) << "no hang";
        EXPECT_TRUE(r.err.contains(modCommon::kNotARegularFileText.left(4)) ||
                    r.err.contains(QStringLiteral("不是普通的文件")))
            << r.err.toStdString();
        expectSaidInChinese(r.err.remove(QStringLiteral("qvimport: ")), QString(), {dataFile, v4}, "qvimport, pipe");
        QFile::remove(dataFile);
        QDir(dataFile).removeRecursively();
    }
}

// A pipe at the data file's path: the start's check does not block in its open, and the window
// that waits for the check (and the program's end, which joins it) goes on.
TEST(FailureTexts, APipeAtTheDataFilesPathIsRefusedWithoutAHang) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("Quorvel.zid"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(modCommonDB::isRegularFile(pipe));
    {
        // Ended (joined) at the end of the scope, as closing the login window ends it.
        db::DataFileCheck check(pipe, db::currentFormatPassword());
        const bool finished = until([&] { return check.isFinished(); });
        // A worker blocked in its open is let go, so that the test ends either way.
        if (!finished) ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK));
        ASSERT_TRUE(finished) << "the check's worker is blocked in its open";
        EXPECT_FALSE(check.verdict().checked);
    }
    db::Connection conn;
    QString damage;
    PipeWatch watch(pipe);
    EXPECT_FALSE(modCommonDB::ConnectionOpen(conn, pipe, db::currentFormatPassword(), &damage));
    EXPECT_TRUE(watch.end()) << "the open waited in an open of the pipe";
    EXPECT_FALSE(conn.isOpen());
}

// A file the program could not make where the user pointed it is said in the program's words with
// its path, whatever script the path is written in: folders named in Chinese sit inside the
// engine's English text too, and that text is the log's, not the user's. Words the program wrote
// for the user are said as they stand, whatever their script.
TEST(FailureTexts, APathWithChineseFoldersIsSaidInChinese) {
    loadToolsForTests();
    QTemporaryDir dir;
    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(dataFile);
    const QString folder = dir.filePath(QStringLiteral("邮票资料"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/已有的备份.zid")));
    const QString missing = folder + QStringLiteral("/备份/新数据.zid");
    const QString taken = folder + QStringLiteral("/已有的备份.zid");
    const QString source = dir.filePath(QStringLiteral("图片.png"));
    writeAll(source, QByteArray("png"));

    const struct {
        const char* name;
        QString path; // the path the user is told; empty: no path
        std::function<void()> raise;
    } failures[] = {
        {"a new data file in a folder that is missing", missing,
         [&] {
             db::Connection conn;
             conn.create(missing, db::currentFormatPassword());
         }},
        {"a copy of the data file where a folder stands", taken,
         [&] {
             db::Connection conn;
             conn.open(dataFile, db::currentFormatPassword());
             conn.exportCopy(taken, db::currentFormatPassword());
         }},
        {"a file copied into a folder that is missing", missing, [&] { db::copyPrivately(source, missing); }},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        const std::exception_ptr failure = caught(f.raise);
        ASSERT_TRUE(failure);
        const QString engine = descriptionOf(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            EXPECT_EQ(modCommon::failureKind(e), modCommon::FailureKind::FileAccess);
            const QString said = modCommon::failureSaid(e);
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(f.path))) << said.toStdString();
            expectSaidInChinese(said, engine, {f.path}, "what the import and qvimport say");
            // The error window: its first line names the file, its notice what to do.
            const QString text = modCommon::errorText(e, QStringLiteral("备份失败"));
            const QString first = text.left(text.indexOf(QLatin1Char('\t')));
            EXPECT_TRUE(first.contains(QDir::toNativeSeparators(f.path))) << first.toStdString();
            expectSaidInChinese(first.mid(QStringLiteral("Define:").size()), engine, {f.path},
                                "the window's first line");
            expectSaidInChinese(modCommon::sysErrorNotice(text), engine, {f.path}, "the window's notice");
        }
        db::Connection current;
        current.open(dataFile, db::currentFormatPassword());
        const upgrade::ImportOutcome outcome =
            upgrade::guardedImport(current, QStringLiteral("4.x"), {QStringLiteral("写入数据")}, {},
                                   [&](upgrade::ImportProgress&) -> QString { std::rethrow_exception(failure); });
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QDir::toNativeSeparators(f.path))) << outcome.message.toStdString();
        expectSaidInChinese(outcome.message, engine, {f.path}, "the import");
    }

    // The engine's English holding a Chinese name is still the engine's: the generic notice.
    const db::DbError engine(1, QStringLiteral("no such table: 邮票资料"));
    EXPECT_FALSE(modCommon::failureSaid(engine).contains(QStringLiteral("no such table")));
    expectSaidInChinese(modCommon::failureSaid(engine), QStringLiteral("no such table"), {}, "an engine text");
    // The program's own words are said as they stand, in whatever script.
    const upgrade::ImportError own(upgrade::ImportError::BadRow,
                                   QStringLiteral("用户 QORBEX 已存在于当前数据文件中。"));
    EXPECT_EQ(modCommon::failureSaid(own), own.description());
}
