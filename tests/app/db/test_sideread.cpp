// Reads beside a connection: whatever writes the file meanwhile (the connection itself inside its
// own transaction, a long job's connection of its own) goes through, nobody waits for good, the
// rows come once each, and a read that is no longer wanted leaves nothing behind.
#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/sideread.h"
#include "tests/app/db/dbtestsupport.h"
#include "tests/busysleeps.h"
#include "tests/until.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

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

    // Another copy of the program on the same file: a name of its own (a hard link), so that no
    // read of this process takes it for its own file's writer.
    QString anotherCopysPath() const {
        const QString link = m_dir.file(QStringLiteral("other-copy.zid"));
        if (!QFileInfo::exists(link))
            ::link(QFile::encodeName(m_path).constData(), QFile::encodeName(link).constData());
        return link;
    }

    // The calling thread's CPU time.
    static double threadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }

    TempFolder m_dir;
    QString m_path;
    db::Connection conn;
};

// A statement that examines every row several times to find none.
const QString kScanForNothing =
    QStringLiteral("SELECT a.id FROM t a, (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) b "
                   "WHERE instr(upper(a.note) || b.k, 'NEVER') > 0");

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

// The window waits briefly for a list's first rows to be read beside it. A statement whose every
// step is long (or a read that gets little of a processor) gave the wait nothing to end on but its
// clock, and the window's thread looked at the read every millisecond for as long: seconds of
// turns spent looking. The wait sleeps until something it waits for comes.
TEST_F(ReadBeside, TheWaitForAListsFirstRowsSleeps) {
    const std::shared_ptr<db::Recordset> rows =
        conn.openQuery(QStringLiteral("SELECT id FROM t WHERE length(randomblob(100000)) < 0"));
    ASSERT_TRUE(rows->readsBeside());
    const double before = threadCpuMs();
    rows->waitForRows(200, 25);
    const double spent = threadCpuMs() - before;
    ASSERT_FALSE(rows->isComplete()) << "the read ended: the wait had its end to wait for";
    EXPECT_EQ(rows->rowCount(), 0);
    // Looking every millisecond spent well over a hundred; a debug build under the sanitizers
    // spends several times the release build's few on the wait itself.
    EXPECT_LT(spent, 3.0 * kBuildSlowdown) << "ms of the waiting thread's CPU";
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

// Another connection's write holds the file while a list waits for rows read beside: the read
// waits for it as the window's own read would, beside the window. The window read the whole rest
// itself, on its own connection, as soon as the read met any lock.
TEST_F(ReadBeside, AReadHeldUpByAnotherConnectionsWriteIsWaitedForBeside) {
    const double scanStart = threadCpuMs();
    ASSERT_EQ(conn.query(kScanForNothing).rowCount(), 0);
    const double scan = threadCpuMs() - scanStart;
    conn.setBusyTimeout(20000);
    db::Connection other;
    other.open(anotherCopysPath(), kTestKey);
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    BusySleeps sleeps;
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(kScanForNothing);
    ASSERT_TRUE(rows->readsBeside());
    std::atomic<bool> read{false};
    std::atomic<double> cpu{0};
    std::thread window([&] {
        const double start = threadCpuMs();
        try {
            rows->fetchAll();
        } catch (const db::DbError&) {
        }
        cpu = threadCpuMs() - start;
        read = true;
    });
    // The read waits for the lock now, and the window for the read.
    EXPECT_TRUE(until([&] { return sleeps.count() > 20 || read.load(); }));
    other.rollback();
    window.join();
    EXPECT_TRUE(rows->readToEnd());
    EXPECT_EQ(rows->rowCount(), 0);
    EXPECT_LT(cpu.load(), scan / 4) << "the window scanned the table itself (a scan: " << scan << " ms)";
}

// The rows a read handed over before it gave way are met again in another order on its second run
// (another connection's plan, figures refreshed meanwhile): a handed row met only after the last
// handed row is still known and not handed twice; rows never handed are new.
TEST_F(ReadBeside, HandedRowsMetAgainInAnotherOrderAreNotHandedTwice) {
    struct Case {
        const char* what;
        std::vector<quint64> handed;
        std::vector<quint64> again;
        std::vector<bool> metBefore; // meet() for each row of again
    };
    const Case cases[] = {
        {"the same order", {1, 2, 3}, {1, 2, 3, 4}, {true, true, true, false}},
        {"ties swapped around the last", {1, 2, 3}, {1, 3, 2, 4}, {true, true, true, false}},
        {"the last first", {1, 2, 3}, {3, 1, 2, 4}, {true, true, true, false}},
        {"rows alike", {7, 7, 8}, {7, 8, 7, 7}, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::detail::Resume resume(c.handed);
        for (size_t i = 0; i < c.again.size(); ++i)
            EXPECT_EQ(resume.meet(c.again[i]), c.metBefore[i]) << i;
    }
}

// Writes land one after another while a print-out's rows are read as one state (the figures'
// refresh commits index by index): the read gives way a few times, then goes on to its end while
// the writes wait for it; it never starts over for as long as the writes go on.
TEST_F(ReadBeside, AReadUnderAStreamOfWritesStillEnds) {
    // The window's connection waits for a writer as the program's does: without a wait the read's
    // first step, meeting one of the stream's commits, fails at once instead of reading.
    conn.setBusyTimeout(5000);
    const std::shared_ptr<db::Recordset> rows =
        conn.openWholeQuery(QStringLiteral("SELECT id, note FROM t ORDER BY id"));
    ASSERT_TRUE(rows->readsBeside());
    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    constexpr int kMostWrites = 3000;
    std::thread job([&] {
        db::Connection writer;
        writer.open(m_path, kTestKey, 20000);
        while (!stop && writes < kMostWrites) {
            writer.execute(QStringLiteral("UPDATE t SET note = note WHERE id = ?"), {1 + writes % kRows});
            ++writes;
        }
    });
    EXPECT_TRUE(until([&] { return conn.readsBeside() == 0; }, 60000));
    const int whileRead = writes;
    stop = true;
    job.join();
    EXPECT_LT(whileRead, kMostWrites) << "the read ended only once the writes did";
    rows->fetchAll();
    EXPECT_EQ(rows->rowCount(), kRows);
}

// A read far ahead of the window waits for the window to take its rows: meanwhile another copy of
// the program commits at once (the read does not hold the file while it waits), and the list then
// holds every row once.
TEST_F(ReadBeside, AReadWaitingForTheWindowLetsAnotherCopyCommit) {
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(QStringLiteral("SELECT id, note FROM t ORDER BY id"));
    ASSERT_TRUE(rows->readsBeside());
    rows->fetchMore(10);
    ASSERT_TRUE(until([&] { return conn.rowsHeldBeside() >= 50000; }, 20000)) << conn.rowsHeldBeside();
    db::Connection other;
    other.open(anotherCopysPath(), kTestKey, 3000);
    int failure = 0;
    try {
        other.execute(QStringLiteral("UPDATE t SET note = 'other copy' WHERE id = ?"), {kRows});
    } catch (const db::DbError& e) {
        failure = e.number();
    }
    EXPECT_EQ(failure, 0) << "the other copy's commit waited for the window";
    rows->fetchAll();
    const std::vector<qint64> ids = idsOf(*rows);
    ASSERT_EQ(ids.size(), size_t(kRows));
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], qint64(i + 1)) << i;
}

