// The stamp list query without its window: the composed text, what each tree node and each
// search condition finds in a known catalogue, the ordering and its fallback, the statistics row.
#include "stamps/core/stampquery.h"
#include "tests/stamps/stampcatalogue.h"

#include "app/core/apperror.h"

using modCommonDB::gConn;
using namespace stampTest;

namespace {

// Runs the list query over the base fixture's known catalogue; every test starts with q
// initialised in stamp mode, whose mode() the node helpers pass on.
class StampQueryTest : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        q.Init(StampQuery::kFunctionStamp);
    }

    // Puts the option into the query's slot, composes the full text with the ordering and returns
    // the ids found; the default stamp_id order makes two runs of one condition comparable as
    // lists.
    QList<qint64> run(const SqlText& option, const QString& order = QStringLiteral(" ORDER BY stamp_id ASC")) {
        q.QuerySqlWhereOption = option;
        const SqlText sql = q.QuerySql(order);
        return idsOf(gConn().query(sql.text, sql.params));
    }
    // A false return means an unknown node kind and fails the test; the ids come back as a set
    // because node tests care only about which stamps are found.
    QSet<qint64> node(const QString& key, const QString& tag) {
        SqlText option;
        EXPECT_TRUE(StampQuery::classNodeCondition(q.mode(), key, tag, option)) << key.toStdString();
        return setOf(run(option));
    }
    // The class tree is passed so that a range with its subclasses can be spread to every class
    // code below it.
    StampQuery::SearchResult search(const StampQuery::SearchConditions& s) {
        return StampQuery::buildSearchCondition(s, *gxStampClass);
    }
    // A refused search prints its warning beside the failure.
    QSet<qint64> found(const StampQuery::SearchConditions& s) {
        const StampQuery::SearchResult r = search(s);
        EXPECT_TRUE(r.ok) << r.warning.toStdString();
        return setOf(run(r.condition));
    }

    StampListQuery q;
};

} // namespace

// Init alone leaves the fixed condition of the current set, quotation_id bound to 4, joined with
// 1=0, so the list is empty until a node or search sets an option. The composed text keeps two
// blanks before WHERE and two before ORDER BY.
TEST_F(StampQueryTest, AfterInitTheListQueryFindsNothingAndKeepsItsBlanks) {
    const QString body = q.QuerySqlBody;
    EXPECT_TRUE(body.startsWith(QStringLiteral("SELECT stamp_id,stamp_code,stamp_name,")));
    EXPECT_TRUE(body.endsWith(QStringLiteral(" FROM vStamp")));
    const SqlText sql = q.QuerySql(StampQuery::orderByClause(QStringLiteral("stamp_code"), 0));
    EXPECT_EQ(sql.text, body + QStringLiteral("  WHERE quotation_id=? AND 1=0  ORDER BY stamp_code ASC"));
    EXPECT_EQ(sql.params, QVariantList{4LL});
    EXPECT_EQ(gConn().query(sql.text, sql.params).rowCount(), 0);
    // The statistics query counts its rows under the name rs_count, read back in the statistics
    // test below.
    EXPECT_EQ(q.QuerySqlSum().text.left(22), QStringLiteral("SELECT count(*) as rs_"));
}

// Stock init has no fixed condition: with no option the WHERE is only 1=0, and the all node yields
// nothing to filter, so no WHERE is written and only three blanks stand before ORDER BY. It finds
// 19 stamps against stamp mode's 18, as 100005 has no price in set 4.
TEST_F(StampQueryTest, StockInitModeHasNoFixedConditionAndAllStampsGiveNoWhereAtAll) {
    StampListQuery stock;
    stock.Init(StampQuery::kFunctionStockInit);
    EXPECT_EQ(stock.QuerySqlWhere().text, QStringLiteral(" WHERE 1=0"));
    SqlText all;
    ASSERT_TRUE(StampQuery::classNodeCondition(stock.mode(), QStringLiteral("A_all"), QStringLiteral("all"), all));
    stock.QuerySqlWhereOption = all;
    const SqlText sql = stock.QuerySql(QStringLiteral(" ORDER BY stamp_code ASC"));
    EXPECT_EQ(sql.text, stock.QuerySqlBody + QStringLiteral("   ORDER BY stamp_code ASC"));
    // Every stamp, with or without prices in the current set.
    EXPECT_EQ(gConn().query(sql.text, sql.params).rowCount(), 19);
}

