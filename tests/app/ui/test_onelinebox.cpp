// One-line boxes hold what reaches them as one line, however it arrives.
#include "app/ui/commonkeys.h"
#include "app/ui/longtextbox.h"
#include "app/ui/recordform.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Way {
    const char* name;
    std::function<void(QLineEdit*, const QString&)> give;
};

const Way kWays[] = {
    {"Ctrl+V",
     [](QLineEdit* b, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
     }},
    {"Shift+Insert",
     [](QLineEdit* b, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         QTest::keyClick(b, Qt::Key_Insert, Qt::ShiftModifier);
     }},
    {"an input method's commit",
     [](QLineEdit* b, const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QCoreApplication::sendEvent(b, &commit);
     }},
    {"a drop",
     [](QLineEdit* b, const QString& t) {
         QMimeData data;
         data.setText(t);
         const QPoint at(b->width() - 2, b->height() / 2);
         QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &enter);
         QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &move);
         QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &drop);
     }},
};

} // namespace

// A text pasted, committed or dropped into a one-line box (a plain box, a name's long-text box):
// line breaks and tabs become blanks, other control characters are left out, and the text after
// a NUL stays.
TEST(OneLineBoxes, APastedTextIsOneLineAndNothingElseIsLost) {
    commonKeys::install();
    struct Case {
        QString given;
        QString held;
    };
    const Case cases[] = {
        {QStringLiteral("蓝军邮\r\n第二行"), QStringLiteral("蓝军邮 第二行")},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a b c d")},
        {QStringLiteral("前") + QChar(0) + QStringLiteral("后"), QStringLiteral("前后")},
        {QStringLiteral("x\x01\x1b\x7fy"), QStringLiteral("xy")},
        {QStringLiteral("一行\u2028二行"), QStringLiteral("一行 二行")},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + " " + c.held.toStdString());
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* plain = new QLineEdit(&window);
            auto* name = new LongTextBox(&window);
            layout->addWidget(plain);
            layout->addWidget(name);
            window.show();
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            for (QLineEdit* box : {plain, static_cast<QLineEdit*>(name)}) {
                box->setFocus();
                way.give(box, c.given);
                EXPECT_EQ(box->text(), c.held);
            }
        }
    }
}

// A stored name holding control characters (an older file's, written before the boxes held one
// line) is shown as stored: showing it is no change of the user's, and a save of another field
// writes the name back as it was. Once the user edits the box, the whole text is one line.
TEST(OneLineBoxes, AStoredTextShownIsNoChangeUntilTheUserEditsIt) {
    commonKeys::install();
    const QString stored = QStringLiteral("纪念\t邮票\n二") + QChar(0x01) + QStringLiteral("号");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* plain = new QLineEdit(&window);
    auto* name = new LongTextBox(&window);
    layout->addWidget(plain);
    layout->addWidget(name);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QLineEdit* box : {plain, static_cast<QLineEdit*>(name)}) {
        SCOPED_TRACE(box == plain ? "plain box" : "name box");
        RecordForm form;
        form.addField(QStringLiteral("name"), RecordForm::Kind::Text, box);
        form.load(QStringLiteral("name"), stored);
        EXPECT_EQ(box->text(), stored);
        EXPECT_FALSE(form.isChanged());
        EXPECT_EQ(form.value(QStringLiteral("name")).toString(), stored);
        box->setFocus();
        box->end(false);
        QTest::keyClick(box, Qt::Key_A);
        EXPECT_EQ(box->text(), QStringLiteral("纪念 邮票 二号a"));
        EXPECT_TRUE(form.isChanged());
    }
}

// A text longer than a box holds (the search's keyword box holds 255 characters), however it
// arrives, is refused with a word and the box keeps what it had; a stored text longer than that is
// shown whole and can still be shortened.
TEST(OneLineBoxes, ATextBeyondTheBoxsLengthIsRefusedWithAWord) {
    commonKeys::install();
    ScriptedMessages boxes;
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(&window);
        box->setMaxLength(10);
        layout->addWidget(box);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->setText(QStringLiteral("邮票"));
        box->end(false);
        boxes.shown.clear();
        way.give(box, QStringLiteral("123456789"));
        ASSERT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << "the refusal is said";
        settleTurns();
        EXPECT_EQ(box->text(), QStringLiteral("邮票"));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("此框最多容纳 10 个字符，输入的文字超出了，未予接受。"));
        boxes.shown.clear();
        box->end(false);
        way.give(box, QStringLiteral("12345678"));
        EXPECT_TRUE(until([&] { return box->text() == QStringLiteral("邮票12345678"); })) << box->text().toStdString();
        settleTurns();
        EXPECT_TRUE(boxes.shown.isEmpty());

        box->setText(QStringLiteral("一二三四五六七八九十十一十二"));
        EXPECT_EQ(box->text(), QStringLiteral("一二三四五六七八九十十一十二"));
        box->end(false);
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_TRUE(until([&] { return box->text() == QStringLiteral("一二三四五六七八九十十一十"); }))
            << box->text().toStdString();
        settleTurns();
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

// A box given its text and selected before it is first shown (a grid cell's editor, which a key
// opens over the cell's value) still has all of it selected when shown: the first key replaces
// the value instead of being added to it.
TEST(OneLineBoxes, ATextSelectedBeforeTheBoxShowsIsReplacedByTheFirstKey) {
    commonKeys::install();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* selected = new QLineEdit(&window);
    auto* caret = new QLineEdit(&window);
    layout->addWidget(selected);
    layout->addWidget(caret);
    selected->setText(QStringLiteral("12.00"));
    selected->selectAll();
    caret->setText(QStringLiteral("12.00"));
    caret->setCursorPosition(2);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(selected->validator()) << "the box was not kept to one line";
    EXPECT_EQ(selected->selectedText(), QStringLiteral("12.00"));
    EXPECT_EQ(caret->cursorPosition(), 2);
    selected->setFocus();
    QTest::keyClicks(selected, QStringLiteral("7.5"));
    EXPECT_EQ(selected->text(), QStringLiteral("7.5"));
}
