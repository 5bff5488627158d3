// Every question before a delete opens on 取消: the program's own boxes, answered by Enter as a
// user who pressed Del and then Enter answers them, over the real windows. Nothing is deleted.
#include "tests/orders/orderlistbook.h"

#include "app/core/clslangchs.h"
#include "app/ui/actionbar.h"
#include "app/ui/commonkeys.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "orders/frmorder.h"
#include "orders/frmorderitem.h"
#include "shell/frmmain.h"
#include "stamps/frmquotation.h"
#include "stamps/frmstamp.h"
#include "tests/enteranswers.h"
#include "tests/mainwindowfixture.h"
#include "tests/until.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

using namespace orderListTest;

namespace {

// Each test gets common keys installed and a main window of 1400 by 900. The window is closed in
// TearDown before the base fixture's own teardown runs.
class DeleteQuestions : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        // If the base setup failed fatally, no window is opened; gtest still calls TearDown with
        // main left null.
        if (HasFatalFailure()) return;
        commonKeys::install();
        main = testWindows::openMainWindow(1400, 900);
    }
    void TearDown() override {
        testWindows::closeMainWindow(main);
        OrderLists::TearDown();
    }
    // Everything a delete of these windows could take.
    static QString records() {
        // The six counts are joined with '|', so a change in any one table changes the whole
        // string, for example "5|7|12|3|2|4" becoming "5|6|12|3|2|4". Comparing the string before
        // and after a case shows whether anything was deleted.
        return conn()
            .scalar(QStringLiteral("SELECT (SELECT count(*) FROM tStamp)||'|'||(SELECT count(*) FROM tOrder)||'|'||"
                                   "(SELECT count(*) FROM tOrderWare)||'|'||(SELECT count(*) FROM tStampClass)||'|'||"
                                   "(SELECT count(*) FROM tQuotation)||'|'||(SELECT count(*) FROM tContact)"))
            .toString();
    }
    // Del pressed where the window has the keys, as the user presses it.
    static void pressDel(QWidget* list) {
        // The list's window is made active before the key goes in, because shortcuts bound to a
        // window only react while that window is active, as they would for a real press.
        QApplication::setActiveWindow(list->window());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
    }

    // Null until SetUp opens the window.
    frmMain* main = nullptr;
};

} // namespace

TEST_F(DeleteQuestions, EveryDeleteQuestionOpensOnCancel) {
    // Adds a quotation set besides the current one, so the 行情 case has a set it is allowed to ask
    // about.
    conn().execute(QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date,remark,active_status) "
                                  "VALUES (100001,'2020-01','',0)"));
    // Each case has a label for the trace, the question text it expects, and the steps that bring
    // that question up. A %1 in the text stands for the part the box fills in.
    const struct {
        const char* what;
        QString question;
        std::function<void()> ask;
    } cases[] = {
        {"邮品（Del）", gLang().Q_ITEM_DELETE_CONFIRM,
         [this] {
             main->dispatch(QStringLiteral("miStamp"));
             auto* w = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
             ASSERT_NE(w, nullptr);
             w->mixNav->setCurrTab(0);
             // The "A_all" class node is chosen so that the list shows rows from every class.
             w->mixNav->treClass->setCurrentItem(navTree::find(w->mixNav->treClass, QStringLiteral("A_all")));
             ASSERT_TRUE(until([w] { return w->mixList->tdgList->rowCount() > 0; }))
                 << "the list's rows arrive from the background read";
             w->mixList->tdgList->setCurrentRow(0);
             pressDel(w->mixList->tdgList);
         }},
        {"邮品类别", gLang().Q_CLASS_DELETE_CONFIRM,
         [this] {
             // Reuses the stamp window that the previous case opened, so this case must stay after
             // the first one.
             auto* w = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
             ASSERT_NE(w, nullptr);
             QTreeWidget* tree = w->mixNav->treClass;
             QTreeWidgetItem* node = nullptr;
             // The loop condition also checks node, so the walk stops at the first node whose key
             // starts with 'G'.
             for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
                 if (navTree::key(*it).startsWith(QLatin1Char('G'))) node = *it;
             ASSERT_NE(node, nullptr);
             tree->setCurrentItem(node);
             w->mixNav->ClassDelete();
         }},
        {"单据（Del）", gLang().Q_ITEM_DELETE_CONFIRM,
         [this] {
             main->dispatch(QStringLiteral("miOrderDida"));
             auto* w = qobject_cast<frmOrder*>(main->child(frmOrder::childKey(1010)));
             ASSERT_NE(w, nullptr);
             // With the date condition off, the search covers all dates, so kPurchase is listed
             // whatever its date.
             w->mixNav->chkOrderDate->setChecked(false);
             w->mixNav->cmdSearch_Click();
             const QStringList numbers = numbersOf(*w->mixList->rows());
             ASSERT_TRUE(numbers.contains(kPurchase));
             // The row is found through the listed numbers because the list's order depends on the
             // stored sorting.
             w->mixList->tdgList->setCurrentRow(int(numbers.indexOf(kPurchase)));
             pressDel(w->mixList->tdgList);
         }},
        {"单据明细（Del）", QStringLiteral("确认删除明细中的\"%1\"吗?"),
         [] {
             // The detail window is built on the stack for class 1010 in Modify mode on kPurchase.
             // A failed ASSERT leaves only this lambda, and the loop below still checks whatever
             // boxes were shown.
             frmOrderItem w;
             ASSERT_TRUE(w.Init(1010, ActionMode::Modify, kPurchase));
             w.show();
             ASSERT_GT(w.tdgList->rowCount(), 0);
             w.tdgList->setCurrentRow(0);
             pressDel(w.tdgList);
             w.hide();
         }},
        {"行情", gLang().Q_ITEM_DELETE_CONFIRM,
         [] {
             // Each set the window lets go is asked about: the current one is refused first.
             frmQuotation w;
             w.show();
             const int sets = w.tdgList->rowCount();
             // The loop stops once every set has been tried, or as soon as the row count changes,
             // which would mean a set really went. With every box answered Cancel, the count stays
             // the same.
             for (int r = 0; r < sets && w.tdgList->rowCount() == sets; ++r) {
                 w.tdgList->setCurrentRow(r);
                 w.itemDelete();
             }
             w.hide();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh collector for each case, so answers.shown holds only the boxes this case brought
        // up.
        EnterAnswers answers;
        const QString before = records();
        c.ask();
        QStringList asked;
        bool onCancel = false;
        for (const EnterAnswers::Box& box : answers.shown) {
            asked << box.text;
            // For a text with %1, only the part before it must match. For "确认删除明细中的\"%1\"吗?", that
            // is 确认删除明细中的\". Any other text must match in full.
            const bool question = c.question.contains(QStringLiteral("%1"))
                                      ? box.text.startsWith(c.question.section(QStringLiteral("%1"), 0, 0))
                                      : box.text == c.question;
            if (!question) continue;
            // At least one box must match. Every matching box must offer OK/Cancel with Cancel as
            // the default, and must have been answered Cancel.
            onCancel = true;
            EXPECT_EQ(box.buttons, Msg::Buttons::OkCancelDefaultCancel);
            EXPECT_EQ(box.answer, Msg::Answer::Cancel);
        }
        // On failure, every text that was shown is listed, so a reworded question can be seen.
        EXPECT_TRUE(onCancel) << asked.join(QStringLiteral(" / ")).toStdString();
        EXPECT_EQ(records(), before);
    }
}
