/*
 * Builds and edits the navigator trees, where each QTreeWidgetItem keeps its key, tag, image and
 * selected image in item data roles rather than in a wrapper type. The navTree helpers find a node
 * by key with a full walk of the tree, add nodes at a place relative to another key, and move,
 * remove, select and reveal them, so each lookup costs one pass over the tree. modTrueDBGrid fills
 * class subtrees recursively from a class array into up to two trees in one walk, lays out the
 * fixed roots of the stamp, contact and order navigators, and builds the year-and-month issue-date
 * tree. modTreeView adds the stamp type and theme nodes from their tables, and modClass tests
 * whether one keyed node lies under another.
 */
#include "classes/navtrees.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/treeicons.h"
#include "classes/core/modclass.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The nodes of a reference list's branch, in the list's order.
QString listNodesQuery(const QString& table) {
    // addListNodes reads the columns by position (0 code, 1 name, 2 level), so their order here
    // must not change; rows come sorted by the important column.
    return QStringLiteral("SELECT class_code,class_name,class_level FROM ") + table +
           QStringLiteral(" ORDER BY important");
}

} // namespace

namespace navTree {

namespace {

AppError notFound(const QString& key) {
    // The same code and message as the other not-found throws in this file, so callers can treat
    // them alike.
    return AppError(35601, QStringLiteral("Element not found: ") + key);
}

// The item has no parent or tree yet and belongs to the caller until it is inserted; the icon is
// built from both image keys.
QTreeWidgetItem* makeNode(const QString& key, const QString& text, const QString& image, const QString& selectedImage,
                          const QVariant& tag) {
    auto* node = new QTreeWidgetItem;
    node->setText(0, text);
    // find matches on KeyRole and level reads TagRole, so these two roles carry the tree's logic;
    // the image roles only keep the keys for readers.
    node->setData(0, KeyRole, key);
    node->setData(0, TagRole, tag);
    node->setData(0, ImageRole, image);
    node->setData(0, SelectedImageRole, selectedImage);
    node->setIcon(0, treeNodeIcon(image, selectedImage));
    return node;
}

} // namespace

QString key(const QTreeWidgetItem* node) {
    // A null node reads as an empty key and as an empty tag below, so callers need no null check.
    return node ? node->data(0, KeyRole).toString() : QString();
}
QVariant tag(const QTreeWidgetItem* node) {
    return node ? node->data(0, TagRole) : QVariant();
}
void setTag(QTreeWidgetItem* node, const QVariant& tag) {
    if (node) node->setData(0, TagRole, tag);
}
// Non-numeric tags read as 0: tag "all" gives 0, tag "0" gives 0, int tag 3 gives 3.
int level(const QTreeWidgetItem* node) {
    return tag(node).toInt();
}

// QTreeWidgetItemIterator walks depth-first in display order over every level, so the first node
// with the key wins and the cost grows with the whole tree.
QTreeWidgetItem* find(QTreeWidget* tree, const QString& key) {
    if (!tree) return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, KeyRole).toString() == key) return *it;
    return nullptr;
}

QTreeWidgetItem* add(QTreeWidget* tree, const QString& relativeKey, Place place, const QString& key,
                     const QString& text, const QString& image, const QString& selectedImage, const QVariant& tag) {
    if (!tree) throw AppError::objectNotSet();
    // Uniqueness is checked before the item exists, so a duplicate key leaks nothing.
    if (find(tree, key)) throw AppError(35602, QStringLiteral("Key is not unique in collection: ") + key);
    QTreeWidgetItem* node = makeNode(key, text, image, selectedImage, tag);
    if (place == Place::Top) {
        tree->addTopLevelItem(node);
        return node;
    }
    QTreeWidgetItem* relative = find(tree, relativeKey);
    // The new item is not in the tree yet, so it must be deleted here or it would leak when the
    // error is thrown.
    if (!relative) {
        delete node;
        throw notFound(relativeKey);
    }
    if (place == Place::LastChild) {
        relative->addChild(node);
        return node;
    }
    // Before inserts at the relative's own index, pushing it one down; After inserts one past it.
    // Relative at index 2: Before puts the node at 2 (relative moves to 3), After puts it at 3.
    const int offset = place == Place::After ? 1 : 0;
    // A top-level relative has no parent item, so its position comes from the tree's top-level
    // list instead.
    if (QTreeWidgetItem* parent = relative->parent())
        parent->insertChild(parent->indexOfChild(relative) + offset, node);
    else
        tree->insertTopLevelItem(tree->indexOfTopLevelItem(relative) + offset, node);
    return node;
}

