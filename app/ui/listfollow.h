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
#include <QObject>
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
// The row the grid shows for this text key, as stored; -1 when none does.
int rowOfText(ListGrid* grid, const QString& keyField, const QString& key);
// How many keys of listed rows the follow rules have read so far: what following writes cost the
// lists, for a test to weigh.
quint64 rowKeysRead();

// What a commit touched of a list of records of kind, as the notice names them, given the queries
// that read the list (as the engine names the tables they read): a table none of them reads
// touches nothing; a table they read touches the records its rows name (TableChanges::named), and
// every row where they name none of that kind (names or figures shown beside every row), too many,
// or every row of the table may have changed.
struct Touched {
    bool all = false;
    QList<qint64> keys; // else these
    QStringList texts;  // or these, of a list keyed by a text (an order number)
    bool pane = false;  // what the pane beside the list shows of its record may have changed
    bool any() const { return all || !keys.isEmpty() || !texts.isEmpty(); }
};
// Throws what the engine throws.
Touched touchedRecords(db::Connection& conn, const TableChanges& changes, const QStringList& queries,
                       TableChanges::Record kind);
// Whether a commit touched what a pane shows of one record, read by queries: a row of keyTable
// other than the record's own touches nothing of it; any other table they read, every row of it.
// Throws what the engine throws.
bool touchesRecord(db::Connection& conn, const TableChanges& changes, const QStringList& queries,
                   const QString& keyTable, qint64 key);

// --- One follow of a commit, the same for every list ----------------------------------------------
// What a list's owner gives the follow: how it judges what a commit touched (its query and key, its
// pane's reads) and what is its own around the rows followed (the stamp list's totals, a batch
// grid's row being typed into, the caption's count, the pane beside the list). The follow: when
// every row may have changed, the list is read anew at a turn of its own (ListGrid::readAnewInTurn),
// standing on the record it stood on at the same scroll once that row is read again; else the rows
// of the touched keys are followed through the list's own query (followKeys); then the pane shows
// its record again where the commit touched it.
struct FollowedList {
    QObject* owner = nullptr; // the list is read anew only while it lives
    ListGrid* grid = nullptr;
    QString keyField;
    // The list's own query as it stands.
    std::function<SqlText()> query;
    // What the commit touched of the list and of its pane; nothing while the list has nothing to
    // follow. Throws what the engine throws.
    std::function<Touched(const TableChanges&)> touched;
    // Told of what was touched before the list follows it, whether read anew or row by row.
    std::function<void(const Touched&)> beforeFollow;
    // Whether the list is still there to be read anew when its turn comes.
    std::function<bool()> stillListed;
    // The key of the record the list stands on again once read anew; blank for none.
    std::function<QString()> standingKey;
    // The owner's reading of its list anew.
    std::function<void()> readAnew;
    // Around the rows of the touched keys: beforeRows false leaves them as they are (the list has
    // nothing to follow them in); rowsFailed when following them threw; afterRows with what moved.
    std::function<bool(const Touched&)> beforeRows;
    RowSteps steps;
    std::function<void()> rowsFailed;
    std::function<void(const Touched&, const Outcome&)> afterRows;
    // After the rows, when the commit touched the pane's record or rows were followed.
    std::function<void(const Touched&, const Outcome&)> showPane;
};

// One commit followed by the list as FollowedList says. Throws what the engine throws.
void follow(const FollowedList& list, const TableChanges& changes);
// The same for what a write is known to have touched (a window's own write followed without the
// engine's notice); answers what the rows did (nothing when the list was read anew).
Outcome follow(const FollowedList& list, const Touched& touched);
// The list read anew now, standing on its record at the same scroll once that row is read again.
void readAnewInPlace(const FollowedList& list);

} // namespace listFollow
