// The price-history tab of the stamp item pane: the market prices of the stamp in every quotation
// set, as a chart (bars or lines, chosen in the list above the grid) and as a grid.
#pragma once

#include "app/core/recordid.h"
#include "app/db/recordset.h"

#include <QWidget>
#include <memory>

class ListGrid;
class PriceChart;
class QComboBox;
class QTabWidget;

class StampQuotationTab : public QWidget {
    Q_OBJECT
public:
    // Adds itself to tabs as "邮品行情历史".
    explicit StampQuotationTab(QTabWidget* tabs);

    // The chart types, the bar chart chosen and empty; the grid's columns.
    void init();
    // Rebuilds the grid's columns after their column settings changed.
    void refreshColumns();
    // Fills the grid and the chart for the stamp ("" empties them) and counts the rows in the
    // tab's caption. Throws what the reading throws, with an empty chart.
    void load(RecordId stampId);
    // The grid and the chart empty, without reading.
    void clear();

    PriceChart* chart2DQuotation = nullptr;
    QComboBox* cboChartType = nullptr;
    ListGrid* tdgQuotation = nullptr;

private:
    QTabWidget* m_tabs = nullptr;
    std::shared_ptr<db::Recordset> m_quotations;
};
