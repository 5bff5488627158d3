#include "app/db/querystatistics.h"

#include "app/db/connection.h"

#include <QVariant>
#include <QtGlobal>

namespace db {

void refreshQueryStatistics(Connection& conn) {
    // ANALYZE reads every index once; at 100,000 stamps that is well under a second.
    conn.execute(QStringLiteral("ANALYZE"));
}

bool refreshQueryStatisticsIfStale(Connection& conn) {
    if (!conn.hasTable(QStringLiteral("tStamp"))) return false;
    const qint64 rows = conn.scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toLongLong();
    qint64 described = -1;
    if (conn.hasTable(QStringLiteral("sqlite_stat1"))) {
        // Each row of an index's figures starts with the number of rows of its table.
        const QVariant stat = conn.scalar(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl='tStamp' LIMIT 1"));
        if (stat.isValid()) described = stat.toString().section(QLatin1Char(' '), 0, 0).toLongLong();
    }
    const bool stale = described < 0 || ((rows > 2 * described || 2 * rows < described) &&
                                         qAbs(rows - described) >= 500);
    if (stale) refreshQueryStatistics(conn);
    return stale;
}

} // namespace db
