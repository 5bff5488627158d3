// The navigators' trees: fixed root nodes, class subtrees built from a class array, the stamp
// types and themes, and the issue-date tree of years and months.
//
// Every node carries a key unique in its tree (a kind letter, "_" and a code: "A_all", "G_0",
// "G_1203", "T_5", "M_2", "G_2008-03"), a text, an image and a selected image (keys of the tree
// pictures, app/ui/treeicons.h) and a tag: the class level for class, type and theme nodes (a
// number), "0" for the roots, "all" for the all-items node. Keys, tags and image keys are kept in
// the item's data roles below, so any code holding the tree can read them back.
#pragma once

#include "app/core/columnsettings.h"

#include <QString>
#include <QVariant>

class QTreeWidget;
class QTreeWidgetItem;

namespace navTree {

constexpr int KeyRole = Qt::UserRole + 1;
constexpr int TagRole = Qt::UserRole + 2;
constexpr int ImageRole = Qt::UserRole + 3;
constexpr int SelectedImageRole = Qt::UserRole + 4;

// Where a node goes relative to the node named by key.
enum class Place { Top, LastChild, Before, After };

QString key(const QTreeWidgetItem* node);
QVariant tag(const QTreeWidgetItem* node);
void setTag(QTreeWidgetItem* node, const QVariant& tag);
// The tag read as a number (the class level; 0 for the roots).
int level(const QTreeWidgetItem* node);

// The node with the key; nullptr when the tree (or the key) has none.
QTreeWidgetItem* find(QTreeWidget* tree, const QString& key);
// Adds a node. Place::Top appends a top node and ignores relativeKey. A key already in the tree
// throws 35602 "Key is not unique in collection"; a relative key that is missing throws 35601
// "Element not found". Before and After a top node place the new node among the top nodes.
QTreeWidgetItem* add(QTreeWidget* tree, const QString& relativeKey, Place place, const QString& key,
                     const QString& text, const QString& image, const QString& selectedImage, const QVariant& tag);
// Expands every ancestor of the node and scrolls it into view.
void makeVisible(QTreeWidgetItem* node);
// Makes the node the tree's selected and current node.
void select(QTreeWidget* tree, QTreeWidgetItem* node);
// Removes the node with its subtree; false when the tree has no such node.
bool remove(QTreeWidget* tree, const QString& key);
// Removes every child node (with its subtree) of the node.
void removeChildren(QTreeWidgetItem* node);
// Moves the node with its subtree to be the last child of the node newParentKey. Throws 35601
// when either is missing.
void moveToLastChild(QTreeWidget* tree, const QString& key, const QString& newParentKey);
// Adds delta to the level tag of the node and of every node below it.
void shiftLevels(QTreeWidgetItem* node, int delta);

} // namespace navTree

namespace modTrueDBGrid {

// The stamp navigator's trees: "A_all", "G_0" (selected) with the stamp classes, "T_0" with the
// stamp types and "M_0" with the themes in the class tree; "G_0" (selected) with the stamp
// classes in the search-range tree. Classes come from gxStampClass, types and themes from their
// tables. Errors reach the caller.
void initStampTrees(QTreeWidget* classTree, QTreeWidget* searchTree);
// The contact navigator's trees, from gxContactClass.
void initContactTrees(QTreeWidget* classTree, QTreeWidget* searchTree);
// The reads the stamp trees (classes, 按品种查看, 按题材查看) and the contact trees are built from.
QStringList stampTreeReads();
QStringList contactTreeReads();
// The order navigator's tree: secondTree gets "G_0" (ALL, selected) and the order classes;
// firstTree, when given, only the classes (and is not cleared).
void initOrderTree(QTreeWidget* firstTree, QTreeWidget* secondTree);
// Adds the whole subtree below parentCode to each tree that is given, as last children of
// "G_" + parentCode, siblings in array order. kind "contact" shows each first level-1 class,
// any other kind the first child of each level-1 class that has children. A class whose
// has_children is 0 gets no child nodes.
void getAllClass(const XArray& array, qint32 parentCode, QTreeWidget* tree1, QTreeWidget* tree2, const QString& kind);
// The issue-date tree: root "G_root" "发行时间" (selected, expanded), then one node per year
// from yearEnd down to yearBegin ("G_2008", text "2008", tag 1), each with its twelve months
// ("G_2008-03", text "3", tag 2). No years when the end is below the begin.
void initPublishDateTree(QTreeWidget* tree, qint16 yearBegin, qint16 yearEnd);
// The same with the years of the application-info settings (PublishYearBegin, PublishYearEnd).
void initPublishDateTree(QTreeWidget* tree);

} // namespace modTrueDBGrid

namespace modTreeView {

// The stamp types (tTypeClass), respectively themes (tTheme), in their stored order as children
// of "T_" + parentCode, respectively "M_" + parentCode. Errors are reported (error window and
// log line); nodes added before an error stay.
void getAllStampClass(const QString& parentCode, QTreeWidget* tree);
void GetStampTheme(const QString& parentCode, QTreeWidget* tree);

} // namespace modTreeView

namespace modClass {

// True when nodeKey equals ancestorKey or any node above nodeKey has ancestorKey. On failure:
// logged under "modClass.isClassChild()", false.
bool isClassChild(QTreeWidget* tree, const QString& ancestorKey, const QString& nodeKey);

} // namespace modClass
