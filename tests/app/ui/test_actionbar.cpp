/*
 * Exercises ActionBar, which creates named bands (a menu bar, pop-up menus, tool bars and status
 * bands) and places tools in them by key, so that one key placed in several bands acts as one
 * tool. buildMainBands builds a shared set of main-window bands. actionIn and keysOf read back
 * what a band holds and which keys the toolClick signal reported. Each test builds its own
 * ActionBar and installs it into a host first whenever the check needs shown widgets or keys. The
 * test then drives it through setters, triggers, mouse clicks or key clicks. BrowseWindow gives
 * the key tests a shown, active child window with a list and a search box.
 */
#include "app/ui/actionbar.h"
#include "tests/until.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A cut of the main window's bands: the same command sits in a menu, on the tool bar and in the
// tray pop-up, partly under different captions.
void buildMainBands(ActionBar& bar) {
    // Bands are created before anything names them, because addTool, addPane and addSubBand return
    // false for a band that does not exist.
    bar.addMenuBar("mnuMain");
    bar.addPopup("mnuFile");
    bar.addPopup("mnuWindow");
    bar.addPopup("mnuHelp");
    bar.addPopup("mnuSysTray", "系统菜单");
    bar.addToolBar("barMain");
    bar.addStatusBand("sbMain");

    // addSubBand hangs a pop-up under a menu-bar item with its own key, such as miFile; triggering
    // that item only opens the drop-down and reports no click.
    bar.addSubBand("mnuMain", "miFile", "文件(&F)", "mnuFile");
    bar.addSubBand("mnuMain", "miWindow", "窗口(&W)", "mnuWindow");
    bar.addSubBand("mnuMain", "miHelp", "帮助(&H)", "mnuHelp");

    bar.addTool("mnuFile", "miFileUpdate", "导入低版本数据");
    bar.addTool("mnuFile", "miAdmin", "系统维护");
    bar.addSeparator("mnuFile");
    bar.addTool("mnuFile", "miFileExit", "退出(&X)");

    bar.addTool("mnuWindow", "miWindowCascade", "层叠窗口(&C)");
    bar.addTool("mnuWindow", "miWindowTitleH", "水平平铺(&H)");
    // The window list goes after the two fixed window tools, so its first generated entry sits at
    // index 2 of mnuWindow's actions.
    bar.addWindowList("mnuWindow", "miWindowList");

    bar.addTool("mnuHelp", "miHelpContent", "帮助内容(&C)");
    bar.addTool("mnuHelp", "miHelpForum", "用户论坛(&B)");

    // The fourth argument is the hint. For miHelpContent it becomes the tooltip and status tip of
    // every copy, including the menu copy placed earlier. The captions given here stay with the
    // tool-bar copies only.
    bar.addTool("barMain", "miStamp", "邮品管理", "邮品管理");
    bar.addSeparator("barMain");
    bar.addTool("barMain", "miHelpContent", "帮助内容(&C)", "查看帮助内容");
    bar.addTool("barMain", "miHelpForum", "用户论坛", "用户论坛，欢迎提出宝贵意见或建议。");

    // This is the third placement of miHelpContent, so toolActions lists it last, after the
    // mnuHelp and barMain copies.
    bar.addTool("mnuSysTray", "miSysTrayRestore", "显示主窗口(&R)");
    bar.addTool("mnuSysTray", "miHelpContent", "帮助内容(&C)");
    bar.addTool("mnuSysTray", "miFileExit", "退出(&X)");

    // Panes get no caption here; StatusPanesAreToolsWithTextCaptions sets their label text later
    // through setToolCaption.
    bar.addPane("sbMain", "miSbUserId");
    bar.addPane("sbMain", "miSbCurrQuotationDate");
}

// Returns the first action whose object name is the key, or nullptr when none has it. Some tests
// dereference the result directly, so those calls assume the tool was placed in that band.
QAction* actionIn(QWidget* band, const QString& key) {
    for (QAction* a : band->actions())
        if (a->objectName() == key) return a;
    return nullptr;
}

// Each toolClick emission carries the tool key as its first argument; the keys come back in
// emission order.
QStringList keysOf(const QSignalSpy& spy) {
    QStringList keys;
    for (const QList<QVariant>& args : spy)
        keys << args.at(0).toString();
    return keys;
}

} // namespace

