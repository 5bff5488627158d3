// The keyboard among the main window's child windows, pressed as a user presses it: a window
// opened from the menu or brought to the front takes the keys (its focus is in its list), Tab
// stays inside it, its Ctrl+P prints its own list, Ctrl+F4 closes it, and saving an order never
// brings another window to the front.
#include "tests/orders/orderlistbook.h"

#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "orders/frmorder.h"
#include "orders/frmorderitem.h"
#include "orders/rptorderlist.h"
#include "shell/frmmain.h"
#include "tests/mainwindowfixture.h"
#include "tests/orders/orderkeys.h"
#include "tests/until.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using namespace orderListTest;
using orderKeys::whenOrderWindowOpens;

namespace {

class WindowKeys : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        if (HasFatalFailure()) return;
        report::setPreviewHook([this](const std::shared_ptr<const report::Document>& doc) { printed.append(doc); });
        main = testWindows::openMainWindow(1024, 768);
        QApplication::setActiveWindow(main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
    void TearDown() override {
        report::setPreviewHook({});
        testWindows::closeMainWindow(main);
        OrderLists::TearDown();
    }

    // Opens or brings to the front the child window of a main-window tool, as its menu item does.
    QWidget* show(const char* tool, const QString& key) {
        main->dispatch(QString::fromLatin1(tool));
        EXPECT_TRUE(until([&] { return main->child(key) != nullptr; })) << tool;
        settleTurns(); // the activation and focus the opening posts
        return main->child(key);
    }
    // Every child window the main window keeps, by its tool; the sale window last.
    void openSix() {
        for (const auto& [tool, key] : kWindows)
            show(tool, QString::fromLatin1(key));
    }
    // A key pressed as the user presses it: to the widget with the focus, or to the window when
    // none has it.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* to = focus() ? focus() : main;
        QTest::keyClick(to, Qt::Key(key), modifiers);
        settleTurns(); // what the key posts (a focus move, a window brought up), before the test looks
    }
    static constexpr std::pair<const char*, const char*> kWindows[] = {
        {"miStamp", "frmStamp"},
        {"miContact", "frmContact"},
        {"miQuotationBatchUpdate", "frmQuotationBatchUpdate"},
        {"miStockInit", "frmStockInit"},
        {"miOrderDida", "frmOrder1010"},
        {"miOrderXsxk", "frmOrder2010"},
    };
    QWidget* focus() const { return QApplication::focusWidget(); }
    QMdiSubWindow* active() const { return main->mdiArea()->activeSubWindow(); }
    QWidget* activeWindow() const { return active() ? active()->widget() : nullptr; }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
    QList<std::shared_ptr<const report::Document>> printed;
};

std::string nameOf(const QWidget* w) {
    return w ? w->objectName().toStdString() + " (" + w->metaObject()->className() + ")" : "(none)";
}

} // namespace

// Opened from its menu while the stamp window is open, the purchase window takes the keys: its
// list has the focus, Ctrl+P prints its orders, Tab goes round inside it. So does every child
// window, opened or brought to the front, whichever window was in front before.
TEST_F(WindowKeys, AWindowOpenedOrBroughtToTheFrontTakesTheKeys) {
    show("miStamp", QStringLiteral("frmStamp"));
    auto* purchases = qobject_cast<frmOrder*>(show("miOrderDida", frmOrder::childKey(1010)));
    ASSERT_NE(purchases, nullptr);
    EXPECT_EQ(activeWindow(), purchases);
    EXPECT_EQ(focus(), purchases->mixList->tdgList) << nameOf(focus());

    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first()->definition().title(), QStringLiteral("现款采购"));
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Tab);
        ASSERT_EQ(activeWindow(), purchases) << "Tab " << i + 1 << " went to " << nameOf(activeWindow());
        ASSERT_TRUE(purchases->isAncestorOf(focus())) << "Tab " << i + 1 << ": " << nameOf(focus());
    }

    openSix();
    for (const auto& [tool, key] : kWindows) {
        SCOPED_TRACE(tool);
        QWidget* w = show(tool, QString::fromLatin1(key));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(activeWindow(), w);
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(w->isAncestorOf(focus())) << nameOf(focus());
        EXPECT_TRUE(focus()->isVisible());
    }
}

