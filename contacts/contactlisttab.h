// The contact list pane: the contacts the navigator's current choice finds, counted in its tab
// caption "查询结果(N)". It runs the navigator's query, loads the host's item pane with the
// current row's contact, finds the saved contact again after a save and sets the host's tools.
//
// The list is read once per refresh into a client-side recordset; the grid reads its cells
// straight from it by row.
#pragma once

#include "app/browse/resultlist.h"

class ContactItemTab;
class ContactNavigator;

class ContactListTab : public ResultListOf<ContactNavigator, ContactItemTab> {
    Q_OBJECT
public:
    explicit ContactListTab(QWidget* parent = nullptr);
    ~ContactListTab() override;

    // Once, from the host's load. Errors reach the host. The host: a window with the contact
    // navigator and item pane (the contact window, the picker).
    void Init(Host* frm);
    void RefreshList(bool blnReGet, ActionMode mode) override;
    // The grid's columns again from the contact list's column settings; the rows stay.
    void RefreshColumnHeader();
    // The contact list has no statistics.
    void getStat() {}
    void SetStyle();

private:
    void tdgList_RowColChange(int row) override;
    int idField() const;
};
