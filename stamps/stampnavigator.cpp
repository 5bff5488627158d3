/*
 * Turns choices in three tabs into the where-option of the host's list query: the class tree, the
 * issue-date tree and the search face, and after each one it asks the host to refresh the list.
 * m_optionSource records which tab set the option last, with 0 for the class tree, 1 for the date
 * tree and 2 for a search. The node handlers use it so that a click on the same node is skipped
 * only while that same tab is still in force. Init has to run before any handler, because it
 * stores the host, sets up the query and fills the trees and combos. GetOrderBy turns the chosen
 * order column and direction into a clause and saves them for the query mode.
 */
#include "stamps/stampnavigator.h"

#include "app/browse/numberfilterbox.h"

#include "app/core/apperror.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/ui/gridlooks.h"
#include "app/ui/widgethelpers.h"
#include "classes/core/modclass.h"
#include "classes/frmclass.h"
#include "classes/navtrees.h"
#include "stamps/core/stampchecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The class table named both to the class dialog and to the reload of the class array, so both
// work on the same table.
const QString kStampClassTable = QStringLiteral("tStampClass");

// Builds the label used when errors are logged or reported; for example, ctx("initCombo()") gives
// "StampNavigator.initCombo()".
QString ctx(const char* procedure) {
    return QStringLiteral("StampNavigator.") + QLatin1String(procedure);
}

} // namespace

// buildTabPanel has to come first, because tabMain is used right after it, both as the parent of
// the date tree and as the holder of the three tabs.
StampNavigator::StampNavigator(QWidget* parent) : QueryNavigator(parent) {
    setObjectName(QStringLiteral("StampNavigator"));
    buildTabPanel();

    trePublishDate = makeTree(tabMain);
    buildSearchFace();
    tabMain->addTab(treClass, QStringLiteral("分类"));
    tabMain->addTab(trePublishDate, QStringLiteral("年份"));
    tabMain->addTab(searchFace, QStringLiteral("搜索"));

    // A click applies its node; so does moving through the tree with the keys, once they rest.
    // A second click on the node in force is caught by the re-click rule of the handlers.
    auto wire = [this](QTreeWidget* tree, void (StampNavigator::*handler)(QTreeWidgetItem*)) {
        // The member pointer is captured by value, so each tree calls its own handler on this
        // navigator.
        wireTree(tree, [this, handler](QTreeWidgetItem* item) { (this->*handler)(item); });
    };
    wire(treClass, &StampNavigator::treClass_NodeClick);
    wire(trePublishDate, &StampNavigator::trePublishDate_NodeClick);
}

// Takes the scroll area, the inner widget and its vertical layout from buildSearchHead, then adds
// the class range, the date criterion and the two number boxes before the tail; each number box is
// appended to that layout in call order.
void StampNavigator::buildSearchFace() {
    const SearchHead head = buildSearchHead();
    searchFace = head.area;
    QWidget* face = head.face;
    QVBoxLayout* v = head.layout;

    addClassRange(head);

    chkPublishDate = addDateCriterion(head, QStringLiteral("发行日期:"), picSearchPublishDate, dtpPublishDateBegin,
                                      dtpPublishDateEnd);

    // The two number groups: prices and copies held.
    auto number = [face, v](NumberFilterBox*& box, QCheckBox*& chk, QComboBox*& cbo, QWidget*& panel,
                            QRadioButton*(&opt)[2], QComboBox*& cboOne, QLineEdit*& one, QLineEdit*& begin,
                            QLineEdit*& end) {
        // Each NumberFilterBox builds its own controls; the lambda copies their pointers into this
        // navigator's public fields, so the handlers and tests reach them under the usual names.
        // opt[1] is the one that cmdSearch_Click reads as the range choice.
        box = new NumberFilterBox(face);
        v->addWidget(box);
        chk = box->chk;
        cbo = box->cbo;
        panel = box->panel;
        opt[0] = box->opt[0];
        opt[1] = box->opt[1];
        cboOne = box->cboOne;
        one = box->txtOne;
        begin = box->txtBegin;
        end = box->txtEnd;
    };
    number(m_price, chkPrice, cboPrice, picSearchPrice, optPrice, cboPriceOne, txtPriceOne, txtPriceBegin, txtPriceEnd);
    number(m_count, chkCount, cboCount, picSearchCount, optCount, cboCountOne, txtCountOne, txtCountBegin, txtCountEnd);

    buildSearchTail(head);

    // Only the date criterion is wired here: its panel is shown or hidden to match the tick.
    connect(chkPublishDate, &QCheckBox::clicked, this,
            [this] { chkPanel_Click(chkPublishDate, picSearchPublishDate, "chkPublishDate_Click()"); });
}

