// The frame the batch price window and the opening-stock window share: the stamp navigator on
// the left in the window's mode, the editable grid pane on the right, no tool bar and no item
// pane. Closing the window writes the row still being edited.
#pragma once

#include "app/browse/browsehost.h"
#include "stamps/batchlistpane.h"
#include "stamps/stampnavigator.h"

#include <QPointer>
#include <QWidget>

class AppEvents;
class QSplitter;

class BatchGridWindow : public QWidget, public NavigatorHost {
    Q_OBJECT
public:
    StampNavigator* mixNav = nullptr;
    BatchListPane* mixList = nullptr;
    QSplitter* ceMain = nullptr;

    void SetStyle();
    // The notices of the run, for the navigator and the grid.
    void setAppEvents(AppEvents* events);
    ListPane* navigatorList() override { return mixList; }

protected:
    // The pane is made by the window; the load runs at the end of the subclass's constructor.
    BatchGridWindow(const QString& name, const QString& functionCode, QWidget* parent);
    void setPane(BatchListPane* pane);
    void Form_Load(const QString& caption);
    void closeEvent(QCloseEvent* e) override;
    QString ctx(const char* procedure) const;

private:
    QString m_name;
    QString m_functionCode;
    bool m_unloaded = false;
    QPointer<AppEvents> m_events;
};
