// The order window's stamp box over a stamp named with 1,000,000 characters: the drop-down and the
// box lay out only what they show of it, the name stays whole for the line, and typing over it
// filters by the whole text.
#include "app/ui/longtextbox.h"
#include "app/ui/showntext.h"
#include "orders/core/stampchoices.h"
#include "orders/frmorderitem.h"
#include "tests/orders/orderbook.h"
#include "tests/orders/orderkeys.h"
#include "tests/until.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace orderTest;
using namespace orderKeys;

namespace {

constexpr qint64 kLongId = 100801;

// 1,000,000 characters that no other name holds, with a pair of surrogates here and there.
QString millionName() {
    QString name;
    name.reserve(1000000);
    name += QStringLiteral("长名");
    while (name.size() < 1000000) {
        if (name.size() % 37 == 0)
            name += QString::fromUcs4(U"\U00020000");
        else
            name += QChar(char16_t(0x4E00 + name.size() % 300));
    }
    name.truncate(1000000);
    if (name.back().isHighSurrogate()) name.back() = QLatin1Char('x');
    return name;
}

} // namespace

class OrderTypeAhead : public OrderBook {
protected:
    void SetUp() override {
        OrderBook::SetUp();
        name = millionName();
        conn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, "
                                      "unit_code, type_code, value_money_code) SELECT ?, stamp_class_code, 'LONG1', ?, "
                                      "unit_code, type_code, value_money_code FROM tStamp WHERE stamp_id = 100001"),
                       {kLongId, name});
    }
    // The window open with its stamps read and the long-named stamp in its drop-down.
    void openAndList(frmOrderItem& w) {
        ASSERT_TRUE(w.Init(1010, ActionMode::New, QString()));
        w.show();
        QApplication::setActiveWindow(&w);
        readAllStamps(w);
        w.txtWareName->setFocus();
        typeOn(w.txtWareName, QStringLiteral("LONG1"));
        // The list is filtered a turn of the event loop after the key.
        ASSERT_TRUE(until([&w] { return w.isStampListVisible(); }));
        ASSERT_EQ(w.stampListRows(), 1);
    }
    QString name;
};

// The list's core hands a cell no more of a row's code and name than asked, never half a pair.
TEST_F(OrderTypeAhead, ARowIsDecodedOnlyAsFarAsItsCellAsks) {
    StampChoices c;
    c.load(conn());
    int row = -1;
    for (int r = 0; r < c.size(); ++r)
        if (c.at(r, 1).stampId == kLongId) row = r;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(c.at(row).stampName == name);
    for (const int most : {1, 2, 37, 38, 39, 40, 1000}) {
        SCOPED_TRACE(most);
        const StampRef cut = c.at(row, most);
        EXPECT_EQ(cut.stampCode, QStringLiteral("LONG1").left(most));
        // A pair that would pass the limit is left out whole.
        const int expected = name.at(most - 1).isHighSurrogate() ? most - 1 : most;
        EXPECT_EQ(cut.stampName.size(), expected);
        EXPECT_TRUE(cut.stampName == name.left(expected));
        EXPECT_EQ(cut.unitName, c.at(row).unitName);
    }
}

// The drop-down's name cell is given what the cell can show, not the million characters.
TEST_F(OrderTypeAhead, AVeryLongNameIsListedOnlyAsFarAsItsCellShows) {
    ScriptedMessages boxes;
    frmOrderItem w;
    openAndList(w);
    const QModelIndex cell = w.tdgStamp->model()->index(0, 2);
    const QString shown = cell.data().toString();
    EXPECT_LE(shown.size(), shownText::mostShown(w.tdgStamp->font(), w.tdgStamp->columnWidth(2)) + 1);
    EXPECT_GT(shown.size(), 2);
    EXPECT_TRUE(name.startsWith(shown));
    EXPECT_EQ(w.tdgStamp->model()->index(0, 1).data().toString(), QStringLiteral("LONG1"));
    w.abMain_ToolClick(QStringLiteral("miItemCancel"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Taken with Enter, the name is the box's whole text, the line box lays out a part of it, and the
// line added holds it whole.
TEST_F(OrderTypeAhead, AVeryLongNameTakenIsLaidOutOnlyAsFarAsTheBoxShows) {
    ScriptedMessages boxes;
    frmOrderItem w;
    openAndList(w);
    // The most characters the line box itself held, and laid out, at any time.
    qsizetype mostHeld = 0;
    QObject::connect(w.txtWareName, &QLineEdit::textChanged, w.txtWareName,
                     [&](const QString& held) { mostHeld = std::max(mostHeld, held.size()); });
    enter(w.txtWareName);
    EXPECT_TRUE(until([&] { return w.txtWareCode->text() == QLatin1String("LONG1"); }));
    EXPECT_LE(mostHeld, w.txtWareName->windowSize());
    EXPECT_TRUE(w.txtWareName->text() == name);
    EXPECT_EQ(w.txtWareName->property("text").toString().size(), name.size());
    EXPECT_EQ(w.txtWareCode->text(), QStringLiteral("LONG1"));
    // What the line box itself holds, and lays out.
    const QLineEdit* line = w.txtWareName;
    EXPECT_LE(line->QLineEdit::text().size(), w.txtWareName->windowSize());
    type(w.txtPriceNew, QStringLiteral("1"));
    type(w.txtCountNew, QStringLiteral("2"));
    w.cmdWareAdd->click();
    ASSERT_TRUE(until([&] { return w.order().lines().size() == 1; }));
    EXPECT_EQ(w.order().lines()[0].stampId, kLongId);
    EXPECT_TRUE(w.order().lines()[0].stampName == name);
    EXPECT_TRUE(w.txtWareName->text().isEmpty());
    w.abMain_ToolClick(QStringLiteral("miItemCancel"));
}

// Typing into the box that holds the long name, which it edits through a window of it, filters by
// the whole text as it is after the key.
TEST_F(OrderTypeAhead, TypingIntoAVeryLongNameFiltersByTheWholeText) {
    ScriptedMessages boxes;
    frmOrderItem w;
    openAndList(w);
    enter(w.txtWareName);
    w.txtWareName->setFocus();
    ASSERT_TRUE(until([&] { return w.txtWareName->editsThroughWindow(); }));
    QTest::keyClick(w.txtWareName, Qt::Key_End);
    typeOn(w.txtWareName, QStringLiteral("Z"));
    EXPECT_TRUE(until([&] { return !w.isStampListVisible(); })) << "filtered by the text before the key";
    EXPECT_EQ(w.txtWareName->text().size(), name.size() + 1);
    QTest::keyClick(w.txtWareName, Qt::Key_Backspace);
    EXPECT_TRUE(until([&] { return w.isStampListVisible(); }));
    EXPECT_TRUE(w.txtWareName->text() == name);
    EXPECT_EQ(w.stampListRows(), 1);
    w.abMain_ToolClick(QStringLiteral("miItemCancel"));
}
