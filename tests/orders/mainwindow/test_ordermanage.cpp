// The order management windows inside the main window: one per class and independent, the first
// search of this month's orders, the navigator's search face, the list and its tools, the print
// warning on an empty list, the navigator width and the ordering the main window writes at exit.
#include "tests/orders/orderlistbook.h"

#include "app/core/modcommon.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"
#include "app/db/sqltext.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "app/ui/wholedateedit.h"
#include "orders/frmorder.h"
#include "shell/frmmain.h"
#include "tests/mainwindowfixture.h"
#include "tests/until.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

using namespace orderListTest;

namespace {

// The navigator width is set to 4000 twips before the main window opens, so the width test starts
// from a known value.
class OrderWindowTest : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        if (HasFatalFailure()) return;
        gAppStyle().OrderNavWidth = 4000;
        main = testWindows::openMainWindow(1400, 900);
    }
    void TearDown() override {
        testWindows::closeMainWindow(main);
        OrderLists::TearDown();
    }

    frmOrder* window(qint32 orderClass = 1010) const {
        // qobject_cast gives null when the child found under that key is not a frmOrder.
        return qobject_cast<frmOrder*>(main->child(frmOrder::childKey(orderClass)));
    }
    frmOrder* open(qint32 orderClass = 1010) {
        // Any class other than 1010 dispatches the sale command.
        main->dispatch(orderClass == 1010 ? QStringLiteral("miOrderDida") : QStringLiteral("miOrderXsxk"));
        return window(orderClass);
    }
    bool tool(frmOrder* w, const char* key) const { return w->abMain()->toolEnabled(QString::fromLatin1(key)); }
    static QStringList listed(frmOrder* w) {
        auto rows = w->mixList->rows();
        // An empty list when the list has no row set.
        return rows ? numbersOf(*rows) : QStringList();
    }
    static QSet<QString> setOf(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }
    // chkOrderDate_Click is called by hand after setChecked, as a click would run it. Only the
    // dates that are valid are set, so the defaults leave the boxes as they are.
    static void search(frmOrder* w, const QString& keyword, bool byDate, const QDate& begin = {},
                       const QDate& end = {}) {
        OrderNavigator* nav = w->mixNav;
        nav->txtText->setText(keyword);
        nav->chkOrderDate->setChecked(byDate);
        nav->chkOrderDate_Click();
        if (begin.isValid()) nav->dtpOrderDateBegin->setDate(begin);
        if (end.isValid()) nav->dtpOrderDateEnd->setDate(end);
        nav->cmdSearch_Click();
    }
    static void showOrder(frmOrder* w, const QString& orderNo) {
        const QStringList numbers = listed(w);
        // A failed ASSERT here returns only from this helper, not from the test.
        ASSERT_TRUE(numbers.contains(orderNo)) << orderNo.toStdString();
        w->mixList->tdgList->setCurrentRow(int(numbers.indexOf(orderNo)));
    }

    // Records every message box. Tests clear it just before the step they check.
    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

} // namespace

