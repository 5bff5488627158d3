// Which stamps a commit touched, as the stamp lists (the stamp window, the picker, the opening-stock
// and batch-price grids) show them: a stamp's own row, its prices in the sets, its themes; the names
// the lists show beside it (classes, kinds, units, themes, currencies) and a set's prices as a
// whole touch every listed stamp. Orders and contacts touch no listed row, only the stamp pane's
// trades.
#pragma once

#include "app/core/tablechanges.h"

#include <QList>

namespace db {
class Connection;
}

namespace stampFollow {

struct Touched {
    bool all = false;     // every listed stamp may have changed
    QList<qint64> stamps; // else these
    bool trades = false;  // orders or contacts were written: the stamp pane's trades
    bool any() const { return all || !stamps.isEmpty(); }
};

// Throws what the engine throws.
Touched touched(const TableChanges& changes, db::Connection& conn);

} // namespace stampFollow
