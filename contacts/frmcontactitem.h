// The contact dialog "联系人": one contact entered, copied or changed in an editable contact pane,
// with its picture tools and the tick box "新建时沿用当前数据". A contact browse window (the
// contact window or the picker) creates one for each use, calls Init with itself and a mode, and
// shows it modal; after each save the dialog makes the saved contact the host's current one and
// refreshes the host's list.
#pragma once

#include "app/browse/itemdialog.h"

class ContactItemTab;
class ContactNavigator;

// A window that holds the three contact panes: the contact window and the contact picker.
using ContactBrowseHost = BrowseHostOf<ContactNavigator, ContactItemTab>;

class frmContactItem : public PaneDialog<ContactNavigator, ContactItemTab> {
    Q_OBJECT
public:
    explicit frmContactItem(QWidget* parent = nullptr);
    ~frmContactItem() override;
};

// The item commands of a contact browse window: a new contact dialog over the host in the mode
// (new, copy or change), shown modal over parent and released when it closes. A failure of its
// set-up is reported under context and no dialog is shown.
void showContactDialog(ContactBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context);
