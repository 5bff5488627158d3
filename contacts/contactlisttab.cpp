#include "contacts/contactlisttab.h"

#include "app/core/apperror.h"
#include "app/core/clsappstyle.h"
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/toolstates.h"
#include "app/ui/waitcursor.h"
#include "contacts/contactitemtab.h"
#include "contacts/contactnavigator.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString ctx(const char* procedure) {
    return QStringLiteral("ContactListTab.") + QLatin1String(procedure);
}

AppError noObject() {
    return AppError(91, QStringLiteral("Object variable or With block variable not set"));
}

QString countCaption(qint32 count) {
    return QStringLiteral("查询结果(") + QString::number(count) + QLatin1Char(')');
}

} // namespace

ContactListTab::ContactListTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ContactListTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabMain = new QTabWidget(this);
    layout->addWidget(tabMain);
    tdgList = new ListGrid(tabMain);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    tabMain->addTab(tdgList, countCaption(0));
    connect(tdgList, &ListGrid::currentRowChanged, this, [this](int row) { tdgList_RowColChange(row); });
    connect(tdgList, &QAbstractItemView::doubleClicked, this, [this] { emit ListDblClick(); });
    // A long list shows its first screen at once and reads the rest on the event loop; the
    // caption counts what has been read and settles on the whole count when the last row is in.
    connect(tdgList, &ListGrid::rowsComplete, this, [this] {
        m_count = m_rows ? m_rows->rowCount() : 0;
        tabMain->setTabText(0, countCaption(m_count));
    });
}

ContactListTab::~ContactListTab() = default;

void ContactListTab::Init(BrowseHostOf<ContactNavigator, ContactItemTab>* frm) {
    m_host = frm;
    tabMain->setTabText(0, countCaption(0));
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

void ContactListTab::setItemIdCurr(const QString& id) {
    if (ContactItemTab* item = m_host ? m_host->browseItem() : nullptr) item->IDCurr = id;
}

int ContactListTab::idField() const {
    return m_rows ? m_rows->fieldIndex(QStringLiteral("contact_id")) : -1;
}

void ContactListTab::RefreshList(bool blnReGet, ActionMode mode) {
    try {
        if (!m_host || !m_host->browseNav() || !m_host->browseItem()) throw noObject();
        ContactNavigator* nav = m_host->browseNav();
        ContactItemTab* item = m_host->browseItem();
        tabMain->setCurrentIndex(0);

        // Binding the new rows already shows their first contact, so the contact to stand on
        // after a save or delete is taken before.
        const QString wanted = item->IDCurr;
        const SqlText query = nav->QuerySql();
        // The rows are new: their first row loads the item pane even when it shows that id.
        m_shownValid = false;
        m_count = modCommonDB::listTdg(this, tdgList, m_rows, query.text, blnReGet, true, query.params, true);
        // The contact to stand on after a save or delete may lie beyond the rows read so far.
        if (tdgList->isLoading() && (mode == ActionMode::Saved || mode == ActionMode::Deleted)) {
            tdgList->loadAll();
            m_count = m_rows ? m_rows->rowCount() : 0;
        }
        tabMain->setTabText(0, countCaption(m_count));

        if (!m_rows || m_rows->rowCount() == 0) {
            item->setItem(QString());
            m_shownValid = false;
        } else if (mode == ActionMode::Saved || mode == ActionMode::Deleted) {
            int found = 0;
            const int field = idField();
            if (!wanted.isEmpty() && field >= 0) {
                for (int r = 0; r < m_rows->rowCount(); ++r) {
                    if (m_rows->text(r, field) == wanted) {
                        found = r;
                        break;
                    }
                }
            }
            tdgList->setCurrentRow(found);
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
        const clsAppStyle& s = gAppStyle();
        modCommon::setTabStyle(tabMain);
        modCommon::setGridStyle(tdgList, s.TdgMarqueeStyle);
        if (s.TdgStampDiffType == 0) {
            // Every contact row takes the back colour the stamp lists give to stamps not held.
            tdgList->setAlternatingRowColors(false);
            const QColor base = modCommon::toQColor(s.TdgStampHasNoBackColor);
            if (base.isValid()) {
                QPalette pal = tdgList->palette();
                pal.setColor(QPalette::Base, base);
                tdgList->setPalette(pal);
            }
        }
        tdgList->viewport()->update();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("SetStyle()"), e);
    }
}

void ContactListTab::tdgList_RowColChange(int row) {
    try {
        const int field = idField();
        if (row < 0 || !m_host || !m_rows || field < 0 || row >= m_rows->rowCount()) return;
        const QString id = m_rows->text(row, field);
        if (m_shownValid && id == m_shownId) return;
        ContactItemTab* item = m_host->browseItem();
        if (!item) throw noObject();
        const WaitCursor wait;
        m_shownId = id;
        m_shownValid = true;
        item->setItem(id);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("tdgList_RowColChange()"), e);
    }
}
