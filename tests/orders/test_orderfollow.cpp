// An order management window follows what is written elsewhere without reading its list again: after
// each write (a plain statement that tells nobody, or the order delete itself) the list holds the rows
// its own query answers on the file, in that order, stands on the order it stood on while that is
// still listed, at the same scroll, and the 详细 pane shows the current order as the file has it: its
// contact's name, its totals, its lines.
#include "tests/listturns.h"
#include "tests/orders/orderlistbook.h"
#include "tests/until.h"

#include "app/core/appevents.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "orders/core/orderholdings.h"
#include "orders/frmorder.h"
#include "orders/frmorderitem.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <sqlite3.h>

using namespace orderListTest;

namespace {

constexpr int kMany = 300; // purchases of our own, enough for the list to scroll

QString manyNo(int i) {
    return QStringLiteral("DIDA-20230101-%1").arg(i, 4, 10, QLatin1Char('0'));
}

class OrderFollow : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        if (HasFatalFailure()) return;
        {
            db::Transaction t(conn());
            for (int i = 0; i < kMany; ++i)
                conn().execute(
                    QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                   "price_total,price_act,status) VALUES (1010,?,?,'2023-01-01',?,?,'0110')"),
                    {i % 2 ? 100001 : 100002, manyNo(i), i, i});
            t.commit();
        }
        conn().setChangeListener([this](const TableChanges& c) { events.tablesWritten(c); });
        w = std::make_unique<frmOrder>(1010);
        w->setAppEvents(&events);
        w->resize(1000, 600);
        w->show();
        // Every purchase, whatever its date.
        w->mixNav->chkOrderDate->setChecked(false);
        w->mixNav->txtText->clear();
        w->mixNav->cmdSearch_Click();
        w->mixList->tdgList->loadAll(); // as when the user has scrolled to the end
        const QStringList listed = numbersOf(*w->mixList->rows());
        ASSERT_GT(listed.size(), kMany);
        w->mixList->tdgList->setCurrentRow(int(listed.indexOf(manyNo(150))));
        QScrollBar* bar = w->mixList->tdgList->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 20) << "the list should scroll";
        bar->setValue(bar->maximum() / 2);
        ASSERT_EQ(w->mixItem->orderNo(), manyNo(150));
    }
    void TearDown() override {
        w.reset();
        conn().setChangeListener(nullptr);
        OrderLists::TearDown();
    }

    struct Place {
        const db::Recordset* rows = nullptr;
        quint64 fill = 0;
        int scrolled = 0;
        QString current;
    };
    Place place() const {
        const auto rows = w->mixList->rows();
        return Place{rows.get(), rows->fillStamp(), w->mixList->tdgList->verticalScrollBar()->value(),
                     w->mixItem->orderNo()};
    }

    // The list as the file answers its query, every column; its place kept; the pane on the current
    // order as the file holds it.
    void expectFollowed(const Place& before, bool currentStays) const {
        const auto shown = w->mixList->rows();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown.get(), before.rows);
        EXPECT_EQ(shown->fillStamp(), before.fill) << "the whole list was read again";
        const SqlText q = w->mixNav->QuerySql();
        const db::Recordset file = conn().query(q.text, q.params);
        ASSERT_EQ(numbersOf(*shown), numbersOf(file));
        for (int c = 0; c < file.columnCount(); ++c) {
            const int mine = shown->fieldIndex(file.columnName(c));
            ASSERT_GE(mine, 0);
            for (int r = 0; r < file.rowCount(); ++r)
                EXPECT_EQ(shown->text(r, mine), file.text(r, c)) << file.columnName(c).toStdString() << " row " << r;
        }
        EXPECT_EQ(w->mixList->tabMain->tabText(0), QStringLiteral("查询结果(%1)").arg(file.rowCount()));
        const int row = w->mixList->tdgList->currentRow();
        ASSERT_GE(row, 0);
        const QString current = shown->text(row, shown->fieldIndex(QStringLiteral("order_no")));
        if (currentStays) {
            EXPECT_EQ(current, before.current);
            EXPECT_EQ(w->mixList->tdgList->verticalScrollBar()->value(), before.scrolled);
        }
        OrderViewPane* pane = w->mixItem;
        EXPECT_EQ(pane->orderNo(), current);
        const db::Recordset header =
            conn().query(QStringLiteral("SELECT contact_name, price_total FROM vOrder WHERE order_no=?"), {current});
        ASSERT_EQ(header.rowCount(), 1);
        EXPECT_EQ(pane->ContactName(), header.text(0, 0));
        EXPECT_DOUBLE_EQ(pane->txtPriceTotal->text().toDouble(), header.value(0, 1).toDouble());
        ASSERT_TRUE(pane->lines());
        EXPECT_EQ(pane->lines()->rowCount(),
                  count(QStringLiteral("SELECT count(*) FROM tOrderWare WHERE order_no=?"), {current}));
    }

    AppEvents events;
    std::unique_ptr<frmOrder> w;
};

} // namespace

