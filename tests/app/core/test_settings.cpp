// The two settings objects against real settings files: the shipped file, files with missing
// and damaged keys, and what the saves write.
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/settingsfile.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sys/resource.h>

namespace {

// QV_SOURCE_DIR is a string literal, so it joins "/shipped/" by literal concatenation. The result
// is an absolute path into the source tree, with no copy of the files.
QString shippedFile(const char* relative) {
    return QStringLiteral(QV_SOURCE_DIR "/shipped/") + QString::fromLatin1(relative);
}

// Used as a change's new value, this drops the key's line. No settings value can equal it, so it
// cannot clash with a real replacement.
const QByteArray kRemove = "<remove the line>";

// The shipped settings file with single lines replaced, or removed with kRemove.
QByteArray shippedWith(const QList<QPair<QByteArray, QByteArray>>& changes) {
    QByteArray out;
    // The shipped file is split on '\n' only, so any '\r' stays at the end of a line it belongs
    // to.
    const QList<QByteArray> lines = readAll(shippedFile("Quorvel.ini")).split('\n');
    for (const QByteArray& line : lines) {
        QByteArray kept = line;
        // Empty pieces are skipped, including the one after the final newline, so the output holds
        // no blank lines even when the shipped file does.
        if (line.isEmpty()) continue;
        for (const auto& c : changes)
            if (line.startsWith(c.first + '=')) kept = c.second == kRemove ? QByteArray() : c.first + '=' + c.second;
        if (!kept.isEmpty()) out += kept + '\n';
    }
    return out;
}

// Points the program's log at a temporary folder for one test and counts its error lines.
class SettingsFixture : public ::testing::Test {
protected:
    // The log is redirected into the temporary folder so errorLines reads only lines written
    // during this test. The previous path and switch are saved first so TearDown can put them
    // back.
    void SetUp() override {
        loadToolsForTests();
        // A failed assertion here ends the test before the log is redirected, so no test writes
        // into the real log folder.
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("log"));
        savedEnabled = gLog()->Enabled();
        savedPath = gLog()->Path();
        gLog()->setPath(dir.path() + QStringLiteral("/log"));
        gLog()->setEnabled(true);
        ini = dir.path() + QStringLiteral("/Quorvel.ini");
    }
    // Restores the switch and then the path, leaving the global log as it was for the next test
    // whether this one passed or not.
    void TearDown() override {
        gLog()->setEnabled(savedEnabled);
        gLog()->setPath(savedPath);
    }

    // The error lines of one context, as written since the test began.
    QStringList errorLines(const QString& context) const {
        // Every .log file in the folder is read in name order and split on CRLF. Only lines
        // carrying " [Error] <context>: " are kept. The log grows through a test, so tests that
        // load more than once take .mid(before) to see only the newest lines.
        QStringList found;
        const QDir logDir(dir.path() + QStringLiteral("/log"));
        for (const QString& name : logDir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name))
            for (const QString& line : QString::fromUtf8(readAll(logDir.filePath(name))).split(QStringLiteral("\r\n")))
                if (line.contains(QStringLiteral(" [Error] ") + context + QStringLiteral(": "))) found << line;
        return found;
    }

    // QTemporaryDir removes itself and its contents when the fixture is destroyed. Every test's
    // ini file lives inside it.
    QTemporaryDir dir;
    QString ini;
    bool savedEnabled = false;
    QString savedPath;
};

using AppStyleSettings = SettingsFixture;
using AppInfoSettings = SettingsFixture;

// errorLines matches these contexts exactly between "[Error] " and ": ", so each loader's errors
// are counted apart from the other's.
const QString kStyleCtx = QStringLiteral("clsAppStyle.LoadData()");
const QString kInfoCtx = QStringLiteral("clsAppInfo.LoadData()");

} // namespace

// ---- number reading -------------------------------------------------------------------------

TEST(SettingsText, ReadsDecimalTextOnly) {
    // When intOk is set, longValue also serves as the expected 16-bit result, since both readers
    // must yield the same number.
    struct Case {
        const char* text;
        bool longOk;
        qint32 longValue;
        bool intOk;
    };
    // The accepted form is optional blanks around an optional sign and decimal digits. toLong adds
    // the qint32 range: 2147483648 is one past it and fails. toInteger adds the qint16 range:
    // 32767 and -32768 pass, while 32768 fails there but passes toLong. Hex forms, exponents,
    // fractions and inner blanks fail both.
    const Case cases[] = {
        {"0", true, 0, true},
        {"3600", true, 3600, true},
        {"  42 ", true, 42, true},
        {"-5", true, -5, true},
        {"+7", true, 7, true},
        {"16769476", true, 16769476, false},
        {"2147483647", true, 2147483647, false},
        {"-2147483648", true, -2147483647 - 1, false},
        {"32767", true, 32767, true},
        {"32768", true, 32768, false},
        {"-32768", true, -32768, true},
        {"2147483648", false, 0, false},
        {"", false, 0, false},
        {"   ", false, 0, false},
        {"abc", false, 0, false},
        {"12x", false, 0, false},
        {"1 2", false, 0, false},
        {"1.5", false, 0, false},
        {"&H10", false, 0, false},
        {"0x10", false, 0, false},
        {"-", false, 0, false},
        {"1e3", false, 0, false},
    };
    for (const Case& c : cases) {
        // 99 is a value no row expects, so it shows whether a refused text still wrote to the
        // output.
        qint32 l = 99;
        EXPECT_EQ(SettingsText::toLong(QString::fromLatin1(c.text), l), c.longOk) << c.text;
        EXPECT_EQ(l, c.longOk ? c.longValue : 99) << "a refused text must leave the value alone: " << c.text;
        qint16 i = 99;
        EXPECT_EQ(SettingsText::toInteger(QString::fromLatin1(c.text), i), c.intOk) << c.text;
        if (c.intOk)
            EXPECT_EQ(i, c.longValue) << c.text;
        else
            EXPECT_EQ(i, 99) << c.text;
    }
}

