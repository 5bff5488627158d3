#include "app/db/preparedstatement.h"

#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"

namespace db {

PreparedStatement::PreparedStatement(Connection& conn, const QString& sql) : m_db(conn.handle()) {
    if (!m_db) throw DbError(ErrClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    m_stmt = detail::prepareSingle(m_db, sql).release();
}

PreparedStatement::~PreparedStatement() {
    sqlite3_finalize(m_stmt);
}

int PreparedStatement::execute(const QVariantList& params) {
    // Reset first, so that a run that failed half-way never leaves the statement busy.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    detail::bindAll(m_db, m_stmt, params);
    detail::runToEnd(m_db, m_stmt);
    const int changed = sqlite3_changes(m_db);
    sqlite3_reset(m_stmt);
    return changed;
}

} // namespace db
