#include "querystatistics.h"

#include "connection.h"

namespace db {

void refreshQueryStatistics(Connection& conn) {
    // ANALYZE reads every index once; at 100,000 stamps that is well under a second.
    conn.execute(QStringLiteral("ANALYZE"));
}

} // namespace db
