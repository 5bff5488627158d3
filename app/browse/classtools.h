// The tools the browse windows share: the class tools every window with a class navigator
// dispatches the same way, and the runs of tool table the windows put their tool bars together
// from, so a tool reads the same in every window that has it.
#pragma once

#include "app/ui/tooltable.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <initializer_list>

class ActionBar;
class ClassNavigator;

// A run of a tool table; a window's tool bar is several of them in a row.
struct ToolFragment {
    template <std::size_t N> constexpr ToolFragment(const ToolEntry (&entries)[N]) : tools(entries), count(N) {}
    const ToolEntry* tools;
    std::size_t count;
};

namespace classTools {

// 新建类别, 更改类名, 移动类别, 删除类别 and the separator after them: the head of the stamp and
// contact windows' and pickers' tool bars.
inline constexpr ToolEntry kTools[] = {
    {"miClassNew", "新建类别", ""},    {"miClassModify", "更改类名", ""}, {"miClassMove", "移动类别", ""},
    {"miClassDelete", "删除类别", ""}, {"-", nullptr, nullptr},
};

// The keys of kTools, in order, without the separator: the class tree's context menu.
QStringList keys();

// Runs the class tool key (新建类别, 更改类名, 移动类别, 删除类别) on nav; false when key is no
// class tool, so the window goes on with its own tools.
bool run(ClassNavigator* nav, const QString& key);

} // namespace classTools

namespace browseTools {

// 刷新 and 关闭, each after a separator: the tail of the stamp and contact windows' and pickers'
// tool bars.
inline constexpr ToolEntry kRefreshClose[] = {
    {"-", nullptr, nullptr},
    {"miFind", "刷新", ""},
    {"-", nullptr, nullptr},
    {"miFileExit", "关闭", ""},
};

// The tool band "barMain" on bar, of the fragments in this order.
void addToolBar(ActionBar* bar, std::initializer_list<ToolFragment> fragments);

} // namespace browseTools
