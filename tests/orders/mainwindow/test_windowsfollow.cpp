// Several windows open at once over one data file, driven through their tools as a user drives
// them: what one window writes (an order saved or deleted, an opening count, a price, a class
// deleted) every other open window shows, an opening count typed in one window never overwrites
// what an order moved meanwhile, and what is still typed in an editor when a tool saves or a
// window closes reaches the file.
#include "tests/orders/orderlistbook.h"

#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/globals.h"
#include "app/db/datafilekeys.h"
#include "app/db/holdings.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "classes/core/modclass.h"
#include "classes/frmbaseinfo.h"
#include "classes/frmclass.h"
#include "classes/navtrees.h"
#include "contacts/contactnavigator.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactselect.h"
#include "maintenance/core/databackup.h"
#include "maintenance/frmadmin.h"
#include "maintenance/frmdatarestore.h"
#include "maintenance/frmupgrade.h"
#include "orders/frmorder.h"
#include "orders/frmorderitem.h"
#include "shell/frmmain.h"
#include "stamps/core/stampedit.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationbatchupdate.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampselect.h"
#include "stamps/frmstockinit.h"
#include "tests/mainwindowfixture.h"
#include "tests/orders/orderkeys.h"
#include "tests/stamps/gridsteps.h"
#include "tests/until.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace orderListTest;
using namespace orderKeys;
using namespace gridSteps;

namespace {

const QString kCloseQuestion = QStringLiteral("您还未保存此单据,确认保存吗？");

class WindowsFollow : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        if (HasFatalFailure()) return;
        gAppStyle().StampNavWidth = 3600;
        main = testWindows::openMainWindow(1400, 900);
    }
    void TearDown() override {
        order.reset();
        testWindows::closeMainWindow(main);
        OrderLists::TearDown();
    }
    template <class W> W* open(const char* tool, const QString& key) {
        main->dispatch(QString::fromLatin1(tool));
        return qobject_cast<W*>(main->child(key));
    }
    // The stamp window and the opening-stock and batch-price grids, each on class G_17; null where
    // a window did not open.
    struct StampLists {
        frmStamp* stamps = nullptr;
        frmStockInit* stock = nullptr;
        frmQuotationBatchUpdate* batch = nullptr;
        bool open() const { return stamps && stock && batch; }
    };
    StampLists openStampLists() {
        StampLists lists;
        showStampWindow();
        lists.stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
        if (lists.stamps) click(lists.stamps->mixNav, "G_17");
        lists.stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
        if (lists.stock) click(lists.stock->mixNav, "G_17");
        lists.batch =
            open<frmQuotationBatchUpdate>("miQuotationBatchUpdate", QStringLiteral("frmQuotationBatchUpdate"));
        if (lists.batch) click(lists.batch->mixNav, "G_17");
        return lists;
    }
    static void trigger(ActionBar* bar, const char* key) {
        const QList<QAction*> actions = bar->toolActions(QString::fromLatin1(key));
        ASSERT_FALSE(actions.isEmpty()) << key;
        actions.first()->trigger();
    }
    static qint64 stored(const char* field, qint64 stamp) {
        return count(QStringLiteral("SELECT %1 FROM tStamp WHERE stamp_id=?").arg(QLatin1String(field)), {stamp});
    }
    // The order window of the class as the main window's tools open it, shown without blocking.
    frmOrderItem* newOrderWindow(qint32 orderClass, ActionMode mode = ActionMode::New, const QString& no = {}) {
        order = std::make_unique<frmOrderItem>();
        order->setAppEvents(main->events());
        if (!order->Init(orderClass, mode, no)) return nullptr;
        order->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(order.get()));
        return order.get();
    }
    // A line of the stamp typed by code, through the band.
    void addLine(const QString& typed, const QString& priceNew, const QString& countNew,
                 const QString& priceCancel = QStringLiteral("0.00"),
                 const QString& countCancel = QStringLiteral("0")) {
        orderKeys::addLine(order.get(), typed, priceNew, countNew, priceCancel, countCancel);
    }
    void chooseContact() {
        type(order->txtContactId, QStringLiteral("张三"));
        enter(order->txtContactId);
    }
    // A purchase of P1 (100001) saved through the order window's 保存; its number.
    QString purchaseP1(bool used, const QString& count) {
        if (!newOrderWindow(1010)) return QString();
        chooseContact();
        if (used)
            addLine(QStringLiteral("P1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), count);
        else
            addLine(QStringLiteral("P1"), QStringLiteral("1"), count);
        trigger(order->abMain(), "miItemSave");
        const QString no = order->order().orderNo();
        EXPECT_FALSE(order->isVisible()) << boxes.lastText().toStdString();
        order.reset();
        return no;
    }
    // Deletes the order through the purchase management window's 删除.
    void deleteThroughWindow(const QString& orderNo) {
        auto* w = open<frmOrder>("miOrderDida", frmOrder::childKey(1010));
        ASSERT_NE(w, nullptr);
        const QStringList numbers = w->mixList->rows() ? numbersOf(*w->mixList->rows()) : QStringList();
        ASSERT_TRUE(numbers.contains(orderNo));
        w->mixList->tdgList->setCurrentRow(int(numbers.indexOf(orderNo)));
        ASSERT_EQ(w->mixItem->orderNo(), orderNo);
        w->abMain_ToolClick(QStringLiteral("miItemDelete"));
        ASSERT_FALSE(orderExists(orderNo)) << boxes.lastText().toStdString();
    }

    // Every cell of the opening-stock and batch-price grids and every row of the stamp list that
    // shows a count or a price holds what the data file holds.
    void expectGridTrue(BatchListPane* pane, const char* what) {
        if (!pane) return;
        letListsReadAnew();
        SCOPED_TRACE(what);
        const bool prices = pane->edits().target() == BatchEdits::Target::Quotation;
        const QStringList fields =
            prices ? QStringList{QStringLiteral("price_market_new_ori"), QStringLiteral("price_market_cancel_ori"),
                                 QStringLiteral("count_new"), QStringLiteral("count_cancel")}
                   : QStringList{QStringLiteral("count_new_init"), QStringLiteral("count_cancel_init"),
                                 QStringLiteral("count_new"), QStringLiteral("count_cancel")};
        for (int r = 0; r < pane->tdgList->rowCount(); ++r) {
            const qint64 stamp = pane->tdgList->cellValue(r, QStringLiteral("stamp_id")).toLongLong();
            for (const QString& f : fields) {
                const bool ofSet = f.startsWith(QLatin1String("price_market"));
                const QVariant file =
                    ofSet ? conn().scalar(QStringLiteral("SELECT %1 FROM tStampQuotation WHERE stamp_id=? AND "
                                                         "quotation_id=?")
                                              .arg(f),
                                          {stamp, pane->tdgList->cellValue(r, QStringLiteral("quotation_id"))})
                          : conn().scalar(QStringLiteral("SELECT %1 FROM tStamp WHERE stamp_id=?").arg(f), {stamp});
                EXPECT_DOUBLE_EQ(pane->edits().value(r, f).toDouble(), file.toDouble())
                    << "stamp " << stamp << " " << f.toStdString();
            }
        }
    }
    // The lists a notice has read anew each at a turn of its own.
    static void letListsReadAnew() {
        EXPECT_TRUE(until([] { return !ListGrid::anyToReadAnew(); }));
    }
    void expectStampListTrue(frmStamp* stamps) {
        if (!stamps) return;
        letListsReadAnew();
        const auto rows = stamps->mixList->rows();
        ASSERT_TRUE(rows);
        const int id = rows->fieldIndex(QStringLiteral("stamp_id"));
        for (const char* field : {"count_new", "count_cancel", "price_market_new"}) {
            const int col = rows->fieldIndex(QString::fromLatin1(field));
            if (col < 0) continue;
            for (int r = 0; r < rows->rowCount(); ++r) {
                const QVariant file =
                    conn().scalar(QStringLiteral("SELECT %1 FROM vStamp WHERE stamp_id=? AND quotation_id=?")
                                      .arg(QLatin1String(field)),
                                  {rows->value(r, id), currentQuotation().id()});
                EXPECT_DOUBLE_EQ(rows->value(r, col).toDouble(), file.toDouble())
                    << "stamp " << rows->value(r, id).toLongLong() << " " << field;
            }
        }
    }
    void expectOrderListTrue(frmOrder* w) {
        if (!w || !w->mixList->rows()) return;
        const QStringList numbers = numbersOf(*w->mixList->rows());
        for (const QString& no : numbers)
            EXPECT_TRUE(orderExists(no)) << no.toStdString();
        EXPECT_EQ(numbers.size(),
                  count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_class_code=1010 AND order_date "
                                       "BETWEEN ? AND ?"),
                        {w->mixNav->dtpOrderDateBegin->date().toString(QStringLiteral("yyyy-MM-dd")),
                         w->mixNav->dtpOrderDateEnd->date().toString(QStringLiteral("yyyy-MM-dd"))}));
    }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
    std::unique_ptr<frmOrderItem> order;
};

} // namespace

// The opening-stock grid lists P1 and stays open while an order moves its holding: the opening
// count typed there moves the holding by its own difference and keeps the order's copies.
TEST_F(WindowsFollow, AnOpeningCountNeverOverwritesWhatAnOrderMovedMeanwhile) {
    struct Case {
        bool used;         // the used counts, else the mint ones
        bool typedBefore;  // the opening count typed before the order (its row still being edited)
        bool orderDeleted; // the order deleted again before the row is left
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false},
                 {true, true, false},   {false, false, true}, {true, true, true}};
    auto* stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
    ASSERT_NE(stock, nullptr);
    BatchListPane* pane = stock->mixList;
    click(stock->mixNav, "G_17");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "used " << c.used << " typed before " << c.typedBefore << " deleted "
                                        << c.orderDeleted);
        const char* initField = c.used ? "count_cancel_init" : "count_new_init";
        const char* heldField = c.used ? "count_cancel" : "count_new";
        const int row = rowOf(pane, 100001), other = rowOf(pane, 100002);
        ASSERT_GE(row, 0);
        const int init = pane->tdgList->columnOfField(QString::fromLatin1(initField));
        const qint64 init0 = stored(initField, 100001), held0 = stored(heldField, 100001);
        pane->tdgList->setCurrentRow(row);
        const QString typed = QString::number(init0 + 2);
        if (c.typedBefore) {
            ASSERT_TRUE(pane->cellTyped(row, init, typed));
        }

        const QString no = purchaseP1(c.used, QStringLiteral("5"));
        ASSERT_FALSE(no.isEmpty());
        EXPECT_EQ(stored(heldField, 100001), held0 + 5);
        if (c.orderDeleted) deleteThroughWindow(no);
        const qint64 moved = c.orderDeleted ? 0 : 5;
        // The grid shows the holding the order left, the typed count carried into it.
        EXPECT_EQ(pane->edits().value(row, QString::fromLatin1(heldField)).toLongLong(),
                  held0 + moved + (c.typedBefore ? 2 : 0));

        if (!c.typedBefore) {
            ASSERT_TRUE(pane->cellTyped(row, init, typed));
        }
        pane->tdgList->setCurrentRow(other);
        EXPECT_EQ(stored(initField, 100001), init0 + 2);
        EXPECT_EQ(stored(heldField, 100001), held0 + moved + 2);
        expectGridTrue(pane, "after the row was left");
        EXPECT_TRUE(boxes.shown.isEmpty() || !boxes.lastText().contains(QStringLiteral("不能")))
            << boxes.lastText().toStdString();
    }
}

