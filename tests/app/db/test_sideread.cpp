// Reads beside a connection: whatever writes the file meanwhile (the connection itself inside its
// own transaction, a long job's connection of its own) goes through, nobody waits for good, the
// rows come once each, and a read that is no longer wanted leaves nothing behind.
#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "tests/app/db/dbtestsupport.h"
#include "tests/until.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// More rows than a read runs ahead of its taker (it then holds the file while it waits).
constexpr int kRows = 120000;

class ReadBeside : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.file(QStringLiteral("beside.zid"));
        conn.create(m_path, kTestKey);
        conn.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, note TEXT)"));
        conn.beginTransaction();
        conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                    "INSERT INTO t SELECT i, printf('row %08d of the beside table', i) FROM n"),
                     {kRows});
        conn.commit();
    }

    // The ids of rows, in their order.
    static std::vector<qint64> idsOf(const db::Recordset& rows) {
        std::vector<qint64> ids;
        ids.reserve(size_t(rows.rowCount()));
        for (int r = 0; r < rows.rowCount(); ++r)
            ids.push_back(rows.value(r, 0).toLongLong());
        return ids;
    }

    // How many times this process holds the file open.
    static int openingsOf(const QString& path) {
        const QString file = QFileInfo(path).canonicalFilePath();
        int n = 0;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            if (fd.symLinkTarget() == file) ++n;
        return n;
    }

    TempFolder m_dir;
    QString m_path;
    db::Connection conn;
};

// The connection's own transaction holds the file (as a stepped delete does once its pages no
// longer fit the cache) while a list that reads beside it is waited for: the read cannot go on
// before the commit, and the wait waited for good. The rest is read on the connection itself, its
// own write as it now stands.
TEST_F(ReadBeside, AWaitInsideTheConnectionsOwnWriteNeverHangs) {
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(QStringLiteral("SELECT id, note FROM t ORDER BY id"));
    ASSERT_TRUE(rows->readsBeside());
    rows->fetchMore(100);
    conn.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    conn.execute(QStringLiteral("UPDATE t SET note = 'written' WHERE id = ?"), {kRows - 5});

    // The wait runs on a thread of its own here, so that a hang shows as a failure.
    std::atomic<bool> read{false};
    std::thread window([&] {
        rows->fetchAll();
        read = true;
    });
    const bool ended = until([&] { return read.load(); }, 20000);
    EXPECT_TRUE(ended) << "the wait for the rows did not end";
    if (!ended) conn.rollback(); // lets the read go on, so that the thread ends
    window.join();
    if (!ended) return;
    ASSERT_EQ(rows->rowCount(), kRows);
    for (int r = 0; r < kRows; ++r)
        ASSERT_EQ(rows->value(r, 0).toInt(), r + 1) << r;
    EXPECT_EQ(rows->value(kRows - 6, 1).toString(), QStringLiteral("written"));
    conn.commit();
}

// A long job writes through a connection of its own while a list reads beside the window's: the
// read gives way to it as to the window's own writes, and the list then holds every row once.
TEST_F(ReadBeside, AJobsOwnConnectionWritesWhileAListReads) {
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(QStringLiteral("SELECT id, note FROM t ORDER BY id"));
    ASSERT_TRUE(rows->readsBeside());
    rows->fetchMore(100); // the read holds the file now, waiting for the rows to be taken

    db::Connection job;
    job.open(m_path, kTestKey, 2000);
    int failure = 0;
    try {
        job.execute(QStringLiteral("DELETE FROM t WHERE id > ?"), {kRows - 100});
    } catch (const db::DbError& e) {
        failure = e.number();
    }
    EXPECT_EQ(failure, 0) << "the job's write was refused";
    job.close();

    rows->fetchAll();
    const std::vector<qint64> ids = idsOf(*rows);
    ASSERT_EQ(ids.size(), size_t(failure ? kRows : kRows - 100));
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], qint64(i + 1)) << i;
}

