// The navigators' trees built from the class arrays and the reference tables, and the issue-date
// tree.
#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/db/modcommondb.h"
#include "app/ui/treeicons.h"
#include "classes/navtrees.h"
#include "tests/classes/classtreecheck.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace classtest;

namespace {

// A null node gives an empty list, because the loop condition tests the node before reading its
// children.
QStringList childKeys(QTreeWidgetItem* node) {
    QStringList keys;
    for (int i = 0; node && i < node->childCount(); ++i)
        keys << navTree::key(node->child(i));
    return keys;
}

QStringList topKeys(QTreeWidget* tree) {
    QStringList keys;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        keys << navTree::key(tree->topLevelItem(i));
    return keys;
}

// Builds keys in the trees' scheme: kind "T" with codes {3, 5} gives "T_3", "T_5".
QStringList keysOf(const QString& kind, const QList<qint64>& codes) {
    QStringList keys;
    for (qint64 c : codes)
        keys << kind + QStringLiteral("_") + QString::number(c);
    return keys;
}

// The trees are built from the seeded tables and arrays of ClassData.
class NavTrees : public ClassData {
protected:
    QTreeWidget classTree, searchTree;
};

} // namespace

TEST_F(NavTrees, StampTreesFollowTheKeySchemeAndTheStoredOrder) {
    modTrueDBGrid::initStampTrees(&classTree, &searchTree);
    const clsLangChs& lang = gLang();
    // The class tree has four roots in a fixed order: all stamps, classes, by type and by theme.
    EXPECT_EQ(topKeys(&classTree), (QStringList{"A_all", "G_0", "T_0", "M_0"}));
    struct Top {
        const char* key;
        QString text;
        const char* image;
        QVariant tag;
    };
    // Each root carries its text, the same picture name for its normal and selected states, and a
    // tag: "all" for the all-stamps root and "0" for the others.
    const Top tops[] = {{"A_all", lang.STAMP_ALL, "group_view", QStringLiteral("all")},
                        {"G_0", lang.STAMP_CLASS, "stamp_class", QStringLiteral("0")},
                        {"T_0", lang.VIEW_BY_STAMP_TYPE, "stamp_class", QStringLiteral("0")},
                        {"M_0", lang.VIEW_BY_STAMP_THEME, "stamp_class", QStringLiteral("0")}};
    for (const Top& t : tops) {
        QTreeWidgetItem* node = navTree::find(&classTree, QString::fromUtf8(t.key));
        ASSERT_TRUE(node) << t.key;
        EXPECT_EQ(node->text(0), t.text);
        EXPECT_EQ(node->data(0, navTree::ImageRole).toString(), QString::fromUtf8(t.image));
        EXPECT_EQ(node->data(0, navTree::SelectedImageRole).toString(), QString::fromUtf8(t.image));
        EXPECT_EQ(navTree::tag(node), t.tag);
        EXPECT_FALSE(node->icon(0).isNull());
    }
    // Both trees start with the class root G_0 selected. The search tree has a single root,
    // labelled with the all-stamps text.
    EXPECT_EQ(navTree::key(classTree.currentItem()), QStringLiteral("G_0"));
    ASSERT_EQ(searchTree.topLevelItemCount(), 1);
    EXPECT_EQ(searchTree.topLevelItem(0)->text(0), lang.STAMP_ALL);
    EXPECT_EQ(navTree::key(searchTree.currentItem()), QStringLiteral("G_0"));

    expectTreeMatchesTable(&classTree, QStringLiteral("tStampClass"));
    expectTreeMatchesTable(&searchTree, QStringLiteral("tStampClass"));
    QTreeWidgetItem* cls = navTree::find(&classTree, QStringLiteral("G_17"));
    // A class node shows a closed group picture normally and an open one when selected. Its tag of
    // 2 matches its depth below the class root.
    EXPECT_EQ(cls->data(0, navTree::ImageRole).toString(), QStringLiteral("group_close"));
    EXPECT_EQ(cls->data(0, navTree::SelectedImageRole).toString(), QStringLiteral("group_open"));
    EXPECT_EQ(navTree::tag(cls), QVariant(2));

    // The children of the type and theme roots follow the order of the tables' top-level rows, in
    // the same key scheme.
    EXPECT_EQ(childKeys(navTree::find(&classTree, QStringLiteral("T_0"))),
              keysOf(QStringLiteral("T"), childCodes(QStringLiteral("tTypeClass"), 0)));
    EXPECT_EQ(childKeys(navTree::find(&classTree, QStringLiteral("M_0"))),
              keysOf(QStringLiteral("M"), childCodes(QStringLiteral("tTheme"), 0)));
    // Top-level classes with children are shown open; the roots of types and themes too.
    EXPECT_TRUE(navTree::find(&classTree, QStringLiteral("G_1"))->isExpanded());
    EXPECT_TRUE(navTree::find(&classTree, QStringLiteral("G_16"))->isExpanded());
    EXPECT_TRUE(navTree::find(&searchTree, QStringLiteral("G_16"))->isExpanded());
    EXPECT_TRUE(navTree::find(&classTree, QStringLiteral("T_0"))->isExpanded());
}

