// The error window and the message service that shows real boxes.
#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/ui/frmsyserror.h"
#include "app/ui/widgetmessages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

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
    EXPECT_LE(info->geometry().right(), text->geometry().right()); // no line cut at the window's edge
    EXPECT_EQ(text->toPlainText(), QStringLiteral("91 Object variable not set"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));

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

TEST(WidgetMessages, ButtonsCarryChineseCaptionsAndEscapeIsTheSafeAnswer) {
    WidgetMessages service;
    QStringList captions;
    auto pressEscapeOnBox = [&] {
        QTimer::singleShot(0, [&] {
            auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!mb) return;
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
    EXPECT_EQ(service.box(Msg::Icon::Question, QStringLiteral("t"), QStringLiteral("q"), Msg::Buttons::YesNoCancel),
              Msg::Answer::Cancel);
    // Every answer of the three has its key.
    EXPECT_TRUE(captions.contains(QStringLiteral("取消(&C)")));

    pressEscapeOnBox();
    EXPECT_EQ(service.box(Msg::Icon::Warning, QStringLiteral("t"), QStringLiteral("w"), Msg::Buttons::Ok),
              Msg::Answer::Ok);
    EXPECT_EQ(captions, QStringList{QStringLiteral("确定")});
}

// Each kind of box opens on its button: the questions before a delete or a replacement on 取消 or
// 否, so that Enter never deletes.
TEST(WidgetMessages, EachKindOpensOnItsDefaultButton) {
    const struct {
        Msg::Buttons buttons;
        const char* opensOn;
    } cases[] = {{Msg::Buttons::Ok, "确定"},
                 {Msg::Buttons::OkCancel, "确定"},
                 {Msg::Buttons::OkCancelDefaultCancel, "取消"},
                 {Msg::Buttons::YesNo, "是(&Y)"},
                 {Msg::Buttons::YesNoDefaultNo, "否(&N)"},
                 {Msg::Buttons::YesNoCancel, "是(&Y)"}};
    WidgetMessages service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opensOn);
        QString opensOn;
        QTimer::singleShot(0, [&] {
            auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!mb) return;
            opensOn = mb->defaultButton() ? mb->defaultButton()->text() : QString();
            mb->escapeButton()->click();
        });
        service.box(Msg::Icon::Question, QStringLiteral("t"), QStringLiteral("q"), c.buttons);
        EXPECT_EQ(opensOn, QString::fromUtf8(c.opensOn));
    }
}

// A box with a short message is still as wide as its title, which the window manager would cut.
TEST(WidgetMessages, AShortMessageKeepsItsTitleWhole) {
    WidgetMessages service;
    const QString title = QStringLiteral("Quorvel - 大陆目录版日积月累");
    int width = 0;
    int titleWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!mb) return;
        width = mb->width();
        titleWidth = mb->fontMetrics().horizontalAdvance(title);
        mb->escapeButton()->click();
    });
    service.box(Msg::Icon::Warning, title, QStringLiteral("请输入密码!"), Msg::Buttons::Ok);
    EXPECT_GT(width, titleWidth + 100);
}

// A full disk is said where the user reads first, with what to do; the log the usual notice asks
// for could not be written either. The error text stays in the details.
TEST(SysErrorWindow, AFullDiskSaysSoAboveTheDetails) {
    const QString full = modCommon::errorText(AppError(13, QStringLiteral("database or disk is full")));
    const QString other = QStringLiteral("91 Object variable not set");
    for (const QString& errorText : {full, other}) {
        frmSysError w;
        w.setErrorInfo(errorText);
        w.SetDetails();
        const QString notice = w.findChild<QLabel*>(QStringLiteral("lblInfo"))->text();
        EXPECT_EQ(w.findChild<QPlainTextEdit*>(QStringLiteral("txtDetails"))->toPlainText(), errorText);
        if (errorText == other) {
            EXPECT_EQ(notice, gLang().ERR_REPORT);
            continue;
        }
        EXPECT_TRUE(notice.startsWith(QStringLiteral("磁盘空间不足"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("腾出空间"))) << notice.toStdString();
        EXPECT_FALSE(notice.contains(QStringLiteral("日志"))) << notice.toStdString();
    }
}

// A message quoting a very long name shows the start and the end of its line, where the message
// says what is wrong, and leaves the middle out; a short message is shown as it is. The box laid
// out the whole text to size itself, seconds for a name of 1,000,000 characters.
TEST(WidgetMessages, AVeryLongQuotedNameShowsItsEndsAndNotItsWhole) {
    const QString name(300000, QChar(u'邮'));
    const QString head = QStringLiteral("单位“");
    const QString tail = QStringLiteral("”已被删除，请重新选择单位!");
    const struct {
        QString text;
        bool whole;
    } cases[] = {{head + name + tail, false},
                 {QStringLiteral("第一行\n") + head + name + tail, false},
                 {QStringLiteral("联系人“张三”已被删除，请重新输入或选择联系人!"), true},
                 {QStringLiteral("两行\n之二"), true}};
    WidgetMessages service;
    for (const auto& c : cases) {
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!mb) return;
            shown = mb->text();
            mb->escapeButton()->click();
        });
        service.box(Msg::Icon::Warning, QStringLiteral("t"), c.text, Msg::Buttons::Ok);
        if (c.whole) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        EXPECT_LT(shown.size(), 20000);
        EXPECT_TRUE(shown.endsWith(tail));
        EXPECT_TRUE(shown.contains(head + QStringLiteral("邮邮")));
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
        EXPECT_EQ(shown.startsWith(QStringLiteral("第一行\n")), c.text.startsWith(QStringLiteral("第一行\n")));
    }
}

// A message of more lines than the screen holds (every stamp an order's delete would leave below
// nothing) keeps its first and last lines and says how many were left out between them: the box
// grew past the screen with its buttons off it.
TEST(WidgetMessages, AMessageOfMoreLinesThanTheScreenHoldsFitsOnIt) {
    QStringList lines{QStringLiteral("删除后下列邮品的数量将小于零：")};
    for (int i = 1; i <= 3000; ++i)
        lines << QStringLiteral("J%1-1 纪念邮票：新票 -1").arg(i);
    lines << QStringLiteral("请先修改相关单据。");
    WidgetMessages service;
    QString shown;
    int height = 0, screenHeight = 0;
    QTimer::singleShot(0, [&] {
        auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!mb) return;
        shown = mb->text();
        height = mb->sizeHint().height();
        screenHeight = mb->screen()->availableGeometry().height();
        mb->escapeButton()->click();
    });
    service.box(Msg::Icon::Warning, QStringLiteral("t"), lines.join(QLatin1Char('\n')), Msg::Buttons::Ok);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LE(height, screenHeight);
    EXPECT_TRUE(shown.startsWith(lines.first() + QStringLiteral("\nJ1-1 ")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("J3000-1 纪念邮票：新票 -1\n请先修改相关单据。")));
    const int listed = int(shown.count(QLatin1Char('\n'))) + 1;
    EXPECT_TRUE(shown.contains(QStringLiteral("……（中间 %1 行未列出）").arg(int(lines.size()) - (listed - 1))));
}
