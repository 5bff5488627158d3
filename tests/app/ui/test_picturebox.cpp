// The picture box: its layout arithmetic in all three modes, the file and byte loading, and the
// missing-file warning.
#include "app/ui/picturelayout.h"
#include "app/ui/telvonpicturebox.h"

#include "app/core/apperror.h"
#include "tests/testsupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictureLayout;

namespace {

// Builds the input for a picture of w by h in a control of sw by sh, with bars 250 thick; a
// pictureSize of 0 is the case where the picture is scaled to the frame instead of to a set size.
Input picture(int stretch, double sw, double sh, double w, double h, double pictureSize = 0) {
    Input in;
    in.stretch = stretch;
    in.controlWidth = sw;
    in.controlHeight = sh;
    in.hasPicture = true;
    in.pictureWidth = w;
    in.pictureHeight = h;
    in.pictureSize = pictureSize;
    in.barThickness = 250;
    return in;
}

} // namespace

TEST(PictureLayout, FitKeepsTheProportionsInTheFrame) {
    struct Case {
        const char* what;
        double sw, sh, w, h, pictureSize;
        QRectF expected;
    };
    // Without a picture size, Fit scales the picture's longer side to the frame's shorter side and
    // centres it: 3000x1500 in 1710x1530 becomes 1530x765 at x=(1710−1530)/2=90,
    // y=(1530−765)/2=382.5. With a picture size, the longer side takes that size, even past the
    // frame: 400x800 at 1000 gives 500x1000 at y=(500−1000)/2=−250. The size is rounded half to
    // even, so 1001.5 gives 1002 and x=(2000−1002)/2=499.
    const Case cases[] = {
        {"landscape, frame's shorter side", 1710, 1530, 3000, 1500, 0, QRectF(90, 382.5, 1530, 765)},
        {"square", 1710, 1530, 500, 500, 0, QRectF(90, 0, 1530, 1530)},
        {"portrait", 1710, 1530, 1000, 2000, 0, QRectF(472.5, 0, 765, 1530)},
        {"portrait in a tall frame", 1000, 2000, 300, 600, 0, QRectF(250, 500, 500, 1000)},
        {"a small picture grows to the frame", 200, 100, 20, 10, 0, QRectF(50, 25, 100, 50)},
        {"picture size, whatever the frame", 1710, 1530, 3000, 1500, 1000, QRectF(355, 515, 1000, 500)},
        {"picture size larger than the frame", 500, 500, 400, 800, 1000, QRectF(0, -250, 500, 1000)},
        {"picture size rounds halves to even (1000.5)", 2000, 2000, 100, 100, 1000.5, QRectF(500, 500, 1000, 1000)},
        {"picture size rounds halves to even (1001.5)", 2000, 2000, 100, 100, 1001.5, QRectF(499, 499, 1002, 1002)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fit uses the whole control as the frame and shows only the fitted picture, with no bars
        // or caption; the fields are compared one by one as doubles because positions such as
        // 382.5 fall on half pixels.
        const Result r = arrange(picture(kFit, c.sw, c.sh, c.w, c.h, c.pictureSize));
        EXPECT_TRUE(r.arranged);
        EXPECT_EQ(r.frame, QRectF(0, 0, c.sw, c.sh));
        EXPECT_TRUE(r.fittedVisible);
        EXPECT_FALSE(r.actualVisible);
        EXPECT_FALSE(r.captionVisible);
        EXPECT_FALSE(r.horizontal.visible);
        EXPECT_FALSE(r.vertical.visible);
        EXPECT_DOUBLE_EQ(r.fitted.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(r.fitted.y(), c.expected.y());
        EXPECT_DOUBLE_EQ(r.fitted.width(), c.expected.width());
        EXPECT_DOUBLE_EQ(r.fitted.height(), c.expected.height());
    }
}

TEST(PictureLayout, FitAndFillStayInsideTheBorder) {
    // A border of 1 takes one unit from each side, leaving 100x80 inside; Fit then scales 400x200
    // to 80x40 and centres it within the inner area at (100−80)/2=10, (80−40)/2=20.
    Input in = picture(kFit, 102, 82, 400, 200);
    in.frameBorder = 1;
    Result r = arrange(in);
    EXPECT_EQ(r.frameInnerWidth, 100);
    EXPECT_EQ(r.frameInnerHeight, 80);
    EXPECT_EQ(r.fitted, QRectF(10, 20, 80, 40));

    // Fill ignores the proportions and stretches the picture over the whole inner area.
    in.stretch = kFill;
    r = arrange(in);
    EXPECT_TRUE(r.fittedVisible);
    EXPECT_EQ(r.fitted, QRectF(0, 0, 100, 80));
}

TEST(PictureLayout, ActualSizeShowsTheBarsItNeeds) {
    // hMax and vMax are checked only for a bar that is shown; a hidden bar's maximum is not part
    // of the rule.
    struct Case {
        const char* what;
        double w, h;
        bool hBar, vBar;
        QRectF frame;
        QPointF pos;
        int hMax, vMax;
    };
    // A control of 1000 by 800 with bars 250 thick.
    const Case cases[] = {
        {"fits", 600, 400, false, false, QRectF(0, 0, 1000, 800), QPointF(200, 200), 0, 0},
        {"exactly as wide and as high", 1000, 800, false, false, QRectF(0, 0, 1000, 800), QPointF(0, 0), 0, 0},
        {"one wider", 1001, 500, true, false, QRectF(0, 0, 1000, 550), QPointF(0, 25), 1, 0},
        {"taller only", 500, 900, false, true, QRectF(0, 0, 750, 800), QPointF(125, 0), 0, 100},
        {"both", 1300, 1100, true, true, QRectF(0, 0, 750, 550), QPointF(0, 0), 550, 550},
        // Wider, and high enough that the horizontal bar's room hides part of it: both bars, so
        // the whole picture can be scrolled into view.
        {"wider, and too high once the bar takes room", 1200, 700, true, true, QRectF(0, 0, 750, 550), QPointF(0, 0),
         450, 150},
        {"taller, and too wide once the bar takes room", 900, 1000, true, true, QRectF(0, 0, 750, 550), QPointF(0, 0),
         150, 450},
    };
    // Each bar takes 250 from the other direction. For 1001x500, the horizontal bar leaves a frame
    // of 1000x550, centres the picture at y=(550−500)/2=25 and has a maximum of 1001−1000=1. For
    // 1200x700, that bar leaves 550 of height, less than 700, so the vertical bar is needed too:
    // the maxima are 1200−750=450 and 700−550=150.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = arrange(picture(kActualSize, 1000, 800, c.w, c.h));
        EXPECT_TRUE(r.actualVisible);
        EXPECT_FALSE(r.fittedVisible);
        EXPECT_EQ(r.horizontal.visible, c.hBar);
        EXPECT_EQ(r.vertical.visible, c.vBar);
        EXPECT_EQ(r.frame, c.frame);
        EXPECT_EQ(r.actualPos, c.pos);
        if (c.hBar) {
            EXPECT_EQ(r.horizontal.maximum, c.hMax);
        }
        if (c.vBar) {
            EXPECT_EQ(r.vertical.maximum, c.vMax);
        }
    }
}

// With both bars, each stops where the other begins: the horizontal bar is 750 wide and the
// vertical bar 550 high. With one bar alone, it spans the control's full side of 1000 or 800.
TEST(PictureLayout, BarGeometryFollowsTheOtherBar) {
    Result r = arrange(picture(kActualSize, 1000, 800, 1300, 1100));
    EXPECT_EQ(r.horizontal.geometry, QRectF(0, 550, 750, 250));
    EXPECT_EQ(r.vertical.geometry, QRectF(750, 0, 250, 550));
    r = arrange(picture(kActualSize, 1000, 800, 1300, 500));
    EXPECT_EQ(r.horizontal.geometry, QRectF(0, 550, 1000, 250));
    r = arrange(picture(kActualSize, 1000, 800, 500, 1300));
    EXPECT_EQ(r.vertical.geometry, QRectF(750, 0, 250, 800));
}

// The cases fit a large step of a tenth and a small step of a twenty-fifth of the maximum, rounded
// half to even and raised to at least 1: 15 gives 1.5→2 and 0.6→1, 25 gives 2.5→2, 35 gives 3.5→4,
// and 5 gives 0.5→0, raised to 1.
TEST(PictureLayout, ScrollStepsRoundHalvesToEvenAndNeverReachZero) {
    struct Case {
        int maximum, large, small;
    };
    const Case cases[] = {{15, 2, 1}, {25, 2, 1}, {300, 30, 12}, {35, 4, 1}, {550, 55, 22}, {1, 1, 1}, {5, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximum);
        EXPECT_EQ(largeStepOf(c.maximum), c.large);
        EXPECT_EQ(smallStepOf(c.maximum), c.small);
    }
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    // A negative half rounds to the even zero, not to −1.
    EXPECT_EQ(roundHalfEven(-0.5), 0);
}

// Without a picture, the caption is centred in every mode, including the unknown 7:
// x=(1710−855)/2=427.5, y=(1530−435)/2=547.5.
TEST(PictureLayout, WithoutAPictureTheCaptionIsCentred) {
    Input in;
    in.controlWidth = 1710;
    in.controlHeight = 1530;
    in.captionWidth = 855;
    in.captionHeight = 435;
    in.caption = QStringLiteral("暂无图片");
    for (int stretch : {int(kActualSize), int(kFit), int(kFill), 7}) {
        in.stretch = stretch;
        const Result r = arrange(in);
        EXPECT_TRUE(r.captionVisible);
        EXPECT_EQ(r.captionPos, QPointF(427.5, 547.5));
        EXPECT_FALSE(r.actualVisible || r.fittedVisible || r.horizontal.visible || r.vertical.visible);
    }
    in.caption = QStringLiteral("   ");
    // A caption of blanks only counts as no caption and is not shown.
    EXPECT_FALSE(arrange(in).captionVisible);
}

TEST(PictureLayout, AnUnknownModeLeavesEverythingAsItWas) {
    // Mode 3 with a picture is not arranged at all and does not bring up the caption, unlike mode
    // 7 without a picture above.
    const Result r = arrange(picture(3, 1000, 800, 100, 100));
    EXPECT_FALSE(r.arranged);
    EXPECT_FALSE(r.captionVisible);
}

// --- The control -------------------------------------------------------------------------------

TEST(PictureBox, ExtensionIsTheLastThreeCharactersAfterAnyDot) {
    // The dot may be anywhere in the string, even in a folder name: "/tmp/a.b/photo" yields "oto",
    // while "photo" with no dot yields nothing, and "a.jpeg" is cut to its last three characters,
    // "peg".
    struct Case {
        const char* name;
        const char* ext;
    };
    const Case cases[] = {{"photo.jpg", "jpg"},      {"a.jpeg", "peg"},  {"photo", ""},
                          {"/tmp/a.b/photo", "oto"}, {"pic.gif", "gif"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(TelvonPictureBox::extensionOf(QString::fromUtf8(c.name)), QString::fromUtf8(c.ext)) << c.name;
}

// The name is trimmed before use, so the warning quotes the path without the surrounding blanks;
// after the warning the box holds no name and no picture and shows the caption 暂无图片.
TEST(PictureBox, MissingFileWarnsAndShowsTheCaption) {
    ScriptedMessages messages;
    TelvonPictureBox box;
    box.resize(200, 150);
    const QString missing = QStringLiteral("/nonexistent/folder/stamp.jpg");
    box.setFileName(QStringLiteral("  ") + missing + QStringLiteral(" "));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Telvon Picture Box"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("File ") + missing + QStringLiteral(" not exist!"));
    EXPECT_EQ(messages.shown[0].icon, Msg::Icon::Warning);
    EXPECT_EQ(messages.shown[0].buttons, Msg::Buttons::Ok);
    EXPECT_EQ(box.FileName(), QString());
    EXPECT_EQ(box.FileNameExt(), QString());
    EXPECT_FALSE(box.hasPicture());
    EXPECT_FALSE(box.captionLabel()->isHidden());
    EXPECT_EQ(box.Caption(), QStringLiteral("暂无图片"));

    // Blanks only: the empty name, no warning.
    box.setFileName(QStringLiteral("   "));
    // A blank-only name trims to empty, which counts as clearing the box and raises no second
    // warning.
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(box.FileName(), QString());
}

// An existing file that does not decode as a picture raises AppError 481 instead of a message box;
// FAIL is reached only if setFileName returns normally.
TEST(PictureBox, AFileThatIsNoPictureThrowsAndShowsNothing) {
    ScriptedMessages messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();

    TelvonPictureBox box;
    try {
        box.setFileName(path);
        FAIL() << "no error for a file that is no picture";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 481);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(box.FileName(), QString());
    EXPECT_FALSE(box.hasPicture());
    EXPECT_FALSE(box.captionLabel()->isHidden());
}

// A file name is kept exactly as given, and loading a file does not mark the box as changed.
TEST(PictureBox, LoadsAFileAndBytes) {
    ScriptedMessages messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stamp.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngBytes(120, 80));
    file.close();

    TelvonPictureBox box;
    box.setFileName(path);
    EXPECT_EQ(box.FileName(), path);
    EXPECT_EQ(box.FileNameExt(), QStringLiteral("png"));
    EXPECT_EQ(box.PictureWidth(), 120);
    EXPECT_EQ(box.PictureHeight(), 80);
    EXPECT_TRUE(box.captionLabel()->isHidden());
    EXPECT_FALSE(box.Changed());

    // Bytes under a name of the caller's making; a wrong extension is only a hint.
    box.LoadData(pngBytes(60, 90), QStringLiteral("pic.gif"));
    EXPECT_TRUE(box.hasPicture());
    EXPECT_EQ(box.FileName(), QStringLiteral("pic.gif"));
    EXPECT_EQ(box.FileNameExt(), QStringLiteral("gif"));
    EXPECT_EQ(box.PictureWidth(), 60);

    // Bytes that do not decode throw and also drop the picture and name already loaded, so a
    // failed load never leaves the earlier picture showing.
    EXPECT_THROW(box.LoadData(QByteArray("garbage"), QStringLiteral("pic.jpg")), AppError);
    EXPECT_FALSE(box.hasPicture());
    EXPECT_EQ(box.FileName(), QString());

    // Empty bytes with an empty name are no error: they clear the box and bring the caption back,
    // and at no point in this test is a message shown.
    box.LoadData(QByteArray(), QString());
    EXPECT_FALSE(box.hasPicture());
    EXPECT_FALSE(box.captionLabel()->isHidden());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST(PictureBox, ModesPlaceThePicture) {
    TelvonPictureBox box;
    // With no border, the inner area is the whole 200x100: Fit scales 300x150 to 100x50 and
    // centres it at (50,25).
    box.setBorderStyle(0);
    box.resize(200, 100);
    box.LoadData(pngBytes(300, 150), QStringLiteral("pic.png"));

    box.setStretch(kFit);
    EXPECT_TRUE(box.fittedVisible());
    EXPECT_FALSE(box.actualVisible());
    EXPECT_EQ(box.fittedGeometry(), QRect(50, 25, 100, 50));

    // A picture size of 160 sets the longer side: 160x80, centred at (200−160)/2=20,
    // (100−80)/2=10.
    box.setPictureSize(160);
    EXPECT_EQ(box.fittedGeometry(), QRect(20, 10, 160, 80));

    box.setStretch(kFill);
    EXPECT_EQ(box.fittedGeometry(), QRect(0, 0, 200, 100));

    // The picture, at 300x150, exceeds the control in both directions, so both bars appear and the
    // picture starts at the top left.
    box.setStretch(kActualSize);
    EXPECT_TRUE(box.actualVisible());
    EXPECT_FALSE(box.fittedVisible());
    EXPECT_FALSE(box.horizontalBar()->isHidden());
    EXPECT_FALSE(box.verticalBar()->isHidden());
    EXPECT_EQ(box.actualGeometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(box.actualGeometry().size(), QSize(300, 150));

    // The bars move the picture.
    box.horizontalBar()->setValue(40);
    box.verticalBar()->setValue(10);
    // The bar values shift the picture by their negatives, so scrolling right and down moves it up
    // and left.
    EXPECT_EQ(box.actualGeometry().topLeft(), QPoint(-40, -10));

    // A picture that fits is centred without bars.
    box.LoadData(pngBytes(100, 50), QStringLiteral("pic.png"));
    // A picture that fits hides both bars, and the earlier bar values no longer move it: it is
    // centred at (200−100)/2=50, (100−50)/2=25.
    EXPECT_TRUE(box.horizontalBar()->isHidden());
    EXPECT_TRUE(box.verticalBar()->isHidden());
    EXPECT_EQ(box.actualGeometry(), QRect(50, 25, 100, 50));
}

TEST(PictureBox, DoubleClickAndMouseUpReachTheHost) {
    TelvonPictureBox box;
    box.resize(200, 100);
    int dbl = 0, clicks = 0, lastButton = 0;
    QObject::connect(&box, &TelvonPictureBox::DblClick, [&] { ++dbl; });
    QObject::connect(&box, &TelvonPictureBox::Click, [&] { ++clicks; });
    QObject::connect(&box, &TelvonPictureBox::MouseUp, [&](int button, int, float, float) { lastButton = button; });

    // The events go to the caption label, not to the box, to check that they are passed on to the
    // box's signals.
    QLabel* caption = box.captionLabel();
    QMouseEvent dblClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
    QCoreApplication::sendEvent(caption, &dblClick);
    EXPECT_EQ(dbl, 1);

    // On release no button is held any more, so the buttons state is NoButton; the right button
    // arrives in MouseUp as 2.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(caption, &release);
    EXPECT_EQ(lastButton, 2);
    // The caption raises no click.
    EXPECT_EQ(clicks, 0);
}
