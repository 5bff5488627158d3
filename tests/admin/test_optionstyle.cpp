// The appearance editor with the shipped settings file: templates and the style colour's cascade,
// OK that writes section Style only when something changed, damaged values that are repaired
// instead of keeping the editor shut, and demo grids that show the looks being edited.
#include "admin/core/appstyleedit.h"
#include "admin/frmoptionstyle.h"
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/toolslib.h"
#include "app/db/modcommondb.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "tests/admin/admintestdata.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace {

// Colours are held as qint32 values. -1 is kept unchanged, as the last case of the first test
// shows.
constexpr qint32 kWhite = 0xFFFFFF;
// The colour of template 2, whose name the second test checks.
constexpr qint32 kViolet = 16763107; // "紫罗兰"

// Each test loads the global looks from the shipped settings file copied into a fresh directory,
// so tests can compare against its values, such as StyleColor 16769476.
class OptionStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLoggedIn(dir.path());
        gAppStyle() = clsAppStyle();
        gAppStyle().ConfigFileName = gAppInfo().ConfigFileName;
        gAppStyle().LoadData();
    }
    // The global looks and the unsaved-looks flag are process-wide and would otherwise carry one
    // test's edits into the next.
    void TearDown() override {
        modCommonDB::ConnectionClose(modCommonDB::gConn());
        gAppStyle() = clsAppStyle();
        AppStyleEdit::setLooksUnsaved(false);
    }
    // Reads what was written to section Style of the file, as against what gAppStyle holds in
    // memory.
    QString key(const char* name) const {
        return iniGet(gAppInfo().ConfigFileName, QStringLiteral("Style"), QString::fromLatin1(name));
    }
    // A hash of the whole file proves that nothing at all was written, not only the keys a test
    // reads back.
    QByteArray fileHash() const { return admintest::fileHash(gAppInfo().ConfigFileName); }
    // When the model gives no BackgroundRole data, value<QColor> returns an invalid colour, which
    // the demo test relies on.
    static QColor background(ListGrid* grid, int row) {
        return grid->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
    }
    static QColor foreground(ListGrid* grid, int row) {
        return grid->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
    }

    QTemporaryDir dir;
    ScriptedMessages boxes;
};

} // namespace

// TabPosition is clamped into 0..6 with a warning, so 7 becomes 6 and -3 becomes 0.
// TdgMarqueeStyle 6 becomes 7 silently, but 8 becomes 7 with a warning. The diff types turn 2 and
// -1 into 1 silently. A colour above 24 bits becomes white with a warning.
TEST(AppStyleEdit, StoredValuesAreMadeToFitTheControls) {
    const struct {
        qint32 clsAppStyle::*member;
        qint32 stored;
        qint32 shown;
        bool warned;
    } cases[] = {
        {&clsAppStyle::TabPosition, 7, 6, true},
        {&clsAppStyle::TabPosition, -3, 0, true},
        {&clsAppStyle::TabAppearance, 4, 3, true},
        {&clsAppStyle::TabCaptionStyle, 4, 4, false},
        {&clsAppStyle::TabStyle, 99, 6, true},
        // A flag is on at any value but 0: ticked, no fault to warn of.
        {&clsAppStyle::TabBoldCurr, 5, 1, false},
        {&clsAppStyle::TdgEmptyRows, -1, 1, false},
        {&clsAppStyle::TabShowFocusRect, 0, 0, false},
        {&clsAppStyle::TdgMarqueeStyle, 6, 7, false},
        {&clsAppStyle::TdgMarqueeStyle, 7, 7, false},
        {&clsAppStyle::TdgMarqueeStyle, 8, 7, true},
        {&clsAppStyle::TdgStampDiffType, 2, 1, false},
        {&clsAppStyle::TdgHistoryDiffType, -1, 1, false},
        {&clsAppStyle::TdgOddBackColor, 0x1FFFFFF, kWhite, true},
        {&clsAppStyle::TdgOddBackColor, -1, -1, false},
    };
    for (const auto& c : cases) {
        // A default clsAppStyle per case ensures that the one member set out of range is the only
        // cause of any warning line.
        clsAppStyle looks;
        looks.*c.member = c.stored;
        const QStringList lines = AppStyleEdit::prepareForEditing(looks);
        EXPECT_EQ(looks.*c.member, c.shown) << c.stored;
        EXPECT_EQ(lines.size(), c.warned ? 1 : 0) << c.stored;
    }
}

