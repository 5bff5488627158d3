#include "app/browse/threepanes.h"

#include <QEvent>
#include <QSplitter>

namespace threePanes {
namespace {

// The list and the item pane share the right column in halves until the user moves the handle
// between them; from then on the column keeps what the user chose.
class HalvesUntilMoved : public QObject {
public:
    explicit HalvesUntilMoved(QSplitter* column) : QObject(column), m_column(column) {
        connect(column, &QSplitter::splitterMoved, this, [this] { m_userSplit = true; });
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_column && e->type() == QEvent::Resize && !m_userSplit && m_column->height() > 0) {
            const int h = m_column->height();
            m_column->setSizes({h / 2, h - h / 2});
        }
        return false;
    }

private:
    QSplitter* m_column;
    bool m_userSplit = false;
};

} // namespace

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
    s.right->setStretchFactor(0, 1);
    s.right->setStretchFactor(1, 1);
    s.right->installEventFilter(new HalvesUntilMoved(s.right));
    return s;
}

} // namespace threePanes
