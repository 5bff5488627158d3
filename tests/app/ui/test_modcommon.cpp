/*
 * Pins the behaviour of the modCommon helpers: date codes and day routines, number and money
 * texts, text tests, SQL quoting, node keys and parent paths, message boxes, and the read-only,
 * tag and tab caption setters. A call that should fail is checked by the AppError number it
 * throws, read through thrownNumber, so a case can expect either a number or -1 for no throw. The
 * tab caption cases build two tab widgets side by side. One gets its caption through
 * setTabCaption, the other through QTabWidget::setTabText, and the cases compare their geometry
 * and what each painted. Two event filters count layout requests and collect paint rectangles, and
 * settleTurns and until let queued layout and paint events run before anything is read.
 */
#include "app/core/apperror.h"
#include "app/core/modcommon.h"
#include "app/core/moneyrange.h"
#include "app/ui/widgethelpers.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Runs f and answers the AppError number it threw, or -1 when it threw nothing.
template <typename F> int thrownNumber(F f) {
    // Only AppError is caught, so any other exception leaves the helper and Google Test reports it
    // as a failure of the case.
    try {
        f();
    } catch (const AppError& e) {
        return e.number();
    }
    return -1;
}

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
public:
    int count = 0;
    // Returning false lets every event go on to the widget, so counting never changes how it lays
    // itself out.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

// What of a widget was painted (its own paint events, not its children's).
class Paints : public QObject {
public:
    QRect painted;
    bool eventFilter(QObject*, QEvent* e) override {
        // The union grows one bounding rectangle over all paint rectangles. A test resets it to an
        // empty QRect, and then its bottom edge shows how far down anything was painted again.
        if (e->type() == QEvent::Paint) painted |= static_cast<QPaintEvent*>(e)->rect();
        return false;
    }
};

// Two tabs, the first with a page, shown at a size of their own; what of the tab widget
// itself is painted is noted.
struct CaptionedTabs {
    QTabWidget tabs;
    QWidget* page = new QWidget;
    Paints paints;
    // With show false the tabs stay hidden, so a test can set a caption first and show the widget
    // afterwards.
    explicit CaptionedTabs(bool show = true) {
        page->setAutoFillBackground(true);
        tabs.addTab(page, QStringLiteral("查询结果(0)"));
        tabs.addTab(new QWidget, QStringLiteral("统计信息"));
        tabs.resize(700, 300);
        tabs.installEventFilter(&paints);
        if (show) {
            tabs.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&tabs));
            // The first paint must arrive before a caption changes, so that a later paint can be
            // put down to the caption.
            EXPECT_TRUE(until([this] { return !paints.painted.isNull(); })) << "the first paint";
        }
        settleTurns(); // the layout the pages asked for, before a test notes what changes
    }
};

} // namespace

