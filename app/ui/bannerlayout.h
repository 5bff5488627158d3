// The layout of a small dialog under a banner: the banner edge to edge across the top, the
// dialog's boxes and its button row below it, inset from the dialog's edges.
#pragma once

#include <QMargins>

class QVBoxLayout;
class QWidget;

// Lays dialog out with banner at the top and returns the body below it (inset by bodyMargins),
// which the caller fills with its boxes and, last, its button row.
QVBoxLayout* layOutUnderBanner(QWidget* dialog, QWidget* banner, const QMargins& bodyMargins);