// Orders saved, changed and deleted elsewhere, their lines and the contacts they name reach the
// purchase window in place; the order stood on stays current while it is listed.
TEST_F(OrderFollow, AnOrderWrittenElsewhereReachesTheListAndItsPaneInPlace) {
    const QString current = manyNo(150);
    const struct {
        const char* what;
        std::function<void()> write;
        bool currentStays;
    } writes[] = {
        {"an order saved elsewhere",
         [] {
             db::Transaction t(conn());
             conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                           "price_total,price_act,status) VALUES (1010,100002,'DIDA-20230101-0150A',"
                                           "'2023-01-01',20,20,'0110')"));
             conn().execute(QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id,stamp_code,stamp_name,count_new,"
                                           "price_new,price_total) VALUES ('DIDA-20230101-0150A',5001,'纪1','开国纪念',"
                                           "1,20,20)"));
             t.commit();
         },
         true},
        {"a sale saved elsewhere",
         [] {
             conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                           "status) VALUES (2010,100002,'XSXK-20230101-0001','2023-01-01','0110')"));
         },
         true},
        {"another order's remark and total changed",
         [] {
             conn().execute(QStringLiteral("UPDATE tOrder SET remark='改过', price_total=99 WHERE order_no=?"),
                            {manyNo(10)});
         },
         true},
        {"a line added to the current order",
         [current] {
             db::Transaction t(conn());
             conn().execute(QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id,stamp_code,stamp_name,count_new,"
                                           "price_new,price_total) VALUES (?,5002,'生肖鼠','鼠',2,5,10)"),
                            {current});
             conn().execute(QStringLiteral("UPDATE tOrder SET price_total=price_total+10 WHERE order_no=?"), {current});
             t.commit();
         },
         true},
        {"the current order's line deleted alone",
         [current] { conn().execute(QStringLiteral("DELETE FROM tOrderWare WHERE order_no=?"), {current}); }, true},
        {"the contact of the current order renamed",
         [] { conn().execute(QStringLiteral("UPDATE tContact SET contact_name='王二' WHERE contact_id=100002")); },
         true},
        {"an order deleted elsewhere", [] { ASSERT_TRUE(orderHoldings::deleteOrder(conn(), manyNo(20)).ok); }, true},
        {"an order deleted by a plain statement",
         [] { conn().execute(QStringLiteral("DELETE FROM tOrder WHERE order_no=?"), {manyNo(30)}); }, true},
        {"an order's number changed",
         [] {
             conn().execute(QStringLiteral("UPDATE tOrder SET order_no='DIDA-20991231-0001' WHERE order_no=?"),
                            {manyNo(40)});
         },
         true},
        {"an order given the place of a deleted one",
         [] {
             conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                           "status) VALUES (1010,100001,'DIDA-20230101-0030B','2023-01-01','0110')"));
         },
         true},
        {"the current order deleted elsewhere",
         [current] { ASSERT_TRUE(orderHoldings::deleteOrder(conn(), current).ok); }, false},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        const Place before = place();
        write.write();
        expectFollowed(before, write.currentStays);
    }
}

