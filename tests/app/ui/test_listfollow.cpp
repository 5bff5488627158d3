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

// A parent referred to by more rows than a follow names is told so by one key past the limit,
// not by every key read (a class moved renumbers siblings that ~291,000 stamps refer to).
TEST_F(FollowRules, KeysReferringReadNoMoreThanTheLimitAndOne) {
    const struct {
        int most;
        qint64 parent;
        SqlText condition;
        int keys;
    } cases[] = {
        {10, 1, {}, 11},
        {kChildren - 1, 1, {}, kChildren},
        {kChildren, 1, {}, kChildren},
        {2000, 1, {}, kChildren},
        {10, 1, SqlText(QStringLiteral("kind=?"), {1}), 11},
        {2000, 1, SqlText(QStringLiteral("kind=?"), {1}), kChildren / 2},
        {10, 2, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at most " << c.most << " of parent " << c.parent);
        bool referred = false;
        const QStringList keys =
            listFollow::keysReferring(modCommonDB::gConn(), QStringLiteral("tChild"), QStringLiteral("child_id"),
                                      QStringLiteral("tParent"), {c.parent}, &referred, c.condition, c.most);
        EXPECT_TRUE(referred);
        EXPECT_EQ(keys.size(), c.keys);
    }
}

// The keys of a list keyed by another column than the rowid are those the list was read with: a
// key changed by a write right after they were read (before a read beside them could have ended)
// is followed from the key the list shows, as well as to the one it has now.
TEST_F(FollowRules, AKeyChangedRightAfterTheKeysWereReadIsFollowedFromItsOldKey) {
    db::Connection& conn = modCommonDB::gConn();
    constexpr int kOrders = 100000;
    conn.execute(QStringLiteral("CREATE TABLE tNumbered (order_id INTEGER PRIMARY KEY, order_no TEXT)"));
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                "INSERT INTO tNumbered SELECT i, printf('NO-%08d', i) FROM n"),
                 {kOrders});
    listFollow::RowKeys keys(QStringLiteral("tNumbered"), QStringLiteral("order_no"), {});
    keys.read(conn);
    conn.execute(QStringLiteral("UPDATE tNumbered SET order_no = 'RENUMBERED' WHERE order_id = ?"), {kOrders});
    QStringList followed = keys.keysOf(conn, {kOrders});
    followed.sort();
    EXPECT_EQ(followed, QStringList({QStringLiteral("NO-00100000"), QStringLiteral("RENUMBERED")}));
}
