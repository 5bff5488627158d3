// The order-entry data file (orderbook.h) with orders whose answers are known, and the arrays
// the order management windows read loaded.
//
// Stamps of the shipped catalogue hold: 5001 10 mint / 4 used, 5002 6/6, 5003 2/1.
// Contacts of ours: 100001 张三 (remark 老朋友), 100002 O'Brien.
//
//   order no             class  contact  date         status  remark     lines (id: stamp new used)
//   DIDA-20240105-0001   1010   100001   2024-01-05   0110    首批        20: 5001 3 0, 10: 5002 1 2,
//                                                                        30: 5001 2 1
//   DIDA-20240131-0001   1010   100002   2024-01-31   0110    50%折扣
//   DIDA-20240120-0001   1010   Null     2024-01-20   0101    Null       (placeholder, Null amounts)
//   DIDA-20240125-0001   1010   100001   2024-01-25   0102    作废        40: 5003 1 1
//   XSXK-20240115-0001   2010   100001   2024-01-15   0110    卖出        50: 5001 1 0, 60: 5003 0 1
//   and dated by today: DIDA-<today>-0001 (today), DIDA-<first>-0002 (1st of this month),
//   DIDA-<before>-0001 (the day before the 1st), XSXK-<today>-0001 (today), all saved, no lines.
#pragma once

#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/modcommon.h"
#include "app/db/columnsettingsdb.h"
#include "classes/core/modclass.h"
#include "tests/orders/orderbook.h"

#include <QDate>
#include <QSet>

namespace orderListTest {

inline const QString kPurchase = QStringLiteral("DIDA-20240105-0001");
inline const QString kPurchase2 = QStringLiteral("DIDA-20240131-0001");
inline const QString kPlaceholder = QStringLiteral("DIDA-20240120-0001");
inline const QString kCancelled = QStringLiteral("DIDA-20240125-0001");
inline const QString kSale = QStringLiteral("XSXK-20240115-0001");

inline QString dated(const char* prefix, const QDate& d, int seq) {
    return QString::fromLatin1(prefix) + QLatin1Char('-') + d.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("-%1").arg(seq, 4, 10, QLatin1Char('0'));
}
inline QDate today() {
    return QDate::currentDate();
}
inline QDate firstOfMonth() {
    return modCommon::getFirstDayOfMonth();
}
inline QString recentPurchase() {
    return dated("DIDA", today(), 1);
}
inline QString firstDayPurchase() {
    return dated("DIDA", firstOfMonth(), 2);
}
inline QString lastMonthPurchase() {
    return dated("DIDA", firstOfMonth().addDays(-1), 1);
}
inline QString recentSale() {
    return dated("XSXK", today(), 1);
}

inline void addOrders(db::Connection& c) {
    c.execute(QStringLiteral("UPDATE tStamp SET count_new=10, count_cancel=4 WHERE stamp_id=5001"));
    c.execute(QStringLiteral("UPDATE tStamp SET count_new=6, count_cancel=6 WHERE stamp_id=5002"));
    c.execute(QStringLiteral("UPDATE tStamp SET count_new=2, count_cancel=1 WHERE stamp_id=5003"));
    c.execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name,remark) VALUES "
                             "(100001,2,'张三','老朋友'),(100002,3,'O''Brien','')"));
    const QString order = QStringLiteral(
        "INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,price_total,price_act,status,remark) "
        "VALUES (?,?,?,?,?,?,?,?)");
    c.execute(order, {1010, 100001, kPurchase, "2024-01-05", 120.5, 118.0, "0110", "首批"});
    c.execute(order, {1010, 100002, kPurchase2, "2024-01-31", 35.0, 35.0, "0110", "50%折扣"});
    c.execute(order, {1010, QVariant(), kPlaceholder, "2024-01-20", QVariant(), QVariant(), "0101", QVariant()});
    c.execute(order, {1010, 100001, kCancelled, "2024-01-25", 8.0, 8.0, "0102", "作废"});
    c.execute(order, {2010, 100001, kSale, "2024-01-15", 16.0, 16.0, "0110", "卖出"});
    const auto iso = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    c.execute(order, {1010, 100001, recentPurchase(), iso(today()), 1.0, 1.0, "0110", "本月"});
    c.execute(order, {1010, 100002, firstDayPurchase(), iso(firstOfMonth()), 2.0, 2.0, "0110", "月初"});
    c.execute(order, {1010, 100002, lastMonthPurchase(), iso(firstOfMonth().addDays(-1)), 3.0, 3.0, "0110", "上月"});
    c.execute(order, {2010, 100002, recentSale(), iso(today()), 4.0, 4.0, "0110", "本月卖出"});
    const QString line = QStringLiteral(
        "INSERT INTO tOrderWare (id,order_no,stamp_id,stamp_code,stamp_name,unit_name,count_new,price_new,"
        "count_cancel,price_cancel,price_total) VALUES (?,?,?,?,?,'枚',?,?,?,?,?)");
    // Entered out of id order, so the pane's order cannot come from the order of insertion.
    c.execute(line, {20, kPurchase, 5001, "纪1", "开国纪念", 3, 20.0, 0, 0.0, 60.0});
    c.execute(line, {10, kPurchase, 5002, "生肖鼠", "鼠", 1, 10.5, 2, 25.0, 60.5});
    c.execute(line, {30, kPurchase, 5001, "纪1", "开国纪念", 2, 0.0, 1, 0.0, 0.0});
    c.execute(line, {40, kCancelled, 5003, "生肖牛", "牛", 1, 4.0, 1, 4.0, 8.0});
    c.execute(line, {50, kSale, 5001, "纪1", "开国纪念", 1, 16.0, 0, 0.0, 16.0});
    c.execute(line, {60, kSale, 5003, "生肖牛", "牛", 0, 0.0, 1, 0.0, 0.0});
}

// The data file and the program state the order management windows need, as after a login.
class OrderLists : public orderTest::OrderBook {
protected:
    void SetUp() override {
        OrderBook::SetUp();
        gAppInfo().OrderOrderByField = QStringLiteral("order_no");
        gAppInfo().OrderOrderBySort = 0;
        addOrders(conn());
        modXArrayDB::loadColumnSettings();
        modClass::loadClassArrays(modCommonDB::gConn());
    }

    static bool orderExists(const QString& orderNo) {
        return count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no=?"), {orderNo}) == 1;
    }
    static qint64 lineCount(const QString& orderNo) {
        return count(QStringLiteral("SELECT count(*) FROM tOrderWare WHERE order_no=?"), {orderNo});
    }
};

// The order numbers of a recordset's rows, in order.
inline QStringList numbersOf(const db::Recordset& rs) {
    QStringList out;
    const int col = rs.fieldIndex(QStringLiteral("order_no"));
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, col);
    return out;
}

} // namespace orderListTest
