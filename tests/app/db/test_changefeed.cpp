// What the connection tells its listener after a commit: the tables and rows the engine wrote,
// whatever statement wrote them and whether or not its writer meant to tell anyone.
#include "app/db/connection.h"
#include "app/db/preparedstatement.h"
#include "app/db/querystatistics.h"
#include "tests/app/db/dbtestsupport.h"

#include <functional>
#include <gtest/gtest.h>

using db::Connection;

namespace {

class ChangeFeed : public ::testing::Test {
protected:
    void SetUp() override {
        conn.create(dir.file(QStringLiteral("t.zid")), kTestKey);
        createFixtureSchema(conn);
        for (int id = 1; id <= 5; ++id)
            conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_code, stamp_name, stamp_class_code) "
                                        "VALUES (?, ?, 'n', 1)"),
                         {id, QStringLiteral("C%1").arg(id)});
        conn.executeScript(
            QStringLiteral("CREATE TABLE tPair (a INTEGER, b INTEGER, PRIMARY KEY (a, b)) "
                           "WITHOUT ROWID; INSERT INTO tPair VALUES (1, 1); CREATE TABLE tNote (x); INSERT INTO tNote "
                           "VALUES ('a'), ('b');"));
        conn.setChangeListener([this](const TableChanges& c) { told.append(c); });
    }
    static QList<qint64> sorted(QList<qint64> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    TempFolder dir;
    Connection conn;
    QList<TableChanges> told;
};

} // namespace

// Each kind of write, run through the connection by code that tells nobody, is told once after it
// committed, naming the tables and (where the engine names them) the rows.
TEST_F(ChangeFeed, EveryCommittedWriteIsToldWithItsTablesAndRows) {
    struct Case {
        const char* what;
        std::function<void(Connection&)> write;
        const char* table;
        QList<qint64> rows; // empty with allRows
        bool allRows;
    } cases[] = {
        {"a plain UPDATE",
         [](Connection& c) { c.execute(QStringLiteral("UPDATE tStamp SET stamp_name='x' WHERE stamp_id IN (2,4)")); },
         "tStamp",
         {2, 4},
         false},
        {"an INSERT",
         [](Connection& c) { c.execute(QStringLiteral("INSERT INTO tStamp (stamp_id) VALUES (9)")); },
         "tstamp",
         {9},
         false},
        {"a keyed row edit",
         [](Connection& c) {
             c.updateRow(QStringLiteral("tStampClass"), QStringLiteral("class_code"), 2,
                         {{QStringLiteral("class_name"), QStringLiteral("M")}});
         },
         "tStampClass",
         {2},
         false},
        {"a prepared statement",
         [](Connection& c) {
             db::PreparedStatement st(c, QStringLiteral("UPDATE tStamp SET count_new=? WHERE stamp_id=?"));
             st.execute({3, 5});
         },
         "tStamp",
         {5},
         false},
        {"a script",
         [](Connection& c) { c.executeScript(QStringLiteral("UPDATE tStamp SET memo='m' WHERE stamp_id=1;")); },
         "tStamp",
         {1},
         false},
        // The engine empties a table at once past its row hook unless told otherwise.
        {"a DELETE without WHERE",
         [](Connection& c) { c.execute(QStringLiteral("DELETE FROM tStamp")); },
         "tStamp",
         {1, 2, 3, 4, 5, 9},
         false},
        {"a DELETE without WHERE of a table no key refers to",
         [](Connection& c) { c.execute(QStringLiteral("DELETE FROM tNote")); },
         "tNote",
         {1, 2},
         false},
        // The engine names no rows of a table without rowids.
        {"a table WITHOUT ROWID",
         [](Connection& c) { c.execute(QStringLiteral("INSERT INTO tPair VALUES (2, 2)")); },
         "tPair",
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        c.write(conn);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().touches(QLatin1String(c.table)));
        EXPECT_EQ(told.first().tables().size(), 1) << told.first().tables().join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(told.first().allRowsOf(QLatin1String(c.table)), c.allRows);
        EXPECT_EQ(sorted(told.first().rowsOf(QLatin1String(c.table))), c.rows);
    }
}

// A transaction is told once, when it commits, with everything it wrote; one rolled back is never
// told, nor are reads, the temporary schema or the planner's figures.
TEST_F(ChangeFeed, ATransactionIsToldOnceAfterItsCommitAndNeverAfterARollback) {
    {
        db::Transaction t(conn);
        conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name='a' WHERE stamp_id=1"));
        conn.execute(QStringLiteral("INSERT INTO tStampClass VALUES (7, 'New')"));
        EXPECT_TRUE(told.isEmpty());
        t.commit();
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().rowsOf(QStringLiteral("tStamp")), QList<qint64>{1});
    EXPECT_EQ(told.first().rowsOf(QStringLiteral("tStampClass")), QList<qint64>{7});

    told.clear();
    {
        db::Transaction t(conn);
        conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name='b' WHERE stamp_id=2"));
    }
    conn.query(QStringLiteral("SELECT * FROM tStamp"));
    conn.execute(QStringLiteral("CREATE TEMP TABLE tScratch (x)"));
    conn.execute(QStringLiteral("INSERT INTO tScratch VALUES (1)"));
    db::refreshQueryStatistics(conn);
    EXPECT_TRUE(told.isEmpty()) << told.first().tables().join(QLatin1Char(',')).toStdString();

    // A failed statement outside a transaction changes nothing and tells nothing.
    EXPECT_ANY_THROW(conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id) VALUES (1)")));
    EXPECT_TRUE(told.isEmpty());
}

