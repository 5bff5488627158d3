/*
 * Builders for the item panes: a tab panel filling the pane, named line boxes, right-aligned
 * captions set into a grid of two caption-and-box pairs a row, and an explicit Tab order. Each
 * builder only creates and places widgets and keeps no state of its own.
 */
#include "app/ui/paneboxes.h"

#include "app/ui/commonkeys.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace paneBoxes {

QTabWidget* tabPanel(QWidget* pane) {
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    commonKeys::install();
    auto* tab = new QTabWidget(pane);
    tab->setObjectName(QStringLiteral("tabMain"));
    layout->addWidget(tab);
    return tab;
}

QLineEdit* textBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLabel* label(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

void addPair(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* box) {
    // The caption takes the box's parent widget, so the box must already be made on its parent.
    grid->addWidget(label(box->parentWidget(), caption), row, pair * 2);
    grid->addWidget(box, row, pair * 2 + 1);
}

void tabChain(std::initializer_list<QWidget*> widgets) {
    QWidget* before = nullptr;
    for (QWidget* w : widgets) {
        // A null entry is skipped without breaking the chain: with a, null, c, Tab goes from a
        // straight to c.
        if (!w) continue;
        if (before) QWidget::setTabOrder(before, w);
        before = w;
    }
}

} // namespace paneBoxes
