// Deleting orders from the order management window on a real data file: a saved purchase gives
// its copies back, a saved sale takes them back, a placeholder goes without touching holdings, a
// cancelled or vanished order is refused without a question, a delete that would take a holding
// below 0 is refused, and a failure in the middle of a delete leaves every stamp and the order as
// they were. 修改, 类似新建 and 查看 open the order window; after it saved an order the list stands on it.
#include "tests/orders/orderlistbook.h"

#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/db/datafilekeys.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "orders/frmorder.h"
#include "orders/frmorderitem.h"
#include "shell/frmmain.h"
#include "tests/mainwindowfixture.h"
#include "tests/orders/orderkeys.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QTabWidget>

using namespace orderListTest;
using orderKeys::whenOrderWindowOpens;

namespace {

using Held = std::pair<qint64, qint64>;

class OrderDeleteTest : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        if (HasFatalFailure()) return;
        main = testWindows::openMainWindow(1400, 900);
    }
    void TearDown() override {
        testWindows::closeMainWindow(main);
        OrderLists::TearDown();
    }

    // The window of the class listing every order of January 2024, standing on orderNo.
    frmOrder* standOn(qint32 orderClass, const QString& orderNo) {
        main->dispatch(orderClass == 1010 ? QStringLiteral("miOrderDida") : QStringLiteral("miOrderXsxk"));
        auto* w = qobject_cast<frmOrder*>(main->child(frmOrder::childKey(orderClass)));
        if (!w) return nullptr;
        w->mixNav->dtpOrderDateBegin->setDate(QDate(2024, 1, 1));
        w->mixNav->dtpOrderDateEnd->setDate(QDate(2024, 1, 31));
        w->mixNav->cmdSearch_Click();
        const QStringList numbers = listed(w);
        if (numbers.contains(orderNo)) w->mixList->tdgList->setCurrentRow(int(numbers.indexOf(orderNo)));
        return w;
    }
    static QStringList listed(frmOrder* w) {
        auto rows = w->mixList->rows();
        return rows ? numbersOf(*rows) : QStringList();
    }
    static QList<Held> stock() { return {held(5001), held(5002), held(5003)}; }
    void expectNothingChanged(const QList<Held>& before, const QString& orderNo, qint64 lines) {
        EXPECT_EQ(stock(), before);
        EXPECT_TRUE(orderExists(orderNo));
        EXPECT_EQ(lineCount(orderNo), lines);
    }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

} // namespace