void makeVisible(QTreeWidgetItem* node) {
    if (!node) return;
    // Only the ancestors are expanded; the node's own children stay as they were.
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    // A node not yet inserted into a tree is expanded along its parents but not scrolled to.
    if (QTreeWidget* tree = node->treeWidget()) tree->scrollToItem(node);
}

void select(QTreeWidget* tree, QTreeWidgetItem* node) {
    if (!tree || !node) return;
    // setCurrentItem moves the keyboard focus item; the explicit setSelected makes sure the node
    // is highlighted as well.
    tree->setCurrentItem(node);
    node->setSelected(true);
}

bool remove(QTreeWidget* tree, const QString& key) {
    QTreeWidgetItem* node = find(tree, key);
    if (!node) return false;
    // Deleting a QTreeWidgetItem detaches it from its parent or tree and deletes its whole
    // subtree.
    delete node;
    return true;
}

void removeChildren(QTreeWidgetItem* node) {
    if (!node) return;
    // takeChildren detaches the children first, so the parent's child list is empty before the
    // items are deleted.
    const QList<QTreeWidgetItem*> children = node->takeChildren();
    qDeleteAll(children);
}

void moveToLastChild(QTreeWidget* tree, const QString& key, const QString& newParentKey) {
    QTreeWidgetItem* node = find(tree, key);
    if (!node) throw notFound(key);
    QTreeWidgetItem* newParent = find(tree, newParentKey);
    if (!newParent) throw notFound(newParentKey);
    // Taking the current item out of the tree lets the tree choose another current item, so the
    // flag is read before detaching and the selection is restored after the move.
    const bool wasCurrent = tree->currentItem() == node;
    // Detaching keeps the node's own children, so the whole subtree moves; levels are not changed
    // here, which shiftLevels handles.
    if (QTreeWidgetItem* parent = node->parent())
        parent->removeChild(node);
    else
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
    newParent->addChild(node);
    if (wasCurrent) select(tree, node);
}

// Recurses through every descendant. Node at level 2 with a child at 3, delta -1: they become 1
// and 2. The tag is stored as a number afterwards even if it was a string before.
void shiftLevels(QTreeWidgetItem* node, int delta) {
    if (!node || delta == 0) return;
    setTag(node, level(node) + delta);
    for (int i = 0; i < node->childCount(); ++i)
        shiftLevels(node->child(i), delta);
}

} // namespace navTree

