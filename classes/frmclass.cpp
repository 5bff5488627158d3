/*
 * Serves four jobs on a class tree, chosen by mode: add a class, rename one, move one with its
 * subtree, and pick one for an item pane. setActionType builds a private tree from the class array
 * and starts it on the caller's current node or the pane's class. It then shapes the widgets for
 * the mode. Node clicks and edits feed updateOk, which enables OK only for a choice the mode can
 * carry out. cmdOk_Click asks about duplicate names and writes through modClass; only after a
 * committed write does it reload the array and patch the caller's class and search trees.
 * m_loading silences the signal handlers while the code itself changes the widgets.
 */
#include "classes/frmclass.h"

#include "app/core/boxtext.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/ui/gridlooks.h"
#include "app/ui/okcancelrow.h"
#include "app/ui/waitcursor.h"
#include "app/ui/widgethelpers.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

// This is the key of the private tree's root node; several checks refuse the root, since it is no
// class.
const QString kRootKey = QStringLiteral("G_0");

// Builds a class node key from a code with the "G" prefix, the form navTree::find looks up in both
// the private tree and the caller's trees.
QString classKey(qint32 code) {
    return modCommon::makeNodeKey(QString::number(code), QStringLiteral("G"));
}

// Turns a node's key back into the class code that the modClass writes take.
qint32 nodeCode(const QTreeWidgetItem* node) {
    return qint32(modCommon::getNodeKeyId(navTree::key(node)).toLongLong());
}

// Index 1 means before and 2 means after; 0 and any other index, such as -1 from an empty box,
// mean last child.
modClass::Position toPosition(int index) {
    switch (index) {
    case 1:
        return modClass::Position::Before;
    case 2:
        return modClass::Position::After;
    default:
        return modClass::Position::LastChild;
    }
}

} // namespace

