// Pieces the order window's bands are built from, so the header band and the line band look and
// lock alike.
#pragma once

#include <QColor>
#include <QString>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orderBand {

QLineEdit* makeBox(QWidget* parent, const char* name, const QString& tip = QString());
// The narrow "..." button that opens a picker beside a box.
QPushButton* makePickButton(QWidget* parent, const char* name);
// The box and its picker button as one item of a row, with no gap between them.
QHBoxLayout* boxWithButton(QLineEdit* box, QPushButton* button);

// The backgrounds of the window's boxes: face where a box only shows, need where a value is
// required, optional where one may be typed.
struct BoxFaces {
    QColor face, need, optional;
};
BoxFaces boxFaces(const QWidget* window);

} // namespace orderBand
