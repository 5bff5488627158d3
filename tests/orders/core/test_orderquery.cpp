// The order list query on a real data file: the window's class always limits it, the keyword is
// found literally, a keyword of blanks adds nothing, the date range includes both ends, and a sort
// field the column settings no longer offer falls back to the order number.
#include "tests/orders/orderlistbook.h"

#include "app/core/columnsettings.h"
#include "orders/core/orderquery.h"

using namespace orderListTest;

namespace {

// Expected results are the order numbers the OrderLists base provides (kPurchase, recentSale() and
// the like), compared as sets against what the list query returns.
class OrderQueryTest : public OrderLists {
protected:
    // Runs the list query as the window does: the columns come from gxListColsOrder, the
    // conditions become the where option, and the rows are ordered by order_no ascending. The
    // numbers come back as a set, so comparisons ignore row order.
    QSet<QString> found(const OrderQuery::SearchConditions& s) {
        OrderListQuery q;
        q.Init(*gxListColsOrder);
        q.QuerySqlWhereOption = OrderQuery::buildSearchCondition(s);
        // QuerySql returns the text together with its bound params, and both are handed to the
        // query, so condition values reach the database only as parameters.
        const SqlText sql = q.QuerySql(OrderQuery::orderByClause(QStringLiteral("order_no"), 0));
        const QStringList numbers = numbersOf(modCommonDB::gConn().query(sql.text, sql.params));
        return QSet<QString>(numbers.begin(), numbers.end());
    }
};

// Turns an expected list into a set so that it compares with found() whatever the order.
QSet<QString> setOf(const QStringList& l) {
    return QSet<QString>(l.begin(), l.end());
}

} // namespace

TEST_F(OrderQueryTest, TheClassAlwaysLimitsTheList) {
    OrderQuery::SearchConditions s;
    s.byDate = false;
    // With no date condition, class 1010 yields every purchase in the file, including the
    // placeholder, the cancelled order and those dated relative to today, and none of the sales.
    s.orderClass = 1010;
    EXPECT_EQ(found(s), setOf({kPurchase, kPurchase2, kPlaceholder, kCancelled, recentPurchase(), firstDayPurchase(),
                               lastMonthPurchase()}));
    s.orderClass = 2010;
    EXPECT_EQ(found(s), setOf({kSale, recentSale()}));
    // Whatever else is asked, a sale never shows in the purchase list.
    s.orderClass = 1010;
    // XSXK is the sale number prefix (see the save tests), so a keyword that matches only sales
    // still finds nothing under class 1010.
    s.keyword = QStringLiteral("XSXK");
    EXPECT_TRUE(found(s).isEmpty());
    s.keyword = QStringLiteral("卖出");
    // Adding a January range on top of the keyword still brings no sale into the purchase list.
    s.byDate = true;
    s.dateBegin = QDate(2024, 1, 1);
    s.dateEnd = QDate(2024, 1, 31);
    EXPECT_TRUE(found(s).isEmpty());
}

TEST_F(OrderQueryTest, KeywordAndDateRangeCases) {
    // One row per scenario. The name is streamed into the failure message so a broken case can be
    // told apart.
    struct Case {
        const char* name;
        qint32 orderClass;
        const char* keyword;
        bool fuzzy;
        QDate begin, end; // no date condition when invalid
        QStringList expected;
    };
    // kPurchase is dated jan5 ("one day") and kPurchase2 jan31, so the range jan6 to jan30 drops
    // exactly those two.
    const QDate jan1(2024, 1, 1), jan5(2024, 1, 5), jan6(2024, 1, 6), jan30(2024, 1, 30), jan31(2024, 1, 31);
    // "begin after end" yields nothing, so a reversed range is not swapped. Exact cases (fuzzy
    // false) still match a contact name that only contains the keyword, but need the whole number
    // or remark: "0131" finds kPurchase2 only when fuzzy. "_" matches nothing, so it is taken
    // literally rather than as a one-character wildcard.
    const QList<Case> cases = {
        {"both ends included", 1010, "", true, jan5, jan31, {kPurchase, kPlaceholder, kCancelled, kPurchase2}},
        {"inside the ends", 1010, "", true, jan6, jan30, {kPlaceholder, kCancelled}},
        {"one day", 1010, "", true, jan5, jan5, {kPurchase}},
        {"begin after end", 1010, "", true, jan31, jan5, {}},
        {"sales of january", 2010, "", true, jan1, jan31, {kSale}},
        {"this month by default", 1010, "", true, firstOfMonth(), today(), {recentPurchase(), firstDayPurchase()}},
        {"fuzzy part of the number", 1010, "0131", true, {}, {}, {kPurchase2}},
        {"exact number", 1010, "DIDA-20240105-0001", false, {}, {}, {kPurchase}},
        {"exact number in other case", 1010, "dida-20240105-0001", false, {}, {}, {kPurchase}},
        {"exact needs the whole number", 1010, "0131", false, {}, {}, {}},
        {"exact remark", 1010, "首批", false, {}, {}, {kPurchase}},
        {"exact needs the whole remark", 1010, "首", false, {}, {}, {}},
        {"contact name contains, exact too", 1010, "张", false, jan1, jan31, {kPurchase, kCancelled}},
        {"contact name contains", 2010, "Bri", true, {}, {}, {recentSale()}},
        {"apostrophe is literal", 1010, "O'Brien", true, jan1, jan31, {kPurchase2}},
        {"percent is literal", 1010, "50%", true, {}, {}, {kPurchase2}},
        {"a lone percent finds only a percent", 1010, "%", true, {}, {}, {kPurchase2}},
        {"underscore is literal", 1010, "_", true, {}, {}, {}},
        {"blanks add nothing", 1010, "   ", true, jan5, jan31, {kPurchase, kPlaceholder, kCancelled, kPurchase2}},
        {"blanks add nothing, exact", 1010, " \t ", false, jan6, jan30, {kPlaceholder, kCancelled}},
        {"trimmed keyword", 1010, "  首批  ", false, {}, {}, {kPurchase}},
        {"keyword and range together", 1010, "DIDA-2024", true, jan6, jan31, {kPlaceholder, kCancelled, kPurchase2}},
    };
    for (const Case& c : cases) {
        OrderQuery::SearchConditions s;
        s.orderClass = c.orderClass;
        s.keyword = QString::fromUtf8(c.keyword);
        s.fuzzy = c.fuzzy;
        // A default, invalid begin date turns the date condition off, so the cases written with {}
        // dates search the whole file.
        s.byDate = c.begin.isValid();
        s.dateBegin = c.begin;
        s.dateEnd = c.end;
        // c.name labels the failing case in the output.
        EXPECT_EQ(found(s), setOf(c.expected)) << c.name;
    }
}

