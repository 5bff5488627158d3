// A transaction that joins the caller's when one is open and begins its own otherwise. Steps
// that run alone (a reset step from the maintenance window) or inside a larger change (the whole
// reset, an import) take one: alone they are all-or-nothing themselves, inside they leave commit
// and rollback to the caller's transaction.
#pragma once

#include "app/db/connection.h"

#include <optional>

namespace db {

class TransactionGuard {
public:
    explicit TransactionGuard(Connection& conn) {
        if (!conn.inTransaction()) m_own.emplace(conn);
    }
    // Commits the guard's own transaction; a joined one is the caller's to commit.
    void commit() {
        if (m_own) m_own->commit();
    }

private:
    // Rolls back on destruction unless committed.
    std::optional<Transaction> m_own;
};

// A read of several statements that sees the data file in one state: a deferred transaction that
// writes nothing and ends when the guard goes. Without it each statement reads the file as it is
// at that statement, and a write of another copy of the program landing between two of them
// shows a record's one state beside another's (an order's header over other lines). Joins the
// caller's transaction when one is open. Throws what the engine throws when the read cannot begin.
class ReadTransaction {
public:
    explicit ReadTransaction(Connection& conn) : m_conn(conn) {
        if (conn.inTransaction()) return;
        conn.execute(QStringLiteral("BEGIN DEFERRED"));
        m_own = true;
    }
    ~ReadTransaction() {
        if (!m_own) return;
        try {
            m_conn.rollback();
        } catch (...) {
            // Nothing was written; the engine ends the read when the file closes.
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& m_conn;
    bool m_own = false;
};

} // namespace db
