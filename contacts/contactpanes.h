// The three contact panes of a browse window and its tool bar: the navigator on the left, the
// list above the read-only contact pane on the right, wired, loaded and styled the one way the
// contact window and the contact picker share.
#pragma once

#include "contacts/contactitemtab.h"
#include "contacts/contactlisttab.h"
#include "contacts/contactnavigator.h"
#include "contacts/frmcontactitem.h"

class ActionBar;
class AppEvents;
class QSplitter;
class QWidget;

class ContactPanes : public ContactBrowseHost {
public:
    ContactNavigator* mixNav = nullptr;
    ContactListTab* mixList = nullptr;
    ContactItemTab* mixItem = nullptr;
    QSplitter* ceMain = nullptr;

    // The navigator's, the list's and the item pane's looks, in this order.
    void SetStyle();
    // The notices of the run: the navigator follows other windows' class changes and tells of
    // its own; the contact pane shows the contact's orders again after orders were written.
    void setAppEvents(AppEvents* events);

    // BrowseHostOf
    ActionBar* abMain() override { return m_abMain; }
    ContactNavigator* browseNav() override { return mixNav; }
    ContactItemTab* browseItem() override { return mixItem; }
    ListPane* navigatorList() override { return mixList; }

protected:
    // Builds the panes and the tool bar in window; a save or delete in the pane refreshes the
    // list.
    void buildPanes(QWidget* window);
    // The window's load: the tool bar over the panes (选择 hidden), the caption "联系人", the
    // class and item tools off but 新建类别, the panes started and styled, the navigator's width
    // from the settings. Errors are reported under the window's name.
    void loadPanes();
    // The navigator's width back into the settings, once.
    void storeNavWidth();

    ActionBar* m_abMain = nullptr;

private:
    QWidget* m_window = nullptr;
    bool m_widthStored = false;
};