// A notice that names no rows (the file rewritten as a whole) reads the list anew, and it still
// stands on its order at the same scroll.
TEST_F(OrderFollow, AWholeRewriteReadsTheListAgainInPlace) {
    const Place before = place();
    conn().execute(QStringLiteral("UPDATE tOrder SET remark='全部' WHERE order_no=?"), {manyNo(1)});
    events.everythingChanged();
    // Read anew at a turn of its own.
    EXPECT_TRUE(until([] { return !ListGrid::anyToReadAnew(); }));
    EXPECT_EQ(w->mixItem->orderNo(), before.current);
    EXPECT_EQ(w->mixList->tdgList->verticalScrollBar()->value(), before.scrolled);
    const auto rows = w->mixList->rows();
    const SqlText q = w->mixNav->QuerySql();
    EXPECT_EQ(numbersOf(*rows), numbersOf(conn().query(q.text, q.params)));
    EXPECT_EQ(rows->text(int(numbersOf(*rows).indexOf(manyNo(1))), rows->fieldIndex(QStringLiteral("remark"))),
              QStringLiteral("全部"));
}

// A notice that touches every row leaves the lists as they are in its own turn; each list is then
// read anew at a turn of its own, so that two windows never read their first rows in one turn.
TEST_F(OrderFollow, ANoticeThatTouchesEveryRowReadsEachListAnewAtATurnOfItsOwn) {
    frmOrder other(1010);
    other.setAppEvents(&events);
    other.resize(1000, 600);
    other.show();
    other.mixNav->chkOrderDate->setChecked(false);
    other.mixNav->txtText->clear();
    other.mixNav->cmdSearch_Click();
    other.mixList->tdgList->loadAll();
    frmOrder* windows[2] = {w.get(), &other};
    const quint64 before[2] = {w->mixList->rows()->fillStamp(), other.mixList->rows()->fillStamp()};
    settleTurns(); // what the searches left due, before the notice
    conn().execute(QStringLiteral("UPDATE tOrder SET remark='全部' WHERE order_no=?"), {manyNo(2)});
    events.everythingChanged();
    auto readAnew = [&] {
        int n = 0;
        for (int i = 0; i < 2; ++i)
            if (windows[i]->mixList->rows()->fillStamp() != before[i]) ++n;
        return n;
    };
    expectListsReadAnewOneATurn(readAnew, 2);
    for (frmOrder* o : windows) {
        EXPECT_TRUE(until([o] { return !o->mixList->tdgList->isLoading(); }, kLongWorkDeadlineMs));
        const auto rows = o->mixList->rows();
        const SqlText q = o->mixNav->QuerySql();
        EXPECT_EQ(numbersOf(*rows), numbersOf(conn().query(q.text, q.params)));
        EXPECT_EQ(rows->text(int(numbersOf(*rows).indexOf(manyNo(2))), rows->fieldIndex(QStringLiteral("remark"))),
                  QStringLiteral("全部"));
    }
    EXPECT_EQ(w->mixItem->orderNo(), manyNo(150));
}

// A contact renamed while an order window opened from the list is open (in its contact picker) is
// followed once the order window closes without a save: the rows naming the contact and the pane
// show the new name, and the list keeps its place without being read again.
TEST_F(OrderFollow, WhatIsWrittenWhileAnOrderWindowIsOpenIsFollowedWhenItClosesUnsaved) {
    const Place before = place();
    bool ranInside = false;
    QTimer::singleShot(0, [&ranInside] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        conn().execute(QStringLiteral("UPDATE tContact SET contact_name='王二' WHERE contact_id=100002"));
        ranInside = true;
        dialog->reject();
    });
    w->ItemView();
    ASSERT_TRUE(ranInside);
    expectFollowed(before, true);
    EXPECT_EQ(w->mixItem->ContactName(), QStringLiteral("王二"));
}

namespace {

class OrderListFollow : public OrderFollow {};

} // namespace

