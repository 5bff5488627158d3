// Twips (1/1440 inch), the unit the settings file and the stored column widths use, to screen
// pixels at the standard 96 dots per inch (15 twips to a pixel) and back. Widths round to the
// nearest pixel, so a stored width written from pixels reads back as the same pixels.
#pragma once

#include <QtGlobal>

namespace twips {

constexpr int kPerPixel = 15;

constexpr int toPixels(qint32 twips) {
    return (twips + kPerPixel / 2) / kPerPixel;
}
constexpr qint32 fromPixels(int pixels) {
    return static_cast<qint32>(pixels) * kPerPixel;
}

} // namespace twips