// A read that writes, inside QuietWrites, is told to nobody; a write the listener makes is told
// after it, not inside it.
TEST_F(ChangeFeed, QuietWritesAreNotToldAndAListenersWriteFollowsIt) {
    {
        db::QuietWrites quiet(conn);
        conn.execute(QStringLiteral("UPDATE tStamp SET memo='kept' WHERE stamp_id=3"));
    }
    EXPECT_TRUE(told.isEmpty());

    int depth = 0, most = 0;
    conn.setChangeListener([&](const TableChanges& c) {
        ++depth;
        most = std::max(most, depth);
        told.append(c);
        if (c.touches(QStringLiteral("tStamp")))
            conn.execute(QStringLiteral("UPDATE tStampClass SET class_name='y' WHERE class_code=1"));
        --depth;
    });
    conn.execute(QStringLiteral("UPDATE tStamp SET memo='x' WHERE stamp_id=3"));
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(most, 1);
    EXPECT_TRUE(told[1].touches(QStringLiteral("tStampClass")));

    // The listener is kept for the next file the connection opens.
    told.clear();
    conn.setChangeListener([this](const TableChanges& c) { told.append(c); });
    const QString path = conn.path();
    conn.close();
    conn.open(path, kTestKey);
    conn.execute(QStringLiteral("UPDATE tStamp SET memo='y' WHERE stamp_id=4"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().rowsOf(QStringLiteral("tStamp")), QList<qint64>{4});
}

// While HoldChanges lives, commits (and statements that commit by themselves) are told to nobody;
// the outermost one's end tells them, once, together; a rollback under it is never told.
TEST_F(ChangeFeed, HeldChangesAreToldOnceTheOutermostHoldEnds) {
    {
        db::HoldChanges hold(conn);
        conn.execute(QStringLiteral("UPDATE tStamp SET memo='a' WHERE stamp_id=1"));
        {
            db::HoldChanges inner(conn);
            db::Transaction t(conn);
            conn.execute(QStringLiteral("UPDATE tStamp SET memo='b' WHERE stamp_id=2"));
            t.commit();
        }
        {
            db::Transaction undone(conn);
            conn.execute(QStringLiteral("UPDATE tStamp SET memo='c' WHERE stamp_id=5"));
        }
        EXPECT_TRUE(told.isEmpty());
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(sorted(told.first().rowsOf(QStringLiteral("tStamp"))), (QList<qint64>{1, 2}));

    // Nothing held, nothing written: the hold's end tells nothing.
    told.clear();
    { db::HoldChanges idle(conn); }
    EXPECT_TRUE(told.isEmpty());
    conn.execute(QStringLiteral("UPDATE tStamp SET memo='d' WHERE stamp_id=3"));
    EXPECT_EQ(told.size(), 1);
}

// Past the named limit a table is told as a whole.
TEST_F(ChangeFeed, ManyRowsAreToldAsTheWholeTable) {
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                "INSERT INTO tStamp (stamp_id) SELECT i FROM n")
                     .arg(100 + TableChanges::kMostRowsNamed + 10));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().allRowsOf(QStringLiteral("tStamp")));
    EXPECT_TRUE(told.first().rowsOf(QStringLiteral("tStamp")).isEmpty());
}

// The tables a read reads, as the engine names them at prepare: a view read through to its tables
// (a subquery's too), the engine's own left out, the same with no listener; a view defined again
// (dropped and made while writes are followed) is read through anew.
TEST_F(ChangeFeed, AReadNamesTheTablesItReadsThroughItsViews) {
    conn.executeScript(QStringLiteral("CREATE VIEW vNamed AS SELECT s.stamp_id, s.stamp_name, c.class_name FROM "
                                      "tStamp s LEFT JOIN tStampClass c ON c.class_code = s.stamp_class_code;"));
    const struct {
        const char* sql;
        QStringList tables;
    } reads[] = {
        {"SELECT * FROM vNamed WHERE stamp_id=?", {"tstamp", "tstampclass", "vnamed"}},
        {"SELECT stamp_name FROM tStamp WHERE stamp_id IN (SELECT a FROM tPair)", {"tpair", "tstamp"}},
        {"SELECT x FROM tNote ORDER BY x", {"tnote"}},
        {"SELECT name FROM sqlite_master", {}},
    };
    for (bool listening : {true, false}) {
        SCOPED_TRACE(listening ? "with a listener" : "without one");
        if (!listening) conn.setChangeListener(nullptr);
        for (const auto& r : reads) {
            SCOPED_TRACE(r.sql);
            EXPECT_EQ(conn.tablesRead(QString::fromLatin1(r.sql)), r.tables);
            EXPECT_EQ(conn.tablesRead(QString::fromLatin1(r.sql)), r.tables); // asked again
        }
        conn.setChangeListener([this](const TableChanges& c) { told.append(c); });
    }
    // Reading statements learnt from changes nothing that is told or written.
    told.clear();
    conn.execute(QStringLiteral("UPDATE tNote SET x='c' WHERE x='a'"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().tables(), QStringList{QStringLiteral("tnote")});

    conn.executeScript(QStringLiteral("DROP VIEW vNamed; CREATE VIEW vNamed AS SELECT s.stamp_id, n.x FROM tStamp s, "
                                      "tNote n;"));
    EXPECT_EQ(conn.tablesRead(QStringLiteral("SELECT * FROM vNamed WHERE stamp_id=?")),
              QStringList({QStringLiteral("tnote"), QStringLiteral("tstamp"), QStringLiteral("vnamed")}));
    conn.executeScript(QStringLiteral("DROP TABLE tNote;"));
    EXPECT_FALSE(conn.hasTable(QStringLiteral("tNote")));
}