TEST_F(OrderWindowTest, EachClassOpensOnceWithThisMonthsOrdersOfItsClass) {
    frmOrder* purchases = open(1010);
    ASSERT_NE(purchases, nullptr);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main->mdiArea()->subWindowList().first();
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("现款采购管理"));
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(main->abMain->toolChecked(QStringLiteral("miOrderDida")));
    // The first search ran: from the 1st of this month to today, both included, purchases only.
    EXPECT_EQ(setOf(listed(purchases)), setOf({recentPurchase(), firstDayPurchase()}));
    EXPECT_EQ(purchases->mixList->tabMain->tabText(0), QStringLiteral("查询结果(2)"));
    EXPECT_EQ(purchases->mixNav->dtpOrderDateBegin->date(), firstOfMonth());
    EXPECT_EQ(purchases->mixNav->dtpOrderDateEnd->date(), today());
    EXPECT_TRUE(purchases->mixNav->chkOrderDate->isChecked());
    EXPECT_EQ(purchases->mixNav->tabMain->count(), 1);
    EXPECT_EQ(purchases->mixNav->tabMain->tabText(0), QStringLiteral("搜索"));
    EXPECT_EQ(purchases->mixItem->tabMain->tabText(0), QStringLiteral("详细"));
    EXPECT_EQ(purchases->mixItem->lblOrderDate->text(), QStringLiteral("采购日期"));
    // The first row is in the view pane and every item tool works on it.
    EXPECT_EQ(purchases->mixItem->IDCurr, listed(purchases).first());
    for (const char* key : {"miItemNew", "miItemNewCopy", "miItemModify", "miItemDelete", "miItemView"})
        EXPECT_TRUE(tool(purchases, key)) << key;

    // A second class gets its own subwindow rather than reusing the purchase window.
    frmOrder* sales = open(2010);
    ASSERT_NE(sales, nullptr);
    EXPECT_NE(sales, purchases);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(sales->windowTitle().startsWith(QStringLiteral("现款销售")));
    EXPECT_EQ(listed(sales), QStringList{recentSale()});
    EXPECT_EQ(sales->mixItem->lblOrderDate->text(), QStringLiteral("销售日期"));
    // The toolbar check follows the window opened last.
    EXPECT_TRUE(main->abMain->toolChecked(QStringLiteral("miOrderXsxk")));
    EXPECT_FALSE(main->abMain->toolChecked(QStringLiteral("miOrderDida")));

    // A second request brings the open one to the front.
    EXPECT_EQ(open(1010), purchases);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), purchases);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(OrderWindowTest, TheSearchFaceDrivesTheListWhichNeverShowsTheOtherClass) {
    frmOrder* w = open(1010);
    // No keyword and no date condition lists every purchase, including the placeholder, the
    // cancelled one and last month's. No sale is listed.
    search(w, QString(), false);
    EXPECT_EQ(setOf(listed(w)), setOf({kPurchase, kPurchase2, kPlaceholder, kCancelled, recentPurchase(),
                                       firstDayPurchase(), lastMonthPurchase()}));
    // isVisibleTo is taken relative to the navigator, so the check holds whether or not the
    // navigator itself is shown.
    EXPECT_FALSE(w->mixNav->picSearchOrderDate->isVisibleTo(w->mixNav));
    search(w, QStringLiteral("卖出"), false);
    EXPECT_TRUE(listed(w).isEmpty());
    search(w, QStringLiteral("张"), true, QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_TRUE(w->mixNav->picSearchOrderDate->isVisibleTo(w->mixNav));
    EXPECT_EQ(setOf(listed(w)), setOf({kPurchase, kCancelled}));

    // Enter in the keyword box runs the search with the conditions shown.
    w->mixNav->txtText->setText(QStringLiteral("O'Brien"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w->mixNav->txtText, &enter);
    EXPECT_EQ(listed(w), QStringList{kPurchase2});
    // Search with a text leaves the keyword box as it is.
    w->mixNav->Search(QStringLiteral("首批"));
    EXPECT_EQ(w->mixNav->txtText->text(), QStringLiteral("O'Brien"));

    // A wall of text in the box searches without an engine error (a paste of it is refused with a
    // word by the box itself).
    boxes.shown.clear();
    // 20000 '%' characters are set directly rather than pasted. Neither an error box nor a row
    // must come of it.
    search(w, QString(20000, QLatin1Char('%')), false);
    EXPECT_TRUE(listed(w).isEmpty());
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Nothing found: an empty pane and only 新建.
    search(w, QStringLiteral("无此单据"), false);
    EXPECT_EQ(w->mixList->tabMain->tabText(0), QStringLiteral("查询结果(0)"));
    EXPECT_FALSE(w->mixItem->HasRecord);
    EXPECT_TRUE(w->mixItem->IDCurr.isEmpty());
    EXPECT_TRUE(w->mixItem->orderNo().isEmpty());
    EXPECT_TRUE(tool(w, "miItemNew"));
    for (const char* key : {"miItemNewCopy", "miItemModify", "miItemDelete", "miItemView"})
        EXPECT_FALSE(tool(w, key)) << key;
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(OrderWindowTest, SelectingAnOrderShowsItsHeaderAndLinesAndAPlaceholderAsUnsaved) {
    frmOrder* w = open(1010);
    // The January 2024 range lists kPurchase and kPlaceholder.
    search(w, QString(), true, QDate(2024, 1, 1), QDate(2024, 1, 31));
    showOrder(w, kPurchase);
    EXPECT_EQ(w->mixItem->IDCurr, kPurchase);
    EXPECT_EQ(w->mixItem->ContactName(), QStringLiteral("张三"));
    EXPECT_EQ(w->mixItem->tdgList->rowCount(), 3);
    showOrder(w, kPlaceholder);
    EXPECT_EQ(w->mixItem->IDCurr, kPlaceholder);
    EXPECT_EQ(w->mixItem->txtPriceTotal->text(), QStringLiteral("0.00"));
    // The row is looked up again after the selection, because rows follow the sort order.
    const int row = int(listed(w).indexOf(kPlaceholder));
    EXPECT_EQ(w->mixList->tdgList->cellValue(row, QStringLiteral("status_name")).toString(), QStringLiteral("未保存"));
    EXPECT_EQ(w->mixList->tdgList->cellValue(row, QStringLiteral("price_total")).toDouble(), 0.0);
    // 刷新 runs the query again: an order saved meanwhile shows.
    modCommonDB::gConn().execute(
        QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,status) "
                       "VALUES (1010,100001,'DIDA-20240110-0001','2024-01-10','0110')"));
    w->abMain_ToolClick(QStringLiteral("miFind"));
    EXPECT_TRUE(listed(w).contains(QStringLiteral("DIDA-20240110-0001")));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// The sale window is searched for a number that does not exist, leaving its list empty. Each print
// tool must then show exactly one box with the warning.
TEST_F(OrderWindowTest, PrintingAnEmptyListWarnsAndOpensNothing) {
    frmOrder* w = open(2010);
    search(w, QStringLiteral("无此单据"), false);
    for (const char* key : {"miFilePrintPreview", "miFilePrint"}) {
        boxes.shown.clear();
        w->abMain_ToolClick(QString::fromLatin1(key));
        ASSERT_EQ(boxes.shown.size(), 1) << key;
        EXPECT_EQ(boxes.shown.first().text, QStringLiteral("暂无可打印数据!"));
    }
}

TEST_F(OrderWindowTest, TheOrderingIsSharedByBothWindowsAndWrittenAtExit) {
    frmOrder* purchases = open(1010);
    search(purchases, QString(), false);
    // The first search sorts by order number ascending, so kPurchase comes first.
    EXPECT_EQ(listed(purchases).first(), kPurchase); // the smallest number
    OrderNavigator* nav = purchases->mixNav;
    EXPECT_EQ(nav->cboOrderByField->currentText(), QStringLiteral("单号"));
    nav->cboOrderByField->setCurrentText(QStringLiteral("金额"));
    // Index 1 of the sort box is descending, as the ORDER BY ... DESC in the stored-field test
    // shows.
    nav->cboOrderBySort->setCurrentIndex(1);
    // Choosing changes nothing until the list runs.
    EXPECT_EQ(gAppInfo().OrderOrderByField, QStringLiteral("order_no"));
    nav->cmdSearch_Click();
    EXPECT_EQ(listed(purchases).first(), kPurchase); // 120.50, the largest amount
    EXPECT_EQ(gAppInfo().OrderOrderByField, QStringLiteral("price_total"));
    EXPECT_EQ(gAppInfo().OrderOrderBySort, 1);
    // The sale window opens with the ordering the purchase window stored.
    frmOrder* sales = open(2010);
    EXPECT_EQ(sales->mixNav->cboOrderByField->currentText(), QStringLiteral("金额"));
    EXPECT_EQ(sales->mixNav->cboOrderBySort->currentIndex(), 1);

    // saveOnExit writes the settings to the config file. The direction is trimmed before comparing
    // in case the stored value carries spaces.
    main->saveOnExit();
    const QString ini = gAppInfo().ConfigFileName;
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("OrderOrderByField")),
              QStringLiteral("price_total"));
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("OrderOrderBySort")).trimmed(),
              QStringLiteral("1"));
}

