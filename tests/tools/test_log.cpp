// The daily log writer: exact bytes of an entry, the file per day and every way a write can fail.
#include "app/core/toolslib.h"
#include "tests/testsupport.h"
#include "tests/tools/printers.h"
#include "tools/clslog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The writer with a clock the test sets.
class ClockedLog : public clsLog {
public:
    // Read by now() for every entry; SetUp sets it and tests move it forward between calls.
    QDateTime at;

protected:
    QDateTime now() const override { return at; }
};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One expected entry: the stamp and level as given, then "caller: message" in UTF-8, CRLF, a line
// of 63 dashes and CRLF.
QByteArray entry(const char* stampAndLevel, const QString& tail) {
    return QByteArray(stampAndLevel) + tail.toUtf8() + "\r\n" + QByteArray(63, '-') + "\r\n";
}

class LogTest : public ::testing::Test {
protected:
    // Logging on, aimed at a fresh folder, with the clock at 09:05:07 on 3 April 2024.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        log.setEnabled(true);
        log.setPath(dir.path());
        log.at = QDateTime(QDate(2024, 4, 3), QTime(9, 5, 7)); // 3 April: day and month told apart
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    QTemporaryDir dir;
    ClockedLog log;
};

} // namespace

TEST_F(LogTest, EntriesAreUtf8LinesWithYearDayMonthStampAndSeparator) {
    EXPECT_TRUE(log.Info("modCommon.logInfo()", "版本 5.6.0"));
    EXPECT_TRUE(log.Error("frmMain.adMain_ToolClick()", "Define:无法打开\tSys:3044 Not a valid path."));
    // 13 hours and 1 second later: 09:05:07 becomes 22:05:08 on the same day, so the third entry
    // joins the same file.
    log.at = log.at.addSecs(3600 * 13 + 1);
    // A tab and a newline inside a message are written as they are, not escaped.
    EXPECT_TRUE(log.Warning("clsAppInfo.LoadData()", "第一行\n第二行"));

    // The file is named year, month, day (20240403) while the stamp inside reads year, day, month
    // (2024-03-04).
    EXPECT_EQ(files(), QStringList{"20240403.log"});
    const QByteArray expected = entry("2024-03-04 09:05:07 [Info] ", "modCommon.logInfo(): 版本 5.6.0") +
                                entry("2024-03-04 09:05:07 [Error] ",
                                      "frmMain.adMain_ToolClick(): Define:无法打开\tSys:3044 Not a valid path.") +
                                entry("2024-03-04 22:05:08 [Warning] ", "clsAppInfo.LoadData(): 第一行\n第二行");
    EXPECT_EQ(bytesOf(dir.filePath("20240403.log")), expected);
}

TEST_F(LogTest, EmptyCallerAndMessageStillGiveTheLevelAndColon) {
    EXPECT_TRUE(log.Error("", ""));
    const QByteArray text = bytesOf(dir.filePath("20240403.log"));
    // With both parts empty, the ": " separator and the dash line are still written.
    EXPECT_EQ(text, "2024-03-04 09:05:07 [Error] : \r\n" + QByteArray(63, '-') + "\r\n");
}

TEST_F(LogTest, EntryAfterMidnightStartsTheNextDaysFile) {
    // Two seconds before the year ends: 23:59:58 and 23:59:59 go to 20241231.log, and 00:00:00 on
    // 1 January starts 20250101.log.
    log.at = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58));
    EXPECT_TRUE(log.Info("a()", "1"));
    log.at = log.at.addSecs(1);
    EXPECT_TRUE(log.Info("a()", "2"));
    log.at = log.at.addSecs(1);
    EXPECT_TRUE(log.Info("a()", "3"));

    EXPECT_EQ(files(), (QStringList{"20241231.log", "20250101.log"}));
    EXPECT_EQ(bytesOf(dir.filePath("20241231.log")),
              entry("2024-31-12 23:59:58 [Info] ", "a(): 1") + entry("2024-31-12 23:59:59 [Info] ", "a(): 2"));
    EXPECT_EQ(bytesOf(dir.filePath("20250101.log")), entry("2025-01-01 00:00:00 [Info] ", "a(): 3"));
}

TEST_F(LogTest, OlderFilesAreLeftAlone) {
    QFile old(dir.filePath("20240402.log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("yesterday\r\n");
    old.close();
    EXPECT_TRUE(log.Info("a()", "b"));
    // A file from an earlier day in the same folder is neither appended to nor removed.
    EXPECT_EQ(bytesOf(dir.filePath("20240402.log")), "yesterday\r\n");
}

TEST_F(LogTest, SwitchedOffWritesNothingAndAnswersTrue) {
    log.setEnabled(false);
    EXPECT_TRUE(log.Error("a()", "b"));
    EXPECT_TRUE(log.Info("a()", "b"));
    // Switched off, every call reports success without touching the folder.
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(LogTest, MissingFolderAnswersFalseAndCreatesNothing) {
    log.setPath(dir.filePath("log"));
    // A log folder that does not exist is not made, and the entry fails.
    EXPECT_FALSE(log.Info("a()", "b"));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(LogTest, FailedWritesAnswerFalse) {
    // Tests may run as root, so the failures are made by file kinds, not permissions.
    ASSERT_TRUE(QDir(dir.path()).mkpath("taken/20240403.log"));
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {dir.filePath("taken"), "the day's file name is a folder"},
        {dir.filePath("plain"), "the log folder is a file"},
        {QString(), "no folder at all"},
    };
    for (const auto& c : cases) {
        log.setPath(c.path);
        EXPECT_FALSE(log.Warning("a()", "b")) << c.why;
    }
    // The plain file standing where the folder should be keeps its zero length.
    EXPECT_EQ(bytesOf(dir.filePath("plain")), QByteArray());
}

TEST(LogLibrary, NewObjectIsOffAndWritesTodaysFileOnceSwitchedOn) {
    loadToolsForTests();
    std::unique_ptr<_clsLog> log(static_cast<_clsLog*>(ToolsLib::create(TELVON_CLSID_CLSLOG)));
    ASSERT_TRUE(log);
    // A new object is off and has no folder, and logging while off reports success.
    EXPECT_FALSE(log->Enabled());
    EXPECT_TRUE(log->Path().isEmpty());
    EXPECT_TRUE(log->Info("a()", "b"));

    QTemporaryDir dir;
    log->setPath(dir.path());
    log->setEnabled(true);
    EXPECT_EQ(log->Path(), dir.path());
    // The date is read on both sides of the write, so a run that crosses midnight still finds the
    // file under one of the two names.
    const QDate before = QDate::currentDate();
    EXPECT_TRUE(log->Error("frmLogin.cmdOK_Click()", "登录失败"));
    const QDate after = QDate::currentDate();

    QByteArray text = bytesOf(dir.filePath(before.toString("yyyyMMdd") + ".log"));
    if (text.isEmpty()) text = bytesOf(dir.filePath(after.toString("yyyyMMdd") + ".log"));
    // Only the end is checked, since the stamp depends on the real clock.
    EXPECT_TRUE(text.endsWith(" [Error] frmLogin.cmdOK_Click(): 登录失败\r\n" + QByteArray(63, '-') + "\r\n"))
        << text.constData();
}