TEST(ActionBar, ToolInSeveralBandsIsOneTool) {
    ActionBar bar;
    buildMainBands(bar);

    // Copies are listed in placement order: mnuHelp, then barMain, then mnuSysTray.
    const QList<QAction*> copies = bar.toolActions("miHelpContent");
    ASSERT_EQ(copies.size(), 3);
    EXPECT_EQ(actionIn(bar.popupMenu("mnuHelp"), "miHelpContent"), copies[0]);
    EXPECT_EQ(actionIn(bar.toolBar("barMain"), "miHelpContent"), copies[1]);
    EXPECT_EQ(actionIn(bar.popupMenu("mnuSysTray"), "miHelpContent"), copies[2]);

    // Switching a tool off by key reaches every copy, not just one band's action.
    bar.setToolEnabled("miHelpContent", false);
    EXPECT_FALSE(bar.toolEnabled("miHelpContent"));
    for (QAction* a : copies)
        EXPECT_FALSE(a->isEnabled());
    // Its neighbours are untouched.
    EXPECT_TRUE(bar.toolActions("miHelpForum").at(0)->isEnabled());

    bar.setToolEnabled("miHelpContent", true);
    for (QAction* a : copies)
        EXPECT_TRUE(a->isEnabled());

    // The hint given with the tool-bar button reaches the menu copy placed before it, with the
    // tool's key.
    for (QAction* a : copies) {
        // The tooltip is the hint with the tool's key appended, for example "查看帮助内容" becomes
        // "查看帮助内容 (F1)"; the status tip is the bare hint.
        EXPECT_EQ(a->toolTip(), QString("查看帮助内容 (F1)"));
        EXPECT_EQ(a->statusTip(), QString("查看帮助内容"));
    }
}

TEST(ActionBar, EachPlacementKeepsItsCaptionUntilTheToolIsRenamed) {
    ActionBar bar;
    buildMainBands(bar);

    QAction* inMenu = actionIn(bar.popupMenu("mnuHelp"), "miHelpForum");
    QAction* onBar = actionIn(bar.toolBar("barMain"), "miHelpForum");
    ASSERT_TRUE(inMenu && onBar);
    EXPECT_EQ(inMenu->text(), QString("用户论坛(&B)"));
    EXPECT_EQ(onBar->text(), QString("用户论坛"));
    // toolCaption reports the menu caption here, which comes from the first placement, not the
    // tool bar's shorter one.
    EXPECT_EQ(bar.toolCaption("miHelpForum"), QString("用户论坛(&B)"));
    // A menu's access-key suffix does not show on a tool button.
    EXPECT_EQ(actionIn(bar.toolBar("barMain"), "miHelpContent")->iconText(), QString("帮助内容"));

    // Renaming overwrites the caption of every placement, so the per-band captions are lost from
    // here on.
    bar.setToolCaption("miHelpForum", "论坛");
    EXPECT_EQ(inMenu->text(), QString("论坛"));
    EXPECT_EQ(onBar->text(), QString("论坛"));
    EXPECT_EQ(bar.toolCaption("miHelpForum"), QString("论坛"));
}

