// Tool bars written as tables: each window lists its tools in order, and one routine puts them on
// its action bar.
#pragma once

#include <QString>
#include <cstddef>

class ActionBar;

// One tool of a table: its key, caption and hint. A key of "-" is a separator.
struct ToolEntry {
    const char* key;
    const char* caption;
    const char* hint;
};

// Adds the tools to the band, in order.
void addToolTable(ActionBar* bar, const QString& band, const ToolEntry* tools, std::size_t count);

template <std::size_t N> void addToolTable(ActionBar* bar, const QString& band, const ToolEntry (&tools)[N]) {
    addToolTable(bar, band, tools, N);
}