// With six windows open and the sale window in front, an order changed with Enter and saved with
// Ctrl+S leaves the sale window in front with the keys in its list.
TEST_F(WindowKeys, SavingAnOrderLeavesItsWindowInFront) {
    openSix();
    auto* sales = qobject_cast<frmOrder*>(main->child(frmOrder::childKey(2010)));
    ASSERT_NE(sales, nullptr);
    ASSERT_EQ(activeWindow(), sales);
    sales->mixNav->dtpOrderDateBegin->setDate(QDate(2024, 1, 1));
    sales->mixNav->cmdSearch_Click();
    const QStringList listed = numbersOf(*sales->mixList->rows());
    ASSERT_TRUE(listed.contains(kSale));
    sales->mixList->tdgList->setCurrentRow(int(listed.indexOf(kSale)));
    const QString before = sales->mixItem->orderNo();
    bool opened = false;
    whenOrderWindowOpens([&](frmOrderItem* dialog) {
        opened = true;
        // The window manager activates the dialog, as it activates the main window after it.
        QApplication::setActiveWindow(dialog);
        QWidget* in = dialog->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : dialog;
        QTest::keyClick(in, Qt::Key_S, Qt::ControlModifier);
    });
    press(Qt::Key_Return);
    ASSERT_TRUE(opened);
    // The window manager gives the main window back its activation.
    QApplication::setActiveWindow(main);
    until([&] { return activeWindow() == sales && sales->isAncestorOf(focus()); });
    EXPECT_EQ(boxes.lastText(), QStringLiteral("现款销售单据[%1]保存成功!").arg(kSale));
    EXPECT_EQ(sales->mixItem->orderNo(), before);
    EXPECT_EQ(activeWindow(), sales) << nameOf(activeWindow());
    EXPECT_TRUE(sales->isAncestorOf(focus())) << nameOf(focus());
}

// Ctrl+F4, the key 关闭's tooltip names, closes the window in front, with others open beside it.
TEST_F(WindowKeys, CtrlF4ClosesTheWindowInFront) {
    openSix();
    main->dispatch(QStringLiteral("miWindowTitleV"));
    for (const auto& [tool, key] : kWindows) {
        SCOPED_TRACE(tool);
        QWidget* w = show(tool, QString::fromLatin1(key));
        ASSERT_NE(w, nullptr);
        // A window with a tool bar closes through its 关闭, whose tooltip names the key.
        auto* bar = w->findChild<ActionBar*>();
        const bool hasClose = bar && bar->hasTool(QStringLiteral("miFileExit"));
        bool closeRan = false;
        if (hasClose) {
            EXPECT_TRUE(bar->toolActions(QStringLiteral("miFileExit"))
                            .first()
                            ->toolTip()
                            .endsWith(QStringLiteral("(Ctrl+F4)")));
            QObject::connect(bar, &ActionBar::toolClick, [&closeRan](const QString& k) {
                if (k == QLatin1String("miFileExit")) closeRan = true;
            });
        }
        press(Qt::Key_F4, Qt::ControlModifier);
        EXPECT_FALSE(main->isChildOpen(QString::fromLatin1(key)));
        EXPECT_EQ(closeRan, hasClose);
    }
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

// A window brought back to the front gives the keys to the widget that had them when it was
// left, however it came back (Ctrl+Tab, the 窗口 menu, the window in front closed) and wherever
// in the window the focus was: the order list, or a stop further on.
TEST_F(WindowKeys, AWindowBroughtBackKeepsTheFocusWhereItWasLeft) {
    show("miStamp", QStringLiteral("frmStamp"));
    auto* purchases = qobject_cast<frmOrder*>(show("miOrderDida", frmOrder::childKey(1010)));
    ASSERT_NE(purchases, nullptr);
    auto* windows = main->findChild<QMenu*>(QStringLiteral("mnuWindow"));
    ASSERT_NE(windows, nullptr);
    // The 窗口 menu's entry of the window, as Alt+W and its number choose it.
    auto fromMenu = [&](QWidget* window) {
        emit windows->aboutToShow();
        for (QAction* a : windows->actions())
            if (a->text().endsWith(window->windowTitle()) && a->text().startsWith(QLatin1Char('&'))) a->trigger();
        until([&] { return activeWindow() == window; });
        settleTurns(); // the focus the window's return posts
    };
    QWidget* stamps = nullptr;
    struct Way {
        const char* name;
        std::function<void()> away, back;
    };
    // Closing the stamp window, the one other window open, brings the order window back.
    const Way ways[] = {
        {"Ctrl+Tab", [&] { press(Qt::Key_Tab, Qt::ControlModifier); },
         [&] { press(Qt::Key_Tab, Qt::ControlModifier); }},
        {"the 窗口 menu", [&] { fromMenu(stamps); }, [&] { fromMenu(purchases); }},
        {"the window in front closed", [&] { show("miStamp", QStringLiteral("frmStamp")); },
         [&] { press(Qt::Key_F4, Qt::ControlModifier); }},
    };
    for (int stop = 0; stop < 3; ++stop) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", stop " + std::to_string(stop));
            stamps = show("miStamp", QStringLiteral("frmStamp"));
            show("miOrderDida", frmOrder::childKey(1010));
            purchases->mixList->tdgList->setFocus();
            for (int i = 0; i < stop; ++i)
                press(Qt::Key_Tab);
            QWidget* left = focus();
            ASSERT_TRUE(purchases->isAncestorOf(left)) << nameOf(left);
            for (int round = 0; round < 3; ++round) {
                way.away();
                ASSERT_NE(activeWindow(), purchases);
                way.back();
                ASSERT_EQ(activeWindow(), purchases) << "round " << round;
                EXPECT_EQ(focus(), left) << "round " << round << ": " << nameOf(focus());
            }
            // Del acts in the list the focus came back to.
            if (stop == 0) {
                EXPECT_EQ(focus(), purchases->mixList->tdgList);
            }
        }
    }
}

