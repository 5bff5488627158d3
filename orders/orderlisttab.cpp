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
    if (m_host && m_host->browseNav())
        m_orderKeys = std::make_unique<listFollow::RowKeys>(
            QStringLiteral("tOrder"), QStringLiteral("order_no"),
            SqlText(QStringLiteral("order_class_code=?"), {m_host->browseNav()->orderClassCode()}));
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
        // After a save the list stands on the saved order once its row is read (the first row when
        // the list holds it no more), the rows before it coming in their slices.
        if (mode == ActionMode::Saved && !wanted.isEmpty())
            tdgList->standOnceRead(QStringLiteral("order_no"), wanted, -1);
        const db::Recordset* before = m_rows.get();
        m_count = modCommonDB::listTdg(this, tdgList, m_rows, query.text, blnReGet, true, query.params, true);
        dropRowsOfFailedQuery(blnReGet, before);
        tabMain->setTabText(0, resultList::caption(m_count, readFailed()));
        // Once the orders are listed, a later delete is found by the number its row had.
        if (m_orderKeys && !m_orderKeys->isRead()) m_orderKeys->read(modCommonDB::gConn());

        standAfterRefresh(item, false, keyField(), wanted, Qt::CaseInsensitive);
        // The grid keeps its row when the same rows are read again in place: the view pane
        // follows what that row now holds (once it stands where it was asked to).
        if (m_rows && m_rows->rowCount() > 0 && !m_shown.valid && !tdgList->standing())
            tdgList_RowColChange(tdgList->currentRow());
        setOrderToolStatus(m_host);
        getStat();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshList()"), e);
    }
}

void OrderListTab::readAgainInPlace() {
    OrderViewPane* item = hostItem();
    if (!item) return;
    // Read anew in its slices, standing on the same order at the same scroll once its row has been
    // read again; the view pane then shows what it holds now.
    const QString shown = item->orderNo();
    if (!shown.isEmpty())
        tdgList->standOnceRead(QStringLiteral("order_no"), shown, tdgList->verticalScrollBar()->value());
    RefreshList(false, ActionMode::View);
}

void OrderListTab::readAnewInTurn() {
    // Its first rows wait for a turn of their own, as every other list's the notice reads anew.
    ListGrid::readAnewInTurn(this, [this] {
        if (m_rows && m_rows->isOpen()) readAgainInPlace();
    });
}

void OrderListTab::followOwnSave(const QString& orderNo, const TableChanges& written) {
    OrderViewPane* item = hostItem();
    if (!item || !m_rows || !m_rows->isOpen() || keyField() < 0) {
        if (item) item->IDCurr = orderNo;
        RefreshList(true, ActionMode::Saved);
        return;
    }
    // Without the engine's notice (a window that does not follow them) the list follows the order
    // itself, as the notice would have.
    if (written.isEmpty())
        followOrders({orderNo}, false);
    else
        followTables(written);
    if (m_rows->rowCount() == 0) return;
    int row = -1;
    for (int r = 0; r < m_rows->rowCount() && row < 0; ++r)
        if (m_rows->text(r, keyField()).compare(orderNo, Qt::CaseInsensitive) == 0) row = r;
    // An order the search does not list: the list stands on its first row.
    if (row < 0) row = 0;
    if (row != tdgList->currentRow()) {
        tdgList->setCurrentRow(row); // its order comes to the view pane
    } else if (item->orderNo().compare(m_rows->text(row, keyField()), Qt::CaseInsensitive) != 0) {
        m_shown.valid = false;
        tdgList_RowColChange(row);
    }
    setOrderToolStatus(m_host);
}

void OrderListTab::standOnFirstRow() {
    if (!m_rows || m_rows->rowCount() == 0) return;
    tdgList->setCurrentRow(0);
    tdgList->scrollToTop();
}