// Worked rows: "19905" pads a one-digit month to "199005", and "1990013" pads the day to
// "19900103". Month 13 or 00 drops month and day, and day 32 or 00 drops only the day. Day 31 in
// February is kept. Fewer than four characters give an empty code, and characters past the eighth
// are dropped.
TEST(ModCommonDates, NormalizeDateCode) {
    const struct {
        const char* typed;
        const char* expected;
    } rows[] = {
        {"1990", "1990"},
        {"19905", "199005"},
        {"1990013", "19900103"},
        {"19901305", "1990"},
        {"19900232", "199002"},
        {"19900231", "19900231"},
        {"0990", "0990"},
        {"abcd12", "abcd"},
        {"199", ""},
        {"", ""},
        {"199000", "1990"},
        {"19900100", "199001"},
        {"199012", "199012"},
        {"1990123199", "19901231"},
        {"0999xx", "0999"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(modCommon::normalizeDateCode(QString::fromUtf8(r.typed)), QString::fromUtf8(r.expected)) << r.typed;
}

// Letters where a month or day is read throw number 13. Month 13 ends the reading first, so
// "199013xx" returns the year without a throw.
TEST(ModCommonDates, NormalizeDateCodeRejectsLettersInMonthOrDay) {
    EXPECT_EQ(thrownNumber([] { modCommon::normalizeDateCode(QStringLiteral("1990ab")); }), 13);
    EXPECT_EQ(thrownNumber([] { modCommon::normalizeDateCode(QStringLiteral("1990a")); }), 13);
    EXPECT_EQ(thrownNumber([] { modCommon::normalizeDateCode(QStringLiteral("199001x")); }), 13);
    // A bad month ends the examination before the day's letters are read.
    EXPECT_EQ(modCommon::normalizeDateCode(QStringLiteral("199013xx")), QStringLiteral("1990"));
}

// Only codes of length 0, 4, 6 or 8 become a dated text; every other length gives an empty string.
// dateToCode takes the dashes back out.
TEST(ModCommonDates, CodeToDateAndBack) {
    const struct {
        const char* code;
        const char* shown;
    } rows[] = {
        {"", ""},        {"2011", "2011"},           {"20110", ""},     {"201102", "2011-02"},
        {"2011021", ""}, {"20110211", "2011-02-11"}, {"201102111", ""}, {"201", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(modCommon::codeToDate(QString::fromUtf8(r.code)), QString::fromUtf8(r.shown)) << r.code;
    EXPECT_EQ(modCommon::dateToCode(QStringLiteral("2011-02-11")), QStringLiteral("20110211"));
}

TEST(ModCommonDates, DayRoutinesFollowTheCalendar) {
    // February 2012 ends on the 29th, and February 2011 on the 28th.
    EXPECT_EQ(modCommon::getLastDayOfMonth(QDate(2012, 2, 10)), QDate(2012, 2, 29));
    EXPECT_EQ(modCommon::getLastDayOfMonth(QDate(2011, 2, 28)), QDate(2011, 2, 28));
    EXPECT_EQ(modCommon::getLastDayOfMonth(QDate(2011, 12, 5)), QDate(2011, 12, 31));
    EXPECT_EQ(modCommon::getLastDayOfMonth(QDate(2011, 4, 1)), QDate(2011, 4, 30));
    EXPECT_EQ(modCommon::getFirstDayOfMonth(QDate(2011, 4, 17)), QDate(2011, 4, 1));
    EXPECT_EQ(modCommon::getFirstDayOfYear(QDate(2011, 4, 17)), QDate(2011, 1, 1));
    // With no argument the current date is used, and only its month is checked.
    EXPECT_EQ(modCommon::getLastDayOfMonth().month(), QDate::currentDate().month());
}

TEST(ModCommonDates, Texts) {
    EXPECT_EQ(modCommon::formatDate(QDate(2011, 2, 3), QStringLiteral("-")), QStringLiteral("2011-02-03"));
    // An empty separator gives the compact eight-digit code; formatDateTime pads each field to two
    // digits on a 24-hour clock.
    EXPECT_EQ(modCommon::formatDate(QDate(2011, 2, 3), QString()), QStringLiteral("20110203"));
    EXPECT_EQ(modCommon::formatDateTime(QDateTime(QDate(2011, 2, 11), QTime(9, 5, 0))),
              QStringLiteral("2011-02-11 09:05:00"));
    EXPECT_EQ(modCommon::formatDateTime(QDateTime(QDate(2011, 2, 11), QTime(21, 5, 7))),
              QStringLiteral("2011-02-11 21:05:07"));
}

// Null variants and empty text count as 0. A fraction is rounded before padding when a width is
// given, so 7.6 becomes "008", while width 0 keeps "2.5". The sign stands outside the padding, as
// in "-007". A wider number such as 1234 is never cut, and text that is not a number comes back
// unchanged.
TEST(ModCommonNumbers, FormatZeroPad) {
    const struct {
        QVariant value;
        qint16 width;
        const char* expected;
    } rows[] = {
        {QVariant(), 0, "0"},
        {QString(), 3, "000"},
        {7, 3, "007"},
        {1234, 3, "1234"},
        {-7, 3, "-007"},
        {7.6, 3, "008"},
        {QStringLiteral("12"), 4, "0012"},
        {2.5, 0, "2.5"},
        {QStringLiteral("ab"), 3, "ab"},
        {0, 1, "0"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(modCommon::formatZeroPad(r.value, r.width), QString::fromUtf8(r.expected))
            << r.value.toString().toStdString() << " width " << r.width;
}

// Money has two decimals and comma groups. Rounding can carry over a group, so 999.999 becomes
// "1,000.00", and -0.001 becomes "0.00" with no minus sign. Spaces around a number in text are
// trimmed. 3e14 is still grouped while 1e308 turns to exponent form, and infinities and NaN, as
// numbers or as text, get fixed texts.
TEST(ModCommonNumbers, FormatMoneyAndCurrency) {
    const struct {
        QVariant value;
        const char* money;
    } rows[] = {
        {QVariant(), "0.00"},
        {QString(), "0.00"},
        {0, "0.00"},
        {0.5, "0.50"},
        {QStringLiteral("0.5"), "0.50"},
        {-0.5, "-0.50"},
        {1234.5, "1,234.50"},
        {-1234567.891, "-1,234,567.89"},
        {999.999, "1,000.00"},
        {-0.001, "0.00"},
        {QStringLiteral(" 12 "), "12.00"},
        // Amounts no window takes, as a file can still hold them: shown, never thrown.
        {-1, "-1.00"},
        {3e14, "300,000,000,000,000.00"},
        {1e308, "1e+308"},
        {-1e308, "-1e+308"},
        {std::numeric_limits<double>::infinity(), "∞"},
        {-std::numeric_limits<double>::infinity(), "-∞"},
        {std::numeric_limits<double>::quiet_NaN(), "非数值"},
        {QStringLiteral("inf"), "∞"},
        {QStringLiteral("-inf"), "-∞"},
        {QStringLiteral("nan"), "非数值"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(modCommon::formatMoney(r.value), QString::fromUtf8(r.money)) << r.value.toString().toStdString();
        // formatCurrency is always the money text with the yen sign in front.
        EXPECT_EQ(modCommon::formatCurrency(r.value), QStringLiteral("￥") + QString::fromUtf8(r.money));
    }
    // Text that cannot be read as a number throws number 13 from both formatters.
    EXPECT_EQ(thrownNumber([] { modCommon::formatMoney(QStringLiteral("abc")); }), 13);
    EXPECT_EQ(thrownNumber([] { modCommon::formatCurrency(QStringLiteral("1,2x")); }), 13);
}

// Negative amounts are in range; the bounds are ±999999999.99, and ±1e9, larger values, infinities
// and NaN are all outside.
TEST(ModCommonNumbers, TheMoneyRangeRunsToTheLargestBoxAmountOnEitherSideOfNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double amount;
        bool inRange;
    } rows[] = {{0, true},           {0.01, true},          {999999999.99, true}, {-0.01, true},
                {-1, true},          {-999999999.99, true}, {1e10, false},        {-1e10, false},
                {1000000000, false}, {-1000000000, false},  {1e308, false},       {-1e308, false},
                {inf, false},        {-inf, false},         {std::nan(""), false}};
    for (const auto& r : rows)
        EXPECT_EQ(modCommon::isMoneyInRange(r.amount), r.inRange) << r.amount;
}

// A box shows an amount as it is typed; one no box takes as the lists show it.
TEST(ModCommonNumbers, AmountTextIsTypedFormOrWhatTheListsShow) {
    // amountText drops the comma groups that formatMoney adds, so 1234.5 becomes "1234.50", but it
    // gives formatMoney's texts for infinities, NaN and 1e308.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double amount;
        const char* text;
    } rows[] = {{0, "0.00"},
                {1234.5, "1234.50"},
                {-10, "-10.00"},
                {-0.001, "0.00"},
                {inf, "∞"},
                {-inf, "-∞"},
                {std::nan(""), "非数值"},
                {1e308, "1e+308"},
                {999999999.99, "999999999.99"}};
    for (const auto& r : rows)
        EXPECT_EQ(modCommon::amountText(r.amount), QString::fromUtf8(r.text)) << r.amount;
}

TEST(ModCommonNumbers, IsInteger) {
    EXPECT_TRUE(modCommon::isInteger(12));
    EXPECT_TRUE(modCommon::isInteger(QStringLiteral("12")));
    EXPECT_TRUE(modCommon::isInteger(QStringLiteral("-3")));
    // Integer-valued text with a decimal point is refused, as is 12.5; a leading minus is
    // accepted.
    EXPECT_FALSE(modCommon::isInteger(QStringLiteral("12.0")));
    EXPECT_FALSE(modCommon::isInteger(12.5));
    EXPECT_FALSE(modCommon::isInteger(QStringLiteral("word")));
    EXPECT_FALSE(modCommon::isInteger(QString()));
    EXPECT_FALSE(modCommon::isInteger(QVariant()));
}

// Only spaces are trimmed, so a tab alone is not blank. In every row here, hasText answers the
// opposite of isBlank.
TEST(ModCommonTexts, BlankTestsTrimOnlySpaces) {
    EXPECT_TRUE(modCommon::isBlank(QStringLiteral("   ")));
    EXPECT_TRUE(modCommon::isBlank(QString()));
    EXPECT_FALSE(modCommon::isBlank(QStringLiteral("\t")));
    EXPECT_FALSE(modCommon::isBlank(QStringLiteral(" a ")));
    EXPECT_FALSE(modCommon::hasText(QStringLiteral("   ")));
    EXPECT_TRUE(modCommon::hasText(QStringLiteral(" \t ")));
    EXPECT_TRUE(modCommon::hasText(QStringLiteral("邮票")));
}

// Each apostrophe is doubled and no outer quotes are added. A number becomes its text, and a null
// variant becomes an empty string.
TEST(ModCommonTexts, SqlQuoteDoublesEveryApostrophe) {
    EXPECT_EQ(modCommon::sqlQuote(QStringLiteral("O'Brien")), QStringLiteral("O''Brien"));
    EXPECT_EQ(modCommon::sqlQuote(QStringLiteral("''x'")), QStringLiteral("''''x''"));
    EXPECT_EQ(modCommon::sqlQuote(QStringLiteral("1' OR '1'='1")), QStringLiteral("1'' OR ''1''=''1"));
    EXPECT_EQ(modCommon::sqlQuote(12), QStringLiteral("12"));
    EXPECT_EQ(modCommon::sqlQuote(QVariant()), QString());
    EXPECT_EQ(modCommon::addColon(QStringLiteral("名称")), QStringLiteral("名称:"));
}

TEST(ModCommonTexts, NodeKeys) {
    // The id comes first and the prefix second, and they are joined as prefix, underscore, id.
    EXPECT_EQ(modCommon::makeNodeKey(QStringLiteral("1203"), QStringLiteral("G")), QStringLiteral("G_1203"));
    EXPECT_EQ(modCommon::makeNodeKey(QStringLiteral("all"), QStringLiteral("A")), QStringLiteral("A_all"));
    EXPECT_EQ(modCommon::getNodeKeyId(QStringLiteral("G_1203")), QStringLiteral("1203"));
    EXPECT_EQ(modCommon::getNodeKeyId(QStringLiteral("A_all")), QStringLiteral("all"));
    // Everything after the first underscore is the id, dashes included. "G_" gives an empty id,
    // and a key with no underscore throws number 5.
    EXPECT_EQ(modCommon::getNodeKeyId(QStringLiteral("G_2011-02")), QStringLiteral("2011-02"));
    EXPECT_EQ(modCommon::getNodeKeyId(QStringLiteral("G_")), QString());
    EXPECT_EQ(thrownNumber([] { modCommon::getNodeKeyId(QStringLiteral("G")); }), 5);
}

TEST(ModCommonTexts, GetParentPath) {
    // A trailing slash is dropped before the parent is taken, and a file at the root gives an
    // empty parent.
    EXPECT_EQ(modCommon::getParentPath(QStringLiteral("/home/a/pics/a.jpg")), QStringLiteral("/home/a/pics"));
    EXPECT_EQ(modCommon::getParentPath(QStringLiteral("/home/a/pics/")), QStringLiteral("/home/a/pics"));
    EXPECT_EQ(modCommon::getParentPath(QStringLiteral("/a.jpg")), QString());
    // "a" and an empty path give an empty string, while "a.jpg" and a backslash path throw number
    // 5.
    EXPECT_EQ(modCommon::getParentPath(QStringLiteral("a")), QString());
    EXPECT_EQ(modCommon::getParentPath(QString()), QString());
    EXPECT_EQ(thrownNumber([] { modCommon::getParentPath(QStringLiteral("a.jpg")); }), 5);
    EXPECT_EQ(thrownNumber([] { modCommon::getParentPath(QStringLiteral("C:\\pics\\a.jpg")); }), 5);
}

TEST(ModCommonBoxes, WarningAndInfoBearTheTitleAndOneButton) {
    // ScriptedMessages collects each box in shown, so icon, text, title and buttons can be read
    // after the calls.
    ScriptedMessages msgs;
    modCommon::msgWarning(QStringLiteral("请输入名称!"));
    modCommon::msgInfo(QStringLiteral("备份成功！"));
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.shown[0].icon, Msg::Icon::Warning);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("请输入名称!"));
    EXPECT_EQ(msgs.shown[1].icon, Msg::Icon::Information);
    for (const ShownBox& b : msgs.shown) {
        EXPECT_EQ(b.title, Msg::appTitle());
        EXPECT_EQ(b.buttons, Msg::Buttons::Ok);
    }
}

TEST(ModCommonControls, SetReadOnlyAndBackColour) {
    QLineEdit edit;
    const QColor before = edit.palette().color(QPalette::Base);
    modCommon::setReadOnly(&edit, true);
    EXPECT_TRUE(edit.isReadOnly());
    // With no colour given, the Base colour is left as it was.
    EXPECT_EQ(edit.palette().color(QPalette::Base), before);

    modCommon::setReadOnly(&edit, false, QColor(0xCC, 0xFF, 0x00));
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0xCC, 0xFF, 0x00));

    QPushButton button;
    // A push button throws number 438, and a null widget throws number 91.
    EXPECT_EQ(thrownNumber([&] { modCommon::setReadOnly(&button, true); }), 438);
    EXPECT_EQ(thrownNumber([] { modCommon::setReadOnly(nullptr, true); }), 91);
}

TEST(ModCommonControls, TagKeepsTheLoadedValue) {
    QLineEdit edit;
    modCommon::setTagText(&edit, QStringLiteral("中国邮票"));
    EXPECT_EQ(edit.text(), QStringLiteral("中国邮票"));
    // The tag keeps the loaded text; later edits change only the shown text, which is how a change
    // can be told from the loaded value.
    EXPECT_EQ(modCommon::tagOf(&edit), QStringLiteral("中国邮票"));
    edit.setText(QStringLiteral("changed"));
    EXPECT_NE(edit.text(), modCommon::tagOf(&edit));
    // A null variant clears both the text and the tag.
    modCommon::setTagText(&edit, QVariant());
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(modCommon::tagOf(&edit), QString());

    QSpinBox spin;
    spin.setRange(0, 1000);
    modCommon::setTagValue(&spin, 12);
    EXPECT_EQ(spin.value(), 12);
    // The spin box's tag holds the value as text.
    EXPECT_EQ(modCommon::tagOf(&spin), QStringLiteral("12"));
    // Text that is not a number throws 13, a null variant 94, a line edit 438, and a null widget
    // 91.
    EXPECT_EQ(thrownNumber([&] { modCommon::setTagValue(&spin, QStringLiteral("abc")); }), 13);
    EXPECT_EQ(thrownNumber([&] { modCommon::setTagValue(&spin, QVariant()); }), 94);
    EXPECT_EQ(thrownNumber([&] { modCommon::setTagValue(&edit, 1); }), 438);
    EXPECT_EQ(thrownNumber([&] { modCommon::setTagText(nullptr, 1); }), 91);
}

TEST(ModCommonControls, TabCaptionLaysTheTabsOutOnlyWhenItChanges) {
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("查询结果(0)"));
    tabs.addTab(new QWidget, QStringLiteral("统计信息"));
    tabs.show();
    // Requests from the first show are let through before the filter is installed, so the count
    // starts at zero.
    settleTurns(); // the first show's layout, before the requests are counted
    LayoutRequests requests;
    tabs.installEventFilter(&requests);
    const int narrow = tabs.tabBar()->tabRect(0).width();

    // Setting the caption a tab already has must not ask for a layout at all.
    modCommon::setTabCaption(&tabs, 0, QStringLiteral("查询结果(0)"));
    settleTurns();
    EXPECT_EQ(requests.count, 0);

    modCommon::setTabCaption(&tabs, 0, QStringLiteral("查询结果(记录数:1000)"));
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("查询结果(记录数:1000)"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("统计信息"));
    EXPECT_TRUE(until([&] { return tabs.tabBar()->tabRect(0).width() > narrow; })) << "the tab is laid out anew";
    // A null tab widget must pass without throwing; an exception here would fail the case.
    modCommon::setTabCaption(nullptr, 0, QStringLiteral("x"));
}

