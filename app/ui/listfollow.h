// A list grid that follows what was written without reading its list again: the rows of the keys
// the engine named are asked of the list's own query, narrowed to those keys, so that a row that
// no longer belongs leaves, one that now belongs comes (at its place in the list's order) and one
// still listed is read again in place. The scroll position and the current record stay.
#pragma once

#include "app/db/sqltext.h"

#include <QList>
#include <QString>
#include <functional>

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

// What the list's owner keeps per row follows the rows: told after each row leaves or comes.
struct RowSteps {
    std::function<void(int row)> removed;
    std::function<void(int at)> inserted;
    std::function<void(int row)> replaced;
};

// query: the list's own query (its ORDER BY last, if any); keyField: the whole-number key of its
// rows. Needs every row read (the grid reads the rest first). Throws what the engine throws.
Outcome followKeys(ListGrid* grid, db::Connection& conn, const SqlText& query, const QString& keyField,
                   const QList<qint64>& keys, const RowSteps& steps = {});

// The field and direction of the query's last ORDER BY; an empty field when it has none.
QString orderField(const QString& sql, bool* descending);

} // namespace listFollow
