/*
 * Computes the picture box's layout from one Input, with no widgets. arrange() picks a case: with
 * no picture, only a centred caption. At actual size, it decides which scroll bars are needed and
 * shrinks the frame by their thickness. In fit mode, it scales the picture so its longer side has
 * one length. In fill mode, it stretches the picture over the frame. The bars' maxima and steps
 * come from the same half-to-even rounding the callers can use.
 */
#include "app/ui/picturelayout.h"

#include <algorithm>
#include <cmath>

namespace pictureLayout {

int roundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value)); // the default rounding mode ties to even
}

int largeStepOf(int maximum) {
    // A tenth of the range: maximum 25 gives 2.5, which rounds to 2; maximum 4 gives 0.4, rounds
    // to 0, and is raised to 1.
    return std::max(1, roundHalfEven(maximum / 10.0));
}

int smallStepOf(int maximum) {
    return std::max(1, roundHalfEven(maximum / 25.0));
}

namespace {

ScrollBar bar(const QRectF& geometry, double range) {
    ScrollBar b;
    b.visible = true;
    b.geometry = geometry;
    // A range below zero, when the picture is smaller than the frame's inside, still gives a bar
    // that cannot scroll.
    b.maximum = std::max(0, roundHalfEven(range));
    b.largeStep = largeStepOf(b.maximum);
    b.smallStep = smallStepOf(b.maximum);
    return b;
}

void setFrame(Result& r, const Input& in, double width, double height) {
    r.frame = QRectF(0, 0, width, height);
    // The border is taken off both sides; a frame narrower than two borders has an inside of 0,
    // not less.
    r.frameInnerWidth = std::max(0.0, width - 2 * in.frameBorder);
    r.frameInnerHeight = std::max(0.0, height - 2 * in.frameBorder);
}

void arrangeActualSize(Result& r, const Input& in) {
    const double sw = in.controlWidth, sh = in.controlHeight, t = in.barThickness;
    const double w = in.pictureWidth, h = in.pictureHeight, border = 2 * in.frameBorder;
    // The picture fits a direction when it is no longer than the control less both borders.
    bool needH = w > sw - border;
    bool needV = h > sh - border;
    // A bar takes room from the other direction: a picture that fitted before may not fit any
    // more, and then needs its own bar too, or part of it could never be scrolled into view.
    if (needH && !needV && h > sh - t - border) needV = true;
    if (needV && !needH && w > sw - t - border) needH = true;

    r.actualVisible = true;
    if (needH && needV) {
        // The frame gives up both bars' thickness, leaving the corner square between the bars
        // empty; each bar's maximum is the picture's overflow, e.g. 120 - (84 - 4) = 40.
        setFrame(r, in, sw - t, sh - t);
        r.horizontal = bar(QRectF(0, sh - t, sw - t, t), w - r.frameInnerWidth);
        r.vertical = bar(QRectF(sw - t, 0, t, sh - t), h - r.frameInnerHeight);
        // A picture scrolled in both directions starts at the frame's top left corner.
        r.actualPos = QPointF(0, 0);
    } else if (needH) {
        setFrame(r, in, sw, sh - t);
        r.horizontal = bar(QRectF(0, sh - t, sw, t), w - r.frameInnerWidth);
        // Only width overflows, so the picture is centred up and down and starts at the left edge.
        r.actualPos = QPointF(0, (r.frameInnerHeight - h) / 2);
    } else if (needV) {
        setFrame(r, in, sw - t, sh);
        r.vertical = bar(QRectF(sw - t, 0, t, sh), h - r.frameInnerHeight);
        r.actualPos = QPointF((r.frameInnerWidth - w) / 2, 0);
    } else {
        setFrame(r, in, sw, sh);
        // The picture fits both ways and is centred; a smaller picture gives positive offsets.
        r.actualPos = QPointF((r.frameInnerWidth - w) / 2, (r.frameInnerHeight - h) / 2);
    }
}

void arrangeFit(Result& r, const Input& in) {
    setFrame(r, in, in.controlWidth, in.controlHeight);
    r.fittedVisible = true;
    const double fw = r.frameInnerWidth, fh = r.frameInnerHeight;
    const double w = in.pictureWidth, h = in.pictureHeight;
    // side is the length of the fitted picture's longer side. With a 200 by 100 inside and a 400
    // by 100 picture, side is 100 and the height is 100 / 400 * 100 = 25, placed at (50, 37.5).
    const double side = in.pictureSize != 0 ? roundHalfEven(in.pictureSize) : roundHalfEven(std::min(fw, fh));
    if (w <= 0 || h <= 0) {
        // A picture without size gives an empty rectangle at the place where a square of side
        // would be centred.
        r.fitted = QRectF((fw - side) / 2, (fh - side) / 2, 0, 0);
    } else if (w > h) {
        const double height = h / w * side;
        r.fitted = QRectF((fw - side) / 2, (fh - height) / 2, side, height);
    } else if (w == h) {
        r.fitted = QRectF((fw - side) / 2, (fh - side) / 2, side, side);
    } else {
        const double width = w / h * side;
        r.fitted = QRectF((fw - width) / 2, (fh - side) / 2, width, side);
    }
}

} // namespace

Result arrange(const Input& in) {
    Result r;
    // With no picture, the caption is centred in the frame's inside and shows only when it holds
    // more than blanks.
    if (!in.hasPicture) {
        setFrame(r, in, in.controlWidth, in.controlHeight);
        r.captionPos = QPointF((r.frameInnerWidth - in.captionWidth) / 2, (r.frameInnerHeight - in.captionHeight) / 2);
        r.captionVisible = !in.caption.trimmed().isEmpty();
        return r;
    }
    switch (in.stretch) {
    case kActualSize:
        arrangeActualSize(r, in);
        break;
    case kFit:
        arrangeFit(r, in);
        break;
    case kFill:
        setFrame(r, in, in.controlWidth, in.controlHeight);
        r.fittedVisible = true;
        // Fill ignores the picture's proportions and takes the whole inside of the frame.
        r.fitted = QRectF(0, 0, r.frameInnerWidth, r.frameInnerHeight);
        break;
    default:
        // Every other field keeps its default, so the caller is to leave the other children where
        // they are.
        r.arranged = false;
        break;
    }
    return r;
}

} // namespace pictureLayout
