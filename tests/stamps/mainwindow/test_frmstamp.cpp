// The stamp window inside the main window: opening once, its tools at load and after choices,
// the main window's stamp tool, the navigator width, refresh, print warnings, the class delete,
// and the ordering the main window writes at exit.
#include "tests/stamps/stampcatalogue.h"

#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/globals.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "classes/frmclass.h"
#include "classes/navtrees.h"
#include "shell/frmmain.h"
#include "stamps/frmstamp.h"
#include "stamps/stampitemtab.h"
#include "tests/mainwindowfixture.h"
#include "tests/until.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace stampTest;

namespace {

// Fixture for the stamp window tests: Catalogue's setup runs first, then a 1200×800 main window
// opens with the stamp navigator width set beforehand, so the splitter's first size is known. For
// example, 4500 twips is expected back as twips::toPixels(4500).
class StampWindowTest : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        // Nothing more is set up once the catalogue failed; main then stays nullptr.
        if (HasFatalFailure()) return;
        // The width is in twips: it is read when the stamp window opens, and it is written back
        // when the window closes.
        gAppStyle().StampNavWidth = 4500;
        main = testWindows::openMainWindow(1200, 800);
    }
    void TearDown() override {
        testWindows::closeMainWindow(main);
        Catalogue::TearDown();
    }

    // The stamp window among the main window's children, found by its object name; nullptr while
    // it is not open, which is also the case right after its deferred deletion has run.
    frmStamp* window() const { return qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp"))); }
    // Whether the stamp window's own action bar has the tool enabled. This dereferences window(),
    // so it may only be called while the window is open.
    bool tool(const char* key) const { return window()->abMain()->toolEnabled(QString::fromLatin1(key)); }
    // The class tab must be current before its tree is used; a key that is not in the tree sets a
    // null current item, which clears the choice.
    void click(const char* key) {
        QTreeWidget* tree = window()->mixNav->treClass;
        window()->mixNav->setCurrTab(0);
        tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(key)));
    }

    // Collects each message box the window shows (shown, lastText) and gives it the answer set
    // with answer().
    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

} // namespace

