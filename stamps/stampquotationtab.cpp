/*
 * Shows a stamp's quotation history as a chart on the left, with stretch 3, and as a grid with a
 * chart-type combo on the right, with stretch 2. The combo's index goes straight to the chart as
 * its type. load reads the rows for one stamp, binds them to the grid, builds the chart and writes
 * the row count into the tab caption. clear empties all three without reading.
 */
#include "stamps/stampquotationtab.h"

#include "app/core/clslangchs.h"
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/widgethelpers.h"
#include "stamps/core/stampitemdata.h"
#include "stamps/pricechart.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

StampQuotationTab::StampQuotationTab(QTabWidget* tabs) : QWidget(tabs), m_tabs(tabs) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    chart2DQuotation = new PriceChart(this);
    cboChartType = new QComboBox(this);
    cboChartType->setObjectName(QStringLiteral("cboChartType"));
    tdgQuotation = new ListGrid(this);
    tdgQuotation->setObjectName(QStringLiteral("tdgQuotation"));
    tdgQuotation->verticalHeader()->hide();
    auto* right = new QVBoxLayout;
    right->addWidget(cboChartType);
    right->addWidget(tdgQuotation, 1);
    row->addWidget(chart2DQuotation, 3);
    row->addLayout(right, 2);
    // The combo's row number is used directly as the chart type, so the order of its items has to
    // match the chart's types.
    connect(cboChartType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { chart2DQuotation->setChartType(index); });
    tabs->addTab(this, gLang().STAMP_QUOTATION_HISTORY);
}

void StampQuotationTab::init() {
    modTrueDBGrid::setColumns(tdgQuotation, *gxListColsStampQuotation);
    {
        // The blocker keeps clear, addItems and setCurrentIndex from pushing passing indices to
        // the chart; that is why the chart type is then set by hand.
        const QSignalBlocker block(cboChartType);
        cboChartType->clear();
        cboChartType->addItems({QStringLiteral("条状图"), QStringLiteral("线形图")});
        cboChartType->setCurrentIndex(0);
    }
    chart2DQuotation->setChartType(PriceChart::kBar);
    chart2DQuotation->clearPoints();
}

void StampQuotationTab::refreshColumns() {
    modTrueDBGrid::setColumns(tdgQuotation, *gxListColsStampQuotation);
}

void StampQuotationTab::load(RecordId stampId) {
    try {
        m_quotations = stampItem::queryQuotations(modCommonDB::gConn(), *gxListColsStampQuotation, stampId);
        const int n = m_quotations->rowCount();
        const QString caption = gLang().STAMP_QUOTATION_HISTORY;
        // The count appears only for a real stamp. For example, 5 rows give the caption plus
        // "(5)", while kNoRecord leaves the bare caption.
        modCommon::setTabCaption(
            m_tabs, m_tabs->indexOf(this),
            stampId == kNoRecord ? caption : caption + QLatin1Char('(') + QString::number(n) + QLatin1Char(')'));
        // The chart is built once per stamp: emptying it first would build it twice.
        const stampItem::ChartPoints points = stampItem::chartPoints(*m_quotations);
        tdgQuotation->setRecordset(m_quotations);
        chart2DQuotation->setPoints(points.labels, points.mint, points.used);
    } catch (...) {
        // Whatever fails, the chart is emptied before the error is passed on, so it never shows
        // another stamp's points.
        chart2DQuotation->clearPoints();
        throw;
    }
}

// The grid is unbound before the recordset is released, so it never points at a dropped set.
void StampQuotationTab::clear() {
    tdgQuotation->unbind();
    m_quotations.reset();
    chart2DQuotation->clearPoints();
    modCommon::setTabCaption(m_tabs, m_tabs->indexOf(this), gLang().STAMP_QUOTATION_HISTORY);
}
