// Order classes, the next order number and the per-stamp difference of lines, and the holdings
// deltas and their refusals.
#include "orders/core/modorder.h"
#include "orders/core/orderholdings.h"
#include "orders/core/orderitemdata.h"
#include "tests/orders/orderbook.h"

#include <gtest/gtest.h>

using namespace orderTest;

// Classes 1010 and 2010 are known. Any other class gives an empty name and prefix and a factor of
// 0.
TEST(modOrderClasses, NamesPrefixesAndHoldingFactors) {
    struct Case {
        qint32 cls;
        const char* name;
        const char* prefix;
        int factor;
    } cases[] = {
        {1010, "现款采购", "DIDA", 1},
        {2010, "现款销售", "XSXK", -1},
        {3010, "", "", 0},
        {0, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        EXPECT_EQ(modOrder::getOrderClassName(c.cls), QString::fromUtf8(c.name));
        EXPECT_EQ(modOrder::getOrderNoPrefix(c.cls), QString::fromUtf8(c.prefix));
        EXPECT_EQ(modOrder::holdingFactor(c.cls), c.factor);
    }
}

// Old and new lines are summed per stamp and subtracted. For the new order, stamp 7 gives 2+1 mint
// and 0+3 used, so 7:(3,3). Stamps of the new lines come first, in order of first appearance,
// followed by stamps found only in the old lines. A zero difference is still listed.
TEST(modOrderDiff, PerStampDifference) {
    using L = modOrder::LineCounts;
    using D = modOrder::StampDiff;
    struct Case {
        const char* what;
        QList<L> oldLines, newLines;
        QList<D> expected;
    } cases[] = {
        {"new order", {}, {{7, 2, 0}, {7, 1, 3}, {8, 0, 1}}, {{7, 3, 3}, {8, 0, 1}}},
        {"identical lines give zeros", {{7, 2, 1}}, {{7, 2, 1}}, {{7, 0, 0}}},
        {"moved to two lines, same total", {{7, 4, 0}}, {{7, 1, 0}, {7, 3, 0}}, {{7, 0, 0}}},
        {"removed line gives back", {{7, 2, 1}, {8, 5, 0}}, {{8, 5, 0}}, {{8, 0, 0}, {7, -2, -1}}},
        {"2 to 5 mint", {{7, 2, 0}}, {{7, 5, 0}}, {{7, 3, 0}}},
        {"stamp swapped", {{7, 2, 0}}, {{8, 2, 0}}, {{8, 2, 0}, {7, -2, 0}}},
        {"all removed", {{7, 2, 0}, {7, 1, 1}}, {}, {{7, -3, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<D> got = modOrder::getOrderWareDiff(c.oldLines, c.newLines);
        // Asserted before indexing, so a list of the wrong length stops the case instead of
        // reading past the shorter list.
        ASSERT_EQ(got.size(), c.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].stampId, c.expected[i].stampId);
            EXPECT_EQ(got[i].countNew, c.expected[i].countNew);
            EXPECT_EQ(got[i].countCancel, c.expected[i].countCancel);
        }
    }
}

TEST(holdingsDeltas, SignByClassAndUnknownRefused) {
    // Stamp 8's zero difference should not become a delta.
    const QList<modOrder::StampDiff> diff{{7, 3, 0}, {8, 0, 0}, {9, -2, 1}};
    struct Case {
        qint32 cls;
        bool ok;
        QList<holdings::Delta> expected;
    } cases[] = {
        {1010, true, {{7, 3, 0}, {9, -2, 1}}},
        {2010, true, {{7, -3, 0}, {9, 2, -1}}},
        {3010, false, {}},
        {0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        // Pre-filled, so the expectations prove the output is replaced rather than appended to,
        // and is left empty on refusal.
        QList<holdings::Delta> got{{1, 1, 1}};
        // A purchase keeps the signs and a sale negates them; an unknown class is refused.
        EXPECT_EQ(orderHoldings::deltasForSave(c.cls, diff, &got), c.ok);
        ASSERT_EQ(got.size(), c.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].stampId, c.expected[i].stampId);
            EXPECT_EQ(got[i].countNew, c.expected[i].countNew);
            EXPECT_EQ(got[i].countCancel, c.expected[i].countCancel);
        }
    }
}

class NextNumber : public OrderBook {};

// Numbers take the form prefix-date-four digits. The next one is the highest well-formed number of
// that prefix and day, plus one. A refusal returns an empty number and a non-empty reason.
TEST_F(NextNumber, Table) {
    struct Case {
        const char* what;
        QStringList existing; // order numbers present (placeholders)
        const char* prefix;
        const char* date;
        const char* expected; // "" = refused
    } cases[] = {
        {"first of the day", {}, "DIDA", "20060101", "DIDA-20060101-0001"},
        {"placeholder present", {"DIDA-20060101-0001"}, "DIDA", "20060101", "DIDA-20060101-0002"},
        {"0099 then 0100", {"DIDA-20060101-0099"}, "DIDA", "20060101", "DIDA-20060101-0100"},
        {"a gap: highest plus one",
         {"DIDA-20060101-0001", "DIDA-20060101-0007"},
         "DIDA",
         "20060101",
         "DIDA-20060101-0008"},
        {"other prefix and day do not count",
         {"DIDA-20060101-0005", "XSXK-20060102-0009"},
         "XSXK",
         "20060101",
         "XSXK-20060101-0001"},
        {"odd shapes neither count nor stop",
         {"DIDA-20060101-12", "DIDA-20060101-00a9", "DIDA-20060101-0003"},
         "DIDA",
         "20060101",
         "DIDA-20060101-0004"},
        {"9998 gives 9999", {"DIDA-20060101-9998"}, "DIDA", "20060101", "DIDA-20060101-9999"},
        {"past 9999 refused", {"DIDA-20060101-9999"}, "DIDA", "20060101", ""},
        {"short date refused", {}, "DIDA", "200601", ""},
        {"no prefix refused", {}, "", "20060101", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no orders and with the per-day counter table emptied when it
        // exists.
        conn().execute(QStringLiteral("DELETE FROM tOrder"));
        // Each case is a file whose day gave no number yet.
        if (conn().hasTable(QStringLiteral("tIdMark"))) conn().execute(QStringLiteral("DELETE FROM tIdMark"));
        // The existing numbers are inserted as placeholders of status 0101.
        for (const QString& no : c.existing)
            conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code, order_no, order_date, status) "
                                          "VALUES (1010, ?, '2006-01-01', '0101')"),
                           {no});
        QString refusal;
        const QString got =
            modOrder::checkOrderNameExist(conn(), QString::fromUtf8(c.prefix), QString::fromUtf8(c.date), &refusal);
        EXPECT_EQ(got, QString::fromUtf8(c.expected));
        // A reason is given exactly when no number is.
        EXPECT_EQ(refusal.isEmpty(), !got.isEmpty()) << refusal.toStdString();
    }
}

