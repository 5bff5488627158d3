/*
 * Free-function versions of the band building pieces: named boxes, narrow "..." picker buttons,
 * rows joining a box to its button, and the three background colors, read from a window passed in
 * by the caller.
 */
#include "orders/orderbandparts.h"

#include "app/core/clsappstyle.h"
#include "app/ui/gridlooks.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace orderBand {

QLineEdit* makeBox(QWidget* parent, const char* name, const QString& tip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) box->setToolTip(tip);
    return box;
}

QPushButton* makePickButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setMaximumWidth(32);
    return button;
}

QHBoxLayout* boxWithButton(QLineEdit* box, QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Stretch 1 gives the box all spare width; the button stays within its 32-pixel maximum.
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}

BoxFaces boxFaces(const QWidget* window) {
    // Face follows the given window's palette; need and optional come from the application style.
    return {window->palette().color(QPalette::Button), modCommon::toQColor(gAppStyle().NeedBackColor),
            modCommon::toQColor(gAppStyle().OptionalBackColor)};
}

} // namespace orderBand
