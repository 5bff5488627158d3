// The looks of tab panels and grids from the appearance settings, and the settings' colour
// numbers as colours.
#pragma once

#include <QColor>
#include <QtGlobal>
#include <functional>

class ListGrid;
class QTabWidget;
class QTableView;
class clsAppStyle;

namespace modCommon {

// Colour number 0x00BBGGRR (red in the low byte) to QColor and back. Negative numbers (the
// platform's system colours) have no fixed value and give an invalid QColor.
QColor toQColor(qint32 bgr);
qint32 fromQColor(const QColor& colour);

// Gives a tab panel the six tab looks of gAppStyle.
void setTabStyle(QTabWidget* tab);
// The same from looks not yet saved (the appearance editor's preview).
void setTabStyle(QTabWidget* tab, const clsAppStyle& looks);
// Gives a browse grid the list look: read-only, the row colours of gAppStyle and the marquee
// style (-1 takes TdgMarqueeStyle).
void setGridStyle(QTableView* grid, int marqueeStyle = -1);
// The same from looks not yet saved (the appearance editor's preview).
void setGridStyle(QTableView* grid, int marqueeStyle, const clsAppStyle& looks);
// Gives a browse list the list look of setGridStyle, and where the lists tell rows apart by
// back colour, every row the back colour of stamps not held instead of alternating colours.
void setListLook(QTableView* grid);
// Gives a grid of trades the list look, its purchases told apart from its sales by the trade
// colours of gAppStyle: back colours or text colours as TdgHistoryDiffType says. isPurchase reads
// a row by number, so painting never moves the current row that the grid's order button reads.
void setTradesLook(ListGrid* grid, std::function<bool(int row)> isPurchase);
// Gives an editable grid the edit look: the list look, cells typed into where the columns
// allow it, and always marquee style 6.
void setEditGridStyle(QTableView* grid);
// A grid of one summary row (totals, statistics): no row looks selected and it takes no focus.
// Call after setGridStyle.
void setSummaryGridLook(QTableView* grid);

} // namespace modCommon