TEST(AppStyleEdit, TheStyleColourCascadesAndTemplatesSetIt) {
    clsAppStyle looks;
    looks.OptionalBackColor = 0x123456;
    looks.TdgStampHasYesForeColor = 0x010203;
    const clsAppStyle before = looks;
    // Template 2 sets the style colour and its cascade to violet and the odd, no and out backs to
    // white. It leaves OptionalBackColor and every fore colour as they were.
    AppStyleEdit::applyTemplate(looks, 2);
    EXPECT_EQ(AppStyleEdit::templates().at(2).name, QStringLiteral("紫罗兰"));
    for (qint32 clsAppStyle::*m :
         {&clsAppStyle::StyleColor, &clsAppStyle::NeedBackColor, &clsAppStyle::TdgEvenBackColor,
          &clsAppStyle::TdgStampHasYesBackColor, &clsAppStyle::TdgHistoryInBackColor})
        EXPECT_EQ(looks.*m, kViolet);
    for (qint32 clsAppStyle::*m :
         {&clsAppStyle::TdgOddBackColor, &clsAppStyle::TdgStampHasNoBackColor, &clsAppStyle::TdgHistoryOutBackColor})
        EXPECT_EQ(looks.*m, kWhite);
    for (qint32 clsAppStyle::*m :
         {&clsAppStyle::OptionalBackColor, &clsAppStyle::TdgStampHasYesForeColor, &clsAppStyle::TdgStampHasNoForeColor,
          &clsAppStyle::TdgHistoryInForeColor, &clsAppStyle::TdgHistoryOutForeColor})
        EXPECT_EQ(looks.*m, before.*m);
    // "无" and the swatch itself: the same as the template, nothing more.
    clsAppStyle viaSwatch = before;
    // Template 0 changes nothing. Setting the ceStyleColor swatch to violet then gives the same
    // looks as the template, which save reports as no difference by returning false.
    AppStyleEdit::applyTemplate(viaSwatch, 0);
    EXPECT_EQ(viaSwatch.StyleColor, before.StyleColor);
    EXPECT_TRUE(AppStyleEdit::setColor(viaSwatch, QStringLiteral("ceStyleColor"), kViolet));
    clsAppStyle a = looks, b = viaSwatch;
    EXPECT_FALSE(AppStyleEdit::save(a, b));
    // Swatch names are matched with case, and names that are not on the list are refused.
    EXPECT_FALSE(AppStyleEdit::setColor(viaSwatch, QStringLiteral("cestylecolor"), 0));
    EXPECT_FALSE(AppStyleEdit::setColor(viaSwatch, QStringLiteral("ceTdgHistoryDelBackColor"), 0));
}

// save returns whether the target changed. TdgStyleColor stays 0x111111 after an odd-row change
// and becomes 0x333333 when the even rows change. A repeat save finds nothing left to copy.
TEST(AppStyleEdit, ThePlainGridColourFollowsOnlyTheEvenRows) {
    clsAppStyle stored;
    stored.TdgStyleColor = 0x111111;
    clsAppStyle edited = stored;
    edited.TdgOddBackColor = 0x222222;
    clsAppStyle target = stored;
    EXPECT_TRUE(AppStyleEdit::save(edited, target));
    EXPECT_EQ(target.TdgStyleColor, 0x111111);
    edited.TdgEvenBackColor = 0x333333;
    EXPECT_TRUE(AppStyleEdit::save(edited, target));
    EXPECT_EQ(target.TdgStyleColor, 0x333333);
    EXPECT_FALSE(AppStyleEdit::save(edited, target));
}