// A key is a kind letter (G class, T type, M theme, A all) and an id after the underscore, passed
// together with its tag; each _0 key is a root and finds nothing, and the all node finds the 18
// stamps priced in set 4.
TEST_F(StampQueryTest, ClassTypeThemeAndAllNodesListTheirStampsOfTheCurrentSet) {
    EXPECT_EQ(node("G_17", "2"), (QSet<qint64>{100001, 100002}));
    // Exactly the class, not its subclasses.
    EXPECT_EQ(node("G_16", "1"), (QSet<qint64>{100006}));
    EXPECT_EQ(node("G_8", "2"), zodiac());
    // No stamp sits in the root itself; 100005 has no price in set 4 and is in no list.
    EXPECT_TRUE(node("G_0", "0").isEmpty());
    EXPECT_TRUE(node("G_19", "2").isEmpty());
    EXPECT_EQ(node("T_10", "1"), (QSet<qint64>{100001, 100002, 100006}));
    EXPECT_TRUE(node("T_0", "0").isEmpty());
    EXPECT_EQ(node("M_9", "1"), (QSet<qint64>{100004}));
    EXPECT_EQ(node("M_1", "1"), zodiac());
    EXPECT_TRUE(node("M_0", "0").isEmpty());
    EXPECT_EQ(node("A_all", "all").size(), 13 + 5);
}

// Z is no kind, so the call returns false and the caller's option keeps its text instead of being
// cleared.
TEST_F(StampQueryTest, AnUnknownNodeKindLeavesTheOptionAsItWas) {
    SqlText option(QStringLiteral("kept"));
    EXPECT_FALSE(StampQuery::classNodeCondition(q.mode(), QStringLiteral("Z_1"), QStringLiteral("1"), option));
    EXPECT_EQ(option.text, QStringLiteral("kept"));
}

// The theme node filters through a stamp_id IN subquery, so it must name each mode's outer source:
// vStamp in the list, S in batch update, tStamp in stock init. Each call replaces the reused
// option's text and params, so the last leaves only the theme id 2 taken from M_2.
TEST_F(StampQueryTest, ThemeConditionNamesTheOuterSourceOfEachMode) {
    SqlText option;
    StampQuery::classNodeCondition(StampQuery::Mode::Stamp, QStringLiteral("M_2"), QStringLiteral("1"), option);
    EXPECT_TRUE(option.text.contains(QStringLiteral("vStamp.stamp_id IN ")));
    StampQuery::classNodeCondition(StampQuery::Mode::QuotationBatchUpdate, QStringLiteral("M_2"), QStringLiteral("1"),
                                   option);
    EXPECT_TRUE(option.text.contains(QStringLiteral("S.stamp_id IN ")));
    StampQuery::classNodeCondition(StampQuery::Mode::StockInit, QStringLiteral("M_2"), QStringLiteral("1"), option);
    EXPECT_TRUE(option.text.contains(QStringLiteral("tStamp.stamp_id IN ")));
    EXPECT_EQ(option.params, QVariantList{2LL});
}

// A year key with tag 1 and a year-month key with tag 2 find the stamps issued in that span, so
// 100001 is in 2008 but not in its March; the root key with tag 0 finds none.
TEST_F(StampQueryTest, YearAndMonthNodesFindTheirIssueDates) {
    EXPECT_EQ(setOf(run(StampQuery::dateNodeCondition(QStringLiteral("2008"), QStringLiteral("1")))),
              (QSet<qint64>{100001, 100002, 100003}));
    EXPECT_EQ(setOf(run(StampQuery::dateNodeCondition(QStringLiteral("2008-03"), QStringLiteral("2")))),
              (QSet<qint64>{100002, 100003}));
    EXPECT_EQ(setOf(run(StampQuery::dateNodeCondition(QStringLiteral("1980"), QStringLiteral("1")))),
              (QSet<qint64>{5002}));
    EXPECT_TRUE(run(StampQuery::dateNodeCondition(QStringLiteral("root"), QStringLiteral("0"))).isEmpty());
}

