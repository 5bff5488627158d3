// The shipped schema: a data file built from app/db/schema is sound, its class trees keep their
// invariants, the relations cascade and restrict as the program relies on, and every column group
// the lists read is there with the fields its list needs.
#include "app/db/connection.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/dberror.h"
#include "app/db/passwordhash.h"
#include "app/db/schemaupgrade.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using db::Connection;

namespace {

// The class tables that must be non-empty and pass classInvariantViolations.
const QStringList kClassTables{QStringLiteral("tStampClass"), QStringLiteral("tContactClass"),
                               QStringLiteral("tOrderClass"), QStringLiteral("tUnitClass"),
                               QStringLiteral("tTypeClass"),  QStringLiteral("tTheme"),
                               QStringLiteral("tMoneyClass")};

// One data file built from the shipped scripts for the whole suite; every test works inside a
// transaction that is rolled back, so each one sees the file as shipped.
class ShippedSchema : public ::testing::Test {
protected:
    // Builds the file once from schemaScripts with the build password that the user test checks
    // later, keeps the warnings, and opens it with the current format password. If an ASSERT here
    // fails, conn stays null and SetUp fails every test.
    static void SetUpTestSuite() {
        folder = std::make_unique<QTemporaryDir>();
        path = folder->filePath(QStringLiteral("Quorvel.qvd"));
        const QList<db::SchemaScript> scripts = schemaScripts();
        ASSERT_GE(scripts.size(), 5) << "schema scripts not found";
        buildWarnings = db::buildDataFile(path, scripts, QStringLiteral("admin-test-pw"));
        conn = std::make_unique<Connection>();
        conn->open(path, db::currentFormatPassword());
    }
    // The connection is dropped before the temporary directory, so it is closed before the file is
    // removed.
    static void TearDownTestSuite() {
        conn.reset();
        folder.reset();
    }
    // Every test runs inside a transaction that TearDown rolls back. Deletes and updates made here
    // never reach the next test.
    void SetUp() override {
        ASSERT_TRUE(conn && conn->isOpen());
        conn->beginTransaction();
    }
    void TearDown() override { conn->rollback(); }

    // Returns the first cell of the first row as an integer. Some tests use it for single values
    // that are not counts.
    static qint64 count(const QString& sql) { return conn->scalar(sql).toLongLong(); }
    // True when the statement is refused by the data file.
    static bool refused(const QString& sql) {
        // On success the change stands until the test's rollback. Only DbError counts as refused,
        // and other exceptions propagate.
        try {
            conn->execute(sql);
        } catch (const db::DbError&) {
            return true;
        }
        return false;
    }

    // Static, shared by every test of the suite.
    static inline std::unique_ptr<QTemporaryDir> folder;
    static inline QString path;
    static inline QStringList buildWarnings;
    static inline std::unique_ptr<Connection> conn;
};

} // namespace

TEST_F(ShippedSchema, BuildsCleanWithBothUsersHashed) {
    EXPECT_TRUE(buildWarnings.isEmpty()) << buildWarnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(conn->checkIntegrity().isEmpty()) << conn->checkIntegrity().join(QLatin1Char('\n')).toStdString();
    // Exactly one tAppInfo row carries the catalog 'CN'.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tAppInfo WHERE db_catalog='CN'")), 1);

    db::Recordset users =
        conn->query(QStringLiteral("SELECT user_id,user_pwd,is_show,owner FROM tUser ORDER BY user_id"));
    // Two users, ordered by id. The first has is_show 0 and a stored password that verifies
    // against the build password. The second has is_show 1 and the default password, stored as a
    // hash that differs from it. Both have owner 'S'.
    ASSERT_EQ(users.rowCount(), 2);
    EXPECT_EQ(users.text(0, 0), QStringLiteral("QORBEX"));
    EXPECT_EQ(users.value(0, 2).toInt(), 0);
    EXPECT_EQ(users.text(1, 0), QStringLiteral("Quorvel"));
    EXPECT_EQ(users.value(1, 2).toInt(), 1);
    EXPECT_TRUE(db::verifyPassword(db::kDefaultUserPassword, users.text(1, 1)));
    EXPECT_NE(users.text(1, 1), db::kDefaultUserPassword);
    EXPECT_TRUE(db::verifyPassword(QStringLiteral("admin-test-pw"), users.text(0, 1)));
    EXPECT_EQ(users.text(0, 3), QStringLiteral("S"));
    EXPECT_EQ(users.text(1, 3), QStringLiteral("S"));
    // User ids match without regard to case, as the login has always matched them.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tUser WHERE user_id='quorvel'")), 1);
}

