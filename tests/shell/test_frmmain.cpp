// The main window: its tools and dispatch, the status band, the guard before file operations
// and what the shut-down writes to the settings file.
#include "app/core/clsappinfo.h"
#include "app/core/globals.h"
#include "app/core/messageservice.h"
#include "app/core/toolslib.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "shell/desktop.h"
#include "shell/frmmain.h"
#include "stamps/core/modquotation.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each test starts logged in, in a temporary folder. The desktop's link opener and program starter
// are replaced by stubs, so no browser or program really starts: links are recorded in opened, and
// noBrowser makes the opener report that no program took the link.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLoggedIn(dir.path());
        Desktop::setUrlOpener([this](const QUrl& u) {
            opened << u.toString();
            // Returning false here makes the window see the link as not handed on, which is what
            // leads to the warning.
            return !noBrowser;
        });
        Desktop::setProgramStarter([](const QString&, const QStringList&) { return true; });
    }
    void TearDown() override {
        // The window is deleted before the connection closes. The hooks are then reset and the
        // loaded flag is cleared, so the next test starts from the same state.
        delete main;
        modCommonDB::ConnectionClose(modCommonDB::gConn());
        Desktop::setUrlOpener(nullptr);
        Desktop::setProgramStarter(nullptr);
        gMainWindowLoaded = false;
    }
    // The fixture owns the window and TearDown deletes it; a test that deletes it itself must
    // either reopen it or set main to null.
    frmMain* open() {
        main = new frmMain;
        main->show();
        return main;
    }

    QTemporaryDir dir;
    ScriptedMessages boxes;
    QStringList opened;
    bool noBrowser = false;
    frmMain* main = nullptr;
};

} // namespace

