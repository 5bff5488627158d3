// A window that opens at a size of its own fits the screen it opens on, its frame included, and
// stands in the middle of it: on a 1024×768 screen nothing of it runs off an edge.
#pragma once

#include <QSize>

class QScreen;
class QWidget;

namespace screenFit {

// The screen a window opening over parent appears on: parent's, else the primary one.
QScreen* screenFor(const QWidget* parent);
// The most a window's inside may take there: the screen's free area less the frame the window
// manager puts around it (as measured on a window already shown, else a usual title bar).
QSize room(const QWidget* parent);
// Resizes window to wanted, no larger than room(parent), and centres its frame on the free area.
void resizeAndCentre(QWidget* window, const QSize& wanted, const QWidget* parent);

} // namespace screenFit