// A connection opened without a wait fails at once on another copy's lock, lists reading beside
// it or not: it does not take on the long wait its writes have for this program's own reads.
TEST_F(ReadBeside, AConnectionWithoutAWaitFailsAtOnceOnAnotherCopysLock) {
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(QStringLiteral("SELECT id, note FROM t ORDER BY id"));
    ASSERT_TRUE(rows->readsBeside());
    rows->fetchMore(10);
    ASSERT_TRUE(until([&] { return conn.rowsHeldBeside() >= 50000; }, 20000)) << conn.rowsHeldBeside();
    db::Connection other;
    other.open(anotherCopysPath(), kTestKey);
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    BusySleeps sleeps;
    int failure = 0;
    try {
        conn.execute(QStringLiteral("UPDATE t SET note = 'mine' WHERE id = 1"));
    } catch (const db::DbError& e) {
        failure = e.number();
    }
    other.rollback();
    EXPECT_EQ(failure, SQLITE_BUSY);
    EXPECT_EQ(sleeps.count(), 0) << "the write waited";
}

// The data file was replaced under the window's connection (a copy renamed over it): a read
// beside, which opens the file by its name, would read the other file. The list is the window's
// file's, read on the window's own connection.
TEST_F(ReadBeside, AFileReplacedUnderTheWindowIsNotReadBeside) {
    const QString copy = m_dir.file(QStringLiteral("replacement.zid"));
    {
        db::Connection other;
        other.create(copy, kTestKey);
        other.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, note TEXT)"));
        other.execute(QStringLiteral("INSERT INTO t VALUES (1, 'the replacement')"));
    }
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(m_path).constData()), 0);
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(QStringLiteral("SELECT id, note FROM t ORDER BY id"));
    rows->fetchAll();
    EXPECT_TRUE(rows->readToEnd());
    EXPECT_EQ(rows->rowCount(), kRows);
}

// The read's connection of its own does not open (no file handle left to the program): the list
// is read on the window's connection in steps, as before reads went beside, and is whole.
TEST_F(ReadBeside, AReadWhoseConnectionCannotOpenIsReadByTheWindow) {
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
    // The lowest free handle: every new one would be it or above.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = was;
    tight.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(QStringLiteral("SELECT id FROM t ORDER BY id"));
    int failure = 0;
    try {
        rows->fetchAll();
    } catch (const db::DbError& e) {
        failure = e.number();
    }
    setrlimit(RLIMIT_NOFILE, &was);
    EXPECT_EQ(failure, 0);
    EXPECT_TRUE(rows->readToEnd());
    EXPECT_EQ(rows->rowCount(), kRows);
}

} // namespace

// A read beside fails on its way (a page of the file damaged as a bad sector would): the failure
// goes to its taker once the rows before it are taken, for a list's read and a print-out's alike;
// nothing leaves the read's thread, and the rows are no whole answer.
TEST_F(ReadBeside, AFailureInTheReadIsHandedToItsTaker) {
    conn.close();
    damageMiddlePage(m_path, kTestKey);
    conn.open(m_path, kTestKey);
    const QString sql = QStringLiteral("SELECT id, note FROM t ORDER BY id");
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "a print-out's read" : "a list's read");
        const std::shared_ptr<db::Recordset> rows = whole ? conn.openWholeQuery(sql) : conn.openQuery(sql);
        ASSERT_TRUE(rows->readsBeside());
        EXPECT_THROW(rows->fetchAll(), db::DbError);
        EXPECT_TRUE(rows->isComplete());
        EXPECT_FALSE(rows->readToEnd());
        EXPECT_LT(rows->rowCount(), kRows);
        EXPECT_TRUE(until([&] { return conn.readsBeside() == 0; }));
    }
}
