// Typing into the order window as a user types: boxes filled key by key, Enter, and a line
// through the input band.
#pragma once

#include "orders/frmorderitem.h"
#include "tests/until.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace orderKeys {

// Typed character by character, as a user types (an input method hands Chinese over as text).
inline void typeOn(QLineEdit* box, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(box, &press);
    }
}

inline void type(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
    typeOn(box, text);
}

// Lets the window read the rest of its stamps, as the event loop turns while a user waits.
inline void readAllStamps(const frmOrderItem& w) {
    EXPECT_TRUE(until([&w] { return w.stampChoices().isComplete(); }));
}

inline void enter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}

// Enter in a grid cell's editor: the view commits what it holds on its next turn, as for a user.
inline void enterCell(QWidget* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
}

// A line through the band: the stamp taken from the type-ahead list by typing, then prices and
// counts, added with Enter in the last box.
inline void addLine(frmOrderItem* w, const QString& typed, const QString& priceNew, const QString& countNew,
                    const QString& priceCancel, const QString& countCancel) {
    type(w->txtWareName, typed);
    ASSERT_TRUE(w->isStampListVisible());
    enter(w->txtWareName);
    type(w->txtPriceNew, priceNew);
    type(w->txtCountNew, countNew);
    type(w->txtPriceCancel, priceCancel);
    type(w->txtCountCancel, countCancel);
    enter(w->txtCountCancel);
}

// Runs act on the order window once it is shown modal (the call that opened it returns after it
// closed); a window that kept itself open (a refused save) is closed after act, so it never holds
// the test up.
inline void whenOrderWindowOpens(const std::function<void(frmOrderItem*)>& act) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<frmOrderItem*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
        if (dialog->isVisible()) dialog->done(QDialog::Rejected);
    });
    poll->start();
}

} // namespace orderKeys
