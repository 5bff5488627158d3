// The contact list pane: the contacts the navigator's current choice finds, counted in its tab
// caption "查询结果(N)". It runs the navigator's query, loads the host's item pane with the
// current row's contact, finds the saved contact again after a save and sets the host's tools.
//
// The list is read once per refresh into a client-side recordset; the grid reads its cells
// straight from it by row.
#pragma once

#include "app/browse/resultlist.h"

#include <QList>

class ContactItemTab;
class TableChanges;
class ContactNavigator;

class ContactListTab : public ResultListOf<ContactNavigator, ContactItemTab> {
    Q_OBJECT
public:
    explicit ContactListTab(QWidget* parent = nullptr);
    ~ContactListTab() override;

    // Once, from the host's load. Errors reach the host. The host: a window with the contact
    // navigator and item pane (the contact window, the picker).
    void Init(Host* frm);
    // reGet true lists the navigator's choice anew. A save or a delete of this window's own
    // (reGet false, ActionMode::Saved or Deleted; the item pane's IDCurr holds the contact saved,
    // or the one deleted) reaches the list as a write made elsewhere does: through the rows it
    // touched, the list not read again, standing on the saved contact when it is listed (at the
    // same scroll) and otherwise, and after a delete, on its first row.
    void RefreshList(bool blnReGet, ActionMode mode) override;
    // The grid's columns again from the contact list's column settings; the rows stay.
    void RefreshColumnHeader();
    // Follows what a commit wrote: the contacts it touched (a class renamed touches its contacts'
    // class column) are read again through the list's own query, the list keeping its current
    // contact and its scroll; a notice that names no rows (a rewrite of the file, too many rows) reads
    // the list anew in place. Answers whether the contact pane was loaded again. Throws what the
    // engine throws.
    bool followTables(const TableChanges& changes);
    // The list read anew through its query in its slices, on the contact it stood on and at the same
    // scroll once that row is read again.
    void readAgainInPlace();
    // The contact list has no statistics.
    void getStat() {}
    void SetStyle();

private:
    void tdgList_RowColChange(int row) override;
    void setItemTools() override;
    // The navigator's query run anew (reGet) or the bound rows read again, and the list standing on
    // the item pane's contact after a save or delete.
    void listRows(bool blnReGet, ActionMode mode);
    // The own save or delete followed as RefreshList says; false when the list has no rows of its
    // own to follow them in, which are then listed anew.
    bool followOwnWrite(ActionMode mode);
    RecordId contactAt(int row) const;
    // The rows of these contacts as the list's query has them now; answers whether the contact pane
    // was loaded again.
    bool followContacts(const QList<qint64>& contactIds);
    int idField() const;

    // The engine's notice of a commit was followed since the last own save or delete: the notice of
    // that write, which comes at its commit, has brought its rows and the pane already.
    bool m_writeFollowed = false;
};