// ---- the shipped files ----------------------------------------------------------------------

TEST_F(AppStyleSettings, ShippedFileHoldsEveryKeyAndEqualsTheDefaults) {
    const QString file = shippedFile("Quorvel.ini");
    const clsAppStyle defaults;
    // Walks the keys() table, where each entry pairs a key name with a pointer to its member.
    // Every Style key must be present in the shipped file, parse as a number and equal a
    // default-built object's member.
    for (int i = 0; i < clsAppStyle::keyCount(); ++i) {
        const clsAppStyle::Key& k = clsAppStyle::keys()[i];
        qint32 v = 0;
        ASSERT_TRUE(SettingsText::toLong(iniGet(file, QStringLiteral("Style"), QString::fromLatin1(k.name)), v))
            << k.name;
        EXPECT_EQ(v, defaults.*k.member) << k.name;
    }

    // A real load of the same file must then log nothing and give the checked widths. This ties
    // the shipped file to the loader, not only to the defaults.
    clsAppStyle s;
    s.ConfigFileName = file;
    s.LoadData();
    EXPECT_TRUE(errorLines(kStyleCtx).isEmpty());
    EXPECT_EQ(s.StampNavWidth, 3600);
    EXPECT_EQ(s.ContactNavWidth, 3600);
    EXPECT_EQ(s.OrderNavWidth, 3600);
    EXPECT_NE(s.NeedBackColor, 0) << "required fields must not be black";
    EXPECT_GE(s.TdgMarqueeStyle, 0);
    EXPECT_LE(s.TdgMarqueeStyle, 7);
    // Compared in lower case, so any capitalisation of "true" in the shipped file passes.
    EXPECT_EQ(iniGet(file, QStringLiteral("Tips"), QStringLiteral("AutoStart")).toLower(), QStringLiteral("true"));
}

TEST_F(AppInfoSettings, ShippedFileHoldsEveryKeyAndEqualsTheDefaults) {
    clsAppInfo info;
    info.ConfigFileName = shippedFile("Quorvel.ini");
    const clsAppInfo defaults;
    // These fields are first moved away from what the file holds, so the checks below pass only if
    // LoadData read them from the file.
    info.StampOrderByField.clear();
    info.OrderOrderBySort = 0;
    info.PublishYearBegin = 0;
    info.LoadData();
    EXPECT_TRUE(errorLines(kInfoCtx).isEmpty());
    EXPECT_EQ(info.PublishYearBegin, 1949);
    EXPECT_GE(info.PublishYearEnd, 2011);
    EXPECT_EQ(info.StampOrderByField, QStringLiteral("stamp_code"));
    EXPECT_EQ(info.OrderOrderBySort, 1);
    // The shipped values are the object's defaults, key by key.
    EXPECT_EQ(info.PublishYearEnd, defaults.PublishYearEnd);
    EXPECT_EQ(info.StampOrderByField, defaults.StampOrderByField);
    EXPECT_EQ(info.StampOrderBySort, defaults.StampOrderBySort);
    EXPECT_EQ(info.QuotationBatchUpdateOrderByField, defaults.QuotationBatchUpdateOrderByField);
    EXPECT_EQ(info.QuotationBatchUpdateOrderBySort, defaults.QuotationBatchUpdateOrderBySort);
    EXPECT_EQ(info.StockInitOrderByField, defaults.StockInitOrderByField);
    EXPECT_EQ(info.StockInitOrderBySort, defaults.StockInitOrderBySort);
    EXPECT_EQ(info.ContactOrderByField, defaults.ContactOrderByField);
    EXPECT_EQ(info.ContactOrderBySort, defaults.ContactOrderBySort);
    EXPECT_EQ(info.OrderOrderByField, defaults.OrderOrderByField);
    EXPECT_EQ(info.OrderOrderBySort, defaults.OrderOrderBySort);
    // The shipped picture folder is empty: the import starts at home.
    EXPECT_EQ(info.RecentImagePath(), QDir::homePath());
}

TEST_F(AppInfoSettings, ShippedTipsRunAsAnUnbrokenSequence) {
    const QString tips = shippedFile("help/Tips.ini");
    int n = 0;
    // n counts tips 1, 2, 3 and so on until the first key that is absent or holds only blanks.
    while (!iniGet(tips, QStringLiteral("Tips"), QString::number(n + 1)).trimmed().isEmpty())
        ++n;
    EXPECT_GE(n, 8);
    EXPECT_LE(n, 12);
    // Nothing after the first gap: the tip window's rotation would never reach it.
    for (int k = n + 2; k < n + 20; ++k)
        EXPECT_TRUE(iniGet(tips, QStringLiteral("Tips"), QString::number(k)).isEmpty()) << k;
}

// ---- missing and damaged keys ---------------------------------------------------------------

TEST_F(AppStyleSettings, MissingKeyKeepsItsDefaultAndTheLaterKeysStillLoad) {
    // One key is removed and three others changed. The changed keys must still load and the
    // removed one must keep its default. Exactly one error line must name
    // Style/TdgHistoryDelBackColor, so a single missing key neither stops the read nor shifts the
    // values.
    writeAll(ini, shippedWith({{"TdgHistoryDelBackColor", kRemove},
                               {"TdgHistoryInForeColor", "255"},
                               {"StampNavWidth", "4200"},
                               {"ContactNavWidth", "2880"}}));
    clsAppStyle s;
    s.ConfigFileName = ini;
    s.LoadData();
    EXPECT_EQ(s.TdgHistoryDelBackColor, clsAppStyle().TdgHistoryDelBackColor);
    EXPECT_EQ(s.TdgHistoryInForeColor, 255);
    EXPECT_EQ(s.StampNavWidth, 4200);
    EXPECT_EQ(s.ContactNavWidth, 2880);
    EXPECT_EQ(s.OrderNavWidth, 3600);
    const QStringList lines = errorLines(kStyleCtx);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Style/TdgHistoryDelBackColor"))) << lines[0].toStdString();
}