void OrderListTab::followTables(const TableChanges& changes, bool show) {
    if (changes.isEmpty()) return;
    db::Connection& conn = modCommonDB::gConn();
    const QString orderTable = QStringLiteral("tOrder"), orderKey = QStringLiteral("order_no");
    OrderNavigator* nav = m_host ? m_host->browseNav() : nullptr;
    // What the list's own query and its view pane read, as the engine names them.
    const QStringList listReads = nav ? conn.tablesRead(nav->QuerySql().text) : QStringList();
    QSet<QString> paneReads;
    for (const QString& read : orderView::paneReads())
        for (const QString& table : conn.tablesRead(read))
            paneReads.insert(table);

    // The orders' own rows: the numbers they hold and held (a number changed, a row gone), kept
    // whatever is shown now.
    bool all = changes.everything() || changes.allRowsOf(orderTable);
    QSet<QString> orders;
    if (m_orderKeys && !all)
        for (const QString& o : m_orderKeys->keysOf(conn, changes.rowsOf(orderTable)))
            orders.insert(o);
    const SqlText ofClass(QStringLiteral("order_class_code=?"), {nav ? nav->orderClassCode() : QVariant()});
    // A row gone from a table holding the order's number names no order any more: the list is read
    // again where it reads that table, and where only the pane reads it (a line) the pane reads its
    // order again all the same; so it does after a write to another table only the pane reads (the
    // stamps beside the lines).
    bool paneAnyway = false;
    for (const QString& table : changes.tables()) {
        if (all) break;
        const bool inList = listReads.contains(table), inPane = paneReads.contains(table);
        if (table.compare(orderTable, Qt::CaseInsensitive) == 0 || (!inList && !inPane)) continue;
        if (changes.allRowsOf(table)) {
            all = true;
            break;
        }
        const QList<qint64> rowids = changes.rowsOf(table);
        if (!conn.schemaColumn(table, orderKey).isEmpty()) {
            bool gone = false;
            for (const QString& o :
                 listFollow::columnOfRows(conn, table, orderKey, QStringLiteral("rowid"), rowids, {}, &gone))
                orders.insert(o);
            if (gone && inList) {
                all = true; // a row gone names no order: whichever it held may show it no more
                break;
            }
            paneAnyway = paneAnyway || gone;
            continue;
        }
        // A table the orders refer to (their contact): the orders of this class referring to it.
        bool referred = false;
        for (const QString& o :
             listFollow::keysReferring(conn, orderTable, orderKey, table, rowids, &referred, ofClass))
            orders.insert(o);
        if (referred) continue;
        if (inList) {
            all = true; // names shown beside every row
            break;
        }
        paneAnyway = true;
    }
    if (all) {
        if (m_orderKeys && m_orderKeys->isRead()) m_orderKeys->read(conn);
        if (show && m_rows) readAnewInTurn();
        return;
    }
    if (!show || !m_rows || !nav) return;
    if (orders.isEmpty() && !paneAnyway) return;
    if (orders.size() > TableChanges::kMostRowsNamed) {
        readAnewInTurn();
        return;
    }
    followOrders(QStringList(orders.cbegin(), orders.cend()), paneAnyway);
}

void OrderListTab::followOrders(const QStringList& orders, bool linesGone) {
    OrderNavigator* nav = m_host->browseNav();
    OrderViewPane* item = hostItem();
    if (!nav || !item || keyField() < 0) return;
    const QString shown = item->orderNo();
    const listFollow::Outcome outcome =
        listFollow::followKeys(tdgList, modCommonDB::gConn(), nav->QuerySql(), QStringLiteral("order_no"), orders);
    if (outcome.any()) {
        m_count = m_rows->rowCount();
        tabMain->setTabText(0, resultList::caption(m_count, readFailed()));
    }
    if (m_rows->rowCount() == 0) {
        if (!shown.isEmpty()) item->setItem(QString());
        item->HasRecord = false;
        m_shown.valid = false;
    } else {
        item->HasRecord = true;
        // The order still current shows what it holds now when it, its lines or its contact were
        // written; one that left was followed by the row that took its place (the grid announced it).
        const int row = tdgList->currentRow();
        if (!shown.isEmpty() && row >= 0 && m_rows->text(row, keyField()).compare(shown, Qt::CaseInsensitive) == 0 &&
            (outcome.currentChanged || linesGone || orders.contains(shown, Qt::CaseInsensitive)))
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
        resultList::showRowItem(m_shown, m_host, m_rows.get(), keyField(), row);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("tdgList_RowColChange()"), e);
    }
}
