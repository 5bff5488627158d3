#include "app/browse/threepanes.h"

#include <QSplitter>

namespace threePanes {

Splitters build(QWidget* owner, const MakePane& makeNav, const MakePane& makeList, const MakePane& makeItem) {
    Splitters s;
    s.main = new QSplitter(Qt::Horizontal, owner);
    s.main->setObjectName(QStringLiteral("ceMain"));
    s.main->setChildrenCollapsible(false);
    makeNav(s.main)->setObjectName(QStringLiteral("mixNav"));
    s.right = new QSplitter(Qt::Vertical, s.main);
    s.right->setChildrenCollapsible(false);
    QWidget* list = makeList(s.right);
    list->setObjectName(QStringLiteral("mixList"));
    QWidget* item = makeItem(s.right);
    item->setObjectName(QStringLiteral("mixItem"));
    // The item pane would claim most of the column by its own minimum; the list keeps its half.
    list->setMinimumHeight(80);
    item->setMinimumHeight(80);
    s.main->setStretchFactor(0, 0);
    s.main->setStretchFactor(1, 1);
    return s;
}

} // namespace threePanes
