// The trades tab of the stamp item pane, 我的收藏: the order lines of the stamp (purchases and
// sales styled apart) with the button that opens the order, the holdings statistics, the tick
// box for scattered copies and the collector's note.
#pragma once

#include "app/core/recordid.h"
#include "app/db/recordset.h"

#include <QWidget>
#include <memory>

class ListGrid;
class QCheckBox;
class MemoBox;
class QPushButton;
class QTabWidget;

namespace stampItem {
struct Holdings;
}

class StampTradesTab : public QWidget {
    Q_OBJECT
public:
    // Adds itself to tabs as "我的收藏".
    explicit StampTradesTab(QTabWidget* tabs);

    // The grids' columns, the statistics empty, the order button off.
    void init();
    // The trades grid's purchase and sale colours and the statistics' summary look.
    void applyStyle();
    // Rebuilds the trades grid's columns after their column settings changed.
    void refreshColumns();
    // Fills the trades grid for the stamp ("" empties it) and counts its rows in the tab's
    // caption; the order button follows. Throws what the reading throws.
    void loadHistory(RecordId stampId);
    // The trades grid empty, without reading; the order button off.
    void clearHistory();
    // The three rows of statistics of the holdings; empty rows for no stamp. Reports its own
    // failure.
    void loadStat(RecordId stampId, const stampItem::Holdings& holdings);

    QPushButton* cmdOrderView = nullptr;
    ListGrid* tdgHistory = nullptr;
    ListGrid* tdgStat = nullptr;
    QCheckBox* chkHasScattered = nullptr;
    MemoBox* txtMemo = nullptr;

private:
    void fitStatHeight();

    QTabWidget* m_tabs = nullptr;
    std::shared_ptr<db::Recordset> m_history;
};
