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

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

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
        QCoreApplication::processEvents();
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
        QCoreApplication::processEvents();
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
    QCoreApplication::processEvents();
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
