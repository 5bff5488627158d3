// Twips (1/1440 inch), the unit the settings file and the stored column widths use, to screen
// pixels at the standard 96 dots per inch (15 twips to a pixel) and back. Widths round to the
// nearest pixel, so a stored width written from pixels reads back as the same pixels.
#pragma once

#include <QtGlobal>

namespace twips {

constexpr int kPerInch = 1440;
constexpr int kPerPixel = kPerInch / 96;
// The print-outs measure in twips too and reach points (20 to a point) and the dots of any device
// through the same constants.
constexpr int kPerPoint = kPerInch / 72;

constexpr int toPixels(qint32 twips) {
    return (twips + kPerPixel / 2) / kPerPixel;
}
constexpr qint32 fromPixels(int pixels) {
    return static_cast<qint32>(pixels) * kPerPixel;
}

constexpr double fromPoints(double points) {
    return points * kPerPoint;
}
// Device dots (printer, PDF or screen pixels) for a length in twips at dpi dots per inch.
constexpr double toDots(double twips, double dpi) {
    return twips * dpi / kPerInch;
}

} // namespace twips