TEST_F(OrderWindowTest, AStoredSortFieldWithoutItsColumnOrdersByTheNumberQuietly) {
    gAppInfo().OrderOrderByField = QStringLiteral("no_such_field");
    gAppInfo().OrderOrderBySort = 1;
    frmOrder* w = open(1010);
    // A stored field that no entry carries leaves the field box with nothing chosen. The query
    // falls back to order_no, still in the stored direction.
    EXPECT_EQ(w->mixNav->cboOrderByField->currentIndex(), -1);
    EXPECT_TRUE(w->mixNav->QuerySql().text.endsWith(QStringLiteral(" ORDER BY order_no DESC")));
    search(w, QString(), false);
    QStringList sorted = listed(w);
    // A descending copy of the listed numbers must equal the list itself.
    std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
    EXPECT_EQ(listed(w), sorted);
    EXPECT_EQ(gAppInfo().OrderOrderByField, QStringLiteral("no_such_field"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(OrderWindowTest, TheNavigatorWidthIsKeptInOrderNavWidth) {
    frmOrder* w = open(1010);
    QSplitter* split = w->ceMain;
    // The starting width is the 4000 twips set in SetUp, turned into pixels.
    EXPECT_EQ(split->sizes().first(), twips::toPixels(4000));
    // The navigator gets 260 pixels and the other pane gets the rest.
    split->setSizes({260, split->width() - 260});
    w->abMain_ToolClick(QStringLiteral("miFileExit"));
    // Runs the pending deleteLater, so the closed window is really gone before isChildOpen is
    // asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main->isChildOpen(frmOrder::childKey(1010)));
    EXPECT_EQ(gAppStyle().OrderNavWidth, twips::fromPixels(260));
    // Reopening must give back exactly 260 pixels, so the round trip through twips loses nothing.
    EXPECT_EQ(open(1010)->ceMain->sizes().first(), 260);
}

// The search's 从 and 至, reached by Tab or by Shift+Tab, take a date typed whole whatever part of
// it was current; digits that make no date, or too few of them, are refused with a word and the
// box keeps its date and the focus, never turned into a date nobody typed.
TEST_F(OrderWindowTest, TheSearchDatesTakeADateTypedWholeFromAnyPart) {
    frmOrder* w = open(1010);
    ASSERT_NE(w, nullptr);
    // Focus moves by Tab only inside the active window, so the test waits until the main window is
    // active.
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    OrderNavigator* nav = w->mixNav;
    ASSERT_TRUE(nav->chkOrderDate->isChecked());
    // Keys go to whatever has focus at that moment, so a Tab really moves focus onward.
    const auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    };
    // Into the box by the keys: from the widget before it by Tab, from the one after by Shift+Tab.
    const auto reach = [&](QDateEdit* box, bool backwards) {
        if (backwards) {
            box->setFocus();
            press(Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), box);
            press(Qt::Key_Tab, Qt::ShiftModifier);
        } else {
            (box == nav->dtpOrderDateBegin ? static_cast<QWidget*>(nav->chkOrderDate) : nav->dtpOrderDateBegin)
                ->setFocus();
            press(Qt::Key_Tab);
        }
        ASSERT_EQ(QApplication::focusWidget(), box);
    };
    // Each character goes in as text with no key code, so full-width digits arrive as typed.
    const auto typeDigits = [](QDateEdit* box, const QString& digits) {
        for (QChar c : digits)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    struct Case {
        const char* typed;
        QDate taken; // invalid: refused
        bool thenTab;
    };
    // Refused cases: 20250230 has no 30 February, 20251301 has a month 13, and 202511 is too
    // short. thenTab checks that leaving by Tab neither skips the check nor the take.
    const Case cases[] = {
        {"20250203", QDate(2025, 2, 3), false},
        {"20251130", QDate(2025, 11, 30), true},
        {"２０２４０２２９", QDate(2024, 2, 29), false},
        {"20250230", QDate(), false},
        {"20251301", QDate(), false},
        {"202511", QDate(), true},
        {"2025-03-01", QDate(2025, 3, 1), false},
        {"2025/3/1", QDate(2025, 3, 1), true},
        {"２０２５－０３－０１", QDate(2025, 3, 1), false},
    };
    for (QDateEdit* box : {nav->dtpOrderDateBegin, nav->dtpOrderDateEnd}) {
        for (bool backwards : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(box == nav->dtpOrderDateBegin ? "从 " : "至 ") +
                             (backwards ? "by Shift+Tab " : "by Tab ") + c.typed);
                // The date is reset for every case, so a refusal can be checked against a known
                // date.
                box->setDate(QDate(2026, 12, 15));
                reach(box, backwards);
                boxes.shown.clear();
                const QString typed = QString::fromUtf8(c.typed);
                typeDigits(box, typed);
                if (c.thenTab) press(Qt::Key_Tab);
                if (c.taken.isValid()) {
                    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
                    EXPECT_EQ(box->date(), c.taken);
                    // Focus stays in the box unless the case pressed Tab.
                    EXPECT_EQ(QApplication::focusWidget() == box, !c.thenTab);
                    continue;
                }
                // The expected message is built from the typed digits after width folding, with
                // separators dropped.
                QString ascii;
                for (QChar ch : modCommon::foldWidth(typed))
                    if (ch.isDigit()) ascii += ch;
                EXPECT_EQ(boxes.lastText(), dateBox::notADateMessage(ascii));
                EXPECT_EQ(box->date(), QDate(2026, 12, 15));
                EXPECT_EQ(box->text(), QStringLiteral("2026-12-15"));
                EXPECT_EQ(QApplication::focusWidget(), box);
            }
        }
    }
}