// The administrator tool is hidden for the user that setUpLoggedIn logs in, and shown once UserId
// is set to the other id.
TEST_F(MainWindowTest, LoadsWithTitleStatusBandAndAdminToolForTheAdministratorOnly) {
    open();
    EXPECT_TRUE(gMainWindowLoaded);
    // The stamp window opens maximised, and its caption joins the main window's.
    EXPECT_TRUE(main->windowTitle().startsWith(Msg::appTitle())) << main->windowTitle().toStdString();
    EXPECT_TRUE(main->isChildOpen(QStringLiteral("frmStamp")));
    EXPECT_EQ(main->abMain->toolCaption(QStringLiteral("miSbUserId")), QStringLiteral("当前用户: Quorvel"));
    // The date must not be empty; otherwise the next check would pass just as it does with no
    // current quotation.
    ASSERT_FALSE(currentQuotation().date().isEmpty());
    EXPECT_EQ(main->abMain->toolCaption(QStringLiteral("miSbCurrQuotationDate")),
              QStringLiteral("当前行情: ") + currentQuotation().date());
    EXPECT_FALSE(main->abMain->toolVisible(QStringLiteral("miAdmin")));
    // The pointer is not cleared, because open() replaces it on the next line but one.
    delete main;

    gAppInfo().UserId = QStringLiteral("qorbex");
    open();
    EXPECT_TRUE(main->abMain->toolVisible(QStringLiteral("miAdmin")));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(MainWindowTest, WithNoCurrentQuotationTheStatusBandShowsTheLabelAlone) {
    // Marking every quotation inactive leaves no current one.
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tQuotation SET active_status=0"));
    open();
    EXPECT_EQ(main->abMain->toolCaption(QStringLiteral("miSbCurrQuotationDate")), QStringLiteral("当前行情: "));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(MainWindowTest, EveryToolWithACommandIsInTheBarsAndOtherKeysDoNothing) {
    open();
    // These are the keys that have a command.
    const QStringList keys = main->dispatchKeys();
    for (const QString& key : keys)
        EXPECT_TRUE(main->abMain->hasTool(key)) << key.toStdString();
    // Every command of the bars works.
    const QStringList working = {"miFileCompact",
                                 "miFilePrintSetup",
                                 "miFileExit",
                                 "miStamp",
                                 "miBaseInfoStampUnit",
                                 "miBaseInfoStampType",
                                 "miBaseInfoTheme",
                                 "miBaseInfoMoney",
                                 "miToolChgPwd",
                                 "miToolCalculator",
                                 "miWindowCascade",
                                 "miWindowTitleH",
                                 "miWindowTitleV",
                                 "miHelpContent",
                                 "miHelpWebsite",
                                 "miHelpForum",
                                 "miHelpMail",
                                 "miStampWebPudong",
                                 "miHelpAbout",
                                 "miSysTrayRestore",
                                 "miStatQuorvel",
                                 "miStatMyScattered",
                                 "miContact",
                                 "miToolStampUser",
                                 "miToolOption",
                                 "miFileBackup",
                                 "miFileRestore",
                                 "miAdmin",
                                 "miQuotation",
                                 "miQuotationBatchUpdate",
                                 "miStockInit",
                                 "miFileUpdate",
                                 "miOrderDida",
                                 "miOrderXsxk",
                                 "miOrderDidaNew",
                                 "miOrderXsxkNew",
                                 "miOptionListStamp",
                                 "miOptionListHistory",
                                 "miOptionListQuotation",
                                 "miOptionListContact",
                                 "miToolOptionStyle"};
    // Every command in the list must have a key; with no repeats in the list, equal sizes then
    // leave no room for an extra key.
    for (const QString& key : working)
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();
    EXPECT_EQ(keys.size(), working.size());
    // Items that only open a drop-down band, and unknown keys, run nothing.
    for (const char* key : {"miFile", "miToolOptionList", "miHelpStampWeb", "miNoSuchTool", "mifileexit"})
        EXPECT_FALSE(main->dispatch(QString::fromUtf8(key))) << key;

    // The commands that open pages go through the desktop.
    main->dispatch(QStringLiteral("miHelpWebsite"));
    // The first dispatch opened the website, so opened[1] is the link from the mail command.
    main->dispatch(QStringLiteral("miHelpMail"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();

    // With no browser or mail program to hand the link to, a warning says so.
    noBrowser = true;
    // From here on, the opener reports failure for every link.
    main->dispatch(QStringLiteral("miHelpForum"));
    // Each failed link gives exactly one warning.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].icon, Msg::Icon::Warning);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("浏览器")));
    main->dispatch(QStringLiteral("miHelpMail"));
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[1].text.contains(QStringLiteral("电子邮件程序")));
}

// canOperateDatabase asks the user to close every child window, and returns true only when the
// answer is yes or when no child is open.
TEST_F(MainWindowTest, FileOperationsAskToCloseChildWindowsFirst) {
    open();
    // The stamp window opened with the main window. Not being the active window does not let it
    // slip past the question.
    main->mdiArea()->setActiveSubWindow(nullptr);
    // The question is asked even though no sub-window is active, and answering no refuses the
    // operation.
    boxes.answer(Msg::Answer::No);
    EXPECT_FALSE(modCommonDB::canOperateDatabase());
    ASSERT_EQ(boxes.shown.size(), 1);
    // The list is cleared so that the counts below start from zero.
    boxes.shown.clear();

    // Delete-on-close means that closing this window removes it from the sub-window list.
    auto* child = main->mdiArea()->addSubWindow(new QWidget);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->show();
    main->mdiArea()->setActiveSubWindow(child);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 2);

    boxes.answer(Msg::Answer::No);
    EXPECT_FALSE(modCommonDB::canOperateDatabase());
    // Answering no asks exactly once and closes nothing.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);

    boxes.answer(Msg::Answer::Yes);
    // Answering yes closes every child, the stamp window included.
    EXPECT_TRUE(modCommonDB::canOperateDatabase());
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(main->isChildOpen(QStringLiteral("frmStamp")));

    // With no child window open nothing is asked.
    EXPECT_TRUE(modCommonDB::canOperateDatabase());
    // The count is two because the list was cleared before: one box for the no answer and one for
    // the yes answer, while the call with no child open added none.
    EXPECT_EQ(boxes.shown.size(), 2);
}

TEST_F(MainWindowTest, ShutDownWritesOnlyWhatChanged) {
    open();
    const QString ini = gAppInfo().ConfigFileName;
    // Nothing changed: the file keeps its bytes but for the picture folder rule and the widths.
    iniSet(ini, QStringLiteral("Settings"), QStringLiteral("RecentImagePath"), gAppInfo().RecentImagePath());
    const QByteArray before = readAll(ini);
    // Saving on exit also closes the connection, which is why it is opened again before the second
    // window.
    main->saveOnExit();
    EXPECT_EQ(readAll(ini), before);
    EXPECT_FALSE(modCommonDB::gConn().isOpen());
    delete main;
    main = nullptr;

    ASSERT_TRUE(
        modCommonDB::ConnectionOpen(modCommonDB::gConn(), gAppInfo().MainDataFile, db::currentFormatPassword()));
    open();
    // A value edited by hand in the file is overwritten only when the working copy changed.
    iniSet(ini, QStringLiteral("Settings"), QStringLiteral("ContactOrderByField"), QStringLiteral("by_hand"));
    // A folder set by hand in the file, which the save must replace with the working value.
    iniSet(ini, QStringLiteral("Settings"), QStringLiteral("RecentImagePath"), QStringLiteral("/no/such/folder"));
    gAppInfo().StampOrderByField = QStringLiteral("stamp_name");
    // Subtracting from 1 flips 0 and 1 (a start of 0 gives 1, a start of 1 gives 0), so this
    // setting surely differs from the starting copy.
    gAppInfo().OrderOrderBySort = qint16(1 - gAppInfoStart().OrderOrderBySort);
    main->saveOnExit();
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("RecentImagePath")), gAppInfo().RecentImagePath());
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("OrderOrderBySort")),
              QString::number(gAppInfo().OrderOrderBySort));
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("StampOrderByField")),
              QStringLiteral("stamp_name"));
    // This setting was never changed in memory, so the value edited by hand in the file stays.
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("ContactOrderByField")),
              QStringLiteral("by_hand"));
    // This setting was never changed, so it still holds the value it had when the program started.
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("StampOrderBySort")),
              QString::number(gAppInfoStart().StampOrderBySort));
}

