// The tool states switched from status words.
#include "app/core/apperror.h"
#include "app/ui/actionbar.h"
#include "app/ui/toolstates.h"
#include "tests/testsupport.h"

#include <gtest/gtest.h>

// --- Tool states ------------------------------------------------------------------------------

namespace {

// The order of each list is the order of the characters in the state strings the tests compare.
const QStringList kClassKeys{"miClassNew", "miClassModify", "miClassDelete", "miClassMove"};
const QStringList kItemKeys{"miItemNew", "miItemNewCopy", "miItemModify", "miItemDelete", "miItemSelect"};
const QStringList kPicKeys{"miPicImport", "miPicDelete", "miPicView"};

// A browse window reduced to what the tool routines read: a real tool bar and settable panes.
class FakeHost : public ToolHost {
public:
    // By default every class, item and picture tool sits on one bar, barMain. Passing fewer keys
    // leaves tools missing for the routines to run into.
    explicit FakeHost(const QStringList& keys = kClassKeys + kItemKeys + kPicKeys) {
        bar.addToolBar(QStringLiteral("barMain"));
        for (const QString& key : keys)
            bar.addTool(QStringLiteral("barMain"), key, key);
    }
    // Clearing withBar makes the host give no tool bar, which the last test expects each routine
    // to report with a box.
    ActionBar* abMain() override { return withBar ? &bar : nullptr; }
    QString navClassCode() override { return classCode; }
    bool navIsClassNode() override { return isClassNode; }
    bool itemHasRecord() override { return hasRecord; }

    // "1" for an enabled tool, "0" for a disabled one, in the order of keys.
    QString states(const QStringList& keys) const {
        QString s;
        for (const QString& key : keys)
            s += bar.toolEnabled(key) ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // The states text must have at least as many characters as there are keys; the character at
    // position i sets keys[i].
    void set(const QStringList& keys, const QString& states) {
        for (int i = 0; i < keys.size(); ++i)
            bar.setToolEnabled(keys[i], states[i] == QLatin1Char('1'));
    }

    ActionBar bar;
    bool withBar = true;
    QString classCode;
    bool isClassNode = false;
    bool hasRecord = false;
};

} // namespace

// Each case starts from 0101, so a word that leaves the tools alone shows as 0101 unchanged.
// Level1 enables all four tools, and New enables only the first.
TEST(ToolStates, ClassToolsFollowTheClassTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"Disabled", "0000"},
        {"New", "1000"},
        {"Level1", "1111"},
        // Words outside the table, letter case included, change nothing.
        {"level1", "0101"},
        {"", "0101"},
        {"UnEdit", "0101"},
    };
    for (const auto& [word, expected] : cases) {
        FakeHost host;
        host.set(kClassKeys, QStringLiteral("0101"));
        modStamp::setClassToolStatus(&host, QString::fromUtf8(word));
        EXPECT_EQ(host.states(kClassKeys), QString::fromUtf8(expected)) << word;
    }
}

// Disabled turns all five off. For UnEdit, the first tool follows whether a class node is selected
// and the other four follow whether the list has a record. Words outside the table keep the
// starting 10101.
TEST(ToolStates, ItemToolsFollowTheItemTable) {
    const struct {
        const char* word;
        bool classNode, hasRecord;
        const char* expected;
    } cases[] = {
        {"Disabled", true, true, "00000"}, {"UnEdit", true, true, "11111"},   {"UnEdit", true, false, "10000"},
        {"UnEdit", false, true, "01111"},  {"UnEdit", false, false, "00000"}, {"unedit", true, true, "10101"},
        {"New", true, true, "10101"},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.isClassNode = c.classNode;
        host.hasRecord = c.hasRecord;
        host.set(kItemKeys, QStringLiteral("10101"));
        modStamp::setItemToolStatus(&host, QString::fromUtf8(c.word));
        EXPECT_EQ(host.states(kItemKeys), QString::fromUtf8(c.expected))
            << c.word << " classNode=" << c.classNode << " hasRecord=" << c.hasRecord;
    }
}

