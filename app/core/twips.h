// Twips (1/1440 inch), the unit the settings file and the stored column widths use, to screen
// pixels at the standard 96 dots per inch (15 twips to a pixel) and back. Widths round to the
// nearest pixel, so a stored width written from pixels reads back as the same pixels.
#pragma once

#include <QtGlobal>
#include <limits>

namespace twips {

constexpr int kPerInch = 1440;
constexpr int kPerPixel = kPerInch / 96;
// The print-outs measure in twips too and reach points (20 to a point) and the dots of any device
// through the same constants.
constexpr int kPerPoint = kPerInch / 72;

// The largest length the settings file may give a window or a pane: some 20 000 pixels.
constexpr qint32 kSettingsMax = 300000;

// Any qint32 converts: the sum is taken in 64 bits, where the largest twips cannot overflow it.
constexpr int toPixels(qint32 twips) {
    return static_cast<int>((qint64(twips) + kPerPixel / 2) / kPerPixel);
}
// Any pixel count converts: beyond what twips hold, the nearest twips that are held.
constexpr qint32 fromPixels(int pixels) {
    const qint64 t = qint64(pixels) * kPerPixel;
    return t > std::numeric_limits<qint32>::max()   ? std::numeric_limits<qint32>::max()
           : t < std::numeric_limits<qint32>::min() ? std::numeric_limits<qint32>::min()
                                                    : static_cast<qint32>(t);
}

constexpr double fromPoints(double points) {
    return points * kPerPoint;
}
// Device dots (printer, PDF or screen pixels) for a length in twips at dpi dots per inch.
constexpr double toDots(double twips, double dpi) {
    return twips * dpi / kPerInch;
}

} // namespace twips
