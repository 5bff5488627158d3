// The order navigator: the left pane of an order management window. One tab, 搜索, with the
// keyword, the order-date range and the ordering; no class tree and no class commands, since
// every list of the window is limited to the window's order class. It owns its host's list query
// (see OrderListQuery) and asks the host's list pane to run it after every search.
#pragma once

#include "app/browse/classnavigator.h"
#include "orders/core/orderquery.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QScrollArea;

class OrderNavigator : public QueryNavigator<OrderListQuery> {
    Q_OBJECT
public:
    explicit OrderNavigator(QWidget* parent = nullptr);

    // Once, from the host's load, with the window's order class; errors reach the host. The list
    // stays empty until the first Search.
    void Init(NavigatorHost* frm, qint32 orderClassCode);
    qint32 orderClassCode() const { return m_orderClass; }

    QString QuerySqlWhereFix() const { return OrderListQuery::QuerySqlWhereFix(); }

    // Runs the search with the conditions as they stand; the argument is not used.
    void Search(const QString& searchString = QString());
    // The sort clause of the lists; a field the column settings no longer offer orders by the key.
    QString GetOrderBy() override;

    // No class commands in an order window.
    void ClassDelete() override {}

    // --- Controls ------------------------------------------------------------------------------
    QScrollArea* ceSearch = nullptr;
    QCheckBox* chkOrderDate = nullptr;
    QWidget* picSearchOrderDate = nullptr;
    QDateEdit* dtpOrderDateBegin = nullptr;
    QDateEdit* dtpOrderDateEnd = nullptr;

    // The handlers, public so that tests drive them as a click would.
    void cmdSearch_Click() override;
    void chkOrderDate_Click();

private:
    void buildSearchFace();
    void initSearchFace();
    void initCombo();
    QString nodeKey(const QTreeWidgetItem*) const override { return QString(); }
    QVariant nodeTag(const QTreeWidgetItem*) const override { return QVariant(); }

    qint32 m_orderClass = 0;
};