// The first showStampWindow() builds the window. The second must find the same frmStamp and add no
// second sub-window.
TEST_F(StampWindowTest, OpensOnceMaximisedWithItsToolsAndMarksTheMainTool) {
    showStampWindow();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(main->isChildOpen(QStringLiteral("frmStamp")));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main->mdiArea()->subWindowList().first();
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("邮品管理"));
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(main->abMain->toolChecked(QStringLiteral("miStamp")));
    // The select tool is hidden here, not merely disabled.
    EXPECT_FALSE(window()->abMain()->toolVisible(QStringLiteral("miItemSelect")));
    EXPECT_TRUE(tool("miClassNew"));
    // With no class chosen, only a new class can be made, so every class and item tool that needs
    // a node is off.
    for (const char* key : {"miClassModify", "miClassDelete", "miClassMove", "miItemNew", "miItemNewCopy",
                            "miItemModify", "miItemDelete"})
        EXPECT_FALSE(tool(key)) << key;
    // The result tab carries the record count in its caption: 0 before any query has run.
    EXPECT_EQ(window()->mixList->tabMain->tabText(0), QStringLiteral("查询结果(0)"));
    EXPECT_EQ(window()->mixNav->CurrTab(), 0);
    // The list and the item pane share the right column in halves.
    EXPECT_GT(window()->mixList->height(), 150);
    // The right column is split between the list and the item pane; their heights may differ by up
    // to 12 pixels.
    EXPECT_LE(std::abs(window()->mixList->height() - window()->mixItem->height()), 12);

    frmStamp* first = window();
    showStampWindow();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window(), first);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(StampWindowTest, ClosingClearsTheFlagTheMainToolAndKeepsTheNavigatorWidth) {
    showStampWindow();
    QSplitter* split = window()->ceMain;
    EXPECT_EQ(split->sizes().first(), twips::toPixels(4500));
    split->setSizes({260, split->width() - 260});
    // miFileExit closes the window, but its deletion is only posted. The line after it runs that
    // deletion, so that the flag, the sub-window list and the stored width can be checked at once.
    window()->abMain_ToolClick(QStringLiteral("miFileExit"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main->isChildOpen(QStringLiteral("frmStamp")));
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(main->abMain->toolChecked(QStringLiteral("miStamp")));
    // The 260 pixels the user dragged to are stored converted to twips. Read back on the next
    // open, they give 260 again, as the last check expects.
    EXPECT_EQ(gAppStyle().StampNavWidth, twips::fromPixels(260));

    showStampWindow();
    EXPECT_EQ(window()->ceMain->sizes().first(), 260);
}

// G_18 lists two stamps. A row moved into that class directly in the data file shows only once the
// query runs again, through miFind or through the item pane's change signal.
TEST_F(StampWindowTest, ChoicesSetTheToolsAndRefreshRunsTheQueryAgain) {
    showStampWindow();
    click("G_18");
    EXPECT_EQ(window()->mixList->RecordCount(), 2);
    for (const char* key : {"miClassNew", "miClassModify", "miClassDelete", "miClassMove", "miItemNew", "miItemModify",
                            "miItemDelete", "miItemNewCopy"})
        EXPECT_TRUE(tool(key)) << key;
    // This write goes past the window, so the list still counts 2 until the query is run again.
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_class_code=18 WHERE stamp_id=100001"));
    window()->abMain_ToolClick(QStringLiteral("miFind"));
    EXPECT_EQ(window()->mixList->RecordCount(), 3);
    // The item pane's change event refreshes the list with its own values.
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_class_code=17 WHERE stamp_id=100001"));
    // ItemChange carries the refresh's own arguments (here false and Deleted); the list runs its
    // query from those alone.
    emit window()->mixItem->ItemChange(false, ActionMode::Deleted);
    EXPECT_EQ(window()->mixList->RecordCount(), 2);
}

// With no class chosen the list is empty. Each print tool must show exactly one box, and shown is
// cleared before each tool so the counts are kept apart.
TEST_F(StampWindowTest, PrintToolsWarnWhenThereIsNothingToPrint) {
    showStampWindow();
    for (const char* key : {"miFilePrintPreview", "miFilePrint", "miFileMyPrint"}) {
        boxes.shown.clear();
        window()->abMain_ToolClick(QString::fromLatin1(key));
        ASSERT_EQ(boxes.shown.size(), 1) << key;
        EXPECT_EQ(boxes.shown.first().text, gLang().ERR_NO_RECORD_TO_PRINT);
    }
}

TEST_F(StampWindowTest, DeletingAClassRemovesItFromBothTreesAndListsTheNewSelection) {
    // A fresh class is made under class 16, as its last child. The class arrays are reloaded
    // before the window opens, so that both trees are built with it.
    const modClass::ClassChange added =
        modClass::addClass(modCommonDB::gConn(), QStringLiteral("tStampClass"), QStringLiteral("我的分类"), 16,
                           modClass::Position::LastChild);
    ASSERT_TRUE(added.written);
    modClass::loadClassArrays(modCommonDB::gConn());
    showStampWindow();
    StampNavigator* nav = window()->mixNav;
    const QString key = QStringLiteral("G_") + QString::number(added.code);
    ASSERT_NE(navTree::find(nav->treClass, key), nullptr);
    ASSERT_NE(navTree::find(nav->treSearchRange, key), nullptr);
    click(key.toLatin1().constData());
    // The new class holds no stamp yet.
    EXPECT_EQ(window()->mixList->RecordCount(), 0);

    // Cancel on the confirm leaves the node in place.
    boxes.answer(Msg::Answer::Cancel);
    window()->abMain_ToolClick(QStringLiteral("miClassDelete"));
    EXPECT_NE(navTree::find(nav->treClass, key), nullptr);

    // No answer is scripted this time, and the delete goes through: the node leaves both trees and
    // the in-memory class rows.
    boxes.shown.clear();
    window()->abMain_ToolClick(QStringLiteral("miClassDelete"));
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.first().text, gLang().Q_CLASS_DELETE_CONFIRM);
    EXPECT_EQ(navTree::find(nav->treClass, key), nullptr);
    EXPECT_EQ(navTree::find(nav->treSearchRange, key), nullptr);
    // A row index of -1 means that code is no longer in the stamp class arrays.
    EXPECT_EQ(modClass::findClassRow(*gxStampClass, 0, modClass::kClassCode, added.code), -1);
    // The list follows the node the tree selects now.
    QTreeWidgetItem* now = nav->treClass->currentItem();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(nav->NodeKey(), navTree::key(now));
}