// A refused opening count (the holding would fall below 0 once a sale took copies) is refused
// when the row is written, against the holding the file holds then.
TEST_F(WindowsFollow, AnOpeningCountIsJudgedAgainstTheHoldingOfTheFile) {
    auto* stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
    ASSERT_NE(stock, nullptr);
    BatchListPane* pane = stock->mixList;
    click(stock->mixNav, "G_17");
    const int row = rowOf(pane, 100001), other = rowOf(pane, 100002);
    const int init = pane->tdgList->columnOfField(QStringLiteral("count_new_init"));
    // P1: opening 0, holding 2. Opening 2 (holding 4) is typed; a sale of 4 then leaves 0.
    pane->tdgList->setCurrentRow(row);
    const qint64 init0 = stored("count_new_init", 100001);
    ASSERT_TRUE(pane->cellTyped(row, init, QString::number(init0 + 2)));
    ASSERT_NE(newOrderWindow(2010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QString::number(stored("count_new", 100001)));
    trigger(order->abMain(), "miItemSave");
    ASSERT_EQ(stored("count_new", 100001), 0);
    order.reset();
    // Now the opening count goes back down to init0 - 1 below what it was: the holding would be -1.
    ASSERT_TRUE(pane->cellTyped(row, init, QString::number(init0)));
    pane->tdgList->setCurrentRow(other);
    EXPECT_EQ(stored("count_new", 100001), 0);
    EXPECT_EQ(stored("count_new_init", 100001), init0);
    if (init0 > 0) {
        pane->tdgList->setCurrentRow(row);
        EXPECT_FALSE(pane->cellTyped(row, init, QString::number(init0 - 1)));
    }
    expectGridTrue(pane, "after the refusal");
}

// What is typed into an open cell editor of the lines, or into the date box, is saved by 保存 on
// the tool bar (which takes no focus); a value the grid refuses stops the save.
TEST_F(WindowsFollow, SaveTakesWhatIsStillTypedInTheOrderWindow) {
    struct Case {
        const char* what;
        int column; // of the lines grid; -1 for the date box
        const char* text;
        bool saved;
        const char* field; // of the line in the file
        double expected;
    } cases[] = {
        {"count", 5, "6", true, "count_new", 6},
        {"price", 4, "12.5", true, "price_new", 12.5},
        {"used count", 7, "4", true, "count_cancel", 4},
        {"a count that is no number", 5, "abc", false, "count_new", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(newOrderWindow(1010), nullptr);
        chooseContact();
        addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                QStringLiteral("1"));
        ASSERT_EQ(order->order().lines().size(), 1);
        const QString no = order->order().orderNo();
        const QModelIndex index = order->tdgList->model()->index(0, c.column);
        order->tdgList->setCurrentIndex(index);
        order->tdgList->edit(index);
        auto* editor = order->tdgList->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromLatin1(c.text));
        boxes.shown.clear();
        trigger(order->abMain(), "miItemSave");
        EXPECT_EQ(order->isVisible(), !c.saved);
        if (c.saved) {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("现款采购单据[") + no + QStringLiteral("]保存成功!"));
            EXPECT_DOUBLE_EQ(
                conn()
                    .scalar(QStringLiteral("SELECT %1 FROM tOrderWare WHERE order_no=?").arg(QLatin1String(c.field)),
                            {no})
                    .toDouble(),
                c.expected);
        } else {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入不小于零的整数!"));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no=? AND status='0110'"), {no}), 0);
            boxes.answer(Msg::Answer::No);
            order->close();
        }
        order.reset();
    }

    // The date typed and not yet left: the order is saved on that day, with that day's number.
    ASSERT_NE(newOrderWindow(1010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1"));
    type(order->txtOrderDate, QStringLiteral("20240203"));
    trigger(order->abMain(), "miItemSave");
    EXPECT_FALSE(order->isVisible()) << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no='DIDA-20240203-0001' AND "
                                   "order_date='2024-02-03' AND status='0110'")),
              1);
    order.reset();

    // An actual amount that is no number stops the save instead of being dropped.
    ASSERT_NE(newOrderWindow(1010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1"));
    type(order->txtPriceAct, QStringLiteral("4O"));
    trigger(order->abMain(), "miItemSave");
    EXPECT_TRUE(order->isVisible());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入数字!"));
    type(order->txtPriceAct, QStringLiteral("0.5"));
    trigger(order->abMain(), "miItemSave");
    EXPECT_FALSE(order->isVisible());
    EXPECT_DOUBLE_EQ(
        conn()
            .scalar(QStringLiteral("SELECT price_act FROM tOrder WHERE order_no=?"), {order->order().orderNo()})
            .toDouble(),
        0.5);
}

// A refused 保存并新建 leaves the window as it was: 保存 then saves and closes, and no question
// follows about the order just saved.
TEST_F(WindowsFollow, ARefusedSaveAndNewLeavesTheWindowAsItWas) {
    ASSERT_NE(newOrderWindow(1010), nullptr);
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("2"));
    trigger(order->abMain(), "miItemSaveNew");
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入联系人!"));
    EXPECT_TRUE(order->isVisible());
    chooseContact();
    boxes.shown.clear();
    trigger(order->abMain(), "miItemSave");
    EXPECT_FALSE(order->isVisible());
    QTest::keyClick(order.get(), Qt::Key_Escape);
    order->close();
    for (const ShownBox& b : boxes.shown)
        EXPECT_NE(b.text, kCloseQuestion);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE status='0110' AND order_no LIKE 'DIDA-%' "
                                   "AND contact_id=100001 AND price_total=2")),
              1);

    // 是 in the close question saves, and the window closes after it.
    ASSERT_NE(newOrderWindow(1010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("3"));
    const QString no = order->order().orderNo();
    boxes.shown.clear();
    boxes.answer(Msg::Answer::Yes);
    QTest::keyClick(order.get(), Qt::Key_Escape);
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.first().text, kCloseQuestion);
    EXPECT_FALSE(order->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no=? AND status='0110'"), {no}), 1);

    // A saved order opened to change and left unchanged closes without a question.
    ASSERT_NE(newOrderWindow(1010, ActionMode::Modify, no), nullptr);
    boxes.shown.clear();
    QTest::keyClick(order.get(), Qt::Key_Escape);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(order->isVisible());
}

// 保存并新建 with 新建时沿用当前数据 keeps the remark; 类似新建 of an order that is gone does not open.
TEST_F(WindowsFollow, ACopyKeepsTheRemarkAndAMissingSourceOpensNothing) {
    ASSERT_NE(newOrderWindow(1010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("2"));
    type(order->txtRemark, QStringLiteral("第二批"));
    order->chkHoldData->setChecked(true);
    trigger(order->abMain(), "miItemSaveNew");
    EXPECT_TRUE(order->isVisible());
    EXPECT_EQ(order->txtRemark->text(), QStringLiteral("第二批"));
    EXPECT_EQ(order->order().lines().size(), 1);
    boxes.answer(Msg::Answer::No);
    order->close();
    order.reset();

    boxes.shown.clear();
    order = std::make_unique<frmOrderItem>();
    EXPECT_FALSE(order->Init(1010, ActionMode::NewCopy, QStringLiteral("DIDA-19990101-0001")));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("找不到单据!"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE status='0101' AND order_no NOT LIKE ?"),
                    {kPlaceholder}),
              0);
}

// Correcting a line in the grid updates the grid in place: no editor is left behind.
TEST_F(WindowsFollow, ALineCorrectedInTheGridKeepsItsRowsAndItsEditor) {
    ASSERT_NE(newOrderWindow(1010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("2"));
    addLine(QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("3"));
    const XArrayPtr rows = order->tdgList->array();
    QStringList warnings;
    QtMessageHandler previous = qInstallMessageHandler(nullptr);
    static QStringList* sink = nullptr;
    sink = &warnings;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { sink->append(m); });
    const QModelIndex index = order->tdgList->model()->index(1, 5);
    order->tdgList->setCurrentIndex(index);
    order->tdgList->edit(index);
    auto* editor = order->tdgList->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(until([&] { return order->order().lines()[1].countNew == 7; }));
    settleTurns(); // the editor's own end, and any warning it would give
    qInstallMessageHandler(previous);
    EXPECT_EQ(order->order().lines()[1].countNew, 7);
    EXPECT_EQ(order->tdgList->array(), rows);
    EXPECT_EQ(order->tdgList->cellText(1, 5), QStringLiteral("7"));
    EXPECT_EQ(order->tdgList->currentRow(), 1);
    for (const QString& w : warnings)
        EXPECT_FALSE(w.contains(QStringLiteral("closeEditor"))) << w.toStdString();
}

// A refused delete says it cannot delete.
TEST_F(WindowsFollow, ARefusedDeleteSaysItCannotDelete) {
    const QString no = purchaseP1(false, QStringLiteral("3"));
    ASSERT_NE(newOrderWindow(2010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QString::number(stored("count_new", 100001)));
    trigger(order->abMain(), "miItemSave");
    order.reset();
    auto* w = open<frmOrder>("miOrderDida", frmOrder::childKey(1010));
    ASSERT_NE(w, nullptr);
    const QStringList numbers = numbersOf(*w->mixList->rows());
    w->mixList->tdgList->setCurrentRow(int(numbers.indexOf(no)));
    boxes.shown.clear();
    w->abMain_ToolClick(QStringLiteral("miItemDelete"));
    EXPECT_TRUE(orderExists(no));
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("不能删除"))) << boxes.lastText().toStdString();
    EXPECT_FALSE(boxes.lastText().contains(QStringLiteral("不能保存")));
}

// The stamp window, the opening-stock and batch-price grids and the purchase management window
// are open together; after each write one of them (or an order window) makes, all of them show
// what the file holds.
TEST_F(WindowsFollow, EveryOpenWindowShowsTheFileAfterEachWrite) {
    const StampLists lists = openStampLists();
    ASSERT_TRUE(lists.open());
    frmStamp* stamps = lists.stamps;
    frmStockInit* stock = lists.stock;
    frmQuotationBatchUpdate* batch = lists.batch;
    auto* orders = open<frmOrder>("miOrderDida", frmOrder::childKey(1010));
    ASSERT_NE(orders, nullptr);
    const auto expectAllTrue = [&](const char* after) {
        SCOPED_TRACE(after);
        expectStampListTrue(stamps);
        expectGridTrue(stock->mixList, "opening stock");
        expectGridTrue(batch->mixList, "batch prices");
        expectOrderListTrue(orders);
    };
    expectAllTrue("opening");

    const QString no = purchaseP1(false, QStringLiteral("4"));
    expectAllTrue("an order saved");
    EXPECT_TRUE(numbersOf(*orders->mixList->rows()).contains(no));

    ASSERT_NE(newOrderWindow(1010, ActionMode::Modify, no), nullptr);
    const QModelIndex index = order->tdgList->model()->index(0, 5);
    order->tdgList->setCurrentIndex(index);
    order->tdgList->edit(index);
    auto* editor = order->tdgList->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("1"));
    trigger(order->abMain(), "miItemSave");
    order.reset();
    expectAllTrue("an order changed");

    deleteThroughWindow(no);
    expectAllTrue("an order deleted");

    // An opening count and a price written in their grids.
    BatchListPane* pane = stock->mixList;
    const int row = rowOf(pane, 100002);
    pane->tdgList->setCurrentRow(row);
    ASSERT_TRUE(
        pane->cellTyped(row, pane->tdgList->columnOfField(QStringLiteral("count_new_init")), QStringLiteral("3")));
    pane->tdgList->setCurrentRow(rowOf(pane, 100001));
    expectAllTrue("an opening count written");
    BatchListPane* prices = batch->mixList;
    const int priceRow = rowOf(prices, 100001);
    prices->tdgList->setCurrentRow(priceRow);
    ASSERT_TRUE(prices->cellTyped(priceRow, prices->tdgList->columnOfField(QStringLiteral("price_market_new_ori")),
                                  QStringLiteral("33")));
    prices->tdgList->setCurrentRow(rowOf(prices, 100002));
    expectAllTrue("a price written");

    // Another current set chosen in the sets window.
    {
        frmQuotation dlg(main);
        dlg.show();
        for (int r = 0; r < dlg.rowCount(); ++r)
            if (dlg.sets()[r].id == 3) dlg.tdgList->setCurrentRow(r);
        dlg.itemSelect();
    }
    ASSERT_EQ(currentQuotation().id(), 3);
    expectAllTrue("another current set");

    // A data file rewritten as a whole (restore, reset, import, all orders cleared) is read again.
    conn().execute(QStringLiteral("DELETE FROM tOrder WHERE order_class_code=1010"));
    main->events()->everythingChanged();
    expectAllTrue("everything rewritten");
    EXPECT_TRUE(numbersOf(*orders->mixList->rows()).isEmpty());
}