// A number once given stays given: the order it named deleted (or its placeholder moved to another
// day, or dropped), the next order of that day takes the number after it, never it again.
TEST_F(NextNumber, AFreedNumberIsNeverGivenAgain) {
    const QString day = QStringLiteral("20060101");
    // Asking for a number is expected to use it up, even though nothing is written to tOrder.
    auto take = [&](const QString& prefix) {
        QString refusal;
        const QString no = modOrder::checkOrderNameExist(conn(), prefix, day, &refusal);
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        return no;
    };
    // Inserts a saved order (status 0110) under the given number.
    auto place = [&](const QString& no) {
        conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code, order_no, order_date, status) "
                                      "VALUES (1010, ?, '2006-01-01', '0110')"),
                       {no});
    };
    const QString first = take(QStringLiteral("DIDA"));
    place(first);
    const QString second = take(QStringLiteral("DIDA"));
    place(second);
    EXPECT_EQ(second, QStringLiteral("DIDA-20060101-0002"));
    conn().execute(QStringLiteral("DELETE FROM tOrder WHERE order_no = ?"), {second});
    // 0002 was deleted, but the counter still gives 0003, not 0002.
    EXPECT_EQ(take(QStringLiteral("DIDA")), QStringLiteral("DIDA-20060101-0003"));
    // Every order of the day gone: the count goes on all the same.
    conn().execute(QStringLiteral("DELETE FROM tOrder"));
    // 0003 was taken but never placed; it is still not given again, so the next number is 0004.
    EXPECT_EQ(take(QStringLiteral("DIDA")), QStringLiteral("DIDA-20060101-0004"));
    // Another prefix and day keep counts of their own.
    EXPECT_EQ(take(QStringLiteral("XSXK")), QStringLiteral("XSXK-20060101-0001"));
    // A number taken in a transaction rolled back was never given.
    {
        db::Transaction tx(conn());
        EXPECT_EQ(take(QStringLiteral("DIDA")), QStringLiteral("DIDA-20060101-0005"));
        // The rollback undoes the counter's step too, so 0005 comes back below.
        tx.rollback();
    }
    EXPECT_EQ(take(QStringLiteral("DIDA")), QStringLiteral("DIDA-20060101-0005"));
    // An order written with its own number above the count (an import) moves the count past it.
    place(QStringLiteral("DIDA-20060101-0040"));
    // The counter moves past a number written directly into tOrder: 0040 is followed by 0041, not
    // 0006.
    EXPECT_EQ(take(QStringLiteral("DIDA")), QStringLiteral("DIDA-20060101-0041"));
}

