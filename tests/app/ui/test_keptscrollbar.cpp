// The list grids' scroll bars keep pictures of their last looks: they must look exactly like the
// style's own bars, draw a changed look anew, and leave a kept look to the picture.
#include "app/ui/keptscrollbar.h"
#include "app/ui/listgrid.h"

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Look {
    Qt::Orientation orientation;
    QSize size;
    int minimum, maximum, pageStep, value;
    bool enabled;
};

template <typename Bar> void applyLook(Bar& bar, const Look& look) {
    bar.setOrientation(look.orientation);
    bar.resize(look.size);
    bar.setRange(look.minimum, look.maximum);
    bar.setPageStep(look.pageStep);
    bar.setValue(look.value);
    bar.setEnabled(look.enabled);
}

QImage picture(QWidget& w) {
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(KeptScrollBar, LooksLikeTheStylesOwnBarInEveryState) {
    const Look looks[] = {
        {Qt::Horizontal, {1016, 14}, 0, 2, 13, 0, true}, {Qt::Horizontal, {1030, 14}, 0, 12, 5, 7, true},
        {Qt::Vertical, {14, 388}, 0, 982, 18, 0, true},  {Qt::Vertical, {14, 388}, 0, 982, 18, 982, true},
        {Qt::Vertical, {14, 120}, 0, 0, 1, 0, false},    {Qt::Horizontal, {300, 14}, 0, 100, 10, 50, false},
    };
    for (const Look& look : looks) {
        QScrollBar plain;
        KeptScrollBar kept(look.orientation);
        applyLook(plain, look);
        applyLook(kept, look);
        EXPECT_EQ(picture(kept), picture(plain))
            << look.size.width() << "x" << look.size.height() << " at " << look.value;
        // Again from the kept picture.
        EXPECT_EQ(picture(kept), picture(plain));
    }
}

TEST(KeptScrollBar, TheStylePaintsOnlyALookNotKept) {
    KeptScrollBar bar(Qt::Horizontal);
    applyLook(bar, {Qt::Horizontal, {500, 14}, 0, 20, 5, 0, true});
    const QImage first = picture(bar);
    EXPECT_EQ(bar.stylePaints(), 1);
    picture(bar);
    EXPECT_EQ(bar.stylePaints(), 1);

    // A list emptied and filled again: its bar goes between two widths and keeps both.
    bar.resize(486, 14);
    const QImage narrow = picture(bar);
    EXPECT_EQ(bar.stylePaints(), 2);
    EXPECT_NE(narrow.size(), first.size());
    bar.resize(500, 14);
    EXPECT_EQ(picture(bar), first);
    bar.resize(486, 14);
    EXPECT_EQ(picture(bar), narrow);
    EXPECT_EQ(bar.stylePaints(), 2);

    // A moved handle, a new range and a new palette are new looks.
    bar.setValue(10);
    const QImage moved = picture(bar);
    EXPECT_EQ(bar.stylePaints(), 3);
    EXPECT_NE(moved, narrow);
    bar.setRange(0, 40);
    picture(bar);
    EXPECT_EQ(bar.stylePaints(), 4);
    QPalette pal = bar.palette();
    pal.setColor(QPalette::Button, Qt::red);
    bar.setPalette(pal);
    EXPECT_NE(picture(bar), moved);
    EXPECT_EQ(bar.stylePaints(), 5);
}

TEST(KeptScrollBar, ListGridsUseThem) {
    ListGrid grid;
    EXPECT_NE(dynamic_cast<KeptScrollBar*>(grid.horizontalScrollBar()), nullptr);
    EXPECT_NE(dynamic_cast<KeptScrollBar*>(grid.verticalScrollBar()), nullptr);
}
