#include "orders/orderlisttab.h"

#include "app/browse/resultlist.h"
#include "app/core/apperror.h"
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/core/tablechanges.h"
#include "app/db/connection.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listfollow.h"
#include "app/ui/listgrid.h"
#include "orders/core/orderviewdata.h"
#include "orders/ordernavigator.h"
#include "orders/orderviewpane.h"

#include <QScrollBar>
#include <QSet>
#include <QTabWidget>

namespace {

QString ctx(const char* procedure) {
    return QStringLiteral("OrderListTab.") + QLatin1String(procedure);
}

constexpr int kFirstRowsMost = 1200;

} // namespace

OrderListTab::OrderListTab(QWidget* parent) : ResultListOf(parent, resultList::caption(0)) {
    setObjectName(QStringLiteral("OrderListTab"));
    listFollow::keepRowsByKey(tdgList, QStringLiteral("order_no"), listFollow::KeyKind::Text);
    setUpFollow();
    // The orders of a search that are read within a few milliseconds come before it is shown, so
    // that a short list is painted once.
    tdgList->setFirstRowsMost(kFirstRowsMost);
    // A long list shows its first screen at once and reads the rest on the event loop; the
    // caption counts what has been read and settles on the whole count when the last row is in.
    connect(tdgList, &ListGrid::rowsComplete, this, [this] {
        m_count = m_rows ? m_rows->rowCount() : 0;
        tabMain->setTabText(0, resultList::caption(m_count, readFailed()));
    });
}

OrderListTab::~OrderListTab() = default;

void OrderListTab::Init(Host* frm) {
    m_host = frm;
    tabMain->setTabText(0, resultList::caption(0));
    modTrueDBGrid::setColumns(tdgList, *gxListColsOrder);
}

int OrderListTab::keyColumn() const {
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
        // After a save the list stands on the saved order once its row is read (the first row when
        // the list holds it no more), the rows before it coming in their slices.
        if (mode == ActionMode::Saved && !wanted.isEmpty())
            tdgList->standOnKeyInNextRows(QStringLiteral("order_no"), wanted, -1);
        const db::Recordset* before = m_rows.get();
        m_count = modCommonDB::listTdg(this, tdgList, m_rows, query.text, blnReGet, true, query.params, true);
        dropRowsOfFailedQuery(blnReGet, before);
        tabMain->setTabText(0, resultList::caption(m_count, readFailed()));

        standAfterRefresh(item, false, keyColumn(), wanted, Qt::CaseInsensitive);
        // The grid keeps its row when the same rows are read again in place: the view pane
        // follows what that row now holds (once it stands where it was asked to).
        if (m_rows && m_rows->rowCount() > 0 && !m_shown.valid && !tdgList->stillToStandOnKey())
            tdgList_RowColChange(tdgList->currentRow());
        setOrderToolStatus(m_host);
        getStat();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshList()"), e);
    }
}

void OrderListTab::setUpFollow() {
    m_follow.owner = this;
    m_follow.grid = tdgList;
    m_follow.keyField = QStringLiteral("order_no");
    m_follow.query = [this] { return m_host->browseNav()->QuerySql(); };
    m_follow.touched = [this](const TableChanges& changes) { return touchedOrders(changes); };
    m_follow.beforeFollow = [this](const listFollow::Touched&) {
        OrderViewPane* item = hostItem();
        m_shownBefore = item ? item->orderNo() : QString();
    };
    m_follow.stillListed = [this] { return m_rows && m_rows->isOpen() && hostItem(); };
    // The view pane then reads that order again.
    m_follow.standingKey = [this] { return hostItem()->orderNo(); };
    m_follow.readAnew = [this] { RefreshList(false, ActionMode::View); };
    m_follow.beforeRows = [this](const listFollow::Touched&) { return canFollowOrders(); };
    m_follow.afterRows = [this](const listFollow::Touched&, const listFollow::Outcome& outcome) {
        if (!outcome.any()) return;
        m_count = m_rows->rowCount();
        tabMain->setTabText(0, resultList::caption(m_count, readFailed()));
    };
    m_follow.showPane = [this](const listFollow::Touched& touched, const listFollow::Outcome& outcome) {
        showFollowed(touched, outcome);
    };
}

bool OrderListTab::canFollowOrders() const {
    return m_host && m_host->browseNav() && hostItem() && keyColumn() >= 0;
}

void OrderListTab::readAgainInPlace() {
    if (!hostItem()) return;
    listFollow::readAnewInPlace(m_follow);
}

void OrderListTab::followOwnSave(const QString& orderNo, const TableChanges& written) {
    OrderViewPane* item = hostItem();
    if (!item || !m_rows || !m_rows->isOpen() || keyColumn() < 0) {
        if (item) item->IDCurr = orderNo;
        RefreshList(true, ActionMode::Saved);
        return;
    }
    // Without the engine's notice (a window that does not follow them) the list follows the order
    // itself, as the notice would have.
    if (written.isEmpty()) {
        listFollow::Touched touched;
        touched.texts = QStringList{orderNo};
        listFollow::follow(m_follow, touched);
    } else {
        followTables(written);
    }
    if (m_rows->rowCount() == 0) return;
    int row = savedOrderRow(orderNo);
    // An order the search does not list: the list stands on its first row.
    if (row < 0) row = 0;
    if (row != tdgList->currentRow()) {
        tdgList->setCurrentRow(row); // its order comes to the view pane
    } else if (item->orderNo().compare(m_rows->text(row, keyColumn()), Qt::CaseInsensitive) != 0) {
        m_shown.valid = false;
        tdgList_RowColChange(row);
    }
    setOrderToolStatus(m_host);
}

