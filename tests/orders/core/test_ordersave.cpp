// The save of an order on a real data file: the holdings move by the lines exactly once, the lines
// and the header are written in the same transaction, and a refused or failed save leaves
// everything as it was.
#include "orders/core/orderitemdata.h"
#include "tests/orders/orderbook.h"

#include <gtest/gtest.h>

using namespace orderTest;

namespace {

// Builds a line the way the order window does. The stamp's id, code, name and unit come from
// resolveStamp by id, and the counts and prices are set as given. An id that resolves to nothing,
// such as 0, leaves the stamp fields at their defaults; the "no stamp" case below relies on this.
OrderLine lineOf(qint64 stampId, qint64 countNew, double priceNew, qint64 countCancel = 0, double priceCancel = 0) {
    const auto stamp = OrderItemData::resolveStamp(modCommonDB::gConn(), stampId, QString());
    OrderLine l;
    if (stamp) {
        l.stampId = stamp->stampId;
        l.stampCode = stamp->stampCode;
        l.stampName = stamp->stampName;
        l.unitName = stamp->unitName;
    }
    l.countNew = countNew;
    l.priceNew = priceNew;
    l.countCancel = countCancel;
    l.priceCancel = priceCancel;
    return l;
}

// The user written as created_by and checked back in the saved header.
const QString kUser = QStringLiteral("Quorvel");
// Every order started in these tests is dated this day, so numbers read DIDA-20060105-nnnn for
// purchases and XSXK-20060105-nnnn for sales.
const QString kDay = QStringLiteral("2006-01-05");

} // namespace

class OrderSave : public OrderBook {
protected:
    // A new order of the class with contact 1 and the lines, saved; its number.
    QString saveNew(qint32 cls, const QList<OrderLine>& lines, const QString& remark = {}) {
        OrderItemData order(cls);
        EXPECT_TRUE(order.startNew(conn(), kDay).ok);
        order.setContact(1, QStringLiteral("集邮门市部"));
        order.setRemark(remark);
        for (const OrderLine& l : lines)
            order.addLine(l);
        // A failed save is reported with its message, but the test goes on and the number is still
        // returned.
        const OrderCheck saved = order.save(conn(), kUser);
        EXPECT_TRUE(saved.ok) << saved.message.toStdString();
        return order.orderNo();
    }
    // Counts the stored lines of one order. count() and held() come from the OrderBook base.
    static qint64 lines(const QString& no) {
        return count(QStringLiteral("SELECT count(*) FROM tOrderWare WHERE order_no = ?"), {no});
    }
};

TEST_F(OrderSave, NewOrderReservesNumberAndPlaceholder) {
    // Two purchases and a sale started on the same day. Numbers run per class and day, each class
    // starting at 0001. Each startNew already inserts a header row.
    OrderItemData a(1010), b(1010), s(2010);
    ASSERT_TRUE(a.startNew(conn(), kDay).ok);
    ASSERT_TRUE(b.startNew(conn(), kDay).ok);
    ASSERT_TRUE(s.startNew(conn(), kDay).ok);
    EXPECT_EQ(a.orderNo(), QStringLiteral("DIDA-20060105-0001"));
    EXPECT_EQ(b.orderNo(), QStringLiteral("DIDA-20060105-0002"));
    EXPECT_EQ(s.orderNo(), QStringLiteral("XSXK-20060105-0001"));
    // The three reserved rows are placeholders: status 0101, with no contact and no total.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE status = '0101' AND contact_id IS NULL "
                                   "AND price_total IS NULL AND order_date = ?"),
                    {kDay}),
              3);
    // A date change moves the placeholder to that day's next number and frees the old one.
    ASSERT_TRUE(a.changeDate(conn(), QStringLiteral("2006-02-01")).ok);
    // The new day has no orders yet, so a's number restarts at 0001 there.
    EXPECT_EQ(a.orderNo(), QStringLiteral("DIDA-20060201-0001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no = 'DIDA-20060105-0001'")), 0);
    // A placeholder another window lost track of (a crash) only takes its number.
    conn().execute(QStringLiteral("DELETE FROM tOrder WHERE order_no = ?"), {b.orderNo()});
    // b's row is deleted and a stray placeholder numbered 0007 is inserted. With 0001 and 0002
    // both freed, c still gets 0008, one past the highest number stored for the day, not the
    // lowest free one.
    conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code, order_no, order_date, status) "
                                  "VALUES (1010, 'DIDA-20060105-0007', ?, '0101')"),
                   {kDay});
    OrderItemData c(1010);
    ASSERT_TRUE(c.startNew(conn(), kDay).ok);
    EXPECT_EQ(c.orderNo(), QStringLiteral("DIDA-20060105-0008"));
    // Leaving without saving drops the placeholder only.
    EXPECT_TRUE(c.dropPlaceholder(conn()));
    // After dropPlaceholder reports success, the reserved 0008 row is gone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no = 'DIDA-20060105-0008'")), 0);
}