// --- Initialisation --------------------------------------------------------------------------

void StampNavigator::Init(NavigatorHost* frm, const QString& functionCode) {
    // The host pointer is stored before anything else, because refreshHostList, called from the
    // handlers, needs it.
    m_host = frm;
    m_query.Init(functionCode);
    // The guard lives until Init returns, so it covers the filling of both trees and of every
    // combo.
    const Quiet quiet(this);
    modTrueDBGrid::initStampTrees(treClass, treSearchRange);
    modTrueDBGrid::initPublishDateTree(trePublishDate);
    initSearchFace();
    initCombo();
    // Makes the class tab the source in force, so a first class click whose key equals m_nodeKey
    // is skipped as a re-click.
    m_optionSource = 0;
    // "全部邮品" is the first row; the tree opens with it in view.
    treClass->scrollToTop();
}

// Hides all three criterion panels and sets the date range to run from the first day of this year
// to today; failures are only logged, so Init carries on.
void StampNavigator::initSearchFace() {
    try {
        picSearchPublishDate->setVisible(false);
        picSearchPrice->setVisible(false);
        picSearchCount->setVisible(false);
        dtpPublishDateBegin->setDate(modCommon::getFirstDayOfYear());
        dtpPublishDateEnd->setDate(QDate::currentDate());
    } catch (const std::exception& e) {
        modCommon::logError(ctx("initSearchFace()"), e);
    }
}

// The saved order is read before fillOrderLists, which receives m_orderField and m_sortIndex to
// preselect them. A null column list throws, which is logged here, leaving the price and count
// combos empty.
void StampNavigator::initCombo() {
    try {
        cboPrice->clear();
        cboCount->clear();
        StampQuery::readSavedOrder(m_query.mode(), m_orderField, m_sortIndex);
        const XArrayPtr columns = m_query.columns();
        if (!columns) throw AppError::objectNotSet();
        m_priceChoices = StampQuery::searchChoices(*columns, QStringLiteral("price"));
        m_countChoices = StampQuery::searchChoices(*columns, QStringLiteral("count"));
        auto fill = [](QComboBox* box, const QList<StampQuery::FieldChoice>& choices, int chosen) {
            for (const StampQuery::FieldChoice& c : choices)
                box->addItem(c.caption);
            box->setCurrentIndex(chosen);
        };
        // Returns the last index whose field matches, 0 when no field matches, and -1 for an empty
        // list. For example, with fields [price_ori, price_new], "price_ori" gives 0 and "price_x"
        // also gives 0; with an empty list, setCurrentIndex(-1) leaves nothing selected.
        auto indexOf = [](const QList<StampQuery::FieldChoice>& choices, const QString& field) {
            int found = choices.isEmpty() ? -1 : 0;
            for (int i = 0; i < choices.size(); ++i)
                if (choices.at(i).field == field) found = i;
            return found;
        };
        fill(cboPrice, m_priceChoices, indexOf(m_priceChoices, QStringLiteral("price_ori")));
        fill(cboCount, m_countChoices, indexOf(m_countChoices, QStringLiteral("count_new")));
        // A saved field that is no longer an ordering column gives way to the first one.
        fillOrderLists(StampQuery::orderChoices(*columns), m_orderField, m_sortIndex, true);

        // Both comparison combos get the same texts and start on the same fixed row.
        for (QComboBox* box : {cboPriceOne, cboCountOne}) {
            box->clear();
            box->addItems(StampQuery::comparisonTexts());
            box->setCurrentIndex(4);
        }
    } catch (const std::exception& e) {
        modCommon::logError(ctx("initCombo()"), e);
    }
}