// Fuzzy finds the keyword anywhere in codes, names, remarks and note, exact only as a whole value;
// %, _ and the apostrophe are plain characters, so "_" finds E_1 alone and an exact "E%" finds
// nothing.
TEST_F(StampQueryTest, KeywordsAreMatchedLiterally) {
    struct Case {
        const char* keyword;
        bool fuzzy;
        QSet<qint64> expected;
    };
    const Case cases[] = {
        {"%", true, {100002, 100003}}, // "50%折扣" and the remark "ab%cd"
        {"_", true, {100003}},         // "E_1" only: "_" is no wildcard
        {"'", true, {100003}},         // O'Brien
        {"O'Brien", false, {100003}},
        {"b%c", true, {100003}},
        {"E_1", false, {100003}},
        {"E%", false, {}},        // exact: the text "E%" itself, which no stamp has
        {"p1", false, {100001}},  // codes compare without regard to case
        {"生肖", true, zodiac()}, // in the remarks
        {"生肖", false, {}},
        {"备注", false, {100004}}, // the note
        {"\\", true, {}},
    };
    for (const Case& c : cases) {
        StampQuery::SearchConditions s;
        s.keyword = QString::fromUtf8(c.keyword);
        s.fuzzy = c.fuzzy;
        EXPECT_EQ(found(s), c.expected) << c.keyword << " fuzzy " << c.fuzzy;
    }
}

// An exact search compares codes and names as names are stored, on both sides: a keyword pasted
// with a character that shows nothing, or a code kept with blanks around it, is the code it looks
// like.
TEST_F(StampQueryTest, AnExactSearchFindsLookAlikeCodesAndNames) {
    // The stored code is a blank, a zero-width space, Z9 and a blank. Both sides are folded, so
    // Z9, and z9 with a zero-width space, find it; P1 with a byte-order mark or a trailing
    // ideographic space finds 100001; Z, only part of Z9, finds nothing.
    gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_code=? WHERE stamp_id=100004"),
                    {QStringLiteral(" \u200BZ9 ")});
    const struct {
        const char* keyword;
        QSet<qint64> expected;
    } cases[] = {
        {"Z9", {100004}}, {"z9\u200B", {100004}}, {"\uFEFFP1", {100001}}, {"p1\u3000", {100001}}, {"Z", {}},
    };
    for (const auto& c : cases) {
        StampQuery::SearchConditions s;
        s.keyword = QString::fromUtf8(c.keyword);
        s.fuzzy = false;
        EXPECT_EQ(found(s), c.expected) << c.keyword;
    }
}

// A keyword of blanks is trimmed away and adds no term, leaving 1=1, the neutral start the other
// terms are joined to with AND; under the fixed set condition it lists all 18 priced stamps.
TEST_F(StampQueryTest, AnEmptySearchFindsEveryStampOfTheSetAndBlanksAddNothing) {
    StampQuery::SearchConditions s;
    s.keyword = QStringLiteral("   ");
    const StampQuery::SearchResult r = search(s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.condition.text, QStringLiteral("1=1"));
    EXPECT_EQ(setOf(run(r.condition)).size(), 18);
}

// With its subclasses, class 16 spreads through the tree to 16, 17, 18 and 19, one placeholder
// each; without them only 100006, filed in 16 itself, remains. Class 1 with its subtree holds the
// twelve zodiac stamps and 5001.
TEST_F(StampQueryTest, TheRangeCoversTheClassOrItsWholeSubtree) {
    StampQuery::SearchConditions s;
    s.rangeClass = 16;
    s.includeChildren = true;
    const StampQuery::SearchResult r = search(s);
    EXPECT_EQ(r.condition.text, QStringLiteral("1=1 AND stamp_class_code IN (?,?,?,?)"));
    EXPECT_EQ(r.condition.params, (QVariantList{16, 17, 18, 19}));
    EXPECT_EQ(setOf(run(r.condition)), (QSet<qint64>{100001, 100002, 100003, 100004, 100006}));
    s.includeChildren = false;
    EXPECT_EQ(found(s), (QSet<qint64>{100006}));
    s.rangeClass = 1;
    s.includeChildren = true;
    EXPECT_EQ(found(s), zodiac() + QSet<qint64>{5001});
}