// The ordering combos are set, then a class is clicked so that a query has run with them.
// saveOnExit() writes the field as its column name and the sort as its index; the index is
// trimmed, so padding around the written value does not matter.
TEST_F(StampWindowTest, TheOrderingChosenIsWrittenToTheSettingsFileAtExit) {
    showStampWindow();
    window()->mixNav->cboOrderBySort->setCurrentIndex(1);
    window()->mixNav->cboOrderByField->setCurrentText(QStringLiteral("名称"));
    click("G_17");
    main->saveOnExit();
    const QString ini = gAppInfo().ConfigFileName;
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("StampOrderByField")),
              QStringLiteral("stamp_name"));
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("StampOrderBySort")).trimmed(),
              QStringLiteral("1"));
}

// Each tool opens a modal dialog, and the click returns only when that dialog is closed. A
// zero-time timer queued before the click therefore fires inside the dialog's loop: there it reads
// the title and closes the dialog. seen stays empty when no modal widget is up.
TEST_F(StampWindowTest, TheClassToolsOpenTheClassDialogInTheirModes) {
    showStampWindow();
    click("G_17");
    for (const auto& [key, caption] : {std::pair<const char*, const char*>{"miClassNew", "新增类别"},
                                       {"miClassModify", "修改类别名称"},
                                       {"miClassMove", "移动类别"}}) {
        QString seen;
        QTimer::singleShot(0, [&seen] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                seen = dialog->windowTitle();
                dialog->close();
            }
        });
        window()->abMain_ToolClick(QString::fromLatin1(key));
        EXPECT_EQ(seen, QString::fromUtf8(caption)) << key;
    }
    // Nothing the dialog did was applied to the list.
    EXPECT_EQ(window()->mixNav->NodeKey(), QStringLiteral("G_17"));
}

// A class made on the class root stands selected with the tools of a class; once deleted, the
// tools are those of the node the tree stands on then.
TEST_F(StampWindowTest, TheClassToolsFollowTheClassMadeAndDeleted) {
    // G_0 is the class root: a class can be made on it, but the root itself cannot be renamed.
    showStampWindow();
    StampNavigator* nav = window()->mixNav;
    click("G_0");
    ASSERT_TRUE(tool("miClassNew"));
    ASSERT_FALSE(tool("miClassModify"));
    bool saved = false;
    // The timer runs inside the modal dialog's loop. It types a name and presses OK, and it closes
    // the dialog itself only when the save was refused, so the click always returns.
    QTimer::singleShot(0, [&saved] {
        auto* dialog = qobject_cast<frmClass*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->txtClassName->setText(QStringLiteral("新类别"));
        saved = dialog->cmdOk_Click();
        if (!saved) dialog->close();
    });
    window()->abMain_ToolClick(QStringLiteral("miClassNew"));
    // On failure, the last box's text tells why the save was refused.
    ASSERT_TRUE(saved) << boxes.lastText().toStdString();
    QTreeWidgetItem* node = nav->treClass->currentItem();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("新类别"));
    for (const char* key : {"miClassNew", "miClassModify", "miClassDelete", "miClassMove", "miItemNew"})
        EXPECT_TRUE(tool(key)) << key;

    const QString made = navTree::key(node);
    boxes.answer(Msg::Answer::Ok);
    window()->abMain_ToolClick(QStringLiteral("miClassDelete"));
    ASSERT_EQ(navTree::find(nav->treClass, made), nullptr);
    // Whatever node the tree falls back to after the delete decides the tools: each one follows
    // whether that node is a class.
    const bool aClass = nav->IsClassNode();
    for (const char* key : {"miClassModify", "miClassDelete", "miClassMove", "miItemNew"})
        EXPECT_EQ(tool(key), aClass) << key;
}

