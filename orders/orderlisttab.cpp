#include "orders/orderlisttab.h"

#include "app/browse/resultlist.h"
#include "app/core/apperror.h"
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "orders/ordernavigator.h"
#include "orders/orderviewpane.h"

#include <QTabWidget>

namespace {

QString ctx(const char* procedure) {
    return QStringLiteral("OrderListTab.") + QLatin1String(procedure);
}

} // namespace

OrderListTab::OrderListTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OrderListTab"));
    resultList::build(this, tabMain, tdgList);
    connect(tdgList, &ListGrid::currentRowChanged, this, [this](int row) { tdgList_RowColChange(row); });
    connect(tdgList, &QAbstractItemView::doubleClicked, this, [this] { emit ListDblClick(); });
}

OrderListTab::~OrderListTab() = default;

void OrderListTab::Init(Host* frm) {
    m_host = frm;
    tabMain->setTabText(0, resultList::caption(0));
    modTrueDBGrid::setColumns(tdgList, *gxListColsOrder);
}

int OrderListTab::CurrTab() const {
    return tabMain->currentIndex();
}

void OrderListTab::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

void OrderListTab::setItemHasRecord(bool hasRecord) {
    if (OrderViewPane* item = m_host ? m_host->browseItem() : nullptr) item->HasRecord = hasRecord;
}

void OrderListTab::clearItemIdCurr() {
    if (OrderViewPane* item = m_host ? m_host->browseItem() : nullptr) item->IDCurr.clear();
}

int OrderListTab::keyField() const {
    return m_rows ? m_rows->fieldIndex(QStringLiteral("order_no")) : -1;
}

void OrderListTab::setOrderToolStatus(ToolHost* host) {
    if (!host || !host->abMain()) throw AppError::objectNotSet();
    ActionBar* bar = host->abMain();
    const bool has = host->itemHasRecord();
    for (const char* key : {"miItemNew", "miItemNewCopy", "miItemModify", "miItemDelete", "miItemView"}) {
        const QString tool = QString::fromLatin1(key);
        if (!bar->hasTool(tool)) throw AppError(35601, QStringLiteral("Element not found: ") + tool);
        bar->setToolEnabled(tool, tool == QLatin1String("miItemNew") || has);
    }
}

void OrderListTab::RefreshList(bool blnReGet, ActionMode mode) {
    try {
        if (!m_host || !m_host->browseNav() || !m_host->browseItem()) throw AppError::objectNotSet();
        OrderNavigator* nav = m_host->browseNav();
        OrderViewPane* item = m_host->browseItem();
        tabMain->setCurrentIndex(0);

        // Binding the new rows already shows their first order, so the order to stand on after
        // a save is taken before.
        const QString wanted = item->IDCurr;
        const SqlText query = nav->QuerySql();
        // The rows are new: their first row loads the view pane even when it shows that order.
        m_shown.valid = false;
        m_count = modCommonDB::listTdg(this, tdgList, m_rows, query.text, blnReGet, true, query.params);
        tabMain->setTabText(0, resultList::caption(m_count));

        if (!m_rows || m_rows->rowCount() == 0) {
            item->setItem(QString());
            m_shown.valid = false;
        } else if (mode == ActionMode::Saved) {
            tdgList->setCurrentRow(resultList::rowOfKey(*m_rows, keyField(), wanted, Qt::CaseInsensitive));
        }
        // The grid keeps its row when the same rows are read again in place: the view pane
        // follows what that row now holds.
        if (m_rows && m_rows->rowCount() > 0 && !m_shown.valid) tdgList_RowColChange(tdgList->currentRow());
        setOrderToolStatus(m_host);
        getStat();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshList()"), e);
    }
}

void OrderListTab::SetStyle() {
    try {
        modCommon::setTabStyle(tabMain);
        // Every order row takes the back colour the stamp lists give to stamps not held.
        modCommon::setListLook(tdgList);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("setStyle()"), e);
    }
}

void OrderListTab::tdgList_RowColChange(int row) {
    try {
        resultList::showRowItem(m_shown, m_host, m_rows.get(), keyField(), row);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("tdgList_RowColChange()"), e);
    }
}
