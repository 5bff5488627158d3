/*
 * Shares the box-making and focusing code of the order window's bands. makeBox and makePickButton
 * create named child widgets, boxWithButton puts a box and its button in one row, and boxFaces
 * picks the backgrounds the bands use when locking boxes.
 */
#include "orders/orderband.h"

#include "app/core/clsappstyle.h"
#include "app/ui/gridlooks.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

bool OrderBand::focusField(OrderField field) {
    QWidget* box = fieldBox(field);
    if (!box) return false;
    // A hidden box keeps focus where it is but still returns true, since the field belongs to this
    // band.
    if (box->isVisible()) box->setFocus();
    return true;
}

QLineEdit* OrderBand::makeBox(QWidget* parent, const char* name, const QString& tip) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) box->setToolTip(tip);
    return box;
}

QPushButton* OrderBand::makePickButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QString::fromLatin1(name));
    // Not auto-default, so the button never becomes the dialog's default button that Enter
    // presses.
    button->setAutoDefault(false);
    button->setMaximumWidth(32);
    return button;
}

QHBoxLayout* OrderBand::boxWithButton(QLineEdit* box, QPushButton* button) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(box, 1);
    row->addWidget(button);
    return row;
}

OrderBand::BoxFaces OrderBand::boxFaces() const {
    // The face color comes from the window's palette at call time; need and optional come from the
    // application style.
    return {m_window->palette().color(QPalette::Button), modCommon::toQColor(gAppStyle().NeedBackColor),
            modCommon::toQColor(gAppStyle().OptionalBackColor)};
}
