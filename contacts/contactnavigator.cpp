/*
 * Gives the contact window and picker their left pane: a class tree tab and a search tab, both
 * feeding one list query. Init fills the trees, the birthday range, the ordering lists and the
 * query's column settings. A tree node or a search writes a where option into m_query and asks the
 * host to list again. m_searchApplied records that a search is in force, so a later click on the
 * node already chosen applies that node's condition again. The class commands (dialog, delete
 * work, array reload) fill in ClassNavigator's steps for the tContactClass table.
 */
#include "contacts/contactnavigator.h"

#include "app/core/apperror.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/ui/gridlooks.h"
#include "classes/core/modclass.h"
#include "classes/frmclass.h"
#include "classes/navtrees.h"
#include "contacts/core/modcontact.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The three ContactQuery functions that read the saved order, store it and build the order clause;
// initCombo and GetOrderBy both use this one set.
const KeptOrdering kKeptOrdering{&ContactQuery::readSavedOrder, &ContactQuery::storeOrder,
                                 &ContactQuery::orderByClause};

const QString kContactClassTable = QStringLiteral("tContactClass");

// For example, ctx("changeNode()") gives "ContactNavigator.changeNode()", the name under which
// errors are logged or reported.
QString ctx(const char* procedure) {
    return QStringLiteral("ContactNavigator.") + QLatin1String(procedure);
}

} // namespace

ContactNavigator::ContactNavigator(QWidget* parent) : QueryNavigator(parent) {
    setObjectName(QStringLiteral("ContactNavigator"));
    buildTabPanel();
    buildSearchFace();
    tabMain->addTab(treClass, QStringLiteral("分类"));
    tabMain->addTab(ceSearch, QStringLiteral("搜索"));

    // A click applies its node; so does moving through the tree with the keys, once they rest. A
    // second click on the node in force is caught by the re-click rule of changeNode.
    wireTree(treClass, [this](QTreeWidgetItem* item) { treClass_NodeClick(item); });
}

void ContactNavigator::buildSearchFace() {
    const SearchHead head = buildSearchHead();
    ceSearch = head.area;
    addClassRange(head);

    chkBirthday = addDateCriterion(head, QStringLiteral("生日:"), picSearchBirthday, dtpBirthdayBegin, dtpBirthdayEnd);
    buildSearchTail(head);

    connect(chkBirthday, &QCheckBox::clicked, this, [this] { chkBirthday_Click(); });
}

// --- Initialisation --------------------------------------------------------------------------

void ContactNavigator::Init(NavigatorHost* frm) {
    m_host = frm;
    {
        // Both trees are refilled while this Quiet is in scope; it ends at the closing brace,
        // before the search face and combos are set.
        const Quiet quiet(this);
        modTrueDBGrid::initContactTrees(treClass, treSearchRange);
    }
    initSearchFace();
    initCombo();
    // The list query takes the contact list's column settings; the search flag is cleared so the
    // first node click is judged by the key alone.
    m_query.Init(*gxListColsContact);
    m_searchApplied = false;
    treClass->scrollToTop();
}

void ContactNavigator::initSearchFace() {
    try {
        picSearchBirthday->setVisible(false);
        // The birthday range starts as the current month, its panel hidden until chkBirthday is
        // checked.
        dtpBirthdayBegin->setDate(modCommon::getFirstDayOfMonth());
        dtpBirthdayEnd->setDate(modCommon::getLastDayOfMonth());
    } catch (const std::exception& e) {
        // Init failures here are logged only, so Init goes on to the combos and the query.
        modCommon::logError(ctx("initSearchFace()"), e);
    }
}

void ContactNavigator::initCombo() {
    try {
        fillKeptOrderLists(*gxListColsContact, kKeptOrdering);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("initCombo()"), e);
    }
}

void ContactNavigator::RefreshContactClass() {
    const Quiet quiet(this);
    modTrueDBGrid::initContactTrees(treClass, treSearchRange);
}