// Rows read beside and not yet taken go as soon as their read is dropped or superseded, not when
// some later read happens to start.
TEST_F(ReadBeside, TheRowsOfADroppedReadGoWithIt) {
    std::shared_ptr<db::Recordset> rows = conn.openQuery(QStringLiteral("SELECT id, note FROM t ORDER BY id"));
    rows->fetchMore(10);
    ASSERT_TRUE(until([&] { return conn.rowsHeldBeside() >= 50000; }, 20000)) << conn.rowsHeldBeside();
    rows->requery(); // superseded
    ASSERT_TRUE(until([&] { return conn.rowsHeldBeside() >= 50000; }, 20000)) << conn.rowsHeldBeside();
    rows.reset(); // dropped
    ASSERT_TRUE(until([&] { return conn.readsBeside() == 0; }, 20000));
    EXPECT_EQ(conn.rowsHeldBeside(), 0);
}

// A read beside whose connection still waits to open (another connection holds the file for its
// write) ends when the connection it reads for closes: the close does not wait out the lock.
TEST_F(ReadBeside, ClosingEndsAReadWaitingForALockAtOnce) {
    db::Connection other;
    other.open(m_path, kTestKey);
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    const int opened = openingsOf(m_path);
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(QStringLiteral("SELECT id FROM t ORDER BY id"));
    ASSERT_TRUE(rows->readsBeside());
    // The read's own connection has opened the file: it waits for the lock now.
    ASSERT_TRUE(until([&] { return openingsOf(m_path) > opened; }));
    std::atomic<bool> closed{false};
    std::thread closing([&] {
        conn.close();
        closed = true;
    });
    EXPECT_TRUE(until([&] { return closed.load(); }, 3000)) << "the close waited for the lock";
    closing.join();
    other.rollback();
    EXPECT_TRUE(rows->isComplete());
    EXPECT_EQ(rows->rowCount(), 0);
}

// A write lands while a list's read has handed over part of its rows: the rows after the last one
// handed come once each, rows alike in every cell included (each counted as often as it came).
TEST_F(ReadBeside, AReadThatGaveWayHoldsEveryRowOnce) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"rows unlike each other", "SELECT id, note FROM t ORDER BY id"},
        {"rows alike", "SELECT id % 7 AS k FROM t ORDER BY id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString sql = QString::fromLatin1(c.sql);
        const std::shared_ptr<db::Recordset> rows = conn.openQuery(sql);
        ASSERT_TRUE(rows->readsBeside());
        rows->fetchMore(1000);
        conn.execute(QStringLiteral("UPDATE t SET note = note WHERE id = ?"), {kRows - 5});
        rows->fetchAll();
        const db::Recordset now = conn.query(sql);
        ASSERT_EQ(rows->rowCount(), now.rowCount());
        for (int r = 0; r < now.rowCount(); ++r)
            ASSERT_EQ(rows->value(r, 0), now.value(r, 0)) << r;
    }
}

// A print-out's rows are of one state of the file: a write that lands while they are read (the
// first row moved to the end) leaves neither both copies of the row nor none of them.
TEST_F(ReadBeside, AWholeReadIsOfOneStateWhenAWriteLandsMidRead) {
    const QString sql = QStringLiteral("SELECT id, note FROM t ORDER BY id");
    const std::shared_ptr<db::Recordset> rows = conn.openWholeQuery(sql);
    ASSERT_TRUE(rows->readsBeside());
    for (int moved = 1; moved <= 2; ++moved) {
        // Once the read is under way.
        ASSERT_TRUE(until([&] { return conn.rowsHeldBeside() >= 1000 || conn.readsBeside() == 0; }, 20000));
        conn.execute(QStringLiteral("UPDATE t SET id = id + 1000000 WHERE id = ?"), {moved});
    }
    rows->fetchAll();
    const db::Recordset now = conn.query(sql);
    const std::vector<qint64> ids = idsOf(*rows);
    ASSERT_EQ(ids.size(), size_t(kRows));
    EXPECT_EQ(ids, idsOf(now));
}

} // namespace