// Each bad text goes into two keys while two good keys change around them. Texts cover letters,
// empty, a trailing letter, a fraction, a number past qint32 and a hex form.
TEST_F(AppStyleSettings, BadNumberKeepsTheValueAndEachFailureLogsOneLine) {
    const QByteArray badTexts[] = {"abc", "", "12x", "1.5", "99999999999", "&HFF"};
    for (const QByteArray& bad : badTexts) {
        writeAll(
            ini,
            shippedWith(
                {{"StyleColor", bad}, {"NeedBackColor", "123"}, {"TabPosition", bad}, {"ContactNavWidth", "1234"}}));
        // The log keeps lines from earlier rounds of the loop, so only lines after this count
        // belong to the current text.
        const int before = errorLines(kStyleCtx).size();
        clsAppStyle s;
        s.ConfigFileName = ini;
        // Set to 777, which is not the default, to show that a refused value leaves the field
        // untouched rather than resetting it. TabPosition, left unset, keeps its default for the
        // same reason.
        s.StyleColor = 777;
        s.LoadData();
        EXPECT_EQ(s.StyleColor, 777) << bad.constData();
        EXPECT_EQ(s.TabPosition, clsAppStyle().TabPosition) << bad.constData();
        EXPECT_EQ(s.NeedBackColor, 123) << bad.constData();
        EXPECT_EQ(s.ContactNavWidth, 1234) << bad.constData();
        const QStringList lines = errorLines(kStyleCtx).mid(before);
        // Two lines per text, one per bad key, with StyleColor's line ahead of TabPosition's.
        ASSERT_EQ(lines.size(), 2) << bad.constData();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Style/StyleColor")));
        EXPECT_TRUE(lines[1].contains(QStringLiteral("Style/TabPosition")));
    }
}

// With no file at all, each key fails once, so the error count equals keyCount. Every field keeps
// its default, and the read must not create the file.
TEST_F(AppStyleSettings, NoSettingsFileLeavesEveryDefaultAndLogsEachKey) {
    clsAppStyle s;
    s.ConfigFileName = dir.path() + QStringLiteral("/none.ini");
    s.LoadData();
    const clsAppStyle d;
    for (int i = 0; i < clsAppStyle::keyCount(); ++i)
        EXPECT_EQ(s.*clsAppStyle::keys()[i].member, d.*clsAppStyle::keys()[i].member);
    EXPECT_EQ(errorLines(kStyleCtx).size(), clsAppStyle::keyCount());
    EXPECT_FALSE(QFile::exists(s.ConfigFileName)) << "reading must not create the file";
}

// An empty sort direction and "x1" are both refused and keep 0. The text fields and valid numbers
// around them still load, and only the two refused sort keys log a line, in that order.
TEST_F(AppInfoSettings, BadSortDirectionKeepsTheDefaultAndTheRestLoads) {
    writeAll(ini, shippedWith({{"StampOrderByField", "stamp_name"},
                               {"StampOrderBySort", ""},
                               {"QuotationBatchUpdateOrderByField", "price_ori"},
                               {"QuotationBatchUpdateOrderBySort", "1"},
                               {"ContactOrderBySort", "x1"},
                               {"OrderOrderByField", "order_date"},
                               {"PublishYearBegin", "1990"},
                               {"PublishYearEnd", "2010"}}));
    clsAppInfo info;
    info.ConfigFileName = ini;
    info.LoadData();
    EXPECT_EQ(info.PublishYearBegin, 1990);
    EXPECT_EQ(info.PublishYearEnd, 2010);
    EXPECT_EQ(info.StampOrderByField, QStringLiteral("stamp_name"));
    EXPECT_EQ(info.StampOrderBySort, 0);
    EXPECT_EQ(info.QuotationBatchUpdateOrderByField, QStringLiteral("price_ori"));
    EXPECT_EQ(info.QuotationBatchUpdateOrderBySort, 1);
    EXPECT_EQ(info.ContactOrderBySort, 0);
    EXPECT_EQ(info.OrderOrderByField, QStringLiteral("order_date"));
    EXPECT_EQ(info.OrderOrderBySort, 1);
    const QStringList lines = errorLines(kInfoCtx);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("Settings/StampOrderBySort")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Settings/ContactOrderBySort")));
}