QString ContactNavigator::nodeKey(const QTreeWidgetItem* node) const {
    return navTree::key(node);
}

QVariant ContactNavigator::nodeTag(const QTreeWidgetItem* node) const {
    return navTree::tag(node);
}

// --- Query -----------------------------------------------------------------------------------

QString ContactNavigator::GetOrderBy() {
    return keptOrderByOrNone(kKeptOrdering);
}

// --- Class tree ------------------------------------------------------------------------------

void ContactNavigator::treClass_NodeClick(QTreeWidgetItem* node) {
    try {
        changeNode(node);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("treClass_NodeClick()"), e);
    }
}

void ContactNavigator::changeNode(QTreeWidgetItem* node) {
    try {
        if (!node) return;
        const QString key = navTree::key(node);
        // Re-click rule: the same node with no search in force does nothing. After a search,
        // clicking node "A" again (already m_nodeKey) restores A's condition, lists again and
        // clears the flag.
        if (key == m_nodeKey && !m_searchApplied) return;
        m_nodeKey = key;
        SqlText option;
        // When no condition is built for the key, the previous where option stays in force, yet
        // the list is still refreshed.
        if (ContactQuery::classNodeCondition(key, option)) m_query.QuerySqlWhereOption = option;
        refreshHostList();
        // The flag is cleared only after the refresh returns; if it throws, the search stays
        // marked as applied.
        m_searchApplied = false;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("changeNode()"), e);
    }
}

// --- Search face -----------------------------------------------------------------------------

void ContactNavigator::chkBirthday_Click() {
    try {
        picSearchBirthday->setVisible(chkBirthday->isChecked());
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("chkBirthday_Click()"), e);
    }
}

void ContactNavigator::cmdSearch_Click() {
    try {
        ContactQuery::SearchConditions s;
        s.keyword = txtText->text();
        s.fuzzy = chkText->isChecked();
        s.rangeClass = rangeClass();
        s.includeChildren = chkIncludeChildren->isChecked();
        s.byBirthday = chkBirthday->isChecked();
        s.birthdayBegin = dtpBirthdayBegin->date();
        s.birthdayEnd = dtpBirthdayEnd->date();
        // The node key is left as it was, so clicking that node after this search passes the
        // re-click rule and applies it again.
        m_query.QuerySqlWhereOption = ContactQuery::buildSearchCondition(s, *gxContactClass);
        refreshHostList();
        m_searchApplied = true;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("cmdSearch_Click()"), e);
    }
}

// --- Class commands --------------------------------------------------------------------------

bool ContactNavigator::execClassDialog(ActionMode mode) {
    frmClass dialog(this);
    // Both trees go to the dialog along with the contact class array and the mode as an int.
    dialog.setActionType(kContactClassTable, gxContactClass, int(mode), treClass, treSearchRange, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

QStringList ContactNavigator::treeReads() const {
    return modTrueDBGrid::contactTreeReads();
}

ClassNavigator::ClassDeleteWork ContactNavigator::classDelete(qint32 code, qint32 parent) {
    // Refused for a shipped class and for classes whose contacts have orders.
    return [array = *gxContactClass, code, parent](db::Connection& conn, const db::StepListener& steps,
                                                   QString& refusal) mutable {
        const modClass::DeleteResult deleted = modContact::deleteContactClass(conn, array, code, parent, steps);
        // A cancelled delete becomes db::JobCancelled, and a refusal comes back through the
        // refusal text with the deleted flag.
        if (deleted.cancelled) throw db::JobCancelled();
        refusal = deleted.warning;
        return deleted.deleted;
    };
}

void ContactNavigator::reloadClassArray() {
    // The contact class array is read again from tContactClass on the shared connection.
    modClass::loadClassArray(modCommonDB::gConn(), kContactClassTable, *gxContactClass);
}
