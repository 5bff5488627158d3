// Every list follows writes by the same rule, whatever its window: the stamp list, the batch-price
// grid, the contact list and the order list keep the order their own query gives after any write
// (a row whose sort field changed goes to its place, a row that comes is placed in a list that is
// in its order), and after a delete of their own window they stand on their first row, without
// being read again whole.
#include "tests/stamps/stampcatalogue.h"
#include "tests/until.h"

#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/ui/listfollow.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "contacts/contactitemtab.h"
#include "contacts/frmcontact.h"
#include "orders/frmorder.h"
#include "orders/orderlisttab.h"
#include "orders/ordernavigator.h"
#include "orders/orderviewpane.h"
#include "stamps/batchlistpane.h"
#include "stamps/frmquotationbatchupdate.h"
#include "stamps/frmstamp.h"
#include "stamps/stampitemtab.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <functional>

using modCommonDB::gConn;

namespace {

constexpr int kMany = 300; // rows of each list, enough for it to scroll
constexpr qint64 kFirst = 200000;

QString nth(int i) {
    return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
}
QString orderNo(int i) {
    return QStringLiteral("DIDA-20230101-0%1").arg(nth(i));
}

class ListFollow : public stampTest::Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        gAppInfo().ContactOrderByField = QStringLiteral("contact_name");
        gAppInfo().ContactOrderBySort = 0;
        gAppInfo().OrderOrderByField = QStringLiteral("order_no");
        gAppInfo().OrderOrderBySort = 0;
        gAppInfo().QuotationBatchUpdateOrderByField = QStringLiteral("stamp_code");
        gAppInfo().QuotationBatchUpdateOrderBySort = 0;
        {
            // Stamps M000..M299 in class 17, contacts 友000..友299 in class 3, purchases ..0000..0299 of
            // the first contact.
            db::Transaction t(gConn());
            for (int i = 0; i < kMany; ++i) {
                gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                                               "unit_code,type_code,value_money_code,count_new) VALUES "
                                               "(?,17,?,?,1,10,1,1)"),
                                {kFirst + i, QStringLiteral("M") + nth(i), QStringLiteral("邮票") + nth(i)});
                gConn().execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,1,1)"), {kFirst + i});
                gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                               "VALUES (?,3,?)"),
                                {kFirst + i, QStringLiteral("友") + nth(i)});
                gConn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                               "price_total,price_act,status) VALUES (1010,?,?,'2023-01-01',1,1,"
                                               "'0110')"),
                                {kFirst, orderNo(i)});
            }
            t.commit();
        }
        gConn().setChangeListener([this](const TableChanges& c) { events.tablesWritten(c); });
    }
    void TearDown() override {
        gConn().setChangeListener(nullptr);
        Catalogue::TearDown();
    }

    AppEvents events;
    ScriptedMessages boxes;
};

// One list as a test reads it.
struct List {
    const char* what;
    ListGrid* grid;
    std::function<std::shared_ptr<db::Recordset>()> rows;
    std::function<SqlText()> query;
    QString key;
};

QStringList keysOf(const db::Recordset& rs, const QString& key) {
    QStringList out;
    const int col = rs.fieldIndex(key);
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, col);
    return out;
}

// Every list holds the rows its query gives, in its order: where a follow ends.
template <class Lists> bool holdWhatTheirQueriesGive(const Lists& lists) {
    for (const List& l : lists) {
        const SqlText q = l.query();
        if (keysOf(*l.rows(), l.key) != keysOf(gConn().query(q.text, q.params), l.key)) return false;
    }
    return true;
}

void choose(QTreeWidget* tree, const char* node) {
    tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(node)));
}

List listOf(frmStamp& w) {
    return {"stamp list", w.mixList->tdgList, [&w] { return w.mixList->rows(); }, [&w] { return w.mixNav->QuerySql(); },
            QStringLiteral("stamp_id")};
}
List listOf(frmQuotationBatchUpdate& w) {
    return {"batch prices", w.mixList->tdgList, [&w] { return w.mixList->tdgList->recordset(); },
            [&w] { return w.mixNav->QuerySql(); }, QStringLiteral("stamp_id")};
}
List listOf(frmContact& w) {
    return {"contact list", w.mixList->tdgList, [&w] { return w.mixList->rows(); },
            [&w] { return w.mixNav->QuerySql(); }, QStringLiteral("contact_id")};
}
List listOf(frmOrder& w) {
    return {"order list", w.mixList->tdgList, [&w] { return w.mixList->rows(); }, [&w] { return w.mixNav->QuerySql(); },
            QStringLiteral("order_no")};
}