TEST_F(AppInfoSettings, NumbersBeyondWhatTheirUsersHoldKeepTheDefaults) {
    // The years fill a 16-bit tree; a look value picks from a short list; a colour is 24 bits.
    const struct {
        const char* section;
        const char* key;
        const char* text;
    } cases[] = {
        {"Settings", "PublishYearBegin", "70000"},
        {"Settings", "PublishYearEnd", "-70000"},
        {"Settings", "PublishYearBegin", "32768"},
        {"Settings", "StampOrderBySort", "70000"},
        {"Style", "TabPosition", "7"},
        {"Style", "TdgMarqueeStyle", "-1"},
        {"Style", "StyleColor", "16777216"},
        {"Style", "StampNavWidth", "-3600"},
        {"Style", "ContactNavWidth", "2000000000"},
    };
    // Both objects load the same file, so a value refused by one must leave every field of the
    // other at its default. Only one line may appear, under the row's own section.
    for (const auto& c : cases) {
        writeAll(ini, shippedWith({{c.key, c.text}}));
        // Style keys log under the style loader's context and Settings keys under the info
        // loader's.
        const QString context = QLatin1String(c.section) == QLatin1String("Style") ? kStyleCtx : kInfoCtx;
        const int before = errorLines(context).size();

        clsAppInfo info;
        info.ConfigFileName = ini;
        info.LoadData();
        clsAppStyle style;
        style.ConfigFileName = ini;
        style.LoadData();
        const clsAppInfo dInfo;
        const clsAppStyle dStyle;
        EXPECT_EQ(info.PublishYearBegin, dInfo.PublishYearBegin) << c.key << c.text;
        EXPECT_EQ(info.PublishYearEnd, dInfo.PublishYearEnd) << c.key << c.text;
        EXPECT_EQ(info.StampOrderBySort, dInfo.StampOrderBySort) << c.key << c.text;
        for (int i = 0; i < clsAppStyle::keyCount(); ++i)
            EXPECT_EQ(style.*clsAppStyle::keys()[i].member, dStyle.*clsAppStyle::keys()[i].member)
                << clsAppStyle::keys()[i].name << " after " << c.key << "=" << c.text;
        const QStringList lines = errorLines(context).mid(before);
        ASSERT_EQ(lines.size(), 1) << c.key << c.text;
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.section) + QLatin1Char('/') + QLatin1String(c.key)));
    }
}

// Every number of the settings file is held to the range its user can take, as the window sizes
// are: a year of stamps for the issue-date tree (the 16-bit range built some 800 000 nodes and
// opened the stamp window in half a minute), 0 or 1 for a sort direction, a navigator as wide as
// a window can be. Out of range: the default, one line naming the key; at the edges the value is
// taken.
TEST_F(AppInfoSettings, EveryNumberOutOfItsRangeKeepsTheDefaultAndIsLogged) {
    // The rows sit on both sides of each edge. Years are taken from 1840 to 2100 and refused at
    // 1839 and 2101. Sort directions are 0 or 1. Navigator widths are taken from 0 to 300000 and
    // refused at -1 and 300001.
    const struct {
        const char* section;
        const char* key;
        const char* text;
        bool taken;
    } cases[] = {
        {"Settings", "PublishYearBegin", "-32768", false}, {"Settings", "PublishYearEnd", "32767", false},
        {"Settings", "PublishYearBegin", "1839", false},   {"Settings", "PublishYearEnd", "2101", false},
        {"Settings", "PublishYearBegin", "1840", true},    {"Settings", "PublishYearEnd", "2100", true},
        {"Settings", "StampOrderBySort", "2", false},      {"Settings", "OrderOrderBySort", "-1", false},
        {"Settings", "ContactOrderBySort", "1", true},     {"Style", "StampNavWidth", "300001", false},
        {"Style", "OrderNavWidth", "-1", false},           {"Style", "ContactNavWidth", "300000", true},
        {"Style", "StampNavWidth", "14805", true},         {"Style", "OrderNavWidth", "0", true},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags every failure in this round with key=text, since one loop checks many
        // keys.
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        writeAll(ini, shippedWith({{c.key, c.text}}));
        const bool style = QLatin1String(c.section) == QLatin1String("Style");
        const QString context = style ? kStyleCtx : kInfoCtx;
        const int before = errorLines(context).size();
        clsAppInfo info;
        info.ConfigFileName = ini;
        info.LoadData();
        clsAppStyle looks;
        looks.ConfigFileName = ini;
        looks.LoadData();
        const QString key = QString::fromLatin1(c.key);
        qint64 read = 0, fallback = 0;
        const clsAppInfo dInfo;
        const clsAppStyle dStyle;
        // Only the field named by the row is compared. Both read and fallback are widened to
        // qint64 so fields of any integer type compare alike.
        if (key == QLatin1String("PublishYearBegin")) read = info.PublishYearBegin, fallback = dInfo.PublishYearBegin;
        if (key == QLatin1String("PublishYearEnd")) read = info.PublishYearEnd, fallback = dInfo.PublishYearEnd;
        if (key == QLatin1String("StampOrderBySort")) read = info.StampOrderBySort, fallback = dInfo.StampOrderBySort;
        if (key == QLatin1String("OrderOrderBySort")) read = info.OrderOrderBySort, fallback = dInfo.OrderOrderBySort;
        if (key == QLatin1String("ContactOrderBySort"))
            read = info.ContactOrderBySort, fallback = dInfo.ContactOrderBySort;
        if (key == QLatin1String("StampNavWidth")) read = looks.StampNavWidth, fallback = dStyle.StampNavWidth;
        if (key == QLatin1String("OrderNavWidth")) read = looks.OrderNavWidth, fallback = dStyle.OrderNavWidth;
        if (key == QLatin1String("ContactNavWidth")) read = looks.ContactNavWidth, fallback = dStyle.ContactNavWidth;
        // A taken row must read its own text as a number: ContactNavWidth=300000 reads 300000. A
        // refused row must read the default.
        EXPECT_EQ(read, c.taken ? QByteArray(c.text).toLongLong() : fallback);
        const QStringList lines = errorLines(context).mid(before);
        // A taken value logs nothing and a refused one logs exactly one line naming section/key.
        ASSERT_EQ(lines.size(), c.taken ? 0 : 1);
        if (!c.taken) {
            EXPECT_TRUE(lines[0].contains(QLatin1String(c.section) + QLatin1Char('/') + key));
        }
    }
}

