/*
 * Checks the error path from a caught failure to what the user and the log see. A failure becomes
 * text as its number and message, with the caller's explanation in front as Define:…\tSys:… when
 * one is given. The reporting calls then send that text to a window, the log, or both. The window
 * tests drive modal dialogs by queuing a zero-delay timer before the blocking call, so the timer
 * fires inside the dialog's own event loop, reads the dialog and clicks it shut.
 */
#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/ui/frmsyserror.h"
#include "tests/testsupport.h"
#include "app/core/toolslib.h"
#include "app/ui/widgetmessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

namespace {

} // namespace

// A null or all-blank explanation drops the Define/Sys frame and leaves the system text alone; any
// other explanation, even one character, brings the frame in.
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
    // An AppError gives its number and message joined by one space, negative numbers kept as they
    // are. A std::runtime_error counts as number 0, so runtime_error("boom") reads "0 boom".
    EXPECT_EQ(modCommon::errorText(AppError(91, QStringLiteral("Object variable not set"))),
              QStringLiteral("91 Object variable not set"));
    EXPECT_EQ(modCommon::errorText(AppError(-2147467259, QStringLiteral("失败"))),
              QStringLiteral("-2147467259 失败"));
    EXPECT_EQ(modCommon::errorText(std::runtime_error("boom")), QStringLiteral("0 boom"));
    EXPECT_EQ(modCommon::errorText(AppError(5, QStringLiteral("bad")), QStringLiteral("a")),
              QStringLiteral("Define:a\tSys:5 bad"));
}

// A full disk is recognised by the message text, not the number: the last case keeps number 13 but
// has another message, so it gets no disk explanation. When the caller also explains, the disk
// explanation comes first, joined to the caller's by 。.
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
         [] { return modCommon::errorText(AppError(13, QStringLiteral("database or disk is full")), QStringLiteral("保存失败")); },
         "Define:磁盘空间不足。保存失败\tSys:13 database or disk is full"},
        {"same number, other failure", [] { return modCommon::errorText(AppError(13, QStringLiteral("Type mismatch"))); },
         "13 Type mismatch"},
    };
    // The streamed name tells which case failed.
    for (const Case& c : cases) EXPECT_EQ(c.text(), QString::fromUtf8(c.expected)) << c.name;
}

// reportError both shows and logs. The window gets the bare error text with no context, while the
// log line puts the context before it.
TEST(ErrorTail, ReportShowsTheWindowAndWritesOneErrorLine) {
    LogCapture log;
    ScriptedMessages msgs;
    modCommon::reportError(QStringLiteral("frmTest.cmdOk_Click()"),
                           AppError(91, QStringLiteral("Object variable not set")));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].sysError);
    EXPECT_EQ(msgs.shown[0].title, Msg::appTitle());
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("91 Object variable not set"));

    const QString text = log.text();
    // Counting the tag, not only finding it, catches a report that is logged twice.
    EXPECT_EQ(text.count(QStringLiteral("[Error]")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[Error] frmTest.cmdOk_Click(): 91 Object variable not set")))
        << text.toStdString();
}

// logError writes the same log line as reportError and shows no window.
TEST(ErrorTail, SilentTailOnlyLogs) {
    LogCapture log;
    ScriptedMessages msgs;
    modCommon::logError(QStringLiteral("modCommonDB.listTdg()"), std::runtime_error("no such table"));
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[Error] modCommonDB.listTdg(): 0 no such table")));
}

// showErrorOnly shows one window per call, in call order, and leaves the log empty.
TEST(ErrorTail, WindowOnlyWritesNoLine) {
    LogCapture log;
    ScriptedMessages msgs;
    modCommon::showErrorOnly(AppError(3, QStringLiteral("first")));
    modCommon::showErrorOnly(AppError(4, QStringLiteral("second")));
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("3 first"));
    EXPECT_EQ(msgs.shown[1].text, QStringLiteral("4 second"));
    EXPECT_TRUE(log.text().isEmpty());
}