TEST(ActionBar, MenuItemToolButtonAndPopupItemEachClickOnce) {
    QMainWindow window;
    ActionBar bar;
    buildMainBands(bar);
    bar.installInto(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The spy is made after setup, so only clicks made by this test are counted.
    QSignalSpy spy(&bar, &ActionBar::toolClick);

    actionIn(bar.popupMenu("mnuFile"), "miFileExit")->trigger();
    EXPECT_EQ(keysOf(spy), QStringList{"miFileExit"});
    // Clearing between steps lets each check see exactly the one click it caused.
    spy.clear();

    QToolBar* toolBar = bar.toolBar("barMain");
    // widgetForAction gives the tool button only because the bar is installed and shown; otherwise
    // it returns null.
    QWidget* button = toolBar->widgetForAction(actionIn(toolBar, "miHelpForum"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(keysOf(spy), QStringList{"miHelpForum"});
    spy.clear();

    QMenu* tray = bar.popupMenu("mnuSysTray");
    // The pop-up must be exposed before clicking, so the click lands on the centre of the restore
    // item's geometry.
    bar.popup("mnuSysTray", window.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tray));
    QAction* restore = actionIn(tray, "miSysTrayRestore");
    QTest::mouseClick(tray, Qt::LeftButton, {}, tray->actionGeometry(restore).center());
    EXPECT_EQ(keysOf(spy), QStringList{"miSysTrayRestore"});
    spy.clear();

    // Opening a drop-down is not a command.
    actionIn(bar.menuBar("mnuMain"), "miFile")->trigger();
    // Triggering a sub-band item opens its pop-up and is not a command, so nothing is emitted.
    EXPECT_TRUE(spy.isEmpty());
}

TEST(ActionBar, PressedStateIsTheProgramsNotTheClicks) {
    QWidget host;
    ActionBar bar;
    buildMainBands(bar);
    // Placing miStamp in mnuHelp as well gives the tool a menu copy alongside its tool-bar button.
    bar.addTool("mnuHelp", "miStamp", "邮品管理");
    bar.installInto(&host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QSignalSpy spy(&bar, &ActionBar::toolClick);

    bar.setToolChecked("miStamp", true);
    for (QAction* a : bar.toolActions("miStamp"))
        EXPECT_TRUE(a->isChecked());

    QToolBar* toolBar = bar.toolBar("barMain");
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(actionIn(toolBar, "miStamp")));
    ASSERT_NE(button, nullptr);
    // A plain checkable button would flip from checked to unchecked on this click. The test
    // expects the click to be reported while the checked state stays whatever the program last
    // set.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(keysOf(spy), QStringList{"miStamp"});
    EXPECT_TRUE(bar.toolChecked("miStamp"));
    for (QAction* a : bar.toolActions("miStamp"))
        EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(button->isChecked());

    bar.setToolChecked("miStamp", false);
    for (QAction* a : bar.toolActions("miStamp"))
        EXPECT_FALSE(a->isChecked());
}

TEST(ActionBar, InvisibleToolIsHiddenEverywhereIncludingLaterPlacements) {
    QMainWindow window;
    ActionBar bar;
    buildMainBands(bar);
    bar.installInto(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Hiding by key hides every copy, while toolVisible reads the tool-level state.
    bar.setToolVisible("miHelpContent", false);
    EXPECT_FALSE(bar.toolVisible("miHelpContent"));
    for (QAction* a : bar.toolActions("miHelpContent"))
        EXPECT_FALSE(a->isVisible());
    QToolBar* toolBar = bar.toolBar("barMain");
    // The tool bar lays its buttons out on its next layout pass.
    EXPECT_TRUE(until([&] { return !toolBar->widgetForAction(actionIn(toolBar, "miHelpContent"))->isVisible(); }));

    // A window that places the tool again after hiding it must not bring it back.
    bar.addPopup("mnuExtra");
    // A placement added while the tool is hidden starts hidden, so a window that re-adds the tool
    // cannot reveal it.
    bar.addTool("mnuExtra", "miHelpContent", "帮助");
    EXPECT_FALSE(actionIn(bar.popupMenu("mnuExtra"), "miHelpContent")->isVisible());

    bar.setToolVisible("miHelpContent", true);
    for (QAction* a : bar.toolActions("miHelpContent"))
        EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(until([&] { return toolBar->widgetForAction(actionIn(toolBar, "miHelpContent"))->isVisible(); }));

    // The administrator's tool, hidden before the window is first shown.
    bar.setToolVisible("miAdmin", false);
    EXPECT_FALSE(actionIn(bar.popupMenu("mnuFile"), "miAdmin")->isVisible());
}

TEST(ActionBar, StatusPanesAreToolsWithTextCaptions) {
    QMainWindow window;
    ActionBar bar;
    buildMainBands(bar);
    // Installing into a QMainWindow makes mnuMain the window's menu bar and sbMain its status bar.
    bar.installInto(&window);

    EXPECT_EQ(window.menuBar(), bar.menuBar("mnuMain"));
    EXPECT_EQ(window.statusBar(), bar.statusBand("sbMain"));

    // For a pane, the caption is the text of its QLabel; there is one label per pane placement.
    bar.setToolCaption("miSbUserId", "当前用户: QORBEX");
    bar.setToolCaption("miSbCurrQuotationDate", "当前行情: ");
    const QList<QLabel*> panes = bar.toolPanes("miSbUserId");
    ASSERT_EQ(panes.size(), 1);
    EXPECT_EQ(panes[0]->text(), QString("当前用户: QORBEX"));
    EXPECT_EQ(panes[0]->parentWidget(), window.statusBar());
    EXPECT_EQ(bar.toolCaption("miSbUserId"), QString("当前用户: QORBEX"));
    EXPECT_EQ(bar.toolPanes("miSbCurrQuotationDate").at(0)->text(), QString("当前行情: "));

    // The window is shown first, because a child of an unshown window never reports isVisible
    // true.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bar.setToolVisible("miSbUserId", false);
    EXPECT_FALSE(panes[0]->isVisible());
    bar.setToolVisible("miSbUserId", true);
    EXPECT_TRUE(panes[0]->isVisible());
}

TEST(ActionBar, UnknownKeysAndBandsAreHarmless) {
    ActionBar bar;
    buildMainBands(bar);
    QSignalSpy spy(&bar, &ActionBar::toolClick);

    // Every setter given an unknown key, and popup given an unknown band, must do nothing and emit
    // nothing.
    bar.setToolEnabled("miNowhere", false);
    bar.setToolVisible("miNowhere", false);
    bar.setToolChecked("miNowhere", true);
    bar.setToolCaption("miNowhere", "x");
    bar.setToolHint("miNowhere", "x");
    bar.popup("mnuNowhere", QPoint(0, 0));
    EXPECT_FALSE(bar.hasTool("miNowhere"));
    EXPECT_FALSE(bar.toolEnabled("miNowhere"));
    EXPECT_FALSE(bar.toolVisible("miNowhere"));
    EXPECT_FALSE(bar.toolChecked("miNowhere"));
    EXPECT_TRUE(bar.toolCaption("miNowhere").isEmpty());
    EXPECT_TRUE(bar.toolActions("miNowhere").isEmpty());
    EXPECT_EQ(bar.toolBar("barNowhere"), nullptr);
    // Lookups are typed by kind: a tool-bar name asked for as a pop-up gives nullptr.
    EXPECT_EQ(bar.popupMenu("barMain"), nullptr);

    EXPECT_FALSE(bar.addTool("barNowhere", "miX", "x"));
    // Tools go only into menus and tool bars, and panes only into status bands; the wrong kind is
    // refused, and no tool named miX is created.
    EXPECT_FALSE(bar.addTool("sbMain", "miX", "x"));
    EXPECT_FALSE(bar.addPane("barMain", "miX", "x"));
    // A sub-band's child must be a pop-up, so naming a tool bar fails.
    EXPECT_FALSE(bar.addSubBand("mnuMain", "miX", "x", "barMain"));
    EXPECT_FALSE(bar.addWindowList("barMain"));
    EXPECT_FALSE(bar.hasTool("miX"));
    // A band name already in use is refused for a second band.
    EXPECT_FALSE(bar.addToolBar("barMain"));
    EXPECT_FALSE(bar.addPopup("mnuFile"));
    EXPECT_TRUE(spy.isEmpty());
}

TEST(ActionBar, ChildWindowGetsBarsAboveAndStatusBelowItsClientArea) {
    QWidget host;
    auto* client = new QWidget;
    ActionBar bar;
    bar.addMenuBar("mnuMain");
    bar.addPopup("mnuPic");
    bar.addSubBand("mnuMain", "miPic", "图片", "mnuPic");
    bar.addToolBar("barItem");
    bar.addTool("barItem", "miItemSave", "保存");
    bar.addStatusBand("sbItem");
    bar.addPane("sbItem", "miSbRecordCount");
    // On a plain QWidget, installInto builds a QVBoxLayout around the client widget instead of
    // using QMainWindow slots.
    bar.installInto(&host, client);

    auto* box = qobject_cast<QVBoxLayout*>(host.layout());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->menuBar(), bar.menuBar("mnuMain"));
    // The menu bar is set as the layout's menu bar, not added as an item, so the count is 3: tool
    // bar, client, status band.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemAt(0)->widget(), bar.toolBar("barItem"));
    EXPECT_EQ(box->itemAt(1)->widget(), client);
    EXPECT_EQ(box->itemAt(2)->widget(), bar.statusBand("sbItem"));
    // The pop-up now belongs to the window but is still a pop-up.
    EXPECT_EQ(bar.popupMenu("mnuPic")->parentWidget(), &host);
    // The pop-up is reparented to the host but must stay a window of its own; otherwise it would
    // be drawn inside the host.
    EXPECT_TRUE(bar.popupMenu("mnuPic")->isWindow());
}

TEST(ActionBar, WindowListShowsChildWindowsAndActivatesTheChosenOne) {
    QMainWindow window;
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    ActionBar bar;
    buildMainBands(bar);
    bar.installInto(&window);
    // setMdiArea gives the window list its source of child windows.
    bar.setMdiArea(area);

    QList<QMdiSubWindow*> subs;
    for (const char* title : {"邮品管理", "联系人", "现款采购管理"}) {
        auto* w = new QWidget;
        w->setWindowTitle(title);
        subs << area->addSubWindow(w);
        subs.last()->show();
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    area->setActiveSubWindow(subs[0]);
    // Closed but kept: no longer an open window.
    subs[2]->hide();

    QMenu* menu = bar.popupMenu("mnuWindow");
    QSignalSpy spy(&bar, &ActionBar::toolClick);
    // Generated window-list entries are picked out as visible, non-separator actions with an empty
    // object name, since fixed tools carry their key as the name.
    auto entries = [menu] {
        QList<QAction*> out;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator() && a->objectName().isEmpty()) out << a;
        return out;
    };

    // Two rounds check that the list is rebuilt on each opening. Round 0 has subs[0] active and
    // triggers entry 1, so round 1 expects entry 1 checked and entry 0 unchecked.
    for (int round = 0; round < 2; ++round) {
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        const QList<QAction*> listed = entries();
        ASSERT_EQ(listed.size(), 2);
        // Entries are numbered from 1 with an access-key prefix, "&1 " then the window title.
        EXPECT_EQ(listed[0]->text(), QString("&1 邮品管理"));
        EXPECT_EQ(listed[1]->text(), QString("&2 联系人"));
        // The list follows the fixed items of the menu.
        EXPECT_EQ(menu->actions().indexOf(listed[0]), 2);
        EXPECT_EQ(listed[round]->isChecked(), true);
        EXPECT_EQ(listed[1 - round]->isChecked(), false);
        if (round == 0) {
            listed[1]->trigger();
            EXPECT_EQ(area->currentSubWindow(), subs[1]);
        }
        menu->hide();
    }
    // Choosing a window from the list activates it but reports no tool click.
    EXPECT_TRUE(spy.isEmpty());
}

namespace {

// A child window as the browse windows build it: the item tools on its tool bar, a list and a
// search box in its client area.
struct BrowseWindow {
    QWidget window;
    ActionBar bar;
    QLineEdit* search = nullptr;
    QTableView* list = nullptr;
    // The model outlives the view, because a member is destroyed after the widgets created in the
    // constructor body.
    QStandardItemModel rows{3, 2};

    BrowseWindow() {
        bar.addToolBar("barMain");
        for (const char* key : {"miItemNew", "miItemNewCopy", "miItemModify", "miItemView", "miItemDelete",
                                "miItemSelect", "miFilePrintPreview", "miFind", "miHelp", "miFileExit"})
            bar.addTool("barMain", key, QString::fromLatin1(key).mid(2));
        auto* client = new QWidget;
        auto* box = new QVBoxLayout(client);
        search = new QLineEdit;
        list = new QTableView;
        list->setModel(&rows);
        // Row 1 is made current so that Enter and Del on the list have a row to act on.
        list->setCurrentIndex(rows.index(1, 0));
        box->addWidget(search);
        box->addWidget(list);
        bar.installInto(&window, client);
        // attachList connects the list to the bar; the tests show it routes Enter and Del from the
        // list to row tools and gives the list a right-click menu.
        bar.attachList(list);
        // miItemSelect starts hidden, so Enter runs the modify tool. APickerRunsSelectOnEnter
        // shows the tool to turn the window into a picker.
        bar.setToolVisible("miItemSelect", false);
        window.show();
        // The window is made active and waited for, so key shortcuts can be delivered to it.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

// Each key runs the same command as the tool's button, while the tool is on; Enter and Del only
// on the list, so typing in the search box never changes or deletes a row.
TEST(ActionBar, KeysDispatchTheSameCommandAsTheirTools) {
    const struct {
        const char* focus; // "list" or "search"
        QKeyCombination key;
        const char* switchedOff; // a tool turned off first, or ""
        const char* expected;    // the click heard, or "" for none
    } cases[] = {
        {"list", Qt::CTRL | Qt::Key_N, "", "miItemNew"},
        {"search", Qt::CTRL | Qt::Key_N, "", "miItemNew"},
        {"list", Qt::CTRL | Qt::Key_N, "miItemNew", ""},
        {"list", Qt::CTRL | Qt::Key_P, "", "miFilePrintPreview"},
        {"list", QKeyCombination(Qt::Key_F5), "", "miFind"},
        {"list", QKeyCombination(Qt::Key_F1), "", "miHelp"},
        // A child window's 关闭 carries Ctrl+F4 itself, whatever the frame's own close key.
        {"list", Qt::CTRL | Qt::Key_F4, "", "miFileExit"},
        {"list", QKeyCombination(Qt::Key_Return), "", "miItemModify"},
        {"list", QKeyCombination(Qt::Key_Enter), "", "miItemModify"},
        {"list", QKeyCombination(Qt::Key_Return), "miItemModify", "miItemView"},
        {"search", QKeyCombination(Qt::Key_Return), "", ""},
        {"list", QKeyCombination(Qt::Key_Delete), "", "miItemDelete"},
        {"list", QKeyCombination(Qt::Key_Delete), "miItemDelete", ""},
        {"search", QKeyCombination(Qt::Key_Delete), "", ""},
    };
    // A fresh window for each case keeps a tool switched off in one case from carrying into the
    // next.
    for (const auto& c : cases) {
        BrowseWindow w;
        QSignalSpy clicks(&w.bar, &ActionBar::toolClick);
        // An empty switchedOff string means no tool is switched off. For example, Return with
        // miItemModify off is expected to fall through to miItemView.
        if (*c.switchedOff) w.bar.setToolEnabled(c.switchedOff, false);
        QWidget* focus = QLatin1String(c.focus) == QLatin1String("list") ? static_cast<QWidget*>(w.list) : w.search;
        focus->setFocus();
        QTest::keyClick(focus, c.key.key(), c.key.keyboardModifiers());
        const QStringList expected = *c.expected ? QStringList{c.expected} : QStringList{};
        EXPECT_EQ(keysOf(clicks), expected) << c.focus << " " << QKeySequence(c.key).toString().toStdString();
    }
}

// A key an open cell editor passes on to its list is the cell's: Enter commits what was typed and
// runs no row tool (修改) of the list.
TEST(ActionBar, AnEnterInACellEditorCommitsTheCellAndRunsNoRowTool) {
    BrowseWindow w;
    QSignalSpy clicks(&w.bar, &ActionBar::toolClick);
    const QModelIndex cell = w.rows.index(1, 0);
    // Opening the default editor on cell (1,0) puts a QLineEdit inside the viewport, which the
    // next line finds.
    w.list->edit(cell);
    auto* editor = w.list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Posted events are flushed so the commit's queued work finishes before clicks and model data
    // are checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(keysOf(clicks).isEmpty()) << keysOf(clicks).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w.rows.data(cell).toString(), QStringLiteral("x"));
}

TEST(ActionBar, APickerRunsSelectOnEnter) {
    BrowseWindow w;
    w.bar.setToolVisible("miItemSelect", true);
    QSignalSpy clicks(&w.bar, &ActionBar::toolClick);
    w.list->setFocus();
    // With miItemSelect visible, Enter on the list is expected to run select alone, not modify.
    QTest::keyClick(w.list, Qt::Key_Return);
    EXPECT_EQ(keysOf(clicks), QStringList{"miItemSelect"});
}

// The key shows in the tooltip and beside the menu item; the icon is the command's everywhere.
TEST(ActionBar, KeysShowInTooltipsAndMenusAndIconsFollowTheCommand) {
    BrowseWindow w;
    // The tooltip is "caption (key)"; a tool with no key, such as miItemNewCopy, shows the caption
    // alone.
    EXPECT_EQ(w.bar.toolActions("miItemNew").at(0)->toolTip(), QString("ItemNew (Ctrl+N)"));
    EXPECT_EQ(w.bar.toolActions("miItemModify").at(0)->toolTip(), QString("ItemModify (Enter)"));
    EXPECT_EQ(w.bar.toolActions("miItemDelete").at(0)->toolTip(), QString("ItemDelete (Del)"));
    EXPECT_EQ(w.bar.toolActions("miFileExit").at(0)->toolTip(), QString("FileExit (Ctrl+F4)"));
    EXPECT_EQ(w.bar.toolActions("miItemNewCopy").at(0)->toolTip(), QString("ItemNewCopy"));

    // The list's right-click menu offers the item tools and nothing else, with their keys.
    const QList<QMenu*> menus = w.list->findChildren<QMenu*>();
    // attachList is expected to give the list exactly one QMenu child, its right-click menu.
    ASSERT_EQ(menus.size(), 1);
    QStringList items;
    for (QAction* a : menus.at(0)->actions())
        items << a->objectName() + QLatin1Char('|') + a->text();
    // The menu text is caption, a tab, then the key. Modify, view and select all show Enter, and
    // the hidden select tool is still among the menu's actions.
    EXPECT_EQ(items, (QStringList{"miItemNew|ItemNew\tCtrl+N", "miItemNewCopy|ItemNewCopy",
                                  "miItemModify|ItemModify\tEnter", "miItemView|ItemView\tEnter",
                                  "miItemDelete|ItemDelete\tDel", "miItemSelect|ItemSelect\tEnter"}));
    // A tool switched off is off in the menu as on the bar.
    w.bar.setToolEnabled("miItemDelete", false);
    // The menu copy follows the tool's enabled state like the bar copy.
    EXPECT_FALSE(actionIn(menus.at(0), "miItemDelete")->isEnabled());

    // One command, one icon, in every band; two commands, two icons.
    const QList<QAction*> news = w.bar.toolActions("miItemNew");
    // There are two copies of miItemNew: the tool-bar button and the list menu item.
    ASSERT_EQ(news.size(), 2);
    EXPECT_FALSE(news.at(0)->icon().isNull());
    // The same cacheKey means both copies hold the same icon data, not just similar images.
    EXPECT_EQ(news.at(0)->icon().cacheKey(), news.at(1)->icon().cacheKey());
    EXPECT_NE(w.bar.toolActions("miItemDelete").at(0)->icon().cacheKey(), news.at(0)->icon().cacheKey());
}

// The main window keeps only F1, since its child windows share its keys; a dialog's 关闭 takes no
// key (Esc closes it); a menu bar item shows its caption, not an icon.
TEST(ActionBar, MainWindowAndDialogsTakeOnlyTheirOwnKeys) {
    QMainWindow main;
    ActionBar mainBar;
    buildMainBands(mainBar);
    mainBar.addTool("mnuFile", "miItemNew", "新建");
    mainBar.installInto(&main);
    // toolActions at(0) is the mnuHelp copy; in the main window its menu text carries F1 after a
    // tab.
    EXPECT_EQ(mainBar.toolActions("miHelpContent").at(0)->text(), QString("帮助内容(&C)\tF1"));
    EXPECT_EQ(actionIn(mainBar.popupMenu("mnuFile"), "miFileExit")->text(), QString("退出(&X)"));
    // Placed in the main window, miItemNew shows no Ctrl+N, since only F1 is kept there.
    EXPECT_EQ(actionIn(mainBar.popupMenu("mnuFile"), "miItemNew")->text(), QString("新建"));
    // The menu-bar item miHelp carries no icon, while the pop-up item below it does.
    EXPECT_TRUE(actionIn(mainBar.menuBar("mnuMain"), "miHelp")->icon().isNull());
    EXPECT_FALSE(actionIn(mainBar.popupMenu("mnuFile"), "miFileExit")->icon().isNull());

    QDialog dialog;
    ActionBar dialogBar;
    dialogBar.addToolBar("barMain");
    dialogBar.addTool("barMain", "miItemSave", "保存");
    dialogBar.addTool("barMain", "miFileExit", "退出");
    dialogBar.installInto(&dialog);
    // In a dialog the save tool keeps Ctrl+S, but 退出 gets no key, so its tooltip is the bare
    // caption.
    EXPECT_EQ(dialogBar.toolActions("miItemSave").at(0)->toolTip(), QString("保存 (Ctrl+S)"));
    EXPECT_EQ(dialogBar.toolActions("miFileExit").at(0)->toolTip(), QString("退出"));
}