int OrderListTab::savedOrderRow(const QString& orderNo) const {
    // The rows shown are found by the list's row index, under the number as saved or, the number
    // comparing without case, as the file spells it.
    int row = listFollow::rowOfText(tdgList, QStringLiteral("order_no"), orderNo);
    if (row < 0) {
        const QString stored = modCommonDB::gConn()
                                   .scalar(QStringLiteral("SELECT order_no FROM tOrder WHERE order_no=?"), {orderNo})
                                   .toString();
        if (!stored.isEmpty() && stored != orderNo)
            row = listFollow::rowOfText(tdgList, QStringLiteral("order_no"), stored);
    }
    // Rows read but not shown yet (a slice on its way in) are looked at one by one.
    for (int r = tdgList->rowCount(); r < m_rows->rowCount() && row < 0; ++r)
        if (m_rows->text(r, keyColumn()).compare(orderNo, Qt::CaseInsensitive) == 0) row = r;
    return row;
}

void OrderListTab::standOnFirstRow() {
    if (!m_rows || m_rows->rowCount() == 0) return;
    tdgList->setCurrentRow(0);
    tdgList->scrollToTop();
}

void OrderListTab::followTables(const TableChanges& changes) {
    listFollow::follow(m_follow, changes);
}

listFollow::Touched OrderListTab::touchedOrders(const TableChanges& changes) {
    listFollow::Touched touched;
    if (changes.isEmpty()) return touched;
    db::Connection& conn = modCommonDB::gConn();
    OrderNavigator* nav = m_host ? m_host->browseNav() : nullptr;
    // What the list's own query and its view pane read, as the engine names them.
    const QStringList listReads = nav ? conn.tablesRead(nav->QuerySql().text) : QStringList();
    QSet<QString> paneReads;
    for (const QString& read : orderView::paneReads())
        for (const QString& table : conn.tablesRead(read))
            paneReads.insert(table);

    // The orders the notice names for the rows written (the numbers they hold and held: a number
    // changed, a row gone), whatever is shown now. A write to a table only the pane reads that
    // names no order (the stamps beside the lines) has the pane read its order again.
    const QString orderTable = QStringLiteral("tOrder");
    bool all = changes.everything();
    bool paneAnyway = false;
    QSet<QString> orders;
    for (const QString& table : changes.tables()) {
        if (all) break;
        const bool own = table.compare(orderTable, Qt::CaseInsensitive) == 0;
        const bool inList = listReads.contains(table), inPane = paneReads.contains(table);
        if (!own && !inList && !inPane) continue;
        const TableChanges::Named* named = changes.named(table, TableChanges::Record::Order);
        if (changes.allRowsOf(table) || (named && named->all)) {
            all = true;
            break;
        }
        if (named) {
            orders.unite(named->numbers);
            continue;
        }
        if (inList) {
            all = true; // names shown beside every row
            break;
        }
        paneAnyway = true;
    }
    if (all) {
        touched.all = m_rows != nullptr;
        return touched;
    }
    if (!m_rows || !nav) return touched;
    if (orders.size() > TableChanges::kMostRowsNamed) {
        touched.all = true;
        return touched;
    }
    touched.texts = QStringList(orders.cbegin(), orders.cend());
    touched.pane = paneAnyway;
    return touched;
}

void OrderListTab::showFollowed(const listFollow::Touched& touched, const listFollow::Outcome& outcome) {
    OrderViewPane* item = hostItem();
    if (!canFollowOrders()) return;
    const QString shown = m_shownBefore;
    if (m_rows->rowCount() == 0) {
        if (!shown.isEmpty()) item->setItem(QString());
        item->HasRecord = false;
        m_shown.valid = false;
    } else {
        item->HasRecord = true;
        // The order still current shows what it holds now when it, its lines or its contact were
        // written; one that left was followed by the row that took its place (the grid announced it).
        const int row = tdgList->currentRow();
        if (!shown.isEmpty() && row >= 0 && m_rows->text(row, keyColumn()).compare(shown, Qt::CaseInsensitive) == 0 &&
            (outcome.currentChanged || touched.pane || touched.texts.contains(shown, Qt::CaseInsensitive)))
            item->setItem(shown);
    }
    setOrderToolStatus(m_host);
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

void OrderListTab::setItemTools() {
    setOrderToolStatus(m_host);
}

void OrderListTab::tdgList_RowColChange(int row) {
    try {
        resultList::showRowItem(m_shown, m_host, m_rows.get(), keyColumn(), row);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("tdgList_RowColChange()"), e);
    }
}
