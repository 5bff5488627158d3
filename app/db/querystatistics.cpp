#include "app/db/querystatistics.h"

#include "app/db/connection.h"
#include "app/db/sqltext.h"

#include <sqlite3.h>

#include <QVariant>
#include <QtGlobal>

namespace db {

void refreshQueryStatistics(Connection& conn) {
    // ANALYZE reads every index once; at 100,000 stamps that is well under a second.
    conn.execute(QStringLiteral("ANALYZE"));
}

bool queryStatisticsStale(Connection& conn) {
    if (!conn.hasTable(QStringLiteral("tStamp"))) return false;
    const qint64 rows = conn.scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toLongLong();
    qint64 described = -1;
    if (conn.hasTable(QStringLiteral("sqlite_stat1"))) {
        // Each row of an index's figures starts with the number of rows of its table.
        const QVariant stat = conn.scalar(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl='tStamp' LIMIT 1"));
        if (stat.isValid()) described = stat.toString().section(QLatin1Char(' '), 0, 0).toLongLong();
    }
    return described < 0 || ((rows > 2 * described || 2 * rows < described) && qAbs(rows - described) >= 500);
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

void BackgroundQueryStatistics::run(const QString& path, const QString& password) {
    // A step waits this long for the other connection's write to end before it gives up.
    constexpr int kWaitForWriterMs = 10000;
    Connection conn;
    try {
        conn.open(path, password, kWaitForWriterMs);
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
}

} // namespace db
