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

// The order numbers a list shows, by the rowid of their order, so that an order a write deletes or
// renumbers, which the engine names by its rowid, is found in the list by the number it was listed
// under. Nothing is read before a write names orders: the rows listed until then are looked up by
// their numbers at that write (a number no order holds any more is one that write deleted or
// renamed), and after it only the rows listed since and the orders each write names.
class ListedOrderKeys {
public:
    // The numbers the orders of these rowids (of the class) were listed under and hold now, rows
    // being the list's rows before it follows the write and keyCol their numbers' column; with them
    // the listed numbers no order holds any more. Throws what the engine throws.
    QStringList keysOf(db::Connection& conn, const db::Recordset& rows, int keyCol, const QList<qint64>& rowids,
                       const SqlText& ofClass);
    // The list followed the write: the rows it holds are those known, and the orders named.
    void followed(const db::Recordset& rows);
    // Rows looked up by their numbers so far (a test's view).
    static quint64 rowsLookedUp();

private:
    quint64 m_fill = 0; // the list's filling the keys belong to
    int m_known = 0;    // the list's rows, from the first, whose orders are known
    QHash<qint64, QString> m_keyOf;
};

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
    int keyField() const;
    // What the one follow of a write is told of this list.
    void setUpFollow();
    // The orders a commit touched, as the list and its view pane read them (pane: a write only the
    // pane reads, or a row gone from a table holding order numbers that only the pane reads); the
    // order numbers the written rows hold are noted whatever is shown.
    listFollow::Touched touchedOrders(const TableChanges& changes);
    // The list has rows and a pane to follow orders in.
    bool canFollowOrders() const;
    // The view pane and the tools after the orders were followed.
    void showFollowed(const listFollow::Touched& touched, const listFollow::Outcome& outcome);

    // The listed orders' numbers by rowid, learnt when a write first names orders.
    ListedOrderKeys m_orderKeys;
    listFollow::FollowedList m_follow;
    QString m_shownBefore; // the order the view pane showed before the follow
};
