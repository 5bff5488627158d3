/*
 * Failures are turned into one error text and then shown, logged, or both. formatErrorText puts a
 * caller's explanation before the system text, and errorText builds that system text as a number
 * and a message: an AppError gives its own number, any other std::exception gives 0. A full disk
 * or a file locked by another copy puts a Chinese lead first. reportError shows one window and
 * logs one [Error] line, logError only logs, showErrorOnly only shows, and logInfo writes an
 * [Info] line. ScriptedMessages records the windows and LogCapture the log text.
 */
#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/toolslib.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {} // namespace

// A null or all-blank explanation leaves the system text alone; any other text is wrapped as
// "Define:", explanation, a tab, "Sys:" and the system text.
TEST(ErrorText, ExplanationRules) {
    const QString sys = QStringLiteral("91 Object variable not set");
    EXPECT_EQ(modCommon::formatErrorText(QString(), sys), sys);
    EXPECT_EQ(modCommon::formatErrorText(QStringLiteral("   "), sys), sys);
    EXPECT_EQ(modCommon::formatErrorText(QStringLiteral("x"), sys),
              QStringLiteral("Define:x\tSys:91 Object variable not set"));
    // The explanation goes in as given, blanks and all.
    EXPECT_EQ(modCommon::formatErrorText(QStringLiteral(" 保存失败 "), sys),
              QStringLiteral("Define: 保存失败 \tSys:91 Object variable not set"));
}

TEST(ErrorText, FromCaughtFailures) {
    EXPECT_EQ(modCommon::errorText(AppError(91, QStringLiteral("Object variable not set"))),
              QStringLiteral("91 Object variable not set"));
    // A negative number is kept with its sign before the message.
    EXPECT_EQ(modCommon::errorText(AppError(-2147467259, QStringLiteral("失败"))), QStringLiteral("-2147467259 失败"));
    // std::runtime_error carries no number, so 0 stands before its what() text.
    EXPECT_EQ(modCommon::errorText(std::runtime_error("boom")), QStringLiteral("0 boom"));
    EXPECT_EQ(modCommon::errorText(AppError(5, QStringLiteral("bad")), QStringLiteral("a")),
              QStringLiteral("Define:a\tSys:5 bad"));
}

// The full disk is recognised by its message, not its number: 13 with "database or disk is full"
// gets the lead, while 13 with "Type mismatch" does not. A caller's explanation follows the lead
// after "。".
TEST(ErrorText, FullDiskIsSaidFirst) {
    struct Case {
        const char* name;
        std::function<QString()> text;
        const char* expected;
    };
    const Case cases[] = {
        {"engine", [] { return modCommon::errorText(AppError(13, QStringLiteral("database or disk is full"))); },
         "Define:磁盘空间不足\tSys:13 database or disk is full"},
        {"file copy",
         [] { return modCommon::errorText(std::runtime_error("cannot write x.part: No space left on device")); },
         "Define:磁盘空间不足\tSys:0 cannot write x.part: No space left on device"},
        {"with the caller's explanation",
         [] {
             return modCommon::errorText(AppError(13, QStringLiteral("database or disk is full")),
                                         QStringLiteral("保存失败"));
         },
         "Define:磁盘空间不足。保存失败\tSys:13 database or disk is full"},
        {"same number, other failure",
         [] { return modCommon::errorText(AppError(13, QStringLiteral("Type mismatch"))); }, "13 Type mismatch"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), QString::fromUtf8(c.expected)) << c.name;
}