// A full date counts when it lies in the range, a year or month only when its first and last days
// both do: 2008-01-02 to 2008-12-31 drops the year-only 100001, and 2008-03-01 to 2008-03-30 drops
// the month-only 100002 but keeps the day-dated 100003.
TEST_F(StampQueryTest, IssueDateRangeAlsoFindsYearsAndMonthsThatFallInside) {
    struct Case {
        QDate begin, end;
        QSet<qint64> expected;
    };
    const Case cases[] = {
        // "2008" and "2008-03" stand for the whole year and month: found only when all of it
        // lies inside the range.
        {QDate(2008, 1, 1), QDate(2008, 12, 31), {100001, 100002, 100003}},
        {QDate(2008, 3, 1), QDate(2008, 3, 31), {100002, 100003}},
        {QDate(2008, 3, 1), QDate(2008, 3, 30), {100003}},
        {QDate(2008, 3, 16), QDate(2008, 3, 20), {}},
        {QDate(2008, 1, 2), QDate(2008, 12, 31), {100002, 100003}},
        {QDate(2009, 1, 1), QDate(2009, 12, 31), {100004}},
        {QDate(2007, 6, 1), QDate(2007, 7, 1), {100006}},
        {QDate(2007, 6, 30), QDate(2007, 7, 1), {}},
        {QDate(1949, 10, 8), QDate(1949, 10, 8), {5001}},
        {QDate(2010, 1, 1), QDate(2009, 1, 1), {}},
    };
    for (const Case& c : cases) {
        StampQuery::SearchConditions s;
        s.byPublishDate = true;
        s.publishBegin = c.begin;
        s.publishEnd = c.end;
        EXPECT_EQ(found(s), c.expected) << c.begin.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(StampQueryTest, PriceAndCountConditions) {
    struct Case {
        const char* field;
        bool range;
        int op;
        const char* one;
        const char* begin;
        const char* end;
        QSet<qint64> expected;
    };
    const Case cases[] = {
        {"price_ori", false, 4, "1", "", "", {5001, 100003, 100004}},       // > 1
        {"price_ori", false, 0, "0.08", "", "", {100002}},                  // < 0.08
        {"price_ori", false, 2, "1.2", "", "", {100003}},                   // = 1.2
        {"price_ori", true, 0, "", "0.8", "1.2", {100001, 100003, 100006}}, // 0.8 .. 1.2
        {"price_market_new", false, 1, "0", "", "", {100002, 100003}},      // <= 0
        {"count_new", false, 0, "0", "", "", {100003}},                     // < 0
        {"count_new", false, 1, "0", "", "", zodiac() + QSet<qint64>{5001, 100002, 100003, 100004}},
        {"count_cancel", true, 0, "", "1", "3", {100003, 100006}},
        {"count_new", false, 3, " 2 ", "", "", {100001}}, // >= 2, blanks around
        // Full-width digits, as an input method gives them, are the same numbers.
        {"count_new", false, 3, "２", "", "", {100001}},
        {"price_ori", true, 0, "", "０.８", "１.２", {100001, 100003, 100006}},
    };
    // Count fields go into s.count, every other field into s.price.
    for (const Case& c : cases) {
        StampQuery::SearchConditions s;
        StampQuery::NumberCondition& n =
            QString::fromLatin1(c.field).startsWith(QLatin1String("count")) ? s.count : s.price;
        n.on = true;
        n.field = QString::fromLatin1(c.field);
        n.range = c.range;
        n.op = c.op;
        n.one = QString::fromUtf8(c.one);
        n.begin = QString::fromUtf8(c.begin);
        n.end = QString::fromUtf8(c.end);
        EXPECT_EQ(found(s), c.expected) << c.field << " " << c.one << c.begin;
    }
}

// Every case, for price and count alike, is refused with the same warning: an empty or blank
// value, letters, a missing range end, text after a number, and inf or nan. In a range the single
// value is not read, so a 5 there does not make up for a missing end.
TEST_F(StampQueryTest, AMissingOrNonNumericNumberIsRefusedWithAWarning) {
    struct Case {
        bool range;
        const char* one;
        const char* begin;
        const char* end;
    };
    // A number read one way, whatever the desktop's language: no infinity, nothing that is not a
    // number, however a locale of the desktop would have read it.
    const Case cases[] = {{false, "", "", ""},    {false, "  ", "", ""},   {false, "abc", "", ""},
                          {true, "5", "", "10"},  {true, "5", "10", " "},  {true, "", "1; DROP", "2"},
                          {false, "inf", "", ""}, {false, "-inf", "", ""}, {false, "nan", "", ""},
                          {true, "", "1", "inf"}};
    for (bool price : {true, false}) {
        for (const Case& c : cases) {
            StampQuery::SearchConditions s;
            StampQuery::NumberCondition& n = price ? s.price : s.count;
            n.on = true;
            n.field = price ? QStringLiteral("price_ori") : QStringLiteral("count_new");
            n.range = c.range;
            n.one = QString::fromLatin1(c.one);
            n.begin = QString::fromLatin1(c.begin);
            n.end = QString::fromLatin1(c.end);
            const StampQuery::SearchResult r = search(s);
            EXPECT_FALSE(r.ok) << c.one << "|" << c.begin << "|" << c.end;
            EXPECT_EQ(r.warning, QStringLiteral("请输入数字！"));
        }
    }
    // An unticked box is not asked for its number.
    StampQuery::SearchConditions s;
    s.price.field = QStringLiteral("price_ori");
    EXPECT_TRUE(search(s).ok);
}

// The terms join with AND: of the stamps in class 16's range, only 100003 matches E and also has a
// count_cancel above 0.
TEST_F(StampQueryTest, ConditionsCombine) {
    StampQuery::SearchConditions s;
    s.rangeClass = 16;
    s.keyword = QStringLiteral("E");
    s.count.on = true;
    s.count.field = QStringLiteral("count_cancel");
    s.count.op = 4;
    s.count.one = QStringLiteral("0");
    EXPECT_EQ(found(s), (QSet<qint64>{100003}));
}

// Choices come from the list's columns, stamp_id first. Sort 0 writes ASC, 1 writes DESC, any
// other value writes no direction, and an empty field gives no clause at all.
TEST_F(StampQueryTest, OrderingAscendingAndDescending) {
    const QList<StampQuery::FieldChoice> choices = StampQuery::orderChoices(*gxListColsStamp);
    ASSERT_FALSE(choices.isEmpty());
    EXPECT_EQ(choices.first().field, QStringLiteral("stamp_id"));

    EXPECT_EQ(StampQuery::orderByClause(QStringLiteral("stamp_code"), 1), QStringLiteral(" ORDER BY stamp_code DESC"));
    EXPECT_EQ(StampQuery::orderByClause(QStringLiteral("stamp_code"), 7), QStringLiteral(" ORDER BY stamp_code"));
    EXPECT_EQ(StampQuery::orderByClause(QString(), 0), QString());

    SqlText option;
    StampQuery::classNodeCondition(q.mode(), QStringLiteral("G_8"), QStringLiteral("2"), option);
    // The twelve zodiac stamps by market price run from 5013 up to 5002, and the descending list
    // is exactly the ascending one reversed.
    const QList<qint64> up = run(option, StampQuery::orderByClause(QStringLiteral("price_market_new"), 0));
    const QList<qint64> down = run(option, StampQuery::orderByClause(QStringLiteral("price_market_new"), 1));
    ASSERT_EQ(up.size(), 12);
    EXPECT_EQ(up.first(), 5013); // the cheapest
    EXPECT_EQ(up.last(), 5002);  // the monkey
    QList<qint64> reversed(down.rbegin(), down.rend());
    EXPECT_EQ(up, reversed);
}

// Each mode stores its own field and sort pair in the application settings, so the three stores do
// not overwrite one another, and readSavedOrder returns the pair of the mode asked for.
TEST_F(StampQueryTest, TheSavedOrderingOfEachModeIsItsOwnPairOfSettings) {
    StampQuery::storeOrder(StampQuery::Mode::Stamp, QStringLiteral("stamp_name"), 1);
    StampQuery::storeOrder(StampQuery::Mode::StockInit, QStringLiteral("count_new"), 0);
    StampQuery::storeOrder(StampQuery::Mode::QuotationBatchUpdate, QStringLiteral("price_ori"), 1);
    EXPECT_EQ(gAppInfo().StampOrderByField, QStringLiteral("stamp_name"));
    EXPECT_EQ(gAppInfo().StampOrderBySort, 1);
    EXPECT_EQ(gAppInfo().StockInitOrderByField, QStringLiteral("count_new"));
    EXPECT_EQ(gAppInfo().QuotationBatchUpdateOrderByField, QStringLiteral("price_ori"));
    QString field;
    int sort = -1;
    StampQuery::readSavedOrder(StampQuery::Mode::StockInit, field, sort);
    EXPECT_EQ(field, QStringLiteral("count_new"));
    EXPECT_EQ(sort, 0);
}

// Class 18 holds two stamps: count_stat is count_new plus count_cancel, -1 + 3 = 2, and the values
// add likewise, 0.5 + 0.03 = 0.53. Over no rows there is still one row with rs_count 0, but its
// sums come back as SQL NULL, read as invalid values rather than 0.
TEST_F(StampQueryTest, StatisticsRowRepeatsItsSumsAndIsNullOverNoRows) {
    SqlText option;
    StampQuery::classNodeCondition(q.mode(), QStringLiteral("G_18"), QStringLiteral("2"), option);
    q.QuerySqlWhereOption = option;
    SqlText sum = q.QuerySqlSum();
    db::Recordset rs = gConn().query(sum.text, sum.params);
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.field(QStringLiteral("rs_count")).toInt(), 2);
    EXPECT_EQ(rs.field(QStringLiteral("count_new_stat")).toInt(), -1);
    EXPECT_EQ(rs.field(QStringLiteral("count_cancel_stat")).toInt(), 3);
    EXPECT_EQ(rs.field(QStringLiteral("count_stat")).toInt(), 2);
    EXPECT_NEAR(rs.field(QStringLiteral("price_market_new_stat")).toDouble(), 0.5, 1e-9);
    EXPECT_NEAR(rs.field(QStringLiteral("price_market_cancel_stat")).toDouble(), 0.03, 1e-9);
    EXPECT_NEAR(rs.field(QStringLiteral("price_market_stat")).toDouble(), 0.53, 1e-9);

    q.QuerySqlWhereOption = SqlText(QStringLiteral("1=0"));
    sum = q.QuerySqlSum();
    rs = gConn().query(sum.text, sum.params);
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.field(QStringLiteral("rs_count")).toInt(), 0);
    EXPECT_FALSE(rs.field(QStringLiteral("count_stat")).isValid());
    EXPECT_FALSE(rs.field(QStringLiteral("price_market_stat")).isValid());
}

