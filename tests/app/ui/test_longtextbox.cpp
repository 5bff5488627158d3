// Texts of any length in boxes and cells: only what can show is laid out, the whole text stays.
#include "app/core/modcommon.h"
#include "app/ui/longtextbox.h"
#include "app/ui/recordform.h"
#include "app/ui/showntext.h"
#include "app/ui/widgethelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A name of n characters from 3,000 distinct Chinese ones, as collectors' long names are.
QString longName(int n, int seed = 1) {
    QString name;
    name.reserve(n);
    quint32 s = quint32(seed) * 2654435761u + 7;
    for (int i = 0; i < n; ++i) {
        s = s * 1103515245u + 12345u;
        name += QChar(char16_t(0x4E00 + 7 * ((s >> 8) % 3000)));
    }
    return name;
}

} // namespace

struct CutCase {
    const char* what;
    QString text;
    int width;
    Qt::TextElideMode keep;
};

// A text longer than its box can show is cut to a part of at most the box's width over the
// font's narrowest advance (and a character), from the end eliding keeps, never between the
// halves of a surrogate pair; the part still overflows the box, so that eliding it shows what
// eliding the whole shows. Shorter texts are left whole.
TEST(ShownText, ALongTextIsCutToWhatItsBoxCanShowAndStillOverflowsIt) {
    QString pairs;
    for (int i = 0; i < 3000; ++i)
        pairs += QString::fromUcs4(U"\U00020000\U00020001\U00020002").mid((i % 3) * 2, 2);
    QString marks = QStringLiteral("a");
    for (int i = 0; i < 2000; ++i)
        marks += QChar(0x0301); // combining acute accents, of no width of their own
    marks += QString(3000, QLatin1Char('m'));
    const std::vector<CutCase> cases = {
        {"Chinese, start kept", longName(10000), 400, Qt::ElideRight},
        {"Chinese, end kept", longName(10000), 400, Qt::ElideLeft},
        {"Chinese, both ends kept", longName(10000), 400, Qt::ElideMiddle},
        {"Latin blanks", QString(20000, QLatin1Char(' ')) + QStringLiteral("x"), 300, Qt::ElideRight},
        {"surrogate pairs, start", pairs, 301, Qt::ElideRight},
        {"surrogate pairs, end", QStringLiteral("x") + pairs, 300, Qt::ElideLeft},
        {"marks of no width", marks, 200, Qt::ElideRight},
        {"a narrow cell", longName(5000), 3, Qt::ElideRight},
    };
    const QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString part = shownText::cut(c.text, font, c.width, c.keep);
        ASSERT_LT(part.size(), c.text.size());
        if (c.keep == Qt::ElideRight || c.keep == Qt::ElideNone) {
            EXPECT_TRUE(c.text.startsWith(part));
        }
        if (c.keep == Qt::ElideLeft) {
            EXPECT_TRUE(c.text.endsWith(part));
        }
        if (c.keep == Qt::ElideMiddle) {
            EXPECT_TRUE(c.text.startsWith(part.left(part.size() / 2)));
            EXPECT_TRUE(c.text.endsWith(part.right(part.size() / 2)));
        }
        EXPECT_GT(metrics.horizontalAdvance(c.keep == Qt::ElideMiddle ? part.left(part.size() / 2) : part), c.width);
        EXPECT_EQ(metrics.elidedText(part, c.keep, c.width), metrics.elidedText(c.text, c.keep, c.width));
        EXPECT_FALSE(part.front().isLowSurrogate());
        EXPECT_FALSE(part.back().isHighSurrogate());
        if (c.text != marks) {
            EXPECT_LE(part.size(), (c.keep == Qt::ElideMiddle ? 2 : 1) * (shownText::mostShown(font, c.width) + 2));
        }
    }
    // What fits, and what may show whole, stays whole.
    EXPECT_EQ(shownText::cut(QStringLiteral("庚申年"), font, 400), QStringLiteral("庚申年"));
    const QString some = longName(60);
    EXPECT_EQ(shownText::cut(some, font, 4000), some);
    // A text that breaks its lines keeps its lines, each cut on its own.
    const QString first = longName(3000), second = longName(3000, 3);
    const QStringList lines =
        shownText::cut(first + QLatin1Char('\n') + second, font, 400, Qt::ElideLeft).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], shownText::cut(first, font, 400, Qt::ElideLeft));
    EXPECT_EQ(lines[1], shownText::cut(second, font, 400, Qt::ElideLeft));
    EXPECT_LT(lines[0].size(), first.size());
}

namespace {

// A box after another in a window, so that Tab reaches it as a user's key does.
struct BoxWindow {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    LongTextBox* box = new LongTextBox(&window);
    QLineEdit* after = new QLineEdit(&window);
    BoxWindow() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(box), static_cast<QWidget*>(after)})
            layout->addWidget(w);
        window.resize(400, 120);
        window.show();
        before->setFocus();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // What the line box itself holds and lays out.
    QString laidOut() const { return static_cast<const QLineEdit*>(box)->QLineEdit::text(); }
};

} // namespace