TEST_F(OrderSave, PastTheDaysLastNumberNothingIsInserted) {
    // 9999 is the last four-digit number, so the day has no next number left.
    conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code, order_no, order_date, status) "
                                  "VALUES (1010, 'DIDA-20060105-9999', ?, '0110')"),
                   {kDay});
    OrderItemData order(1010);
    const OrderCheck r = order.startNew(conn(), kDay);
    // startNew refuses, keeps no number and inserts nothing: the only row is the one inserted
    // above.
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(order.orderNo().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 1);
    // With no number held, the first complaint checkItem reports is the number prompt.
    EXPECT_EQ(order.checkItem().message, QStringLiteral("请输入单号!"));
}

TEST_F(OrderSave, PurchaseOfTwoLinesOfOneStampRaisesByTheirSum) {
    // Both lines are for 100001, held at (2, 0) as (mint, used) before the save. Mint becomes
    // 2+2+1 = 5 and used 0+3 = 3. The total is 2×10 + 1×10 + 3×2.5 = 37.5.
    const QString no = saveNew(1010, {lineOf(100001, 2, 10.0), lineOf(100001, 1, 10.0, 3, 2.5)});
    EXPECT_EQ(held(100001), std::make_pair(qint64(5), qint64(3)));
    EXPECT_EQ(lines(no), 2);
    const db::Recordset h =
        conn().query(QStringLiteral("SELECT status, contact_id, price_total, price_act, created_by, "
                                    "created_date_time FROM tOrder WHERE order_no = ?"),
                     {no});
    // The saved header moves from status 0101 to 0110, takes contact 1 and the user, and gets a
    // creation time. price_act equals the total because no payment was typed.
    EXPECT_EQ(h.text(0, 0), QStringLiteral("0110"));
    EXPECT_EQ(h.value(0, 1).toLongLong(), 1);
    EXPECT_DOUBLE_EQ(h.value(0, 2).toDouble(), 37.5);
    EXPECT_DOUBLE_EQ(h.value(0, 3).toDouble(), 37.5);
    EXPECT_EQ(h.text(0, 4), kUser);
    EXPECT_FALSE(h.text(0, 5).isEmpty());
}

