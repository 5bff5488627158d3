// Steps the window tests take on the stamp navigators and the batch grids: choosing a class node,
// finding a stamp's row; and, for pictures, letting the event loop run.
#pragma once

#include "classes/navtrees.h"
#include "stamps/batchlistpane.h"
#include "stamps/stampnavigator.h"

#include "tests/screenshots.h"

#include <QTreeWidget>

namespace gridSteps {

// For pictures only (qvscreens), as screenshots::settle; a test waits with until().
inline void settle(int ms = 50) {
    screenshots::settle(ms);
}

// The class tab's node of the key, chosen as a click chooses it.
inline void click(StampNavigator* nav, const char* key) {
    nav->setCurrTab(0);
    nav->treClass->setCurrentItem(navTree::find(nav->treClass, QString::fromLatin1(key)));
}

// The grid row of the stamp; -1 when it is not listed.
inline int rowOf(BatchListPane* pane, qint64 stamp) {
    for (int r = 0; r < pane->tdgList->rowCount(); ++r)
        if (pane->tdgList->cellValue(r, QStringLiteral("stamp_id")).toLongLong() == stamp) return r;
    return -1;
}

} // namespace gridSteps
