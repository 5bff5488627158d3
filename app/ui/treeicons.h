// The small pictures of tree nodes, addressed by key as the navigators and the class dialog name
// them: "group_view", "group_open", "group_close", "stamp_class", "group_close1", "group_open11",
// "group_close11", "group_open1", "money_open", "contact_item", "lt".
//
// The pictures are drawn here, so no artwork file ships with the program. Every key always gives
// the same picture; an unknown key gives a null icon, so a tree shows its text without a picture
// rather than failing.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The picture of a key (16 x 16, drawn once and kept).
QIcon treeIcon(const QString& key);
// Every key treeIcon knows.
QStringList treeIconKeys();
// One icon for a node: the picture of imageKey, and while the node is selected that of
// selectedImageKey.
QIcon treeNodeIcon(const QString& imageKey, const QString& selectedImageKey);