// A window's kept size is read as the Style keys are: a value no window can take (beyond the
// twips a screen holds, nothing or less, text) keeps the window's own size and logs one line
// naming the key; a missing key is no error (the size was never kept).
TEST_F(AppInfoSettings, WindowSizesOutOfRangeKeepTheDefaultAndAreLogged) {
    const char* keys[] = {"PictureImportWidth", "PictureImportHeight", "StampSelectWidth", "StampSelectHeight"};
    const struct {
        const char* text;
        // No row expects a real 0, because 0 itself is refused, so 0 can mean "expect the
        // fallback".
        qint32 read; // 0: the fallback
    } values[] = {{"2147483641", 0}, {"2147483642", 0},    {"2147483643", 0}, {"2147483644", 0}, {"2147483645", 0},
                  {"2147483646", 0}, {"2147483647", 0},    {"2147483648", 0}, {"300001", 0},     {"0", 0},
                  {"-1", 0},         {"-2147483648", 0},   {"abc", 0},        {"12x", 0},        {"1.5e4", 0},
                  {"9300", 9300},    {" 300000 ", 300000}, {"1", 1}};
    // 4321 matches no row's value, so a result equal to it can only come from the fallback.
    const qint32 fallback = 4321;
    const QString context = QStringLiteral("SettingsText.windowTwips()");
    for (const char* key : keys)
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(key) + "=" + v.text);
            // The file holds only [Settings], an empty picture folder and the one key, so nothing
            // else in the file affects the read.
            writeAll(ini, QByteArray("[Settings]\nRecentImagePath=\n") + key + '=' + v.text + '\n');
            const int before = errorLines(context).size();
            // windowTwips reads the key and logs under its own context, not under either loader's.
            const qint32 read = SettingsText::windowTwips(ini, QString::fromLatin1(key), fallback);
            EXPECT_EQ(read, v.read ? v.read : fallback);
            const QStringList lines = errorLines(context).mid(before);
            ASSERT_EQ(lines.size(), v.read ? 0 : 1);
            if (!v.read) {
                EXPECT_TRUE(lines[0].contains(QStringLiteral("Settings/") + QLatin1String(key)));
            }
            // What the window makes of it converts without overflow.
            EXPECT_EQ(twips::toPixels(read), (read + 7) / 15);
        }
    // Missing: the fallback, quietly.
    writeAll(ini, shippedWith({}));
    const int before = errorLines(context).size();
    EXPECT_EQ(SettingsText::windowTwips(ini, QStringLiteral("StampSelectWidth"), fallback), fallback);
    EXPECT_EQ(errorLines(context).size(), before);
}

// Every qint32 converts to pixels and back without overflow: the settings file and the data
// file's column settings are read by other programs too.
TEST(Twips, EveryLengthConvertsWithoutOverflow) {
    const qint32 max = std::numeric_limits<qint32>::max();
    const qint32 min = std::numeric_limits<qint32>::min();
    // toPixels is constexpr, so this holds at compile time. (max + 7) / 15 = 2147483654 / 15 =
    // 143165576 with the remainder dropped, which needs arithmetic wider than qint32.
    static_assert(twips::toPixels(std::numeric_limits<qint32>::max()) == 143165576);
    const struct {
        qint32 twips;
        int pixels;
    } rows[] = {{0, 0},           {7, 0},   {8, 1},           {15, 1}, {9300, 620}, {max - 6, 143165576},
                {max, 143165576}, {-15, 0}, {min, -143165576}};
    for (const auto& r : rows)
        EXPECT_EQ(twips::toPixels(r.twips), r.pixels) << r.twips;
    // 620 × 15 = 9300. The int extremes clamp to the qint32 limits instead of wrapping.
    EXPECT_EQ(twips::fromPixels(620), 9300);
    EXPECT_EQ(twips::fromPixels(std::numeric_limits<int>::max()), max);
    EXPECT_EQ(twips::fromPixels(std::numeric_limits<int>::min()), min);
}

TEST_F(AppInfoSettings, MissingKeysKeepTheDefaultsAndEachIsLogged) {
    // Two keys removed and one sort set to 40000, past qint16. Each logs once, three lines in all,
    // and each keeps its default.
    writeAll(ini,
             shippedWith(
                 {{"PublishYearBegin", kRemove}, {"StockInitOrderByField", kRemove}, {"OrderOrderBySort", "40000"}}));
    clsAppInfo info;
    info.ConfigFileName = ini;
    info.LoadData();
    const clsAppInfo d;
    EXPECT_EQ(info.PublishYearBegin, d.PublishYearBegin);
    EXPECT_EQ(info.StockInitOrderByField, d.StockInitOrderByField);
    EXPECT_EQ(info.OrderOrderBySort, d.OrderOrderBySort);
    EXPECT_EQ(errorLines(kInfoCtx).size(), 3);
}

// With no file, twelve lines come from two year keys and ten ordering keys: a field and a
// direction for each of five lists. The picture folder falls back to the home folder with no line.
TEST_F(AppInfoSettings, NoSettingsFileLeavesTheDefaultsAndHomeAsPictureFolder) {
    clsAppInfo info;
    info.ConfigFileName = dir.path() + QStringLiteral("/none.ini");
    info.LoadData();
    EXPECT_EQ(info.RecentImagePath(), QDir::homePath());
    EXPECT_EQ(info.PublishYearBegin, clsAppInfo::kDefaultPublishYearBegin);
    EXPECT_EQ(info.StampOrderByField, QStringLiteral("stamp_code"));
    // Two years and ten orderings; a missing picture folder is no failure.
    EXPECT_EQ(errorLines(kInfoCtx).size(), 12);
}

// ---- the picture folder ---------------------------------------------------------------------