frmClass::frmClass(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmClass"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    treClass = new QTreeWidget(this);
    treClass->setObjectName(QStringLiteral("treClass"));
    treClass->setHeaderHidden(true);
    treClass->setColumnCount(1);
    // With single selection there is one chosen node, which chosenNode reads as the tree's current
    // item.
    treClass->setSelectionMode(QAbstractItemView::SingleSelection);
    lblAction = new QLabel(this);
    lblAction->setObjectName(QStringLiteral("lblAction"));
    cboPosition = new QComboBox(this);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    txtClassName = new QLineEdit(this);
    txtClassName->setObjectName(QStringLiteral("txtClassName"));
    const OkCancelRow buttons = okCancelRow(this);
    cmdOk = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblAction);
    layout->addWidget(treClass, 1);
    layout->addWidget(cboPosition);
    layout->addWidget(txtClassName);
    layout->addLayout(buttons.layout);
    setFixedSize(340, 460);

    // treClass_NodeClick checks m_loading itself, while the other two handlers check it here.
    connect(treClass, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { treClass_NodeClick(current); });
    connect(cboPosition, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_loading) updateOk();
    });
    connect(txtClassName, &QLineEdit::textChanged, this, [this](const QString&) {
        if (!m_loading) updateOk();
    });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmClass::setActionType(const QString& tableName, XArrayPtr xClass, int ActionMode, QTreeWidget* objTre,
                             QTreeWidget* objSearch, ClassPickHost* mixItem) {
    const QString ctx = QStringLiteral("frmClass.setActionType()");
    // m_loading stays true through the whole set-up, so the selections and text changes made here
    // trigger no handler.
    m_loading = true;
    try {
        m_table = tableName;
        m_array = std::move(xClass);
        treClass->clear();
        // The root is added and selected first, and the class array's nodes are built below it
        // from parent code 0.
        QTreeWidgetItem* root =
            navTree::add(treClass, QString(), navTree::Place::Top, kRootKey, gLang().ALL, QStringLiteral("stamp_class"),
                         QStringLiteral("stamp_class"), QStringLiteral("0"));
        navTree::select(treClass, root);
        if (m_array) modTrueDBGrid::getAllClass(*m_array, 0, treClass, nullptr, QStringLiteral("stamp"));

        m_mode = ActionMode;
        QString startKey = kRootKey;
        // Pick mode starts on the pane's class and the other modes on the caller's current node;
        // with neither, the start stays the root.
        if (m_mode == ModePick) {
            m_mixItem = mixItem;
            const QString code = mixItem ? mixItem->classCode() : QString();
            if (!code.isEmpty()) startKey = modCommon::makeNodeKey(code, QStringLiteral("G"));
        } else {
            m_objTre = objTre;
            m_objSearch = objSearch;
            if (objTre && objTre->currentItem()) startKey = navTree::key(objTre->currentItem());
        }
        QTreeWidgetItem* start = navTree::find(treClass, startKey);
        // A key this tree lacks (a node of another kind, a class deleted meanwhile) opens on the root.
        if (!start) start = root;
        navTree::select(treClass, start);
        navTree::makeVisible(start);
        // The opening key fixes the class to rename or move, while m_currentKey then follows the
        // user's clicks.
        m_openingKey = m_currentKey = navTree::key(start);

        cboPosition->clear();
        cboPosition->addItems(
            {QStringLiteral("所选节点的下一级"), QStringLiteral("所选节点的前面"), QStringLiteral("所选节点的后面")});
        cboPosition->setCurrentIndex(0);

        const QColor need = modCommon::toQColor(gAppStyle().NeedBackColor);
        const QColor face = palette().color(QPalette::Button);
        switch (m_mode) {
        case ModeNew:
            setWindowTitle(QStringLiteral("新增类别"));
            lblAction->setText(QStringLiteral("新增至:"));
            txtClassName->clear();
            modCommon::setReadOnly(txtClassName, false, need);
            cboPosition->setVisible(true);
            // Under the root a new class can only be a child, so the position box stays locked
            // until a real class is chosen.
            cboPosition->setEnabled(start != root);
            treClass->setEnabled(true);
            break;
        case ModeRename:
            setWindowTitle(QStringLiteral("修改类别名称"));
            lblAction->setText(QStringLiteral("您要修改的是如下类别:"));
            txtClassName->setText(start->text(0));
            m_openingName = start->text(0);
            modCommon::setReadOnly(txtClassName, false, need);
            cboPosition->setVisible(false);
            // A rename works on the opening class alone, so the tree takes no clicks.
            treClass->setEnabled(false);
            break;
        case ModeMove:
            setWindowTitle(QStringLiteral("移动类别"));
            lblAction->setText(QStringLiteral("移至:"));
            txtClassName->setText(start->text(0));
            modCommon::setReadOnly(txtClassName, true, face);
            cboPosition->setVisible(true);
            // The position box opens disabled; only a valid target click enables it.
            cboPosition->setEnabled(false);
            treClass->setEnabled(true);
            break;
        case ModePick:
            setWindowTitle(QStringLiteral("选择类别"));
            lblAction->setText(QStringLiteral("类别:"));
            txtClassName->setText(mixItem ? mixItem->ClassName() : QString());
            modCommon::setReadOnly(txtClassName, true, face);
            cboPosition->setVisible(false);
            treClass->setEnabled(true);
            break;
        default:
            break;
        }
        // OK starts disabled in every mode until the user acts.
        cmdOk->setEnabled(false);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
    m_loading = false;
}

void frmClass::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The dialog is centred on its screen each time it is shown.
    if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
    // A failed focus change is no reason to keep the dialog from the user.
    QTimer::singleShot(0, this, [this] {
        // Move and pick start in the tree, while new and rename start in the name box.
        if (m_mode == ModeMove || m_mode == ModePick)
            treClass->setFocus();
        else
            txtClassName->setFocus();
    });
}

QTreeWidgetItem* frmClass::chosenNode() const {
    return treClass->currentItem();
}

