/*
 * Builds the search pane of an order window on the QueryNavigator base, then keeps the window's
 * list query in step with it. The constructor lays out the tab panel, hides the class tree and
 * adds one search tab with the keyword, an order-date range and the ordering. Init stores the host
 * and the order class, sets the default dates and fills the ordering lists before binding the
 * query to the order columns. Each search gathers the controls and the order class into
 * conditions, stores the built where clause in the query and asks the host's list to refresh.
 */
#include "orders/ordernavigator.h"

#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One set of reader, storer and clause builder, shared by the filling of the ordering lists and by
// GetOrderBy, so the sort offered and the sort applied come from the same kept choice.
const KeptOrdering kKeptOrdering{&OrderQuery::readSavedOrder, &OrderQuery::storeOrder, &OrderQuery::orderByClause};

QString ctx(const char* procedure) {
    return QStringLiteral("OrderNavigator.") + QLatin1String(procedure);
}

} // namespace

OrderNavigator::OrderNavigator(QWidget* parent) : QueryNavigator(parent) {
    setObjectName(QStringLiteral("OrderNavigator"));
    buildTabPanel();
    // Orders have no class tree to choose from.
    treClass->hide();
    buildSearchFace();
    tabMain->addTab(ceSearch, QStringLiteral("搜索"));
}

void OrderNavigator::buildSearchFace() {
    const SearchHead head = buildSearchHead();
    ceSearch = head.area;

    chkOrderDate =
        addDateCriterion(head, QStringLiteral("凭证日期:"), picSearchOrderDate, dtpOrderDateBegin, dtpOrderDateEnd);
    chkOrderDate->setObjectName(QStringLiteral("chkOrderDate"));
    picSearchOrderDate->setObjectName(QStringLiteral("picSearchOrderDate"));
    buildSearchTail(head, true);

    // clicked fires only on a user's click, not on setChecked, so code that checks the box calls
    // the handler itself.
    connect(chkOrderDate, &QCheckBox::clicked, this, [this] { chkOrderDate_Click(); });
}

// --- Initialisation --------------------------------------------------------------------------

void OrderNavigator::Init(NavigatorHost* frm, qint32 orderClassCode) {
    m_host = frm;
    m_orderClass = orderClassCode;
    initSearchFace();
    initCombo();
    m_query.Init(*gxListColsOrder);
}

void OrderNavigator::initSearchFace() {
    try {
        // The date filter starts on, from the first day of this month to today; the handler is
        // called by hand because setChecked emits no clicked.
        chkOrderDate->setChecked(true);
        chkOrderDate_Click();
        dtpOrderDateBegin->setDate(modCommon::getFirstDayOfMonth());
        dtpOrderDateEnd->setDate(QDate::currentDate());
    } catch (const std::exception& e) {
        // Logged only, so a failure here does not stop Init from going on to the combos and the
        // query.
        modCommon::logError(ctx("initSearchFace()"), e);
    }
}

void OrderNavigator::initCombo() {
    try {
        fillKeptOrderLists(*gxListColsOrder, kKeptOrdering);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("initCombo()"), e);
    }
}

// --- Query -----------------------------------------------------------------------------------

QString OrderNavigator::GetOrderBy() {
    return keptOrderByOrNone(kKeptOrdering);
}

// --- Search face -----------------------------------------------------------------------------

void OrderNavigator::chkOrderDate_Click() {
    try {
        picSearchOrderDate->setVisible(chkOrderDate->isChecked());
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("chkOrderDate_Click()"), e);
    }
}

void OrderNavigator::Search(const QString&) {
    cmdSearch_Click();
}

void OrderNavigator::cmdSearch_Click() {
    try {
        OrderQuery::SearchConditions s;
        s.orderClass = m_orderClass;
        s.keyword = txtText->text();
        s.fuzzy = chkText->isChecked();
        s.byDate = chkOrderDate->isChecked();
        s.dateBegin = dtpOrderDateBegin->date();
        s.dateEnd = dtpOrderDateEnd->date();
        // Only the where option is replaced; the order class goes into every search, so the list
        // never shows orders of another class.
        m_query.QuerySqlWhereOption = OrderQuery::buildSearchCondition(s);
        refreshHostList();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("cmdSearch_Click()"), e);
    }
}
