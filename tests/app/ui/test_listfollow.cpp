// The follow rules read no more of the data file than they can use.
#include "app/db/connection.h"
#include "app/db/modcommondb.h"
#include "app/ui/listfollow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kChildren = 500;

// A data file of the test's own: children referring to the first of two parents.
class FollowRules : public ::testing::Test {
protected:
    void SetUp() override {
        db::Connection& conn = modCommonDB::gConn();
        conn.create(m_dir.filePath(QStringLiteral("follow.zid")), QStringLiteral("follow-test-key"));
        conn.execute(QStringLiteral("CREATE TABLE tParent (parent_id INTEGER PRIMARY KEY, name TEXT)"));
        conn.execute(QStringLiteral("CREATE TABLE tChild (child_id INTEGER PRIMARY KEY, "
                                    "parent_id INTEGER REFERENCES tParent(parent_id), kind INTEGER)"));
        conn.execute(QStringLiteral("INSERT INTO tParent VALUES (1,'a'),(2,'b')"));
        db::Transaction t(conn);
        for (int i = 0; i < kChildren; ++i)
            conn.execute(QStringLiteral("INSERT INTO tChild VALUES (?,1,?)"), {i + 1, i % 2});
        t.commit();
    }
    void TearDown() override {
        if (modCommonDB::gConn().isOpen()) modCommonDB::gConn().close();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

// A list follows the records the notice names for a table its query reads, and reads nothing of
// the rows written to find them: here the notice names a child row by a stamp its parent key does
// not hold. A table it does not read touches nothing; one whose rows name no record of the list's
// kind, too many, or all of whose rows changed has it read anew.
TEST_F(FollowRules, AListFollowsTheRecordsTheNoticeNamesWithoutReadingTheRowsWritten) {
    using Record = TableChanges::Record;
    const QString listQuery =
        QStringLiteral("SELECT c.child_id, p.name FROM tChild c JOIN tParent p USING (parent_id)");
    TableChanges named;
    named.addRow(QStringLiteral("tChild"), 1);
    named.addNamed(QStringLiteral("tChild"), Record::Stamp, 77);
    TableChanges namedAll = named;
    namedAll.addAllNamed(QStringLiteral("tChild"), Record::Stamp);
    TableChanges unread;
    unread.addRow(QStringLiteral("tOther"), 1);
    unread.addNamed(QStringLiteral("tOther"), Record::Stamp, 5);
    TableChanges unnamed;
    unnamed.addRow(QStringLiteral("tParent"), 1);
    TableChanges otherKind = unnamed;
    otherKind.addNamed(QStringLiteral("tParent"), Record::Contact, 1);
    TableChanges allRows = named;
    allRows.addAllRows(QStringLiteral("tChild"));
    const struct {
        const char* what;
        TableChanges changes;
        bool all;
        QList<qint64> keys;
    } cases[] = {
        {"a row naming a stamp", named, false, {77}},
        {"rows naming too many", namedAll, true, {}},
        {"a table the list does not read", unread, false, {}},
        {"a table read whose rows name none", unnamed, true, {}},
        {"a table read whose rows name another kind", otherKind, true, {}},
        {"every row of a table read", allRows, true, {}},
        {"the whole file", TableChanges::everythingChanged(), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const listFollow::Touched t =
            listFollow::touchedRecords(modCommonDB::gConn(), c.changes, {listQuery}, Record::Stamp);
        EXPECT_EQ(t.all, c.all);
        EXPECT_EQ(t.keys, c.keys);
        EXPECT_TRUE(t.texts.isEmpty());
    }
}