// A longer or shorter caption moves the tab bar alone: its tabs stand where the tab widget's own
// layout puts them, and of the tab widget only the band of its tabs is painted again, not the
// frame around its page.
TEST(ModCommonControls, ANewCaptionResizesTheTabBarAloneWhereTheTabWidgetWouldPutIt) {
    // The captions grow, shrink and grow again past the first, so each direction of change is
    // compared.
    const QString captions[] = {
        QStringLiteral("查询结果(记录数:1000 收藏市值:71,893.50)"), QStringLiteral("查询结果(记录数:7)"),
        QStringLiteral("查询结果(记录数:1000 收藏市值:71,893.50) 再长一些再长一些再长一些再长一些")};
    // The unshown run sets the caption before the first show, to check that a hidden widget ends
    // where the tab widget's own setter puts it.
    for (bool shown : {true, false}) {
        CaptionedTabs ours(shown), theirs(shown);
        for (const QString& caption : captions) {
            SCOPED_TRACE(caption.toStdString());
            // Both rectangles are cleared so that only the paints due to this caption are
            // compared.
            ours.paints.painted = theirs.paints.painted = QRect();
            modCommon::setTabCaption(&ours.tabs, 0, caption);
            theirs.tabs.setTabText(0, caption);
            if (!shown) {
                ours.tabs.show();
                theirs.tabs.show();
            }
            // The repaints are due a few milliseconds after the change (or the first show).
            ASSERT_TRUE(until([&] { return !ours.paints.painted.isNull() && !theirs.paints.painted.isNull(); }));
            EXPECT_EQ(ours.tabs.tabText(0), caption);
            // Bar geometry, both tab rectangles and the page's place must all match the tab
            // widget's own result.
            EXPECT_EQ(ours.tabs.tabBar()->geometry(), theirs.tabs.tabBar()->geometry());
            EXPECT_EQ(ours.tabs.tabBar()->tabRect(0), theirs.tabs.tabBar()->tabRect(0));
            EXPECT_EQ(ours.tabs.tabBar()->tabRect(1), theirs.tabs.tabBar()->tabRect(1));
            EXPECT_EQ(ours.page->geometry(), theirs.page->geometry());
            if (shown) {
                const int barBottom = ours.tabs.tabBar()->geometry().bottom();
                // Ours must paint no lower than the tab bar's bottom edge, while setTabText also
                // repaints below it.
                EXPECT_LE(ours.paints.painted.bottom(), barBottom) << "only the band of the tabs is painted again";
                EXPECT_GT(theirs.paints.painted.bottom(), barBottom)
                    << "the tab widget's own setter repaints its frame";
            }
            // After the first caption the unshown widgets have been shown, so later captions would
            // only repeat the shown run.
            if (!shown) break;
        }
    }
}