// Returns null when the opening key is not found in the private tree.
QTreeWidgetItem* frmClass::movedNode() const {
    return navTree::find(treClass, m_openingKey);
}

void frmClass::treClass_NodeClick(QTreeWidgetItem* node) {
    if (m_loading || !node) return;
    const QString key = navTree::key(node);
    const bool isRoot = key == kRootKey;
    switch (m_mode) {
    // A click on the root resets the position to last child and locks the box; a click on any
    // other node unlocks it.
    case ModeNew:
    case ModeRename:
        if (key != m_currentKey) {
            if (isRoot) {
                m_loading = true;
                cboPosition->setCurrentIndex(0);
                m_loading = false;
            }
            cboPosition->setEnabled(!isRoot);
            m_currentKey = key;
        }
        break;
    case ModePick:
        // Pick mode shows the clicked class's name in the read-only box.
        txtClassName->setText(node->text(0));
        m_currentKey = key;
        break;
    case ModeMove: {
        // The box is preset so that updateOk can accept the choice: the root allows only last
        // child, and the moved class's own parent gets "before", because last child there is
        // refused.
        const bool valid = moveTargetValid(node);
        cboPosition->setEnabled(valid);
        if (valid) {
            QTreeWidgetItem* moved = movedNode();
            m_loading = true;
            // Keys, not texts: names repeat, and only the parent itself means "one level up".
            if (isRoot)
                cboPosition->setCurrentIndex(0);
            else if (moved && moved->parent() && navTree::key(moved->parent()) == key)
                cboPosition->setCurrentIndex(1);
            m_loading = false;
        }
        m_currentKey = key;
        break;
    }
    default:
        break;
    }
    // Every click ends with a new OK check.
    updateOk();
}

// A target is refused when the opening node is missing or is the root, when isClassChild places
// the target under the moved class, or when a class at level 1 is aimed at the root.
bool frmClass::moveTargetValid(QTreeWidgetItem* target) const {
    QTreeWidgetItem* moved = movedNode();
    if (!moved || !target || m_openingKey == kRootKey) return false;
    const QString targetKey = navTree::key(target);
    if (modClass::isClassChild(treClass, m_openingKey, targetKey)) return false;
    if (navTree::level(moved) == 1 && targetKey == kRootKey) return false;
    return true;
}

void frmClass::updateOk() {
    QTreeWidgetItem* chosen = chosenNode();
    const bool chosenIsRoot = navTree::key(chosen) == kRootKey;
    const int index = cboPosition->currentIndex();
    bool ok = false;
    switch (m_mode) {
    case ModeNew:
        // For a new class OK needs a chosen node and a non-blank name, and with the root chosen
        // only index 0 is allowed.
        ok = chosen && !txtClassName->text().trimmed().isEmpty() && !(chosenIsRoot && index != 0);
        break;
    case ModeRename: {
        QTreeWidgetItem* node = navTree::find(treClass, m_openingKey);
        // The rename check is exact, so changing only case or spaces enables OK.
        ok = node && m_openingKey != kRootKey && txtClassName->text() != node->text(0);
        break;
    }
    case ModeMove: {
        QTreeWidgetItem* moved = movedNode();
        const bool isParent = moved && moved->parent() && moved->parent() == chosen;
        // For example, clicking class C's own parent P with index 0 would leave C under P, so OK
        // stays disabled; the click handler has already switched the box to index 1.
        ok = moveTargetValid(chosen) && !(chosenIsRoot && index != 0) && !(isParent && index == 0);
        break;
    }
    case ModePick:
        // The root is no class: there is nothing to hand over.
        ok = chosen && !chosenIsRoot && navTree::key(chosen) != m_openingKey;
        break;
    default:
        break;
    }
    cmdOk->setEnabled(ok);
}