// A part typed on its own in the part that is current (End, 15, Tab: the 15th of the shown month)
// and a date pasted, with or without separators, in any width, are taken; a paste that is no date
// is refused with a word.
TEST_F(OrderWindowTest, TheSearchDatesTakeAPartOnItsOwnAndAPastedDate) {
    frmOrder* w = open(1010);
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    OrderNavigator* nav = w->mixNav;
    ASSERT_TRUE(nav->chkOrderDate->isChecked());
    for (QDateEdit* box : {nav->dtpOrderDateBegin, nav->dtpOrderDateEnd}) {
        SCOPED_TRACE(box == nav->dtpOrderDateBegin ? "从" : "至");
        struct Part {
            Qt::Key to; // the key that makes the part current
            const char* typed;
            QDate taken;
        };
        // End makes the day current and Home makes the year current. Typing 3 into the day of
        // 2026-12-15 gives 2026-12-03, and 2024 into the year gives 2024-12-15.
        const Part parts[] = {{Qt::Key_End, "3", QDate(2026, 12, 3)},
                              {Qt::Key_End, "28", QDate(2026, 12, 28)},
                              {Qt::Key_Home, "2024", QDate(2024, 12, 15)}};
        for (const Part& p : parts) {
            SCOPED_TRACE(p.typed);
            box->setDate(QDate(2026, 12, 15));
            box->setFocus(Qt::TabFocusReason);
            boxes.shown.clear();
            QTest::keyClick(box, p.to);
            QTest::keyClicks(box, QString::fromLatin1(p.typed));
            QTest::keyClick(box, Qt::Key_Tab);
            // The date may be taken a few event turns after the Tab, so the test waits for it.
            EXPECT_TRUE(until([&] { return box->date() == p.taken; })) << box->date().toString().toStdString();
            // Lets pending events run, so a box shown late would still be caught.
            settleTurns();
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        }
        struct Paste {
            const char* text;
            QDate taken; // invalid: refused
        };
        const Paste pastes[] = {{"20250301", QDate(2025, 3, 1)},
                                {" 2025-03-01", QDate(2025, 3, 1)},
                                {"２０２５０３０１", QDate(2025, 3, 1)},
                                {"2025年3月1日", QDate(2025, 3, 1)},
                                {"20250230", QDate()},
                                {"abc", QDate()}};
        for (const Paste& p : pastes) {
            SCOPED_TRACE(p.text);
            box->setDate(QDate(2026, 12, 15));
            box->setFocus(Qt::TabFocusReason);
            boxes.shown.clear();
            // The text is pasted through the clipboard with Ctrl+V, as a user would paste it.
            QGuiApplication::clipboard()->setText(QString::fromUtf8(p.text));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            if (p.taken.isValid()) {
                EXPECT_TRUE(until([&] { return box->date() == p.taken; })) << box->date().toString().toStdString();
                settleTurns();
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            } else {
                // The test waits for the refusal box, then checks that the date stayed 2026-12-15.
                EXPECT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << "the refusal is said";
                EXPECT_EQ(box->date(), QDate(2026, 12, 15));
            }
        }
    }
}