// A long name is laid out only as far as the box shows it, and the box looks as a line box
// holding the whole name looks; its text is the whole name for the record form and the tag
// helpers. Tabbed into, it holds the whole name to be edited; left, the whole name as edited
// stays its text, and a name longer than a line box's 32,767 characters loses nothing.
TEST(LongTextBox, ShowsWhatALineBoxShowsAndKeepsTheWholeText) {
    BoxWindow w;
    const QString name = longName(10000);
    RecordForm form;
    form.addField(QStringLiteral("stampName"), RecordForm::Kind::Text, w.box);
    form.load(QStringLiteral("stampName"), name);
    EXPECT_EQ(w.box->text(), name);
    EXPECT_EQ(w.box->property("text").toString(), name);
    EXPECT_EQ(modCommon::tagOf(w.box), name);
    EXPECT_FALSE(form.isChanged());
    EXPECT_TRUE(w.box->showsPart());
    EXPECT_LT(w.laidOut().size(), 1000);
    EXPECT_TRUE(name.endsWith(w.laidOut()));

    // The same characters in the same places as a line box holding the whole name shows them (its
    // end), but for the fraction of a pixel that the advances summed over the whole name add.
    QLineEdit plain(&w.window);
    plain.setGeometry(w.box->geometry());
    plain.setText(name);
    plain.show();
    w.box->grab();
    plain.grab();
    const qsizetype before = name.size() - w.laidOut().size();
    for (int x = 2; x < w.box->width() - 2; x += 3) {
        const QPoint at(x, w.box->height() / 2);
        EXPECT_NEAR(w.box->cursorPositionAt(at) + before, plain.cursorPositionAt(at), 1) << x;
    }
    plain.hide();

    QTest::keyClick(w.before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.box);
    // Worked in through a window around the caret, the whole text its own.
    EXPECT_TRUE(name.endsWith(w.laidOut()));
    EXPECT_LE(w.laidOut().size(), w.box->windowSize() + 1);
    EXPECT_EQ(w.box->text(), name);
    EXPECT_FALSE(w.box->showsPart());
    QTest::keyClick(w.box, Qt::Key_End);
    QTest::keyClicks(w.box, QStringLiteral("X"));
    EXPECT_EQ(w.box->text(), name + QStringLiteral("X"));
    QTest::keyClick(w.box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.after);
    EXPECT_TRUE(w.box->showsPart());
    EXPECT_EQ(w.box->text(), name + QStringLiteral("X"));
    EXPECT_EQ(form.value(QStringLiteral("stampName")).toString(), name + QStringLiteral("X"));
    EXPECT_TRUE(form.isChanged());

    const QString huge = longName(100000, 2);
    modCommon::setTagText(w.box, huge);
    EXPECT_EQ(w.box->text(), huge);
    QTest::keyClick(w.after, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), w.box);
    EXPECT_TRUE(huge.endsWith(w.laidOut()));
    EXPECT_EQ(w.box->text(), huge);

    // A short name is a line box's text as ever, its cursor where the user left it.
    QTest::keyClick(w.box, Qt::Key_Tab, Qt::ShiftModifier);
    w.box->setText(QStringLiteral("庚申年"));
    EXPECT_FALSE(w.box->showsPart());
    EXPECT_EQ(w.laidOut(), QStringLiteral("庚申年"));
    QTest::keyClick(w.before, Qt::Key_Tab);
    QTest::keyClick(w.box, Qt::Key_Home);
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_EQ(w.box->cursorPosition(), 0);
}

namespace {

// The characters the line box lays out and draws: only what it holds.
qsizetype laidOutSize(const BoxWindow& w) {
    return w.laidOut().size();
}

} // namespace

