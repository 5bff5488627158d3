#include "contacts/contactlisttab.h"

#include "app/browse/resultlist.h"
#include "app/core/apperror.h"
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/core/tablechanges.h"
#include "app/db/connection.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listfollow.h"
#include "app/ui/listgrid.h"
#include "app/ui/toolstates.h"
#include "contacts/contactitemtab.h"
#include "contacts/contactnavigator.h"
#include "contacts/core/contactitemdata.h"

#include <QScrollBar>
#include <QTabWidget>
#include <utility>

namespace {

QString ctx(const char* procedure) {
    return QStringLiteral("ContactListTab.") + QLatin1String(procedure);
}

} // namespace

ContactListTab::ContactListTab(QWidget* parent) : ResultListOf(parent, resultList::caption(0)) {
    setObjectName(QStringLiteral("ContactListTab"));
    listFollow::keepRowsByKey(tdgList, QStringLiteral("contact_id"), listFollow::KeyKind::Number);
    setUpFollow();
    // A long list shows its first screen at once and reads the rest on the event loop; the
    // caption counts what has been read and settles on the whole count when the last row is in.
    connect(tdgList, &ListGrid::rowsComplete, this, [this] {
        m_count = m_rows ? m_rows->rowCount() : 0;
        tabMain->setTabText(0, resultList::caption(m_count, readFailed()));
    });
}

ContactListTab::~ContactListTab() = default;

void ContactListTab::Init(Host* frm) {
    m_host = frm;
    tabMain->setTabText(0, resultList::caption(0));
    modTrueDBGrid::setColumns(tdgList, *gxListColsContact);
}

int ContactListTab::idField() const {
    return m_rows ? m_rows->fieldIndex(QStringLiteral("contact_id")) : -1;
}

void ContactListTab::RefreshList(bool blnReGet, ActionMode mode) {
    if (!blnReGet && (mode == ActionMode::Saved || mode == ActionMode::Deleted)) {
        try {
            if (!m_host || !m_host->browseNav() || !m_host->browseItem()) throw AppError::objectNotSet();
            if (followOwnWrite(mode)) return;
        } catch (const std::exception& e) {
            modCommon::reportError(ctx("RefreshList()"), e);
            return;
        }
    }
    listRows(blnReGet, mode);
}

bool ContactListTab::followOwnWrite(ActionMode mode) {
    const bool followed = std::exchange(m_writeFollowed, false);
    ContactItemTab* item = hostItem();
    const int field = idField();
    if (!item || !m_rows || !m_rows->isOpen() || field < 0) return false;
    tabMain->setCurrentIndex(0);
    const RecordId wanted = item->IDCurr;
    // Without the engine's notices (a window that does not follow them) the list follows the
    // contact itself, as the notice would have.
    bool reloaded = false;
    if (!followed && wanted != kNoRecord) reloaded = followContacts({qint64(wanted)});
    if (m_rows->rowCount() > 0) {
        const int current = tdgList->currentRow();
        int row = -1;
        if (wanted != kNoRecord && mode == ActionMode::Saved)
            row = current >= 0 && contactAt(current) == wanted ? current : resultList::rowOfId(*m_rows, field, wanted);
        // After a delete, and after a save of a contact the choice does not list (saved into another
        // class), the list stands on its first row.
        if (row < 0) row = 0;
        if (row != current) {
            tdgList->setCurrentRow(row); // its contact comes to the pane
        } else if (item->IDCurr != contactAt(row) || (!followed && !reloaded && mode == ActionMode::Saved)) {
            const WaitCursor wait;
            m_shown = {recordIdText(contactAt(row)), true};
            item->setItem(contactAt(row));
        }
    }
    modStamp::setToolStatus(m_host);
    return true;
}

RecordId ContactListTab::contactAt(int row) const {
    const int field = idField();
    if (!m_rows || field < 0 || row < 0 || row >= m_rows->rowCount()) return kNoRecord;
    return toRecordIdOrNone(m_rows->value(row, field));
}

void ContactListTab::listRows(bool blnReGet, ActionMode mode) {
    try {
        if (!m_host || !m_host->browseNav() || !m_host->browseItem()) throw AppError::objectNotSet();
        ContactNavigator* nav = m_host->browseNav();
        ContactItemTab* item = m_host->browseItem();
        tabMain->setCurrentIndex(0);

        // Binding the new rows already shows their first contact, so the contact to stand on
        // after a save or delete is taken before.
        const RecordId wanted = item->IDCurr;
        const SqlText query = nav->QuerySql();
        // The rows are new: their first row loads the item pane even when it shows that id.
        m_shown.valid = false;
        // After a save the list stands on the saved contact once its row is read (the first row when
        // the list holds it no more), the rows before it coming in their slices.
        if (mode == ActionMode::Saved && wanted != kNoRecord)
            tdgList->standOnKeyInNextRows(QStringLiteral("contact_id"), recordIdText(wanted), -1);
        const db::Recordset* before = m_rows.get();
        m_count = modCommonDB::listTdg(this, tdgList, m_rows, query.text, blnReGet, true, query.params, true);
        dropRowsOfFailedQuery(blnReGet, before);
        tabMain->setTabText(0, resultList::caption(m_count, readFailed()));

        standAfterRefresh(item, false, idField(), wanted, Qt::CaseSensitive);
        modStamp::setToolStatus(m_host);
        getStat();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshList()"), e);
    }
}

