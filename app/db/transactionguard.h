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

} // namespace db
