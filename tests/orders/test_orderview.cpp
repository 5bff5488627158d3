// What the order view pane shows: an order's header and its lines in the order of their ids, a
// placeholder with 0 amounts and empty contact, a cleared pane for "" and for an order that is
// gone, and the date caption of a sale.
#include "tests/orders/orderlistbook.h"

#include "app/core/columnsettings.h"
#include "app/core/modcommon.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "orders/core/orderviewdata.h"
#include "orders/orderviewpane.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <limits>
#include <sqlite3.h>

using namespace orderListTest;

namespace {

class OrderViewTest : public OrderLists {
protected:
    QList<qint64> lineIds(const db::Recordset& rs) {
        QList<qint64> ids;
        const int col = rs.fieldIndex(QStringLiteral("id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            ids << rs.value(r, col).toLongLong();
        return ids;
    }
    ScriptedMessages boxes;
};

} // namespace

TEST_F(OrderViewTest, LoadsTheHeaderAndTheLinesInIdOrder) {
    const auto h = orderView::loadOrder(modCommonDB::gConn(), kPurchase);
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->orderClassCode, QStringLiteral("1010"));
    EXPECT_EQ(h->contactId, 100001);
    EXPECT_EQ(h->contactName, QStringLiteral("张三"));
    EXPECT_EQ(h->orderDate, QStringLiteral("2024-01-05"));
    EXPECT_DOUBLE_EQ(h->priceTotal, 120.5);
    EXPECT_DOUBLE_EQ(h->priceAct, 118.0);
    EXPECT_EQ(h->remark, QStringLiteral("首批"));
    EXPECT_EQ(lineIds(*orderView::queryLines(modCommonDB::gConn(), *gxListColsOrderWare, kPurchase)),
              (QList<qint64>{10, 20, 30}));
    EXPECT_EQ(orderView::queryLines(modCommonDB::gConn(), *gxListColsOrderWare, QString())->rowCount(), 0);
    EXPECT_FALSE(orderView::loadOrder(modCommonDB::gConn(), QStringLiteral("DIDA-19990101-0001")).has_value());
    EXPECT_FALSE(orderView::loadOrder(modCommonDB::gConn(), QString()).has_value());
}

TEST_F(OrderViewTest, ThePaneShowsAnOrderAPlaceholderAndClearsForAGoneOrder) {
    OrderViewPane pane;
    pane.Init(true);
    pane.setItem(kPurchase);
    EXPECT_EQ(pane.IDCurr, kPurchase);
    EXPECT_EQ(pane.orderNo(), kPurchase);
    EXPECT_EQ(pane.OrderDate(), QStringLiteral("2024-01-05"));
    EXPECT_EQ(pane.contactId(), 100001);
    EXPECT_EQ(pane.ContactName(), QStringLiteral("张三"));
    EXPECT_EQ(pane.txtPriceTotal->text(), QStringLiteral("120.50"));
    EXPECT_EQ(pane.txtPriceAct->text(), QStringLiteral("118.00"));
    EXPECT_EQ(pane.REMARK(), QStringLiteral("首批"));
    EXPECT_EQ(pane.orderClassCode(), QStringLiteral("1010"));
    EXPECT_EQ(pane.lblOrderDate->text(), QStringLiteral("采购日期"));
    ASSERT_EQ(pane.tdgList->rowCount(), 3);
    EXPECT_EQ(pane.tdgList->cellValue(0, QStringLiteral("stamp_id")).toLongLong(), 5002);
    EXPECT_EQ(pane.tdgList->cellValue(1, QStringLiteral("stamp_id")).toLongLong(), 5001);
    for (QLineEdit* box : {pane.txtOrderNo, pane.txtRemark, pane.txtPriceTotal})
        EXPECT_TRUE(box->isReadOnly());

    // A placeholder: no contact, amounts 0, no lines, and no error.
    pane.setItem(kPlaceholder);
    EXPECT_EQ(pane.IDCurr, kPlaceholder);
    EXPECT_EQ(pane.contactId(), kNoRecord);
    EXPECT_EQ(pane.ContactName(), QString());
    EXPECT_EQ(pane.txtPriceTotal->text(), QStringLiteral("0.00"));
    EXPECT_EQ(pane.PriceAct(), 0.0);
    EXPECT_EQ(pane.REMARK(), QString());
    EXPECT_EQ(pane.tdgList->rowCount(), 0);

    // A sale names its date as one.
    pane.setItem(kSale);
    EXPECT_EQ(pane.lblOrderDate->text(), QStringLiteral("销售日期"));
    EXPECT_EQ(pane.tdgList->rowCount(), 2);

    // An order deleted since the list was read leaves nothing behind for the tools.
    modCommonDB::gConn().execute(QStringLiteral("DELETE FROM tOrder WHERE order_no=?"), {kSale});
    pane.setItem(kSale);
    EXPECT_EQ(pane.IDCurr, QString());
    EXPECT_EQ(pane.orderNo(), QString());
    EXPECT_EQ(pane.OrderDate(), QString());
    EXPECT_EQ(pane.txtPriceTotal->text(), QStringLiteral("0.00"));
    EXPECT_EQ(pane.tdgList->rowCount(), 0);

    pane.setItem(kPurchase);
    pane.setItem(QString());
    EXPECT_EQ(pane.IDCurr, QString());
    EXPECT_EQ(pane.ContactName(), QString());
    EXPECT_EQ(pane.tdgList->rowCount(), 0);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// The 详细 pane only shows the order: Tab never stops in its read-only boxes.
TEST_F(OrderViewTest, TabPassesOverTheReadOnlyBoxes) {
    OrderViewPane pane;
    pane.Init(true);
    pane.setItem(kPurchase);
    pane.resize(700, 450);
    pane.show();
    QApplication::setActiveWindow(&pane);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.tdgList->setFocus();
    QStringList stops;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (box && box->isReadOnly()) stops << box->objectName();
    }
    EXPECT_TRUE(stops.isEmpty()) << stops.join(QLatin1Char(' ')).toStdString();
    // Made editable, the boxes are Tab stops again.
    pane.Init(false);
    EXPECT_TRUE(pane.txtRemark->focusPolicy() & Qt::TabFocus);
}

// An amount no box takes (an older build's ∞, NaN) is shown in the pane's totals and lines as the
// lists show it, not as "inf".
TEST_F(OrderViewTest, AnAmountNoBoxTakesIsShownAsTheListsShowIt) {
    const double inf = std::numeric_limits<double>::infinity();
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tOrder SET price_total=?,price_act=? WHERE order_no=?"),
                                 {inf, -inf, kPurchase});
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tOrderWare SET price_total=? WHERE order_no=? AND id=10"),
                                 {inf, kPurchase});
    OrderViewPane pane;
    pane.Init(true);
    pane.setItem(kPurchase);
    EXPECT_EQ(pane.txtPriceTotal->text(), QStringLiteral("∞"));
    EXPECT_EQ(pane.txtPriceAct->text(), QStringLiteral("-∞"));
    EXPECT_EQ(pane.txtPriceTotal->text(), modCommon::formatMoney(inf));
    ASSERT_EQ(pane.tdgList->rowCount(), 3);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// The pane reads an order's header and its lines as one read: another copy of the program writing
