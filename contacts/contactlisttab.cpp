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
            tdgList->standOnceRead(QStringLiteral("contact_id"), recordIdText(wanted), -1);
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

void ContactListTab::readAgainInPlace() {
    // Read anew in its slices, standing on the same contact at the same scroll once its row has
    // been read again.
    ContactItemTab* item = hostItem();
    if (item && item->IDCurr != kNoRecord)
        tdgList->standOnceRead(QStringLiteral("contact_id"), recordIdText(item->IDCurr),
                               tdgList->verticalScrollBar()->value());
    listRows(false, ActionMode::View);
}

bool ContactListTab::followTables(const TableChanges& changes) {
    if (!m_host || !m_rows || !m_rows->isOpen()) return false; // nothing listed yet: nothing to follow
    ContactNavigator* nav = m_host->browseNav();
    if (!nav) return false;
    // What the list's own query reads: a contact's row, and a class row for the contacts of the
    // class (a class deleted takes its contacts along, which the notice names itself).
    const listFollow::Touched touched =
        listFollow::touchedRows(modCommonDB::gConn(), changes, {nav->QuerySql().text}, QStringLiteral("tContact"),
                                QStringLiteral("contact_id"));
    if (touched.all) {
        // Its first rows wait for a turn of their own, as every other list's the notice reads anew.
        ListGrid::readAnewInTurn(this, [this] {
            if (m_rows && m_rows->isOpen()) readAgainInPlace();
        });
        m_writeFollowed = true;
        return true;
    }
    const bool reloaded = followContacts(touched.keys);
    m_writeFollowed = true;
    return reloaded;
}

bool ContactListTab::followContacts(const QList<qint64>& contactIds) {
    ContactNavigator* nav = m_host ? m_host->browseNav() : nullptr;
    ContactItemTab* item = hostItem();
    if (!nav || !item || contactIds.isEmpty() || idField() < 0) return false;
    const RecordId shown = item->IDCurr;
    const listFollow::Outcome outcome = listFollow::followKeys(tdgList, modCommonDB::gConn(), nav->QuerySql(),
                                                               QStringLiteral("contact_id"), contactIds);
    if (!outcome.any()) return false;
    m_count = m_rows->rowCount();
    tabMain->setTabText(0, resultList::caption(m_count, readFailed()));
    bool reloaded = false;
    if (m_count == 0) {
        item->setItem(kNoRecord);
        item->HasRecord = false;
        m_shown.valid = false;
        reloaded = true;
    } else {
        item->HasRecord = true;
        // The contact still current was read again in place: its pane shows what it holds now. One
        // that left was followed by the row that took its place (the grid announced it).
        const int row = tdgList->currentRow();
        if (row >= 0 && m_rows->text(row, idField()) == recordIdText(shown)) {
            if (outcome.currentChanged) {
                item->setItem(shown);
                reloaded = true;
            }
        } else {
            reloaded = true;
        }
    }
    modStamp::setToolStatus(m_host);
    return reloaded;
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
