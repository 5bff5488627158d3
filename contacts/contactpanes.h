// The three contact panes of a browse window and its tools: the contact navigator on the left,
// the contact list above the read-only contact pane on the right, built, loaded and run the one
// way the contact window and the contact picker share.
#pragma once

#include "app/browse/browsewindow.h"
#include "contacts/contactitemtab.h"
#include "contacts/contactlisttab.h"
#include "contacts/contactnavigator.h"
#include "contacts/frmcontactitem.h"

class AppEvents;

class ContactPanes : public BrowseWindow<ContactNavigator, ContactListTab, ContactItemTab> {
public:
    // The notices of the run: the navigator follows other windows' class changes and tells of
    // its own; the contact pane shows the contact's orders again after orders were written.
    void setAppEvents(AppEvents* events);

protected:
    // Builds the panes and the tool bar in window, 新建类别 to 关闭 with 选择 among them; a save
    // or delete in the pane refreshes the list.
    void buildPanes(QWidget* window);
    // The window's load: the tool bar over the panes (选择 hidden), the caption "联系人", the
    // class and item tools off but 新建类别, the panes started and styled, the navigator's width
    // from the settings. Errors are reported under the window's name.
    void loadPanes();
    // The navigator's width back into the settings, once.
    void storeNavWidth();
    // Runs the tool of that key over the panes: the frame's tools, the item tools (the contact
    // dialog in its three modes, the delete) and the two print tools. False for a key it does not
    // run (关闭, 选择), which the window runs itself.
    bool runContactTool(const QString& key);

private:
    // The contact list print-out of the navigator's current query; with an empty list the
    // warning "暂无可打印数据!" instead.
    void printList();
};