TEST_F(AppInfoSettings, PictureFolderRule) {
    const QString existingDir = dir.path();
    const QString existingFile = dir.path() + QStringLiteral("/pic.jpg");
    // A real file, so the "existing file" case has something at its path.
    writeAll(existingFile, "x");
    struct Case {
        QString value;
        QString expected;
    };
    // An existing folder or file is kept as given. An empty value, a vanished folder or a
    // drive-letter path falls back to the home folder.
    const Case cases[] = {
        {existingDir, existingDir},
        {existingFile, existingFile},
        {QString(), QDir::homePath()},
        {dir.path() + QStringLiteral("/gone"), QDir::homePath()},
        {QStringLiteral("c:\\"), QDir::homePath()},
    };
    // Each value is checked twice, once through the setter and once through LoadData from a file.
    // Neither route may log an error.
    for (const Case& c : cases) {
        clsAppInfo info;
        info.setRecentImagePath(c.value);
        EXPECT_EQ(info.RecentImagePath(), c.expected) << c.value.toStdString();

        writeAll(ini, shippedWith({{"RecentImagePath", c.value.toUtf8()}}));
        clsAppInfo loaded;
        loaded.ConfigFileName = ini;
        loaded.LoadData();
        EXPECT_EQ(loaded.RecentImagePath(), c.expected) << c.value.toStdString();
    }
    EXPECT_TRUE(errorLines(kInfoCtx).isEmpty());
}

TEST_F(AppInfoSettings, FilePathsAndTheTwoInstances) {
    clsAppInfo info;
    // Every path is built from the one base folder: the settings file at the top, the data file in
    // data/, and the tips and help files in help/.
    info.setFilePaths(QStringLiteral("/opt/q"));
    EXPECT_EQ(info.ConfigFileName, QStringLiteral("/opt/q/Quorvel.ini"));
    EXPECT_EQ(info.MainDataFilePath, QStringLiteral("/opt/q/data"));
    EXPECT_EQ(info.MainDataFile, QStringLiteral("/opt/q/data/Quorvel.zid"));
    EXPECT_EQ(info.TipsFileName, QStringLiteral("/opt/q/help/Tips.ini"));
    EXPECT_EQ(info.HelpFileName, QStringLiteral("/opt/q/help/html/index.htm"));

    // gAppInfo and gAppInfoStart are distinct objects, and each accessor returns the same object
    // on every call.
    EXPECT_NE(&gAppInfo(), &gAppInfoStart());
    EXPECT_EQ(&gAppInfo(), &gAppInfo());
    EXPECT_EQ(&gAppStyle(), &gAppStyle());
}

// ---- saving ---------------------------------------------------------------------------------

TEST_F(AppStyleSettings, SaveDataWritesTheLooksAndSaveDetailsTheWidths) {
    // A different value for every key, each within what the key may hold.
    const auto valueOf = [](int i) {
        // Each key gets min + (1000·i + 7) mod (max − min + 1). For min 0, max 7 and i = 3, that
        // is 3007 mod 8 = 7. qint64 keeps the span from overflowing when a key's range is near the
        // whole qint32.
        const clsAppStyle::Key& k = clsAppStyle::keys()[i];
        return qint32(k.min + (qint64(1000) * i + 7) % (qint64(k.max) - k.min + 1));
    };
    clsAppStyle s;
    s.ConfigFileName = ini;
    for (int i = 0; i < clsAppStyle::keyCount(); ++i)
        s.*clsAppStyle::keys()[i].member = valueOf(i);

    // Keys below kLookKeyCount belong to SaveData and the rest to SaveDetails. Each save must
    // write only its own keys and only into section Style.
    s.SaveData();
    for (int i = 0; i < clsAppStyle::keyCount(); ++i) {
        const QString text = iniGet(ini, QStringLiteral("Style"), QString::fromLatin1(clsAppStyle::keys()[i].name));
        if (i < clsAppStyle::kLookKeyCount)
            EXPECT_EQ(text, QString::number(valueOf(i))) << clsAppStyle::keys()[i].name;
        else
            EXPECT_TRUE(text.isEmpty()) << "SaveData wrote " << clsAppStyle::keys()[i].name;
    }
    EXPECT_FALSE(readAll(ini).contains("Settings")) << "only section Style is written";

    // The file is deleted first, so what SaveDetails writes is seen alone: every detail key
    // present and every look key absent.
    QFile::remove(ini);
    s.SaveDetails();
    for (int i = 0; i < clsAppStyle::keyCount(); ++i) {
        const QString text = iniGet(ini, QStringLiteral("Style"), QString::fromLatin1(clsAppStyle::keys()[i].name));
        EXPECT_EQ(text.isEmpty(), i < clsAppStyle::kLookKeyCount) << clsAppStyle::keys()[i].name;
    }

    // SaveData now adds the look keys to the file SaveDetails wrote. A load must return every
    // value exactly, with no error.
    s.SaveData();
    clsAppStyle back;
    back.ConfigFileName = ini;
    back.LoadData();
    for (int i = 0; i < clsAppStyle::keyCount(); ++i)
        EXPECT_EQ(back.*clsAppStyle::keys()[i].member, valueOf(i)) << clsAppStyle::keys()[i].name;
    EXPECT_TRUE(errorLines(kStyleCtx).isEmpty());
}

TEST_F(AppStyleSettings, SaveKeepsTheOtherSectionsOfTheFile) {
    writeAll(ini, readAll(shippedFile("Quorvel.ini")));
    clsAppStyle s;
    s.ConfigFileName = ini;
    // Loading first keeps the other fields at the file's values. The saves must then rewrite Style
    // while leaving the [Settings] and [Tips] keys as they were.
    s.LoadData();
    s.TdgOddBackColor = 255;
    s.StampNavWidth = 5000;
    s.SaveData();
    s.SaveDetails();
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("StampOrderByField")),
              QStringLiteral("stamp_code"));
    EXPECT_EQ(iniGet(ini, QStringLiteral("Tips"), QStringLiteral("AutoStart")), QStringLiteral("true"));
    EXPECT_EQ(iniGet(ini, QStringLiteral("Style"), QStringLiteral("TdgOddBackColor")), QStringLiteral("255"));
    EXPECT_EQ(iniGet(ini, QStringLiteral("Style"), QStringLiteral("StampNavWidth")), QStringLiteral("5000"));
}

