// A list grid that follows what was written without reading its list again: the rows of the keys
// the engine named are asked of the list's own query, narrowed to those keys, so that a row that
// no longer belongs leaves, one that now belongs comes (at its place in the list's order) and one
// still listed is read again in place. The scroll position and the current record stay.
#pragma once

#include "app/core/tablechanges.h"
#include "app/db/recordset.h"
#include "app/db/sqltext.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ListGrid;

namespace db {
class Connection;
}

namespace listFollow {

struct Outcome {
    int changed = 0; // read again in place
    int left = 0;
    int came = 0;
    bool currentChanged = false; // the current record was read again or left
    bool any() const { return changed + left + came > 0; }
};

// What the list's owner keeps per row follows the rows: told after each row leaves or comes. A
// row whose value of the list's ORDER BY field changed moves to its new place, the current record
// with it (told as moved, or without it as removed, then inserted); otherwise it is read again
// where it is.
struct RowSteps {
    std::function<void(int row)> removed;
    std::function<void(int at)> inserted;
    std::function<void(int row)> replaced;
    std::function<void(int from, int to)> moved;
};

// query: the list's own query (its ORDER BY last, if any); keyField: the whole-number key of its
// rows. Every list keeps the order its query gives. A list still reading follows among the rows it
// shows: a row whose place lies among those still to come arrives there in the list's own slices,
// and the old rows of the keys still to come are left out. Throws what the engine throws.
Outcome followKeys(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                   const QList<qint64>& keys, const RowSteps& steps = {});
// The same for a list keyed by a text (an order number), compared as the engine stores it.
Outcome followKeys(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                   const QStringList& keys, const RowSteps& steps = {});

// The grid's rows of each key are known from now on, learnt as its rows are shown and kept as
// they leave and come, so that following a write costs a list the rows the write names, not a
// walk of all it shows. followKeys starts this itself; an owner starts it when it binds its list
// so that the first write finds it done.
enum class KeyKind { Number, Text };
void keepRowsByKey(ListGrid* grid, const QString& keyField, KeyKind kind);
// The rows the grid shows for these whole-number keys, in no order.
QList<int> rowsOfKeys(ListGrid* grid, const QString& keyField, const QList<qint64>& keys);
// How many keys of listed rows the follow rules have read so far: what following writes cost the
// lists, for a test to weigh.
quint64 rowKeysRead();

// What a commit touched of a list whose rows are keyed by the whole-number keyColumn, the rowid of
// keyTable, learnt from the tables its own queries read (as the engine names them): a table none
// of them reads touches nothing; a row of keyTable touches its own key; a row of another table
// holding keyColumn touches the key it holds (such rows are written for their key, never moved to
// another); a row of a table keyTable refers to by a foreign key touches the keys of the rows
// referring to it; a row deleted from a table holding keyColumn (its key is no longer known) but
// for rows that go with their key's row when it is deleted (the notice names that row), a write
// to any other table read, or too many rows may have changed every row.
struct Touched {
    bool all = false;
    QList<qint64> keys; // else these
    bool any() const { return all || !keys.isEmpty(); }
};
// Throws what the engine throws.
Touched touchedRows(db::Connection& conn, const TableChanges& changes, const QStringList& queries,
                    const QString& keyTable, const QString& keyColumn);
// The keyColumn values of the rows of keyTable that refer (by a foreign key the engine knows) to
// the rows of table with these rowids, narrowed by condition; referred tells whether keyTable
// refers to table at all. No more than most + 1 are read: more than most tell that too many rows
// refer to follow them one by one. Throws what the engine throws.
QStringList keysReferring(db::Connection& conn, const QString& keyTable, const QString& keyColumn, const QString& table,
                          const QList<qint64>& rowids, bool* referred, const SqlText& condition = {},
                          int most = TableChanges::kMostRowsNamed);
// Whether a commit touched what a pane shows of one record, read by queries: a row of keyTable
// other than the record's own touches nothing of it; any other table they read, every row of it.
// Throws what the engine throws.
bool touchesRecord(db::Connection& conn, const TableChanges& changes, const QStringList& queries,
                   const QString& keyTable, qint64 key);

// The values of column in the rows of table whose matchColumn holds one of ids ("rowid": the rows
// a notice named), at most once each: the keys of a list over another table or a view that those
// rows touch. condition, when not blank, narrows the rows further ("order_class_code=?" and its
// values). idsMissing, when given, tells whether some id matched no row (a row deleted since).
// Throws what the engine throws.
QStringList columnOfRows(db::Connection& conn, const QString& table, const QString& column, const QString& matchColumn,
                         const QList<qint64>& ids, const SqlText& condition = {}, bool* idsMissing = nullptr);

// The key each row of a table had when it was last seen, by rowid, for a list keyed by a column
// other than the rowid (an order number): the engine names a deleted row by its rowid alone, and a
// row whose key changed keeps its rowid, so the key the list still shows is known only from here.
// Read once as a whole (read()), then kept up to date by every keysOf(). condition narrows the rows
// kept (the orders of one class); rows outside it are not the list's concern.
class RowKeys {
public:
    RowKeys(QString table, QString keyColumn, SqlText condition = {});
    ~RowKeys();

    // Every row's key as the table holds it now. Throws what the engine throws.
    void read(db::Connection& conn);
    bool isRead() const { return m_read; }
    // The keys the rows of these rowids hold now, and the keys they held before where a row went
    // or its key changed; what is kept follows. Before read() only the keys they hold now.
    // Throws what the engine throws.
    QStringList keysOf(db::Connection& conn, const QList<qint64>& rowids);

private:
    // The key kept for the rowid; false when none is.
    bool keptKey(qint64 rowid, QString* key) const;

    QString m_table, m_keyColumn;
    SqlText m_condition;
    // The rows as read, in rowid order, and what was learnt of them since (a null text: gone), so
    // that reading thousands of keys costs the query and no text or hash entry per row.
    std::unique_ptr<db::Recordset> m_rows;
    QHash<qint64, QString> m_since;
    bool m_read = false;
};

} // namespace listFollow
