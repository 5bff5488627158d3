// A multi-line box of any length: only a window of a few screenfuls is laid out, the whole text
// stays the box's own.
#include "app/core/modcommon.h"
#include "app/ui/memobox.h"
#include "app/ui/recordform.h"
#include "app/ui/widgethelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A text of n characters from 3,000 distinct Chinese ones, with no line end, as a description
// pasted from a web page is.
QString longText(int n, int seed = 1) {
    QString text;
    text.reserve(n);
    quint32 s = quint32(seed) * 2654435761u + 7;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        text += QChar(char16_t(0x4E00 + 7 * ((s >> 8) % 3000)));
    }
    return text;
}

struct MemoWindow {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    MemoBox* box = new MemoBox(&window);
    QLineEdit* after = new QLineEdit(&window);

    MemoWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        layout->addWidget(after);
        box->setFixedSize(400, 120);
        window.show();
        before->setFocus();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The characters the text box lays out and draws: only what it holds.
    qsizetype laidOut() const { return box->document()->characterCount() - 1; }
    // The place in the whole text of the character at the box's top left.
    qsizetype topShown() const { return box->windowStart() + box->cursorForPosition(QPoint(2, 2)).position(); }
};

} // namespace

// A description of 1,000,000 characters: set, tabbed into, typed in, its caret moved past the
// window's edges and to both ends, paged and scrolled through, selected whole, undone and redone,
// pasted and dropped into; the box never lays out or draws more than a window of a few screenfuls,
// and the whole text is edited as in a plain text box.
TEST(MemoBox, AKeyInAVeryLongTextAnswersAtOnce) {
    MemoWindow w;
    const QString text = longText(1000000, 3);
    QElapsedTimer turn;
    turn.start();
    modCommon::setTagText(w.box, text);
    w.box->repaint();
    qint64 longest = turn.elapsed();
    const qsizetype most = 2 * qsizetype(w.box->windowSize()) + 2;
    ASSERT_LT(most, 20000);
    EXPECT_TRUE(w.box->editsThroughWindow());
    EXPECT_LE(w.laidOut(), most);
    EXPECT_EQ(w.box->text(), text);
    EXPECT_EQ(w.box->property("text").toString(), text);
    // A text box set with a text shows its start.
    EXPECT_EQ(w.topShown(), 0);

    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        turn.start();
        QTest::keyClick(w.box, k, m);
        w.box->repaint(); // a caret blink draws the box again
        longest = std::max(longest, turn.elapsed());
        EXPECT_LE(w.laidOut(), most) << "after key " << k;
    };

    QTest::keyClick(w.before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.box);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.box->caretInWhole(), text.size());
    key(Qt::Key_X);
    QString now = text + QStringLiteral("x");
    EXPECT_EQ(w.box->text(), now);
    key(Qt::Key_Return);
    key(Qt::Key_Y);
    now += QStringLiteral("\ny");
    EXPECT_EQ(w.box->text(), now);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.box->caretInWhole(), 0);
    key(Qt::Key_A);
    now.prepend(QLatin1Char('a'));
    EXPECT_EQ(w.box->text(), now);

    // Past the window's edge, the caret walks on through the whole text.
    const int steps = int(most) + 100;
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(w.box, Qt::Key_Right);
    EXPECT_EQ(w.box->caretInWhole(), 1 + steps);
    EXPECT_GT(w.box->windowStart(), 0);
    key(Qt::Key_B);
    now.insert(1 + steps, QLatin1Char('b'));
    EXPECT_EQ(w.box->text(), now);
    key(Qt::Key_Backspace);
    now.remove(1 + steps, 1);
    EXPECT_EQ(w.box->text(), now);
    // Page by page the same.
    for (int i = 0; i < 60; ++i)
        key(Qt::Key_PageDown);
    const qsizetype paged = w.box->caretInWhole();
    EXPECT_GT(paged, 1 + steps + most);
    key(Qt::Key_C);
    now.insert(paged, QLatin1Char('c'));
    EXPECT_EQ(w.box->text(), now);

    // A selection in the window, copied and pasted elsewhere.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w.box, Qt::Key_Left, Qt::ShiftModifier);
    const QString picked = now.mid(paged + 1 - 3, 3);
    EXPECT_EQ(w.box->textCursor().selectedText(), picked);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), picked);
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    now.insert(0, picked);
    EXPECT_EQ(w.box->text(), now);

    // Undone step by step back to the text, and redone.
    const QString edited = now;
    for (int i = 0; i < 8; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), text);
    for (int i = 0; i < 8; ++i)
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.box->text(), edited);

    // An input method's commit lands at the caret as a key does.
    key(Qt::Key_End, Qt::ControlModifier);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("邮"));
    QApplication::sendEvent(w.box, &commit);
    now += QStringLiteral("邮");
    EXPECT_EQ(w.box->text(), now);
    EXPECT_LE(w.laidOut(), most);

    // Select all and type: the whole text replaced, undone whole.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Z);
    EXPECT_EQ(w.box->text(), QStringLiteral("z"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), now);
    // Select all and paste a text as long (Ctrl pressed first, as a user's Ctrl+V is).
    const QString other = longText(1000000, 4);
    QApplication::clipboard()->setText(other);
    QTest::keyPress(w.box, Qt::Key_Control);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    QTest::keyRelease(w.box, Qt::Key_Control);
    EXPECT_EQ(w.box->text(), other);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), now);
    // A drop lands at the caret without laying the dropped text out whole.
    key(Qt::Key_Home, Qt::ControlModifier);
    QMimeData dropped;
    dropped.setText(other);
    turn.start();
    const QPoint at = w.box->cursorRect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.box->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.box->viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.box->viewport(), &drop);
    longest = std::max(longest, turn.elapsed());
    EXPECT_EQ(w.box->text(), other + now);
    EXPECT_LE(w.laidOut(), most);

    // Left, the whole text is what the form reads.
    QTest::keyClick(w.box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.after);
    EXPECT_EQ(w.box->property("text").toString(), other + now);

    RecordProperty("longestKeyMs", int(longest));
}