TEST_F(OrderSave, ChangedOrderMovesOnlyTheDifference) {
    // The first save raises 100001 from (2, 0) to (4, 0) and 100006 from (1, 1) to (2, 1).
    const QString no = saveNew(1010, {lineOf(100001, 2, 10.0), lineOf(100006, 1, 1.0)});
    ASSERT_EQ(held(100001), std::make_pair(qint64(4), qint64(0)));
    ASSERT_EQ(held(100006), std::make_pair(qint64(2), qint64(1)));

    struct Step {
        const char* what;
        std::function<void(OrderItemData&)> edit;
        std::pair<qint64, qint64> p1, f1;
        qint64 lineCount;
    } steps[] = {
        {"2 to 5 mint raises by 3 only",
         [](OrderItemData& o) { o.setLineValues(0, 5, 10.0, 0, 0); },
         {7, 0},
         {2, 1},
         2},
        {"remark only moves nothing",
         [](OrderItemData& o) { o.setRemark(QStringLiteral("只改备注")); },
         {7, 0},
         {2, 1},
         2},
        {"removed line gives back", [](OrderItemData& o) { o.removeLine(1); }, {7, 0}, {1, 1}, 1},
        {"line replaced by same stamp and count",
         [](OrderItemData& o) {
             o.removeLine(0);
             o.addLine(lineOf(100001, 5, 9.0));
         },
         {7, 0},
         {1, 1},
         1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        OrderItemData order(1010);
        ASSERT_TRUE(order.load(conn(), no));
        // A just-loaded order is unchanged, each edit marks it changed, and a successful save
        // clears the mark.
        EXPECT_FALSE(order.isChanged());
        s.edit(order);
        EXPECT_TRUE(order.isChanged());
        const OrderCheck r = order.save(conn(), QStringLiteral("other"));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_FALSE(order.isChanged());
        EXPECT_EQ(held(100001), s.p1);
        EXPECT_EQ(held(100006), s.f1);
        EXPECT_EQ(lines(no), s.lineCount);
    }
    // The saves in the loop record their user as last_updated_by. The remark set in step two
    // survives the later steps.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT last_updated_by FROM tOrder WHERE order_no = ?"), {no}).toString(),
              QStringLiteral("other"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT remark FROM tOrder WHERE order_no = ?"), {no}).toString(),
              QStringLiteral("只改备注"));
}

TEST_F(OrderSave, SwappedStampWithEqualTotalsIsAChange) {
    const QString no = saveNew(1010, {lineOf(100001, 1, 1.0)});
    OrderItemData order(1010);
    ASSERT_TRUE(order.load(conn(), no));
    order.removeLine(0);
    order.addLine(lineOf(100006, 1, 1.0));
    // The same count and price on another stamp leaves the header and totals alike, yet the order
    // counts as changed. The save gives back 100001's copy, (3, 0) to (2, 0), and adds one to
    // 100006, (1, 1) to (2, 1).
    EXPECT_FALSE(order.isHeaderChanged());
    EXPECT_TRUE(order.isChanged());
    ASSERT_TRUE(order.save(conn(), kUser).ok);
    EXPECT_EQ(held(100001), std::make_pair(qint64(2), qint64(0)));
    EXPECT_EQ(held(100006), std::make_pair(qint64(2), qint64(1)));
}

TEST_F(OrderSave, SaleOfMoreThanHeldIsRefusedWithNothingWritten) {
    OrderItemData order(2010);
    ASSERT_TRUE(order.startNew(conn(), kDay).ok);
    order.setContact(2, QStringLiteral("散客"));
    order.addLine(lineOf(100001, 3, 10.0)); // 2 held
    order.addLine(lineOf(100006, 1, 1.0));  // 1 held: fine on its own
    // Every line is checked against the holdings before anything is written. 100001 holds 2 and
    // the line asks for 3, so the whole save is refused as a check, not a database failure.
    const OrderCheck r = order.save(conn(), kUser);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.dbFailure);
    // The message covers the short line and the quantity held, and leaves out the line that fits.
    EXPECT_TRUE(r.message.contains(QStringLiteral("P1"))) << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("2"))) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains(QStringLiteral("F1")));
    // Nothing moved, no line was written, and the header is still the placeholder.
    EXPECT_EQ(held(100001), std::make_pair(qint64(2), qint64(0)));
    EXPECT_EQ(held(100006), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(lines(order.orderNo()), 0);
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT status FROM tOrder WHERE order_no = ?"), {order.orderNo()}).toString(),
        QStringLiteral("0101"));
    // Selling what is held goes through.
    order.setLineValues(0, 2, 10.0, 0, 0);
    // With the count down to the 2 held, the sale lowers 100001 to (0, 0) and 100006's mint to 0.
    ASSERT_TRUE(order.save(conn(), kUser).ok);
    EXPECT_EQ(held(100001), std::make_pair(qint64(0), qint64(0)));
    EXPECT_EQ(held(100006), std::make_pair(qint64(0), qint64(1)));
}