TEST_F(ShippedSchema, ClassTablesKeepTheirInvariants) {
    for (const QString& table : kClassTables) {
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM ") + table), 0) << table.toStdString();
        const QStringList problems = classInvariantViolations(*conn, table);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ShippedSchema, InvariantCheckerSeesBrokenTrees) {
    // Breaks three rules inside the rolled-back transaction: a child count off by one, a wrong
    // level and an out-of-range important value. The checker must report two problems for
    // tStampClass and one for tContactClass.
    conn->execute(QStringLiteral("UPDATE tStampClass SET has_children=has_children+1 WHERE class_code=16"));
    conn->execute(QStringLiteral("UPDATE tStampClass SET class_level=3 WHERE class_code=17"));
    conn->execute(QStringLiteral("UPDATE tContactClass SET important=5 WHERE class_code=4"));
    EXPECT_EQ(classInvariantViolations(*conn, QStringLiteral("tStampClass")).size(), 2);
    EXPECT_EQ(classInvariantViolations(*conn, QStringLiteral("tContactClass")).size(), 1);
}

TEST_F(ShippedSchema, CodesTheOlderImportsWriteAgainstAreShipped) {
    struct Case {
        const char* sql;
        qint64 expected;
    } cases[] = {
        {"SELECT count(*) FROM tUnitClass WHERE class_code BETWEEN 1 AND 6", 6},
        {"SELECT count(*) FROM tMoneyClass WHERE class_code BETWEEN 1 AND 4", 4},
        {"SELECT count(*) FROM tTypeClass WHERE class_code BETWEEN 1 AND 11", 11},
        {"SELECT count(*) FROM tStampClass WHERE class_code BETWEEN 2 AND 15 AND class_level=2", 14},
        {"SELECT count(*) FROM tOrderClass WHERE (class_code=1010 AND class_name='现款采购')"
         " OR (class_code=2010 AND class_name='现款销售')",
         2},
        {"SELECT count(*) FROM tQuotation WHERE quotation_id IN (1,2,3,4)", 4},
        {"SELECT count(*) FROM tQuotation WHERE active_status=1", 1},
        {"SELECT count(*) FROM tContact WHERE contact_id=2", 1},
        {"SELECT count(*) FROM tStamp WHERE stamp_id>=100000", 0},
        {"SELECT count(*) FROM tStamp WHERE count_new<>0 OR count_cancel<>0 OR count_new_init<>0"
         " OR count_cancel_init<>0",
         0},
    };
    // Each query gives the shipped count. The last two cases mean that no stamp in the shipped
    // file has an id of 100000 or more or any nonzero count.
    for (const Case& c : cases)
        EXPECT_EQ(count(QString::fromUtf8(c.sql)), c.expected) << c.sql;
}

TEST_F(ShippedSchema, StampListQueryServesTheCurrentSet) {
    // The current set is the single row with active_status 1. Equal counts mean every stamp has a
    // price row in it.
    const QString current =
        conn->scalar(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")).toString();
    // Each stamp once per set: the list filters by the current set.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM vStamp WHERE quotation_id=") + current),
              count(QStringLiteral("SELECT count(*) FROM tStamp")));

    // Count 3 new and 1 cancelled gives count_sum 4. The mint sum is 3 times the mint price, and
    // the market sum exceeds the mint part alone.
    conn->execute(QStringLiteral("UPDATE tStamp SET count_new=3,count_cancel=1 WHERE stamp_code='T46'"));
    db::Recordset rs = conn->query(
        QStringLiteral("SELECT stamp_id,stamp_code,count_sum,price_market_new,price_market_new_sum,price_market_sum,"
                       "unit_name,type_name,stamp_class_name FROM vStamp  WHERE quotation_id=") +
        current + QStringLiteral(" AND stamp_class_code=8  ORDER BY stamp_code ASC"));
    ASSERT_GT(rs.rowCount(), 1);
    // The lowercase 't46' finds T46 because quoted values compare without case.
    ASSERT_TRUE(rs.find(QStringLiteral("stamp_code='t46'")));
    EXPECT_EQ(rs.field(QStringLiteral("count_sum")).toInt(), 4);
    const double mint = rs.field(QStringLiteral("price_market_new")).toDouble();
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("price_market_new_sum")).toDouble(), 3 * mint);
    EXPECT_GT(rs.field(QStringLiteral("price_market_sum")).toDouble(), 3 * mint);
    EXPECT_EQ(rs.field(QStringLiteral("stamp_class_name")).toString(), QStringLiteral("T字头邮票"));
    EXPECT_FALSE(rs.field(QStringLiteral("unit_name")).toString().isEmpty());

    // The statistics line, its derived sums written out in full.
    db::Recordset sum = conn->query(
        QStringLiteral("SELECT count(*) as rs_count,sum(count_new) as count_new_stat,sum(count_new)+sum(count_cancel) "
                       "as count_stat FROM vStamp WHERE quotation_id=") +
        current + QStringLiteral(" AND stamp_class_code IN (1,8)"));
    // Over classes 1 and 8 the rows equal those of class 8 alone. count_stat is 4 because T46
    // holds the only nonzero counts in the shipped file.
    EXPECT_EQ(sum.value(0, 0).toInt(), rs.rowCount());
    EXPECT_EQ(sum.value(0, 2).toInt(), 4);

    // A stamp without a price row in the current set is in no list.
    conn->execute(QStringLiteral("DELETE FROM tStampQuotation WHERE quotation_id=") + current +
                  QStringLiteral(" AND stamp_id=(SELECT stamp_id FROM tStamp WHERE stamp_code='T46')"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM vStamp WHERE quotation_id=") + current +
                    QStringLiteral(" AND stamp_code='T46'")),
              0);
}

