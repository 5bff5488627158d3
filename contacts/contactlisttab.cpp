#include "contacts/contactlisttab.h"

#include "app/browse/resultlist.h"
#include "app/core/apperror.h"
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/toolstates.h"
#include "contacts/contactitemtab.h"
#include "contacts/contactnavigator.h"

#include <QTabWidget>

namespace {

QString ctx(const char* procedure) {
    return QStringLiteral("ContactListTab.") + QLatin1String(procedure);
}

} // namespace

ContactListTab::ContactListTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ContactListTab"));
    resultList::build(this, tabMain, tdgList);
    connect(tdgList, &ListGrid::currentRowChanged, this, [this](int row) { tdgList_RowColChange(row); });
    connect(tdgList, &QAbstractItemView::doubleClicked, this, [this] { emit ListDblClick(); });
    // A long list shows its first screen at once and reads the rest on the event loop; the
    // caption counts what has been read and settles on the whole count when the last row is in.
    connect(tdgList, &ListGrid::rowsComplete, this, [this] {
        m_count = m_rows ? m_rows->rowCount() : 0;
        tabMain->setTabText(0, resultList::caption(m_count));
    });
}

ContactListTab::~ContactListTab() = default;

void ContactListTab::Init(BrowseHostOf<ContactNavigator, ContactItemTab>* frm) {
    m_host = frm;
    tabMain->setTabText(0, resultList::caption(0));
    modTrueDBGrid::setColumns(tdgList, *gxListColsContact);
}

int ContactListTab::CurrTab() const {
    return tabMain->currentIndex();
}

void ContactListTab::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

void ContactListTab::setItemHasRecord(bool hasRecord) {
    if (ContactItemTab* item = m_host ? m_host->browseItem() : nullptr) item->HasRecord = hasRecord;
}

void ContactListTab::clearItemIdCurr() {
    if (ContactItemTab* item = m_host ? m_host->browseItem() : nullptr) item->IDCurr = kNoRecord;
}

int ContactListTab::idField() const {
    return m_rows ? m_rows->fieldIndex(QStringLiteral("contact_id")) : -1;
}

void ContactListTab::RefreshList(bool blnReGet, ActionMode mode) {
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
        m_count = modCommonDB::listTdg(this, tdgList, m_rows, query.text, blnReGet, true, query.params, true);
        // The contact to stand on after a save or delete may lie beyond the rows read so far.
        if (tdgList->isLoading() && (mode == ActionMode::Saved || mode == ActionMode::Deleted)) {
            tdgList->loadAll();
            m_count = m_rows ? m_rows->rowCount() : 0;
        }
        tabMain->setTabText(0, resultList::caption(m_count));

        if (!m_rows || m_rows->rowCount() == 0) {
            item->setItem(kNoRecord);
            m_shown.valid = false;
        } else if (mode == ActionMode::Saved || mode == ActionMode::Deleted) {
            tdgList->setCurrentRow(resultList::rowOfKey(*m_rows, idField(), recordIdText(wanted), Qt::CaseSensitive));
        }
        modStamp::setToolStatus(m_host);
        getStat();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("RefreshList()"), e);
    }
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

void ContactListTab::tdgList_RowColChange(int row) {
    try {
        resultList::showRowItem(m_shown, m_host, m_rows.get(), idField(), row);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("tdgList_RowColChange()"), e);
    }
}
