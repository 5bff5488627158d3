// The order list pane: the orders the navigator's current search finds, counted in its tab
// caption "查询结果(N)". It runs the navigator's query, loads the host's view pane with the
// current row's order, stands on the saved order after the order window saved one, and sets the
// host's item tools.
#pragma once

#include "app/browse/resultlist.h"

class OrderNavigator;
class OrderViewPane;
class ToolHost;

class OrderListTab : public ResultListOf<OrderNavigator, OrderViewPane> {
    Q_OBJECT
public:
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

    // The item tools of an order window: 新建 always; 类似新建, 修改, 删除 and 查看 while the list
    // has a current order. Throws for the caller's error tail when the host or a tool is missing.
    static void setOrderToolStatus(ToolHost* host);

private:
    void tdgList_RowColChange(int row) override;
    int keyField() const;
};