// A stamp renamed and repriced in the stamp window's dialog, saved with Ctrl+S: the opening-stock
// and batch-price grids and the picker show the name and price the file holds; a stamp deleted
// in the stamp window leaves the rows they list.
TEST_F(WindowsFollow, AStampWrittenInTheStampWindowIsShownByEveryStampList) {
    const StampLists lists = openStampLists();
    ASSERT_TRUE(lists.open());
    frmStamp* stamps = lists.stamps;
    frmStockInit* stock = lists.stock;
    frmQuotationBatchUpdate* batch = lists.batch;
    frmStampSelect picker(main);
    picker.setAppEvents(main->events());
    picker.Init(true);
    click(picker.mixNav, "G_17");
    // The stamps of class 17 with their names, as a list shows them and as the file holds them.
    const auto namesOf = [](const db::Recordset& rows) {
        QStringList out;
        const int id = rows.fieldIndex(QStringLiteral("stamp_id")),
                  name = rows.fieldIndex(QStringLiteral("stamp_name"));
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.text(r, id) + QLatin1Char(' ') + rows.text(r, name);
        out.sort();
        return out;
    };
    const auto expectListsTrue = [&](const char* after) {
        SCOPED_TRACE(after);
        const QStringList file =
            namesOf(conn().query(QStringLiteral("SELECT stamp_id, stamp_name FROM tStamp WHERE stamp_class_code=17")));
        EXPECT_EQ(namesOf(*stock->mixList->edits().rows()), file);
        EXPECT_EQ(namesOf(*batch->mixList->edits().rows()), file);
        EXPECT_EQ(namesOf(*picker.mixList->rows()), file);
        expectGridTrue(batch->mixList, "batch prices");
        expectGridTrue(stock->mixList, "opening stock");
    };
    expectListsTrue("opening");

    const auto listRow = [&](qint64 stamp) {
        const auto rows = stamps->mixList->rows();
        const int id = rows->fieldIndex(QStringLiteral("stamp_id"));
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->value(r, id).toLongLong() == stamp) return r;
        return -1;
    };
    stamps->mixList->tdgList->setCurrentRow(listRow(100001));
    ASSERT_EQ(stamps->mixItem->IDCurr, 100001);
    bool edited = false;
    QTimer::singleShot(0, [&edited] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("txtStampName"));
        auto* price = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("txtPriceMarketNew"));
        if (name && price) {
            name->setText(QStringLiteral("JiaZi-X"));
            price->setValue(35);
            name->setFocus();
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : name, Qt::Key_S, Qt::ControlModifier);
            edited = true;
        }
        if (dialog->isVisible()) dialog->close();
    });
    stamps->abMain_ToolClick(QStringLiteral("miItemModify"));
    ASSERT_TRUE(edited);
    ASSERT_EQ(conn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100001")).toString(),
              QStringLiteral("JiaZi-X"))
        << boxes.lastText().toStdString();
    expectListsTrue("a stamp renamed and repriced");
    const int priceRow = rowOf(batch->mixList, 100001);
    EXPECT_DOUBLE_EQ(batch->mixList->edits().value(priceRow, QStringLiteral("price_market_new_ori")).toDouble(), 35);

    // A stamp of the class without orders, deleted in the stamp window.
    conn().execute(QStringLiteral("DELETE FROM tOrderWare WHERE stamp_id=100002"));
    stamps->mixList->tdgList->setCurrentRow(listRow(100002));
    ASSERT_EQ(stamps->mixItem->IDCurr, 100002);
    boxes.answer(Msg::Answer::Ok);
    stamps->abMain_ToolClick(QStringLiteral("miItemDelete"));
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=100002")), 0)
        << boxes.lastText().toStdString();
    expectListsTrue("a stamp deleted");
}

// A contact renamed in the contact window is named so in the purchase window's list and its pane.
TEST_F(WindowsFollow, AContactRenamedIsNamedSoInTheOrderWindow) {
    const QString no = purchaseP1(false, QStringLiteral("1"));
    auto* orders = open<frmOrder>("miOrderDida", frmOrder::childKey(1010));
    ASSERT_NE(orders, nullptr);
    const QStringList numbers = numbersOf(*orders->mixList->rows());
    orders->mixList->tdgList->setCurrentRow(int(numbers.indexOf(no)));
    ASSERT_EQ(orders->mixItem->orderNo(), no);
    showContactWindow();
    auto* contacts = qobject_cast<frmContact*>(main->child(QStringLiteral("frmContact")));
    ASSERT_NE(contacts, nullptr);
    const qint64 contact = count(QStringLiteral("SELECT contact_id FROM tOrder WHERE order_no=?"), {no});
    contacts->mixItem->IDCurr = contact;
    bool edited = false;
    QTimer::singleShot(0, [&edited] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("txtContactName"))) {
            name->setText(QStringLiteral("张三丰"));
            name->setFocus();
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : name, Qt::Key_S, Qt::ControlModifier);
            edited = true;
        }
        if (dialog->isVisible()) dialog->close();
    });
    contacts->abMain_ToolClick(QStringLiteral("miItemModify"));
    ASSERT_TRUE(edited);
    ASSERT_EQ(
        conn().scalar(QStringLiteral("SELECT contact_name FROM tContact WHERE contact_id=?"), {contact}).toString(),
        QStringLiteral("张三丰"))
        << boxes.lastText().toStdString();
    const auto rows = orders->mixList->rows();
    const int name = rows->fieldIndex(QStringLiteral("contact_name"));
    ASSERT_GE(name, 0);
    const int row = int(numbersOf(*rows).indexOf(no));
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows->text(row, name), QStringLiteral("张三丰"));
    EXPECT_EQ(orders->mixItem->txtContactName->text(), QStringLiteral("张三丰"));
}

// A window closed before a file operation may still wait for its deletion when the operation
// rewrites the data under it: it hears nothing of the notice that follows, so the restore, the
// data reset and the import end without an error window, and the closed lists stay as they were.
TEST_F(WindowsFollow, AClosedWindowHearsNothingOfARestoreAResetOrAnImport) {
    const QString backup = QDir(QFileInfo(gAppInfo().MainDataFile).absolutePath()).filePath(QStringLiteral("b.zid"));
    maintenance::backupDataFile(conn(), gAppInfo().MainDataFile, backup, db::currentFormatPassword());
    const QString adminBefore = gAppInfo().UserId;
    frmUpgrade::setImportRunner(
        [](upgrade::OldVersion, db::Connection& c, const QString&, const upgrade::ImportListener&) {
            c.execute(QStringLiteral("DELETE FROM tOrder"));
            return upgrade::ImportOutcome{true, false, QStringLiteral("ok")};
        });
    const auto drive = [](const std::function<void(QWidget*)>& step) {
        QTimer::singleShot(0, [step] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                step(dialog);
                if (dialog->isVisible()) dialog->close();
            }
        });
    };
    const struct {
        const char* what;
        const char* tool;
        std::function<void(QWidget*)> step;
    } runs[] = {
        {"restore", "miFileRestore",
         [backup](QWidget* d) {
             auto* w = qobject_cast<frmDataRestore*>(d);
             ASSERT_NE(w, nullptr);
             w->txtPath->setText(backup);
             w->cmdOK_Click();
         }},
        {"import", "miFileUpdate",
         [backup](QWidget* d) {
             auto* w = qobject_cast<frmUpgrade*>(d);
             ASSERT_NE(w, nullptr);
             w->cboVersion->setCurrentIndex(6);
             w->txtPath->setText(backup);
             w->cmdOK_Click();
         }},
        {"data reset", "miAdmin",
         [](QWidget* d) {
             auto* w = qobject_cast<frmAdmin*>(d);
             ASSERT_NE(w, nullptr);
             w->cmdInitData_Click();
         }},
    };
    // The reset last: it takes the contact the purchases are made with.
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        // An order the operation takes away, listed in the purchase window before it closes.
        const QString no = purchaseP1(false, QStringLiteral("2"));
        ASSERT_FALSE(no.isEmpty());
        QPointer<frmOrder> orders = open<frmOrder>("miOrderDida", frmOrder::childKey(1010));
        ASSERT_FALSE(orders.isNull());
        ASSERT_TRUE(numbersOf(*orders->mixList->rows()).contains(no));
        showStampWindow();
        QPointer<QWidget> stamps = main->child(QStringLiteral("frmStamp"));
        open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));

        // As the menu runs it, inside the event loop: the open windows are closed on Yes, and their
        // deletion waits for the loop the command came from, after the operation and its notice.
        if (QLatin1String(run.tool) == QLatin1String("miAdmin")) gAppInfo().UserId = QStringLiteral("QORBEX");
        LogCapture log;
        boxes.shown.clear();
        bool undestroyed = false, followed = true;
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            drive(run.step);
            main->dispatch(QString::fromLatin1(run.tool));
            undestroyed = !orders.isNull() && !stamps.isNull();
            // The closed list was not read again.
            followed = undestroyed && !numbersOf(*orders->mixList->rows()).contains(no);
            loop.quit();
        });
        loop.exec();
        gAppInfo().UserId = adminBefore;
        EXPECT_TRUE(undestroyed);
        EXPECT_FALSE(followed);
        EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
        for (const ShownBox& box : boxes.shown)
            EXPECT_FALSE(box.sysError) << box.text.toStdString();
        EXPECT_FALSE(log.text().contains(QStringLiteral("[Error]"))) << log.text().toStdString();
        EXPECT_FALSE(orderExists(no));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    frmUpgrade::setImportRunner(nullptr);
}

// A class deleted in the stamp window leaves the trees of the other open navigators too.
TEST_F(WindowsFollow, AClassDeletedInOneWindowLeavesEveryNavigator) {
    conn().execute(QStringLiteral("INSERT INTO tStampClass (class_code,class_name,parent_class_code,class_level) "
                                  "VALUES (100001,'空类别',0,1)"));
    modClass::loadClassArrays(modCommonDB::gConn());
    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    auto* stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
    ASSERT_NE(stock, nullptr);
    auto* batch = open<frmQuotationBatchUpdate>("miQuotationBatchUpdate", QStringLiteral("frmQuotationBatchUpdate"));
    ASSERT_NE(batch, nullptr);
    click(stock->mixNav, "G_17");
    // The picker, as the order window opens it with the notices of the run.
    frmStampSelect picker(main);
    picker.setAppEvents(main->events());
    picker.Init(true);
    for (StampNavigator* nav : {stamps->mixNav, stock->mixNav, batch->mixNav, picker.mixNav})
        ASSERT_NE(navTree::find(nav->treClass, QStringLiteral("G_100001")), nullptr);
    click(stamps->mixNav, "G_100001");
    stamps->mixNav->ClassDelete();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampClass WHERE class_code=100001")), 0)
        << boxes.lastText().toStdString();
    for (StampNavigator* nav : {stamps->mixNav, stock->mixNav, batch->mixNav, picker.mixNav}) {
        EXPECT_EQ(navTree::find(nav->treClass, QStringLiteral("G_100001")), nullptr);
        EXPECT_EQ(navTree::find(nav->treSearchRange, QStringLiteral("G_100001")), nullptr);
    }
    // The other navigators stand where they stood.
    EXPECT_EQ(navTree::key(stock->mixNav->treClass->currentItem()), QStringLiteral("G_17"));
}