// The windows shown side by side, following the run's notices, each listing the rows made above.
void showOnTheRows(AppEvents& events, frmStamp* stamps, frmQuotationBatchUpdate* batch, frmContact* contacts,
                   frmOrder* orders) {
    if (stamps) stamps->setAppEvents(&events);
    if (batch) batch->setAppEvents(&events);
    if (contacts) contacts->setAppEvents(&events);
    if (orders) orders->setAppEvents(&events);
    for (QWidget* w : std::initializer_list<QWidget*>{stamps, batch, contacts, orders})
        if (w) {
            w->resize(1000, 700);
            w->show();
        }
    if (stamps) choose(stamps->mixNav->treClass, "G_17");
    if (batch) choose(batch->mixNav->treClass, "G_17");
    if (contacts) choose(contacts->mixNav->treClass, "G_3");
    if (orders) {
        orders->mixNav->chkOrderDate->setChecked(false);
        orders->mixNav->txtText->clear();
        orders->mixNav->cmdSearch_Click();
    }
}

// Every list's window open on the rows made above.
struct EveryList {
    explicit EveryList(AppEvents& events) { showOnTheRows(events, &stamps, &batch, &contacts, &orders); }
    frmStamp stamps;
    frmQuotationBatchUpdate batch;
    frmContact contacts;
    frmOrder orders{1010};
    const List lists[4] = {listOf(stamps), listOf(batch), listOf(contacts), listOf(orders)};
};

} // namespace

TEST_F(ListFollow, EveryListKeepsItsOrderAfterAWrite) {
    const EveryList windows(events);
    const auto& lists = windows.lists;
    struct Filled {
        const db::Recordset* rows;
        quint64 stamp;
    };
    std::vector<Filled> filled;
    for (const List& l : lists) {
        l.grid->loadAll();
        ASSERT_TRUE(l.rows()) << l.what;
        ASSERT_GE(l.rows()->rowCount(), kMany) << l.what;
        filled.push_back({l.rows().get(), l.rows()->fillStamp()});
    }

    const struct {
        const char* what;
        QString sql;
        QVariantList params;
    } writes[] = {
        // Sort fields changed: each row goes far down, then one far up, then rows come in between.
        {"stamp code changed", QStringLiteral("UPDATE tStamp SET stamp_code='M250x' WHERE stamp_id=?"), {kFirst + 10}},
        {"stamp code changed up",
         QStringLiteral("UPDATE tStamp SET stamp_code='M005x' WHERE stamp_id=?"),
         {kFirst + 280}},
        {"stamp made",
         QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                        "type_code,value_money_code) VALUES (?,17,'M100a','新',1,10,1)"),
         {kFirst + 1000}},
        {"its price", QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,2,2)"), {kFirst + 1000}},
        {"contact renamed",
         QStringLiteral("UPDATE tContact SET contact_name='友250x' WHERE contact_id=?"),
         {kFirst + 10}},
        {"contact renamed up",
         QStringLiteral("UPDATE tContact SET contact_name='友005x' WHERE contact_id=?"),
         {kFirst + 280}},
        {"contact made",
         QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) VALUES "
                        "(?,3,'友100a')"),
         {kFirst + 1000}},
        {"order renumbered",
         QStringLiteral("UPDATE tOrder SET order_no=? WHERE order_no=?"),
         {orderNo(10) + QStringLiteral("x"), orderNo(250)}},
        {"order renumbered up",
         QStringLiteral("UPDATE tOrder SET order_no='DIDA-20230101-0005x' WHERE order_no=?"),
         {orderNo(280)}},
        {"order made",
         QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,status) "
                        "VALUES (1010,?,'DIDA-20230101-0100a','2023-01-01','0110')"),
         {kFirst}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        gConn().execute(w.sql, w.params);
        EXPECT_TRUE(until([&] { return holdWhatTheirQueriesGive(lists); }));
        settleTurns(); // a whole read, were one due, would show in the fill stamps below
        for (size_t i = 0; i < std::size(lists); ++i) {
            const List& l = lists[i];
            SCOPED_TRACE(l.what);
            const std::shared_ptr<db::Recordset> shown = l.rows();
            ASSERT_EQ(shown.get(), filled[i].rows);
            EXPECT_EQ(shown->fillStamp(), filled[i].stamp) << "the whole list was read again";
            const SqlText q = l.query();
            EXPECT_EQ(keysOf(*shown, l.key), keysOf(gConn().query(q.text, q.params), l.key));
        }
    }
}