// The order window's own 保存 reaches the purchase window's list as any write does: its rows in
// place (the same recordset, never filled anew), the list as the file answers it, the same scroll,
// standing on the saved order with the pane showing what was saved. 搜索 of every order reads the
// list in slices: its first rows at once, the rest on the event loop.
TEST_F(OrderListFollow, AnOwnSaveLeavesTheOrderListUnreadWhole) {
    const QString current = manyNo(150);
    // An order is saved with its lines.
    conn().execute(QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id,stamp_code,stamp_name,count_new,"
                                  "price_new,price_total) VALUES (?,5001,'纪1','开国纪念',1,20,20)"),
                   {current});
    const Place before = place();
    bool saved = false;
    QTimer::singleShot(0, [&saved] {
        auto* dialog = qobject_cast<frmOrderItem*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->txtRemark->setText(QStringLiteral("自己保存"));
        const QList<QAction*> actions = dialog->abMain()->toolActions(QStringLiteral("miItemSave"));
        ASSERT_FALSE(actions.isEmpty());
        actions.first()->trigger();
        saved = !dialog->isVisible();
        if (dialog->isVisible()) dialog->reject();
    });
    w->abMain_ToolClick(QStringLiteral("miItemModify"));
    ASSERT_TRUE(saved);
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no=? AND remark='自己保存'"), {current}),
              1);
    EXPECT_TRUE(until([&] { return w->mixItem->txtRemark->text() == QStringLiteral("自己保存"); }));
    settleTurns(); // a whole read, were one due, would show in the fill stamp
    expectFollowed(before, true);
    EXPECT_EQ(w->mixItem->txtRemark->text(), QStringLiteral("自己保存"));

    // 搜索 of more orders than the first screen's reading takes: the rest comes in slices.
    {
        db::Transaction t(conn());
        for (int i = 0; i < 5000; ++i)
            conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                          "status) VALUES (1010,100001,?,'2023-02-01','0110')"),
                           {QStringLiteral("DIDA-20230201-%1").arg(i, 4, 10, QLatin1Char('0'))});
        t.commit();
    }
    w->mixNav->cmdSearch_Click();
    ListGrid* grid = w->mixList->tdgList;
    EXPECT_TRUE(grid->isLoading()) << "搜索 read every order in one call";
    ASSERT_TRUE(until([grid] { return !grid->isLoading(); }, kLongWorkDeadlineMs));
    const SqlText q = w->mixNav->QuerySql();
    EXPECT_EQ(numbersOf(*w->mixList->rows()), numbersOf(conn().query(q.text, q.params)));
    EXPECT_EQ(w->mixList->tabMain->tabText(0), QStringLiteral("查询结果(%1)").arg(w->mixList->rows()->rowCount()));
}

// Opening an order management window reads the orders its first search lists (this month's) and
// none of its class's other orders, however many; the orders listed are still followed: one that
// is deleted leaves the list, one renumbered moves to its new number.
TEST_F(OrderLists, OpeningAWindowReadsNoOrderItDoesNotList) {
    constexpr int kOlder = 3000; // purchases of a past year, which the first search does not list
    {
        db::Transaction t(conn());
        for (int i = 0; i < kOlder; ++i)
            conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                          "price_total,price_act,status) VALUES (1010,100001,?,'2022-06-01',1,1,"
                                          "'0110')"),
                           {QStringLiteral("DIDA-20220601-%1").arg(i + 1, 4, 10, QLatin1Char('0'))});
        t.commit();
    }
    AppEvents events;
    conn().setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
    // The rows the window's own connection steps through while the window opens and lists.
    qint64 stepped = 0;
    sqlite3_trace_v2(
        conn().handle(), SQLITE_TRACE_ROW,
        [](unsigned, void* rows, void*, void*) {
            ++*static_cast<qint64*>(rows);
            return 0;
        },
        &stepped);
    auto w = std::make_unique<frmOrder>(1010);
    w->setAppEvents(&events);
    w->resize(1000, 600);
    w->show();
    ListGrid* grid = w->mixList->tdgList;
    EXPECT_TRUE(until([grid] { return !grid->isLoading(); }));
    settleTurns();
    sqlite3_trace_v2(conn().handle(), 0, nullptr, nullptr);
    const QStringList thisMonth = {recentPurchase(), firstDayPurchase()};
    const auto listed = [&w] {
        QStringList numbers = numbersOf(*w->mixList->rows());
        numbers.sort();
        return numbers;
    };
    QStringList expected = thisMonth;
    expected.sort();
    EXPECT_EQ(listed(), expected);
    EXPECT_LT(stepped, kOlder / 10) << "the window read orders it does not list";

    const QString renumbered = dated("DIDA", today(), 9);
    conn().execute(QStringLiteral("UPDATE tOrder SET order_no=? WHERE order_no=?"), {renumbered, thisMonth[1]});
    settleTurns();
    expected = QStringList{thisMonth[0], renumbered};
    expected.sort();
    EXPECT_EQ(listed(), expected);
    conn().execute(QStringLiteral("DELETE FROM tOrder WHERE order_no=?"), {thisMonth[0]});
    settleTurns();
    EXPECT_EQ(listed(), QStringList{renumbered});
    w.reset();
    conn().setChangeListener(nullptr);
}