// The method does not look at OK's state, so it checks everything again.
bool frmClass::cmdOk_Click() {
    const QString ctx = QStringLiteral("frmClass.cmdOk_Click()");
    // Stored trimmed and folded, so a name that looks like another is that name.
    const QString name = boxText::storedName(txtClassName->text());
    // In pick mode the box holds the shown class name, so an empty name stops a pick as well.
    if (name.isEmpty()) {
        modCommon::msgWarning(gLang().ERR_CLASS_NAME_NOT_BLANK);
        txtClassName->setFocus();
        return false;
    }
    QTreeWidgetItem* chosen = chosenNode();
    if (m_mode == ModePick) {
        if (!chosen || navTree::key(chosen) == kRootKey) return false;
        try {
            // A read-only pane is left as it is, yet the dialog still accepts.
            if (m_mixItem && !m_mixItem->readOnly())
                m_mixItem->setClassCode(modCommon::getNodeKeyId(navTree::key(chosen)), false);
        } catch (const std::exception& e) {
            modCommon::reportError(ctx, e);
            return false;
        }
        accept();
        return true;
    }
    if (!chosen) return false;
    // Asked before the write's transaction opens: the user may take his time over the box.
    // A rename to another class's name is asked as a new class's is: the two would stand side by
    // side, alike.
    const bool renamedToAnother = m_mode == ModeRename && [&] {
        QTreeWidgetItem* node = navTree::find(treClass, m_openingKey);
        // A missing opening node counts as another name; the comparison ignores case, so changing
        // only the case of a class's own name asks nothing.
        return !node || boxText::storedName(node->text(0)).compare(name, Qt::CaseInsensitive) != 0;
    }();
    // The user may go ahead with a duplicate name after saying yes.
    if ((m_mode == ModeNew || renamedToAnother) && modClass::checkClassNameExist(modCommonDB::gConn(), m_table, name) &&
        Msg::question(gLang().Q_CLASS_NAME_EXIST, Msg::Buttons::YesNo) != Msg::Answer::Yes)
        return false;

    // The write: one transaction inside modClass; nothing of it stays when it throws.
    modClass::ClassChange change;
    // These are read before the write, because the trees are patched from them after it;
    // chosenHadChildren picks the path afterMove takes.
    const QString chosenKey = navTree::key(chosen);
    const int index = cboPosition->currentIndex();
    const bool chosenHadChildren = chosen->childCount() > 0;
    // A move renumbers the sibling classes, and every open list follows what that touched before
    // the trees do: the pointer says the program is busy until they have, and not over a message.
    WaitCursor busy;
    try {
        switch (m_mode) {
        case ModeNew:
            change = modClass::addClass(modCommonDB::gConn(), m_table, name, nodeCode(chosen), toPosition(index));
            break;
        case ModeRename:
            change =
                modClass::renameClass(modCommonDB::gConn(), m_table,
                                      qint32(modCommon::getNodeKeyId(m_openingKey).toLongLong()), name, m_openingName);
            break;
        case ModeMove:
            change = modClass::moveClass(modCommonDB::gConn(), m_table,
                                         qint32(modCommon::getNodeKeyId(m_openingKey).toLongLong()), nodeCode(chosen),
                                         toPosition(index));
            break;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        busy.release();
        modCommon::reportError(ctx, e);
        return false;
    }
    // Nothing was written, and the dialog stays open.
    if (change.changedElsewhere) {
        busy.release();
        // No keeps the name typed; Yes shows the name the other copy stored, and a rename then
        // writes over that one.
        if (Msg::question(QStringLiteral("此类别的名称已被本程序的另一个副本修改为“%1”，未保存。是否载入已保存的名称？")
                              .arg(change.storedName),
                          Msg::Buttons::YesNoDefaultNo) == Msg::Answer::Yes) {
            m_openingName = change.storedName;
            // Setting the node's text as well makes the rename check compare against the stored
            // name, so OK stays off until the user edits again.
            if (QTreeWidgetItem* node = navTree::find(treClass, m_openingKey)) node->setText(0, change.storedName);
            txtClassName->setText(change.storedName);
        }
        return false;
    }
    // Nothing was written and there was no conflict; the warning, if modClass gave one, is shown
    // and the dialog stays open.
    if (!change.written) {
        busy.release();
        if (!change.warning.isEmpty()) modCommon::msgWarning(change.warning);
        return false;
    }

    // Committed: the array and the caller's trees follow. A failure from here on is reported,
    // and the dialog still closes, since the change itself stands.
    try {
        // The array is reloaded first, since afterMove rebuilds siblings from it.
        if (m_array) modClass::loadClassArray(modCommonDB::gConn(), m_table, *m_array);
        switch (m_mode) {
        case ModeNew:
            afterNew(change.code, change.level, name, chosenKey, index);
            break;
        case ModeRename:
            afterRename(m_openingKey, name);
            break;
        case ModeMove:
            afterMove(change.code, change.parentCode, change.level, chosenKey, chosenHadChildren, index);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        busy.release();
        modCommon::reportError(ctx, e);
    }
    busy.release();
    accept();
    return true;
}

// Adds the new node to each caller tree at the same place the write used, with the returned code
// and level; a null tree is skipped.
void frmClass::afterNew(qint32 code, qint32 level, const QString& name, const QString& chosenKey, int index) {
    const navTree::Place place =
        index == 1 ? navTree::Place::Before : (index == 2 ? navTree::Place::After : navTree::Place::LastChild);
    for (QTreeWidget* tree : {m_objTre, m_objSearch}) {
        if (!tree) continue;
        QTreeWidgetItem* node = navTree::add(tree, chosenKey, place, classKey(code), name,
                                             QStringLiteral("group_close"), QStringLiteral("group_open"), level);
        navTree::makeVisible(node);
    }
    // The class just made is the one the user goes on with.
    if (m_objTre) navTree::select(m_objTre, navTree::find(m_objTre, classKey(code)));
}

// Only the text changes; the keys and the order stay the same.
void frmClass::afterRename(const QString& key, const QString& name) {
    for (QTreeWidget* tree : {m_objTre, m_objSearch})
        if (QTreeWidgetItem* node = navTree::find(tree, key)) node->setText(0, name);
}

// For example, a move to last child of a target that had no children moves the node itself, and a
// level-3 class moved under a level-1 target with newLevel 2 has its subtree shifted by -1. Any
// other move depends on sibling order, so the moved node and the new parent's children are removed
// and rebuilt from the array.
void frmClass::afterMove(qint32 code, qint32 newParent, qint32 newLevel, const QString& targetKey,
                         bool targetHadChildren, int index) {
    const QString movedKey = classKey(code);
    if (index == 0 && !targetHadChildren) {
        for (QTreeWidget* tree : {m_objTre, m_objSearch}) {
            if (!tree) continue;
            QTreeWidgetItem* node = navTree::find(tree, movedKey);
            // delta is taken before the move, while the node still has its old level; a node that
            // is not found gives 0.
            const int delta = node ? newLevel - navTree::level(node) : 0;
            navTree::moveToLastChild(tree, movedKey, targetKey);
            navTree::shiftLevels(navTree::find(tree, movedKey), delta);
        }
    } else {
        // The new siblings are rebuilt from the reloaded array, in their stored order.
        const QString parentKey = classKey(newParent);
        for (QTreeWidget* tree : {m_objTre, m_objSearch}) {
            if (!tree) continue;
            navTree::remove(tree, movedKey);
            // The moved node is removed from its old place first, then all of the new parent's
            // children, so that getAllClass adds the siblings back without doubles.
            navTree::removeChildren(navTree::find(tree, parentKey));
        }
        if (m_array) modTrueDBGrid::getAllClass(*m_array, newParent, m_objTre, m_objSearch, QStringLiteral("stamp"));
    }
    // The moved class ends up selected in the caller's class tree, as a new class does.
    if (m_objTre) navTree::select(m_objTre, navTree::find(m_objTre, movedKey));
}

void frmClass::cmdCancel_Click() {
    reject();
}
