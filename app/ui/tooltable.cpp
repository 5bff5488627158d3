/*
 * Adds each entry of a tool table to the band in order, turning a "-" key into a separator rather
 * than a tool.
 */
#include "app/ui/tooltable.h"

#include "app/ui/actionbar.h"

void addToolTable(ActionBar* bar, const QString& band, const ToolEntry* tools, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const ToolEntry& t = tools[i];
        if (QLatin1String(t.key) == QLatin1String("-"))
            bar->addSeparator(band);
        else
            bar->addTool(band, QString::fromUtf8(t.key), QString::fromUtf8(t.caption), QString::fromUtf8(t.hint));
    }
}