namespace modTrueDBGrid {

namespace {

// Image keys shared by class, year and month nodes: closed and open folder pictures.
const QString kClassImage = QStringLiteral("group_close");
const QString kClassSelectedImage = QStringLiteral("group_open");

// A class node as last child of parent, in parent's tree.
QTreeWidgetItem* addClassNode(QTreeWidgetItem* parent, const QString& nodeKey, const QString& text, int level) {
    // The parent must be non-null. Uniqueness is still checked against the whole tree the parent
    // belongs to, but the parent itself needs no key lookup.
    QTreeWidget* tree = parent->treeWidget();
    if (navTree::find(tree, nodeKey))
        throw AppError(35602, QStringLiteral("Key is not unique in collection: ") + nodeKey);
    auto* node = new QTreeWidgetItem;
    node->setText(0, text);
    node->setData(0, navTree::KeyRole, nodeKey);
    node->setData(0, navTree::TagRole, level);
    node->setData(0, navTree::ImageRole, kClassImage);
    node->setData(0, navTree::SelectedImageRole, kClassSelectedImage);
    node->setIcon(0, treeNodeIcon(kClassImage, kClassSelectedImage));
    parent->addChild(node);
    return node;
}

// One call of the recursive walk, with the node of each tree the children go under. Each call
// shows at most one node per tree: its first child at the level to show.
void addChildren(const XArray& array, qint32 parentCode, QTreeWidgetItem* parent1, QTreeWidgetItem* parent2,
                 int levelToShow) {
    using namespace modClass;
    // Flags are local to one call, so each call reveals at most one node per tree among the direct
    // children it adds.
    bool shown1 = false, shown2 = false;
    const auto place = [levelToShow](QTreeWidgetItem* parent, const QString& nodeKey, const QString& text, int level,
                                     bool& shown) -> QTreeWidgetItem* {
        // A tree that was not given carries nullptr down the recursion, so it receives nothing at
        // any depth.
        if (!parent) return nullptr;
        QTreeWidgetItem* node = addClassNode(parent, nodeKey, text, level);
        // With levelToShow 2, a call whose rows are level 2 reveals its first row, expanding the
        // level-1 class above it; calls over level-1 rows reveal nothing.
        if (level == levelToShow && !shown) {
            navTree::makeVisible(node);
            shown = true;
        }
        return node;
    };
    // Each search starts one row past the last hit, so the children come in array order and the
    // loop ends when findClassRow returns a negative row.
    for (int r = findClassRow(array, 0, kParentClassCode, parentCode); r >= 0;
         r = findClassRow(array, r + 1, kParentClassCode, parentCode)) {
        const qint32 code = qint32(array.value(r, kClassCode).toLongLong());
        // The class code becomes the node key "G_" + code, the same key getAllClass builds for the
        // parent.
        const QString nodeKey = modCommon::makeNodeKey(QString::number(code), QStringLiteral("G"));
        const QString text = array.value(r, kClassName).toString();
        const int level = int(array.value(r, kClassLevel).toLongLong());
        QTreeWidgetItem* node1 = place(parent1, nodeKey, text, level, shown1);
        QTreeWidgetItem* node2 = place(parent2, nodeKey, text, level, shown2);
        // Only rows flagged with children recurse; the new nodes (possibly nullptr for an absent
        // tree) become the parents one level down.
        if (array.value(r, kHasChildren).toLongLong() > 0) addChildren(array, code, node1, node2, levelToShow);
    }
}

// An absent tree yields nullptr so it is skipped, but a given tree without the parent key throws.
QTreeWidgetItem* requireParent(QTreeWidget* tree, const QString& key) {
    if (!tree) return nullptr;
    QTreeWidgetItem* node = navTree::find(tree, key);
    if (!node) throw AppError(35601, QStringLiteral("Element not found: ") + key);
    return node;
}

QTreeWidgetItem* addRoot(QTreeWidget* tree, const QString& key, const QString& text, const QString& image,
                         const QVariant& tag) {
    // The same picture for both states, so a root's icon does not change on selection.
    return navTree::add(tree, QString(), navTree::Place::Top, key, text, image, image, tag);
}

} // namespace

void getAllClass(const XArray& array, qint32 parentCode, QTreeWidget* tree1, QTreeWidget* tree2, const QString& kind) {
    // "contact" reveals level-1 classes, every other kind reveals level-2 classes.
    const int levelToShow = kind == QLatin1String("contact") ? 1 : 2;
    const QString parentKey = modCommon::makeNodeKey(QString::number(parentCode), QStringLiteral("G"));
    QTreeWidgetItem* parent1 = requireParent(tree1, parentKey);
    QTreeWidgetItem* parent2 = requireParent(tree2, parentKey);
    if (!parent1 && !parent2) return; // nothing to fill; the walk would add nothing
    addChildren(array, parentCode, parent1, parent2, levelToShow);
}

namespace {
// The all-items node, the class tree under its root, and the search tree's copy of the classes.
void initClassTrees(QTreeWidget* classTree, QTreeWidget* searchTree, const QString& allText, const QString& classText,
                    const XArray& classes, const QString& kind) {
    // Both trees are emptied first; otherwise the fixed root keys would already exist and add
    // would throw 35602.
    classTree->clear();
    searchTree->clear();
    // Tag "all" reads as level 0 like the other roots; callers tell this node apart by its tag.
    addRoot(classTree, QStringLiteral("A_all"), allText, QStringLiteral("group_view"), QStringLiteral("all"));
    // "G_0" is the parent key getAllClass builds for parentCode 0, so the class subtree hangs
    // under this root.
    navTree::select(classTree, addRoot(classTree, QStringLiteral("G_0"), classText, QStringLiteral("stamp_class"),
                                       QStringLiteral("0")));
    navTree::select(searchTree, addRoot(searchTree, QStringLiteral("G_0"), allText, QStringLiteral("group_view"),
                                        QStringLiteral("0")));
    // Both trees get identical subtrees with identical keys, which is allowed because keys are
    // only unique per tree.
    getAllClass(classes, 0, classTree, searchTree, kind);
}
} // namespace

void initStampTrees(QTreeWidget* classTree, QTreeWidget* searchTree) {
    const clsLangChs& lang = gLang();
    initClassTrees(classTree, searchTree, lang.STAMP_ALL, lang.STAMP_CLASS, *gxStampClass, QStringLiteral("stamp"));
    // Root "T_0" must exist before getAllStampClass, which adds under makeNodeKey("0", "T").
    addRoot(classTree, QStringLiteral("T_0"), lang.VIEW_BY_STAMP_TYPE, QStringLiteral("stamp_class"),
            QStringLiteral("0"));
    // Errors while reading the type table are reported inside the call and not thrown, so the
    // themes root below is still added.
    modTreeView::getAllStampClass(QStringLiteral("0"), classTree);
    addRoot(classTree, QStringLiteral("M_0"), lang.VIEW_BY_STAMP_THEME, QStringLiteral("stamp_class"),
            QStringLiteral("0"));
    modTreeView::GetStampTheme(QStringLiteral("0"), classTree);
}

QStringList stampTreeReads() {
    // Holds the same query texts the trees are filled with: the class array query and the two
    // list-node queries addListNodes runs.
    return {modClass::classArrayQuery(QStringLiteral("tStampClass")), listNodesQuery(QStringLiteral("tTypeClass")),
            listNodesQuery(QStringLiteral("tTheme"))};
}

QStringList contactTreeReads() {
    return {modClass::classArrayQuery(QStringLiteral("tContactClass"))};
}

void initContactTrees(QTreeWidget* classTree, QTreeWidget* searchTree) {
    const clsLangChs& lang = gLang();
    initClassTrees(classTree, searchTree, lang.CONTACT_ALL, lang.CONTACT_CLASS, *gxContactClass,
                   QStringLiteral("contact"));
}

void initOrderTree(QTreeWidget* firstTree, QTreeWidget* secondTree) {
    // Only the second tree is cleared; the first keeps its nodes and must already hold "G_0" when
    // given, or requireParent throws.
    secondTree->clear();
    navTree::select(secondTree, addRoot(secondTree, QStringLiteral("G_0"), gLang().ALL, QStringLiteral("group_view"),
                                        QStringLiteral("0")));
    // Kind "stamp" makes the walk reveal level-2 classes in the order trees.
    getAllClass(*gxOrderClass, 0, firstTree, secondTree, QStringLiteral("stamp"));
}

void initPublishDateTree(QTreeWidget* tree, qint16 yearBegin, qint16 yearEnd) {
    // Clearing first keeps the fixed keys unique, since nodes below are added without a key check.
    tree->clear();
    QTreeWidgetItem* root = addRoot(tree, QStringLiteral("G_root"), QStringLiteral("发行时间"),
                                    QStringLiteral("stamp_class"), QStringLiteral("0"));
    navTree::select(tree, root);
    // Nodes are hung under their parents directly: a thousand month nodes need no key search.
    for (int year = yearEnd; year >= yearBegin; --year) {
        const QString y = QString::number(year);
        auto* yearNode = new QTreeWidgetItem;
        yearNode->setText(0, y);
        yearNode->setData(0, navTree::KeyRole, QStringLiteral("G_") + y);
        // Year nodes are level 1 and month nodes level 2, read back through level.
        yearNode->setData(0, navTree::TagRole, 1);
        yearNode->setData(0, navTree::ImageRole, kClassImage);
        yearNode->setData(0, navTree::SelectedImageRole, kClassSelectedImage);
        yearNode->setIcon(0, treeNodeIcon(kClassImage, kClassSelectedImage));
        root->addChild(yearNode);
        for (int month = 1; month <= 12; ++month) {
            auto* monthNode = new QTreeWidgetItem;
            monthNode->setText(0, QString::number(month));
            monthNode->setData(0, navTree::KeyRole,
                               QStringLiteral("G_%1-%2").arg(y).arg(month, 2, 10, QLatin1Char('0')));
            monthNode->setData(0, navTree::TagRole, 2);
            monthNode->setData(0, navTree::ImageRole, kClassImage);
            monthNode->setData(0, navTree::SelectedImageRole, kClassSelectedImage);
            monthNode->setIcon(0, treeNodeIcon(kClassImage, kClassSelectedImage));
            yearNode->addChild(monthNode);
        }
    }
    // Only the root is expanded, so the years show collapsed.
    root->setExpanded(true);
}

void initPublishDateTree(QTreeWidget* tree) {
    const qint32 begin = gAppInfo().PublishYearBegin;
    const qint32 end = gAppInfo().PublishYearEnd;
    // The settings are 32-bit but the worker takes qint16; a value such as 40000 would wrap on
    // narrowing, so it throws overflow instead.
    const auto fits = [](qint32 v) { return v >= -32768 && v <= 32767; };
    if (!fits(begin) || !fits(end)) throw AppError::overflow();
    initPublishDateTree(tree, qint16(begin), qint16(end));
}

} // namespace modTrueDBGrid

