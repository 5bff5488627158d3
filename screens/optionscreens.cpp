// Pictures of the column-settings editor, each page of the appearance editor with its demo, and
// the stamp window after a style template was saved, for a person to look at. Runs only when
// QV_SCREENSHOT_DIR names a folder.
#include "admin/frmoptionlist.h"
#include "admin/frmoptionstyle.h"
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "shell/frmmain.h"
#include "stamps/frmstamp.h"
#include "tests/mainwindowfixture.h"
#include "tests/screenshots.h"
#include "tests/stamps/stampcatalogue.h"

#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each test starts from a freshly loaded style and a 1400×900 main window, and ends with the
// global style reset, so what the appearance editor changed does not reach later tests.
class OptionScreens : public screenshots::Shots<stampTest::Catalogue> {
protected:
    void SetUp() override {
        Shots::SetUp();
        // ready() is false when no folder is named or the catalogue failed fatally; then no style
        // is loaded, no window is opened, and main stays null, so TearDown closes nothing.
        if (!ready()) return;
        // The style is reset before its file name is set and loaded, so values an earlier test
        // left in the global style do not show in the pictures.
        gAppStyle() = clsAppStyle();
        gAppStyle().ConfigFileName = gAppInfo().ConfigFileName;
        gAppStyle().LoadData();
        main = testWindows::openMainWindow(1400, 900);
    }
    void TearDown() override {
        if (main) testWindows::closeMainWindow(main);
        Shots::TearDown();
        // This runs after the base tear-down, so what the test's cmdOk_Click changed in the global
        // style does not outlive the test.
        gAppStyle() = clsAppStyle();
    }
    void shoot(QWidget* w, const QString& name) { EXPECT_TRUE(screenshots::shoot(w, m_folder, name)); }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

} // namespace

TEST_F(OptionScreens, ColumnEditorAppearancePagesAndRestyledStampWindow) {
    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    // The first navigator tab is chosen before the node, so the stamp window lists the node keyed
    // A_all before the column editor changes its columns.
    stamps->mixNav->setCurrTab(0);
    stamps->mixNav->treClass->setCurrentItem(navTree::find(stamps->mixNav->treClass, QStringLiteral("A_all")));
    screenshots::settle();
    {
        frmOptionList w(main);
        w.setListRefresher([this](int g) { main->refreshListColumns(g); });
        // The refresher set above receives the group id when columns are applied and hands it to
        // the main window's refreshListColumns.
        w.setGroupId(0, gxListColsStamp);
        w.tdgList->setCurrentRow(3);
        // Row 3 is moved to the top before the picture, so the picture shows a moved column.
        // miApply then sends the new order on through the refresher.
        w.toolClick(QStringLiteral("miMoveFirst"));
        shoot(&w, QStringLiteral("optionlist-stamp"));
        w.toolClick(QStringLiteral("miApply"));
        w.hide();
    }
    {
        frmOptionStyle w(main);
        w.setRestyler([this] { main->restyleOpenWindows(); });
        // There is one name per page of tabMain, in tab order. The loop indexes this array by
        // page, so tabMain must have no more than five pages.
        const char* names[] = {"general", "tabs", "common-list", "stamp-list", "history-list"};
        for (int page = 0; page < w.tabMain->count(); ++page) {
            w.tabMain->setCurrentIndex(page);
            shoot(&w, QStringLiteral("optionstyle-%1").arg(QString::fromLatin1(names[page])));
        }
        // Emitting activated(2) acts like a user picking the third template; setCurrentIndex alone
        // would not send activated.
        emit w.cboStyleTemplet->activated(2);
        w.tabMain->setCurrentIndex(3);
        shoot(&w, QStringLiteral("optionstyle-stamp-list-template"));
        w.optTdgHistoryDiffType[1]->setChecked(true);
        // The history page is shown after the choice is checked, so the picture holds the second
        // difference type.
        w.tabMain->setCurrentIndex(4);
        shoot(&w, QStringLiteral("optionstyle-history-list-by-text"));
        // cmdOk_Click goes through the restyler set above, so the last picture of the main window
        // shows the open windows restyled.
        w.cmdOk_Click();
        w.hide();
    }
    shoot(main, QStringLiteral("stamp-window-after-template"));
}