TEST_F(OptionStyleTest, ATemplateSetsItsKeysAndOkWritesThemAndRestyles) {
    const QString optionalBefore = key("OptionalBackColor");
    const QString yesTextBefore = key("TdgStampHasYesForeColor");
    frmOptionStyle w;
    int restyled = 0;
    w.setRestyler([&restyled] { ++restyled; });
    EXPECT_EQ(w.windowTitle(), QStringLiteral("界面风格设置"));
    ASSERT_EQ(w.tabMain->count(), 5);
    EXPECT_EQ(w.cboStyleTemplet->currentIndex(), 0);
    // Emitting activated stands in for a user's choice in the combo box. Setting currentIndex
    // would not emit it.
    emit w.cboStyleTemplet->activated(2);
    EXPECT_EQ(w.swatchColour(QStringLiteral("ceStyleColor")), kViolet);
    EXPECT_EQ(w.swatchColour(QStringLiteral("ceTdgOddBackColor")), kWhite);
    // Nothing is stored before OK.
    EXPECT_EQ(gAppStyle().StyleColor, 16769476);
    EXPECT_EQ(key("StyleColor"), QStringLiteral("16769476"));

    // The restyler runs exactly once, and TdgStyleColor is written with the even-row colour.
    w.cmdOk_Click();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(restyled, 1);
    for (const char* k : {"StyleColor", "NeedBackColor", "TdgEvenBackColor", "TdgStyleColor", "TdgStampHasYesBackColor",
                          "TdgHistoryInBackColor"})
        EXPECT_EQ(key(k), QString::number(kViolet)) << k;
    for (const char* k : {"TdgOddBackColor", "TdgStampHasNoBackColor", "TdgHistoryOutBackColor"})
        EXPECT_EQ(key(k), QString::number(kWhite)) << k;
    EXPECT_EQ(key("OptionalBackColor"), optionalBefore);
    EXPECT_EQ(key("TdgStampHasYesForeColor"), yesTextBefore);
    EXPECT_EQ(gAppStyle().TdgEvenBackColor, kViolet);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// The first window changes nothing, so SaveStyle returns false and OK writes nothing. The second
// makes changes but is closed with Esc, so in both cases neither the file nor gAppStyle changes,
// and the restyler never runs.
TEST_F(OptionStyleTest, OkWithoutAChangeAndCancelWriteNothing) {
    const QByteArray before = fileHash();
    int restyled = 0;
    {
        frmOptionStyle w;
        w.setRestyler([&restyled] { ++restyled; });
        EXPECT_FALSE(w.SaveStyle());
        w.cmdOk_Click();
    }
    {
        frmOptionStyle w;
        w.setRestyler([&restyled] { ++restyled; });
        emit w.cboStyleTemplet->activated(5);
        w.cboTabPosition->setCurrentIndex(1);
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Esc is Cancel, as in every dialog.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), int(QDialog::Rejected));
    }
    EXPECT_EQ(restyled, 0);
    EXPECT_EQ(fileHash(), before);
    EXPECT_EQ(gAppStyle().TabPosition, 0);
    EXPECT_EQ(gAppStyle().StyleColor, 16769476);
}