// Rebuilds the class tree and the search-range tree together; buildClassTrees also comes here
// after class edits.
void StampNavigator::RefreshStampClass() {
    const Quiet quiet(this);
    modTrueDBGrid::initStampTrees(treClass, treSearchRange);
}

QString StampNavigator::nodeKey(const QTreeWidgetItem* node) const {
    return navTree::key(node);
}

QVariant StampNavigator::nodeTag(const QTreeWidgetItem* node) const {
    return navTree::tag(node);
}

// --- Query -----------------------------------------------------------------------------------

QString StampNavigator::GetOrderBy() {
    // chosenOrderField is read twice: once for the empty check and once to store it. The choice is
    // saved only when a column exists, and initCombo reads it back next time through
    // readSavedOrder. On failure, the error is reported and an empty clause comes back, so the
    // list runs unordered.
    try {
        // No ordering column at all: the list runs unordered, quietly.
        if (chosenOrderField().isEmpty()) return QString();
        m_orderField = chosenOrderField();
        m_sortIndex = chosenOrderSort();
        const QString clause = StampQuery::orderByClause(m_orderField, m_sortIndex);
        StampQuery::storeOrder(m_query.mode(), m_orderField, m_sortIndex);
        return clause;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("GetOrderBy()"), e);
        return QString();
    }
}

// --- Trees -----------------------------------------------------------------------------------

void StampNavigator::treClass_NodeClick(QTreeWidgetItem* node) {
    try {
        changeNode(node);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("treClass_NodeClick()"), e);
    }
}

void StampNavigator::changeNode(QTreeWidgetItem* node) {
    try {
        if (!node) return;
        const QString key = navTree::key(node);
        // A click is skipped only when it hits the same key while the class tree is still the
        // source. Example: click class A (source 0), then a date node (source 1), then A again:
        // the key matches, but the source is 1, so A is applied again.
        if (key == m_nodeKey && m_optionSource == 0) return;
        m_nodeKey = key;
        SqlText option;
        // When no condition comes back, the previous option stays in force, yet the list is still
        // refreshed and the source becomes 0.
        if (StampQuery::classNodeCondition(m_query.mode(), key, navTree::tag(node).toString(), option))
            m_query.QuerySqlWhereOption = option;
        refreshHostList();
        // The source is set only after the refresh returns; if the refresh throws, m_nodeKey has
        // already changed but m_optionSource keeps its old value.
        m_optionSource = 0;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("changeNode()"), e);
    }
}

void StampNavigator::trePublishDate_NodeClick(QTreeWidgetItem* node) {
    try {
        if (!node) return;
        // The comparison uses the id taken from the node key, not the whole key; the guard works
        // the same way as in changeNode, but with source 1.
        const QString id = modCommon::getNodeKeyId(navTree::key(node));
        if (id == m_lastDateNodeId && m_optionSource == 1) return;
        m_lastDateNodeId = id;
        m_query.QuerySqlWhereOption = StampQuery::dateNodeCondition(id, navTree::tag(node).toString());
        refreshHostList();
        m_optionSource = 1;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("trePublishDate_NodeClick()"), e);
    }
}

// --- Search face -----------------------------------------------------------------------------

void StampNavigator::chkPanel_Click(QCheckBox* box, QWidget* panel, const char* context) {
    try {
        panel->setVisible(box->isChecked());
    } catch (const std::exception& e) {
        modCommon::reportError(ctx(context), e);
    }
}