// The disk fills while the looks are saved (the process may not write a file past a limit below
// the settings file's size, the write is refused as on a full disk): one Chinese message names
// the file and what to do, not one box a key, and the file keeps what it held.
TEST_F(AppStyleSettings, ASaveTheDiskRefusesShowsOneMessage) {
    writeAll(ini, readAll(shippedFile("Quorvel.ini")));
    // The original bytes are kept so the refused save can be shown to leave the file exactly as it
    // was.
    const QByteArray before = readAll(ini);
    // The file must exceed the 1024-byte limit set below, or rewriting it would not hit the limit.
    ASSERT_GT(before.size(), 1024);
    // boxes records every message box shown while it exists, so the saves' warnings can be
    // counted.
    ScriptedMessages boxes;
    clsAppStyle s;
    s.ConfigFileName = ini;
    s.LoadData();
    s.TdgOddBackColor = 255;

    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default, writing past RLIMIT_FSIZE sends SIGXFSZ, which ends the process. With the signal
    // ignored, the write fails with an error instead, as on a full disk.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    // Only the soft limit is lowered, so it can be raised back to the saved value afterwards.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    s.SaveData();
    s.SaveDetails();
    // The limit and handler are restored before any assertion, so a failing check cannot leave the
    // process unable to write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // Exactly one warning per save, not one per key. Both carry the text refusedText builds for
    // this file name.
    ASSERT_EQ(boxes.shown.size(), 2) << "one for each save";
    for (const ShownBox& box : boxes.shown) {
        EXPECT_EQ(box.text, SettingsSave::refusedText(ini));
        EXPECT_EQ(box.icon, Msg::Icon::Warning);
    }
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("设置未能保存：磁盘空间不足")));
    EXPECT_EQ(readAll(ini), before);

    // With room again the same save writes, and says nothing.
    boxes.shown.clear();
    {
        // Both saves run inside one SettingsSave object's lifetime. With the limit gone they must
        // write and show no box.
        const SettingsSave outer;
        s.SaveData();
        s.SaveDetails();
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(iniGet(ini, QStringLiteral("Style"), QStringLiteral("TdgOddBackColor")), QStringLiteral("255"));
}

namespace {
using SettingsTable = SettingsFixture;
} // namespace

// Whatever a window or the appearance editor leaves in the settings objects, what the saves write
// is read back at the next start as written, without a line in the log: a navigator dragged to
// some 990 pixels (14 850 twips) kept, a flag of -1 on as it was, a size beyond what a screen
// holds written as the largest one read.
TEST_F(SettingsTable, EveryValueWrittenIsReadBack) {
    // The values cover each key's edges: the qint32 ends, small numbers, the year limits, 300000
    // twips (14805 is near the width limit), twips::fromPixels(990) = 14850, and the 24-bit colour
    // limit and one past it. kSettingsMax and one past it are included too.
    const qint32 values[] = {std::numeric_limits<qint32>::min(),
                             -2,
                             -1,
                             0,
                             1,
                             2,
                             7,
                             1840,
                             2100,
                             3600,
                             12001,
                             14805,
                             twips::fromPixels(990),
                             0xFFFFFF,
                             0x1000000,
                             twips::kSettingsMax,
                             twips::kSettingsMax + 1,
                             std::numeric_limits<qint32>::max()};
    // Section Style: all 30 keys at each value, written by the two saves.
    for (const qint32 v : values) {
        SCOPED_TRACE(v);
        writeAll(ini, shippedWith({}));
        clsAppStyle style;
        style.ConfigFileName = ini;
        // Every Style key gets the same value, even one its range refuses. The check compares what
        // the file holds with what loads, so whatever a save writes, including a value it clamps,
        // must read back unchanged.
        for (int i = 0; i < clsAppStyle::keyCount(); ++i)
            style.*clsAppStyle::keys()[i].member = v;
        style.SaveData();
        style.SaveDetails();
        // Counted after the saves, so only lines from the load are compared.
        const int before = errorLines(kStyleCtx).size();
        clsAppStyle loaded;
        loaded.ConfigFileName = ini;
        loaded.LoadData();
        for (int i = 0; i < clsAppStyle::keyCount(); ++i) {
            const clsAppStyle::Key& key = clsAppStyle::keys()[i];
            EXPECT_EQ(QString::number(loaded.*key.member),
                      iniGet(ini, QStringLiteral("Style"), QString::fromLatin1(key.name)))
                << key.name;
        }
        EXPECT_EQ(errorLines(kStyleCtx).size(), before) << errorLines(kStyleCtx).join(QLatin1Char('\n')).toStdString();
    }
    // The navigator widths a window hands over are kept as they are.
    for (const qint32 width : {twips::fromPixels(990), twips::fromPixels(4000), 0})
        EXPECT_EQ(clsAppStyle::written(clsAppStyle::keys()[clsAppStyle::kLookKeyCount], width), width);

    // Section Settings: every number at each value, as the main window and the windows write it.
    const QString sizeCtx = QStringLiteral("SettingsText.windowTwips()");
    for (const qint32 v : values) {
        SCOPED_TRACE(v);
        writeAll(ini, shippedWith({}));
        // Each number key of section Settings is written through writeNumber, the same route the
        // windows use.
        for (const SettingsText::NumberKey& key : SettingsText::numberKeys())
            SettingsText::writeNumber(ini, QString::fromLatin1(key.name), v);
        // The loader and windowTwips log under different contexts, so both are summed to catch any
        // line from either reader.
        const int before = errorLines(kInfoCtx).size() + errorLines(sizeCtx).size();
        clsAppInfo info;
        info.ConfigFileName = ini;
        info.LoadData();
        // The four window sizes are read with a fallback of -1. A refused value would then read as
        // -1 and differ from the file's text.
        const std::pair<const char*, qint64> read[] = {
            {"PublishYearBegin", info.PublishYearBegin},
            {"PublishYearEnd", info.PublishYearEnd},
            {"StampOrderBySort", info.StampOrderBySort},
            {"QuotationBatchUpdateOrderBySort", info.QuotationBatchUpdateOrderBySort},
            {"StockInitOrderBySort", info.StockInitOrderBySort},
            {"ContactOrderBySort", info.ContactOrderBySort},
            {"OrderOrderBySort", info.OrderOrderBySort},
            {"PictureImportWidth", SettingsText::windowTwips(ini, QStringLiteral("PictureImportWidth"), -1)},
            {"PictureImportHeight", SettingsText::windowTwips(ini, QStringLiteral("PictureImportHeight"), -1)},
            {"StampSelectWidth", SettingsText::windowTwips(ini, QStringLiteral("StampSelectWidth"), -1)},
            {"StampSelectHeight", SettingsText::windowTwips(ini, QStringLiteral("StampSelectHeight"), -1)},
        };
        // This fails if numberKeys gains a key that the read table has no reader for.
        ASSERT_EQ(std::size(read), size_t(SettingsText::numberKeys().size())) << "a reader for every key";
        for (const auto& [name, value] : read)
            EXPECT_EQ(QString::number(value), iniGet(ini, QStringLiteral("Settings"), QString::fromLatin1(name)))
                << name;
        EXPECT_EQ(errorLines(kInfoCtx).size() + errorLines(sizeCtx).size(), before);
    }
}