// With no current set nothing matches quotation_id, yet each query still runs: the all node lists
// nothing, the statistics keep their single row, and batch mode with an empty option and no
// ordering returns no rows.
TEST_F(StampQueryTest, WithoutACurrentSetTheStampListsStayEmptyWithoutFailing) {
    currentQuotation().clear();
    SqlText all;
    StampQuery::classNodeCondition(q.mode(), QStringLiteral("A_all"), QStringLiteral("all"), all);
    EXPECT_TRUE(run(all).isEmpty());
    const SqlText sum = q.QuerySqlSum();
    EXPECT_EQ(gConn().query(sum.text, sum.params).rowCount(), 1);

    StampListQuery batch;
    batch.Init(StampQuery::kFunctionQuotationBatchUpdate);
    batch.QuerySqlWhereOption = SqlText();
    const SqlText sql = batch.QuerySql(QString());
    EXPECT_EQ(gConn().query(sql.text, sql.params).rowCount(), 0);
}

// Batch mode joins the price rows Q to the stamps S on stamp_id for the current set; class 16's
// five stamps come back in stamp_code order.
TEST_F(StampQueryTest, BatchModeJoinsPricesOfTheCurrentSet) {
    StampListQuery batch;
    batch.Init(StampQuery::kFunctionQuotationBatchUpdate);
    EXPECT_EQ(batch.QuerySqlWhere().text, QStringLiteral(" WHERE Q.stamp_id=S.stamp_id AND Q.quotation_id=? AND 1=0"));
    StampQuery::SearchConditions s;
    s.rangeClass = 16;
    const StampQuery::SearchResult r = StampQuery::buildSearchCondition(s, *gxStampClass);
    batch.QuerySqlWhereOption = r.condition;
    const SqlText sql = batch.QuerySql(QStringLiteral(" ORDER BY stamp_code ASC"));
    EXPECT_EQ(idsOf(gConn().query(sql.text, sql.params)), (QList<qint64>{100004, 100003, 100006, 100001, 100002}));
}