// A click into a window behind, side by side with the one in front, brings it to the front with
// the keys where the click went (the list), not where the focus was when the window was left: the
// keys typed next go to the list clicked, not to another part of the window.
TEST_F(WindowKeys, AClickIntoAWindowBehindGivesTheKeysWhereItClicked) {
    auto* stamps = show("miStamp", QStringLiteral("frmStamp"));
    auto* purchases = qobject_cast<frmOrder*>(show("miOrderDida", frmOrder::childKey(1010)));
    ASSERT_NE(purchases, nullptr);
    ASSERT_NE(stamps, nullptr);
    main->mdiArea()->tileSubWindows();
    settleTurns(); // the tiling's layout
    purchases->mixList->tdgList->setFocus();
    press(Qt::Key_Tab);
    QWidget* left = focus();
    ASSERT_TRUE(purchases->isAncestorOf(left)) << nameOf(left);
    ASSERT_NE(left, purchases->mixList->tdgList);
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(activeWindow(), stamps);

    QWidget* list = purchases->mixList->tdgList;
    auto* view = qobject_cast<QAbstractScrollArea*>(list);
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    // Brought to the front, the window settles where its keys are by a call it queued then: the
    // keys pressed next find it settled, as keys a user presses do.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(until([&] { return activeWindow() == purchases && focus() == list; }));
    EXPECT_EQ(activeWindow(), purchases);
    EXPECT_EQ(focus(), list) << nameOf(focus());
    // Brought back by the keys afterwards, the window keeps the list the user clicked.
    press(Qt::Key_Tab, Qt::ControlModifier);
    press(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(activeWindow(), purchases);
    EXPECT_EQ(focus(), list) << nameOf(focus());
}

// Ctrl+Tab pressed in a modal dialog a child window opened switches no window behind it: the
// area's active window stays, the dialog keeps the keys, and its pages turn instead.
TEST_F(WindowKeys, CtrlTabInAModalDialogLeavesTheWindowsBehindIt) {
    show("miStamp", QStringLiteral("frmStamp"));
    auto* purchases = qobject_cast<frmOrder*>(show("miOrderDida", frmOrder::childKey(1010)));
    ASSERT_NE(purchases, nullptr);
    QDialog dialog(purchases);
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = new QTabWidget(&dialog);
    for (const char* page : {"一", "二"})
        tabs->addTab(new QLineEdit, QString::fromUtf8(page));
    layout->addWidget(tabs);
    dialog.setModal(true);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    tabs->currentWidget()->setFocus();
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_TRUE(until([&] { return tabs->currentIndex() == (i + 1) % 2; }));
        EXPECT_EQ(activeWindow(), purchases) << "Ctrl+Tab " << i + 1 << " switched to " << nameOf(activeWindow());
        EXPECT_EQ(tabs->currentIndex(), (i + 1) % 2);
        EXPECT_TRUE(dialog.isAncestorOf(focus())) << nameOf(focus());
    }
}