// The order window's placeholder: abandoned, or moved to another day, its number is not given to
// the next new order.
TEST_F(NextNumber, AnAbandonedOrMovedPlaceholdersNumberIsNotGivenAgain) {
    // Each placeholder takes a new number of its new day when moved. Dropping placeholder a still
    // leaves 0001 of the first day spent, so b gets 0002 there.
    OrderItemData a(domain::kOrderPurchase);
    ASSERT_TRUE(a.startNew(conn(), QStringLiteral("2006-01-01")).ok);
    EXPECT_EQ(a.orderNo(), QStringLiteral("DIDA-20060101-0001"));
    ASSERT_TRUE(a.changeDate(conn(), QStringLiteral("2006-01-02")).ok);
    EXPECT_EQ(a.orderNo(), QStringLiteral("DIDA-20060102-0001"));
    ASSERT_TRUE(a.dropPlaceholder(conn()));
    OrderItemData b(domain::kOrderPurchase);
    ASSERT_TRUE(b.startNew(conn(), QStringLiteral("2006-01-01")).ok);
    EXPECT_EQ(b.orderNo(), QStringLiteral("DIDA-20060101-0002"));
    ASSERT_TRUE(b.changeDate(conn(), QStringLiteral("2006-01-02")).ok);
    EXPECT_EQ(b.orderNo(), QStringLiteral("DIDA-20060102-0002"));
}

// Both calls succeed, but only the placeholder (0101) is removed. The saved order (0110) stays, so
// one row is left.
TEST_F(NextNumber, DeleteOrderDropsOnlyPlaceholders) {
    conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code, order_no, order_date, status) VALUES "
                                  "(1010, 'DIDA-20060101-0001', '2006-01-01', '0101'), "
                                  "(1010, 'DIDA-20060101-0002', '2006-01-01', '0110')"));
    EXPECT_TRUE(modOrder::deleteOrder(conn(), QStringLiteral("DIDA-20060101-0001")));
    EXPECT_TRUE(modOrder::deleteOrder(conn(), QStringLiteral("DIDA-20060101-0002")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 1);
}

class Holdings : public OrderBook {};

TEST_F(Holdings, ApplyAndRefusals) {
    struct Case {
        const char* what;
        QList<holdings::Delta> deltas;
        bool ok;
        const char* named;                // a stamp code the refusal names
        std::pair<qint64, qint64> p1, e1; // holdings of 100001 and 100003 afterwards
    } cases[] = {
        {"raise", {{100001, 3, 1}}, true, "", {5, 1}, {-1, 3}},
        {"take all", {{100001, -2, 0}}, true, "", {0, 0}, {-1, 3}},
        {"below 0 refused", {{100001, -3, 0}}, false, "P1", {2, 0}, {-1, 3}},
        {"lower a negative refused", {{100003, -1, 0}}, false, "E_1", {2, 0}, {-1, 3}},
        {"raise a negative", {{100003, 1, -3}}, true, "", {2, 0}, {0, 0}},
        {"one refused, nothing written", {{100001, 1, 0}, {100003, 0, -4}}, false, "E_1", {2, 0}, {-1, 3}},
        {"missing stamp refused", {{100001, 1, 0}, {999999, 1, 0}}, false, "999999", {2, 0}, {-1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both stamps are reset before every case, so each case starts from (2,0) and (−1,3).
        conn().execute(QStringLiteral("UPDATE tStamp SET count_new = 2, count_cancel = 0 WHERE stamp_id = 100001"));
        conn().execute(QStringLiteral("UPDATE tStamp SET count_new = -1, count_cancel = 3 WHERE stamp_id = 100003"));
        // All-or-nothing: a refusal of any delta leaves every stamp unchanged. A result below 0 is
        // refused, yet a negative holding may be raised, as −1+1 and 3−3 reach (0,0).
        const holdings::Result r = holdings::apply(conn(), c.deltas);
        EXPECT_EQ(r.ok, c.ok);
        if (!c.ok) {
            // The refusal is expected to name the stamp, by the code it is given or, for a missing
            // stamp, by its id.
            EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.named))) << r.message.toStdString();
        }
        EXPECT_EQ(held(100001), c.p1);
        EXPECT_EQ(held(100003), c.e1);
    }
}

TEST_F(Holdings, JoinsTheCallersTransaction) {
    {
        db::Transaction tx(conn());
        // The apply succeeds inside the caller's transaction, and the rollback also undoes it, so
        // 100001 stays at (2,0).
        ASSERT_TRUE(holdings::apply(conn(), {{100001, 4, 0}}).ok);
        tx.rollback();
    }
    EXPECT_EQ(held(100001), std::make_pair(qint64(2), qint64(0)));
}