TEST_F(NavTrees, TreesFollowImportantNotCodes) {
    // Mirroring important within class 1 and in the type and theme tables reverses their stored
    // order while the codes stay the same.
    conn().execute(QStringLiteral("UPDATE tStampClass SET important=15-important WHERE parent_class_code=1"));
    conn().execute(QStringLiteral("UPDATE tTypeClass SET important=12-important"));
    conn().execute(QStringLiteral("UPDATE tTheme SET important=13-important"));
    // The array is reloaded after the direct UPDATE, because the trees are built from it.
    modClass::loadClassArray(modCommonDB::gConn(), QStringLiteral("tStampClass"), *gxStampClass);
    modTrueDBGrid::initStampTrees(&classTree, &searchTree);
    // Class 1's first child is now G_15, which shows the order comes from important and not from
    // code.
    EXPECT_EQ(navTree::key(navTree::find(&classTree, QStringLiteral("G_1"))->child(0)), QStringLiteral("G_15"));
    expectTreeMatchesTable(&classTree, QStringLiteral("tStampClass"));
    EXPECT_EQ(navTree::key(navTree::find(&classTree, QStringLiteral("T_0"))->child(0)), QStringLiteral("T_11"));
    EXPECT_EQ(navTree::key(navTree::find(&classTree, QStringLiteral("M_0"))->child(0)), QStringLiteral("M_12"));
}

TEST_F(NavTrees, ContactAndOrderTrees) {
    // Contact trees have only the all and class roots; the search tree's root uses the
    // all-contacts text.
    modTrueDBGrid::initContactTrees(&classTree, &searchTree);
    EXPECT_EQ(topKeys(&classTree), (QStringList{"A_all", "G_0"}));
    EXPECT_EQ(classTree.topLevelItem(0)->text(0), gLang().CONTACT_ALL);
    EXPECT_EQ(classTree.topLevelItem(1)->text(0), gLang().CONTACT_CLASS);
    EXPECT_EQ(searchTree.topLevelItem(0)->text(0), gLang().CONTACT_ALL);
    expectTreeMatchesTable(&classTree, QStringLiteral("tContactClass"));
    expectTreeMatchesTable(&searchTree, QStringLiteral("tContactClass"));
    // The contact rule shows the top-level classes, closed.
    EXPECT_TRUE(navTree::find(&classTree, QStringLiteral("G_0"))->isExpanded());
    EXPECT_FALSE(navTree::find(&classTree, QStringLiteral("G_1"))->isExpanded());

    QTreeWidget orderTree;
    // The order tree takes no class tree, only the one it fills, and has a single root.
    modTrueDBGrid::initOrderTree(nullptr, &orderTree);
    EXPECT_EQ(topKeys(&orderTree), QStringList{QStringLiteral("G_0")});
    EXPECT_EQ(orderTree.topLevelItem(0)->text(0), gLang().ALL);
    EXPECT_EQ(childKeys(orderTree.topLevelItem(0)), (QStringList{"G_1010", "G_2010"}));
    EXPECT_EQ(navTree::key(orderTree.currentItem()), QStringLiteral("G_0"));
}

TEST_F(NavTrees, RowsTheParentDoesNotCountAreLeftOut) {
    // Class 16 still has children in the table but is marked as having none, so its children are
    // not loaded.
    conn().execute(QStringLiteral("UPDATE tStampClass SET has_children=0 WHERE class_code=16"));
    // This row's parent code matches no row, so no node is made for it.
    conn().execute(QStringLiteral("INSERT INTO tStampClass VALUES (100001, 'orphan', 4711, 0, 2, 1)"));
    conn().execute(QStringLiteral("DELETE FROM tTheme"));
    // loadClassArrays reloads every array, including the emptied theme table.
    modClass::loadClassArrays(modCommonDB::gConn());
    modTrueDBGrid::initStampTrees(&classTree, &searchTree);
    EXPECT_EQ(navTree::find(&classTree, QStringLiteral("G_16"))->childCount(), 0);
    EXPECT_FALSE(navTree::find(&classTree, QStringLiteral("G_100001")));
    EXPECT_EQ(navTree::find(&classTree, QStringLiteral("M_0"))->childCount(), 0);
    // No tree at all: the walk adds nothing and does not fail.
    EXPECT_NO_THROW(modTrueDBGrid::getAllClass(*gxStampClass, 0, nullptr, nullptr, QStringLiteral("stamp")));
}

