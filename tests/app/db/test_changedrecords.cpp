// The records a commit's notice names for the rows it wrote: the stamps, contacts and orders a list
// follows, found once by the data layer from the rows the engine reported, a row deleted or
// re-keyed included.
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "tests/app/db/dbtestsupport.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using db::Connection;
using Record = TableChanges::Record;

namespace {

// Stamps 9001..9003 of class 9001 with unit 9001, priced in sets 9001 and 9002 (9003 only in
// 9001), 9001 linked to theme 9001; contact 9001 of contact class 9001 named by orders T-1 (a line
// of stamp 9001) and T-2 (a line of stamp 9002).
class ChangedRecords : public ::testing::Test {
protected:
    void SetUp() override { makeFile(); }
    void TearDown() override { conn.close(); }
    // The fixture's file anew, listened to.
    void makeFile() {
        if (conn.isOpen()) conn.close();
        const QString path = dir.file(QStringLiteral("t%1.zid").arg(++files));
        buildTestDataFile(path);
        conn.open(path, db::currentFormatPassword());
        conn.executeScript(QStringLiteral(
            "INSERT INTO tStampClass (class_code, class_name) VALUES (9001, 'K'), (9002, 'L');"
            "INSERT INTO tUnitClass (class_code, class_name) VALUES (9001, 'U');"
            "INSERT INTO tQuotation (quotation_id, quotation_date) VALUES (9001, '2020'), (9002, '2021');"
            "INSERT INTO tStamp (stamp_id, stamp_class_code, unit_code, type_code, value_money_code) VALUES "
            "(9001, 9001, 9001, 1, 1), (9002, 9001, 9001, 1, 1), (9003, 9001, 2, 1, 1);"
            "INSERT INTO tStampQuotation (stamp_id, quotation_id) VALUES (9001, 9001), (9002, 9001), (9003, 9001), "
            "(9001, 9002), (9002, 9002);"
            "INSERT INTO tStampTheme (stamp_id, theme_id) VALUES (9001, 9001);"
            "INSERT INTO tContactClass (class_code, class_name) VALUES (9001, 'P');"
            "INSERT INTO tContact (contact_id, contact_class_code, contact_name) VALUES (9001, 9001, 'A'), "
            "(9002, 9001, 'B');"
            "INSERT INTO tOrder (order_class_code, contact_id, order_no, status) VALUES (1010, 9001, 'T-1', '0110'), "
            "(1010, 9001, 'T-2', '0110');"
            "INSERT INTO tOrderWare (order_no, stamp_id) VALUES ('T-1', 9001), ('T-2', 9002);"));
        conn.setChangeListener([this](const TableChanges& c) { told.merge(c); });
        told = TableChanges();
    }
    TempFolder dir;
    Connection conn;
    TableChanges told;
    int files = 0;
};

// What one table's rows name of one kind: whole-number keys or order numbers, or all.
struct Names {
    const char* table;
    Record kind;
    QList<qint64> ids;
    QStringList numbers;
    bool all = false;
};

QList<qint64> sorted(const QSet<qint64>& ids) {
    QList<qint64> list(ids.cbegin(), ids.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QStringList sorted(const QSet<QString>& numbers) {
    QStringList list(numbers.cbegin(), numbers.cend());
    list.sort();
    return list;
}

} // namespace

// Each write of a table a record's rows depend on names the records: read after the commit where
// the rows are still there, handed over as they went where they are not (a delete, its cascade, a
// key changed), and the records referring to a row written (a contact's orders, a class's stamps).
TEST_F(ChangedRecords, TheNoticeNamesTheRecordsOfEveryDependentRowWritten) {
    const struct Case {
        const char* what;
        const char* sql;
        QList<Names> names;
    } cases[] = {
        {"a price changed",
         "UPDATE tStampQuotation SET price_market_new_ori=5 WHERE stamp_id=9001 AND quotation_id=9002",
         {{"tStampQuotation", Record::Stamp, {9001}, {}}}},
        {"a set deleted with its prices",
         "DELETE FROM tQuotation WHERE quotation_id=9002",
         {{"tStampQuotation", Record::Stamp, {9001, 9002}, {}}}},
        {"a theme link made",
         "INSERT INTO tStampTheme (stamp_id, theme_id) VALUES (9002, 9001)",
         {{"tStampTheme", Record::Stamp, {9002}, {}}}},
        {"a theme link deleted",
         "DELETE FROM tStampTheme WHERE stamp_id=9001",
         {{"tStampTheme", Record::Stamp, {9001}, {}}}},
        {"an order line added",
         "INSERT INTO tOrderWare (order_no, stamp_id) VALUES ('T-2', 9003)",
         {{"tOrderWare", Record::Order, {}, {"T-2"}}, {"tOrderWare", Record::Stamp, {9003}, {}}}},
        {"an order line moved to another stamp",
         "UPDATE tOrderWare SET stamp_id=9003 WHERE order_no='T-1'",
         {{"tOrderWare", Record::Order, {}, {"T-1"}}, {"tOrderWare", Record::Stamp, {9001, 9003}, {}}}},
        {"an order line deleted",
         "DELETE FROM tOrderWare WHERE order_no='T-2'",
         {{"tOrderWare", Record::Order, {}, {"T-2"}}, {"tOrderWare", Record::Stamp, {9002}, {}}}},
        {"an order deleted with its lines",
         "DELETE FROM tOrder WHERE order_no='T-1'",
         {{"tOrder", Record::Order, {}, {"T-1"}},
          {"tOrder", Record::Contact, {9001}, {}},
          {"tOrderWare", Record::Order, {}, {"T-1"}},
          {"tOrderWare", Record::Stamp, {9001}, {}}}},
        {"an order renumbered, its lines with it",
         "UPDATE tOrder SET order_no='T-9' WHERE order_no='T-2'",
         {{"tOrder", Record::Order, {}, {"T-2", "T-9"}}, {"tOrderWare", Record::Order, {}, {"T-2", "T-9"}}}},
        {"an order given another contact",
         "UPDATE tOrder SET contact_id=9002 WHERE order_no='T-2'",
         {{"tOrder", Record::Order, {}, {"T-2"}}, {"tOrder", Record::Contact, {9001, 9002}, {}}}},
        {"a contact renamed",
         "UPDATE tContact SET contact_name='Z' WHERE contact_id=9001",
         {{"tContact", Record::Contact, {9001}, {}}, {"tContact", Record::Order, {}, {"T-1", "T-2"}}}},
        {"a contact class renamed",
         "UPDATE tContactClass SET class_name='Q' WHERE class_code=9001",
         {{"tContactClass", Record::Contact, {9001, 9002}, {}}}},
        {"a stamp class renamed",
         "UPDATE tStampClass SET class_name='M' WHERE class_code=9001",
         {{"tStampClass", Record::Stamp, {9001, 9002, 9003}, {}}}},
        {"a unit renamed",
         "UPDATE tUnitClass SET class_name='V' WHERE class_code=9001",
         {{"tUnitClass", Record::Stamp, {9001, 9002}, {}}}},
        {"a unit deleted that stamps still name",
         "DELETE FROM tUnitClass WHERE class_code=9001",
         {{"tUnitClass", Record::Stamp, {9001, 9002}, {}}}},
        {"a stamp deleted with its prices and themes",
         "DELETE FROM tStamp WHERE stamp_id=9003",
         {{"tStamp", Record::Stamp, {9003}, {}}, {"tStampQuotation", Record::Stamp, {9003}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile();
        conn.execute(QString::fromLatin1(c.sql));
        for (const Names& n : c.names) {
            SCOPED_TRACE(n.table);
            const TableChanges::Named* named = told.named(QLatin1String(n.table), n.kind);
            ASSERT_NE(named, nullptr);
            EXPECT_EQ(named->all, n.all);
            EXPECT_EQ(sorted(named->ids), n.ids);
            EXPECT_EQ(sorted(named->numbers), n.numbers);
        }
    }
}

// What a rolled-back delete handed over is never told; what quiet writes wrote is not either.
TEST_F(ChangedRecords, ARolledBackDeleteNamesNothing) {
    {
        db::Transaction undone(conn);
        conn.execute(QStringLiteral("DELETE FROM tOrderWare WHERE order_no='T-1'"));
    }
    {
        db::QuietWrites quiet(conn);
        conn.execute(QStringLiteral("DELETE FROM tStampTheme WHERE stamp_id=9001"));
    }
    EXPECT_TRUE(told.isEmpty());
    conn.execute(QStringLiteral("DELETE FROM tOrderWare WHERE order_no='T-2'"));
    const TableChanges::Named* stamps = told.named(QStringLiteral("tOrderWare"), Record::Stamp);
    ASSERT_NE(stamps, nullptr);
    EXPECT_EQ(sorted(stamps->ids), QList<qint64>{9002});
    EXPECT_EQ(told.named(QStringLiteral("tStampTheme"), Record::Stamp), nullptr);
}

// A row others refer to names the records referring to it up to the limit a notice names; one
// past it names them all, the engine reading no further (a class moved renumbers siblings that
// hundreds of thousands of stamps refer to). A table no record refers to names none.
TEST_F(ChangedRecords, ReferringRecordsPastTheLimitAreNamedAsAll) {
    const int most = TableChanges::kMostRowsNamed;
    conn.setChangeListener(nullptr);
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                "INSERT INTO tStamp (stamp_id, stamp_class_code, unit_code, type_code, "
                                "value_money_code) SELECT 20000+i, CASE WHEN i<=? THEN 9002 ELSE 9001 END, 1, 1, 1 "
                                "FROM n"),
                 {2 * most, most});
    conn.setChangeListener([this](const TableChanges& c) { told.merge(c); });
    const struct {
        int classCode;
        int stamps;
        bool all;
    } cases[] = {{9002, most, false}, {9001, most + 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classCode);
        told = TableChanges();
        conn.execute(QStringLiteral("UPDATE tStampClass SET class_name='R' WHERE class_code=?"), {c.classCode});
        const TableChanges::Named* named = told.named(QStringLiteral("tStampClass"), Record::Stamp);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->all, c.all);
        EXPECT_EQ(named->ids.size(), c.all ? 0 : c.stamps);
    }
    told = TableChanges();
    conn.execute(QStringLiteral("UPDATE tQuotation SET remark='r' WHERE quotation_id=9001"));
    EXPECT_EQ(told.named(QStringLiteral("tQuotation"), Record::Stamp), nullptr);
}
