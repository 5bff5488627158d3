#include "app/db/querystatistics.h"

#include "app/db/connection.h"
#include "app/db/sqltext.h"

#include <sqlite3.h>

#include <QHash>
#include <QList>
#include <QVariant>
#include <QtGlobal>
#include <chrono>

namespace db {

void refreshQueryStatistics(Connection& conn) {
    // ANALYZE reads every index once; at 100,000 stamps that is well under a second.
    conn.execute(QStringLiteral("ANALYZE"));
}

namespace {

// Figures describing `described` rows of a table that holds `rows` now: worth writing again when
// the table has less than half or more than twice as many (and at least 500 rows differ).
bool outgrown(qint64 rows, qint64 described) {
    return (rows > 2 * described || 2 * rows < described) && qAbs(rows - described) >= 500;
}

} // namespace

bool queryStatisticsStale(Connection& conn) {
    if (!conn.hasTable(QStringLiteral("tStamp"))) return false;
    if (!conn.hasTable(QStringLiteral("sqlite_stat1"))) return true;
    // Every index the refresh writes figures for is judged, not the stamps' alone: the steps
    // commit one index at a time, so a refresh cut short leaves some indexes' figures old.
    QHash<QString, QList<qint64>> described; // by table, one entry per index (or table) with figures
    const Recordset stats = conn.query(QStringLiteral("SELECT tbl,stat FROM sqlite_stat1"));
    for (int r = 0; r < stats.rowCount(); ++r)
        // Each row of figures starts with the number of rows of its table.
        described[stats.text(r, 0).toLower()] << stats.text(r, 1).section(QLatin1Char(' '), 0, 0).toLongLong();
    const Recordset tables = conn.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.text(t, 0);
        const qint64 rows = conn.scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table)).toLongLong();
        const QList<qint64> figures = described.value(table.toLower());
        // No figures: the stamps' are always wanted; another table's only once it has rows enough
        // to matter (the engine writes none for an empty table).
        if (figures.isEmpty()) {
            if (table.compare(QLatin1String("tStamp"), Qt::CaseInsensitive) == 0 || outgrown(rows, 0)) return true;
            continue;
        }
        for (const qint64 d : figures)
            if (outgrown(rows, d)) return true;
    }
    return false;
}

bool refreshQueryStatisticsIfStale(Connection& conn) {
    const bool stale = queryStatisticsStale(conn);
    if (stale) refreshQueryStatistics(conn);
    return stale;
}

bool QueryStatisticsSteps::step() {
    if (m_done) return false;
    if (!m_checked) {
        m_checked = true;
        if (!m_whole && !queryStatisticsStale(m_conn)) {
            m_done = true;
            return false;
        }
        m_refreshed = true;
        // What one ANALYZE of the whole file covers, one index (or table without any) at a time.
        const Recordset tables = m_conn.query(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
        for (int t = 0; t < tables.rowCount(); ++t) {
            const QString table = tables.text(t, 0);
            const Recordset indexes =
                m_conn.query(QStringLiteral("PRAGMA index_list(") + quoteIdentifier(table) + QLatin1Char(')'));
            const int name = indexes.fieldIndex(QStringLiteral("name"));
            if (indexes.rowCount() == 0 || name < 0) m_left << table;
            for (int i = 0; name >= 0 && i < indexes.rowCount(); ++i)
                m_left << indexes.text(i, name);
        }
        return true;
    }
    if (m_left.isEmpty()) {
        m_done = true;
        return false;
    }
    m_conn.execute(QStringLiteral("ANALYZE ") + quoteIdentifier(m_left.takeFirst()));
    if (m_left.isEmpty()) m_done = true;
    return !m_done;
}

BackgroundQueryStatistics::BackgroundQueryStatistics(const QString& path, const QString& password)
    : m_thread([this, path, password] { run(path, password); }) {}

BackgroundQueryStatistics::~BackgroundQueryStatistics() {
    stop();
}

namespace {
// A step waits this long for the other connection's write to end before it gives up.
constexpr int kWaitForWriterMs = 10000;
} // namespace

bool BackgroundQueryStatistics::waitForWriter(int tries) {
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) m_busySince = now;
    if (m_stop || now - m_busySince >= std::chrono::milliseconds(kWaitForWriterMs)) return false;
    // Through the file layer, as the engine's own wait sleeps.
    sqlite3_sleep(5);
    return true;
}

void BackgroundQueryStatistics::run(const QString& path, const QString& password) {
    Connection conn;
    try {
        // The engine's own wait for a writer does not look at sqlite3_interrupt: a stop asked while
        // another copy of the program holds its write would keep the asking window waiting until
        // that write ends. This wait looks at the stop every few milliseconds, from the open's
        // first read on (the key's probe reads the file too).
        conn.open(path, password, [this](int tries) { return waitForWriter(tries); });
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_db = conn.handle();
        }
        QueryStatisticsSteps steps(conn);
        while (!m_stop && steps.step()) {
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refreshed = steps.refreshing();
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stop) m_failure = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_db = nullptr;
    }
    conn.close();
    m_finished = true;
}

bool BackgroundQueryStatistics::refreshed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refreshed;
}

std::exception_ptr BackgroundQueryStatistics::failure() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

void BackgroundQueryStatistics::stop() {
    m_stop = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_db) sqlite3_interrupt(m_db);
    }
    if (m_thread.joinable()) m_thread.join();
}

void reloadQueryStatistics(Connection& conn) {
    // The statistics tables are never analysed themselves; naming the schema table only reads the
    // figures again.
    conn.execute(QStringLiteral("ANALYZE sqlite_master"));
    // A read beside resumed on the window's connection meets its rows in the order the window's
    // plan gives: the reads' own connections plan with the same figures.
    conn.closeKeptReadConnections();
}

} // namespace db
