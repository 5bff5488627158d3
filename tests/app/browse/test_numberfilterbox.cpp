// The search's number boxes (面值, 行情, 数量) take full-width digits, typed by an input method or
// pasted, as the digits they are, as every number box of the program does.
#include "app/browse/numberfilterbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Before any text is given, the box is made reachable: chk is checked, panel is shown, and the
// window is made active, since each way below first gives txtOne the focus.
TEST(NumberFilterBoxes, FullWidthDigitsAreTakenAsDigits) {
    NumberFilterBox filter;
    filter.chk->setChecked(true);
    filter.panel->setVisible(true);
    filter.show();
    QApplication::setActiveWindow(&filter);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&filter));
    // Each way is a name for the trace and a plain function pointer; the lambdas capture nothing,
    // so they convert to it.
    struct Way {
        const char* name;
        void (*give)(QLineEdit*, const QString&);
    };
    const Way ways[] = {{"paste",
                         [](QLineEdit* b, const QString& t) {
                             QGuiApplication::clipboard()->setText(t);
                             QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
                         }},
                        {"input method", [](QLineEdit* b, const QString& t) {
                             // A QInputMethodEvent carrying only a commit string inserts that text
                             // at the cursor, as an input method does when it finishes a
                             // composition.
                             QInputMethodEvent commit;
                             commit.setCommitString(t);
                             QCoreApplication::sendEvent(b, &commit);
                         }}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QLineEdit* box = filter.txtOne;
        // The box is cleared once per way, so the second give below lands after the first, not
        // over it.
        box->clear();
        box->setFocus();
        // "１２．５" is full-width digits around a full-width full stop and is held as "12.5". Then
        // "０" is added at the cursor, making "12.50", which shows that the second text was
        // appended to the first.
        way.give(box, QStringLiteral("１２．５"));
        EXPECT_EQ(box->text(), QStringLiteral("12.5"));
        way.give(box, QStringLiteral("０"));
        EXPECT_EQ(box->text(), QStringLiteral("12.50"));
    }
}

// Whatever way a text reaches a search's number box, it is held as one line and read as every
// number box reads it: a paste with its line end, its blanks around, an exponent or a character
// that shows nothing is the number it shows; what is no number stays in the box for the search to
// refuse with a word, never dropped without one.
TEST(NumberFilterBoxes, WhatArrivesIsKeptAsOneLineAndReadAsEveryNumberBoxReadsIt) {
    NumberFilterBox filter;
    filter.chk->setChecked(true);
    filter.panel->setVisible(true);
    filter.show();
    QApplication::setActiveWindow(&filter);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&filter));
    struct Way {
        const char* name;
        void (*give)(QLineEdit*, const QString&);
    };
    const Way ways[] = {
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
        {"the context menu's paste",
         [](QLineEdit* b, const QString& t) {
             QGuiApplication::clipboard()->setText(t);
             // createStandardContextMenu returns a new menu that the caller owns, which unique_ptr
             // deletes. The paste action is found by its object name or by the translated "&Paste"
             // text, and triggering it pastes the clipboard.
             std::unique_ptr<QMenu> menu(b->createStandardContextMenu());
             const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
             for (QAction* action : menu->actions())
                 if (action->objectName() == QLatin1String("edit-paste") || action->text().startsWith(paste))
                     action->trigger();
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
             // The drop point lies inside the box near its right end; enter, move and drop are
             // sent in the order a real drag delivers them.
             const QPoint at(b->width() - 2, b->height() / 2);
             QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(b, &enter);
             QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(b, &move);
             QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(b, &drop);
         }},
        {"keys",
         [](QLineEdit* b, const QString& t) {
             // ASCII characters other than a newline are sent as key clicks, so '\r' in "12\r\n"
             // goes as a key. A newline and any non-ASCII character (full-width digits, zero-width
             // marks) go as a bare KeyPress that carries the character as its text.
             for (const QChar c : t) {
                 if (c.unicode() < 0x80 && c.unicode() != '\n') {
                     QTest::keyClick(b, char(c.unicode()));
                     continue;
                 }
                 QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                 QCoreApplication::sendEvent(b, &press);
             }
         }},
    };
    const struct {
        QString given;
        QString held;
        bool read;
    } cases[] = {
        {QStringLiteral("12\n"), QStringLiteral("12"), true},
        {QStringLiteral("12\r\n"), QStringLiteral("12"), true},
        {QStringLiteral(" 12 "), QStringLiteral(" 12 "), true},
        {QStringLiteral("1e5"), QStringLiteral("1e5"), true},
        {QStringLiteral("１，０００"), QStringLiteral("1,000"), true},
        {QStringLiteral("\uFEFF12\u200B"), QStringLiteral("12"), true},
        {QStringLiteral("inf"), QStringLiteral("inf"), false},
        {QStringLiteral("12,50"), QStringLiteral("12,50"), false},
    };
    // Every case is run through every way, 8 cases by 6 ways, 48 runs in all.
    for (const Way& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + " " + c.given.toStdString());
            QLineEdit* box = filter.txtOne;
            box->clear();
            box->setFocus();
            way.give(box, c.given);
            EXPECT_EQ(box->text(), c.held);
            // unreadBox is null only when no box holds an unreadable text, so an unread case
            // expects it to point at a box.
            EXPECT_EQ(filter.unreadBox() == nullptr, c.read);
        }
    }
}
