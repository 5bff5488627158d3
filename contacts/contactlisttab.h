// The contact list pane: the contacts the navigator's current choice finds, counted in its tab
// caption "查询结果(N)". It runs the navigator's query, loads the host's item pane with the
// current row's contact, finds the saved contact again after a save and sets the host's tools.
//
// The list is read once per refresh into a client-side recordset; the grid reads its cells
// straight from it by row.
#pragma once

#include "app/browse/browsehost.h"
#include "app/browse/resultlist.h"
#include "app/ui/listgrid.h"
#include "app/ui/listtdg.h"

#include <QWidget>
#include <memory>

class ContactItemTab;
class ContactNavigator;
class QTabWidget;

class ContactListTab : public QWidget, public ListPane, private ListHost {
    Q_OBJECT
public:
    explicit ContactListTab(QWidget* parent = nullptr);
    ~ContactListTab() override;

    // Once, from the host's load. Errors reach the host. The host: a window with the contact
    // navigator and item pane (the contact window, the picker).
    void Init(BrowseHostOf<ContactNavigator, ContactItemTab>* frm);
    void RefreshList(bool blnReGet, ActionMode mode) override;
    // The grid's columns again from the contact list's column settings; the rows stay.
    void RefreshColumnHeader();
    // The contact list has no statistics.
    void getStat() {}
    void SetStyle();

    int CurrTab() const;
    void setCurrTab(int tab);

    qint32 RecordCount() const { return m_count; }
    std::shared_ptr<db::Recordset> rows() const { return m_rows; }

    QTabWidget* tabMain = nullptr;
    ListGrid* tdgList = nullptr;

signals:
    void ListDblClick();

private:
    void setItemHasRecord(bool hasRecord) override;
    void clearItemIdCurr() override;
    void tdgList_RowColChange(int row);
    int idField() const;

    BrowseHostOf<ContactNavigator, ContactItemTab>* m_host = nullptr;
    std::shared_ptr<db::Recordset> m_rows;
    qint32 m_count = 0;
    // The contact shown in the item pane.
    resultList::ShownKey m_shown;
};
