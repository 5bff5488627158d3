// Internals of the database layer: what the engine tells a connection about the rows its writes
// change, gathered per transaction and handed on once the transaction has committed (see
// Connection::setChangeListener). Nothing outside app/db includes this file.
#pragma once

#include "app/core/tablechanges.h"
#include "app/db/changedrecords.h"

#include <QHash>
#include <QSet>
#include <QString>

struct sqlite3;

namespace db::detail {

struct ChangeWatch {
    // Installs the engine's hooks on db with this watch as their data; null hooks when watch is null.
    static void install(sqlite3* db, ChangeWatch* watch);

    // The engine has left every transaction: what the last commit changed joins what is to be
    // handed on, and what a rollback undid is forgotten.
    void settle(sqlite3* db);

    TableChanges written;    // in the transaction under way
    TableChanges committing; // the commit has begun (it may still fail and leave the transaction open)
    TableChanges committed;  // committed, not yet handed on
    // Tables the statements prepared since the last settle may write that the engine's row hook
    // does not see (WITHOUT ROWID): taken as changed in every row when their statement changed rows.
    QSet<QString> preparedWrites;
    QHash<QString, bool> withoutRowid; // lower-case table -> declared WITHOUT ROWID
    bool commitSeen = false;           // a commit has begun since the last settle
    int quiet = 0;                     // QuietWrites under way
    int held = 0;                      // HoldChanges under way: what commits waits for the last
    bool delivering = false;           // the listener is being told (a write it makes waits its turn)
    // While a statement is prepared to learn what it reads (Connection::tablesRead): the tables of
    // the main file it reads gather here, lower case. The watch's own authorizer does it, as
    // another authorizer set would make the engine prepare every kept statement again.
    QSet<QString>* reads = nullptr;
    bool dropping = false; // the authorizer was last asked about a table or view dropped
    // The records the rows written stand for, named in what is handed on.
    ChangedRecords records;

    // Gathers into reads what a statement prepared now reads, the engine's own tables excepted.
    static void noteRead(QSet<QString>* reads, int action, const char* table, const char* database);
};

} // namespace db::detail