TEST_F(StampWindowTest, AWindowWhoseLoadFailedIsNotOpenedTwice) {
    // A year range the issue-date tree cannot hold makes the load fail half-way.
    const qint32 saved = gAppInfo().PublishYearEnd;
    // 99999 is out of the issue-date tree's range; the old value is put back right after both
    // opens, so the rest of the run sees the saved range.
    gAppInfo().PublishYearEnd = 99999;
    showStampWindow();
    showStampWindow();
    gAppInfo().PublishYearEnd = saved;
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
}

// Arrow keys start a wait instead of a query. Only once the keys have rested does one
// treeNodeApplied follow, for the node they stopped on. A mouse click applies its node without
// that wait.
TEST_F(StampWindowTest, KeyStepsThroughTheTreeQueryOnceTheKeysRest) {
    showStampWindow();
    click("G_16");
    QTreeWidget* tree = window()->mixNav->treClass;
    tree->expandAll();
    tree->setFocus();
    // Counts each query the navigator applies from a tree node.
    QSignalSpy applied(window()->mixNav, &ClassNavigator::treeNodeApplied);
    QTreeWidgetItem* start = tree->currentItem();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_NE(tree->currentItem(), start) << "the keys moved through the tree";
    // Checked right after the keys, before the event loop has run: the wait's timer has not fired
    // yet.
    EXPECT_EQ(applied.count(), 0) << "no query while the keys are still moving";
    EXPECT_TRUE(until([&] { return applied.count() > 0; }));
    // The keys' wait has run out: no query is still to come.
    const QList<QTimer*> timers = tree->findChildren<QTimer*>();
    EXPECT_TRUE(
        until([&] { return std::none_of(timers.begin(), timers.end(), [](QTimer* t) { return t->isActive(); }); }));
    EXPECT_EQ(applied.count(), 1) << "one query for the node the keys rested on";

    // The mouse applies its node at once.
    QTreeWidgetItem* other = tree->itemAbove(tree->currentItem());
    ASSERT_NE(other, nullptr);
    // Checked right after the click with no wait, which shows the mouse path skips the keys'
    // timer.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(other).center());
    EXPECT_GE(applied.count(), 2);
    EXPECT_EQ(tree->currentItem(), other);
}

// In the real window the keys reach the same commands as the tools, only while the tools are on,
// and the list's right-click menu carries the item tools.
TEST_F(StampWindowTest, KeysAndTheListMenuRunTheTools) {
    showStampWindow();
    ASSERT_NE(window(), nullptr);
    // Shortcuts reach only the active window, so the main window is activated and waited for
    // before any key is sent.
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // Records the key of every tool the action bar runs, whether by click or by shortcut.
    QSignalSpy clicks(window()->abMain(), &ActionBar::toolClick);
    ListGrid* list = window()->mixList->tdgList;
    list->setFocus();

    // No class chosen: 新建 and 删除 are off, so their keys do nothing.
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(clicks.count(), 0);

    click("G_16");
    ASSERT_GT(list->rowCount(), 0);
    ASSERT_TRUE(tool("miItemDelete"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F5);
    // Only F5 and Delete went through. Cancel turns down the delete confirm, so the rows stay.
    boxes.answer(Msg::Answer::Cancel);
    QTest::keyClick(list, Qt::Key_Delete);
    QStringList heard;
    for (const QList<QVariant>& args : clicks)
        heard << args.at(0).toString();
    EXPECT_EQ(heard, (QStringList{"miFind", "miItemDelete"}));
    EXPECT_GT(list->rowCount(), 0); // the delete was declined

    // The list's context menu is a child QMenu of the grid. Hidden actions are left out of the
    // comparison.
    QMenu* menu = list->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions())
        if (a->isVisible()) items << a->objectName();
    EXPECT_EQ(items, (QStringList{"miItemNew", "miItemNewCopy", "miItemModify", "miItemDelete"}));
}

