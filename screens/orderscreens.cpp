// Pictures of the purchase and the sale management window inside the main window, with orders
// listed and one shown in the view pane, for a person to look at. Runs only when
// QV_SCREENSHOT_DIR names a folder; under a real display ("-platform xcb" on Xvfb) it also takes
// the whole screen.
#include "tests/orders/orderlistbook.h"
#include "tests/screenshots.h"

#include "app/ui/listgrid.h"
#include "orders/frmorder.h"
#include "shell/frmmain.h"
#include "tests/mainwindowfixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>

using namespace orderListTest;

namespace {

class OrderScreens : public screenshots::Shots<OrderLists> {
protected:
    ScriptedMessages boxes;
};

} // namespace

TEST_F(OrderScreens, PurchaseAndSaleWindowsWithAnOrderInTheViewPane) {
    frmMain* main = testWindows::openMainWindow(1400, 860);
    struct Shot {
        qint32 orderClass;
        const char* tool;
        QString orderNo;
        const char* name;
    };
    for (const Shot& s :
         {Shot{1010, "miOrderDida", kPurchase, "orders-purchase"}, Shot{2010, "miOrderXsxk", kSale, "orders-sale"}}) {
        main->dispatch(QString::fromLatin1(s.tool));
        auto* w = qobject_cast<frmOrder*>(main->child(frmOrder::childKey(s.orderClass)));
        ASSERT_NE(w, nullptr);
        // The purchase window with every date, the sale window with its date range shown.
        if (s.orderClass == 1010) {
            w->mixNav->chkOrderDate->setChecked(false);
            w->mixNav->chkOrderDate_Click();
        } else {
            w->mixNav->dtpOrderDateBegin->setDate(QDate(2024, 1, 1));
        }
        w->mixNav->cmdSearch_Click();
        const QStringList numbers = numbersOf(*w->mixList->rows());
        w->mixList->tdgList->setCurrentRow(int(numbers.indexOf(s.orderNo)));
        ASSERT_EQ(w->mixItem->orderNo(), s.orderNo);
        EXPECT_TRUE(screenshots::shoot(main, m_folder, QString::fromLatin1(s.name)));
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    testWindows::closeMainWindow(main);
}
