// The pane's arithmetic without a window: the dates quotation sets spell, and the statistics.
#include "stamps/core/stampitemdata.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace stampItem;

// Each key is "1" and the year, then a two-digit month and day when the text gives them in range,
// so "2009/9/1" gives "12009-09-01"; words after the date are dropped, and "2009-123" keeps only
// the year. Text with no four-digit year keeps itself behind a "0", so "09-9" gives "009-9" and ""
// gives "0".
TEST(QuotationDates, KeysSpellTheDate) {
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {"2009-9", "12009-09"},
        {"2009-10", "12009-10"},
        {"2009-09", "12009-09"},
        {"2009/9/1", "12009-09-01"},
        {"2009.9.15", "12009-09-15"},
        {"2009年9月", "12009-09"},
        {"2009年下半年", "12009"},
        {"200909", "12009-09"},
        {"20090915", "12009-09-15"},
        {"2009", "12009"},
        {" 2009 - 9 ", "12009-09"},
        {"2009-9-1 第二期", "12009-09-01"},
        {"2009-123", "12009"},
        {"最新", "0最新"},
        {"09-9", "009-9"},
        {"", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotationDateKey(QString::fromUtf8(c.text)), QString::fromUtf8(c.key)) << c.text;
}

// The leading 0 puts undated text before every dated key, the padded month puts "2009-9"
// (12009-09) before "2009-10" (12009-10), and a key that is a prefix of another sorts first.
TEST(QuotationDates, SortByTheDateNotTheText) {
    QStringList dates = {QStringLiteral("2009-10"),   QStringLiteral("2009-9"),     QStringLiteral("2010-1"),
                         QStringLiteral("2009-9-30"), QStringLiteral("2008年12月"), QStringLiteral("未注明")};
    std::sort(dates.begin(), dates.end(), quotationDateLess);
    EXPECT_EQ(dates, (QStringList{QStringLiteral("未注明"), QStringLiteral("2008年12月"), QStringLiteral("2009-9"),
                                  QStringLiteral("2009-9-30"), QStringLiteral("2009-10"), QStringLiteral("2010-1")}));
    // Two spellings of one date: the text decides, so the order is stable.
    EXPECT_TRUE(quotationDateLess(QStringLiteral("2009-09"), QStringLiteral("2009-9")));
    // A text is never less than itself, as std::sort needs of its comparison.
    EXPECT_FALSE(quotationDateLess(QStringLiteral("2009-9"), QStringLiteral("2009-9")));
}

// Holdings gives opening mint and used, held mint and used, their two prices and a total value;
// each row is a label, then mint, used and their sum, so 4 used at 2.25 gives 9.00 and 32767 +
// 32767 gives 65534.
TEST(Statistics, CountsSumsAndMarketValues) {
    struct Case {
        const char* what;
        Holdings h;
        QStringList row0, row1, row2;
    };
    const Case cases[] = {
        {"three mint copies at 1.5",
         {0, 0, 3, 0, 1.5, 2, 4.5},
         {"期初库存", "0", "0", "0"},
         {"收藏数量", "3", "0", "3"},
         {"收藏市值", "4.50", "0.00", "4.50"}},
        {"opening stock and used copies",
         {2, 1, 3, 4, 1.5, 2.25, 13.5},
         {"期初库存", "2", "1", "3"},
         {"收藏数量", "3", "4", "7"},
         {"收藏市值", "4.50", "9.00", "13.50"}},
        {"sums past 16 bits",
         {30000, 30000, 32767, 32767, 1000, 0.5, 32783383.5},
         {"期初库存", "30000", "30000", "60000"},
         {"收藏数量", "32767", "32767", "65534"},
         {"收藏市值", "32,767,000.00", "16,383.50", "32,783,383.50"}},
        {"more sold than held",
         {0, 0, -2, 0, 10, 0, -20},
         {"期初库存", "0", "0", "0"},
         {"收藏数量", "-2", "0", "-2"},
         {"收藏市值", "-20.00", "0.00", "-20.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XArrayPtr a = makeStatArray(c.h);
        ASSERT_EQ(a->rowCount(), 3);
        ASSERT_EQ(a->columnCount(), 4);
        const QStringList* rows[] = {&c.row0, &c.row1, &c.row2};
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(a->value(r, col).toString(), rows[r]->at(col)) << "row " << r << " column " << col;
    }
    // The empty array keeps the three-by-four shape so a pane can show it, but holds no values.
    const XArrayPtr empty = emptyStatArray();
    EXPECT_EQ(empty->rowCount(), 3);
    EXPECT_EQ(empty->columnCount(), 4);
    EXPECT_FALSE(empty->value(1, 1).isValid());
}
