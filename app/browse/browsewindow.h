// The shell of a three-pane browse window (the stamp window and picker, the contact window and
// picker, the order windows): the navigator, the list and the item pane in their frame, the tool
// bar over them, the panes' looks, the navigator's width kept in the settings, and the tools every
// such window runs alike. The window (a child window or a modal picker) derives from its widget
// class and from this, builds the frame in its constructor and loads it once.
#pragma once

#include "app/browse/browsehost.h"
#include "app/browse/classtools.h"
#include "app/browse/navwidth.h"
#include "app/browse/threepanes.h"
#include "app/core/appevents.h"

#include <QObject>
#include <QPointer>
#include <QSplitter>
#include <QString>
#include <QTreeWidget>
#include <QWidget>
#include <exception>
#include <functional>
#include <initializer_list>

class ActionBar;
class ListGrid;
class QAbstractItemView;

namespace browseWindow {

// The tool bar of window, of the fragments in this order; placed by place().
ActionBar* makeToolBar(QWidget* window, std::initializer_list<ToolFragment> tools);
// The tool bar over the frame; the item tools act on the rows of list, the class tools on the
// nodes of classTree (each view's context menu offers its tools).
void place(ActionBar* bar, QWidget* window, QSplitter* frame, ListGrid* list, QAbstractItemView* classTree);
// Reports the error under "<window's name>.<procedure>".
void report(const QWidget* window, const char* procedure, const std::exception& e);
// The print tools' check: true when the list has a record; otherwise the warning "暂无可打印数据!".
bool printable(bool hasRecord);
// The tool 关闭 of a child window: the MDI sub-window holding it closes, or the window alone.
void closeChild(QWidget* window);

} // namespace browseWindow

template <class Nav, class List, class Item> class BrowseWindow : public BrowseHostOf<Nav, Item> {
public:
    Nav* mixNav = nullptr;
    List* mixList = nullptr;
    Item* mixItem = nullptr;
    QSplitter* ceMain = nullptr;

    // The navigator's, the list's and the item pane's looks, in this order; also called by the
    // appearance editor while the window is open.
    void SetStyle() {
        try {
            mixNav->SetStyle();
            mixList->SetStyle();
            mixItem->SetStyle();
        } catch (const std::exception& e) {
            browseWindow::report(m_window, "SetStyle()", e);
        }
    }

    // BrowseHostOf
    ActionBar* abMain() override { return m_abMain; }
    Nav* browseNav() override { return mixNav; }
    Item* browseItem() override { return mixItem; }
    ListPane* navigatorList() override { return mixList; }

protected:
    // Builds the three panes in window and its tool bar of the tool fragments.
    void buildFrame(QWidget* window, std::initializer_list<ToolFragment> tools) {
        m_window = window;
        ceMain = threePanes::build(
                     window, [this](QSplitter* s) { return mixNav = new Nav(s); },
                     [this](QSplitter* s) { return mixList = new List(s); },
                     [this](QSplitter* s) { return mixItem = new Item(s); })
                     .main;
        m_abMain = browseWindow::makeToolBar(window, tools);
        // The tools follow the record the item pane holds: a read that failed leaves none to
        // change or delete, whichever row the list stands on.
        QObject::connect(mixItem, &Item::ItemShownChange, window, [this] { mixList->itemShownChange(); });
    }

    // A save or delete in the item pane reaches the list, which follows the rows written without
    // reading itself again (RefreshList with reGet false).
    void listFollowsItem() {
        QObject::connect(mixItem, &Item::ItemChange, m_window,
                         [this](bool reGet, ActionMode actionMode) { mixList->RefreshList(reGet, actionMode); });
    }

    // The window's load: the tool bar over the panes; start, the window's own steps (its caption,
    // its tool states, the panes started); the panes' looks and the navigator at the width kept.
    // Errors are reported under the window's name.
    void loadFrame(qint32 navWidthTwips, const std::function<void()>& start) {
        try {
            browseWindow::place(m_abMain, m_window, ceMain, mixList->tdgList, mixNav->treClass);
            start();
            SetStyle();
            navWidth::apply(ceMain, navWidthTwips);
        } catch (const std::exception& e) {
            browseWindow::report(m_window, "Form_Load()", e);
        }
    }

    // The navigator's width back into widthTwips, once: the close and the end both come here.
    void storeNavWidth(qint32& widthTwips) {
        if (m_widthStored) return;
        m_widthStored = true;
        try {
            widthTwips = navWidth::taken(ceMain, widthTwips);
        } catch (const std::exception& e) {
            browseWindow::report(m_window, "Form_Unload()", e);
        }
    }

    // The tools every browse window runs alike: 刷新 reads the list anew, the class tools go to
    // the navigator. False for any other key, which the window runs itself.
    bool runFrameTool(const QString& key) {
        if (key == QLatin1String("miFind"))
            mixList->RefreshList(true, ActionMode::View);
        else if (!classTools::run(mixNav, key))
            return false;
        return true;
    }

    // True when the list has a record to print; otherwise the warning "暂无可打印数据!".
    bool hasRecordToPrint() const { return browseWindow::printable(mixItem->HasRecord); }

    // The notices of the run the panes follow, kept so that the window stops following them
    // when it closes (forgetNotices, from its close).
    void keepNotices(AppEvents* events) { m_notices = events; }
    void forgetNotices() {
        if (m_notices) m_notices->forget(m_window);
    }

    // The window the frame is built in; its name heads the errors reported.
    QWidget* window() const { return m_window; }
    QString context(const char* procedure) const {
        return m_window->objectName() + QLatin1Char('.') + QLatin1String(procedure);
    }

    ActionBar* m_abMain = nullptr;

private:
    QWidget* m_window = nullptr;
    bool m_widthStored = false;
    QPointer<AppEvents> m_notices;
};
