// A list's reading beside the window: whatever the engine has to examine to find a list's rows,
// the window's thread goes on answering, and a newer read of a list puts an end to the older one.
#include "app/db/connection.h"
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "tests/until.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The calling thread's CPU time.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Stamps enough that a scan of them all takes the engine well over a freeze: long names, years,
// the set that prices them, a description. Two names hold "J6000-1"; no stamp is of 2026; set 7 prices 13.
constexpr int kStamps = 300000;

class ListRead : public ::testing::Test {
protected:
    void SetUp() override {
        db::Connection& conn = modCommonDB::gConn();
        conn.create(m_dir.filePath(QStringLiteral("reads.zid")), QStringLiteral("reads-test-key"));
        conn.execute(QStringLiteral("CREATE TABLE tItem (item_id INTEGER PRIMARY KEY, item_name TEXT, "
                                    "item_year INTEGER, price_set INTEGER, item_note TEXT)"));
        conn.beginTransaction();
        conn.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO tItem SELECT i, printf('%08d 普通邮票 第%d组 %s', i, i % 977, "
                           "substr('ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ', 1 + i % 26, 24)), "
                           "1950 + i % 60, CASE WHEN i % 23076 = 0 THEN 7 ELSE 1 END, hex(zeroblob(120)) FROM n"),
            {kStamps});
        conn.execute(QStringLiteral("UPDATE tItem SET item_name = item_name || ' J6000-1' WHERE item_id IN (4, ?)"),
                     {kStamps - 4});
        conn.commit();
    }
    void TearDown() override {
        if (modCommonDB::gConn().isOpen()) modCommonDB::gConn().close();
    }

    QTemporaryDir m_dir;
};

// The window's turns while a grid reads: the longest in the thread's CPU, the first counted from
// the bind on.
struct Turns {
    double longest = 0;
    double since = threadCpuMs();
    QTimer timer;
    Turns() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { turn(); });
        timer.start();
    }
    void turn() {
        const double now = threadCpuMs();
        longest = std::max(longest, now - since);
        since = now;
    }
};

std::vector<GridColumn> columns() {
    std::vector<GridColumn> shown(2);
    shown[0].dataField = QStringLiteral("item_id");
    shown[1].dataField = QStringLiteral("item_name");
    for (GridColumn& c : shown)
        c.widthTwips = 2000;
    return shown;
}

} // namespace

// A first screen that needs every stamp examined (a keyword that finds two, a year without stamps,
// a set that prices thirteen) was found in one step of the statement on the window's thread: a
// whole scan in one turn. The scan runs beside; no turn of the window takes 100 ms of its CPU.
TEST_F(ListRead, AFirstScreenThatNeedsAWholeScanLeavesTheWindowAnswering) {
    struct Case {
        const char* what;
        const char* where;
        int rows;
    };
    const Case cases[] = {
        {"a keyword that finds two", "item_name LIKE '%J6000-1%'", 2},
        {"a year without stamps", "item_year = 2026", 0},
        {"a set that prices thirteen", "price_set = 7", 13},
    };
    db::Connection& conn = modCommonDB::gConn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString where = QString::fromLatin1(c.where);
        // The probe means something only where the scan alone takes longer than a freeze may.
        const double before = threadCpuMs();
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tItem WHERE ") + where).toInt(), c.rows);
        const double scan = threadCpuMs() - before;
        EXPECT_GT(scan, 100) << "the scan is too short to show a freeze";

        ListGrid grid;
        grid.setGridColumns(columns());
        grid.resize(600, 400);
        grid.show();
        Turns turns;
        grid.setRecordset(conn.openQuery(QStringLiteral("SELECT * FROM tItem WHERE ") + where +
                                         QStringLiteral(" ORDER BY item_name")));
        turns.turn();
        ASSERT_TRUE(until([&] { return !grid.isLoading(); }, kLongWorkDeadlineMs));
        turns.turn();
        // A loaded machine stretches every turn's CPU a little, the scan's too: the bound is the
        // 100 ms a turn may take or half the scan, whichever is larger; the scan in one turn takes
        // all of it.
        EXPECT_LE(turns.longest, std::max(100.0, scan / 2)) << "of a scan of " << scan << " ms";
        EXPECT_EQ(grid.rowCount(), c.rows);
        EXPECT_TRUE(grid.recordset()->readToEnd());
    }
}

// A newer read of a list puts an end to the older one at once: its statement stops where it is,
// whatever it still had to examine. The older read here would never end by itself.
TEST_F(ListRead, ANewerReadSupersedesAnOlderOne) {
    db::Connection& conn = modCommonDB::gConn();
    ListGrid grid;
    grid.setGridColumns(columns());
    grid.resize(600, 400);
    grid.show();
    std::shared_ptr<db::Recordset> older =
        conn.openQuery(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                      "SELECT i AS item_id, '' AS item_name FROM n WHERE i < 0"));
    std::weak_ptr<db::Recordset> olderSeen = older;
    grid.setRecordset(std::move(older));
    EXPECT_TRUE(grid.isLoading());
    EXPECT_EQ(conn.readsBeside(), 1);

    grid.setRecordset(conn.openQuery(QStringLiteral("SELECT * FROM tItem WHERE item_id <= 3 ORDER BY item_id")));
    ASSERT_TRUE(until([&] { return !grid.isLoading(); }, kLongWorkDeadlineMs));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_TRUE(olderSeen.expired());
    EXPECT_TRUE(until([&] { return conn.readsBeside() == 0; }))
        << "the older statement still runs: " << conn.readsBeside();
}

// A write of the window's own connection while a list still reads beside it goes through at once
// (the read gives way), and the list then holds every row once, the written one as it is now.
TEST_F(ListRead, AWriteWhileAListReadsBesideGoesThroughAndTheListStaysWhole) {
    db::Connection& conn = modCommonDB::gConn();
    std::shared_ptr<db::Recordset> rows =
        conn.openQuery(QStringLiteral("SELECT item_id, item_year FROM tItem ORDER BY item_id"));
    ASSERT_TRUE(rows->readsBeside());
    rows->fetchMore(1000);
    conn.execute(QStringLiteral("UPDATE tItem SET item_year = 1 WHERE item_id = ?"), {kStamps - 10});
    rows->fetchAll();
    ASSERT_EQ(rows->rowCount(), kStamps);
    for (int r = 0; r < rows->rowCount(); ++r)
        ASSERT_EQ(rows->value(r, 0).toInt(), r + 1) << r;
    EXPECT_EQ(rows->value(kStamps - 11, 1).toInt(), 1);
}