// Each record dialog, closed each way (Esc, 取消, Esc then No to the question, its close box), leaves
// the program with an active window that has the keys: the window that opened it.
TEST_F(WindowKeys, ClosingADialogGivesTheKeysBackToItsOpener) {
    auto* purchases = qobject_cast<frmOrder*>(show("miOrderDida", frmOrder::childKey(1010)));
    ASSERT_NE(purchases, nullptr);
    struct Way {
        const char* name;
        bool changed;
        std::function<void(frmOrderItem*)> close;
    };
    const Way ways[] = {
        {"Esc", false,
         [](frmOrderItem* d) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
         }},
        {"取消", false, [](frmOrderItem* d) { d->abMain_ToolClick(QStringLiteral("miItemCancel")); }},
        {"Esc, then No", true,
         [this](frmOrderItem* d) {
             boxes.answer(Msg::Answer::No);
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
         }},
        {"the close box", false, [](frmOrderItem* d) { d->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        purchases->mixList->tdgList->setFocus();
        bool opened = false;
        whenOrderWindowOpens([&](frmOrderItem* dialog) {
            opened = true;
            QApplication::setActiveWindow(dialog);
            if (way.changed) orderKeys::type(dialog->txtRemark, QStringLiteral("改"));
            way.close(dialog);
        });
        press(Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(opened);
        // The opener gets the keys back once the focus has settled, a turn after the dialog closed.
        EXPECT_TRUE(until([&] { return QApplication::activeWindow() == main && purchases->isAncestorOf(focus()); }));
        ASSERT_NE(QApplication::activeWindow(), nullptr);
        EXPECT_EQ(QApplication::activeWindow(), main);
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(purchases->isAncestorOf(focus())) << nameOf(focus());
    }
}

// Every tab page of every child window is reached by the keys alone: Tab from the window's start
// reaches each tab bar that shows, Ctrl+PageDown turns through all its pages and round, and
// Ctrl+PageUp back; Tab then leads into the page shown.
TEST_F(WindowKeys, EveryTabPageOfEveryWindowIsReachedByKeys) {
    openSix();
    for (const auto& [tool, key] : kWindows) {
        SCOPED_TRACE(tool);
        QWidget* w = show(tool, QString::fromLatin1(key));
        ASSERT_NE(w, nullptr);
        const QList<QTabWidget*> all = w->findChildren<QTabWidget*>();
        int reached = 0;
        for (QTabWidget* tabs : all) {
            if (!tabs->isVisible() || tabs->count() < 2) continue;
            SCOPED_TRACE(tabs->tabText(0).toStdString() + "…");
            bool there = false;
            for (int i = 0; i < 80 && !there; ++i) {
                press(Qt::Key_Tab);
                there = focus() == tabs->tabBar();
            }
            ASSERT_TRUE(there) << "Tab never reached the tab bar";
            ++reached;
            const int first = tabs->currentIndex();
            QList<int> seen{first};
            for (int i = 1; i < tabs->count(); ++i) {
                press(Qt::Key_PageDown, Qt::ControlModifier);
                seen << tabs->currentIndex();
                EXPECT_EQ(focus(), tabs->tabBar());
                EXPECT_EQ(activeWindow(), w);
            }
            EXPECT_EQ(QSet<int>(seen.begin(), seen.end()).size(), tabs->count()) << "not every page was shown";
            press(Qt::Key_PageDown, Qt::ControlModifier);
            EXPECT_EQ(tabs->currentIndex(), first) << "not round to the first";
            press(Qt::Key_PageUp, Qt::ControlModifier);
            EXPECT_EQ(tabs->currentIndex(), seen.last());
            press(Qt::Key_PageDown, Qt::ControlModifier);
            press(Qt::Key_Tab);
            EXPECT_TRUE(w->isAncestorOf(focus())) << nameOf(focus());
        }
        // The stamp and contact windows have pages in their navigator, list and item pane.
        if (QString::fromLatin1(key) == QLatin1String("frmStamp") ||
            QString::fromLatin1(key) == QLatin1String("frmContact")) {
            EXPECT_GE(reached, 2);
        }
    }
}
