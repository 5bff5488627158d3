// The appearance settings applied to grids and tabs, and the colour numbers they are kept in.
#include "app/core/clsappstyle.h"
#include "app/ui/gridlooks.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

// ---- colours and looks ----------------------------------------------------------------------

TEST(AppStyleSettingsLooks, ColourNumbersAreBlueGreenRed) {
    // Colour numbers hold red in the low byte, then green, then blue: 255 is pure red, 0xFF0000
    // pure blue, and 16769476 (0xFFE1C4) gives red C4, green E1 and blue FF.
    EXPECT_EQ(modCommon::toQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(modCommon::toQColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(modCommon::toQColor(16769476), QColor(0xC4, 0xE1, 0xFF));
    // A negative number gives an invalid colour, not black.
    EXPECT_FALSE(modCommon::toQColor(-1).isValid());
    // Each number comes back unchanged after a trip to a colour and back, from black through to
    // white.
    for (qint32 c : {0, 139, 25600, 8421504, 16777215, 16769476})
        EXPECT_EQ(modCommon::fromQColor(modCommon::toQColor(c)), c);
}

TEST(AppStyleSettingsLooks, MarqueeListIndexMapsOnlySixAndSeven) {
    // Stored marquee styles 0 to 6 keep their number as a list index, and style 7 shares index 6
    // with style 6.
    const int pairs[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 6}};
    for (const auto& p : pairs)
        EXPECT_EQ(modCommon::marqueeStyleToIndex(p[0]), p[1]) << p[0];
    // Going back from the list, index 6 gives style 7, as index 7 does.
    const int back[][2] = {{0, 0}, {5, 5}, {6, 7}, {7, 7}};
    for (const auto& p : back)
        EXPECT_EQ(modCommon::indexToMarqueeStyle(p[0]), p[1]) << p[0];
}

TEST(AppStyleSettingsLooks, GridAndTabLooksFollowTheSettings) {
    // The settings are shared by the whole program, so a copy is kept here and put back at the end
    // for the tests that follow.
    const clsAppStyle saved = gAppStyle();
    clsAppStyle& s = gAppStyle();
    s.TdgAlternatingRowStyle = 1;
    // With alternation on, even rows take the base colour and odd rows the alternate one: 255
    // shows as red and 0xFF0000 as blue.
    s.TdgEvenBackColor = 255;
    s.TdgOddBackColor = 0xFF0000;
    s.TdgStyleColor = 0x00FF00;
    s.TdgMarqueeStyle = 3;

    QTableView list;
    modCommon::setGridStyle(&list);
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(list.alternatingRowColors());
    EXPECT_EQ(list.palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(list.palette().color(QPalette::AlternateBase), QColor(0, 0, 255));
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);

    // A marquee style passed in wins over the stored style 3: style 2 selects single cells instead
    // of whole rows.
    modCommon::setGridStyle(&list, 2);
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectItems);

    // With alternation off, the base colour comes from TdgStyleColor (0x00FF00, green) instead of
    // the even colour, and marquee style 5 turns selection off.
    s.TdgAlternatingRowStyle = 0;
    modCommon::setGridStyle(&list, 5);
    EXPECT_FALSE(list.alternatingRowColors());
    EXPECT_EQ(list.palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::NoSelection);

    // The edit look ignores the stored marquee style.
    QTableView edit;
    modCommon::setEditGridStyle(&edit);
    EXPECT_NE(edit.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(edit.selectionBehavior(), QAbstractItemView::SelectItems);

    // TabPosition 1 puts the tabs at the bottom, TabStyle 2 makes them triangular, and a bold
    // current tab is carried by the tab bar's style sheet.
    s.TabPosition = 1;
    s.TabBoldCurr = 1;
    s.TabStyle = 2;
    QTabWidget tab;
    modCommon::setTabStyle(&tab);
    EXPECT_EQ(tab.tabPosition(), QTabWidget::South);
    EXPECT_EQ(tab.tabShape(), QTabWidget::Triangular);
    EXPECT_TRUE(tab.tabBar()->styleSheet().contains(QStringLiteral("bold")));
    s.TabPosition = 99; // out of the list: the top, rather than an invalid position
    s.TabBoldCurr = 0;
    modCommon::setTabStyle(&tab);
    EXPECT_EQ(tab.tabPosition(), QTabWidget::North);
    EXPECT_TRUE(tab.tabBar()->styleSheet().isEmpty());

    gAppStyle() = saved;
}

TEST(AppStyleSettingsLooks, EmptyRowsAndTabCaptionStyleAreApplied) {
    const clsAppStyle saved = gAppStyle();
    clsAppStyle& s = gAppStyle();
    s.TdgAlternatingRowStyle = 1;
    s.TdgEvenBackColor = 0x0000FF; // red
    s.TdgOddBackColor = 0x00FF00;  // green
    // Two data rows in a 300-pixel grid leave room below them, and the window colour 1,2,3 lets
    // plain background be told apart from a row colour.
    QStandardItemModel model(2, 2);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(300, 300);
    grid.verticalHeader()->hide();
    QPalette pal = grid.palette();
    pal.setColor(QPalette::Window, QColor(1, 2, 3));
    grid.setPalette(pal);
    for (const int emptyRows : {0, 1}) {
        s.TdgEmptyRows = emptyRows;
        modCommon::setGridStyle(&grid);
        // Half a row past the end of the second row falls inside the first empty row, row 2.
        const int below = grid.rowViewportPosition(1) + grid.rowHeight(1) + grid.rowHeight(1) / 2;
        const QImage image = grid.viewport()->grab().toImage();
        const QColor pixel = image.pixelColor(10, below);
        // Off: plain background below the rows, no block of the row colour. On: an empty row
        // in the even colour (rows 0 and 1 hold data, the first empty row is row 2).
        EXPECT_EQ(pixel, emptyRows ? QColor(255, 0, 0) : QColor(1, 2, 3)) << emptyRows;
        // Whether empty rows are on or off, the last column stretches to the grid's width.
        EXPECT_TRUE(grid.horizontalHeader()->stretchLastSection());
    }
    QTabWidget tab;
    tab.addTab(new QWidget, QStringLiteral("详细信息"));
    s.TabBoldCurr = 0;
    // Caption style 2 gives the tab bar a style of its own, apart from the tab widget's style, and
    // style 0 hands the widget's style back.
    s.TabCaptionStyle = 2;
    modCommon::setTabStyle(&tab);
    const QStyle* inset = tab.tabBar()->style();
    EXPECT_NE(inset, tab.style());
    s.TabCaptionStyle = 0;
    modCommon::setTabStyle(&tab);
    EXPECT_EQ(tab.tabBar()->style(), tab.style());
    gAppStyle() = saved;
}