// Gathers every criterion into SearchConditions, lets StampQuery build the condition or a warning,
// and only on success replaces the option and refreshes the list.
void StampNavigator::cmdSearch_Click() {
    try {
        StampQuery::SearchConditions s;
        s.keyword = txtText->text();
        s.fuzzy = chkText->isChecked();
        s.rangeClass = rangeClass();
        s.includeChildren = chkIncludeChildren->isChecked();
        s.byPublishDate = chkPublishDate->isChecked();
        s.publishBegin = dtpPublishDateBegin->date();
        s.publishEnd = dtpPublishDateEnd->date();
        auto number = [](bool on, const QList<StampQuery::FieldChoice>& choices, QComboBox* field, QRadioButton* range,
                         QComboBox* op, QLineEdit* one, QLineEdit* begin, QLineEdit* end) {
            StampQuery::NumberCondition n;
            n.on = on;
            // A group that is off carries only on=false, and its other fields keep their defaults.
            if (!on) return n;
            const int row = field->currentIndex();
            // A field combo with no valid row throws; the catch below reports it and no search
            // runs.
            if (row < 0 || row >= choices.size()) throw AppError::invalidArgument();
            n.field = choices.at(row).field;
            n.range = range->isChecked();
            n.op = op->currentIndex();
            n.one = one->text();
            n.begin = begin->text();
            n.end = end->text();
            return n;
        };
        s.price = number(chkPrice->isChecked(), m_priceChoices, cboPrice, optPrice[1], cboPriceOne, txtPriceOne,
                         txtPriceBegin, txtPriceEnd);
        s.count = number(chkCount->isChecked(), m_countChoices, cboCount, optCount[1], cboCountOne, txtCountOne,
                         txtCountBegin, txtCountEnd);

        // gxStampClass is dereferenced here, so the class array has to be loaded before any
        // search.
        const StampQuery::SearchResult r = StampQuery::buildSearchCondition(s, *gxStampClass);
        if (!r.ok) {
            Msg::warning(r.warning);
            // Back to the box that lacks its number, what it holds ready to be typed over.
            QLineEdit* unread = m_price->unreadBox();
            if (!unread) unread = m_count->unreadBox();
            if (unread) {
                unread->setFocus();
                unread->selectAll();
            }
            return;
        }
        m_query.QuerySqlWhereOption = r.condition;
        refreshHostList();
        // After a search, any node click applies again, because neither tree's guard matches
        // source 2.
        m_optionSource = 2;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("cmdSearch_Click()"), e);
    }
}

// --- Class commands --------------------------------------------------------------------------

bool StampNavigator::execClassDialog(ActionMode mode) {
    // The mode goes to the dialog as an int; the method returns true only when the dialog is
    // accepted.
    frmClass dialog(this);
    dialog.setActionType(kStampClassTable, gxStampClass, int(mode), treClass, treSearchRange, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

QStringList StampNavigator::treeReads() const {
    return modTrueDBGrid::stampTreeReads();
}

ClassNavigator::ClassDeleteWork StampNavigator::classDelete(qint32 code, qint32 parent) {
    // The init-capture copies the class array into the closure, and mutable lets deleteStampClass
    // change that copy rather than gxStampClass.
    return [array = *gxStampClass, code, parent](db::Connection& conn, const db::StepListener& steps,
                                                 QString& refusal) mutable {
        const modClass::DeleteResult deleted = modStamp::deleteStampClass(conn, array, code, parent, steps);
        // A cancelled delete becomes db::JobCancelled, so the job runner, not the refusal text,
        // reports it.
        if (deleted.cancelled) throw db::JobCancelled();
        refusal = deleted.warning;
        return deleted.deleted;
    };
}

void StampNavigator::reloadClassArray() {
    // Refills gxStampClass in place from the shared connection, so every holder of that array sees
    // the new classes.
    modClass::loadClassArray(modCommonDB::gConn(), kStampClassTable, *gxStampClass);
}