// A class renamed through the class dialog of the stamp window is renamed in the other navigators.
TEST_F(WindowsFollow, AClassRenamedInOneWindowIsRenamedInEveryNavigator) {
    conn().execute(QStringLiteral("INSERT INTO tStampClass (class_code,class_name,parent_class_code,class_level) "
                                  "VALUES (100002,'旧名',0,1)"));
    modClass::loadClassArrays(modCommonDB::gConn());
    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    auto* stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
    ASSERT_NE(stock, nullptr);
    click(stamps->mixNav, "G_100002");
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* dialog = qobject_cast<frmClass*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        dialog->txtClassName->setText(QStringLiteral("新名"));
        if (!dialog->cmdOk_Click()) dialog->reject();
    });
    poll->start();
    stamps->mixNav->ClassModify();
    QTreeWidgetItem* node = navTree::find(stock->mixNav->treClass, QStringLiteral("G_100002"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("新名")) << boxes.lastText().toStdString();
}

// A contact class deleted in the contact picker leaves the open contact window's trees.
TEST_F(WindowsFollow, AContactClassDeletedInThePickerLeavesTheContactWindow) {
    conn().execute(QStringLiteral("INSERT INTO tContactClass (class_code,class_name,parent_class_code,class_level) "
                                  "VALUES (100003,'空类别',0,1)"));
    modClass::loadClassArrays(modCommonDB::gConn());
    showContactWindow();
    auto* contacts = qobject_cast<frmContact*>(main->child(QStringLiteral("frmContact")));
    ASSERT_NE(contacts, nullptr);
    frmContactSelect picker(main);
    picker.setAppEvents(main->events());
    picker.Init(true);
    ASSERT_NE(navTree::find(contacts->mixNav->treClass, QStringLiteral("G_100003")), nullptr);
    picker.mixNav->setCurrTab(0);
    picker.mixNav->treClass->setCurrentItem(navTree::find(picker.mixNav->treClass, QStringLiteral("G_100003")));
    picker.mixNav->ClassDelete();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContactClass WHERE class_code=100003")), 0)
        << boxes.lastText().toStdString();
    EXPECT_EQ(navTree::find(contacts->mixNav->treClass, QStringLiteral("G_100003")), nullptr);
    EXPECT_EQ(navTree::find(contacts->mixNav->treSearchRange, QStringLiteral("G_100003")), nullptr);
}

// What is typed into an open cell of the opening-stock grid reaches the file when the search runs
// again or the window closes, neither of which takes the focus from the editor first.
TEST_F(WindowsFollow, TheOpeningStockGridTakesAnOpenEditorOnSearchAndClose) {
    auto* stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
    ASSERT_NE(stock, nullptr);
    BatchListPane* pane = stock->mixList;
    click(stock->mixNav, "G_17");
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close" : "search");
        const int row = rowOf(pane, 100002);
        const int column = pane->tdgList->columnOfField(QStringLiteral("count_cancel_init"));
        const qint64 init0 = stored("count_cancel_init", 100002), held0 = stored("count_cancel", 100002);
        const QModelIndex index = pane->tdgList->model()->index(row, column);
        pane->tdgList->setCurrentIndex(index);
        pane->tdgList->edit(index);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : pane->tdgList->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::number(init0 + 3));
        if (closing) {
            main->mdiArea()->subWindowList().first()->close();
            until([&] { return stored("count_cancel_init", 100002) == init0 + 3; });
        } else {
            stock->mixNav->cmdSearch_Click();
        }
        EXPECT_EQ(stored("count_cancel_init", 100002), init0 + 3);
        EXPECT_EQ(stored("count_cancel", 100002), held0 + 3);
    }
}

// What the picture shows (taken when QV_SCREENSHOT_DIR names a folder): the opening-stock grid
// with a count typed while an order moved the same stamp, and the stamp window beside it, tiled
// side by side.
TEST_F(WindowsFollow, TheOpeningStockAndStampWindowsTileSideBySide) {
    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    click(stamps->mixNav, "G_17");
    auto* stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
    ASSERT_NE(stock, nullptr);
    BatchListPane* pane = stock->mixList;
    click(stock->mixNav, "G_17");
    const int row = rowOf(pane, 100001);
    pane->tdgList->setCurrentRow(row);
    ASSERT_TRUE(
        pane->cellTyped(row, pane->tdgList->columnOfField(QStringLiteral("count_new_init")), QStringLiteral("2")));
    ASSERT_FALSE(purchaseP1(false, QStringLiteral("5")).isEmpty());
    main->dispatch(QStringLiteral("miWindowTitleH"));
    EXPECT_TRUE(screenshots::shootIfAsked(main, QStringLiteral("windowsFollow")));
    QWidget* stampFrame = stamps->parentWidget();
    QWidget* stockFrame = stock->parentWidget();
    ASSERT_TRUE(stampFrame && stockFrame);
    EXPECT_TRUE(stampFrame->isVisible());
    EXPECT_TRUE(stockFrame->isVisible());
    EXPECT_FALSE(stampFrame->geometry().intersects(stockFrame->geometry()));
}

namespace {

// Runs step once on the next modal window of the object name that comes up, as a user waits for
// it; gives up after until()'s deadline so a window that never comes holds nothing up. A timer,
// not until(): the modal window runs its own loop, from which the step must run.
void whenModal(const char* objectName, const std::function<void(QWidget*)>& step) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    const QDeadlineTimer deadline(kUntilDeadlineMs);
    const QString name = QString::fromLatin1(objectName);
    QObject::connect(poll, &QTimer::timeout, [poll, step, deadline, name] {
        QWidget* w = QApplication::activeModalWidget();
        const bool found = w && w->isVisible() && w->objectName() == name;
        if (!found && !deadline.hasExpired()) return;
        poll->stop();
        poll->deleteLater();
        if (found) step(w);
    });
    poll->start();
}

// The record dialog up front gets the name typed into its name box and is saved with Ctrl+S, as a
// user saves it, then closed.
void renameInDialog(const char* box, const QString& name, bool* saved) {
    QTimer::singleShot(0, [box, name, saved] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        if (auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(box))) {
            edit->setText(name);
            edit->setFocus();
            QApplication::setActiveWindow(dialog);
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : edit, Qt::Key_S, Qt::ControlModifier);
            *saved = true;
        }
        if (dialog->isVisible()) dialog->close();
    });
}

// The row of the list whose field holds id, made current; false when it is not listed.
bool standOn(ListGrid* grid, const char* field, qint64 id) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->cellValue(r, QString::fromLatin1(field)).toLongLong() == id) {
            grid->setCurrentRow(r);
            return true;
        }
    return false;
}

} // namespace

namespace {

// A list of a window and the query it runs: the rows it shows, compared with what that query
// answers on the file now, and the record it stands on.
struct FollowedList {
    const char* name;
    std::function<std::shared_ptr<db::Recordset>()> rows;
    std::function<SqlText()> query;
    std::function<int()> currentRow;
    const char* key;
};

QString cellText(const db::Recordset& rs, int row, int col) {
    const QVariant v = rs.value(row, col);
    return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 4) : v.toString();
}

} // namespace