// A folder at the settings file's name is read as no file, and the log says so once, ahead of the
// keys it leaves at their defaults (a pipe likewise, read without waiting: tests/tools).
TEST_F(SettingsTable, ASettingsNameThatHoldsNoFileIsReadAsMissingAndSaid) {
    {
        // mkpath creates a folder at the settings file's own name.
        ASSERT_TRUE(QDir().mkpath(ini));
        const int before = errorLines(kInfoCtx).size();
        clsAppInfo info;
        info.ConfigFileName = ini;
        info.LoadData();
        const clsAppInfo defaults;
        EXPECT_EQ(info.PublishYearBegin, defaults.PublishYearBegin);
        const QStringList lines = errorLines(kInfoCtx).mid(before);
        ASSERT_FALSE(lines.isEmpty());
        // The first new line must say the name is not a regular file, logged ahead of the per-key
        // lines for the defaults it leaves.
        EXPECT_TRUE(lines.first().contains(QStringLiteral("is not a regular file"))) << lines.first().toStdString();
        // The user is told too, in his words, with the name.
        const QString said = SettingsFile::notAFileText(ini);
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(ini))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("不是一个普通文件"))) << said.toStdString();
        // The folder is removed so the next two checks see first nothing at the name, then a real
        // file.
        ASSERT_TRUE(QDir(ini).removeRecursively());
    }
    // notAFileText returns an empty string both when nothing exists at the name and when a regular
    // file does.
    EXPECT_EQ(SettingsFile::notAFileText(ini), QString()) << "nothing at the name";
    writeAll(ini, shippedWith({}));
    EXPECT_EQ(SettingsFile::notAFileText(ini), QString()) << "a file";
}

// The tip window's keys have one reader and one writer: "true" in any case with blanks around is on
// wherever it is read, and a write happens only on a change, inside one settings save.
TEST_F(SettingsTable, TheTipKeysAreReadOneWayAndWrittenOnChange) {
    const struct {
        const char* stored;
        bool on;
    } cases[] = {{"True", true}, {" TRUE ", true}, {"true", true}, {"False", false},
                 {"", false},    {"1", false},     {"yes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeAll(ini, shippedWith({}));
        iniSet(ini, QStringLiteral("Tips"), QStringLiteral("AutoStart"), QString::fromUtf8(c.stored));
        EXPECT_EQ(SettingsFile::tipsAutoStart(ini), c.on);
    }
    writeAll(ini, shippedWith({}));
    // setTipsAutoStart returns true only when it changed the stored value. Writing the same value
    // again reports false.
    EXPECT_TRUE(SettingsFile::setTipsAutoStart(ini, false));
    EXPECT_FALSE(SettingsFile::setTipsAutoStart(ini, false));
    EXPECT_FALSE(SettingsFile::tipsAutoStart(ini));
    EXPECT_TRUE(SettingsFile::setTipsAutoStart(ini, true));
    EXPECT_TRUE(SettingsFile::tipsAutoStart(ini));
    // The current tip is kept as text and read back unchanged.
    SettingsFile::setCurrentTip(ini, QStringLiteral("3"));
    EXPECT_EQ(SettingsFile::currentTip(ini), QStringLiteral("3"));
    // A window's size goes through the number table: beyond what a screen holds is written as the
    // largest size read back.
    SettingsFile::writeWindowSize(ini, QStringLiteral("StampSelectWidth"), QStringLiteral("StampSelectHeight"),
                                  qint64(twips::kSettingsMax) + 5, 700);
    EXPECT_EQ(SettingsText::windowTwips(ini, QStringLiteral("StampSelectWidth"), -1), twips::kSettingsMax);
    EXPECT_EQ(SettingsText::windowTwips(ini, QStringLiteral("StampSelectHeight"), -1), 700);
}