void ContactListTab::setUpFollow() {
    m_follow.owner = this;
    m_follow.grid = tdgList;
    m_follow.keyField = QStringLiteral("contact_id");
    m_follow.query = [this] { return m_host->browseNav()->QuerySql(); };
    m_follow.touched = [this](const TableChanges& changes) {
        listFollow::Touched touched;
        ContactNavigator* nav = m_host ? m_host->browseNav() : nullptr;
        // What the list's own query reads: a contact's row, and a class row for the contacts of the
        // class (a class deleted takes its contacts along, which the notice names itself).
        if (nav && m_rows && m_rows->isOpen())
            touched = listFollow::touchedRecords(modCommonDB::gConn(), changes, {nav->QuerySql().text},
                                                 TableChanges::Record::Contact);
        // What the pane reads of its contact: the contact, the orders naming it (its trades).
        ContactItemTab* item = hostItem();
        touched.pane = item && item->IDCurr != kNoRecord &&
                       listFollow::touchesRecord(modCommonDB::gConn(), changes, contactItem::paneReads(),
                                                 QStringLiteral("tContact"), item->IDCurr);
        return touched;
    };
    m_follow.stillListed = [this] { return m_rows && m_rows->isOpen(); };
    m_follow.standingKey = [this] {
        ContactItemTab* item = hostItem();
        return item && item->IDCurr != kNoRecord ? recordIdText(item->IDCurr) : QString();
    };
    m_follow.readAnew = [this] { listRows(false, ActionMode::View); };
    m_follow.beforeRows = [this](const listFollow::Touched&) {
        m_paneShown = false;
        ContactItemTab* item = hostItem();
        if (!m_host || !m_host->browseNav() || !item || idField() < 0) return false;
        m_shownBefore = item->IDCurr;
        return true;
    };
    m_follow.afterRows = [this](const listFollow::Touched&, const listFollow::Outcome& outcome) {
        if (outcome.any()) showFollowed(outcome);
    };
    m_follow.showPane = [this](const listFollow::Touched& touched, const listFollow::Outcome&) {
        // Once the list has loaded the pane with what its contact holds now, or read anew, it is not
        // loaded again.
        ContactItemTab* item = hostItem();
        if (touched.all || m_paneShown || !touched.pane || !item || item->IDCurr == kNoRecord) return;
        item->setItem(item->IDCurr);
    };
}

void ContactListTab::readAgainInPlace() {
    listFollow::readAnewInPlace(m_follow);
}

void ContactListTab::followTables(const TableChanges& changes) {
    const bool listed = m_host && m_rows && m_rows->isOpen() && m_host->browseNav();
    m_paneShown = false;
    listFollow::follow(m_follow, changes);
    if (listed) m_writeFollowed = true;
}

bool ContactListTab::followContacts(const QList<qint64>& contactIds) {
    listFollow::Touched touched;
    touched.keys = contactIds;
    m_paneShown = false;
    listFollow::follow(m_follow, touched);
    return m_paneShown;
}

void ContactListTab::showFollowed(const listFollow::Outcome& outcome) {
    ContactItemTab* item = hostItem();
    m_count = m_rows->rowCount();
    tabMain->setTabText(0, resultList::caption(m_count, readFailed()));
    if (m_count == 0) {
        item->setItem(kNoRecord);
        item->HasRecord = false;
        m_shown.valid = false;
        m_paneShown = true;
    } else {
        item->HasRecord = true;
        // The contact still current was read again in place: its pane shows what it holds now. One
        // that left was followed by the row that took its place (the grid announced it).
        const int row = tdgList->currentRow();
        if (row >= 0 && m_rows->text(row, idField()) == recordIdText(m_shownBefore)) {
            if (outcome.currentChanged) {
                item->setItem(m_shownBefore);
                m_paneShown = true;
            }
        } else {
            m_paneShown = true;
        }
    }
    modStamp::setToolStatus(m_host);
}

void ContactListTab::RefreshColumnHeader() {
    modTrueDBGrid::setColumns(tdgList, *gxListColsContact);
    tdgList->viewport()->update();
}

void ContactListTab::SetStyle() {
    try {
        modCommon::setTabStyle(tabMain);
        // Every contact row takes the back colour the stamp lists give to stamps not held.
        modCommon::setListLook(tdgList);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("SetStyle()"), e);
    }
}

void ContactListTab::setItemTools() {
    modStamp::setToolStatus(m_host);
}

void ContactListTab::tdgList_RowColChange(int row) {
    try {
        resultList::showRowItem(m_shown, m_host, m_rows.get(), idField(), row);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("tdgList_RowColChange()"), e);
    }
}
