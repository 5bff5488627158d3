// Where the picture box puts its frame, picture, caption and scroll bars: plain arithmetic,
// free of widgets, so every case of the three display modes can be checked by a table.
//
// All lengths are in one unit of the caller's choice (the control uses pixels); fractions are
// kept, and the control rounds only when it moves its children.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

namespace pictureLayout {

// Display modes of the picture box.
enum Stretch : int { kActualSize = 0, kFit = 1, kFill = 2 };

struct Input {
    int stretch = kActualSize;
    double controlWidth = 0;  // SW: the control's inner width
    double controlHeight = 0; // SH
    bool hasPicture = false;
    double pictureWidth = 0;  // W: the picture's natural size
    double pictureHeight = 0; // H
    double pictureSize = 0;   // fit mode: length of the longer side; 0 takes the frame's shorter side
    double barThickness = 0;  // height of the horizontal bar, width of the vertical one
    double frameBorder = 0;   // width of the frame's border on each side
    double captionWidth = 0;
    double captionHeight = 0;
    QString caption;
};

struct ScrollBar {
    bool visible = false;
    QRectF geometry; // in the control
    int maximum = 0; // the minimum is 0 and the value starts at 0
    int largeStep = 0;
    int smallStep = 0;
};

struct Result {
    // False for a mode outside 0..2 with a picture: only the caption is hidden then, and every
    // other child stays where it was.
    bool arranged = true;
    QRectF frame;                // the outer frame, in the control
    double frameInnerWidth = 0;  // FW
    double frameInnerHeight = 0; // FH
    bool captionVisible = false;
    QPointF captionPos;         // inside the frame's border
    bool actualVisible = false; // the picture at natural size
    QPointF actualPos;          // inside the frame's border
    bool fittedVisible = false; // the fitted or filled picture
    QRectF fitted;              // inside the frame's border
    ScrollBar horizontal;
    ScrollBar vertical;
};

Result arrange(const Input& in);

// Rounds to the nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4).
int roundHalfEven(double value);

// The steps of a scroll bar over that range: a tenth and a twenty-fifth of it, rounded halves
// to even, but never below 1, since a step of 0 would leave the bar's arrows doing nothing.
int largeStepOf(int maximum);
int smallStepOf(int maximum);

} // namespace pictureLayout