// The exact search folds the typed text as names are stored, and the stored number and contact's
// name too: a name kept with a run of blanks inside is found by the name typed with one blank.
TEST_F(OrderQueryTest, AnExactSearchFoldsTheTypedAndTheStoredNames) {
    // Stores contact 100001's name with a zero-width space, a run of two blanks and a trailing
    // blank. The exact search below must therefore fold the stored value, not only the typed one.
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tContact SET contact_name=? WHERE contact_id=100001"),
                                 {QStringLiteral("张\u200B  三 ")});
    // "张 三" and the pair of ideographic spaces fold to the same single blank and match. "张三" with
    // no blank does not match, so runs of blanks collapse to one rather than vanish. The number
    // wrapped in zero-width and direction marks still matches kPurchase exactly.
    const struct {
        const char* keyword;
        QStringList expected;
    } cases[] = {
        {"张 三", {kPurchase, kCancelled}},
        {"张\u3000\u3000三", {kPurchase, kCancelled}},
        {"三", {kPurchase, kCancelled}},
        {"张三", {}},
        {"\u200BDIDA-20240105-0001\u200E", {kPurchase}},
        {"\u200B", {}},
    };
    for (const auto& c : cases) {
        OrderQuery::SearchConditions s;
        s.orderClass = 1010;
        s.keyword = QString::fromUtf8(c.keyword);
        s.fuzzy = false;
        // A January range limits the results to the orders dated within it.
        s.byDate = true;
        s.dateBegin = QDate(2024, 1, 1);
        s.dateEnd = QDate(2024, 1, 31);
        EXPECT_EQ(found(s), setOf(c.expected)) << c.keyword;
    }
}

TEST_F(OrderQueryTest, TheKeywordTravelsBoundAndTheTextHoldsNoValue) {
    OrderQuery::SearchConditions s;
    s.orderClass = 1010;
    // A keyword shaped as SQL: pasted into the text, the condition would contain 1=1 and the check
    // below would fail.
    s.keyword = QStringLiteral("x' OR 1=1 --");
    s.dateBegin = QDate(2024, 1, 1);
    s.dateEnd = QDate(2024, 1, 31);
    const SqlText c = OrderQuery::buildSearchCondition(s);
    // Neither the keyword nor the dates appear in the condition text. The begin date travels in
    // params as the ISO string 2024-01-01.
    EXPECT_FALSE(c.text.contains(QStringLiteral("1=1")));
    EXPECT_FALSE(c.text.contains(QStringLiteral("2024")));
    EXPECT_TRUE(c.params.contains(QStringLiteral("2024-01-01")));
    // Bound as literal text, the keyword matches no purchase, so the result is empty rather than
    // the whole list.
    EXPECT_TRUE(found(s).isEmpty());
}

TEST_F(OrderQueryTest, OrderingFallsBackToTheOrderNumber) {
    // A given field keeps its name, and an empty field becomes order_no. Direction 1 gives DESC, 0
    // gives ASC, and -1 leaves the direction out.
    EXPECT_EQ(OrderQuery::orderByClause(QStringLiteral("order_date"), 1), QStringLiteral(" ORDER BY order_date DESC"));
    EXPECT_EQ(OrderQuery::orderByClause(QString(), 0), QStringLiteral(" ORDER BY order_no ASC"));
    EXPECT_EQ(OrderQuery::orderByClause(QString(), -1), QStringLiteral(" ORDER BY order_no"));

    OrderListQuery q;
    q.Init(*gxListColsOrder);
    // Until the first search nothing is listed.
    const SqlText none = q.QuerySql(QString());
    // No where option has been set since Init, so the query QuerySql builds returns no rows.
    EXPECT_EQ(modCommonDB::gConn().query(none.text, none.params).rowCount(), 0);
    // The count query reads vOrder, and its condition already begins with 1=1 before any search.
    EXPECT_TRUE(q.QuerySqlSum().text.startsWith(QStringLiteral("SELECT count(1) as rs_count FROM vOrder WHERE 1=1")));
}
