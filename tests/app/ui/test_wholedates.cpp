// The search's whole-date boxes (从/至) take a text that reaches their inner line edit without
// passing the box (a drop) as a paste by key: read whole, with or without separators, in any
// width; a text that is no date is refused with a word and the shown date stays.
#include "app/ui/wholedateedit.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

void dropText(QWidget* target, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

} // namespace

TEST(WholeDateBoxes, ADroppedTextIsReadAsAPasteIs) {
    ScriptedMessages boxes;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QDateEdit(&window);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateBox::takeWholeDates(box);
    layout->addWidget(box);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    struct Case {
        const char* text;
        QDate taken; // invalid: refused
    };
    const Case cases[] = {{"20250301", QDate(2025, 3, 1)},
                          {" 2025-03-01", QDate(2025, 3, 1)},
                          {"２０２５０３０１", QDate(2025, 3, 1)},
                          {"20250230", QDate()},
                          {"abc", QDate()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        box->setDate(QDate(2026, 12, 15));
        boxes.shown.clear();
        dropText(edit, QString::fromUtf8(c.text));
        if (c.taken.isValid()) {
            EXPECT_TRUE(until([&] { return box->date() == c.taken; })) << box->text().toStdString();
            settleTurns();
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        } else {
            EXPECT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << "the refusal is said";
            EXPECT_EQ(box->date(), QDate(2026, 12, 15));
        }
        EXPECT_EQ(box->text(), box->date().toString(QStringLiteral("yyyy-MM-dd")));
    }
}
