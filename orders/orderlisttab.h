// The order list pane: the orders the navigator's current search finds, counted in its tab
// caption "查询结果(N)". It runs the navigator's query, loads the host's view pane with the
// current row's order, stands on the saved order after the order window saved one, and sets the
// host's item tools.
#pragma once

#include "app/browse/resultlist.h"
#include "app/ui/listfollow.h"

class OrderNavigator;
class TableChanges;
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
    // Follows what a commit wrote: the orders it touched (their own rows, their lines, the contacts
    // they name) are read again through the list's own query, the list keeping its current order
    // and its scroll, and the view pane shows its order again when that was touched. A notice that
    // names no rows (a rewrite of the file, too many rows) reads the list anew in place. Throws what
    // the engine throws.
    void followTables(const TableChanges& changes);
    // The list read anew through its query in its slices, on the order the view pane shows and at the
    // same scroll once that row is read again; the pane reads that order again.
    void readAgainInPlace();
    // The window's own save of orderNo (what it wrote: written) followed as any write is, the rows
    // in place and the list not read again, standing on the saved order (its first row when the
    // search does not list it).
    void followOwnSave(const QString& orderNo, const TableChanges& written);
    // After a delete the list stands on its first row.
    void standOnFirstRow();
    // The order list has no statistics.
    void getStat() {}
    void SetStyle();

    // The item tools of an order window: 新建 always; 类似新建, 修改, 删除 and 查看 while the list
    // has a current order. Throws for the caller's error tail when the host or a tool is missing.
    static void setOrderToolStatus(ToolHost* host);

private:
    void tdgList_RowColChange(int row) override;
    void setItemTools() override;
    int keyColumn() const;
    // The row of the order saved; -1 when the list does not show it.
    int savedOrderRow(const QString& orderNo) const;
    // What the one follow of a write is told of this list.
    void setUpFollow();
    // The orders a commit touched, as the list and its view pane read them and the notice names
    // them (pane: a write to a table only the pane reads whose rows name no order).
    listFollow::Touched touchedOrders(const TableChanges& changes);
    // The list has rows and a pane to follow orders in.
    bool canFollowOrders() const;
    // The view pane and the tools after the orders were followed.
    void showFollowed(const listFollow::Touched& touched, const listFollow::Outcome& outcome);

    listFollow::FollowedList m_follow;
    QString m_shownBefore; // the order the view pane showed before the follow
};
