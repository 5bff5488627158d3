/*
 * Builds and fills the 我的收藏 tab. The trade history grid sits above, with stretch 3; below it, with
 * stretch 2, the holdings statistics with the scattered-copies tick sit beside the memo.
 * loadHistory binds a stamp's order lines and, from their count, sets the caption and enables the
 * order button; clearHistory undoes this without reading. loadStat fills the statistics from
 * holdings already read, and reports its own errors instead of throwing them.
 */
#include "stamps/stamptradestab.h"

#include "app/core/columnsettings.h"
#include "app/core/domainfacts.h"
#include "app/core/errortail.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/paneboxes.h"
#include "app/ui/widgethelpers.h"
#include "stamps/core/stampitemdata.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kTradesCaption = QStringLiteral("我的收藏");

} // namespace

// The statistics column and the memo column share the bottom row equally.
StampTradesTab::StampTradesTab(QTabWidget* tabs) : QWidget(tabs), m_tabs(tabs) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("交易记录:"), this));
    head->addStretch(1);
    cmdOrderView = new QPushButton(QStringLiteral("调阅单据"), this);
    cmdOrderView->setObjectName(QStringLiteral("cmdOrderView"));
    head->addWidget(cmdOrderView);
    column->addLayout(head);

    tdgHistory = new ListGrid(this);
    tdgHistory->setObjectName(QStringLiteral("tdgHistory"));
    tdgHistory->verticalHeader()->hide();
    column->addWidget(tdgHistory, 3);

    auto* bottom = new QHBoxLayout;
    auto* statColumn = new QVBoxLayout;
    statColumn->addWidget(new QLabel(QStringLiteral("收藏小计:"), this));
    tdgStat = new ListGrid(this);
    tdgStat->setObjectName(QStringLiteral("tdgStat"));
    tdgStat->verticalHeader()->hide();
    // With the height fixed to exactly three rows, scroll bars would only take space.
    tdgStat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tdgStat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statColumn->addWidget(tdgStat);
    chkHasScattered = new QCheckBox(QStringLiteral("有散票(新/盖销)"), this);
    chkHasScattered->setObjectName(QStringLiteral("chkHasScattered"));
    statColumn->addWidget(chkHasScattered);
    statColumn->addStretch(1);
    bottom->addLayout(statColumn, 1);

    auto* memoColumn = new QVBoxLayout;
    memoColumn->addWidget(new QLabel(QStringLiteral("我的备注:"), this));
    txtMemo = new MemoBox(this);
    txtMemo->setObjectName(QStringLiteral("txtMemo"));
    memoColumn->addWidget(txtMemo, 1);
    bottom->addLayout(memoColumn, 1);
    column->addLayout(bottom, 2);

    tabs->addTab(this, kTradesCaption);
}

void StampTradesTab::init() {
    // The order button starts off, and only loadHistory turns it on for a stamp with rows.
    cmdOrderView->setEnabled(false);
    modTrueDBGrid::setColumns(tdgHistory, *gxListColsStampHistory);
    modTrueDBGrid::setColumns(tdgStat, *gxListColsStampItemStat);
    tdgStat->setArray(stampItem::emptyStatArray());
    fitStatHeight();
}

void StampTradesTab::applyStyle() {
    // A row counts as a purchase only when its order_class_code equals kOrderPurchase; every other
    // code gets the other look.
    modCommon::setTradesLook(tdgHistory, [this](int row) {
        return tdgHistory->cellValue(row, QStringLiteral("order_class_code")).toLongLong() == domain::kOrderPurchase;
    });
    modCommon::setGridStyle(tdgStat);
    modCommon::setSummaryGridLook(tdgStat);
    // The style can change the header and row sizes, so the height is fitted again.
    fitStatHeight();
}

void StampTradesTab::refreshColumns() {
    modTrueDBGrid::setColumns(tdgHistory, *gxListColsStampHistory);
}

// The statistics always have three rows: the grid is made just high enough for them.
void StampTradesTab::fitStatHeight() {
    // The height is the header's height, plus three default rows, plus the frame on both sides,
    // plus 2. For example, a header of 24, rows of 20 and a frame of 1 give 24 + 60 + 2 + 2 = 88.
    tdgStat->setFixedHeight(tdgStat->horizontalHeader()->sizeHint().height() +
                            3 * tdgStat->verticalHeader()->defaultSectionSize() + 2 * tdgStat->frameWidth() + 2);
}

// Nothing is caught here, so a failed query reaches the caller before the grid is rebound.
void StampTradesTab::loadHistory(RecordId stampId) {
    m_history = stampItem::queryHistory(modCommonDB::gConn(), *gxListColsStampHistory, stampId);
    tdgHistory->setRecordset(m_history);
    const int n = m_history->rowCount();
    const int tab = m_tabs->indexOf(this);
    // With no stamp, the button is off and the caption is bare. With a stamp, the button is on
    // only when it has rows, and the caption carries the count, for example "我的收藏(3)".
    if (stampId == kNoRecord) {
        cmdOrderView->setEnabled(false);
        modCommon::setTabCaption(m_tabs, tab, kTradesCaption);
    } else {
        cmdOrderView->setEnabled(n > 0);
        modCommon::setTabCaption(m_tabs, tab,
                                 kTradesCaption + QLatin1Char('(') + QString::number(n) + QLatin1Char(')'));
    }
}

void StampTradesTab::clearHistory() {
    tdgHistory->unbind();
    m_history.reset();
    cmdOrderView->setEnabled(false);
    modCommon::setTabCaption(m_tabs, m_tabs->indexOf(this), kTradesCaption);
}

void StampTradesTab::loadStat(RecordId stampId, const stampItem::Holdings& holdings) {
    static const QString ctx = QStringLiteral("StampItemTab.GetStampStat()");
    try {
        // With no stamp, the empty statistics array is shown, which keeps the grid at its three
        // rows.
        if (stampId == kNoRecord) {
            tdgStat->setArray(stampItem::emptyStatArray());
            return;
        }
        tdgStat->setArray(stampItem::makeStatArray(holdings));
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}