// A full disk refuses OK's write (the process may not write past a limit below the settings
// file's size): the change stays in use, and once there is room OK in a window opened again, with
// nothing changed in it, writes it after all, as the message advised.
TEST_F(OptionStyleTest, AChangeAFullDiskRefusedIsSavedByOkOnceThereIsRoom) {
    const QByteArray before = fileHash();
    {
        frmOptionStyle w;
        emit w.cboStyleTemplet->activated(2);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending
        // the process. The 1024-byte limit is below the file's size, so OK's write is refused.
        struct rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        w.cmdOk_Click();
        // The limit and the handler are restored straight after OK, so the later writes in this
        // test and in other tests get the normal limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, SettingsSave::refusedText(gAppInfo().ConfigFileName));
    EXPECT_EQ(fileHash(), before);
    EXPECT_EQ(gAppStyle().StyleColor, kViolet) << "the change stays in use";

    boxes.shown.clear();
    {
        frmOptionStyle w;
        // This window changes nothing, yet SaveStyle returns true: the change that was refused
        // earlier is still marked unsaved, and it is written now, which clears the mark.
        EXPECT_TRUE(w.SaveStyle());
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(key("StyleColor"), QString::number(kViolet));
    EXPECT_FALSE(AppStyleEdit::looksUnsaved());
    frmOptionStyle again;
    EXPECT_FALSE(again.SaveStyle()) << "saved once, nothing is left to write";
}

TEST_F(OptionStyleTest, AnOutOfRangeTabPositionIsClampedWithAWarningAndOkStoresTheRepair) {
    // The constructor repairs both values. Only the TabPosition repair is reported, because 6 → 7
    // for the marquee style is a silent repair.
    gAppStyle().TabPosition = 7;
    gAppStyle().TdgMarqueeStyle = 6;
    frmOptionStyle w;
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].icon, Msg::Icon::Warning);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("TabPosition: 7 → 6"))) << boxes.lastText().toStdString();
    EXPECT_FALSE(boxes.shown[0].text.contains(QLatin1String("TdgMarqueeStyle")));
    EXPECT_EQ(w.cboTabPosition->currentIndex(), 6);
    EXPECT_EQ(w.cboTabPosition->currentText(), QStringLiteral("RightHorz"));
    EXPECT_EQ(w.cboTdgMarqueeStyle->currentText(), QStringLiteral("Dotted Row Border"));
    // OK stores the repaired values even though nothing was changed by hand.
    w.cmdOk_Click();
    EXPECT_EQ(gAppStyle().TabPosition, 6);
    EXPECT_EQ(key("TabPosition"), QStringLiteral("6"));
    EXPECT_EQ(key("TdgMarqueeStyle"), QStringLiteral("7"));
}

TEST_F(OptionStyleTest, ControlsReachTheEditedLooksAndOnlyTheEditedLooks) {
    frmOptionStyle w;
    w.cboTabCaptionStyle->setCurrentIndex(3);
    w.chkTabBoldCurr->setChecked(false);
    // Combo index 6 gives TdgMarqueeStyle 7, so an index is not always the stored value. Compare
    // 572, where 7 shows as "Dotted Row Border".
    w.cboTdgMarqueeStyle->setCurrentIndex(6);
    w.chkTdgEmptyRows->setChecked(true);
    w.optTdgStampDiffType[1]->setChecked(true);
    w.optTdgHistoryDiffType[1]->setChecked(true);
    EXPECT_EQ(w.edited().TabCaptionStyle, 3);
    EXPECT_EQ(w.edited().TabBoldCurr, 0);
    EXPECT_EQ(w.edited().TdgMarqueeStyle, 7);
    EXPECT_EQ(w.edited().TdgEmptyRows, 1);
    EXPECT_EQ(w.edited().TdgStampDiffType, 1);
    EXPECT_EQ(w.edited().TdgHistoryDiffType, 1);
    // The controls change only the edited copy, and gAppStyle stays as it was until OK.
    EXPECT_EQ(gAppStyle().TabCaptionStyle, 0);
    w.cmdOk_Click();
    EXPECT_EQ(key("TabCaptionStyle"), QStringLiteral("3"));
    EXPECT_EQ(key("TabBoldCurr"), QStringLiteral("0"));
    EXPECT_EQ(key("TdgStampDiffType"), QStringLiteral("1"));
    // The even-row colour was not edited, so TdgStyleColor keeps the shipped value.
    EXPECT_EQ(key("TdgStyleColor"), QStringLiteral("16769476"));
}