TEST_F(Holdings, DeleteOrderByStatus) {
    // A saved purchase of 100005 (2 mint, 1 used), a saved sale of 100006 (1 mint), a placeholder,
    // a cancelled purchase and an order of an unknown status.
    conn().execute(QStringLiteral(
        "INSERT INTO tOrder (order_class_code, contact_id, order_no, order_date, status) VALUES "
        "(1010, 1, 'DIDA-20060101-0001', '2006-01-01', '0110'), (2010, 1, 'XSXK-20060101-0001', '2006-01-01', '0110'),"
        "(1010, NULL, 'DIDA-20060101-0002', '2006-01-01', '0101'), (1010, 1, 'DIDA-20060101-0003', '2006-01-01', "
        "'0102'),"
        "(1010, 1, 'DIDA-20060101-0004', '2006-01-01', '0111')"));
    // 100005 starts at (5,5) and 100006 at (1,1). The purchase 0001 adds 2 mint and 1 used to
    // 100005, and the sale takes 1 mint from 100006.
    conn().execute(QStringLiteral("INSERT INTO tOrderWare (order_no, stamp_id, count_new, count_cancel) VALUES "
                                  "('DIDA-20060101-0001', 100005, 2, 0), ('DIDA-20060101-0001', 100005, 0, 1),"
                                  "('XSXK-20060101-0001', 100006, 1, 0), ('DIDA-20060101-0003', 100005, 9, 9)"));
    struct Case {
        const char* no;
        bool ok;
        const char* message;
        std::pair<qint64, qint64> x1, f1;
        qint64 orders;
    } cases[] = {
        {"DIDA-20060101-0003", false, "不能删除已取消的单据!", {5, 5}, {1, 1}, 5},
        {"DIDA-20060101-0004", false, "单据状态(0111)无效，不能删除!", {5, 5}, {1, 1}, 5},
        {"DIDA-20060101-0009", false, "找不到单据!", {5, 5}, {1, 1}, 5},
        {"DIDA-20060101-0002", true, "", {5, 5}, {1, 1}, 4},
        {"DIDA-20060101-0001", true, "", {3, 4}, {1, 1}, 3},
        {"XSXK-20060101-0001", true, "", {3, 4}, {2, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no);
        // The cases run in order on the same rows. Deleting purchase 0001 gives 100005 back (5−2,
        // 5−1) = (3,4), and deleting the sale gives 100006 (1+1, 1) = (2,1). Refused deletes leave
        // the order count at 5.
        const holdings::Result r = orderHoldings::deleteOrder(conn(), QString::fromUtf8(c.no));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(held(100005), c.x1);
        EXPECT_EQ(held(100006), c.f1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), c.orders);
    }
    // Only the cancelled order's lines remain.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrderWare WHERE order_no <> 'DIDA-20060101-0003'")), 0);
}

TEST_F(Holdings, DeleteRefusedOrFailedChangesNothing) {
    conn().execute(
        QStringLiteral("INSERT INTO tOrder (order_class_code, contact_id, order_no, order_date, status) VALUES "
                       "(1010, 1, 'DIDA-20060101-0001', '2006-01-01', '0110')"));
    conn().execute(QStringLiteral("INSERT INTO tOrderWare (order_no, stamp_id, count_new, count_cancel) VALUES "
                                  "('DIDA-20060101-0001', 100001, 3, 0)"));
    // The copies were sold since: taking them off again would leave -1.
    holdings::Result r = orderHoldings::deleteOrder(conn(), QStringLiteral("DIDA-20060101-0001"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.contains(QStringLiteral("P1")));
    EXPECT_EQ(held(100001), std::make_pair(qint64(2), qint64(0)));

    // A header the data file refuses to delete rolls the holdings back.
    conn().execute(QStringLiteral("UPDATE tStamp SET count_new = 3 WHERE stamp_id = 100001"));
    // A temporary trigger makes deleting the header fail after the holdings have been changed.
    conn().execute(QStringLiteral("CREATE TEMP TRIGGER failDelete BEFORE DELETE ON tOrder "
                                  "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    LogCapture log;
    r = orderHoldings::deleteOrder(conn(), QStringLiteral("DIDA-20060101-0001"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(log.text().contains(QStringLiteral("holdings.deleteOrder()")));
    // The holdings return to 3 and the line stays, so the failed delete was rolled back as a
    // whole.
    EXPECT_EQ(held(100001), std::make_pair(qint64(3), qint64(0)));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrderWare")), 1);
}