// Every window that shows stamps, contacts or orders is open (the stamp window and the stamp picker
// on all stamps, the opening-stock and batch-price grids on class 17, the contact window, the
// purchase management window and an order window with a line of P2 for 张三). After each write a
// user can reach, made by the writer's own code or by a plain statement that tells nobody, every
// list holds the rows its own query answers on the file (every column: names, classes, prices,
// counts), in that order, and stands on the record it stood on while that is still listed; the
// order window keeps no line of a deleted stamp and names its contact as the file does.
TEST_F(WindowsFollow, EveryWriteReachesEveryWindowThatShowsIt) {
    const StampLists lists = openStampLists();
    ASSERT_TRUE(lists.open());
    click(lists.stamps->mixNav, "A_all");
    frmStampSelect picker(main);
    picker.setAppEvents(main->events());
    picker.Init(true);
    click(picker.mixNav, "A_all");
    showContactWindow();
    auto* contacts = qobject_cast<frmContact*>(main->child(QStringLiteral("frmContact")));
    ASSERT_NE(contacts, nullptr);
    contacts->mixNav->setCurrTab(0);
    contacts->mixNav->treClass->setCurrentItem(navTree::find(contacts->mixNav->treClass, QStringLiteral("A_all")));
    auto* orders = open<frmOrder>("miOrderDida", frmOrder::childKey(1010));
    ASSERT_NE(orders, nullptr);
    ASSERT_NE(newOrderWindow(1010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_EQ(order->order().lines().size(), 1);
    const std::unique_ptr<frmOrderItem> openOrder = std::move(order);
    const qint64 orderContact = qint64(openOrder->order().contactId());

    const auto stampList = [](const char* name, auto* list, StampNavigator* nav) {
        return FollowedList{name, [list] { return list->rows(); }, [nav] { return nav->QuerySql(); },
                            [list] { return list->tdgList->currentRow(); }, "stamp_id"};
    };
    const auto batchList = [](const char* name, BatchListPane* pane, StampNavigator* nav) {
        return FollowedList{name, [pane] { return pane->tdgList->recordset(); }, [nav] { return nav->QuerySql(); },
                            [pane] { return pane->tdgList->currentRow(); }, "stamp_id"};
    };
    const FollowedList followed[] = {
        stampList("stamp window", lists.stamps->mixList, lists.stamps->mixNav),
        batchList("opening stock", lists.stock->mixList, lists.stock->mixNav),
        batchList("batch prices", lists.batch->mixList, lists.batch->mixNav),
        stampList("picker", picker.mixList, picker.mixNav),
        FollowedList{"contact window", [contacts] { return contacts->mixList->rows(); },
                     [contacts] { return contacts->mixNav->QuerySql(); },
                     [contacts] { return contacts->mixList->tdgList->currentRow(); }, "contact_id"},
        FollowedList{"purchase management", [orders] { return orders->mixList->rows(); },
                     [orders] { return orders->mixNav->QuerySql(); },
                     [orders] { return orders->mixList->tdgList->currentRow(); }, "order_no"},
    };

    const auto keyAt = [](const FollowedList& l, int row) {
        const auto rows = l.rows();
        if (!rows || row < 0 || row >= rows->rowCount()) return QString();
        return rows->text(row, rows->fieldIndex(QLatin1String(l.key)));
    };
    const auto check = [&](const char* after, const std::vector<QString>& stoodOn) {
        SCOPED_TRACE(after);
        // The order window says which of its stamps are gone once the notice has reached every
        // window, then takes their lines out.
        until([&] {
            for (const auto& line : openOrder->order().lines())
                if (count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=?"), {qint64(line.stampId)}) != 1)
                    return false;
            return true;
        });
        letListsReadAnew();
        for (size_t i = 0; i < std::size(followed); ++i) {
            const FollowedList& l = followed[i];
            SCOPED_TRACE(l.name);
            const auto shown = l.rows();
            ASSERT_TRUE(shown);
            const SqlText q = l.query();
            const db::Recordset file = conn().query(q.text, q.params);
            ASSERT_EQ(shown->rowCount(), file.rowCount());
            for (int r = 0; r < file.rowCount(); ++r)
                for (int c = 0; c < file.columnCount(); ++c) {
                    const int mine = shown->fieldIndex(file.columnName(c));
                    ASSERT_GE(mine, 0) << file.columnName(c).toStdString();
                    EXPECT_EQ(cellText(*shown, r, mine), cellText(file, r, c))
                        << "row " << r << " " << file.columnName(c).toStdString();
                }
            // The record stood on stays current while it is listed.
            const int keyCol = file.fieldIndex(QLatin1String(l.key));
            bool listed = false;
            for (int r = 0; r < file.rowCount(); ++r)
                listed = listed || file.text(r, keyCol) == stoodOn[i];
            if (listed) {
                EXPECT_EQ(keyAt(l, l.currentRow()), stoodOn[i]);
            }
        }
        // The stamp pane shows the current row's stamp.
        EXPECT_EQ(recordIdText(lists.stamps->mixItem->IDCurr), keyAt(followed[0], followed[0].currentRow()));
        // The order window: no line of a stamp that is gone; its contact named as the file names it.
        for (const auto& line : openOrder->order().lines())
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=?"), {qint64(line.stampId)}), 1)
                << line.stampCode.toStdString();
        EXPECT_EQ(openOrder->txtContactName->text(),
                  conn()
                      .scalar(QStringLiteral("SELECT contact_name FROM tContact WHERE contact_id=?"), {orderContact})
                      .toString());
    };

    const struct {
        const char* what;
        std::function<void()> write;
    } writers[] = {
        {"a plain UPDATE renames and reprices a stamp",
         [] {
             conn().execute(QStringLiteral("UPDATE tStamp SET stamp_name='甲改' WHERE stamp_id=100001"));
             conn().execute(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=12 WHERE stamp_id=100001"));
         }},
        {"an opening stock written",
         [] {
             const qint64 opening = 3;
             ASSERT_TRUE(holdings::setOpening(conn(), 100002, &opening, nullptr).ok);
         }},
        {"an order saved", [this] { ASSERT_FALSE(purchaseP1(false, QStringLiteral("2")).isEmpty()); }},
        {"a stamp moved to another class",
         [] { conn().execute(QStringLiteral("UPDATE tStamp SET stamp_class_code=18 WHERE stamp_id=100002")); }},
        {"a stamp made in a listed class",
         [] {
             db::Transaction t(conn());
             conn().execute(
                 QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                                "unit_code,type_code,value_money_code) VALUES (100010,17,'P3','新片',1,10,1)"));
             conn().execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (100010,4,2,1)"));
             t.commit();
         }},
        {"a reference list renamed",
         [] {
             conn().execute(QStringLiteral("UPDATE tTypeClass SET class_name=class_name||'X' WHERE class_code=10"));
         }},
        {"a class renamed",
         [] {
             ASSERT_TRUE(modClass::renameClass(conn(), QStringLiteral("tStampClass"), 17, QStringLiteral("明信片类"))
                             .warning.isEmpty());
         }},
        {"a contact renamed",
         [orderContact] {
             conn().execute(QStringLiteral("UPDATE tContact SET contact_name='张三丰' WHERE contact_id=?"),
                            {orderContact});
         }},
        {"a batch price written",
         [] {
             conn().execute(
                 QStringLiteral("UPDATE tStampQuotation SET price_market_cancel_ori=9 WHERE stamp_id=100006"));
         }},
        {"a stamp deleted", [] { stampEdit::deleteStamp(conn(), 100002); }},
        {"a class and a stamp in it made",
         [] {
             db::Transaction t(conn());
             conn().execute(QStringLiteral("INSERT INTO tStampClass (class_code,class_name,parent_class_code,"
                                           "class_level) VALUES (100003,'子类',16,2)"));
             conn().execute(QStringLiteral("UPDATE tStampClass SET has_children=1 WHERE class_code=16"));
             conn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                                           "unit_code,type_code,value_money_code) VALUES (100011,100003,'S1','子片',"
                                           "1,10,1)"));
             conn().execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (100011,4,3,3)"));
             t.commit();
         }},
        {"a class deleted with its stamps",
         [] {
             const modClass::DeleteResult r =
                 modClass::deleteClass(conn(), QStringLiteral("tStampClass"),
                                       *modClass::classArrayOf(QStringLiteral("tStampClass")), 100003, 16);
             ASSERT_TRUE(r.deleted) << r.warning.toStdString();
             ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=100011")), 0);
         }},
        {"a quotation set made",
         [] {
             db::Transaction t(conn());
             conn().execute(
                 QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date) VALUES (100001,'2025-01-01')"));
             conn().execute(QStringLiteral("INSERT INTO tStampQuotation SELECT stamp_id,100001,1,1 FROM tStamp"));
             t.commit();
         }},
    };
    // Each window stands on a record that stays: F1 in the lists of all stamps, P1 in the grids of
    // class 17, 集邮门市部, the second purchase.
    const std::vector<QString> keys = {QStringLiteral("100006"), QStringLiteral("100001"), QStringLiteral("100001"),
                                       QStringLiteral("100006"), QStringLiteral("1"),      kPurchase2};
    for (size_t i = 0; i < std::size(followed); ++i) {
        const auto rows = followed[i].rows();
        ASSERT_TRUE(rows) << followed[i].name;
        const int col = rows->fieldIndex(QLatin1String(followed[i].key));
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->text(r, col) == keys[i]) {
                if (i == 0) lists.stamps->mixList->tdgList->setCurrentRow(r);
                if (i == 1) lists.stock->mixList->tdgList->setCurrentRow(r);
                if (i == 2) lists.batch->mixList->tdgList->setCurrentRow(r);
                if (i == 3) picker.mixList->tdgList->setCurrentRow(r);
                if (i == 4) contacts->mixList->tdgList->setCurrentRow(r);
                if (i == 5) orders->mixList->tdgList->setCurrentRow(r);
            }
    }
    check("opening", keys);
    for (const auto& w : writers) {
        w.write();
        check(w.what, keys);
    }
    // The open order's line of P2 left with P2.
    EXPECT_TRUE(openOrder->order().lines().isEmpty());
}

// After 新建类别, 更改类名 and 删除类别 the stamp window lists the class its tree highlights (the new
// class, the renamed one under its new name, the one the tree moved to), as a click on it lists it.
TEST_F(WindowsFollow, TheClassNavigatorListsTheClassItHighlightsAfterAClassTool) {
    conn().execute(QStringLiteral("INSERT INTO tStampClass (class_code,class_name,parent_class_code,class_level) "
                                  "VALUES (100002,'旧名',0,1)"));
    modClass::loadClassArrays(conn());
    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    StampNavigator* nav = stamps->mixNav;
    // Every cell of the listed rows (the class's name among them).
    const auto listedIds = [stamps] {
        QStringList cells;
        const auto rows = stamps->mixList->rows();
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            for (int c = 0; c < rows->columnCount(); ++c)
                cells << rows->text(r, c);
        return cells;
    };
    const auto answerDialog = [](const QString& name) {
        auto* poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [poll, name] {
            auto* dialog = qobject_cast<frmClass*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            dialog->txtClassName->setText(name);
            if (!dialog->cmdOk_Click()) dialog->reject();
        });
        poll->start();
    };
    const auto answerMove = [](const char* target, int position) {
        whenModal("frmClass", [target, position](QWidget* w) {
            auto* dialog = static_cast<frmClass*>(w);
            dialog->treClass->setCurrentItem(navTree::find(dialog->treClass, QString::fromLatin1(target)));
            dialog->cboPosition->setCurrentIndex(position);
            if (!dialog->cmdOk_Click()) dialog->reject();
        });
    };
    const struct {
        const char* what;
        const char* from; // the class highlighted before the tool
        std::function<void()> tool;
    } tools[] = {
        {"新建类别", "G_17",
         [&] {
             answerDialog(QStringLiteral("新类"));
             nav->ClassNew();
         }},
        {"更改类名", "G_17",
         [&] {
             answerDialog(QStringLiteral("新名"));
             nav->ClassModify();
         }},
        {"移动类别", "G_17",
         [&] {
             answerMove("G_18", 2);
             nav->ClassMove();
         }},
        {"删除类别", "G_100002",
         [&] {
             boxes.answer(Msg::Answer::Ok);
             nav->ClassDelete();
         }},
    };
    for (const auto& t : tools) {
        SCOPED_TRACE(t.what);
        click(nav, t.from);
        t.tool();
        const QString highlighted = navTree::key(nav->treClass->currentItem());
        ASSERT_FALSE(highlighted.isEmpty());
        const QStringList shown = listedIds();
        click(nav, "G_18");
        click(nav, highlighted.toLatin1().constData());
        EXPECT_EQ(shown, listedIds()) << "highlighted " << highlighted.toStdString();
    }
}

// An opening count typed for a stamp that is then deleted in the stamp window (the row still being
// edited, or its cell editor still open): the row leaves the grid with what was typed, and no
// window warns of a stamp that no longer exists, then or when the grid moves on.
TEST_F(WindowsFollow, APendingGridEditOfADeletedStampIsDroppedQuietly) {
    for (const bool editorOpen : {false, true}) {
        SCOPED_TRACE(editorOpen ? "the cell editor still open" : "the row still being edited");
        auto* stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
        ASSERT_NE(stock, nullptr);
        BatchListPane* pane = stock->mixList;
        click(stock->mixNav, "G_17");
        const qint64 doomed = editorOpen ? 100010 : 100002;
        if (editorOpen) {
            conn().execute(
                QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                               "unit_code,type_code,value_money_code) VALUES (100010,17,'P3','新片',1,10,1)"));
            conn().execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (100010,4,2,1)"));
        }
        const int row = rowOf(pane, doomed);
        ASSERT_GE(row, 0);
        const int column = pane->tdgList->columnOfField(QStringLiteral("count_new_init"));
        pane->tdgList->setCurrentRow(row);
        if (editorOpen) {
            const QModelIndex index = pane->tdgList->model()->index(row, column);
            pane->tdgList->setCurrentIndex(index);
            pane->tdgList->edit(index);
            QLineEdit* editor = nullptr;
            for (QLineEdit* e : pane->tdgList->findChildren<QLineEdit*>())
                if (e->isVisible()) editor = e;
            ASSERT_NE(editor, nullptr);
            editor->setText(QStringLiteral("4"));
        } else {
            ASSERT_TRUE(pane->cellTyped(row, column, QStringLiteral("4")));
        }
        const qint64 otherOpening = stored("count_new_init", 100001);
        boxes.shown.clear();
        stampEdit::deleteStamp(conn(), doomed);
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=?"), {doomed}), 0);
        EXPECT_LT(rowOf(pane, doomed), 0);
        EXPECT_FALSE(pane->edits().hasPending());
        // The grid moves on, searches again and closes: nothing is written, nothing is said.
        pane->tdgList->setCurrentRow(0);
        stock->mixNav->cmdSearch_Click();
        main->mdiArea()->closeAllSubWindows();
        settleTurns(); // what the closes post
        for (const ShownBox& b : boxes.shown)
            EXPECT_FALSE(b.text.contains(QStringLiteral("不存在"))) << b.text.toStdString();
        // What was typed went nowhere else.
        EXPECT_EQ(stored("count_new_init", 100001), otherOpening);
    }
}