// After 平铺 a tool-bar click brings its window to the front where it stands; the 窗口 menu
// parts its commands from the window list; the user and the quotation stay in the status band
// while a tool's hint shows there.
TEST_F(MainWindowTest, ArrangedWindowsKeepTheirPlaceAndTheStatusBandKeepsTheUser) {
    open();
    // A second window is opened so that tiling really places the stamp window.
    main->dispatch(QStringLiteral("miContact"));
    main->dispatch(QStringLiteral("miWindowTitleV"));
    QMdiSubWindow* stamps = nullptr;
    // The stamp window's sub-window is found by the name of its widget.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget()->objectName() == QLatin1String("frmStamp")) stamps = sub;
    ASSERT_NE(stamps, nullptr);
    const QRect tiled = stamps->geometry();
    // Showing the stamp window again must only bring it to the front: it is not maximised and
    // keeps its tiled size and place.
    main->dispatch(QStringLiteral("miStamp"));
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), stamps);
    EXPECT_FALSE(stamps->isMaximized());
    EXPECT_EQ(stamps->geometry(), tiled);

    QMenu* windows = main->abMain->popupMenu(QStringLiteral("mnuWindow"));
    ASSERT_NE(windows, nullptr);
    const QList<QAction*> items = windows->actions();
    // The menu must have at least four entries, so that the indices checked below exist.
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.at(2)->objectName(), QStringLiteral("miWindowTitleV"));
    EXPECT_TRUE(items.at(3)->isSeparator());

    QStatusBar* band = main->statusBar();
    // A temporary message in Qt's status bar hides the ordinary widgets of the bar; the panes
    // checked below must stay visible under it.
    band->showMessage(QStringLiteral("一个工具的提示"));
    for (QLabel* pane : main->abMain->toolPanes(QStringLiteral("miSbUserId")) +
                            main->abMain->toolPanes(QStringLiteral("miSbCurrQuotationDate")))
        EXPECT_TRUE(pane->isVisible()) << pane->objectName().toStdString();
}

// Ctrl+F4 closes the child window that has the focus; F1 in the main window opens the help.
TEST_F(MainWindowTest, CtrlF4ClosesTheActiveChildWindowAndF1IsTheMainWindowsHelp) {
    open();
    // The main window must be active for the key press to reach its shortcuts.
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    ASSERT_TRUE(main->isChildOpen(QStringLiteral("frmStamp")));
    QWidget* stamps = main->child(QStringLiteral("frmStamp"));
    // The focus is placed inside the stamp window, so that Ctrl+F4 closes that window and not
    // another one.
    stamps->setFocus();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && stamps->isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_F4, Qt::ControlModifier);
    // The check is polled, because the window may close only after the event loop turns.
    EXPECT_TRUE(until([this] { return !main->isChildOpen(QStringLiteral("frmStamp")); }));

    const QList<QAction*> help = main->abMain->toolActions(QStringLiteral("miHelpContent"));
    ASSERT_FALSE(help.isEmpty());
    // The tooltip must name F1, the key that opens the help in the main window.
    EXPECT_EQ(help.first()->toolTip(), QStringLiteral("查看帮助内容 (F1)"));
    EXPECT_EQ(main->abMain->toolActions(QStringLiteral("miFileExit")).first()->text(), QStringLiteral("退出(&X)"));
}