TEST_F(NavTrees, KeysAreUniquePerTree) {
    modTrueDBGrid::initStampTrees(&classTree, &searchTree);
    try {
        // A key already in the tree is refused with AppError; the test expects error number 35602.
        navTree::add(&classTree, QStringLiteral("G_0"), navTree::Place::LastChild, QStringLiteral("G_1"),
                     QStringLiteral("again"), QStringLiteral("group_close"), QStringLiteral("group_open"), 1);
        FAIL() << "a second G_1 was added";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 35602);
    }
    // Rebuilding a class's children over nodes that are still there fails the same way.
    EXPECT_THROW(modTrueDBGrid::getAllClass(*gxStampClass, 16, &classTree, nullptr, QStringLiteral("stamp")), AppError);
    EXPECT_THROW(navTree::add(&classTree, QStringLiteral("G_4711"), navTree::Place::LastChild, QStringLiteral("G_x"),
                              QString(), QString(), QString(), 1),
                 AppError);
}

TEST_F(NavTrees, NodesGoBeforeAfterAndUnderTheirRelative) {
    modTrueDBGrid::initStampTrees(&classTree, &searchTree);
    // Before and After place a sibling of the relative node: G_a and G_b go on either side of
    // G_18, and G_c goes between the top-level classes 1 and 16.
    navTree::add(&classTree, QStringLiteral("G_18"), navTree::Place::Before, QStringLiteral("G_a"), QStringLiteral("a"),
                 QStringLiteral("group_close"), QStringLiteral("group_open"), 2);
    navTree::add(&classTree, QStringLiteral("G_18"), navTree::Place::After, QStringLiteral("G_b"), QStringLiteral("b"),
                 QStringLiteral("group_close"), QStringLiteral("group_open"), 2);
    navTree::add(&classTree, QStringLiteral("G_16"), navTree::Place::Before, QStringLiteral("G_c"), QStringLiteral("c"),
                 QStringLiteral("group_close"), QStringLiteral("group_open"), 1);
    EXPECT_EQ(childKeys(navTree::find(&classTree, QStringLiteral("G_16"))),
              (QStringList{"G_17", "G_a", "G_18", "G_b", "G_19"}));
    EXPECT_EQ(childKeys(navTree::find(&classTree, QStringLiteral("G_0"))), (QStringList{"G_1", "G_c", "G_16"}));
    // moveToLastChild moves the node with its subtree under G_2. shiftLevels then adds 2 through
    // the subtree: 1 becomes 3 for G_16, and 2 becomes 4 for G_17.
    navTree::moveToLastChild(&classTree, QStringLiteral("G_16"), QStringLiteral("G_2"));
    navTree::shiftLevels(navTree::find(&classTree, QStringLiteral("G_16")), 2);
    EXPECT_EQ(navTree::level(navTree::find(&classTree, QStringLiteral("G_16"))), 3);
    EXPECT_EQ(navTree::level(navTree::find(&classTree, QStringLiteral("G_17"))), 4);
    EXPECT_EQ(navTree::key(navTree::find(&classTree, QStringLiteral("G_17"))->parent()), QStringLiteral("G_16"));
    // remove returns true and takes the descendants with the node; a second remove of the same key
    // finds nothing and returns false.
    EXPECT_TRUE(navTree::remove(&classTree, QStringLiteral("G_16")));
    EXPECT_FALSE(navTree::find(&classTree, QStringLiteral("G_17")));
    EXPECT_FALSE(navTree::remove(&classTree, QStringLiteral("G_16")));
}