// Whatever more than the tab bar's width changes is left to the tab widget's own layout.
TEST(ModCommonControls, ACaptionBesideACornerWidgetLeavesTheLayoutToTheTabWidget) {
    CaptionedTabs ours, theirs;
    ours.tabs.setCornerWidget(new QPushButton(QStringLiteral("…")));
    theirs.tabs.setCornerWidget(new QPushButton(QStringLiteral("…")));
    settleTurns(); // the corner widgets laid out
    // The width is read from the widget captioned by setTabText, after the corner widgets were
    // laid out.
    const int narrow = theirs.tabs.tabBar()->width();
    modCommon::setTabCaption(&ours.tabs, 0, QStringLiteral("查询结果(记录数:1000 收藏市值:71,893.50)"));
    theirs.tabs.setTabText(0, QStringLiteral("查询结果(记录数:1000 收藏市值:71,893.50)"));
    ASSERT_TRUE(until([&] { return ours.tabs.tabBar()->width() > narrow && theirs.tabs.tabBar()->width() > narrow; }))
        << "both tab bars laid out for the longer caption";
    // With a corner widget beside the bar, the bar must still end where the tab widget's own
    // layout puts it.
    EXPECT_EQ(ours.tabs.tabBar()->geometry(), theirs.tabs.tabBar()->geometry());
}

// Both texts are pinned exactly, so a change to either must be matched here.
TEST(ModCommonApp, NameAndVersion) {
    EXPECT_EQ(modCommon::getAppName(), QStringLiteral("Quorvel - 大陆目录版"));
    EXPECT_EQ(modCommon::getAppVersion(), QStringLiteral("版本：5.6 大陆目录版 Build 110211"));
}
