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

// Qt's own file dialogs, wherever they are opened, open on three quarters of the screen they
// open on (Qt's size, the same on every screen, cuts their columns) with the size, type and date
// columns as wide as what they show and the name taking the rest. Once, at start.
void fitFileDialogs();

} // namespace screenFit