// The Menu key and Shift+F10 open the context menu of the list and of the class tree at the
// current row, as a right click does; the class tree's menu runs the class tools.
TEST_F(StampWindowTest, TheMenuKeyAndShiftF10OpenTheListAndClassTreeMenus) {
    showStampWindow();
    ASSERT_NE(window(), nullptr);
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    click("G_17");
    QTreeWidget* tree = window()->mixNav->treClass;
    ListGrid* list = window()->mixList->tdgList;
    // Each case sends one key to one view and expects that view's menu with its visible tools in
    // order: the class tools on the tree, the item tools on the list.
    const struct {
        QKeyCombination key;
        bool onTree;
        QStringList items;
    } cases[] = {
        {QKeyCombination(Qt::Key_Menu), true, {"miClassNew", "miClassModify", "miClassMove", "miClassDelete"}},
        {Qt::SHIFT | Qt::Key_F10, true, {"miClassNew", "miClassModify", "miClassMove", "miClassDelete"}},
        {QKeyCombination(Qt::Key_Menu), false, {"miItemNew", "miItemNewCopy", "miItemModify", "miItemDelete"}},
        {Qt::SHIFT | Qt::Key_F10, false, {"miItemNew", "miItemNewCopy", "miItemModify", "miItemDelete"}},
    };
    for (const auto& c : cases) {
        const QString name = QKeySequence(c.key).toString() + (c.onTree ? " tree" : " list");
        QAbstractItemView* view = c.onTree ? static_cast<QAbstractItemView*>(tree) : list;
        view->setFocus();
        // The key goes to the focus widget, so the view must really hold focus first.
        ASSERT_EQ(QApplication::focusWidget(), view) << name.toStdString();
        QTest::keyClick(QApplication::focusWidget(), c.key.key(), c.key.keyboardModifiers());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << name.toStdString();
        EXPECT_EQ(menu->parentWidget(), view) << name.toStdString();
        QStringList items;
        for (QAction* a : menu->actions())
            if (a->isVisible()) items << a->objectName();
        EXPECT_EQ(items, c.items) << name.toStdString();
        // At the current row, wherever the mouse is.
        const QRect row = view->visualRect(view->currentIndex());
        const QPoint corner = view->viewport()->mapFromGlobal(menu->pos());
        // The menu's corner, mapped into the viewport, must fall in the current row, allowing 2
        // pixels below it. With no current row the rect is empty, and the corner must then be near
        // the top.
        EXPECT_TRUE(row.adjusted(0, 0, 0, 2).contains(corner) || (row.isEmpty() && corner.y() < 10))
            << name.toStdString();
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << name.toStdString();
    }

    // 新建类别 from the tree's menu, by keys alone.
    tree->setFocus();
    // Shift+F10 opens the tree's menu again. Down then Return picks its first item, miClassNew,
    // whose modal dialog the queued timer reads and closes.
    QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QString seen;
    QTimer::singleShot(0, [&seen] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            seen = dialog->windowTitle();
            dialog->close();
        }
    });
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(seen, QStringLiteral("新增类别"));
}

// The item pane only shows the stamp: Tab from the list passes over its read-only boxes on its way
// back to the class tree, while a click still focuses a box, so its text can be copied.
TEST_F(StampWindowTest, TabPassesOverTheItemPanesReadOnlyBoxes) {
    // Tab is pressed from the list until the class tree has focus, at most 40 times, noting every
    // read-only box focus lands on. Fewer than 8 Tabs must reach the tree.
    showStampWindow();
    ASSERT_NE(window(), nullptr);
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    click("G_16");
    ListGrid* list = window()->mixList->tdgList;
    ASSERT_GT(list->rowCount(), 0);
    list->setFocus();
    QStringList readOnlyStops;
    int steps = 0;
    for (; steps < 40 && QApplication::focusWidget() != window()->mixNav->treClass; ++steps) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (now->property("readOnly").toBool()) readOnlyStops << now->objectName();
    }
    EXPECT_TRUE(readOnlyStops.isEmpty()) << readOnlyStops.join(QLatin1Char(' ')).toStdString();
    EXPECT_LT(steps, 8) << "Tabs from the list back to the class tree";

    auto* name = window()->mixItem->findChild<QLineEdit*>(QStringLiteral("txtStampName"));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isReadOnly());
    // The name box lives on the item pane's first tab, which must be shown for the click to reach
    // it.
    window()->mixItem->setCurrTab(0);
    QTest::mouseClick(name, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), name);
}