TEST_F(OrderSave, FailedHeaderUpdateChangesNothingAndTheRetryAppliesOnce) {
    // A saved order being changed, and a new one, both failing at the header first.
    const QString savedNo = saveNew(1010, {lineOf(100005, 1, 1.0)});
    // 100005 starts at (5, 5); the one mint saved makes (6, 5).
    ASSERT_EQ(held(100005), std::make_pair(qint64(6), qint64(5)));
    OrderItemData changed(1010);
    ASSERT_TRUE(changed.load(conn(), savedNo));
    // Pending edits: 100005 goes from 1 mint to 4 mint and 2 used, and a 100001 line is added.
    // fresh adds 2 mint and 1 used of 100006.
    changed.setLineValues(0, 4, 1.0, 2, 1.0);
    changed.addLine(lineOf(100001, 1, 3.0));

    OrderItemData fresh(1010);
    ASSERT_TRUE(fresh.startNew(conn(), kDay).ok);
    fresh.setContact(1, QStringLiteral("集邮门市部"));
    fresh.addLine(lineOf(100006, 2, 1.0));
    fresh.addLine(lineOf(100006, 0, 0, 1, 2.0));

    // From here every header update fails until allowHeaderUpdates. LogCapture collects what the
    // failed saves log.
    failHeaderUpdates();
    LogCapture log;
    for (OrderItemData* o : {&changed, &fresh}) {
        // Each save fails as a database failure carrying the forced error, and the edits stay
        // pending in the object for the retry.
        const OrderCheck r = o->save(conn(), kUser);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.dbFailure);
        EXPECT_TRUE(r.message.contains(QStringLiteral("forced header failure"))) << r.message.toStdString();
        EXPECT_TRUE(o->isChanged()); // everything entered is still there
    }
    EXPECT_TRUE(log.text().contains(QStringLiteral("frmOrderItem.ItemSave()")));
    // Nothing written before the header failed remains. The holdings are as before, savedNo still
    // has one line with count_new 1, and fresh has no lines and is still a placeholder.
    EXPECT_EQ(held(100005), std::make_pair(qint64(6), qint64(5)));
    EXPECT_EQ(held(100001), std::make_pair(qint64(2), qint64(0)));
    EXPECT_EQ(held(100006), std::make_pair(qint64(1), qint64(1)));
    EXPECT_EQ(lines(savedNo), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count_new FROM tOrderWare WHERE order_no = ?"), {savedNo}), 1);
    EXPECT_EQ(lines(fresh.orderNo()), 0);
    EXPECT_EQ(
        conn().scalar(QStringLiteral("SELECT status FROM tOrder WHERE order_no = ?"), {fresh.orderNo()}).toString(),
        QStringLiteral("0101"));

    allowHeaderUpdates();
    for (OrderItemData* o : {&changed, &fresh})
        ASSERT_TRUE(o->save(conn(), kUser).ok);
    // The retry applies each difference once. 100005 goes to 6+3 = 9 mint and 5+2 = 7 used. 100001
    // goes to 2+1 = 3. 100006 goes to 1+2 = 3 mint and 1+1 = 2 used.
    EXPECT_EQ(held(100005), std::make_pair(qint64(9), qint64(7)));
    EXPECT_EQ(held(100001), std::make_pair(qint64(3), qint64(0)));
    EXPECT_EQ(held(100006), std::make_pair(qint64(3), qint64(2)));
    EXPECT_EQ(lines(savedNo), 2);
    EXPECT_EQ(lines(fresh.orderNo()), 2);
    // Saving again without a change moves nothing more.
    for (OrderItemData* o : {&changed, &fresh})
        ASSERT_TRUE(o->save(conn(), kUser).ok);
    // After a successful save the object treats the saved state as its baseline, so the second
    // save finds no difference to move.
    EXPECT_EQ(held(100005), std::make_pair(qint64(9), qint64(7)));
    EXPECT_EQ(held(100006), std::make_pair(qint64(3), qint64(2)));
    EXPECT_EQ(lines(fresh.orderNo()), 2);
}

