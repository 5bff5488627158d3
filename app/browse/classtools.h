// The class tools every window with a class navigator dispatches the same way.
#pragma once

#include <QString>

class ClassNavigator;

namespace classTools {

// Runs the class tool key (新建类别, 更改类名, 移动类别, 删除类别) on nav; false when key is no
// class tool, so the window goes on with its own tools.
bool run(ClassNavigator* nav, const QString& key);

} // namespace classTools