TEST_F(OrderDeleteTest, ASavedPurchaseGivesItsCopiesBackASaleTakesThemBack) {
    struct Case {
        qint32 orderClass;
        QString orderNo;
        QList<Held> after; // 5001, 5002, 5003
    };
    // Purchase lines 5001 3+2 mint 0+1 used, 5002 1 mint 2 used; sale lines 5001 1 mint, 5003 1 used.
    const QList<Case> cases = {
        {1010, kPurchase, {{5, 3}, {5, 4}, {2, 1}}},
        {2010, kSale, {{11, 4}, {6, 6}, {2, 2}}},
        {1010, kPlaceholder, {{10, 4}, {6, 6}, {2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orderNo.toStdString());
        conn().execute(QStringLiteral("UPDATE tStamp SET count_new=10, count_cancel=4 WHERE stamp_id=5001"));
        conn().execute(QStringLiteral("UPDATE tStamp SET count_new=6, count_cancel=6 WHERE stamp_id=5002"));
        conn().execute(QStringLiteral("UPDATE tStamp SET count_new=2, count_cancel=1 WHERE stamp_id=5003"));
        frmOrder* w = standOn(c.orderClass, c.orderNo);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->mixItem->orderNo(), c.orderNo);
        const int before = w->mixList->RecordCount();
        boxes.shown.clear();
        w->abMain_ToolClick(QStringLiteral("miItemDelete"));
        ASSERT_EQ(boxes.shown.size(), 1) << boxes.lastText().toStdString();
        EXPECT_EQ(boxes.shown.first().text, gLang().Q_ITEM_DELETE_CONFIRM);
        EXPECT_EQ(boxes.shown.first().buttons, Msg::Buttons::OkCancelDefaultCancel);
        EXPECT_EQ(stock(), c.after);
        EXPECT_FALSE(orderExists(c.orderNo));
        EXPECT_EQ(lineCount(c.orderNo), 0);
        // The list is read again and the pane follows its new current row.
        EXPECT_EQ(w->mixList->RecordCount(), before - 1);
        EXPECT_FALSE(listed(w).contains(c.orderNo));
        if (listed(w).isEmpty())
            EXPECT_TRUE(w->mixItem->IDCurr.isEmpty());
        else
            EXPECT_TRUE(listed(w).contains(w->mixItem->IDCurr));
        EXPECT_NE(w->mixItem->orderNo(), c.orderNo);
    }
}

TEST_F(OrderDeleteTest, RefusalsAskNothingFirstAndChangeNothing) {
    const QList<Held> before = stock();
    // Cancelled: refused without the question.
    frmOrder* w = standOn(1010, kCancelled);
    w->abMain_ToolClick(QStringLiteral("miItemDelete"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("不能删除已取消的单据!"));
    EXPECT_EQ(boxes.shown.first().icon, Msg::Icon::Warning);
    expectNothingChanged(before, kCancelled, 1);

    // Deleted meanwhile by another program on the same file, which this one hears nothing of (a
    // delete through its own connection is followed by the list): not found.
    boxes.shown.clear();
    w->mixList->tdgList->setCurrentRow(int(listed(w).indexOf(kPurchase2)));
    {
        db::Connection other;
        other.open(gAppInfo().MainDataFile, db::currentFormatPassword(), 5000);
        other.execute(QStringLiteral("DELETE FROM tOrder WHERE order_no=?"), {kPurchase2});
    }
    w->abMain_ToolClick(QStringLiteral("miItemDelete"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("找不到单据!"));

    // A status the program does not know is not deleted without its reversal.
    boxes.shown.clear();
    conn().execute(QStringLiteral("UPDATE tOrder SET status='0199' WHERE order_no=?"), {kPurchase});
    w->mixList->tdgList->setCurrentRow(int(listed(w).indexOf(kPurchase)));
    w->abMain_ToolClick(QStringLiteral("miItemDelete"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_NE(boxes.shown.first().text, gLang().Q_ITEM_DELETE_CONFIRM);
    expectNothingChanged(before, kPurchase, 3);

    // Cancel at the question.
    boxes.shown.clear();
    conn().execute(QStringLiteral("UPDATE tOrder SET status='0110' WHERE order_no=?"), {kPurchase});
    boxes.answer(Msg::Answer::Cancel);
    w->abMain_ToolClick(QStringLiteral("miItemDelete"));
    ASSERT_EQ(boxes.shown.size(), 1);
    expectNothingChanged(before, kPurchase, 3);
}

TEST_F(OrderDeleteTest, APurchaseWhoseCopiesWereSoldIsRefusedWithTheStampAndCounts) {
    // Only 2 mint copies of 5002 are left: giving back 1 is fine, but none of 5001's 5 are.
    conn().execute(QStringLiteral("UPDATE tStamp SET count_new=4, count_cancel=4 WHERE stamp_id=5001"));
    const QList<Held> before = stock();
    frmOrder* w = standOn(1010, kPurchase);
    w->abMain_ToolClick(QStringLiteral("miItemDelete"));
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown.last().text.contains(QStringLiteral("纪1"))) << boxes.lastText().toStdString();
    expectNothingChanged(before, kPurchase, 3);
}

TEST_F(OrderDeleteTest, AFailureInTheMiddleOfADeleteLeavesEveryStampAndTheOrder) {
    struct Fault {
        const char* name;
        const char* trigger;
    };
    const QList<Fault> faults = {
        {"second stamp refused", "CREATE TEMP TRIGGER fault BEFORE UPDATE ON tStamp WHEN OLD.stamp_id=5002 "
                                 "BEGIN SELECT RAISE(ABORT, 'forced stamp failure'); END"},
        {"header delete refused", "CREATE TEMP TRIGGER fault BEFORE DELETE ON tOrder "
                                  "BEGIN SELECT RAISE(ABORT, 'forced delete failure'); END"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        conn().execute(QString::fromLatin1(f.trigger));
        const QList<Held> before = stock();
        frmOrder* w = standOn(1010, kPurchase);
        boxes.shown.clear();
        w->abMain_ToolClick(QStringLiteral("miItemDelete"));
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_TRUE(boxes.shown.last().text.contains(QStringLiteral("forced"))) << boxes.lastText().toStdString();
        expectNothingChanged(before, kPurchase, 3);
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(w->mixItem->orderNo(), kPurchase);
        conn().execute(QStringLiteral("DROP TRIGGER fault"));
    }
}

TEST_F(OrderDeleteTest, DeletingTheLastListedOrderLeavesAnEmptyListAndOnlyNew) {
    frmOrder* w = standOn(2010, kSale);
    ASSERT_EQ(listed(w), QStringList{kSale});
    w->abMain_ToolClick(QStringLiteral("miItemDelete"));
    EXPECT_TRUE(listed(w).isEmpty());
    EXPECT_EQ(w->mixList->tabMain->tabText(0), QStringLiteral("查询结果(0)"));
    EXPECT_FALSE(w->mixItem->HasRecord);
    EXPECT_TRUE(w->mixItem->orderNo().isEmpty());
    EXPECT_TRUE(w->abMain()->toolEnabled(QStringLiteral("miItemNew")));
    for (const char* key : {"miItemNewCopy", "miItemModify", "miItemDelete", "miItemView"})
        EXPECT_FALSE(w->abMain()->toolEnabled(QString::fromLatin1(key))) << key;
}

// 新建 opens the order window as the tool bar does; once it saved the order, the list reads again
// and stands on it, and the pane shows it with its contact's name.
TEST_F(OrderDeleteTest, AfterASaveTheListStandsOnTheSavedOrder) {
    frmOrder* w = standOn(1010, kPurchase);
    w->mixNav->dtpOrderDateEnd->setDate(today());
    w->mixNav->cmdSearch_Click();
    std::optional<QString> saved;
    whenOrderWindowOpens([&](frmOrderItem* dialog) {
        orderKeys::type(dialog->txtContactId, QStringLiteral("O'Brien"));
        orderKeys::enter(dialog->txtContactId);
        orderKeys::addLine(dialog, QStringLiteral("T46"), QStringLiteral("1.00"), QStringLiteral("1"),
                           QStringLiteral("0.00"), QStringLiteral("0"));
        if (dialog->ItemSave()) saved = dialog->lastSaved();
    });
    w->abMain_ToolClick(QStringLiteral("miItemNew"));
    ASSERT_TRUE(saved.has_value()) << boxes.lastText().toStdString();
    ASSERT_TRUE(listed(w).contains(*saved));
    EXPECT_EQ(w->mixList->tdgList->currentRow(), int(listed(w).indexOf(*saved)));
    EXPECT_EQ(w->mixItem->orderNo(), *saved);
    EXPECT_EQ(w->mixItem->ContactName(), QStringLiteral("O'Brien"));
}

TEST_F(OrderDeleteTest, ModifyOpensTheOrderWindowAndTheListShowsTheSavedOrder) {
    frmOrder* w = standOn(1010, kPurchase);
    ASSERT_EQ(w->mixItem->REMARK(), QStringLiteral("首批"));
    const QList<Held> before = stock();
    bool saved = false;
    ActionMode mode = ActionMode::Idle;
    QString shownNo;
    whenOrderWindowOpens([&](frmOrderItem* dialog) {
        mode = dialog->actionMode();
        shownNo = dialog->txtOrderNo->text();
        dialog->txtRemark->setText(QStringLiteral("改过的备注"));
        saved = dialog->ItemSave();
        dialog->close();
    });
    w->abMain_ToolClick(QStringLiteral("miItemModify"));
    EXPECT_EQ(mode, ActionMode::Modify);
    EXPECT_EQ(shownNo, kPurchase);
    ASSERT_TRUE(saved) << boxes.lastText().toStdString();
    EXPECT_EQ(stock(), before); // the same lines: no holdings change
    // The list was read again and stands on the saved order, whose new remark the pane shows.
    EXPECT_EQ(w->mixItem->orderNo(), kPurchase);
    EXPECT_EQ(w->mixItem->REMARK(), QStringLiteral("改过的备注"));
    const int row = w->mixList->tdgList->currentRow();
    EXPECT_EQ(w->mixList->tdgList->cellValue(row, QStringLiteral("remark")).toString(), QStringLiteral("改过的备注"));

    // 查看 saves nothing and leaves the list as it stands.
    w->mixList->tdgList->setCurrentRow(int(listed(w).indexOf(kPurchase2)));
    whenOrderWindowOpens([&](frmOrderItem* dialog) {
        mode = dialog->actionMode();
        shownNo = dialog->txtOrderNo->text();
        dialog->close();
    });
    w->abMain_ToolClick(QStringLiteral("miItemView"));
    EXPECT_EQ(mode, ActionMode::View);
    EXPECT_EQ(shownNo, kPurchase2);
    EXPECT_EQ(w->mixItem->orderNo(), kPurchase2);
}

TEST_F(OrderDeleteTest, ACopySavedInTheOrderWindowIsListedAndStoodOn) {
    frmOrder* w = standOn(1010, kPurchase);
    w->mixNav->dtpOrderDateEnd->setDate(today());
    w->mixNav->cmdSearch_Click();
    w->mixList->tdgList->setCurrentRow(int(listed(w).indexOf(kPurchase)));
    ASSERT_EQ(w->mixItem->orderNo(), kPurchase);
    const int before = w->mixList->RecordCount();
    std::optional<QString> saved;
    whenOrderWindowOpens([&](frmOrderItem* dialog) {
        if (dialog->ItemSave()) saved = dialog->lastSaved();
        dialog->close();
    });
    w->abMain_ToolClick(QStringLiteral("miItemNewCopy"));
    ASSERT_TRUE(saved.has_value()) << boxes.lastText().toStdString();
    EXPECT_NE(*saved, kPurchase);
    EXPECT_EQ(w->mixList->RecordCount(), before + 1);
    EXPECT_EQ(w->mixItem->orderNo(), *saved);
    EXPECT_EQ(w->mixItem->tdgList->rowCount(), 3);
    EXPECT_EQ(numbersOf(*w->mixList->rows()).at(w->mixList->tdgList->currentRow()), *saved);
}