TEST(ErrorTail, LogInfoWritesAnInformationLine) {
    LogCapture log;
    modCommon::logInfo(QStringLiteral("modMain.Main()"), QStringLiteral("启动"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[Info] modMain.Main(): 启动")));
}

// SetDetails copies the text set before it into the details box. The window opens with the box
// hidden, and each click on cmdDetails flips it, changing the height and the arrow caption but
// never the width.
TEST(SysErrorWindow, DetailsToggleAndLayout) {
    frmSysError w;
    w.setErrorInfo(QStringLiteral("91 Object variable not set"));
    w.SetDetails();
    w.show();
    auto* details = w.findChild<QPushButton*>(QStringLiteral("cmdDetails"));
    auto* ok = w.findChild<QPushButton*>(QStringLiteral("cmdOk"));
    auto* text = w.findChild<QPlainTextEdit*>(QStringLiteral("txtDetails"));
    auto* info = w.findChild<QLabel*>(QStringLiteral("lblInfo"));
    ASSERT_TRUE(details && ok && text && info);

    EXPECT_EQ(info->text(), gLang().ERR_REPORT);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("91 Object variable not set"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));

    // Hidden means the whole details box lies below the window's bottom edge, while the OK button
    // still fits above it.
    auto expectHidden = [&] {
        EXPECT_FALSE(w.detailsShown());
        EXPECT_EQ(details->text(), QStringLiteral("详细信息>>>"));
        EXPECT_EQ(w.height(), 173); // 2955 twips less the caption and border
        EXPECT_LE(w.height(), text->geometry().top());
        EXPECT_GE(w.height(), ok->geometry().bottom());
    };
    expectHidden();
    const int width = w.width();

    details->click();
    EXPECT_TRUE(w.detailsShown());
    EXPECT_EQ(details->text(), QStringLiteral("<<<详细信息"));
    EXPECT_EQ(w.height(), 285); // 4635 twips less the caption and border
    EXPECT_GE(w.height(), text->geometry().bottom());
    EXPECT_EQ(w.width(), width);

    details->click();
    expectHidden();
    EXPECT_EQ(w.width(), width);

    ok->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
}

// Without setErrorInfo, the ErrorInfo property stays a null string and SetDetails leaves the box
// empty.
TEST(SysErrorWindow, EmptyTextGivesEmptyDetails) {
    frmSysError w;
    w.SetDetails();
    EXPECT_TRUE(w.findChild<QPlainTextEdit*>(QStringLiteral("txtDetails"))->toPlainText().isEmpty());
    EXPECT_EQ(w.property("ErrorInfo").toString(), QString());
}

TEST(WidgetMessages, SysErrorShowsAFreshModalWindow) {
    WidgetMessages service;
    QString seenTitle, seenDetails;
    bool wasModal = false;
    // sysError blocks until its window closes, so the checks and the click are queued before the
    // call. If no frmSysError is the active modal widget, the lambda returns early and wasModal
    // stays false.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<frmSysError*>(QApplication::activeModalWidget());
        if (!w) return;
        wasModal = w->isModal();
        seenTitle = w->windowTitle();
        seenDetails = w->findChild<QPlainTextEdit*>(QStringLiteral("txtDetails"))->toPlainText();
        w->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
    });
    service.sysError(QStringLiteral("Quorvel - 大陆目录版"), QStringLiteral("91 x"));
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(seenTitle, QStringLiteral("Quorvel - 大陆目录版"));
    EXPECT_EQ(seenDetails, QStringLiteral("91 x"));
}

// Escape picks the answer that changes nothing: No for Yes/No, Cancel when Cancel is offered, and
// OK when OK is the only button. The Chinese captions carry accelerator keys, except the lone OK.
TEST(WidgetMessages, ButtonsCarryChineseCaptionsAndEscapeIsTheSafeAnswer) {
    WidgetMessages service;
    QStringList captions;
    auto pressEscapeOnBox = [&] {
        QTimer::singleShot(0, [&] {
            auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!mb) return;
            // Clearing before each box keeps the captions of the previous box from passing this
            // box's check.
            captions.clear();
            for (QAbstractButton* b : mb->buttons())
                captions << b->text();
            mb->escapeButton()->click();
        });
    };

    pressEscapeOnBox();
    EXPECT_EQ(service.box(Msg::Icon::Question, QStringLiteral("t"), QStringLiteral("q"), Msg::Buttons::YesNo),
              Msg::Answer::No);
    EXPECT_TRUE(captions.contains(QStringLiteral("是(&Y)")) && captions.contains(QStringLiteral("否(&N)")));

    pressEscapeOnBox();
    EXPECT_EQ(
        service.box(Msg::Icon::Question, QStringLiteral("t"), QStringLiteral("q"), Msg::Buttons::YesNoCancel),
        Msg::Answer::Cancel);
    // Every answer of the three has its key.
    EXPECT_TRUE(captions.contains(QStringLiteral("取消(&C)")));

    pressEscapeOnBox();
    EXPECT_EQ(service.box(Msg::Icon::Warning, QStringLiteral("t"), QStringLiteral("w"), Msg::Buttons::Ok),
              Msg::Answer::Ok);
    EXPECT_EQ(captions, QStringList{QStringLiteral("确定")});
}
