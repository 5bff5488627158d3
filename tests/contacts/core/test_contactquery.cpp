// The contact list query without its window: what each class node and each search condition finds
// in a known contact book, the ordering and its fallback.
#include "contacts/core/contactquery.h"
#include "tests/contacts/contactbook.h"

using modCommonDB::gConn;
using namespace contactTest;

namespace {

// Holds one ContactListQuery over the list columns, so each test only sets the WHERE option and
// reads back the ids found.
class ContactQueryTest : public ContactBook {
protected:
    void SetUp() override {
        // Init runs after the base SetUp, which loads the column settings and class arrays.
        ContactBook::SetUp();
        q.Init(*gxListColsContact);
    }
    // Builds the full statement from the option and the order clause, then runs it with its bound
    // parameters. The default orders by contact_id so that id lists come back in a fixed order.
    QList<qint64> run(const SqlText& option, const QString& order = QStringLiteral(" ORDER BY contact_id ASC")) {
        q.QuerySqlWhereOption = option;
        const SqlText sql = q.QuerySql(order);
        return idsOf(gConn().query(sql.text, sql.params));
    }
    // Records a failure if the key is refused, and returns a set because list order is not what
    // node tests check.
    QSet<qint64> node(const char* key) {
        SqlText option;
        EXPECT_TRUE(ContactQuery::classNodeCondition(QString::fromLatin1(key), option)) << key;
        return setOf(run(option));
    }

    ContactListQuery q;
};

// Every row of the data file: the two shipped contacts and our five.
const QSet<qint64> kAll{1, 2, 100001, 100002, 100003, 100004, 100005};

} // namespace

// A fresh query carries 1=0, so it lists nothing until a node or search sets an option. The text
// is the body, then two blanks, WHERE 1=1, the empty-list condition and the order clause. With the
// option cleared, the sum query counts all seven.
TEST_F(ContactQueryTest, AfterInitTheListIsEmptyAndTheBodyIsTheListColumns) {
    EXPECT_TRUE(q.QuerySqlBody.startsWith(QStringLiteral("SELECT contact_id,contact_class_code,")));
    EXPECT_TRUE(q.QuerySqlBody.endsWith(QStringLiteral(" FROM vContact")));
    const SqlText sql = q.QuerySql(ContactQuery::orderByClause(QStringLiteral("contact_name"), 0));
    EXPECT_EQ(sql.text, q.QuerySqlBody + QStringLiteral("  WHERE 1=1 AND 1=0 ORDER BY contact_name ASC"));
    EXPECT_TRUE(gConn().query(sql.text, sql.params).rowCount() == 0);
    q.QuerySqlWhereOption = SqlText();
    EXPECT_EQ(gConn().scalar(q.QuerySqlSum().text, q.QuerySqlSum().params).toInt(), kAll.size());
}

// A group node lists only contacts filed directly under it. G_1 has children 2 and 3, yet it finds
// just 100004. G_0 finds nothing. A refused key such as T_1 leaves the option passed in untouched.
TEST_F(ContactQueryTest, ClassNodesListExactlyTheirOwnContacts) {
    EXPECT_EQ(node("A_all"), kAll);
    EXPECT_EQ(node("G_1"), (QSet<qint64>{100004})); // not its sub-classes' contacts
    EXPECT_EQ(node("G_2"), (QSet<qint64>{100001}));
    EXPECT_EQ(node("G_3"), (QSet<qint64>{100002, 100003}));
    EXPECT_EQ(node("G_5"), (QSet<qint64>{1}));
    EXPECT_TRUE(node("G_0").isEmpty());
    SqlText kept(QStringLiteral(" kept"));
    EXPECT_FALSE(ContactQuery::classNodeCondition(QStringLiteral("T_1"), kept));
    EXPECT_EQ(kept.text, QStringLiteral(" kept"));
}

