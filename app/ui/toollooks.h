// What a command looks like and which key runs it, by its tool key, once for every window: the
// same command has the same icon and the same key wherever a window places it.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace toolLooks {

// Where a tool's key works. A list row's keys (Enter, Del) belong to the list that has the focus,
// so typing in a search box or a field of the same window never runs them.
enum class Reach { None, Window, ListRow };

// The windows a tool bar can sit in: the main window, a child window of its client area, or a
// dialog (whose Esc already closes it, so its 关闭 takes no key).
enum class WindowKind { Main, Child, Dialog };

struct ToolKey {
    QKeySequence key;
    Reach reach = Reach::None;
};

// The theme icon name of the command; nullptr when the key names none.
const char* iconName(const QString& key, WindowKind kind);
// The key of the command in a window of that kind; an empty key when it has none.
ToolKey toolKey(const QString& key, WindowKind kind);
// The keys of a list row, in the order in which they are tried: Enter picks the row where the
// window picks, else changes it, else shows it.
QList<const char*> listRowKeys();
// A tool that acts on a list's current row or adds to the list: its right-click menu offers it.
bool isItemTool(const QString& key);
// The text a tooltip or a menu shows for a key ("Ctrl+N", "Enter").
QString keyText(const QKeySequence& key);

} // namespace toolLooks
