// The class trees as shown: a tree widget checked against its class table.
#pragma once

#include "classes/navtrees.h"
#include "tests/classes/classtestsupport.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace classtest {

// Every class node of a tree agrees with its row: parent, position among siblings, text, level.
// and the tree holds no class node the table lacks.
inline void expectTreeMatchesTable(QTreeWidget* tree, const QString& table) {
    const QList<Row> rows = allRows(table);
    int classNodes = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString key = navTree::key(*it);
        if (key.startsWith(QLatin1String("G_")) && key != QLatin1String("G_0")) ++classNodes;
    }
    EXPECT_EQ(classNodes, rows.size()) << "class nodes in the tree";
    for (const Row& r : rows) {
        QTreeWidgetItem* node = navTree::find(tree, QStringLiteral("G_%1").arg(r.code));
        ASSERT_TRUE(node) << r.code;
        EXPECT_EQ(node->text(0), r.name);
        EXPECT_EQ(navTree::level(node), r.level);
        EXPECT_EQ(navTree::key(node->parent()), QStringLiteral("G_%1").arg(r.parent));
        EXPECT_EQ(node->parent()->indexOfChild(node), r.important - 1) << r.code;
    }
}

} // namespace classtest