// A name of 1,000,000 characters: tabbed into, typed in, its caret moved past a window's edge and
// to both ends, selected whole, undone and redone, pasted into, the box never lays out or draws more
// than a window of a few box widths, and each key is one short turn; the whole name is edited as in
// any line box.
TEST(LongTextBox, AKeyInAVeryLongNameAnswersAtOnce) {
    BoxWindow w;
    const QString name = longName(1000000, 3);
    w.box->setText(name);
    // A window of a few box widths, no more: the line box shapes all of it at every key and draws
    // every glyph of it at every blink. It grows as it is typed into, up to twice its size before
    // it is cut back.
    const int shown = shownText::mostShown(w.box->font(), w.box->contentsRect().width());
    EXPECT_LE(w.box->windowSize(), std::max(256, 4 * shown));
    const qsizetype most = 2 * std::max(256, 4 * shown) + 2;
    ASSERT_LT(most, 2000);
    QElapsedTimer turn;
    qint64 longest = 0;
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        turn.start();
        QTest::keyClick(w.box, k, m);
        w.box->repaint(); // a caret blink draws the box again
        longest = std::max(longest, turn.elapsed());
        EXPECT_LE(laidOutSize(w), most) << "after key " << k;
    };

    QTest::keyClick(w.before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.box);
    EXPECT_TRUE(w.box->editsThroughWindow());
    EXPECT_LE(laidOutSize(w), most);
    // Tabbed in, all of it is selected: a key typed takes its place, undo brings it back.
    key(Qt::Key_Z);
    EXPECT_EQ(w.box->text(), QStringLiteral("z"));
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(w.box->text(), name);

    key(Qt::Key_End);
    key(Qt::Key_X);
    EXPECT_EQ(w.box->text(), name + QStringLiteral("x"));
    key(Qt::Key_Home);
    EXPECT_EQ(w.box->cursorPosition(), 0);
    key(Qt::Key_A);
    QString now = QStringLiteral("a") + name + QStringLiteral("x");
    EXPECT_EQ(w.box->text(), now);

    // Past the window's edge, the caret walks on through the whole name.
    const int steps = int(most) + 100;
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(w.box, Qt::Key_Right);
    key(Qt::Key_B);
    now.insert(1 + steps, QLatin1Char('b'));
    EXPECT_EQ(w.box->text(), now);
    key(Qt::Key_Backspace);
    now.remove(1 + steps, 1);
    EXPECT_EQ(w.box->text(), now);
    // A selection in the window, copied and pasted elsewhere.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w.box, Qt::Key_Left, Qt::ShiftModifier);
    const QString picked = now.mid(1 + steps - 3, 3);
    EXPECT_EQ(w.box->selectedText(), picked);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), picked);
    key(Qt::Key_Home);
    key(Qt::Key_V, Qt::ControlModifier);
    now.insert(0, picked);
    EXPECT_EQ(w.box->text(), now);
    // Undone step by step back to the name, and redone.
    const QString pasted = now;
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), name);
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.box->text(), pasted);
    // An input method's commit lands at the caret as a key does.
    key(Qt::Key_End);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("邮"));
    QApplication::sendEvent(w.box, &commit);
    EXPECT_EQ(w.box->text(), pasted + QStringLiteral("邮"));
    EXPECT_LE(laidOutSize(w), most);
    // Select all and delete: empty, and undone whole.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    EXPECT_EQ(w.box->text(), QString());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), pasted + QStringLiteral("邮"));

    // Select all and paste a text as long (Ctrl pressed first, as a user's Ctrl+V is): the whole
    // text is the pasted one, pasted without laying it out whole; undone whole.
    const QString other = longName(1000000, 4);
    QApplication::clipboard()->setText(other);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), other);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), pasted + QStringLiteral("邮"));
    // Pasted at the caret, the same.
    key(Qt::Key_Home);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), other + pasted + QStringLiteral("邮"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), pasted + QStringLiteral("邮"));

    // Left, the box shows its part and keeps the whole name.
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_TRUE(w.box->showsPart());
    EXPECT_EQ(w.box->text(), pasted + QStringLiteral("邮"));
    // A short name, all of it selected, pasted over with a long one: the box never lays the pasted
    // name out whole; undone, the short name is back.
    w.box->setText(QStringLiteral("庚申"));
    QTest::keyClick(w.after, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), w.box);
    EXPECT_FALSE(w.box->editsThroughWindow());
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), other);
    EXPECT_TRUE(w.box->editsThroughWindow());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.box->text(), QStringLiteral("庚申"));

    // What each key costs is what it lays out, bounded above; the time is the bench's to judge
    // (under the sanitizers and a loaded machine it says little), kept here for the record.
    RecordProperty("longestKeyMs", int(longest));
}

// Tabbed into, a long name is selected whole; the first input replaces all of it whatever way it
// comes: a key, an input method's commit, or the composing an input method shows before it
// commits (that replaced only the part the line box held, in the middle of the name).
TEST(LongTextBox, TheFirstInputAfterTabReplacesTheWholeName) {
    enum class Way { Key, Commit, Composed };
    for (const Way way : {Way::Key, Way::Commit, Way::Composed}) {
        SCOPED_TRACE(int(way));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* box = new LongTextBox(&window);
        layout->addWidget(before);
        layout->addWidget(box);
        box->setText(QString(200000, QLatin1Char('1')));
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), box);
        switch (way) {
        case Way::Key:
            QTest::keyClicks(box, QStringLiteral("8"));
            break;
        case Way::Commit: {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("八"));
            QApplication::sendEvent(box, &commit);
            break;
        }
        case Way::Composed: {
            QInputMethodEvent composing(QStringLiteral("ba"), {});
            QApplication::sendEvent(box, &composing);
            EXPECT_TRUE(box->text().isEmpty()) << box->text().size();
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("八"));
            QApplication::sendEvent(box, &commit);
            break;
        }
        }
        const QString expected = way == Way::Key ? QStringLiteral("8") : QStringLiteral("八");
        EXPECT_TRUE(box->text() == expected) << box->text().size();
        // One undo gives the name back where one edit replaced it.
        if (way != Way::Composed) {
            box->undoEdit();
            EXPECT_EQ(box->text().size(), 200000);
        }
    }
}