// 张三 renamed by a user, in the contact window or in the contact picker of an open order window,
// with no order saved after: the stamp window's 我的收藏 trades of 纪1 (bought from and sold to him)
// and the open order's name box name him as the file does.
TEST_F(WindowsFollow, AContactRenamedInAWindowIsNamedSoByTheTradesAndTheOrderWindow) {
    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    click(stamps->mixNav, "G_3");
    ASSERT_TRUE(standOn(stamps->mixList->tdgList, "stamp_id", 5001));
    auto* trades = stamps->findChild<ListGrid*>(QStringLiteral("tdgHistory"));
    ASSERT_NE(trades, nullptr);
    ASSERT_NE(newOrderWindow(1010), nullptr);
    chooseContact();
    ASSERT_EQ(qint64(order->order().contactId()), 100001);
    const auto contactAt = [](ContactNavigator* nav, ListGrid* list) {
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, QStringLiteral("G_2")));
        return standOn(list, "contact_id", 100001);
    };

    const struct {
        const char* where;
        const char* name;
        std::function<void(bool*)> rename;
    } paths[] = {
        {"the contact window", "张三丰",
         [&](bool* saved) {
             showContactWindow();
             auto* contacts = qobject_cast<frmContact*>(main->child(QStringLiteral("frmContact")));
             ASSERT_NE(contacts, nullptr);
             ASSERT_TRUE(contactAt(contacts->mixNav, contacts->mixList->tdgList));
             renameInDialog("txtContactName", QStringLiteral("张三丰"), saved);
             contacts->abMain_ToolClick(QStringLiteral("miItemModify"));
             main->mdiArea()->closeActiveSubWindow();
         }},
        {"the order window's contact picker", "张老三",
         [&](bool* saved) {
             bool stood = false;
             whenModal("frmContactSelect", [&](QWidget* w) {
                 auto* picker = static_cast<frmContactSelect*>(w);
                 stood = contactAt(picker->mixNav, picker->mixList->tdgList);
                 if (stood) {
                     renameInDialog("txtContactName", QStringLiteral("张老三"), saved);
                     picker->abMain_ToolClick(QStringLiteral("miItemModify"));
                 }
                 picker->abMain_ToolClick(QStringLiteral("miFileExit"));
             });
             QTest::mouseClick(order->cmdContact, Qt::LeftButton);
             EXPECT_TRUE(stood);
         }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.where);
        bool saved = false;
        p.rename(&saved);
        ASSERT_TRUE(saved);
        ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100001 AND contact_name=?"),
                        {QString::fromUtf8(p.name)}),
                  1)
            << boxes.lastText().toStdString();
        ASSERT_EQ(stamps->mixItem->IDCurr, 5001);
        const auto shown = trades->recordset();
        ASSERT_TRUE(shown);
        const int name = shown->fieldIndex(QStringLiteral("contact_name"));
        const int no = shown->fieldIndex(QStringLiteral("order_no"));
        ASSERT_GE(name, 0);
        ASSERT_GE(no, 0);
        int his = 0;
        for (int r = 0; r < shown->rowCount(); ++r) {
            const QString file = conn()
                                     .scalar(QStringLiteral("SELECT c.contact_name FROM tOrder o JOIN tContact c "
                                                            "ON c.contact_id=o.contact_id WHERE o.order_no=?"),
                                             {shown->text(r, no)})
                                     .toString();
            EXPECT_EQ(shown->text(r, name), file) << shown->text(r, no).toStdString();
            his += file == QString::fromUtf8(p.name);
        }
        EXPECT_GE(his, 2);
        EXPECT_EQ(order->txtContactName->text(), QString::fromUtf8(p.name));
    }
}

// A stamp deleted in the stamp picker of an open order window that has a line of it: the window
// says so, the line leaves the order, and Ctrl+S then saves the order with its other line.
TEST_F(WindowsFollow, AStampDeletedInTheOrderWindowsPickerLeavesItsLines) {
    ASSERT_NE(newOrderWindow(1010), nullptr);
    chooseContact();
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1"));
    addLine(QStringLiteral("P2"), QStringLiteral("2"), QStringLiteral("1"));
    ASSERT_EQ(order->order().lines().size(), 2);
    bool stood = false;
    whenModal("frmStampSelect", [&](QWidget* w) {
        auto* picker = static_cast<frmStampSelect*>(w);
        click(picker->mixNav, "G_17");
        stood = standOn(picker->mixList->tdgList, "stamp_id", 100002);
        if (stood) {
            boxes.answer(Msg::Answer::Ok);
            picker->abMain_ToolClick(QStringLiteral("miItemDelete"));
        }
        picker->abMain_ToolClick(QStringLiteral("miFileExit"));
    });
    QTest::mouseClick(order->cmdStamp, Qt::LeftButton);
    until([&] { return order->order().lines().size() == 1; });
    ASSERT_TRUE(stood);
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=100002")), 0)
        << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("单据中该邮品的明细将被移除")))
        << boxes.lastText().toStdString();
    ASSERT_EQ(order->order().lines().size(), 1);
    EXPECT_EQ(qint64(order->order().lines().first().stampId), 100001);
    EXPECT_EQ(order->tdgList->rowCount(), 1);

    const QString no = order->order().orderNo();
    boxes.shown.clear();
    QApplication::setActiveWindow(order.get());
    QWidget* in = order->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : order.get();
    QTest::keyClick(in, Qt::Key_S, Qt::ControlModifier);
    for (const ShownBox& b : boxes.shown)
        EXPECT_FALSE(b.text.contains(QStringLiteral("不存在"))) << b.text.toStdString();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT status FROM tOrder WHERE order_no=?"), {no}).toString(),
              QStringLiteral("0110"));
    EXPECT_EQ(lineCount(no), 1);
}

// Class 17 (P1, P2) moved out of 邮资封片 (16) to the top through the stamp window's 移动类别, while
// the opening-stock grid lists 16, the batch-price grid lists 17 and the picker searches 16 with
// its subclasses: the stamp window lists the moved class, every other list holds what its own
// query answers on the file and stands where it stood, and every navigator shows 17 at the top.
TEST_F(WindowsFollow, AClassMovedInTheStampWindowIsFollowedByTheOtherLists) {
    const StampLists lists = openStampLists();
    ASSERT_TRUE(lists.open());
    click(lists.stock->mixNav, "G_16");
    frmStampSelect picker(main);
    picker.setAppEvents(main->events());
    picker.Init(false);
    picker.show();
    StampNavigator* search = picker.mixNav;
    search->setCurrTab(2);
    search->treSearchRange->setCurrentItem(navTree::find(search->treSearchRange, QStringLiteral("G_16")));
    search->chkIncludeChildren->setChecked(true);
    search->cmdSearch->click();
    ASSERT_TRUE(standOn(picker.mixList->tdgList, "stamp_id", 100002));
    ASSERT_TRUE(standOn(lists.stock->mixList->tdgList, "stamp_id", 100006));
    ASSERT_TRUE(standOn(lists.batch->mixList->tdgList, "stamp_id", 100002));
    const auto stampsListed = [](const db::Recordset& rs) {
        QStringList ids;
        const int id = rs.fieldIndex(QStringLiteral("stamp_id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            ids << rs.text(r, id);
        return ids;
    };
    const QStringList searched = stampsListed(*picker.mixList->rows());
    ASSERT_TRUE(searched.contains(QStringLiteral("100001")));

    StampNavigator* nav = lists.stamps->mixNav;
    click(nav, "G_17");
    whenModal("frmClass", [](QWidget* w) {
        auto* dialog = static_cast<frmClass*>(w);
        dialog->treClass->setCurrentItem(navTree::find(dialog->treClass, QStringLiteral("G_0")));
        dialog->cboPosition->setCurrentIndex(0);
        if (!dialog->cmdOk_Click()) dialog->reject();
    });
    nav->ClassMove();
    ASSERT_EQ(count(QStringLiteral("SELECT parent_class_code FROM tStampClass WHERE class_code=17")), 0)
        << boxes.lastText().toStdString();

    // The stamp window lists the class it highlights, as a click on it lists it.
    EXPECT_EQ(navTree::key(nav->treClass->currentItem()), QStringLiteral("G_17"));
    const QStringList shown = stampsListed(*lists.stamps->mixList->rows());
    EXPECT_EQ(shown, QStringList({QStringLiteral("100001"), QStringLiteral("100002")}));
    click(nav, "G_18");
    click(nav, "G_17");
    EXPECT_EQ(shown, stampsListed(*lists.stamps->mixList->rows()));

    const struct {
        const char* name;
        std::shared_ptr<db::Recordset> rows;
        SqlText query;
        ListGrid* grid;
        qint64 stoodOn;
        StampNavigator* nav;
    } others[] = {
        {"opening stock on 16", lists.stock->mixList->tdgList->recordset(), lists.stock->mixNav->QuerySql(),
         lists.stock->mixList->tdgList, 100006, lists.stock->mixNav},
        {"batch prices on 17", lists.batch->mixList->tdgList->recordset(), lists.batch->mixNav->QuerySql(),
         lists.batch->mixList->tdgList, 100002, lists.batch->mixNav},
        {"picker searching 16 with its subclasses", picker.mixList->rows(), picker.mixNav->QuerySql(),
         picker.mixList->tdgList, 100002, picker.mixNav},
    };
    for (const auto& l : others) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(l.rows);
        const db::Recordset file = conn().query(l.query.text, l.query.params);
        ASSERT_EQ(l.rows->rowCount(), file.rowCount());
        for (int r = 0; r < file.rowCount(); ++r)
            for (int c = 0; c < file.columnCount(); ++c) {
                const int mine = l.rows->fieldIndex(file.columnName(c));
                ASSERT_GE(mine, 0);
                EXPECT_EQ(cellText(*l.rows, r, mine), cellText(file, r, c))
                    << "row " << r << " " << file.columnName(c).toStdString();
            }
        EXPECT_EQ(l.grid->cellValue(l.grid->currentRow(), QStringLiteral("stamp_id")).toLongLong(), l.stoodOn);
        for (QTreeWidget* tree : {l.nav->treClass, l.nav->treSearchRange}) {
            QTreeWidgetItem* moved = navTree::find(tree, QStringLiteral("G_17"));
            ASSERT_NE(moved, nullptr);
            ASSERT_NE(moved->parent(), nullptr);
            EXPECT_EQ(navTree::key(moved->parent()), QStringLiteral("G_0"));
        }
    }
}

// Each reference list's entry renamed through its 基础资料 window, with the stamp window open on
// 按品种查看's entry of P1 or on class 17: the stamp list holds what its own query answers on the
// file (its 品种, 单位 and 币种 columns among them), and the navigator's tree of 品种 or 题材 names
// the entry as the file does.
TEST_F(WindowsFollow, AReferenceListRenamedInItsWindowIsFollowedByTheStampWindow) {
    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    StampNavigator* nav = stamps->mixNav;
    const struct {
        const char* tool;
        qint64 code;
        const char* table;
        const char* node;   // the entry's node in the class tab, or null
        const char* listed; // the node the stamp window lists
    } lists[] = {
        {"miBaseInfoStampType", 10, "tTypeClass", "T_10", "T_10"},
        {"miBaseInfoStampUnit", 1, "tUnitClass", nullptr, "G_17"},
        {"miBaseInfoTheme", 9, "tTheme", "M_9", "M_9"},
        {"miBaseInfoMoney", 1, "tMoneyClass", nullptr, "G_17"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.tool);
        click(nav, l.listed);
        ASSERT_GT(stamps->mixList->rows()->rowCount(), 0);
        const QString name =
            conn()
                .scalar(QStringLiteral("SELECT class_name FROM %1 WHERE class_code=?").arg(QLatin1String(l.table)),
                        {l.code})
                .toString() +
            QStringLiteral("X");
        bool stood = false, saved = false;
        whenModal("frmBaseInfo", [&](QWidget* w) {
            auto* info = static_cast<frmBaseInfo*>(w);
            stood = standOn(info->tdgList, "class_code", l.code);
            if (stood) {
                renameInDialog("txtClassName", name, &saved);
                info->toolClick(QStringLiteral("miItemModify"));
            }
            info->done(QDialog::Rejected);
        });
        main->dispatch(QString::fromLatin1(l.tool));
        ASSERT_TRUE(stood);
        ASSERT_TRUE(saved);
        ASSERT_EQ(
            conn()
                .scalar(QStringLiteral("SELECT class_name FROM %1 WHERE class_code=?").arg(QLatin1String(l.table)),
                        {l.code})
                .toString(),
            name)
            << boxes.lastText().toStdString();

        letListsReadAnew();
        const auto shown = stamps->mixList->rows();
        ASSERT_TRUE(shown);
        const SqlText q = nav->QuerySql();
        const db::Recordset file = conn().query(q.text, q.params);
        ASSERT_EQ(shown->rowCount(), file.rowCount());
        for (int r = 0; r < file.rowCount(); ++r)
            for (int c = 0; c < file.columnCount(); ++c) {
                const int mine = shown->fieldIndex(file.columnName(c));
                ASSERT_GE(mine, 0);
                EXPECT_EQ(cellText(*shown, r, mine), cellText(file, r, c))
                    << "row " << r << " " << file.columnName(c).toStdString();
            }
        if (l.node) {
            QTreeWidgetItem* node = navTree::find(nav->treClass, QString::fromLatin1(l.node));
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->text(0), name);
        }
    }
}

