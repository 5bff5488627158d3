// The order management window "<class name>管理": a child window of the main window for the
// orders of one class, 现款采购 (1010) or 现款销售 (2010). The order navigator on the left, the
// order list above and the read-only view pane below on the right, and a tool bar of item, print,
// refresh and close tools. The main window keeps at most one per class; both may be open.
#pragma once

#include "app/browse/browsewindow.h"
#include "app/core/tablechanges.h"
#include "orders/orderlisttab.h"
#include "orders/ordernavigator.h"
#include "orders/orderviewpane.h"

#include <QPointer>
#include <QWidget>

class AppEvents;

class frmOrder : public QWidget, public BrowseWindow<OrderNavigator, OrderListTab, OrderViewPane> {
    Q_OBJECT
public:
    // Builds the window for its class and runs the first search: the class's orders from the
    // first day of this month to today.
    explicit frmOrder(qint32 orderClassCode, QWidget* parent = nullptr);
    ~frmOrder() override;

    // The registry key of the window of a class, one per class.
    static QString childKey(qint32 orderClassCode);

    qint32 orderClassCode() const { return m_orderClass; }

    // The order window in its modes, on the order the view pane shows; after a save the list is
    // read again and stands on the saved order.
    void ItemNew();
    void ItemNewCopy();
    void ItemModify();
    void ItemView();
    // Deletes the order the view pane shows after the checks and the question: its copies go
    // back (purchase) or come back (sale) in the same transaction.
    void ItemDelete();

    // The notices of the run: the list follows the orders, lines and contacts written anywhere
    // (by the engine's notices), keeping its place; what the order window opened from here writes
    // is followed once it closes.
    void setAppEvents(AppEvents* events);

    // The tool bar's click, by the tool's key.
    void abMain_ToolClick(const QString& key);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void printList();
    void openOrderWindow(ActionMode mode, const QString& orderNo, const char* context);
    bool deleteOrder(const QString& orderNo);

    qint32 m_orderClass = 0;
    bool m_writing = false;      // the window's own write, which it follows itself
    TableChanges m_whileWriting; // what was written while an order window opened from here was open
    QPointer<AppEvents> m_events;
};