// 批量修改当前行情 over every stamp ordered by a stamp's column walks that column's index, as the
// stamp list does, so its first rows come without every row sorted first; its rows are those of
// the set led by its price rows.
TEST_F(StampQueryTest, BatchModeWalksTheOrdersIndexAndFindsTheSameRows) {
    StampListQuery batch;
    batch.Init(StampQuery::kFunctionQuotationBatchUpdate);
    // The comparison query is made by writing this prices-first text in place of the CROSS JOIN,
    // so the composed body must not already hold it.
    const QString pricesFirst = QStringLiteral("FROM tStampQuotation Q,tStamp S");
    ASSERT_FALSE(batch.QuerySqlBody.contains(pricesFirst));
    SqlText all;
    ASSERT_TRUE(StampQuery::classNodeCondition(batch.mode(), QStringLiteral("A_all"), QStringLiteral("all"), all));
    SqlText oneClass;
    ASSERT_TRUE(StampQuery::classNodeCondition(batch.mode(), QStringLiteral("G_18"), QStringLiteral("2"), oneClass));
    // A class's stamps may be found by the class's index and sorted, as the stamp list's are; every
    // stamp is walked in the order's index.
    const SqlText options[2] = {all, oneClass};
    for (int o = 0; o < 2; ++o) {
        const SqlText& option = options[o];
        const bool everyStamp = o == 0;
        for (const char* order : {"stamp_code", "stamp_name", "publish_date"}) {
            for (int sort : {0, 1}) {
                const QString orderBy = StampQuery::orderByClause(QLatin1String(order), sort);
                batch.QuerySqlWhereOption = option;
                const SqlText sql = batch.QuerySql(orderBy);
                // Each plan row ends with its step's detail text; joining those lines lets the
                // test search for a temporary sort.
                const db::Recordset plan = gConn().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql.text, sql.params);
                QString steps;
                for (int r = 0; r < plan.rowCount(); ++r)
                    steps += plan.value(r, plan.columnCount() - 1).toString() + QLatin1Char('\n');
                // Only over every stamp must no TEMP B-TREE appear; a single class may be found
                // through its class index and sorted afterwards.
                if (everyStamp) {
                    EXPECT_FALSE(steps.contains(QStringLiteral("TEMP B-TREE"))) << order << sort << "\n"
                                                                                << steps.toStdString();
                }
                // The same rows in the same order of the column as the query led by the prices.
                QString old = sql.text;
                old.replace(QStringLiteral("FROM tStamp S CROSS JOIN tStampQuotation Q"), pricesFirst);
                // An unchanged text would mean the CROSS JOIN was not there, and both queries
                // would be one query proving nothing.
                ASSERT_NE(old, sql.text);
                const db::Recordset a = gConn().query(sql.text, sql.params);
                const db::Recordset b = gConn().query(old, sql.params);
                EXPECT_EQ(setOf(idsOf(a)), setOf(idsOf(b))) << order;
                ASSERT_EQ(a.rowCount(), b.rowCount());
                EXPECT_GT(a.rowCount(), 0) << order;
                // Rows with equal values in the ordering column may come in either id order, so
                // ids are compared as sets and, row by row, only the column's values.
                const int f = a.fieldIndex(QLatin1String(order));
                for (int r = 0; r < a.rowCount(); ++r)
                    EXPECT_EQ(a.value(r, f), b.value(r, f)) << order << " row " << r;
            }
        }
    }
}
