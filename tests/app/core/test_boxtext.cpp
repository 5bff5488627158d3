// The text rules of each kind of box, without a widget.
#include "app/core/boxtext.h"

#include <gtest/gtest.h>

// Name trims, turns a tab, a line end or a run of spaces (ideographic ones too) into one space,
// and drops direction marks and zero-width characters. Path drops the line end, the outer blanks
// and the marks but keeps the inner space. Password drops only line ends and tabs, so " p
// w\t1\r\n" keeps its blanks as " p w1".
TEST(BoxText, EachKindMakesItsOwnTextOfWhatArrives) {
    enum class Kind { Name, Path, Password };
    const struct {
        Kind kind;
        QString given;
        QString made;
    } cases[] = {
        {Kind::Name, QStringLiteral(" 纪念邮票 "), QStringLiteral("纪念邮票")},
        {Kind::Name, QStringLiteral("纪念\u3000\u3000邮票"), QStringLiteral("纪念 邮票")},
        {Kind::Name, QStringLiteral("\u202EABC\u202C\uFEFF"), QStringLiteral("ABC")},
        {Kind::Name, QStringLiteral("名A B\u200FCD"), QStringLiteral("名A BCD")},
        {Kind::Name, QStringLiteral("a\tb\r\nc"), QStringLiteral("a b c")},
        {Kind::Name, QStringLiteral(" \u200B "), QString()},
        {Kind::Path, QStringLiteral("/tmp/bk1.zid\n"), QStringLiteral("/tmp/bk1.zid")},
        {Kind::Path, QStringLiteral("  /tmp/my bk.zid \r\n"), QStringLiteral("/tmp/my bk.zid")},
        {Kind::Path, QStringLiteral("\u200E/tmp/a.zid"), QStringLiteral("/tmp/a.zid")},
        {Kind::Password, QStringLiteral("pw1\n"), QStringLiteral("pw1")},
        {Kind::Password, QStringLiteral(" p w\t1\r\n"), QStringLiteral(" p w1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        switch (c.kind) {
        case Kind::Name:
            EXPECT_EQ(boxText::storedName(c.given), c.made);
            break;
        case Kind::Path:
            EXPECT_EQ(boxText::storedPath(c.given), c.made);
            // pathTakenText is empty exactly when storedPath left the text unchanged; each Path
            // case here changes it, so each expects a text.
            EXPECT_EQ(boxText::pathTakenText(c.given).isEmpty(), c.given == c.made);
            break;
        case Kind::Password:
            EXPECT_EQ(boxText::passwordLine(c.given), c.made);
            break;
        }
    }
}

// A count is a whole number however it is written: "1,000", "1e2", "12.0", "１２" and " 7 " all
// read. A fraction, "inf", "1e999" (too big for qint64) and an empty text are refused.
TEST(BoxText, ACountReadsAsTheOrderLineReadsIt) {
    const struct {
        QString typed;
        bool read;
        qint64 count;
    } cases[] = {
        {QStringLiteral("1,000"), true, 1000}, {QStringLiteral("1e2"), true, 100},  {QStringLiteral("12.0"), true, 12},
        {QStringLiteral("１２"), true, 12},    {QStringLiteral(" 7 "), true, 7},    {QStringLiteral("12.5"), false, 0},
        {QStringLiteral("inf"), false, 0},     {QStringLiteral("1e999"), false, 0}, {QString(), false, 0},
    };
    for (const auto& c : cases) {
        // count starts at -1 and is checked only when the read succeeds, so a refused text never
        // tests the value left behind.
        qint64 count = -1;
        EXPECT_EQ(boxText::readTypedCount(c.typed, &count), c.read) << c.typed.toStdString();
        if (c.read) {
            EXPECT_EQ(count, c.count) << c.typed.toStdString();
        }
    }
    // roundedText speaks only when rounding changes the value: "0.0012" at 2 places becomes 0.00
    // and is named, while "12.3" fits and gives an empty text.
    EXPECT_EQ(boxText::roundedText(QStringLiteral("面值"), QStringLiteral("0.0012"), 2),
              QStringLiteral("面值只保留 2 位小数，“0.0012”记为 0.00。"));
    EXPECT_EQ(boxText::roundedText(QStringLiteral("面值"), QStringLiteral("12.3"), 2), QString());
}
