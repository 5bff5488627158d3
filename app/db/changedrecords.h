// Internals of the database layer: which records the rows a commit wrote stand for, named once per
// commit in the notice (TableChanges::named) so that no list looks references up on its own.
//
// What names what is learnt from the file's schema: a record table's own rows name their records
// (tStamp and tContact by their rowid, tOrder by its number); a row holding a declared reference
// to a record's key names that record (a price row its stamp, an order line its order and its
// stamp); a row other records refer to names those records (a contact the orders naming it, a
// class the stamps of the class, a unit, type or currency the stamps naming its code). The keys a
// row holds now are read by rowid after the commit; the keys a row held before it was deleted or
// its key changed are gone by then, so the engine hands them over as it writes, through triggers
// of the connection's own (TEMP: the file keeps nothing of them). Nothing outside app/db includes
// this file.
#pragma once

#include "app/core/tablechanges.h"

#include <QHash>
#include <QList>
#include <QString>

struct sqlite3;

namespace db::detail {

struct Handle;

class ChangedRecords {
public:
    using Record = TableChanges::Record;

    // Learns from the schema of handle's file which rows name which records, and has the engine
    // hand over the keys of rows deleted or re-keyed into handle's watch while one is there.
    // Writes the connection's temporary schema only; inside a transaction it waits for
    // installIfDue. Throws what the engine throws.
    void install(Handle& handle);
    // Installs again when the schema changed since (a table made, dropped or altered through this
    // connection takes its triggers along) or the install had to wait, once no transaction is open.
    void installIfDue(Handle& handle);
    void schemaChanged() { m_due = true; }
    // Drops the triggers; the engine function they call stays, telling nobody.
    static void uninstall(sqlite3* db);

    // Names in changes the records its rows stand for, read on db after the commit; rows past
    // TableChanges::kMostRowsNamed, and a read that fails, name every record of their kind.
    void name(sqlite3* db, TableChanges& changes) const;

private:
    // A column of a table's rows that holds a record's key.
    struct Holder {
        Record kind;
        QString column;
    };
    // A column of a record table that refers to another table's rows by key.
    struct Referrer {
        Record kind;
        QString recordTable, recordKey, column;
        QString parentKey; // blank: the parent's rowid
    };

    void learn(sqlite3* db);
    void nameHeld(sqlite3* db, TableChanges& changes, const QString& table, const QList<qint64>& rows) const;
    void nameReferring(sqlite3* db, TableChanges& changes, const QString& table, const QList<qint64>& rows) const;

    QHash<QString, Record> m_keyedByRowid;       // lower-case record table -> its kind
    QHash<QString, QList<Holder>> m_holders;     // lower-case table -> columns naming records
    QHash<QString, QList<Referrer>> m_referrers; // lower-case table -> records referring to its rows
    bool m_due = false;
};

} // namespace db::detail