// a line of the order just as the pane turns from the header to the lines does not put the lines
// of the order's next state under the header of the state before.
TEST_F(OrderViewTest, TheHeaderAndTheLinesAreReadAsOneState) {
    struct Between {
        db::Connection other;
        bool tried = false;
        QString refused;
        void write() {
            try {
                other.execute(QStringLiteral("INSERT INTO tOrderWare (id,order_no,stamp_id,stamp_code,stamp_name,"
                                             "unit_name,count_new,price_new,count_cancel,price_cancel,price_total) "
                                             "VALUES (990,?,5001,'纪1','开国纪念','枚',1,20.0,0,0.0,20.0)"),
                              {kPurchase});
            } catch (const std::exception& e) {
                refused = QString::fromUtf8(e.what());
            }
        }
    } between;
    between.other.open(modCommonDB::gConn().path(), db::currentFormatPassword());
    between.other.setBusyTimeout(50);
    const auto onStatement = [](unsigned, void* context, void*, void* sql) -> int {
        auto* b = static_cast<Between*>(context);
        if (b->tried || !QByteArray(static_cast<const char*>(sql)).contains("FROM vOrderWare")) return 0;
        b->tried = true;
        b->write();
        return 0;
    };
    OrderViewPane pane;
    pane.Init(true);
    sqlite3_trace_v2(modCommonDB::gConn().handle(), SQLITE_TRACE_STMT, onStatement, &between);
    pane.setItem(kPurchase);
    sqlite3_trace_v2(modCommonDB::gConn().handle(), 0, nullptr, nullptr);
    ASSERT_TRUE(between.tried);
    EXPECT_EQ(pane.IDCurr, kPurchase);
    EXPECT_EQ(pane.txtPriceTotal->text(), QStringLiteral("120.50"));
    EXPECT_EQ(pane.tdgList->rowCount(), 3) << "the lines of another state of the order under its header";
    // The pane's read over, the other copy's write goes through: it waited only for the read.
    if (!between.refused.isEmpty()) {
        between.refused.clear();
        between.write();
        EXPECT_TRUE(between.refused.isEmpty()) << between.refused.toStdString();
    }
}