TEST_F(NavTrees, IsClassChildWalksUpTheTree) {
    modTrueDBGrid::initStampTrees(&classTree, &searchTree);
    // The arguments are the ancestor key and then the node key. A node counts as its own child,
    // and everything is a child of the root.
    EXPECT_TRUE(modClass::isClassChild(&classTree, QStringLiteral("G_16"), QStringLiteral("G_16")));
    EXPECT_TRUE(modClass::isClassChild(&classTree, QStringLiteral("G_16"), QStringLiteral("G_18")));
    EXPECT_TRUE(modClass::isClassChild(&classTree, QStringLiteral("G_0"), QStringLiteral("G_18")));
    EXPECT_FALSE(modClass::isClassChild(&classTree, QStringLiteral("G_16"), QStringLiteral("G_3")));
    EXPECT_FALSE(modClass::isClassChild(&classTree, QStringLiteral("G_18"), QStringLiteral("G_16")));
    // An unknown node key gives false and writes a log line naming the function.
    LogCapture log;
    EXPECT_FALSE(modClass::isClassChild(&classTree, QStringLiteral("G_16"), QStringLiteral("G_4711")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("modClass.isClassChild()")));
}

TEST(PublishDateTree, YearsNewestFirstEachWithTwelveMonths) {
    QTreeWidget tree;
    // 1990 to 2010 inclusive is 21 years, newest first, so child 0 is 2010 and child 20 is 1990.
    modTrueDBGrid::initPublishDateTree(&tree, 1990, 2010);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(navTree::key(root), QStringLiteral("G_root"));
    EXPECT_EQ(root->text(0), QStringLiteral("发行时间"));
    EXPECT_EQ(navTree::tag(root), QVariant(QStringLiteral("0")));
    EXPECT_EQ(root->data(0, navTree::ImageRole).toString(), QStringLiteral("stamp_class"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(tree.currentItem(), root);
    ASSERT_EQ(root->childCount(), 21);
    EXPECT_EQ(navTree::key(root->child(0)), QStringLiteral("G_2010"));
    EXPECT_EQ(navTree::key(root->child(20)), QStringLiteral("G_1990"));
    QTreeWidgetItem* y2008 = navTree::find(&tree, QStringLiteral("G_2008"));
    ASSERT_TRUE(y2008);
    EXPECT_EQ(y2008->text(0), QStringLiteral("2008"));
    EXPECT_EQ(navTree::tag(y2008), QVariant(1));
    ASSERT_EQ(y2008->childCount(), 12);
    // Month keys pad the month to two digits ("G_2008-03") while the text does not ("3"). Tags are
    // 1 for years and 2 for months.
    EXPECT_EQ(navTree::key(y2008->child(2)), QStringLiteral("G_2008-03"));
    EXPECT_EQ(y2008->child(2)->text(0), QStringLiteral("3"));
    EXPECT_EQ(navTree::tag(y2008->child(2)), QVariant(2));
    EXPECT_EQ(navTree::key(y2008->child(11)), QStringLiteral("G_2008-12"));

    // A first year after the last year leaves the root without children.
    modTrueDBGrid::initPublishDateTree(&tree, 2011, 2010);
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
}

TEST(PublishDateTree, TakesItsYearsFromTheSettings) {
    // The settings are saved and put back at the end. Only EXPECT checks come in between, so the
    // restore always runs.
    const qint32 begin = gAppInfo().PublishYearBegin, end = gAppInfo().PublishYearEnd;
    gAppInfo().PublishYearBegin = 2000;
    gAppInfo().PublishYearEnd = 2004;
    QTreeWidget tree;
    modTrueDBGrid::initPublishDateTree(&tree);
    // 2000 to 2004 gives 5 years, with 2004 first.
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 5);
    EXPECT_EQ(navTree::key(tree.topLevelItem(0)->child(0)), QStringLiteral("G_2004"));
    gAppInfo().PublishYearBegin = begin;
    gAppInfo().PublishYearEnd = end;
}

TEST(TreeIcons, EveryKeyHasAPictureAndSelectionShowsTheOther) {
    for (const QString& key : treeIconKeys())
        EXPECT_FALSE(treeIcon(key).isNull()) << key.toStdString();
    // An unknown picture name gives a null icon.
    EXPECT_TRUE(treeIcon(QStringLiteral("no_such_picture")).isNull());
    // The node icon uses the closed picture in the normal state and the open one when selected, so
    // the two pixmaps differ and the selected one equals the open picture.
    const QIcon node = treeNodeIcon(QStringLiteral("group_close"), QStringLiteral("group_open"));
    const QImage normal = node.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage selected = node.pixmap(16, 16, QIcon::Selected).toImage();
    EXPECT_NE(normal, selected);
    EXPECT_EQ(selected, treeIcon(QStringLiteral("group_open")).pixmap(16, 16).toImage());
}
