#include "contacts/contactnavigator.h"

#include "app/core/apperror.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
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

const KeptOrdering kKeptOrdering{&ContactQuery::readSavedOrder, &ContactQuery::storeOrder,
                                 &ContactQuery::orderByClause};

const QString kContactClassTable = QStringLiteral("tContactClass");

QString ctx(const char* procedure) {
    return QStringLiteral("ContactNavigator.") + QLatin1String(procedure);
}

} // namespace

ContactNavigator::ContactNavigator(QWidget* parent) : ClassNavigator(parent) {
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
    lblSearchCaption = head.caption;
    chkText = head.fuzzy;
    txtText = head.keyword;
    QWidget* face = head.face;
    QVBoxLayout* v = head.layout;

    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(QStringLiteral("范围:"), face));
    rangeRow->addStretch(1);
    chkIncludeChildren = new QCheckBox(QStringLiteral("包含子类"), face);
    chkIncludeChildren->setChecked(true);
    rangeRow->addWidget(chkIncludeChildren);
    v->addLayout(rangeRow);
    treSearchRange = makeTree(face);
    treSearchRange->setMinimumHeight(140);
    v->addWidget(treSearchRange, 1);

    chkBirthday =
        addDateCriterion(head, QStringLiteral("生日:"), picSearchBirthday, dtpBirthdayBegin, dtpBirthdayEnd);
    buildSearchTail(head);

    connect(chkBirthday, &QCheckBox::clicked, this, [this] { chkBirthday_Click(); });
}

// --- Initialisation --------------------------------------------------------------------------

void ContactNavigator::Init(NavigatorHost* frm) {
    m_host = frm;
    {
        const Quiet quiet(this);
        modTrueDBGrid::initContactTrees(treClass, treSearchRange);
    }
    initSearchFace();
    initCombo();
    m_query.Init(*gxListColsContact);
    m_searchApplied = false;
    treClass->scrollToTop();
}

void ContactNavigator::initSearchFace() {
    try {
        picSearchBirthday->setVisible(false);
        dtpBirthdayBegin->setDate(modCommon::getFirstDayOfMonth());
        dtpBirthdayEnd->setDate(modCommon::getLastDayOfMonth());
    } catch (const std::exception& e) {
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

SqlText ContactNavigator::QuerySql() {
    return m_query.QuerySql(GetOrderBy());
}

QString ContactNavigator::GetOrderBy() {
    try {
        return keptOrderBy(kKeptOrdering);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("GetOrderBy()"), e);
        return QString();
    }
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
        if (key == m_nodeKey && !m_searchApplied) return;
        m_nodeKey = key;
        SqlText option;
        if (ContactQuery::classNodeCondition(key, option)) m_query.QuerySqlWhereOption = option;
        refreshHostList();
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

void ContactNavigator::Search(const QString& searchString) {
    if (!searchString.isEmpty()) {
        m_nodeKey = QStringLiteral("G_0");
        setCurrTab(1);
        txtText->setText(searchString);
    }
    cmdSearch_Click();
}

void ContactNavigator::cmdSearch_Click() {
    try {
        ContactQuery::SearchConditions s;
        s.keyword = txtText->text();
        s.fuzzy = chkText->isChecked();
        if (QTreeWidgetItem* range = treSearchRange->currentItem()) {
            if (navTree::tag(range).toString() != QLatin1String("0"))
                s.rangeClass = modCommon::toWholeNumber(modCommon::getNodeKeyId(navTree::key(range)));
        }
        s.includeChildren = chkIncludeChildren->isChecked();
        s.byBirthday = chkBirthday->isChecked();
        s.birthdayBegin = dtpBirthdayBegin->date();
        s.birthdayEnd = dtpBirthdayEnd->date();
        m_query.QuerySqlWhereOption = ContactQuery::buildSearchCondition(s, *gxContactClass);
        refreshHostList();
        m_searchApplied = true;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("cmdSearch_Click()"), e);
    }
}

// --- Class commands --------------------------------------------------------------------------

void ContactNavigator::openClassDialog(ActionMode mode, const char* context) {
    try {
        // The dialog changes the table, the class array and both trees itself; what it selects
        // there is not applied to the list.
        const Quiet quiet(this);
        frmClass dialog(this);
        dialog.setActionType(kContactClassTable, gxContactClass, int(mode), treClass, treSearchRange, nullptr);
        if (dialog.exec() == QDialog::Accepted) classesWritten();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx(context), e);
    }
}

QString ContactNavigator::classTable() const {
    return kContactClassTable;
}

void ContactNavigator::ClassDelete() {
    try {
        QTreeWidgetItem* node = treClass->currentItem();
        if (!node || !navTree::key(node).startsWith(QLatin1Char('G'))) return;
        if (Msg::question(gLang().Q_CLASS_DELETE_CONFIRM, Msg::Buttons::OkCancel) != Msg::Answer::Ok) return;
        const QString key = navTree::key(node);
        const qint32 code = qint32(modCommon::toWholeNumber(modCommon::getNodeKeyId(key)));
        qint32 parent = 0;
        if (QTreeWidgetItem* up = node->parent())
            parent = qint32(modCommon::toWholeNumber(modCommon::getNodeKeyId(navTree::key(up))));
        // Refused (a shipped class, contacts with orders) or failed: both trees stay as they are.
        const modClass::DeleteResult deleted = modContact::deleteContactClass(*gxContactClass, code, parent);
        if (!deleted.deleted) {
            if (!deleted.warning.isEmpty()) Msg::warning(deleted.warning);
            return;
        }
        {
            const Quiet quiet(this);
            navTree::remove(treSearchRange, key);
            navTree::remove(treClass, key);
        }
        if (QTreeWidgetItem* now = treClass->currentItem()) changeNode(now);
        treClass->setFocus();
        modClass::loadClassArray(kContactClassTable, *gxContactClass);
        classesWritten();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("ClassDelete()"), e);
    }
}