// A row placed by a follow goes where the engine's own ORDER BY puts it, texts compared by the
// column's collation (NOCASE folds the ASCII letters alone, the rest by their UTF-8 bytes), not
// where a comparison of the program's own would put them: É and é are two letters to the engine,
// one to a case-blind comparison, so "Éc" goes between "Éb" and "éa".
TEST_F(ListFollow, ARowIsPlacedWhereTheEngineOrdersItsText) {
    {
        db::Transaction t(gConn());
        const QString code = QStringLiteral("UPDATE tStamp SET stamp_code=? WHERE stamp_id=?");
        gConn().execute(code, {QStringLiteral("Éb"), kFirst + 1});
        gConn().execute(code, {QStringLiteral("éa"), kFirst + 2});
        gConn().execute(code, {QStringLiteral("ＡＢ"), kFirst + 3});
        t.commit();
    }
    frmStamp stamps;
    frmQuotationBatchUpdate batch;
    showOnTheRows(events, &stamps, &batch, nullptr, nullptr);
    const List lists[] = {listOf(stamps), listOf(batch)};
    for (const List& l : lists)
        l.grid->loadAll();
    const struct {
        const char* code;
        qint64 id;
    } renames[] = {
        {"Éc", kFirst + 10}, {"ｍ", kFirst + 11}, {"ＡＡ", kFirst + 12}, {"ａａ", kFirst + 13}, {"m150X", kFirst + 14}};
    for (const auto& r : renames) {
        SCOPED_TRACE(r.code);
        gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_code=? WHERE stamp_id=?"),
                        {QString::fromUtf8(r.code), r.id});
        until([&] { return holdWhatTheirQueriesGive(lists); });
        for (const List& l : lists) {
            SCOPED_TRACE(l.what);
            const SqlText q = l.query();
            EXPECT_EQ(keysOf(*l.rows(), l.key), keysOf(gConn().query(q.text, q.params), l.key));
        }
    }
}