TEST_F(OptionStyleTest, TheColourPickerSetsTheSwatchAndCancelChangesNothing) {
    frmOptionStyle w;
    QList<QColor> offered;
    QColor answer;
    // The injected picker records the colour offered to it and returns answer. An invalid QColor
    // stands for Cancel.
    w.colourPicker = [&](const QColor& initial) {
        offered << initial;
        return answer;
    };
    const qint32 before = w.swatchColour(QStringLiteral("ceTdgStampHasNoForeColor"));
    w.pickColor(QStringLiteral("ceTdgStampHasNoForeColor"));
    EXPECT_EQ(w.swatchColour(QStringLiteral("ceTdgStampHasNoForeColor")), before);
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(modCommon::fromQColor(offered[0]), before);

    answer = QColor(0x12, 0x34, 0x56);
    w.pickColor(QStringLiteral("ceTdgStampHasNoForeColor"));
    // The bytes of QColor(0x12, 0x34, 0x56) come back reversed as 0x563412, with red in the low
    // byte.
    EXPECT_EQ(w.swatchColour(QStringLiteral("ceTdgStampHasNoForeColor")), 0x563412);
    // The next pick opens on the colour last chosen.
    w.pickColor(QStringLiteral("ceOptionalBackColor"));
    // The colour offered for a different swatch is the last one chosen, not that swatch's own
    // colour.
    EXPECT_EQ(offered.last(), answer);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(OptionStyleTest, TheDemoGridsShowTheLooksBeingEdited) {
    frmOptionStyle w;
    // By back colour: the held row and the sold row take their back colours, with black text.
    EXPECT_EQ(modCommon::fromQColor(background(w.tdgDemoStamp, 0)), gAppStyle().TdgStampHasYesBackColor);
    EXPECT_EQ(modCommon::fromQColor(background(w.tdgDemoStamp, 1)), gAppStyle().TdgStampHasNoBackColor);
    EXPECT_EQ(foreground(w.tdgDemoStamp, 0), QColor(Qt::black));
    EXPECT_FALSE(w.tdgDemoStamp->alternatingRowColors());
    EXPECT_EQ(modCommon::fromQColor(background(w.tdgDemoHistory, 0)), gAppStyle().TdgHistoryInBackColor);

    // A template reaches every demo at once, the held and bought rows included.
    emit w.cboStyleTemplet->activated(3);
    const qint32 green = AppStyleEdit::templates().at(3).colour;
    EXPECT_EQ(modCommon::fromQColor(w.tdgDemoCommon->palette().color(QPalette::Base)), green);
    EXPECT_EQ(modCommon::fromQColor(w.tdgDemoCommon->palette().color(QPalette::AlternateBase)), kWhite);
    EXPECT_EQ(modCommon::fromQColor(background(w.tdgDemoStamp, 0)), green);
    EXPECT_EQ(modCommon::fromQColor(background(w.tdgDemoHistory, 0)), green);

    // By text: the text colours tell the rows apart, the back colours are the list's own.
    w.optTdgStampDiffType[1]->setChecked(true);
    EXPECT_EQ(modCommon::fromQColor(foreground(w.tdgDemoStamp, 0)), gAppStyle().TdgStampHasYesForeColor);
    EXPECT_EQ(modCommon::fromQColor(foreground(w.tdgDemoStamp, 1)), gAppStyle().TdgStampHasNoForeColor);
    EXPECT_FALSE(background(w.tdgDemoStamp, 0).isValid());
    EXPECT_TRUE(w.tdgDemoStamp->alternatingRowColors());

    // Alternating rows off: the demo shows the plain colour the lists will show.
    w.chkTdgAlternatingRowStyle->setChecked(false);
    EXPECT_FALSE(w.tdgDemoCommon->alternatingRowColors());
    EXPECT_EQ(modCommon::fromQColor(w.tdgDemoCommon->palette().color(QPalette::Base)), green);

    // The demo tab panel follows the tab page.
    w.cboTabPosition->setCurrentIndex(1);
    EXPECT_EQ(w.tabDemo->tabPosition(), QTabWidget::South);
    EXPECT_EQ(w.tabMain->tabPosition(), QTabWidget::North);
}
