/*
 * Converts the navigator's stored twips width to and from the splitter's first pane.
 */
#include "app/browse/navwidth.h"

#include "app/core/twips.h"

#include <QSplitter>
#include <algorithm>

namespace navWidth {

void apply(QSplitter* splitter, qint32 widthTwips) {
    const int nav = twips::toPixels(widthTwips);
    // The second pane never gets less than nav: a 300-pixel splitter with nav 200 asks for 200 and
    // 200.
    splitter->setSizes({nav, std::max(splitter->width() - nav, nav)});
}

qint32 taken(const QSplitter* splitter, qint32 current) {
    const QList<int> sizes = splitter->sizes();
    if (sizes.isEmpty() || sizes.first() <= 0) return current;
    return twips::fromPixels(sizes.first());
}

} // namespace navWidth