namespace modTreeView {

namespace {

void addListNodes(const QString& ctx, const QString& table, const QString& kind, const QString& parentCode,
                  QTreeWidget* tree) {
    try {
        // Rows come in the table's stored order and each becomes the last child of the same
        // parent, so the tree keeps that order.
        db::Recordset rs = modCommonDB::gConn().query(listNodesQuery(table));
        const QString parentKey = modCommon::makeNodeKey(parentCode, kind);
        for (int r = 0; r < rs.rowCount(); ++r) {
            // add throws on a duplicate code or a missing parent node; the catch below stops the
            // loop, leaving the nodes added so far.
            QTreeWidgetItem* node = navTree::add(
                tree, parentKey, navTree::Place::LastChild, modCommon::makeNodeKey(rs.text(r, 0), kind), rs.text(r, 1),
                QStringLiteral("group_close"), QStringLiteral("group_open"), int(rs.value(r, 2).toLongLong()));
            // Level-1 nodes are revealed, which expands the root above them.
            if (navTree::level(node) == 1) navTree::makeVisible(node);
        }
    } catch (const std::exception& e) {
        // The error is reported and swallowed, so callers such as initStampTrees continue.
        modCommon::reportError(ctx, e);
    }
}

} // namespace

void getAllStampClass(const QString& parentCode, QTreeWidget* tree) {
    addListNodes(QStringLiteral("modTreeView.getAllStampClass()"), QStringLiteral("tTypeClass"), QStringLiteral("T"),
                 parentCode, tree);
}

void GetStampTheme(const QString& parentCode, QTreeWidget* tree) {
    addListNodes(QStringLiteral("modTreeView.GetStampTheme()"), QStringLiteral("tTheme"), QStringLiteral("M"),
                 parentCode, tree);
}

} // namespace modTreeView

namespace modClass {

bool isClassChild(QTreeWidget* tree, const QString& ancestorKey, const QString& nodeKey) {
    static const QString ctx = QStringLiteral("modClass.isClassChild()");
    try {
        // Equal keys answer true without a lookup, even when the tree has no such node.
        if (nodeKey == ancestorKey) return true;
        QTreeWidgetItem* node = navTree::find(tree, nodeKey);
        // A missing node, or a null tree since find then returns nullptr, lands in the catch below
        // and answers false.
        if (!node) throw AppError(35601, QStringLiteral("Element not found: ") + nodeKey);
        // Walks the parent chain to the top; a node's own key has already been compared above.
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            if (navTree::key(up) == ancestorKey) return true;
        return false;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return false;
    }
}

} // namespace modClass