// A data file another copy of the program held past the busy wait: said first in Chinese, and
// the error window's notice says what happened and that nothing was changed.
TEST(ErrorText, AnotherCopyWritingTheFileIsSaidFirst) {
    // Number 5 with "database is locked" is the case of another copy holding the file.
    const QString locked = modCommon::errorText(AppError(5, QStringLiteral("database is locked")));
    EXPECT_EQ(locked, QStringLiteral("Define:另一个程序正在写入数据文件\tSys:5 database is locked"));
    EXPECT_EQ(modCommon::errorText(AppError(5, QStringLiteral("database is locked")), QStringLiteral("保存失败")),
              QStringLiteral("Define:另一个程序正在写入数据文件。保存失败\tSys:5 database is locked"));
    const QString notice = modCommon::sysErrorNotice(locked);
    EXPECT_TRUE(notice.contains(QStringLiteral("另一个副本"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("正在写入同一个数据文件"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("数据没有任何改动"))) << notice.toStdString();
    // The notice is chosen by the text, so the same number with another message gives a different
    // notice.
    EXPECT_NE(modCommon::sysErrorNotice(QStringLiteral("5 bad")), notice);
}

TEST(ErrorTail, ReportShowsTheWindowAndWritesOneErrorLine) {
    LogCapture log;
    ScriptedMessages msgs;
    // With no explanation, the window shows just the number and message, marked as a system error
    // under the app's title.
    modCommon::reportError(QStringLiteral("frmTest.cmdOk_Click()"),
                           AppError(91, QStringLiteral("Object variable not set")));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].sysError);
    EXPECT_EQ(msgs.shown[0].title, Msg::appTitle());
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("91 Object variable not set"));

    const QString text = log.text();
    EXPECT_EQ(text.count(QStringLiteral("[Error]")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[Error] frmTest.cmdOk_Click(): 91 Object variable not set")))
        << text.toStdString();
}

// A refusal in the program's own words (a row another copy deleted, a backup over the data file)
// is shown as those words; an engine's or the system's failure keeps the error window. Either way
// one error line is logged.
TEST(ErrorTail, ARefusalInTheProgramsOwnWordsIsShownAsThoseWords) {
    // gone is the language table's text with 7 filled in. AppError::Voice::Own marks words that
    // are shown as they are: no number and no system-error window. A caller's explanation stands
    // before them, with a blank line between.
    const QString gone = gLang().ERR_CLASS_GONE.arg(7);
    const struct Case {
        const char* name;
        AppError error;
        QString explanation;
        bool sysError;
        QString shown;
    } cases[] = {
        {"own words", AppError(3021, gone, AppError::Voice::Own), QString(), false, gone},
        {"own words after the caller's", AppError(3021, gone, AppError::Voice::Own), QStringLiteral("没有保存"), false,
         QStringLiteral("没有保存\r\n\r\n") + gone},
        {"the system's words", AppError(3021, QStringLiteral("No current record")), QString(), true,
         QStringLiteral("3021 No current record")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ScriptedMessages msgs;
        modCommon::reportError(QStringLiteral("frmTest.cmdOk_Click()"), c.error, c.explanation);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].sysError, c.sysError);
        EXPECT_EQ(msgs.shown[0].text, c.shown);
        // Exactly one error line is logged in each case, whatever the window showed.
        EXPECT_EQ(log.text().count(QStringLiteral("[Error] frmTest.cmdOk_Click(): ")), 1) << log.text().toStdString();
    }
}

TEST(ErrorTail, SilentTailOnlyLogs) {
    LogCapture log;
    ScriptedMessages msgs;
    // logError shows no window and logs the where-text, then "0", then the message.
    modCommon::logError(QStringLiteral("modCommonDB.listTdg()"), std::runtime_error("no such table"));
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[Error] modCommonDB.listTdg(): 0 no such table")));
}

TEST(ErrorTail, WindowOnlyWritesNoLine) {
    LogCapture log;
    ScriptedMessages msgs;
    // Each call shows its own window in call order, and neither writes to the log.
    modCommon::showErrorOnly(AppError(3, QStringLiteral("first")));
    modCommon::showErrorOnly(AppError(4, QStringLiteral("second")));
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("3 first"));
    EXPECT_EQ(msgs.shown[1].text, QStringLiteral("4 second"));
    EXPECT_TRUE(log.text().isEmpty());
}

TEST(ErrorTail, LogInfoWritesAnInformationLine) {
    LogCapture log;
    // logInfo tags its line [Info] before the where-text and the message.
    modCommon::logInfo(QStringLiteral("modMain.Main()"), QStringLiteral("启动"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[Info] modMain.Main(): 启动")));
}