// Opening a window, and reading the column settings again (which widens a column still at its old
// shipped width), tell the other windows nothing; the order window's number, reserved by a
// placeholder order that the order lists show as 未保存, is told as that one row, and so is its
// giving back when the window closes unsaved.
TEST_F(WindowsFollow, OpeningAWindowTellsNothingButAnOrderWindowsPlaceholder) {
    QList<TableChanges> heard;
    QObject::connect(main->events(), &AppEvents::tablesChanged, main,
                     [&heard](const TableChanges& c) { heard.append(c); });
    const auto closeModal = [](const char* name) {
        whenModal(name, [](QWidget* w) { static_cast<QDialog*>(w)->done(QDialog::Rejected); });
    };
    QString placeholder;
    const struct {
        const char* what;
        std::function<void()> open;
    } windows[] = {
        {"stamp window", [] { showStampWindow(); }},
        {"contact window", [] { showContactWindow(); }},
        {"opening stock", [this] { main->dispatch(QStringLiteral("miStockInit")); }},
        {"batch prices", [this] { main->dispatch(QStringLiteral("miQuotationBatchUpdate")); }},
        {"purchase management", [this] { main->dispatch(QStringLiteral("miOrderDida")); }},
        {"sale management", [this] { main->dispatch(QStringLiteral("miOrderXsxk")); }},
        {"quotation sets",
         [&] {
             closeModal("frmQuotation");
             main->dispatch(QStringLiteral("miQuotation"));
         }},
        {"基础资料",
         [&] {
             closeModal("frmBaseInfo");
             main->dispatch(QStringLiteral("miBaseInfoStampType"));
         }},
        {"stamp picker",
         [&] {
             frmStampSelect picker(main);
             picker.setAppEvents(main->events());
             picker.Init(true);
             picker.show();
             click(picker.mixNav, "G_17");
             picker.abMain_ToolClick(QStringLiteral("miFileExit"));
         }},
        {"column settings read again", [] { modXArrayDB::loadColumnSettings(); }},
    };
    conn().execute(QStringLiteral("UPDATE tColumnSettings SET col_width=700 WHERE group_id=10 AND "
                                  "col_data_field='contact_id'"));
    for (const auto& w : windows) {
        SCOPED_TRACE(w.what);
        heard.clear();
        w.open();
        // What the window writes as the event loop turns after it opened is told by then too.
        settleTurns();
        for (const TableChanges& c : heard)
            ADD_FAILURE() << "told " << c.tables().join(QLatin1Char(',')).toStdString();
        heard.clear();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT col_width FROM tColumnSettings WHERE group_id=10 AND "
                                   "col_data_field='contact_id'")),
              1000);

    // The order window: its placeholder's row (with its number's mark, which no window follows) when
    // it opens and when it closes unsaved, nothing else.
    auto* purchases = qobject_cast<frmOrder*>(main->child(frmOrder::childKey(1010)));
    ASSERT_NE(purchases, nullptr);
    bool listedWhileOpen = false;
    whenOrderWindowOpens([&](frmOrderItem* order) {
        placeholder = order->order().orderNo();
        listedWhileOpen = numbersOf(*purchases->mixList->rows()).contains(placeholder);
        order->abMain_ToolClick(QStringLiteral("miItemCancel"));
    });
    main->dispatch(QStringLiteral("miOrderDidaNew"));
    ASSERT_FALSE(placeholder.isEmpty());
    EXPECT_TRUE(listedWhileOpen);
    EXPECT_FALSE(orderExists(placeholder));
    EXPECT_FALSE(numbersOf(*purchases->mixList->rows()).contains(placeholder));
    ASSERT_EQ(heard.size(), 2);
    for (const TableChanges& c : heard) {
        QStringList tables = c.tables();
        EXPECT_EQ(tables.removeAll(QStringLiteral("torder")), 1);
        tables.removeAll(QStringLiteral("tidmark"));
        EXPECT_TRUE(tables.isEmpty()) << tables.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(c.rowsOf(QStringLiteral("tOrder")).size(), 1);
    }
}

// The opening-stock grid searches class 17 for the stamps whose 新票期初 is at most 0 (P1 and P2).
// An opening count typed for P1 takes it out of what the search asks for: when the row is left and
// written, P1 leaves the grid, and the row that is P2's now shows P2's counts, not what was
// written for P1.
TEST_F(WindowsFollow, ARowThatLeavesTheGridAsItIsWrittenTakesItsWrittenValuesWithIt) {
    auto* stock = open<frmStockInit>("miStockInit", QStringLiteral("frmStockInit"));
    ASSERT_NE(stock, nullptr);
    StampNavigator* nav = stock->mixNav;
    BatchListPane* pane = stock->mixList;
    conn().execute(QStringLiteral("UPDATE tStamp SET count_new_init=0, count_cancel_init=0 WHERE stamp_id IN "
                                  "(100001,100002)"));
    nav->setCurrTab(2);
    nav->treSearchRange->setCurrentItem(navTree::find(nav->treSearchRange, QStringLiteral("G_17")));
    nav->chkCount->setChecked(true);
    nav->cboCount->setCurrentIndex(nav->cboCount->findText(QStringLiteral("新票期初")));
    ASSERT_GE(nav->cboCount->currentIndex(), 0);
    nav->optCount[0]->setChecked(true);
    nav->cboCountOne->setCurrentIndex(1); // <=
    nav->txtCountOne->setText(QStringLiteral("0"));
    nav->cmdSearch->click();
    ASSERT_EQ(pane->tdgList->rowCount(), 2) << boxes.lastText().toStdString();
    const int row = rowOf(pane, 100001), other = rowOf(pane, 100002);
    ASSERT_GE(row, 0);
    ASSERT_GE(other, 0);
    pane->tdgList->setCurrentRow(row);
    ASSERT_TRUE(
        pane->cellTyped(row, pane->tdgList->columnOfField(QStringLiteral("count_new_init")), QStringLiteral("3")));
    pane->tdgList->setCurrentRow(other);
    until([&] { return stored("count_new_init", 100001) == 3 && rowOf(pane, 100001) < 0; });
    EXPECT_EQ(stored("count_new_init", 100001), 3);
    EXPECT_LT(rowOf(pane, 100001), 0);
    ASSERT_EQ(pane->tdgList->rowCount(), 1);
    expectGridTrue(pane, "after P1 left");
    EXPECT_EQ(pane->edits().value(0, QStringLiteral("count_new_init")).toLongLong(), 0);
}

namespace {

// What the stamp pane shows a user of its stamp: the 单位 and 品种 boxes, and the 题材/专题 tick
// list as "name" or "name ✓" per row, in its order.
struct PaneNames {
    QString unit, type;
    QStringList themes;
};

PaneNames paneNames(QWidget* pane) {
    PaneNames shown;
    if (auto* unit = pane->findChild<QLineEdit*>(QStringLiteral("txtUnit"))) shown.unit = unit->text();
    if (auto* type = pane->findChild<QLineEdit*>(QStringLiteral("txtStampType"))) shown.type = type->text();
    if (auto* themes = pane->findChild<ListGrid*>(QStringLiteral("tdgTheme")))
        for (int r = 0; r < themes->rowCount(); ++r)
            shown.themes << themes->cellValue(r, QStringLiteral("theme_name")).toString() +
                                (themes->cellValue(r, QStringLiteral("tick")).toInt() != 0 ? QStringLiteral(" ✓")
                                                                                           : QString());
    return shown;
}

// The same as the data file holds it for the stamp (the themes in the order of the reference list).
PaneNames fileNames(db::Connection& c, qint64 stamp) {
    PaneNames file;
    file.unit = c.scalar(QStringLiteral("SELECT u.class_name FROM tStamp s JOIN tUnitClass u ON u.class_code="
                                        "s.unit_code WHERE s.stamp_id=?"),
                         {stamp})
                    .toString();
    file.type = c.scalar(QStringLiteral("SELECT t.class_name FROM tStamp s JOIN tTypeClass t ON t.class_code="
                                        "s.type_code WHERE s.stamp_id=?"),
                         {stamp})
                    .toString();
    const db::Recordset themes =
        c.query(QStringLiteral("SELECT class_name, EXISTS(SELECT 1 FROM tStampTheme WHERE stamp_id=? AND "
                               "theme_id=class_code) FROM tTheme ORDER BY parent_class_code,important,class_code"),
                {stamp});
    for (int r = 0; r < themes.rowCount(); ++r)
        file.themes << themes.text(r, 0) + (themes.value(r, 1).toInt() != 0 ? QStringLiteral(" ✓") : QString());
    return file;
}

} // namespace

// The stamp window stands on P1 (one theme ticked) while its unit and its kind are renamed, and a
// theme is renamed, added and deleted, each in its 基础资料 window as a user does it: after each,
// the pane's 单位 and 品种 boxes and its 题材/专题 tick list read as the file does, with the window
// left open all the while.
TEST_F(WindowsFollow, PanesFollowReferenceListAndThemeWrites) {
    const qint64 ticked =
        count(QStringLiteral("SELECT class_code FROM tTheme ORDER BY parent_class_code,important,class_code LIMIT 1"));
    ASSERT_GT(ticked, 0);
    conn().execute(QStringLiteral("INSERT INTO tStampTheme(stamp_id,theme_id) VALUES (100001,?)"), {ticked});
    modClass::loadClassArrays(modCommonDB::gConn());
    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    click(stamps->mixNav, "G_17");
    ASSERT_TRUE(standOn(stamps->mixList->tdgList, "stamp_id", 100001));
    ASSERT_EQ(stamps->mixItem->IDCurr, 100001);
    QWidget* pane = stamps->mixItem;
    {
        const PaneNames shown = paneNames(pane), file = fileNames(conn(), 100001);
        ASSERT_FALSE(file.unit.isEmpty());
        ASSERT_FALSE(file.type.isEmpty());
        ASSERT_EQ(shown.unit, file.unit);
        ASSERT_EQ(shown.type, file.type);
        ASSERT_EQ(shown.themes, file.themes);
    }
    const qint64 unit = count(QStringLiteral("SELECT unit_code FROM tStamp WHERE stamp_id=100001"));
    const qint64 type = count(QStringLiteral("SELECT type_code FROM tStamp WHERE stamp_id=100001"));
    const QString added = QStringLiteral("新题材甲");

    enum class Step { Rename, Add, Delete };
    const struct {
        const char* tool;
        Step step;
        std::function<qint64()> code; // the row stood on in the window (Rename, Delete)
        QString name;                 // the name typed (Rename, Add)
    } writes[] = {
        {"miBaseInfoStampUnit", Step::Rename, [unit] { return unit; }, QStringLiteral("枚（改）")},
        {"miBaseInfoStampType", Step::Rename, [type] { return type; }, QStringLiteral("纪念邮票（改）")},
        {"miBaseInfoTheme", Step::Rename, [ticked] { return ticked; }, QStringLiteral("题材（改）")},
        {"miBaseInfoTheme", Step::Add, [] { return qint64(0); }, added},
        {"miBaseInfoTheme", Step::Delete,
         [added] { return count(QStringLiteral("SELECT class_code FROM tTheme WHERE class_name=?"), {added}); },
         QString()},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(std::string(w.tool) + " " + std::to_string(int(w.step)) + " " + w.name.toStdString());
        const qint64 themesBefore = count(QStringLiteral("SELECT count(*) FROM tTheme"));
        bool done = false;
        whenModal("frmBaseInfo", [&](QWidget* window) {
            auto* info = static_cast<frmBaseInfo*>(window);
            switch (w.step) {
            case Step::Rename:
                if (standOn(info->tdgList, "class_code", w.code())) {
                    renameInDialog("txtClassName", w.name, &done);
                    info->toolClick(QStringLiteral("miItemModify"));
                }
                break;
            case Step::Add:
                renameInDialog("txtClassName", w.name, &done);
                info->toolClick(QStringLiteral("miItemNew"));
                break;
            case Step::Delete:
                if (standOn(info->tdgList, "class_code", w.code())) {
                    boxes.answer(Msg::Answer::Ok);
                    info->toolClick(QStringLiteral("miItemDelete"));
                    done = true;
                }
                break;
            }
            info->done(QDialog::Rejected);
        });
        main->dispatch(QString::fromLatin1(w.tool));
        ASSERT_TRUE(done);
        switch (w.step) {
        case Step::Rename:
            ASSERT_EQ(conn()
                          .scalar(QStringLiteral("SELECT class_name FROM %1 WHERE class_code=?")
                                      .arg(baseInfoTableForTool(QString::fromLatin1(w.tool))),
                                  {w.code()})
                          .toString(),
                      w.name)
                << boxes.lastText().toStdString();
            break;
        case Step::Add:
            ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tTheme")), themesBefore + 1)
                << boxes.lastText().toStdString();
            break;
        case Step::Delete:
            ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tTheme")), themesBefore - 1)
                << boxes.lastText().toStdString();
            break;
        }
        ASSERT_EQ(stamps->mixItem->IDCurr, 100001);
        const PaneNames shown = paneNames(pane), file = fileNames(conn(), 100001);
        EXPECT_EQ(shown.unit, file.unit);
        EXPECT_EQ(shown.type, file.type);
        EXPECT_EQ(shown.themes, file.themes);
    }
}