// edit or unedit decides the first tool and has or no decides the third; only edit_has enables the
// second. Mixed case and Disabled leave the starting 010.
TEST(ToolStates, PictureToolsFollowThePictureTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"edit_has", "111"},  {"edit_no", "100"},  {"unedit_has", "001"},
        {"unedit_no", "000"}, {"Edit_Has", "010"}, {"Disabled", "010"},
    };
    for (const auto& [word, expected] : cases) {
        FakeHost host;
        host.set(kPicKeys, QStringLiteral("010"));
        modStamp::setPicToolStatus(&host, QString::fromUtf8(word));
        EXPECT_EQ(host.states(kPicKeys), QString::fromUtf8(expected)) << word;
    }
}

// setToolStatus picks the words itself. No class code disables the class tools and leaves the item
// tools to the node and record flags, as under UnEdit. The root code "0" allows only a new class
// and no item tool, and any other code enables every class tool.
TEST(ToolStates, BrowseWindowToolsFollowTheSelectedClassAndTheList) {
    const struct {
        const char* classCode;
        bool classNode, hasRecord;
        const char* classStates;
        const char* itemStates;
    } cases[] = {
        {"", false, true, "0000", "01111"},
        {"", false, false, "0000", "00000"},
        // The root disables every item tool even with records listed.
        {"0", false, true, "1000", "00000"},
        {"1203", true, false, "1111", "10000"},
        {"1203", true, true, "1111", "11111"},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.classCode = QString::fromUtf8(c.classCode);
        host.isClassNode = c.classNode;
        host.hasRecord = c.hasRecord;
        host.set(kClassKeys, QStringLiteral("0101"));
        host.set(kItemKeys, QStringLiteral("10101"));
        modStamp::setToolStatus(&host);
        EXPECT_EQ(host.states(kClassKeys), QString::fromUtf8(c.classStates)) << "class " << c.classCode;
        EXPECT_EQ(host.states(kItemKeys), QString::fromUtf8(c.itemStates)) << "class " << c.classCode;
    }
    // A null host throws here, while the single-table routines below report it in a box instead.
    EXPECT_THROW(modStamp::setToolStatus(nullptr), AppError);
}

// miClassMove is left off the bar. Level1 still enables the three tools set before it, then one
// system-error box is shown and the log names the routine.
TEST(ToolStates, AMissingToolKeyIsReportedAndTheToolsBeforeItKeepTheirNewState) {
    FakeHost host({"miClassNew", "miClassModify", "miClassDelete"});
    host.set({"miClassNew", "miClassModify", "miClassDelete"}, QStringLiteral("000"));
    ScriptedMessages boxes;
    LogCapture log;
    modStamp::setClassToolStatus(&host, QStringLiteral("Level1"));
    EXPECT_EQ(host.states({"miClassNew", "miClassModify", "miClassDelete"}), "111");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].sysError);
    EXPECT_TRUE(log.text().contains(QStringLiteral("modStamp.setClassToolStatus()")));

    // A word outside the table touches no tool, so the missing one does not matter.
    modStamp::setClassToolStatus(&host, QStringLiteral("Other"));
    EXPECT_EQ(boxes.shown.size(), 1);
}

// Each of the three calls reports once, two for a missing bar and one for a null host, and each is
// logged under its own routine name.
TEST(ToolStates, AHostWithoutToolBarIsReportedUnderEachRoutine) {
    FakeHost host;
    host.withBar = false;
    ScriptedMessages boxes;
    LogCapture log;
    modStamp::setItemToolStatus(&host, QStringLiteral("Disabled"));
    modStamp::setPicToolStatus(&host, QStringLiteral("edit_has"));
    modStamp::setClassToolStatus(nullptr, QStringLiteral("New"));
    EXPECT_EQ(boxes.shown.size(), 3);
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("modStamp.setItemToolStatus()")));
    EXPECT_TRUE(text.contains(QStringLiteral("modStamp.setPicToolStatus()")));
    EXPECT_TRUE(text.contains(QStringLiteral("modStamp.setClassToolStatus()")));
}