TEST_F(ShippedSchema, DeletingAStampTakesItsPricesAndThemeLinks) {
    // T46 ships with price rows and theme links; deleting it must take both.
    const QString id = conn->scalar(QStringLiteral("SELECT stamp_id FROM tStamp WHERE stamp_code='T46'")).toString();
    ASSERT_GT(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE stamp_id=") + id), 0);
    ASSERT_GT(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id=") + id), 0);
    conn->execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=") + id);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE stamp_id=") + id), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id=") + id), 0);
}

TEST_F(ShippedSchema, DeletingAQuotationSetTakesItsPrices) {
    // Only set 1's prices go, and set 4's remain.
    conn->execute(QStringLiteral("DELETE FROM tQuotation WHERE quotation_id=1"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=1")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=4")), 0);
}

TEST_F(ShippedSchema, TradedStampsAndContactsStayAndOrdersTakeTheirLines) {
    const QString id = conn->scalar(QStringLiteral("SELECT stamp_id FROM tStamp WHERE stamp_code='T58'")).toString();
    // An order and one line for T58, so that the stamp, its class, the contact and the contact's
    // class are all referenced.
    conn->execute(QStringLiteral("INSERT INTO tOrder(order_class_code,order_no,order_date,status) VALUES "
                                 "( '1010','DIDA-20240105-0001','2024-01-05','0101')"));
    conn->execute(QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id,stamp_code,stamp_name,unit_name,count_new,"
                                 "price_new,count_cancel,price_cancel,price_total,remark) VALUES "
                                 "('DIDA-20240105-0001',") +
                  id + QStringLiteral(",'T58','辛酉年','枚',2,10,0,0,20,'')"));
    // A placeholder lists in vOrder, its unset amounts reading 0.
    EXPECT_EQ(
        conn->scalar(QStringLiteral("SELECT price_total FROM vOrder WHERE order_no='DIDA-20240105-0001'")).toDouble(),
        0.0);
    // Setting the contact and the amounts puts the order under contact class 6 and its line under
    // stamp class 8, one row each.
    conn->execute(QStringLiteral("UPDATE tOrder SET  contact_id=2,price_total=20,price_act=20,status='0110' "
                                 "WHERE order_no='DIDA-20240105-0001'"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(1) FROM vOrderWare WHERE stamp_class_code IN (8)")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(1) FROM vOrder WHERE contact_class_code IN (6)")), 1);

    // While the line exists, deletes of the stamp, its class, contact 2 and that contact's class
    // are all refused, and the stamp stays.
    EXPECT_TRUE(refused(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=") + id));
    EXPECT_TRUE(refused(QStringLiteral("DELETE FROM tStampClass WHERE class_code IN (8)")));
    EXPECT_TRUE(refused(QStringLiteral("DELETE FROM tContact WHERE contact_id=2")));
    EXPECT_TRUE(refused(QStringLiteral("DELETE FROM tContactClass WHERE class_code IN (6)")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=") + id), 1);

    // Deleting the order takes its line, leaving tOrderWare empty, after which the stamp delete
    // goes through.
    conn->execute(QStringLiteral("DELETE FROM tOrder WHERE order_no='DIDA-20240105-0001'"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrderWare")), 0);
    EXPECT_FALSE(refused(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=") + id));
}

TEST_F(ShippedSchema, DeletingAClassTakesItsStampsAndContacts) {
    ASSERT_GT(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_class_code=8")), 0);
    // Deleting class 8 removes its stamps, and deleting contact classes 5 and 6 removes every
    // shipped contact.
    conn->execute(QStringLiteral("DELETE FROM tStampClass WHERE class_code IN (8)"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_class_code=8")), 0);
    conn->execute(QStringLiteral("DELETE FROM tContactClass WHERE class_code IN (5,6)"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact")), 0);
}

TEST_F(ShippedSchema, CountsAreSixteenBit) {
    struct Case {
        const char* sql;
        bool accepted;
    } cases[] = {
        {"UPDATE tStamp SET count_new=32767", true},
        {"UPDATE tStamp SET count_new=32768", false},
        {"UPDATE tStamp SET count_new=40000", false},
        {"UPDATE tStamp SET count_cancel=-32768", true},
        {"UPDATE tStamp SET count_cancel=-32769", false},
        {"UPDATE tStamp SET count_new_init=40000", false},
        {"UPDATE tStamp SET count_cancel_init=40000", false},
        {"UPDATE tStamp SET count_new=count_new+40000", false},
        {"INSERT INTO tOrder(order_class_code,order_no,status) VALUES (1010,'DIDA-20240106-0001','0101')", true},
        {"INSERT INTO tOrderWare(order_no,stamp_id,count_new) SELECT 'DIDA-20240106-0001',stamp_id,40000 "
         "FROM tStamp",
         false},
        {"INSERT INTO tOrderWare(order_no,stamp_id,count_cancel) SELECT 'DIDA-20240106-0001',stamp_id,-40000 "
         "FROM tStamp",
         false},
    };
    // Counts must stay within -32768..32767, also when reached by arithmetic. The order is
    // inserted first so its lines have an order to refer to, and a line insert over all stamps is
    // refused as a whole.
    for (const Case& c : cases)
        EXPECT_EQ(!refused(QString::fromUtf8(c.sql)), c.accepted) << c.sql;
}

TEST_F(ShippedSchema, AtMostOneQuotationSetIsCurrent) {
    // While set 4 is current, making set 1 current or inserting another current set is refused.
    EXPECT_TRUE(refused(QStringLiteral("UPDATE tQuotation SET active_status=1 WHERE quotation_id=1")));
    EXPECT_TRUE(refused(QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date,remark,active_status) "
                                       "VALUES ( 100001,'2024-01','',1)")));
    // Making another set current: the old flag is cleared first.
    conn->execute(QStringLiteral("update tQuotation SET active_status=0 WHERE quotation_id=4"));
    // Set 4's flag is cleared first. count() here reads the id itself, so 1 means set 1 is
    // current.
    conn->execute(QStringLiteral("update tQuotation SET active_status=1 WHERE quotation_id=1"));
    EXPECT_EQ(count(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), 1);
    // A new set takes 0 from the default.
    conn->execute(
        QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date,remark) VALUES (100001,'2024-01','')"));
    // Reads the new set's flag, which came from the default.
    EXPECT_EQ(count(QStringLiteral("SELECT active_status FROM tQuotation WHERE quotation_id=100001")), 0);
}

// Every column group the program reads exists, runs 0..n-1, and in the groups that lay out a query
// names only fields of that query, including the fields code reads by name.
TEST_F(ShippedSchema, ColumnGroupsHoldTheFieldsTheirListsRead) {
    struct Group {
        int id;
        // For groups 8 and 14 the query is batch or stock, chosen below.
        const char* source; // the query whose fields the group's columns show; null for array grids
        QStringList required;
        QStringList editable; // columns an editable grid must leave unlocked
    };
    // The queries that groups 8 and 14 lay out.
    const QString batch = QStringLiteral(
        "SELECT "
        "Q.quotation_id,Q.stamp_id,S.stamp_class_code,S.stamp_code,S.stamp_name,S.publish_date,S.price_ori,"
        "S.type_code,S.count_new,S.count_cancel,Q.price_market_new_ori,Q.price_market_cancel_ori "
        "FROM tStampQuotation Q,tStamp S WHERE Q.stamp_id=S.stamp_id");
    const QString stock = QStringLiteral(
        "SELECT "
        "stamp_id,stamp_class_code,stamp_code,stamp_name,publish_date,price_ori,type_code,count_new_init,"
        "count_cancel_init,count_new,count_cancel FROM tStamp");
    const QList<Group> groups{
        {0,
         "SELECT * FROM vStamp",
         {"stamp_id", "count_sum", "price_ori", "price_market_new", "price_market_cancel", "count_new", "count_cancel",
          "stamp_code", "stamp_name", "stamp_class_name", "publish_date", "type_name", "unit_name", "count_new_init",
          "count_cancel_init", "price_market_sum"},
         {}},
        {1, "SELECT * FROM vOrderWare", {"order_class_code", "order_no"}, {}},
        {2, "SELECT * FROM vStampQuotation", {"quotation_date", "price_market_new_ori", "price_market_cancel_ori"}, {}},
        {3, nullptr, {}, {}},
        {4, nullptr, {}, {}},
        {5, "SELECT quotation_id,quotation_date,active_status,remark FROM tQuotation", {"quotation_id"}, {}},
        {6, "SELECT * FROM tUnitClass", {"class_code", "class_name"}, {}},
        {7, "SELECT * FROM tUser", {"user_id"}, {}},
        {8,
         nullptr,
         {"price_ori", "price_market_new_ori", "price_market_cancel_ori"},
         {"price_market_new_ori", "price_market_cancel_ori"}},
        {10,
         "SELECT * FROM vContact",
         {"contact_id", "contact_class_name", "contact_name", "tel", "mobile", "email", "company_zip",
          "company_address", "company_tel"},
         {}},
        {11,
         "SELECT * FROM vOrder",
         {"order_class_name", "order_no", "order_date", "contact_name", "price_total", "price_act", "status_name",
          "remark"},
         {}},
        {12, "SELECT * FROM vOrderWare", {"stamp_id", "stamp_name"}, {}},
        {13, "SELECT * FROM vOrder", {"order_class_code", "order_no"}, {}},
        {14,
         nullptr,
         {"price_ori", "count_new_init", "count_cancel_init", "count_new", "count_cancel"},
         {"count_new_init", "count_cancel_init"}},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE("group " + std::to_string(g.id));
        // The columns of one group, ordered by col_idx.
        db::Recordset cols = conn->query(QStringLiteral("SELECT col_idx,col_data_field,col_locked FROM "
                                                        "tColumnSettings WHERE group_id=? ORDER BY col_idx"),
                                         {g.id});
        ASSERT_GT(cols.rowCount(), 0);
        QStringList fields;
        for (int r = 0; r < cols.rowCount(); ++r) {
            // Each index equals the row number, so the indexes run 0..n-1 with no gap or repeat.
            EXPECT_EQ(cols.value(r, 0).toInt(), r);
            // Stored names are lowered for the required and query checks. editable is matched
            // against the name as stored, case included.
            fields << cols.text(r, 1).toLower();
            if (g.editable.contains(cols.text(r, 1))) {
                EXPECT_EQ(cols.value(r, 2).toInt(), 0) << cols.text(r, 1).toStdString();
            } else if (g.id == 8 || g.id == 14) {
                EXPECT_NE(cols.value(r, 2).toInt(), 0) << cols.text(r, 1).toStdString();
            }
        }
        for (const QString& f : g.required)
            EXPECT_TRUE(fields.contains(f)) << f.toStdString();

        const QString source = g.id == 8 ? batch : g.id == 14 ? stock : QString::fromUtf8(g.source);
        // Groups 3 and 4 have no query and are checked only for their indexes.
        if (source.isEmpty()) continue;
        // LIMIT 0 gives the query's column names without reading rows.
        db::Recordset view = conn->query(source + QStringLiteral(" LIMIT 0"));
        QSet<QString> available;
        for (int c = 0; c < view.columnCount(); ++c)
            available.insert(view.columnName(c).toLower());
        for (const QString& f : fields)
            EXPECT_TRUE(available.contains(f)) << f.toStdString() << " is not in the query";
    }
    // The sort columns the shipped settings start with.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tColumnSettings WHERE col_order_by=1 AND ("
                                   "(group_id IN (0,8,14) AND col_data_field='stamp_code') OR "
                                   "(group_id=10 AND col_data_field='contact_name') OR "
                                   "(group_id=11 AND col_data_field='order_no'))")),
              5);
}

// A key and what refers to it compare alike, and the referring column has an index in that
// collation: otherwise every delete of a key row reads the whole referring table.
TEST_F(ShippedSchema, EveryReferenceComparesAsItsKeyAndHasAnIndex) {
    // table_info lists cid, name, type and more per column. This returns the declared type
    // uppercased, or an empty string when the column is absent.
    auto declaredKind = [](const QString& table, const QString& column) {
        const db::Recordset info = conn->query(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
        for (int r = 0; r < info.rowCount(); ++r)
            if (info.text(r, 1).compare(column, Qt::CaseInsensitive) == 0) return info.text(r, 2).toUpper();
        return QString();
    };
    // Only the first key column of each index is compared, by name and collation, so a composite
    // index counts when it leads with the column.
    auto indexedIn = [](const QString& table, const QString& column, const QString& collation) {
        const db::Recordset indexes = conn->query(QStringLiteral("PRAGMA index_list(") + table + QLatin1Char(')'));
        for (int i = 0; i < indexes.rowCount(); ++i) {
            const db::Recordset first =
                conn->query(QStringLiteral("PRAGMA index_xinfo(") + indexes.text(i, 1) + QLatin1Char(')'));
            // seqno, cid, name, desc, coll, key
            if (first.rowCount() > 0 && first.text(0, 2).compare(column, Qt::CaseInsensitive) == 0 &&
                first.text(0, 4).compare(collation, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    const db::Recordset tables =
        conn->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    int references = 0;
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString child = tables.text(t, 0);
        // id, seq, table, from, to, ...
        const db::Recordset refs = conn->query(QStringLiteral("PRAGMA foreign_key_list(") + child + QLatin1Char(')'));
        // foreign_key_list gives the parent table in column 2, the child column in 3 and the
        // parent key in 4.
        for (int r = 0; r < refs.rowCount(); ++r, ++references) {
            const QString parent = refs.text(r, 2), column = refs.text(r, 3), key = refs.text(r, 4);
            const std::string what =
                (child + QLatin1Char('.') + column + QStringLiteral(" -> ") + parent).toStdString();
            const QString keyCollation = db::columnCollation(*conn, parent, key);
            // The key must have a collation.
            ASSERT_FALSE(keyCollation.isEmpty()) << what;
            // The child column must match the key's collation and its declared type, and it needs
            // an index that leads with it in that collation.
            EXPECT_EQ(db::columnCollation(*conn, child, column).toUpper(), keyCollation.toUpper()) << what;
            EXPECT_EQ(declaredKind(child, column), declaredKind(parent, key)) << what;
            EXPECT_TRUE(indexedIn(child, column, keyCollation))
                << what << " has no index in " << keyCollation.toStdString();
        }
    }
    // At least 8 references must be seen, so the checks cannot pass over a schema with none.
    EXPECT_GE(references, 8);
}

TEST_F(ShippedSchema, OrderLinesAreFoundThroughTheirIndex) {
    for (const QString& sql : {QStringLiteral("SELECT id FROM tOrderWare WHERE order_no = ? COLLATE NOCASE"),
                               QStringLiteral("SELECT stamp_id, count_new, count_cancel FROM tOrderWare "
                                              "WHERE order_no = ? ORDER BY id")}) {
        // The plan detail is in the last column, and the steps are joined with ';'. Both the
        // NOCASE comparison and the plain one must search tOrderWare through ixOrderWareOrder.
        const db::Recordset plan =
            conn->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, {QStringLiteral("DIDA-20240105-0001")});
        QString steps;
        for (int r = 0; r < plan.rowCount(); ++r)
            steps += plan.text(r, plan.columnCount() - 1) + QLatin1Char(';');
        EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH TABLE tOrderWare USING")) &&
                    steps.contains(QStringLiteral("INDEX ixOrderWareOrder")))
            << steps.toStdString();
    }
}
