// The order list pane: the orders the navigator's current search finds, counted in its tab
// caption "查询结果(N)". It runs the navigator's query, loads the host's view pane with the
// current row's order, stands on the saved order after the order window saved one, and sets the
// host's item tools.
#pragma once

#include "app/browse/browsehost.h"
#include "app/browse/resultlist.h"
#include "app/ui/listgrid.h"
#include "app/ui/listtdg.h"

#include <QWidget>
#include <memory>

class OrderNavigator;
class OrderViewPane;
class QTabWidget;

class OrderListTab : public QWidget, public ListPane, private ListHost {
    Q_OBJECT
public:
    using Host = BrowseHostOf<OrderNavigator, OrderViewPane>;

    explicit OrderListTab(QWidget* parent = nullptr);
    ~OrderListTab() override;

    // Once, from the host's load. Errors reach the host.
    void Init(Host* frm);
    // reGet false runs the query last bound again. After a save (ActionMode::Saved) the list
    // stands on the view pane's IDCurr when it is listed.
    void RefreshList(bool blnReGet, ActionMode mode) override;
    // The order list has no statistics.
    void getStat() {}
    void SetStyle();

    int CurrTab() const;
    void setCurrTab(int tab);

    // The item tools of an order window: 新建 always; 类似新建, 修改, 删除 and 查看 while the list
    // has a current order. Throws for the caller's error tail when the host or a tool is missing.
    static void setOrderToolStatus(ToolHost* host);

    qint32 RecordCount() const { return m_count; }
    std::shared_ptr<db::Recordset> rows() const { return m_rows; }

    QTabWidget* tabMain = nullptr;
    ListGrid* tdgList = nullptr;

signals:
    void ListDblClick();

private:
    void setItemHasRecord(bool hasRecord) override;
    void clearItemIdCurr() override;
    void tdgList_RowColChange(int row);
    int keyField() const;

    Host* m_host = nullptr;
    std::shared_ptr<db::Recordset> m_rows;
    qint32 m_count = 0;
    // The order shown in the view pane.
    resultList::ShownKey m_shown;
};
