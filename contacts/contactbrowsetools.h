// The tools the contact window and the contact picker share: the class tools, the item tools
// (the contact dialog in its three modes, the delete), the two print tools and 刷新.
#pragma once

#include "contacts/frmcontactitem.h"

#include <QString>

class ActionBar;
class QWidget;

namespace contactTools {

// The tool band "barMain" of a contact browse window, 新建类别 to 关闭; 选择 among them.
void addTools(ActionBar* bar);

// Runs the tool of that key over the host's panes, with window as the parent of what it opens
// and the name its errors are reported under. False for a key it does not run (关闭, 选择),
// which the window runs itself.
bool run(ContactBrowseHost* host, QWidget* window, const QString& key);

// The contact list print-out of the navigator's current query, shown modal over parent; with an
// empty list the warning "暂无可打印数据!" instead.
void printList(ContactBrowseHost* host, QWidget* parent);

} // namespace contactTools