// After a delete of its own window every list stands on its first row (its record in the pane);
// none is read again whole.
TEST_F(ListFollow, AfterADeleteTheListStandsOnItsFirstRow) {
    frmStamp stamps;
    frmContact contacts;
    frmOrder orders(1010);
    showOnTheRows(events, &stamps, nullptr, &contacts, &orders);

    const auto shownStamp = [&] { return recordIdText(stamps.mixItem->IDCurr); };
    const auto shownContact = [&] { return recordIdText(contacts.mixItem->IDCurr); };
    const auto shownOrder = [&] { return orders.mixItem->orderNo(); };
    const struct {
        const char* what;
        List list;
        std::function<QString()> shown;
        std::function<void()> write;
    } cases[] = {
        {"a stamp deleted", listOf(stamps), shownStamp,
         [&] {
             boxes.answer(Msg::Answer::Ok);
             stamps.abMain_ToolClick(QStringLiteral("miItemDelete"));
         }},
        {"a contact deleted", listOf(contacts), shownContact,
         [&] {
             boxes.answer(Msg::Answer::Ok);
             contacts.abMain_ToolClick(QStringLiteral("miItemDelete"));
         }},
        {"an order deleted", listOf(orders), shownOrder,
         [&] {
             boxes.answer(Msg::Answer::Ok);
             orders.abMain_ToolClick(QStringLiteral("miItemDelete"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListGrid* grid = c.list.grid;
        grid->loadAll();
        const std::shared_ptr<db::Recordset> rows = c.list.rows();
        ASSERT_TRUE(rows);
        const quint64 filled = rows->fillStamp();
        grid->setCurrentRow(150);
        ASSERT_TRUE(until([&] { return grid->verticalScrollBar()->value() > 0; })) << "row 150 scrolled into view";
        const QString stoodOn = rows->text(150, rows->fieldIndex(c.list.key));
        ASSERT_EQ(c.shown(), stoodOn);

        c.write();
        until([&] { return grid->currentRow() == 0 && holdWhatTheirQueriesGive(std::initializer_list<List>{c.list}); });
        settleTurns(); // a whole read, were one due, would show in the fill stamp below
        EXPECT_EQ(c.list.rows().get(), rows.get());
        EXPECT_EQ(rows->fillStamp(), filled) << "the whole list was read again";
        const SqlText q = c.list.query();
        const QStringList file = keysOf(gConn().query(q.text, q.params), c.list.key);
        EXPECT_FALSE(file.contains(stoodOn));
        EXPECT_EQ(keysOf(*rows, c.list.key), file);
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(c.shown(), file.value(0)) << "the pane shows the first row's record";
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    }
}

// A write costs each open list the rows it names, not a walk of every row it shows: the keys read
// of the lists' rows for one write stay a handful per list whatever the lists' length, and the
// lists still hold what their queries give after rows came, moved and left in their middle.
TEST_F(ListFollow, AWriteCostsEachOpenListOnlyTheRowsItChanges) {
    const EveryList windows(events);
    const auto& lists = windows.lists;
    std::vector<quint64> filled;
    for (const List& l : lists) {
        l.grid->loadAll();
        ASSERT_TRUE(l.rows()) << l.what;
        ASSERT_GE(l.rows()->rowCount(), kMany) << l.what;
        filled.push_back(l.rows()->fillStamp());
    }
    settleTurns(); // what the reads left due, before the keys read are counted

    // Two lists follow a stamp written, one a contact or an order: a walk of either list reads
    // its 300 keys, a follow of the rows named a few dozen at most (their places sought by halves).
    constexpr quint64 kMostKeysRead = 64;
    const struct {
        const char* what;
        QString sql;
        QVariantList params;
    } writes[] = {
        {"a price in the middle", QStringLiteral("UPDATE tStamp SET price_ori=7 WHERE stamp_id=?"), {kFirst + 150}},
        {"stamp made",
         QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                        "type_code,value_money_code) VALUES (?,17,'M100a','新',1,10,1)"),
         {kFirst + 1000}},
        {"its price", QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,2,2)"), {kFirst + 1000}},
        {"stamp moved down", QStringLiteral("UPDATE tStamp SET stamp_code='M250x' WHERE stamp_id=?"), {kFirst + 20}},
        {"stamp moved up", QStringLiteral("UPDATE tStamp SET stamp_code='M005x' WHERE stamp_id=?"), {kFirst + 270}},
        {"stamp made without a price",
         QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                        "type_code,value_money_code) VALUES (?,17,'M200a','新',1,10,1)"),
         {kFirst + 1001}},
        {"a stamp after rows came and left",
         QStringLiteral("UPDATE tStamp SET price_ori=8 WHERE stamp_id=?"),
         {kFirst + 290}},
        {"that stamp deleted", QStringLiteral("DELETE FROM tStamp WHERE stamp_id=?"), {kFirst + 1001}},
        {"stamp left its class",
         QStringLiteral("UPDATE tStamp SET stamp_class_code=18 WHERE stamp_id=?"),
         {kFirst + 100}},
        {"the last stamp", QStringLiteral("UPDATE tStamp SET price_ori=9 WHERE stamp_id=?"), {kFirst + kMany - 1}},
        {"contact made",
         QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) VALUES "
                        "(?,3,'友100a')"),
         {kFirst + 1000}},
        {"contact moved",
         QStringLiteral("UPDATE tContact SET contact_name='友250x' WHERE contact_id=?"),
         {kFirst + 10}},
        {"order made",
         QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,status) "
                        "VALUES (1010,?,'DIDA-20230101-0100a','2023-01-01','0110')"),
         {kFirst}},
        {"order renumbered",
         QStringLiteral("UPDATE tOrder SET order_no=? WHERE order_no=?"),
         {orderNo(10) + QStringLiteral("x"), orderNo(250)}},
        {"an order after rows came and left",
         QStringLiteral("UPDATE tOrder SET price_act=3 WHERE order_no=?"),
         {orderNo(290)}},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        const quint64 before = listFollow::rowKeysRead();
        gConn().execute(w.sql, w.params);
        EXPECT_TRUE(until([&] { return holdWhatTheirQueriesGive(lists); }));
        settleTurns(); // a whole read, were one due, would show in the keys read and the fill stamps
        EXPECT_LE(listFollow::rowKeysRead() - before, kMostKeysRead);
        for (size_t i = 0; i < std::size(lists); ++i) {
            const List& l = lists[i];
            SCOPED_TRACE(l.what);
            EXPECT_EQ(l.rows()->fillStamp(), filled[i]) << "the whole list was read again";
            const SqlText q = l.query();
            EXPECT_EQ(keysOf(*l.rows(), l.key), keysOf(gConn().query(q.text, q.params), l.key));
        }
    }
}