// 李四, chosen for a new purchase, is deleted in the order window's own contact picker: the name
// box is emptied and the window says why as soon as the picker is closed; Ctrl+S then asks for a
// contact (no error window, nothing saved), and with 张三 chosen instead it saves.
TEST_F(WindowsFollow, AContactDeletedInTheOrderWindowsPickerLeavesTheOrder) {
    conn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) VALUES "
                                  "(100003,2,'李四')"));
    ASSERT_NE(newOrderWindow(1010), nullptr);
    type(order->txtContactId, QStringLiteral("李四"));
    enter(order->txtContactId);
    ASSERT_EQ(qint64(order->order().contactId()), 100003);
    ASSERT_EQ(order->txtContactName->text(), QStringLiteral("李四"));
    addLine(QStringLiteral("P1"), QStringLiteral("1"), QStringLiteral("1"));
    bool stood = false;
    whenModal("frmContactSelect", [&](QWidget* w) {
        auto* picker = static_cast<frmContactSelect*>(w);
        ContactNavigator* nav = picker->mixNav;
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, QStringLiteral("G_2")));
        stood = standOn(picker->mixList->tdgList, "contact_id", 100003);
        if (stood) {
            boxes.answer(Msg::Answer::Ok);
            picker->abMain_ToolClick(QStringLiteral("miItemDelete"));
        }
        picker->abMain_ToolClick(QStringLiteral("miFileExit"));
    });
    boxes.shown.clear();
    QTest::mouseClick(order->cmdContact, Qt::LeftButton);
    ASSERT_TRUE(stood);
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100003")), 0)
        << boxes.lastText().toStdString();
    const auto told = [this] {
        for (const ShownBox& b : boxes.shown)
            if (b.text.contains(QStringLiteral("李四")) && b.text.contains(QStringLiteral("已被删除"))) return true;
        return false;
    };
    EXPECT_TRUE(until(told)) << boxes.lastText().toStdString();
    EXPECT_EQ(qint64(order->order().contactId()), qint64(kNoRecord));
    EXPECT_EQ(order->txtContactName->text(), QString());
    EXPECT_EQ(order->txtContactId->text(), QString());

    const QString no = order->order().orderNo();
    const auto save = [this] {
        boxes.shown.clear();
        QApplication::setActiveWindow(order.get());
        QWidget* in = order->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : order.get();
        QTest::keyClick(in, Qt::Key_S, Qt::ControlModifier);
    };
    save();
    for (const ShownBox& b : boxes.shown) {
        EXPECT_FALSE(b.sysError) << b.text.toStdString();
        EXPECT_FALSE(b.text.contains(QStringLiteral("错误"))) << b.text.toStdString();
    }
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入联系人!"));
    EXPECT_TRUE(order->isVisible());
    EXPECT_EQ(lineCount(no), 0);

    chooseContact();
    ASSERT_EQ(qint64(order->order().contactId()), 100001);
    save();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT status FROM tOrder WHERE order_no=?"), {no}).toString(),
              QStringLiteral("0110"))
        << boxes.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT contact_id FROM tOrder WHERE order_no=?"), {no}), 100001);
    EXPECT_EQ(lineCount(no), 1);
}

// The stamp window's and the stamp picker's query read vStamp; the view is made to read two tables
// more, as a new kind of name beside a stamp would: an alias per stamp (keyed by the stamp) and a
// mark put before every name (a table of no stamp). No follow code names either table. A write
// to each, by a plain statement, reaches both lists and the stamp pane: every row holds what its
// query answers on the file, the list stands on the stamp it stood on, and the pane names it so.
// The purchase management window's list reads vOrder, made to take a note per order from a table
// of its own: a note written is shown in the order's row.
TEST_F(WindowsFollow, AListFollowsEveryTableItsQueryReads) {
    const QString view =
        conn().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name='vStamp'")).toString();
    ASSERT_TRUE(view.contains(QStringLiteral("s.stamp_name,")));
    ASSERT_TRUE(view.contains(QStringLiteral("FROM tStamp s")));
    QString widened = view;
    widened.replace(QStringLiteral("s.stamp_name,"),
                    QStringLiteral("COALESCE((SELECT mark FROM tNameMark), '') || COALESCE(a.alias, s.stamp_name) "
                                   "AS stamp_name,"));
    widened.replace(QStringLiteral("FROM tStamp s"),
                    QStringLiteral("FROM tStamp s LEFT JOIN tStampAlias a ON a.stamp_id = s.stamp_id"));
    conn().executeScript(QStringLiteral("CREATE TABLE tStampAlias (stamp_id INTEGER PRIMARY KEY, alias TEXT);"
                                        "CREATE TABLE tNameMark (mark TEXT);"
                                        "DROP VIEW vStamp;") +
                         widened + QLatin1Char(';'));
    QString orderView =
        conn().scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name='vOrder'")).toString();
    ASSERT_TRUE(orderView.contains(QStringLiteral("o.remark,")));
    ASSERT_TRUE(orderView.contains(QStringLiteral("FROM tOrder o")));
    orderView.replace(QStringLiteral("o.remark,"), QStringLiteral("COALESCE(n.note, o.remark) AS remark,"));
    orderView.replace(QStringLiteral("FROM tOrder o"),
                      QStringLiteral("FROM tOrder o LEFT JOIN tOrderNote n ON n.order_no = o.order_no"));
    conn().executeScript(QStringLiteral("CREATE TABLE tOrderNote (order_no TEXT PRIMARY KEY, note TEXT);"
                                        "DROP VIEW vOrder;") +
                         orderView + QLatin1Char(';'));

    showStampWindow();
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    click(stamps->mixNav, "G_17");
    ASSERT_TRUE(standOn(stamps->mixList->tdgList, "stamp_id", 100001));
    frmStampSelect picker(main);
    picker.setAppEvents(main->events());
    picker.Init(false);
    picker.show();
    click(picker.mixNav, "G_17");
    ASSERT_TRUE(standOn(picker.mixList->tdgList, "stamp_id", 100002));
    auto* paneName = stamps->mixItem->findChild<QLineEdit*>(QStringLiteral("txtStampName"));
    ASSERT_NE(paneName, nullptr);

    const struct {
        const char* name;
        ListGrid* grid;
        StampNavigator* nav;
        qint64 stoodOn;
    } lists[] = {
        {"the stamp window", stamps->mixList->tdgList, stamps->mixNav, 100001},
        {"the stamp picker", picker.mixList->tdgList, picker.mixNav, 100002},
    };
    const char* writes[] = {
        "INSERT INTO tStampAlias (stamp_id, alias) VALUES (100001, '别名一')",
        "UPDATE tStampAlias SET alias='别名二' WHERE stamp_id=100001",
        "INSERT INTO tStampAlias (stamp_id, alias) VALUES (100002, '别名三')",
        "INSERT INTO tNameMark (mark) VALUES ('★')",
        "UPDATE tNameMark SET mark='☆'",
        "DELETE FROM tStampAlias WHERE stamp_id=100001",
    };
    for (const char* write : writes) {
        SCOPED_TRACE(write);
        conn().execute(QString::fromUtf8(write));
        letListsReadAnew();
        for (const auto& l : lists) {
            SCOPED_TRACE(l.name);
            const SqlText q = l.nav->QuerySql();
            const db::Recordset file = conn().query(q.text, q.params);
            const int id = file.fieldIndex(QStringLiteral("stamp_id")),
                      name = file.fieldIndex(QStringLiteral("stamp_name"));
            ASSERT_EQ(l.grid->rowCount(), file.rowCount());
            for (int r = 0; r < file.rowCount(); ++r) {
                EXPECT_EQ(l.grid->cellValue(r, QStringLiteral("stamp_id")).toLongLong(),
                          file.value(r, id).toLongLong());
                EXPECT_EQ(l.grid->cellValue(r, QStringLiteral("stamp_name")).toString(), file.text(r, name))
                    << "row " << r;
            }
            EXPECT_EQ(l.grid->cellValue(l.grid->currentRow(), QStringLiteral("stamp_id")).toLongLong(), l.stoodOn);
        }
        EXPECT_EQ(paneName->text(),
                  conn().scalar(QStringLiteral("SELECT stamp_name FROM vStamp WHERE stamp_id=100001")).toString());
    }

    auto* orders = open<frmOrder>("miOrderDida", frmOrder::childKey(1010));
    ASSERT_NE(orders, nullptr);
    const QStringList numbers = numbersOf(*orders->mixList->rows());
    const QString listed = recentPurchase();
    ASSERT_TRUE(numbers.contains(listed));
    orders->mixList->tdgList->setCurrentRow(int(numbers.indexOf(listed)));
    const char* notes[] = {
        "INSERT INTO tOrderNote (order_no, note) SELECT order_no, '备注甲' FROM tOrder WHERE remark='本月'",
        "UPDATE tOrderNote SET note='备注乙'",
        "DELETE FROM tOrderNote",
    };
    for (const char* write : notes) {
        SCOPED_TRACE(write);
        conn().execute(QString::fromUtf8(write));
        letListsReadAnew();
        const auto rows = orders->mixList->rows();
        const SqlText q = orders->mixNav->QuerySql();
        const db::Recordset file = conn().query(q.text, q.params);
        ASSERT_EQ(rows->rowCount(), file.rowCount());
        const int remark = rows->fieldIndex(QStringLiteral("remark")),
                  fileRemark = file.fieldIndex(QStringLiteral("remark"));
        ASSERT_GE(remark, 0);
        for (int r = 0; r < file.rowCount(); ++r)
            EXPECT_EQ(rows->text(r, remark), file.text(r, fileRemark)) << "row " << r;
        EXPECT_EQ(orders->mixItem->orderNo(), listed);
    }
}