// Scrolled with its scroll bar to the end of its window, the box moves the window on and keeps the
// line at its top; so back up to the start, and to the text's very end and start.
TEST(MemoBox, ScrollingWalksTheWholeText) {
    MemoWindow w;
    const QString text = longText(200000, 5);
    w.box->setText(text);
    QScrollBar* bar = w.box->verticalScrollBar();
    qsizetype top = 0;
    for (int i = 0; i < 40 && w.box->windowStart() + w.laidOut() < text.size(); ++i) {
        bar->setValue(bar->maximum());
        const qsizetype shown = w.topShown();
        EXPECT_GE(shown, top);
        top = shown;
        EXPECT_LE(w.laidOut(), 2 * qsizetype(w.box->windowSize()) + 2);
        // The top line's text is the whole text's there.
        const QTextCursor at = w.box->cursorForPosition(QPoint(2, 2));
        EXPECT_EQ(w.box->document()->toPlainText().mid(at.position(), 10), text.mid(shown, 10));
    }
    EXPECT_GT(w.box->windowStart(), 0);
    EXPECT_GT(top, 20000);
    bar->setValue(bar->maximum());
    for (int i = 0; i < 40 && w.box->windowStart() > 0; ++i)
        bar->setValue(bar->minimum());
    EXPECT_EQ(w.box->windowStart(), 0);
    EXPECT_EQ(w.box->text(), text);
}

// Texts that fit a window are the text box's own, undo and all; what is set is read back as set,
// line ends and no-break spaces with it; a record form reads the whole text and sees it changed.
TEST(MemoBox, AShortTextIsAPlainTextBoxsTextAndReadsBackAsSet) {
    MemoWindow w;
    const QString set = QStringLiteral("第一行\n第二行\u00a0有空格\n\n末行");
    w.box->setText(set);
    EXPECT_FALSE(w.box->editsThroughWindow());
    EXPECT_EQ(w.box->text(), set);
    w.box->setFocus();
    QTest::keyClick(w.box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.box, QStringLiteral("z"));
    EXPECT_EQ(w.box->text(), set + QStringLiteral("z"));
    QTest::keyClick(w.box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), set);

    RecordForm form;
    form.addField(QStringLiteral("description"), RecordForm::Kind::Text, w.box);
    const QString huge = longText(300000, 6) + QStringLiteral("\n") + longText(300000, 7);
    form.load(QStringLiteral("description"), huge);
    EXPECT_TRUE(w.box->editsThroughWindow());
    EXPECT_EQ(form.value(QStringLiteral("description")).toString(), huge);
    EXPECT_FALSE(form.isChanged());
    QTest::keyClick(w.box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.box, QStringLiteral("q"));
    EXPECT_EQ(form.value(QStringLiteral("description")).toString(), huge + QStringLiteral("q"));
    EXPECT_TRUE(form.isChanged());
    // Typed long, the box goes on through a window.
    w.box->setText(QString());
    QApplication::clipboard()->setText(longText(5000, 8));
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(w.box->editsThroughWindow());
    EXPECT_EQ(w.box->text().size(), 30000);
    EXPECT_LE(w.laidOut(), 2 * qsizetype(w.box->windowSize()) + 2);
}
