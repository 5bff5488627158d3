/*
 * Turns the shared class-tool table into the class tree's menu keys, runs those class keys on a
 * ClassNavigator, and builds a window's main tool band from several tool-table runs laid end to
 * end.
 */
#include "app/browse/classtools.h"

#include "app/browse/classnavigator.h"
#include "app/ui/actionbar.h"

namespace classTools {

QStringList keys() {
    QStringList out;
    for (const ToolEntry& t : kTools)
        if (QLatin1String(t.key) != QLatin1String("-")) out.append(QString::fromLatin1(t.key));
    return out;
}

bool run(ClassNavigator* nav, const QString& key) {
    if (key == QLatin1String("miClassNew"))
        nav->ClassNew();
    else if (key == QLatin1String("miClassModify"))
        nav->ClassModify();
    else if (key == QLatin1String("miClassMove"))
        nav->ClassMove();
    else if (key == QLatin1String("miClassDelete"))
        nav->ClassDelete();
    else
        return false;
    return true;
}

} // namespace classTools

namespace browseTools {

void addToolBar(ActionBar* bar, std::initializer_list<ToolFragment> fragments) {
    const QString band = QStringLiteral("barMain");
    // The band is created once before any fragment is added, so the fragments fill it in list
    // order.
    bar->addToolBar(band);
    for (const ToolFragment& f : fragments)
        addToolTable(bar, band, f.tools, f.count);
}

} // namespace browseTools