// Some worked cases. In exact mode "100002" matches 100002 by id and also 100005, whose remark is
// "100002". "0002" and full-width digits with full-width blanks both read as id 2. Range class 1
// with children covers classes 1 to 3, and without children only 100004.
TEST_F(ContactQueryTest, EverySearchConditionFindsWhatItShould) {
    struct Case {
        const char* what;
        const char* keyword;
        bool fuzzy;
        qint64 range;
        bool children;
        const char* begin; // birthday range, "" for none
        const char* end;
        QSet<qint64> expected;
    };
    // Partial birthdays count only when the range covers their whole year or month. Starting the
    // range at 1980-01-02 drops 100002 ("1980"); ending it at 1980-05-30 drops 100003 ("1980-05")
    // but keeps 100001 (1980-05-12). 100004's empty birthday is never inside any range.
    const Case cases[] = {
        {"no condition", "", true, 0, true, "", "", kAll},
        {"blanks only", "   ", false, 0, true, "", "", kAll},
        {"fuzzy name", "张", true, 0, true, "", "", {100001}},
        {"fuzzy remark", "朋", true, 0, true, "", "", {100001}},
        {"fuzzy apostrophe", "'", true, 0, true, "", "", {100002}},
        {"fuzzy percent is literal", "%", true, 0, true, "", "", {100002}},
        {"fuzzy underscore is literal", "_", true, 0, true, "", "", {100003}},
        {"fuzzy id digits", "10000", true, 0, true, "", "", {100001, 100002, 100003, 100004, 100005}},
        {"fuzzy trims the keyword", "  赵 ", true, 0, true, "", "", {100005}},
        {"exact name", "张三", false, 0, true, "", "", {100001}},
        {"exact is whole", "张", false, 0, true, "", "", {}},
        {"exact ignores case", "o'brien", false, 0, true, "", "", {100002}},
        {"exact number: id or remark", "100002", false, 0, true, "", "", {100002, 100005}},
        {"exact number with zeros", "0002", false, 0, true, "", "", {2}},
        {"exact number in full-width digits", "１００００１", false, 0, true, "", "", {100001}},
        {"exact number in full-width digits with blanks", "　０００２　", false, 0, true, "", "", {2}},
        {"exact injection stays text", "x' OR '1'='1", false, 0, true, "", "", {}},
        {"fuzzy injection stays text", "%' OR 1=1 --", true, 0, true, "", "", {}},
        {"range with children", "", true, 1, true, "", "", {100001, 100002, 100003, 100004}},
        {"range alone", "", true, 1, false, "", "", {100004}},
        {"range and keyword", "O'", true, 1, true, "", "", {100002}},
        {"birthdays of a year", "", true, 0, true, "1980-01-01", "1980-12-31", {100001, 100002, 100003}},
        {"a year not whole", "", true, 0, true, "1980-01-02", "1980-12-31", {100001, 100003}},
        {"birthdays of a month", "", true, 0, true, "1980-05-01", "1980-05-31", {100001, 100003}},
        {"a month not whole", "", true, 0, true, "1980-05-01", "1980-05-30", {100001}},
        {"one day", "", true, 0, true, "1979-12-31", "1979-12-31", {100005}},
        {"over a year end", "", true, 0, true, "1979-12-01", "1980-05-31", {100001, 100003, 100005}},
        {"empty birthday never found", "", true, 0, true, "1900-01-01", "2100-12-31", {100001, 100002, 100003, 100005}},
        {"everything at once", "李", true, 1, true, "1980-05-01", "1980-05-31", {100003}},
    };
    for (const Case& c : cases) {
        ContactQuery::SearchConditions s;
        s.keyword = QString::fromUtf8(c.keyword);
        s.fuzzy = c.fuzzy;
        s.rangeClass = c.range;
        s.includeChildren = c.children;
        // An empty begin string turns the birthday filter off. Parsing "" then gives invalid
        // dates, which the condition must ignore.
        s.byBirthday = *c.begin != 0;
        s.birthdayBegin = QDate::fromString(QString::fromLatin1(c.begin), Qt::ISODate);
        s.birthdayEnd = QDate::fromString(QString::fromLatin1(c.end), Qt::ISODate);
        // The class array is passed in; the range-with-children cases depend on it to reach
        // classes 2 and 3 under class 1.
        const SqlText option = ContactQuery::buildSearchCondition(s, *gxContactClass);
        EXPECT_EQ(setOf(run(option)), c.expected) << c.what;
    }
}

// Sort 0 gives ASC and 1 gives DESC, and other values such as -1 write no direction. An empty
// field falls back to contact_id.
TEST_F(ContactQueryTest, OrderingByTheChosenFieldOrByTheKeyWhenNoneIsChosen) {
    EXPECT_EQ(ContactQuery::orderByClause(QStringLiteral("birthday"), 1), QStringLiteral(" ORDER BY birthday DESC"));
    EXPECT_EQ(ContactQuery::orderByClause(QString(), 0), QStringLiteral(" ORDER BY contact_id ASC"));
    EXPECT_EQ(ContactQuery::orderByClause(QString(), -1), QStringLiteral(" ORDER BY contact_id"));
    SqlText all;
    ASSERT_TRUE(ContactQuery::classNodeCondition(QStringLiteral("A_all"), all));
    // contact_id descending puts 100005, the largest id, first. Birthday descending puts 100001's
    // 1980-05-12 ahead of the partial 1980-05 and 1980.
    EXPECT_EQ(run(all, ContactQuery::orderByClause(QString(), 1)).first(), 100005);
    EXPECT_EQ(run(all, ContactQuery::orderByClause(QStringLiteral("birthday"), 1)).first(), 100001);

    // The stored choice goes into gAppInfo and is read back from there. sort starts at -1 so that
    // a read which sets nothing would show up.
    ContactQuery::storeOrder(QStringLiteral("birthday"), 1);
    QString field;
    int sort = -1;
    ContactQuery::readSavedOrder(field, sort);
    EXPECT_EQ(field, QStringLiteral("birthday"));
    EXPECT_EQ(sort, 1);
    EXPECT_EQ(gAppInfo().ContactOrderByField, QStringLiteral("birthday"));
}