TEST_F(OrderSave, RemarksWithApostrophesAndWildcardsSave) {
    OrderLine l = lineOf(100003, 1, 2.0); // the stamp named O'Brien
    l.remark = QStringLiteral("it's 50%_off");
    // Apostrophes, % and _, a comment marker and a semicolon, in both the header and the line
    // remark, are stored and read back unchanged.
    const QString no = saveNew(1010, {l}, QStringLiteral("O'Brien's order -- ; DROP"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT remark FROM tOrder WHERE order_no = ?"), {no}).toString(),
              QStringLiteral("O'Brien's order -- ; DROP"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT remark FROM tOrderWare WHERE order_no = ?"), {no}).toString(),
              QStringLiteral("it's 50%_off"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT stamp_name FROM tOrderWare WHERE order_no = ?"), {no}).toString(),
              QStringLiteral("O'Brien"));
}

// Each case reserves a placeholder and drops it after the refused save. The final count of zero
// shows that a refused save writes no header and that dropPlaceholder removes the reserved row.
TEST_F(OrderSave, ChecksBeforeTheSave) {
    struct Case {
        const char* what;
        std::function<void(OrderItemData&)> edit;
        const char* message;
        OrderField field;
    } cases[] = {
        {"no contact", [](OrderItemData& o) { o.addLine(lineOf(100001, 1, 1)); }, "请输入联系人!", OrderField::Contact},
        {"no lines", [](OrderItemData& o) { o.setContact(1, QStringLiteral("集邮门市部")); }, "请输入单据明细!",
         OrderField::Lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderItemData order(1010);
        ASSERT_TRUE(order.startNew(conn(), kDay).ok);
        c.edit(order);
        const OrderCheck r = order.save(conn(), kUser);
        // Besides the message, the check names the field it concerns: the contact in one case, the
        // lines in the other.
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.field, c.field);
        order.dropPlaceholder(conn());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 0);
}

// An empty expected message means checkLine accepts the line. The last case has used count and
// price only, with mint left at zero.
TEST_F(OrderSave, LineChecksAndStampResolution) {
    struct Case {
        const char* what;
        OrderLine line;
        const char* message; // "" accepted
    } cases[] = {
        {"no stamp", lineOf(0, 1, 1), "输入的邮品不存在，请重新输入!"},
        {"unknown id",
         [] {
             OrderLine l = lineOf(100001, 1, 1);
             // A line carrying the stamp's code and name but an id no stamp has is refused just
             // like a line with no stamp.
             l.stampId = 424242;
             return l;
         }(),
         "输入的邮品不存在，请重新输入!"},
        {"mint price without count", lineOf(100001, 0, 2.5, 1, 1), "请输入新票数量!"},
        {"used price without count", lineOf(100001, 1, 1, 0, 2), "请输入盖销票单价或数量!"},
        {"no count at all", lineOf(100001, 0, 0), "请输入新票或盖销票的数量!"},
        {"negative count", lineOf(100001, -1, 0, 2, 0), "数量不能小于零!"},
        {"negative price", lineOf(100001, 1, -1), "单价不能小于零!"},
        {"used copies only", lineOf(100001, 0, 0, 2, 5.0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OrderItemData::checkLine(conn(), c.line).message, QString::fromUtf8(c.message));
    }
    // The used-only line totals 2 × 5.0 = 10.0.
    EXPECT_DOUBLE_EQ(lineOf(100001, 0, 0, 2, 5.0).total(), 10.0);

    // A name typed in full resolves only when exactly one stamp bears it; a chosen id wins.
    conn().execute(QStringLiteral("UPDATE tStamp SET stamp_name = '封片' WHERE stamp_id = 100004"));
    // After the update, 封片 is borne by 100004 and at least one other stamp (see isSharedName
    // below), so typing it resolves nothing. A chosen id wins over the typed text. A chosen id no
    // stamp has resolves to nothing, even though the typed name belongs to one stamp.
    struct Name {
        qint64 chosen;
        const char* typed;
        qint64 expected; // 0 = nothing
    } names[] = {{0, "明信片甲", 100001},
                 {0, "明信片", 0},
                 {0, "封片", 0},
                 {0, "O'Brien", 100003},
                 {100006, "whatever", 100006},
                 {424242, "明信片甲", 0},
                 {0, "", 0},
                 // As a paste brings a name: a line end turned blank, a zero-width space.
                 {0, "明信片甲 ", 100001},
                 {0, "\u200b明信片甲", 100001},
                 {0, " 封片 ", 0}};
    // Typed names lose surrounding blanks and zero-width spaces before matching, so the pasted
    // forms still resolve to 100001.
    for (const Name& n : names) {
        SCOPED_TRACE(n.typed);
        const auto got = OrderItemData::resolveStamp(conn(), n.chosen, QString::fromUtf8(n.typed));
        EXPECT_EQ(got ? got->stampId : 0, n.expected);
    }
    // isSharedName trims the same way: " 封片 " counts as shared, while "明信片甲 " is one stamp's name.
    EXPECT_TRUE(OrderItemData::isSharedName(conn(), QStringLiteral(" 封片 ")));
    EXPECT_FALSE(OrderItemData::isSharedName(conn(), QStringLiteral("明信片甲 ")));
}

TEST_F(OrderSave, ActualAmountFollowsTheTotalUntilTyped) {
    // The amounts are computed in memory without a number or a save. priceAct follows the total of
    // 20 until setPriceAct. After that, a new line raises the total to 21 and the payment stays at
    // 18.
    OrderItemData order(1010);
    order.addLine(lineOf(100001, 2, 10.0));
    EXPECT_DOUBLE_EQ(order.priceAct(), 20.0);
    order.setPriceAct(18.0);
    order.addLine(lineOf(100006, 1, 1.0));
    EXPECT_DOUBLE_EQ(order.priceTotal(), 21.0);
    EXPECT_DOUBLE_EQ(order.priceAct(), 18.0);
}

TEST_F(OrderSave, CopyKeepsDateContactAndLinesUnderANewNumber) {
    // This save raises 100001 from (2, 0) to (4, 0).
    const QString no = saveNew(1010, {lineOf(100001, 2, 10.0), lineOf(100006, 1, 1.0)});
    OrderItemData copy(1010);
    // startCopy takes the source day's next number, 0002, and keeps the date, the contact and both
    // lines. The lines' ids are reset to 0 and the remark is left empty.
    ASSERT_TRUE(copy.startCopy(conn(), no).ok);
    EXPECT_EQ(copy.orderNo(), QStringLiteral("DIDA-20060105-0002"));
    EXPECT_EQ(copy.orderDate(), kDay);
    EXPECT_EQ(copy.contactId(), 1);
    ASSERT_EQ(copy.lines().size(), 2);
    EXPECT_EQ(copy.lines()[0].id, 0);
    EXPECT_TRUE(copy.remark().isEmpty());
    ASSERT_TRUE(copy.save(conn(), kUser).ok);
    // The copy's 2 mint move 100001 again, from 4 to 6. The source keeps its two lines and the
    // copy gets two of its own.
    EXPECT_EQ(held(100001), std::make_pair(qint64(6), qint64(0)));
    EXPECT_EQ(lines(no), 2);
    EXPECT_EQ(lines(copy.orderNo()), 2);
}

// Every amount of an order stays within what the file keeps to the cent and the print-outs show:
// a price beyond it is refused where it is typed and again at the save, and a total beyond it
// (which the payment box could not take) too; nothing is written, and no total is ever infinite.
TEST_F(OrderSave, MoneyBeyondWhatTheFileAndThePrintOutsHoldIsRefused) {
    const QString tooLarge = QStringLiteral("单价不能大于 999,999,999.99!");
    // 1e9 is one cent above 999,999,999.99 and is refused, while the limit itself is accepted. A
    // line over the limit in both prices is reported at PriceNew, so mint is checked before used.
    struct Case {
        const char* what;
        OrderLine line;
        QString message;
        OrderField field;
    } cases[] = {
        {"mint 1e308", lineOf(100001, 1, 1e308), tooLarge, OrderField::PriceNew},
        {"used 1e308", lineOf(100001, 0, 0, 1, 1e308), tooLarge, OrderField::PriceCancel},
        {"mint and used 1e308", lineOf(100001, 1, 1e308, 1, 1e308), tooLarge, OrderField::PriceNew},
        {"a cent too much", lineOf(100001, 1, 1e9), tooLarge, OrderField::PriceNew},
        {"the largest price", lineOf(100001, 1, 999999999.99), QString(), OrderField::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OrderCheck line = OrderItemData::checkLine(conn(), c.line);
        EXPECT_EQ(line.message, c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(line.field, c.field);
        }
    }

    // The save repeats the line check and also checks the lines' sum and any typed payment.
    // 600,000,000 + 400,000,000 = 1,000,000,000 is over the limit even though each price is within
    // it. 2 × 600,000,000 exceeds the limit within a single line.
    struct Order {
        const char* what;
        QList<OrderLine> lines;
        double act; // < 0: not typed
        QString message;
    } orders[] = {
        {"mint and used 1e308",
         {lineOf(100001, 1, 1e308, 1, 1e308)},
         -1,
         QStringLiteral("单据明细[明信片甲]的单价不能大于 999,999,999.99!")},
        {"lines whose total is beyond",
         {lineOf(100001, 1, 600000000.0), lineOf(100002, 1, 400000000.0)},
         -1,
         QStringLiteral("单据总金额不能大于 999,999,999.99!")},
        {"one line's total beyond",
         {lineOf(100001, 2, 600000000.0)},
         -1,
         QStringLiteral("单据总金额不能大于 999,999,999.99!")},
        {"payment 1e308", {lineOf(100001, 1, 10.0)}, 1e308, QStringLiteral("实付金额不能大于 999,999,999.99!")},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.what);
        OrderItemData order(1010);
        ASSERT_TRUE(order.startNew(conn(), kDay).ok);
        order.setContact(1, QStringLiteral("集邮门市部"));
        for (const OrderLine& l : o.lines)
            order.addLine(l);
        // A negative act leaves the payment following the total.
        if (o.act >= 0) order.setPriceAct(o.act);
        // A line in the grid takes no such price typed either (one the line already holds stays).
        EXPECT_FALSE(order.setLineValues(0, 1, 1e300, 0, 0));
        // A used price of 1e9, a cent over the limit, is refused in the grid just as the mint
        // price of 1e300 is.
        EXPECT_FALSE(order.setLineValues(0, 1, 0, 1, 1e9));
        const OrderCheck saved = order.save(conn(), kUser);
        EXPECT_FALSE(saved.ok);
        EXPECT_EQ(saved.message, o.message);
        // Dropping the placeholder lets the table counts below show that no refused order left any
        // row.
        order.dropPlaceholder(conn());
    }
    // No header or line was written, and no holding moved.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrderWare")), 0);
    EXPECT_EQ(held(100001), std::make_pair(qint64(2), qint64(0))) << "the fixture's holding, unmoved";
}

// An order of an older file may store a total other than its lines' sum: a save that changed
// neither the lines nor the amounts writes the total back as stored; a change of the lines sums
// them.
TEST_F(OrderSave, ASaveThatLeftTheLinesAsTheyWereKeepsTheStoredTotal) {
    // Each case saves a fresh order of 3 × 1.2345 = 3.7035 and then overwrites its stored totals
    // with 3.70. Editing the remark or the contact keeps 3.70, and a typed payment changes only
    // price_act. An added line makes the total the sum of the unrounded prices, 3.7035 + 1.0 =
    // 4.7035, not 3.70 + 1.0.
    const struct Case {
        const char* name;
        void (*edit)(OrderItemData&);
        double total;
        double act;
    } cases[] = {
        {"remark only", [](OrderItemData& o) { o.setRemark(QStringLiteral("只改备注")); }, 3.70, 3.70},
        {"contact only",
         [](OrderItemData& o) {
             // Takes the lowest contact id other than 1. The name passed here is not checked.
             o.setContact(modCommonDB::gConn()
                              .scalar(QStringLiteral("SELECT min(contact_id) FROM tContact WHERE contact_id <> 1"))
                              .toLongLong(),
                          QStringLiteral("另一联系人"));
         },
         3.70, 3.70},
        {"amount paid typed", [](OrderItemData& o) { o.setPriceAct(3.0); }, 3.70, 3.0},
        {"a line added", [](OrderItemData& o) { o.addLine(lineOf(100006, 1, 1.0)); }, 4.7035, 4.7035},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves an order of its own, so one case's edits never reach the next.
        const QString no = saveNew(1010, {lineOf(100001, 3, 1.2345)});
        // As an import writes it: the amounts rounded to cents where the lines' prices are not.
        conn().execute(QStringLiteral("UPDATE tOrder SET price_total = 3.70, price_act = 3.70 WHERE order_no = ?"),
                       {no});
        conn().execute(QStringLiteral("UPDATE tOrderWare SET price_total = 3.70 WHERE order_no = ?"), {no});
        OrderItemData order(1010);
        ASSERT_TRUE(order.load(conn(), no));
        // load takes the stored 3.70 rather than summing the lines.
        EXPECT_DOUBLE_EQ(order.priceTotal(), 3.70);
        c.edit(order);
        const OrderCheck saved = order.save(conn(), kUser);
        ASSERT_TRUE(saved.ok) << saved.message.toStdString();
        const db::Recordset rs =
            conn().query(QStringLiteral("SELECT price_total, price_act FROM tOrder WHERE order_no = ?"), {no});
        ASSERT_EQ(rs.rowCount(), 1);
        // Both the stored header and the object's total are checked, so the kept or re-summed
        // value holds in each.
        EXPECT_DOUBLE_EQ(rs.value(0, 0).toDouble(), c.total);
        EXPECT_DOUBLE_EQ(rs.value(0, 1).toDouble(), c.act);
        EXPECT_DOUBLE_EQ(order.priceTotal(), c.total);
    }
}
