// The order window driven as a user drives it: the type-ahead list, the input band, the contact,
// the save with its questions and failures, the close question and the view mode.
#include "app/core/appevents.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/ui/actionbar.h"
#include "app/ui/commonkeys.h"
#include "app/ui/listgrid.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"
#include "orders/frmorderitem.h"
#include "stamps/core/modquotation.h"
#include "stamps/frmstampselect.h"
#include "stamps/stamplisttab.h"
#include "stamps/stampnavigator.h"
#include "tests/modelcheck.h"
#include "tests/orders/orderbook.h"
#include "tests/orders/orderkeys.h"
#include "tests/screenshots.h"
#include "tests/until.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

using namespace orderTest;

using namespace orderKeys;

namespace {

// Every text the boxes said, in order.
QStringList textsOf(const ScriptedMessages& boxes) {
    QStringList texts;
    for (const ShownBox& b : boxes.shown)
        texts << b.text;
    return texts;
}

QString today() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

class OrderWindow : public OrderBook {
protected:
    void SetUp() override {
        OrderBook::SetUp();
        w = std::make_unique<frmOrderItem>();
    }
    void TearDown() override {
        w.reset();
        OrderBook::TearDown();
    }
    void openNew(qint32 cls = 1010) {
        ASSERT_TRUE(w->Init(cls, ActionMode::New, QString()));
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void addLine(const QString& typed, const QString& priceNew, const QString& countNew,
                 const QString& priceCancel = QStringLiteral("0.00"),
                 const QString& countCancel = QStringLiteral("0")) {
        orderKeys::addLine(w.get(), typed, priceNew, countNew, priceCancel, countCancel);
    }
    void chooseContact1() {
        type(w->txtContactId, QStringLiteral("集邮"));
        enter(w->txtContactId);
        ASSERT_EQ(w->txtContactName->text(), QStringLiteral("集邮门市部"));
    }

    ScriptedMessages boxes;
    std::unique_ptr<frmOrderItem> w;
};

TEST_F(OrderWindow, NewPurchaseOpensWithReservedNumber) {
    openNew();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("现款采购 - 新单据"));
    EXPECT_EQ(w->txtOrderDate->text(), today());
    const QString no = QStringLiteral("DIDA-") + today().remove(QLatin1Char('-')) + QStringLiteral("-0001");
    EXPECT_EQ(w->txtOrderNo->text(), no);
    EXPECT_EQ(w->txtPriceTotal->text(), QStringLiteral("0.00"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no = ? AND status = '0101'"), {no}), 1);
    EXPECT_FALSE(w->isStampListVisible());
    EXPECT_TRUE(w->ceInput->isVisible());
    // Cancel drops the placeholder without a question.
    w->abMain_ToolClick(QStringLiteral("miItemCancel"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 0);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A key that much of a large catalogue matches: the drop-down is told of its hits a few hundred
// at a time, as the keys move down to them, rather than laying out a row for every hit at once;
// the keys still reach the last hit.
TEST_F(OrderWindow, TheDropDownTakesManyHitsInStepsAndTheKeysReachTheLast) {
    conn().execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 599) "
                       "INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, unit_code, "
                       "type_code, value_money_code) SELECT 300000 + i, stamp_class_code, 'PL' || (1000 + i), "
                       "'批量邮品', unit_code, type_code, value_money_code FROM n, tStamp "
                       "WHERE stamp_id = 100001"));
    openNew();
    readAllStamps(*w);
    type(w->txtWareName, QStringLiteral("批量"));
    ASSERT_TRUE(w->isStampListVisible());
    EXPECT_LT(w->stampListRows(), 600) << "the drop-down was told of every hit at once";
    for (int i = 0; i < 70; ++i)
        QTest::keyClick(w->txtWareName, Qt::Key_PageDown);
    EXPECT_EQ(w->stampListRows(), 600);
    const int row = w->tdgStamp->currentIndex().row();
    EXPECT_EQ(row, 599);
    EXPECT_EQ(w->tdgStamp->model()->index(row, 1).data().toString(), QStringLiteral("PL1599"));
    QTest::keyClick(w->txtWareName, Qt::Key_Down);
    EXPECT_EQ(w->tdgStamp->currentIndex().row(), 599);
    w->abMain_ToolClick(QStringLiteral("miItemCancel"));
}

TEST_F(OrderWindow, TypeAheadMatchesLiterallyAndKeysMoveAndTake) {
    openNew();
    struct Case {
        const char* typed;
        int rows; // -1: at least one
    } cases[] = {{"%", 1}, {"_", 1}, {"'", 1}, {"e_1", 1}, {"P", -1}, {"no such stamp", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->txtWareName->clear();
        type(w->txtWareName, QString::fromUtf8(c.typed));
        if (c.rows < 0)
            EXPECT_GT(w->stampListRows(), 0);
        else
            EXPECT_EQ(w->stampListRows(), c.rows);
        EXPECT_EQ(w->isStampListVisible(), c.rows != 0);
    }
    type(w->txtWareName, QStringLiteral("P"));
    ASSERT_GE(w->stampListRows(), 2);
    QTest::keyClick(w->txtWareName, Qt::Key_Down);
    const int row = w->tdgStamp->currentIndex().row();
    EXPECT_EQ(row, 1);
    const QString expectedName = w->tdgStamp->model()->index(row, 2).data().toString();
    enter(w->txtWareName);
    EXPECT_FALSE(w->isStampListVisible());
    EXPECT_EQ(w->txtWareName->text(), expectedName);
    EXPECT_FALSE(w->txtWareCode->text().isEmpty());
    // Escape hides the list and leaves the window open.
    type(w->txtWareName, QStringLiteral("P"));
    ASSERT_TRUE(w->isStampListVisible());
    QTest::keyClick(w->txtWareName, Qt::Key_Escape);
    EXPECT_FALSE(w->isStampListVisible());
    EXPECT_TRUE(w->isVisible());
}

// The drop-down shows its four columns whole: 单位 is not cut by the list's edge.
TEST_F(OrderWindow, TheTypeAheadShowsEveryColumnWhole) {
    // A desktop's larger font, where a list of a fixed width cut the heading.
    struct LargerFont {
        QFont before = QApplication::font();
        LargerFont() {
            QFont larger = before;
            larger.setPixelSize(QFontInfo(before).pixelSize() * 2);
            QApplication::setFont(larger);
        }
        ~LargerFont() { QApplication::setFont(before); }
    } font;
    openNew();
    type(w->txtWareName, QStringLiteral("P"));
    ASSERT_TRUE(w->isStampListVisible());
    QHeaderView* columns = w->tdgStamp->horizontalHeader();
    ASSERT_EQ(columns->count(), 4);
    EXPECT_EQ(columns->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("单位"));
    // Room for the unit's heading beside the other three even while the scroll bar shows (a long
    // list).
    QTableView* list = w->tdgStamp;
    const int room = list->width() - 2 * list->frameWidth() - list->verticalScrollBar()->sizeHint().width() -
                     columns->sectionSize(0) - columns->sectionSize(1) - columns->sectionSize(2);
    EXPECT_GE(room, columns->sectionSizeHint(3)) << list->width();
    EXPECT_GE(columns->sectionSize(3), columns->sectionSizeHint(3));
    EXPECT_LE(columns->sectionPosition(3) + columns->sectionSize(3), list->viewport()->width());
}

// Stamps that share a name differ in their 志号 alone: the drop-down and the lines show it whole,
// and the name typed or pasted in full without a stamp taken from the list is said as shared (to
// be picked by its code), not as missing; the list opens on the namesakes.
TEST_F(OrderWindow, NamesakesAreToldApartByTheirWholeCodes) {
    QStringList codes;
    for (int i = 1; i <= 4; ++i) {
        const QString code = QStringLiteral("2024-4(4-%1)J").arg(i);
        codes << code;
        conn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, "
                                      "unit_code, type_code, value_money_code) SELECT ?, stamp_class_code, ?, "
                                      "'甲辰年龙', unit_code, type_code, value_money_code FROM tStamp "
                                      "WHERE stamp_id = 100001"),
                       {100950 + i, code});
    }
    openNew();
    readAllStamps(*w);
    type(w->txtWareName, QStringLiteral("甲辰年龙"));
    ASSERT_TRUE(w->isStampListVisible());
    ASSERT_EQ(w->stampListRows(), 4);
    const QFontMetrics listFont(w->tdgStamp->font());
    QStringList listed;
    for (int r = 0; r < 4; ++r) {
        const QString shown = w->tdgStamp->model()->index(r, 1).data().toString();
        listed << shown;
        EXPECT_GE(w->tdgStamp->columnWidth(1), listFont.horizontalAdvance(shown)) << shown.toStdString();
    }
    listed.sort();
    EXPECT_EQ(listed, codes);

    // Typed in full and left without a pick; then pasted: said as shared, the namesakes listed.
    for (const bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "pasted" : "typed");
        if (paste) {
            type(w->txtWareName, QString());
            QApplication::clipboard()->setText(QStringLiteral("甲辰年龙"));
            QTest::keyClick(w->txtWareName, Qt::Key_V, Qt::ControlModifier);
        } else {
            type(w->txtWareName, QStringLiteral("甲辰年龙"));
        }
        QTest::keyClick(w->txtWareName, Qt::Key_Escape);
        ASSERT_FALSE(w->isStampListVisible());
        type(w->txtCountNew, QStringLiteral("1"));
        boxes.shown.clear();
        EXPECT_FALSE(w->WareAdd());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("输入的名称有多枚同名邮品，请从列表中按志号选择!"));
        EXPECT_EQ(w->focusWidget(), w->txtWareName);
        EXPECT_TRUE(w->isStampListVisible());
        EXPECT_EQ(w->stampListRows(), 4);
        EXPECT_TRUE(w->order().lines().isEmpty());
    }

    // One taken from the list by its code: the line shows the code whole.
    w->tdgStamp->selectRow(3);
    enter(w->txtWareName);
    type(w->txtCountNew, QStringLiteral("1"));
    ASSERT_TRUE(w->WareAdd());
    ASSERT_EQ(w->order().lines().size(), 1);
    const QString code = w->order().lines()[0].stampCode;
    EXPECT_TRUE(codes.contains(code));
    EXPECT_EQ(w->tdgList->model()->index(0, 1).data().toString(), code);
    EXPECT_GE(w->tdgList->columnWidth(1), QFontMetrics(w->tdgList->font()).horizontalAdvance(code));
}

// Enter walks the band's input boxes in order and never stops on the boxes that only show the
// chosen stamp's code and unit.
TEST_F(OrderWindow, EnterWalksTheBandsInputBoxes) {
    openNew();
    w->activateWindow();
    type(w->txtWareName, QStringLiteral("P1"));
    enter(w->txtWareName);
    ASSERT_FALSE(w->txtWareCode->text().isEmpty());
    QWidget* const chain[] = {w->txtItemRemark, w->txtPriceNew, w->txtCountNew, w->txtPriceCancel, w->txtCountCancel};
    for (int i = 0; i + 1 < int(std::size(chain)); ++i) {
        chain[i]->setFocus();
        enter(chain[i]);
        EXPECT_EQ(w->focusWidget(), chain[i + 1]) << i;
    }
}

// The stamp button opens the stamp picker modal; closed without a pick it leaves the band as it
// was, and stamps made meanwhile join the type-ahead list.
TEST_F(OrderWindow, AfterThePickerTheTypeAheadListHoldsStampsMadeInIt) {
    openNew();
    type(w->txtWareName, QStringLiteral("P1"));
    enter(w->txtWareName);
    ASSERT_EQ(w->txtWareCode->text(), QStringLiteral("P1"));
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* p = qobject_cast<frmStampSelect*>(QApplication::activeModalWidget());
        opened = p != nullptr;
        conn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, "
                                      "unit_code, type_code, value_money_code) "
                                      "SELECT 100900, stamp_class_code, 'NEW9', '新邮品九', unit_code, type_code, "
                                      "value_money_code FROM tStamp WHERE stamp_id = 100001"));
        if (p) p->close();
    });
    w->cmdStamp->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(w->txtWareCode->text(), QStringLiteral("P1"));
    type(w->txtWareName, QStringLiteral("NEW9"));
    readAllStamps(*w);
    EXPECT_EQ(w->stampListRows(), 1);
}

TEST_F(OrderWindow, EditingTheChosenNameForgetsTheStamp) {
    openNew();
    type(w->txtWareName, QStringLiteral("P1"));
    enter(w->txtWareName);
    ASSERT_EQ(w->txtWareName->text(), QStringLiteral("明信片甲"));
    // Typed over into a name no stamp has: refused, although a stamp was chosen before.
    w->txtWareName->setFocus();
    QTest::keyClick(w->txtWareName, Qt::Key_End);
    typeOn(w->txtWareName, QStringLiteral("乙"));
    QTest::keyClick(w->txtWareName, Qt::Key_Escape);
    type(w->txtCountNew, QStringLiteral("1"));
    EXPECT_FALSE(w->WareAdd());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("输入的邮品不存在，请重新输入!"));
    // A name typed in full that one stamp bears resolves to it.
    type(w->txtWareName, QStringLiteral("封片"));
    QTest::keyClick(w->txtWareName, Qt::Key_Escape);
    type(w->txtCountNew, QStringLiteral("2"));
    ASSERT_TRUE(w->WareAdd());
    ASSERT_EQ(w->order().lines().size(), 1);
    EXPECT_EQ(w->order().lines()[0].stampId, 100006);
}

TEST_F(OrderWindow, CountDefaultAndTotals) {
    openNew();
    type(w->txtWareName, QStringLiteral("P1"));
    enter(w->txtWareName);
    type(w->txtCountNew, QStringLiteral("3"));
    type(w->txtPriceNew, QStringLiteral("12.50"));
    w->txtPriceCancel->setFocus(); // leaving the price keeps a count typed before
    EXPECT_EQ(w->txtCountNew->text(), QStringLiteral("3"));
    type(w->txtPriceCancel, QStringLiteral("5"));
    w->txtCountCancel->setFocus(); // an empty used count becomes 1
    EXPECT_EQ(w->txtCountCancel->text(), QStringLiteral("1"));
    enter(w->txtCountCancel);
    ASSERT_EQ(w->order().lines().size(), 1);
    EXPECT_EQ(w->txtPriceTotal->text(), QStringLiteral("42.50"));
    EXPECT_EQ(w->txtPriceAct->text(), QStringLiteral("42.50"));
    // The actual amount typed stays; the total follows the lines.
    type(w->txtPriceAct, QStringLiteral("40"));
    addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_EQ(w->txtPriceTotal->text(), QStringLiteral("44.50"));
    EXPECT_DOUBLE_EQ(w->order().priceAct(), 40.0);
}

TEST_F(OrderWindow, SaveRaisesHoldingsAndCloses) {
    // The engine tells the windows what the save wrote; the window itself sends nothing.
    AppEvents events;
    TableChanges told;
    conn().setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
    QObject::connect(&events, &AppEvents::tablesChanged, [&told](const TableChanges& c) { told.merge(c); });
    w->setAppEvents(&events);
    openNew();
    chooseContact1();
    addLine(QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("2"));
    addLine(QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2.5"),
            QStringLiteral("3"));
    ASSERT_EQ(w->tdgList->rowCount(), 2);
    type(w->txtRemark, QStringLiteral("it's mine"));
    told = TableChanges();
    ASSERT_TRUE(w->ItemSave());
    conn().setChangeListener(nullptr);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("现款采购单据[") + w->order().orderNo() + QStringLiteral("]保存成功!"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->lastSaved(), w->order().orderNo());
    EXPECT_EQ(held(100001), std::make_pair(qint64(5), qint64(3)));
    EXPECT_EQ(told.rowsOf(QStringLiteral("tStamp")),
              QList<qint64>{100001}); // the open stamp window reads this row again
    EXPECT_TRUE(told.touches(QStringLiteral("tOrder")));
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("SELECT remark FROM tOrder WHERE order_no = ?"), {w->order().orderNo()})
                  .toString(),
              QStringLiteral("it's mine"));
}

TEST_F(OrderWindow, UnfinishedLineIsAskedAboutAndContactTypedOverIsFoundAgain) {
    openNew();
    chooseContact1();
    // The id box typed over after the lookup: the save looks again.
    type(w->txtContactId, QStringLiteral("散客"));
    type(w->txtWareName, QStringLiteral("F1"));
    enter(w->txtWareName);
    type(w->txtCountNew, QStringLiteral("1"));
    boxes.answer(Msg::Answer::Yes); // add the line in the band
    ASSERT_TRUE(w->ItemSave());
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("输入区中还有未加入单据的明细，是否加入？"));
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("SELECT contact_id FROM tOrder WHERE order_no = ?"), {w->order().orderNo()})
                  .toLongLong(),
              2);
    EXPECT_EQ(held(100006), std::make_pair(qint64(2), qint64(1)));
}

TEST_F(OrderWindow, ContactThatNoLongerResolvesIsRefused) {
    openNew();
    chooseContact1();
    addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("1"));
    type(w->txtContactId, QStringLiteral("nobody at all"));
    EXPECT_FALSE(w->ItemSave());
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("找不到联系人")));
    EXPECT_EQ(held(100006), std::make_pair(qint64(1), qint64(1)));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(OrderWindow, FailedSaveKeepsEverythingAndRetryAppliesOnce) {
    openNew(2010);
    chooseContact1();
    addLine(QStringLiteral("X1"), QStringLiteral("3"), QStringLiteral("2"));
    failHeaderUpdates();
    LogCapture log;
    EXPECT_FALSE(w->ItemSave());
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.shown.last().sysError);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->tdgList->rowCount(), 1);
    EXPECT_EQ(held(100005), std::make_pair(qint64(5), qint64(5)));
    // Yes at the close question saves; a failed save keeps the window open.
    boxes.answer(Msg::Answer::Yes);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(held(100005), std::make_pair(qint64(5), qint64(5)));
    allowHeaderUpdates();
    ASSERT_TRUE(w->ItemSave());
    EXPECT_EQ(held(100005), std::make_pair(qint64(3), qint64(5)));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrderWare")), 1);
}

TEST_F(OrderWindow, SaleOfMoreThanHeldIsRefusedWithStampCodes) {
    openNew(2010);
    chooseContact1();
    addLine(QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("3"));
    EXPECT_FALSE(w->ItemSave());
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("P1"))) << boxes.lastText().toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(held(100001), std::make_pair(qint64(2), qint64(0)));
}

TEST_F(OrderWindow, CloseQuestionNoDropsThePlaceholderCancelStays) {
    openNew();
    boxes.answer(Msg::Answer::Cancel);
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("您还未保存此单据,确认保存吗？"));
    boxes.answer(Msg::Answer::No);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 0);
}

TEST_F(OrderWindow, DateChangeRenumbersThePlaceholder) {
    openNew();
    type(w->txtOrderDate, QStringLiteral("20060105"));
    w->txtContactId->setFocus();
    EXPECT_EQ(w->txtOrderNo->text(), QStringLiteral("DIDA-20060105-0001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 1);
    type(w->txtOrderDate, QStringLiteral("2006"));
    w->txtContactId->setFocus();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入完整日期!"));
    EXPECT_EQ(w->txtOrderNo->text(), QStringLiteral("DIDA-20060105-0001"));
}

TEST_F(OrderWindow, SaveAndNewWithHoldStartsACopy) {
    openNew();
    chooseContact1();
    addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("1"));
    w->chkHoldData->setChecked(true);
    const QString first = w->order().orderNo();
    w->ItemSaveNew();
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(w->order().orderNo(), first);
    EXPECT_EQ(w->order().lines().size(), 1);
    EXPECT_EQ(w->txtContactName->text(), QStringLiteral("集邮门市部"));
    EXPECT_EQ(w->actionMode(), ActionMode::New);
    ASSERT_TRUE(w->ItemSave());
    EXPECT_EQ(held(100006), std::make_pair(qint64(3), qint64(1)));
}

TEST_F(OrderWindow, ModifyAndViewModes) {
    openNew();
    chooseContact1();
    addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("2"));
    ASSERT_TRUE(w->ItemSave());
    const QString no = *w->lastSaved();

    frmOrderItem change;
    ASSERT_TRUE(change.Init(1010, ActionMode::Modify, no));
    change.show();
    EXPECT_EQ(change.windowTitle(), QStringLiteral("现款采购 - 修改单据"));
    EXPECT_TRUE(change.txtOrderDate->isReadOnly());
    EXPECT_FALSE(change.abMain()->toolEnabled(QStringLiteral("miItemSaveNew")));
    // Unchanged: closes without a question.
    boxes.shown.clear();
    change.close();
    EXPECT_FALSE(change.isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty());

    frmOrderItem view;
    ASSERT_TRUE(view.Init(1010, ActionMode::View, no));
    view.show();
    EXPECT_EQ(view.windowTitle(), QStringLiteral("现款采购 - 单据浏览"));
    EXPECT_FALSE(view.ceInput->isVisible());
    EXPECT_FALSE(view.tdgList->isEditable());
    for (const char* key : {"miItemSave", "miItemSaveNew", "miWareDelete", "miItemCancel"})
        EXPECT_FALSE(view.abMain()->toolEnabled(QString::fromLatin1(key))) << key;
    EXPECT_EQ(view.txtContactName->text(), QStringLiteral("集邮门市部"));
    EXPECT_EQ(view.tdgList->rowCount(), 1);
    view.close();
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(held(100006), std::make_pair(qint64(3), qint64(1)));

    frmOrderItem missing;
    EXPECT_FALSE(missing.Init(1010, ActionMode::View, QStringLiteral("DIDA-19990101-0001")));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("找不到单据!"));
}

// What the pictures show (taken when QV_SCREENSHOT_DIR names a folder): the type-ahead list open
// over two lines, then the saved order again in view mode with the same lines and total.
TEST_F(OrderWindow, TheTypeAheadOverLinesAndTheSavedOrderInViewMode) {
    openNew();
    chooseContact1();
    addLine(QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("2"));
    addLine(QStringLiteral("F1"), QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("0.8"),
            QStringLiteral("4"));
    type(w->txtWareName, QStringLiteral("E"));
    EXPECT_TRUE(screenshots::shootIfAsked(w.get(), QStringLiteral("order-new-typeahead")));
    EXPECT_TRUE(w->isStampListVisible());
    EXPECT_GT(w->stampListRows(), 0);
    EXPECT_EQ(w->tdgList->rowCount(), 2);
    const QString total = w->txtPriceTotal->text();
    QTest::keyClick(w->txtWareName, Qt::Key_Escape);
    w->txtWareName->clear();
    ASSERT_TRUE(w->ItemSave());

    frmOrderItem view;
    ASSERT_TRUE(view.Init(1010, ActionMode::View, *w->lastSaved()));
    view.resize(900, 560);
    EXPECT_TRUE(screenshots::shootIfAsked(&view, QStringLiteral("order-view")));
    EXPECT_EQ(view.txtOrderNo->text(), *w->lastSaved());
    EXPECT_EQ(view.txtContactName->text(), QStringLiteral("集邮门市部"));
    EXPECT_EQ(view.tdgList->rowCount(), 2);
    EXPECT_EQ(view.txtPriceTotal->text(), total);
    EXPECT_FALSE(view.isStampListVisible());
}

// Qt's model tester watches the type-ahead list and the lines grid while a user types, takes
// stamps, corrects a count, removes lines and saves to start a new order.
TEST_F(OrderWindow, TheTypeAheadAndLineModelsKeepQtsRules) {
    ModelCheck check{w->tdgStamp->model(), w->tdgList->model()};
    openNew();
    for (const char* typed : {"P", "%", "no such stamp", "", "E"}) {
        w->txtWareName->clear();
        type(w->txtWareName, QString::fromUtf8(typed));
    }
    QTest::keyClick(w->txtWareName, Qt::Key_Escape);
    w->txtWareName->clear();
    addLine(QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("2"));
    addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("1"));
    QAbstractItemModel* model = w->tdgList->model();
    ASSERT_TRUE(model->setData(model->index(0, 5), QStringLiteral("4"), Qt::EditRole));
    w->tdgList->setCurrentRow(0);
    w->WareDelete();
    EXPECT_EQ(w->order().lines().size(), 1);
    chooseContact1();
    ASSERT_TRUE(w->ItemSave());
    EXPECT_TRUE(check.faults.isEmpty()) << check.faults.join(QLatin1Char('\n')).toStdString();
}

// A whole count beyond what a holding keeps, typed in the line band, names its box as too large.
TEST_F(OrderWindow, ACountBeyondTheHoldingsRangeIsNamedAsTooLarge) {
    openNew();
    for (const char* typed : {"40000", "４００００"}) {
        boxes.shown.clear();
        type(w->txtWareName, QStringLiteral("F1"));
        enter(w->txtWareName);
        type(w->txtPriceNew, QStringLiteral("1"));
        type(w->txtCountNew, QString::fromUtf8(typed));
        enter(w->txtCountCancel);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("新票数量不能大于 32767!")) << typed;
        EXPECT_EQ(QApplication::focusWidget(), w->txtCountNew);
        EXPECT_TRUE(w->order().lines().isEmpty());
        type(w->txtCountNew, QStringLiteral("0"));
        type(w->txtCountCancel, QString::fromUtf8(typed));
        enter(w->txtCountCancel);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("盖销数量不能大于 32767!")) << typed;
        EXPECT_TRUE(w->order().lines().isEmpty());
        type(w->txtCountCancel, QStringLiteral("0"));
    }
}

TEST_F(OrderWindow, GridCorrectionsAndLineRemovalKeepTotals) {
    openNew();
    addLine(QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("2"));
    addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("1"));
    QAbstractItemModel* model = w->tdgList->model();
    ASSERT_TRUE(model->setData(model->index(0, 5), QStringLiteral("4"), Qt::EditRole)); // mint count
    EXPECT_EQ(w->order().lines()[0].countNew, 4);
    EXPECT_EQ(w->tdgList->cellText(0, 8), QStringLiteral("40.00"));
    EXPECT_EQ(w->txtPriceTotal->text(), QStringLiteral("41.00"));
    EXPECT_EQ(w->txtPriceAct->text(), QStringLiteral("41.00"));
    // A negative count is refused and the line stays as it was.
    model->setData(model->index(0, 5), QStringLiteral("-1"), Qt::EditRole);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入不小于零的整数!"));
    EXPECT_EQ(w->order().lines()[0].countNew, 4);
    // A whole count beyond what a holding keeps, typed or pasted, half- or full-width, is named
    // as too large, not as a text that is no count.
    for (const char* typed : {"40000", "４００００", "32,768"}) {
        boxes.shown.clear();
        model->setData(model->index(0, 5), QString::fromUtf8(typed), Qt::EditRole);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("数量不能大于 32767!")) << typed;
        EXPECT_EQ(w->order().lines()[0].countNew, 4);
    }
    // Removing asks first; Cancel keeps the line.
    w->tdgList->setCurrentRow(0);
    boxes.answer(Msg::Answer::Cancel);
    w->WareDelete();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确认删除明细中的\"明信片甲\"吗?"));
    EXPECT_EQ(w->order().lines().size(), 2);
    w->tdgList->setCurrentRow(0);
    w->WareDelete();
    ASSERT_EQ(w->order().lines().size(), 1);
    EXPECT_EQ(w->txtPriceTotal->text(), QStringLiteral("1.00"));
    w->WareDelete();
    EXPECT_EQ(w->txtPriceTotal->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(w->abMain()->toolEnabled(QStringLiteral("miWareDelete")));
}

// By the keys alone: Enter on the focused 加入 adds the band's line; Del on a line of the grid asks
// and removes it (Cancel keeps it), as 删除明细 does; Del typed in a box of the band removes none.
TEST_F(OrderWindow, EnterOnAddAndDelOnALineActByKeys) {
    commonKeys::install();
    openNew();
    QApplication::setActiveWindow(w.get());
    for (const char* typed : {"P1", "F1"}) {
        type(w->txtWareName, QString::fromLatin1(typed));
        ASSERT_TRUE(w->isStampListVisible());
        enter(w->txtWareName);
        type(w->txtPriceNew, QStringLiteral("10"));
        type(w->txtCountNew, QStringLiteral("2"));
        w->cmdWareAdd->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w->cmdWareAdd);
        enter(w->cmdWareAdd);
    }
    ASSERT_EQ(w->order().lines().size(), 2);
    EXPECT_NE(
        w->abMain()->toolActions(QStringLiteral("miWareDelete")).first()->toolTip().indexOf(QStringLiteral("(Del)")),
        -1);

    type(w->txtPriceNew, QStringLiteral("1"));
    QTest::keyClick(w->txtPriceNew, Qt::Key_Delete);
    EXPECT_EQ(w->order().lines().size(), 2);

    w->tdgList->setFocus();
    w->tdgList->setCurrentRow(0);
    boxes.answer(Msg::Answer::Cancel);
    QTest::keyClick(w->tdgList, Qt::Key_Delete);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确认删除明细中的\"明信片甲\"吗?"));
    EXPECT_EQ(w->order().lines().size(), 2);
    boxes.answer(Msg::Answer::Ok);
    QTest::keyClick(w->tdgList, Qt::Key_Delete);
    ASSERT_EQ(w->order().lines().size(), 1);
    EXPECT_EQ(w->txtPriceTotal->text(), QStringLiteral("20.00"));
}

namespace {

// Runs a step of the test when a box with the given text comes up, as another copy of the program
// would act while the user reads it.
class BoxesWithAHook : public ScriptedMessages {
public:
    Msg::Answer box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) override {
        const Msg::Answer answer = ScriptedMessages::box(icon, title, text, buttons);
        if (hook && text.endsWith(hookText)) std::exchange(hook, nullptr)();
        return answer;
    }
    QString hookText;
    std::function<void()> hook;
};

} // namespace

// Another copy of the program holds the data file's write lock past the wait when an order is
// started: the window does not open on a number it could not make, and the busy notice says to
// try again. A number that could not be made for the next order of 保存并新建 is made by its save.
TEST_F(OrderWindow, AnOrderNumberTheBusyFileCouldNotGiveIsNeverAskedOfTheUser) {
    db::Connection other;
    other.open(conn().path(), db::currentFormatPassword());
    conn().setBusyTimeout(50);
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_FALSE(w->Init(1010, ActionMode::New, QString()));
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.shown.last().sysError);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Define:另一个程序正在写入数据文件")))
        << boxes.lastText().toStdString();
    EXPECT_FALSE(w->isVisible());
    other.execute(QStringLiteral("ROLLBACK"));

    BoxesWithAHook hooked;
    w = std::make_unique<frmOrderItem>();
    openNew();
    chooseContact1();
    addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("1"));
    hooked.hookText = QStringLiteral("保存成功!");
    hooked.hook = [&] { other.execute(QStringLiteral("BEGIN IMMEDIATE")); };
    w->ItemSaveNew();
    EXPECT_TRUE(hooked.lastText().startsWith(QStringLiteral("Define:另一个程序正在写入数据文件")))
        << hooked.lastText().toStdString();
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(w->txtOrderNo->text().isEmpty());
    other.execute(QStringLiteral("ROLLBACK"));

    chooseContact1();
    addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(w->ItemSave()) << hooked.lastText().toStdString();
    const QString second = QStringLiteral("DIDA-") + today().remove(QLatin1Char('-')) + QStringLiteral("-0002");
    EXPECT_EQ(w->lastSaved().value_or(QString()), second);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no = ? AND status <> '0101'"), {second}),
              1);
    EXPECT_EQ(held(100006), std::make_pair(qint64(3), qint64(1)));
}

// Saving an order that another copy of the program deleted meanwhile, a saved one being changed
// or a new one whose reserved number went: said as such, with everything typed kept.
TEST_F(OrderWindow, SavingAnOrderAnotherCopyDeletedSaysItIsGoneAndKeepsWhatWasTyped) {
    struct Case {
        const char* name;
        bool saveFirst;
    } cases[] = {{"a saved order changed", true}, {"a new order", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w = std::make_unique<frmOrderItem>();
        openNew();
        chooseContact1();
        addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("1"));
        QString no = w->order().orderNo();
        if (c.saveFirst) {
            ASSERT_TRUE(w->ItemSave());
            w = std::make_unique<frmOrderItem>();
            ASSERT_TRUE(w->Init(1010, ActionMode::Modify, no));
            w->show();
            readAllStamps(*w);
            addLine(QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("1"));
        }
        type(w->txtRemark, QStringLiteral("记下的备注"));
        const auto heldBefore = std::make_pair(held(100001), held(100006));
        {
            db::Connection other;
            other.open(conn().path(), db::currentFormatPassword());
            other.execute(QStringLiteral("DELETE FROM tOrderWare WHERE order_no = ?"), {no});
            other.execute(QStringLiteral("DELETE FROM tOrder WHERE order_no = ?"), {no});
        }
        boxes.shown.clear();
        EXPECT_FALSE(w->ItemSave());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_FALSE(boxes.shown.last().sysError);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("单据[%1]已不存在（可能已被本程序的另一个副本删除），不能保存。\r\n"
                                                   "窗口中输入的内容仍然保留：请记下后关闭窗口，再新建一张单据输入。")
                                        .arg(no));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->tdgList->rowCount(), c.saveFirst ? 2 : 1);
        EXPECT_EQ(w->txtRemark->text(), QStringLiteral("记下的备注"));
        EXPECT_EQ(w->txtContactName->text(), QStringLiteral("集邮门市部"));
        EXPECT_EQ(std::make_pair(held(100001), held(100006)), heldBefore);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no = ?"), {no}), 0);
        boxes.answer(Msg::Answer::No);
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
}

// An order as the import of an older file writes it may hold what the window never takes: a
// negative price, count or amount, an ∞ actual amount. 修改, a remark typed and Ctrl+S save it
// with those values as they were; what the user types into the same window is still checked.
TEST_F(OrderWindow, AnImportedOrderWithANegativeAmountSavesWhenTheAmountIsLeftAlone) {
    commonKeys::install();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* no;
        qint64 countNew;
        double priceNew, total, act;
    } orders[] = {{"DIDA-20100101-0001", 2, -10.0, -20.0, -25.0},
                  {"DIDA-20100102-0001", -1, 5.0, -5.0, inf},
                  {"DIDA-20100103-0001", 3, 1.5, 4.5, -inf}};
    qint64 lineId = 900;
    for (const auto& o : orders) {
        // As the import's sink writes them: every value bound as the older file held it.
        conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                      "price_total,price_act,status,remark) VALUES (1010,1,?,?,?,?,'0110','旧单')"),
                       {QString::fromLatin1(o.no),
                        QDate::fromString(QString::fromLatin1(o.no).mid(5, 8), QStringLiteral("yyyyMMdd"))
                            .toString(QStringLiteral("yyyy-MM-dd")),
                        o.total, o.act});
        conn().execute(QStringLiteral("INSERT INTO tOrderWare (id,order_no,stamp_id,stamp_code,stamp_name,unit_name,"
                                      "count_new,price_new,count_cancel,price_cancel,price_total,remark) "
                                      "VALUES (?,?,100001,'P1','明信片甲','枚',?,?,0,0,?,'')"),
                       {++lineId, QString::fromLatin1(o.no), o.countNew, o.priceNew, o.total});
    }
    const QString stored =
        QStringLiteral("SELECT o.price_total||'|'||o.price_act||'|'||w.count_new||'|'||w.price_new||'|'||w.price_total "
                       "FROM tOrder o JOIN tOrderWare w ON w.order_no=o.order_no WHERE o.order_no=?");
    // Every save here says how it went, saved or refused.
    const auto save = [this](frmOrderItem& window) {
        QApplication::setActiveWindow(&window);
        QWidget* in = window.isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : &window;
        const auto said = boxes.shown.size();
        QTest::keyClick(in, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(until([&] { return boxes.shown.size() > said; })) << "the save said nothing";
    };
    const std::pair<qint64, qint64> holdings = held(100001);
    for (const auto& o : orders) {
        const QString no = QString::fromLatin1(o.no);
        SCOPED_TRACE(o.no);
        const QString before = conn().scalar(stored, {no}).toString();
        {
            frmOrderItem change;
            ASSERT_TRUE(change.Init(1010, ActionMode::Modify, no));
            change.show();
            type(change.txtRemark, QStringLiteral("改过的备注"));
            boxes.shown.clear();
            save(change);
            EXPECT_EQ(boxes.lastText(), QStringLiteral("现款采购单据[%1]保存成功!").arg(no));
            EXPECT_FALSE(change.isVisible());
        }
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT remark FROM tOrder WHERE order_no=?"), {no}).toString(),
                  QStringLiteral("改过的备注"));
        EXPECT_EQ(conn().scalar(stored, {no}).toString(), before);
        EXPECT_EQ(held(100001), holdings);

        // Typed by the user: a negative 实付金额 and a negative count in the grid are refused.
        frmOrderItem typed;
        ASSERT_TRUE(typed.Init(1010, ActionMode::Modify, no));
        typed.show();
        type(typed.txtPriceAct, QStringLiteral("-3"));
        save(typed);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("实付金额不能小于零!"));
        EXPECT_TRUE(typed.isVisible());
        QAbstractItemModel* model = typed.tdgList->model();
        model->setData(model->index(0, 5), QStringLiteral("-7"), Qt::EditRole); // mint count
        EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入不小于零的整数!"));
        EXPECT_EQ(typed.order().lines()[0].countNew, o.countNew);
        typed.hide();
        EXPECT_EQ(conn().scalar(stored, {no}).toString(), before);
    }
}

// A price cell of the lines grid opened and left commits the text it showed: "∞" for an older
// build's infinite price, two decimals of an older file's four. The line keeps the amount it
// holds, no box is shown, and the order saves with the amount as it was.
TEST_F(OrderWindow, APriceCellLeftAsShownKeepsTheAmountTheLineHolds) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* no;
        double price;
        const char* shown;
    } orders[] = {{"DIDA-20100104-0001", inf, "∞"}, {"DIDA-20100105-0001", 1.2345, "1.23"}};
    qint64 lineId = 950;
    for (const auto& o : orders) {
        const QString no = QString::fromLatin1(o.no);
        SCOPED_TRACE(o.no);
        conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                      "price_total,price_act,status,remark) VALUES (1010,1,?,'2010-01-04',?,?,"
                                      "'0110','旧单')"),
                       {no, o.price * 2, o.price * 2});
        conn().execute(QStringLiteral("INSERT INTO tOrderWare (id,order_no,stamp_id,stamp_code,stamp_name,unit_name,"
                                      "count_new,price_new,count_cancel,price_cancel,price_total,remark) "
                                      "VALUES (?,?,100001,'P1','明信片甲','枚',2,?,0,0,?,'')"),
                       {++lineId, no, o.price, o.price * 2});
        frmOrderItem change;
        ASSERT_TRUE(change.Init(1010, ActionMode::Modify, no));
        change.show();
        QAbstractItemModel* model = change.tdgList->model();
        const QModelIndex price = model->index(0, 4);
        const QVariant shown = model->data(price, Qt::EditRole);
        EXPECT_EQ(shown.toString(), QString::fromUtf8(o.shown));
        boxes.shown.clear();
        model->setData(price, shown, Qt::EditRole);
        EXPECT_TRUE(boxes.shown.isEmpty()) << qPrintable(boxes.lastText());
        EXPECT_EQ(change.order().lines()[0].priceNew, o.price);
        type(change.txtRemark, QStringLiteral("改过的备注"));
        EXPECT_TRUE(change.ItemSave()) << qPrintable(boxes.lastText());
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT price_new FROM tOrderWare WHERE id=?"), {lineId}).toDouble(),
                  o.price);
    }
}

// A contact number typed over a found contact is found again however the box is left (Tab,
// Shift+Tab, Enter, a click elsewhere, the save key): the name shown is the contact saved. A text
// that finds none leaves no other contact's name beside it.
TEST_F(OrderWindow, AContactTypedOverIsFoundHoweverTheBoxIsLeft) {
    const QString second =
        conn().scalar(QStringLiteral("SELECT contact_name FROM tContact WHERE contact_id = 2")).toString();
    ASSERT_FALSE(second.isEmpty());
    const std::pair<const char*, std::function<void()>> leaves[] = {
        {"Tab", [this] { QTest::keyClick(w->txtContactId, Qt::Key_Tab); }},
        {"Shift+Tab", [this] { QTest::keyClick(w->txtContactId, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"Enter", [this] { enter(w->txtContactId); }},
        {"a click elsewhere",
         [this] {
             QTest::mouseClick(w->txtRemark, Qt::LeftButton);
             w->txtRemark->setFocus(Qt::MouseFocusReason);
         }},
    };
    for (const auto& [name, leave] : leaves) {
        SCOPED_TRACE(name);
        w = std::make_unique<frmOrderItem>();
        openNew();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        chooseContact1();
        type(w->txtContactId, QStringLiteral("2"));
        leave();
        EXPECT_TRUE(until([&] { return w->txtContactName->text() == second; }))
            << w->txtContactName->text().toStdString();
        addLine(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("1"));
        ASSERT_TRUE(w->ItemSave()) << boxes.lastText().toStdString();
        EXPECT_EQ(
            conn()
                .scalar(QStringLiteral("SELECT contact_id FROM tOrder WHERE order_no = ?"), {w->order().orderNo()})
                .toLongLong(),
            2);
    }
    w = std::make_unique<frmOrderItem>();
    openNew();
    chooseContact1();
    type(w->txtContactId, QStringLiteral("nobody at all"));
    QTest::keyClick(w->txtContactId, Qt::Key_Tab);
    EXPECT_EQ(w->txtContactName->text(), QString());
}

// A stamp entered on an unsaved line, then deleted in the window's own stamp picker: the window
// names it in a message while its line still shows, and takes the line out after.
namespace {

// Boxes answered as the scripted ones, each seen as it is shown.
struct TellingMessages : ScriptedMessages {
    std::function<void(const QString&)> onShow;
    Msg::Answer box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) override {
        if (onShow) onShow(text);
        return ScriptedMessages::box(icon, title, text, buttons);
    }
};

} // namespace

TEST_F(OrderWindow, AStampDeletedInItsPickerIsSaidBeforeItsLineGoes) {
    AppEvents events;
    conn().setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
    w->setAppEvents(&events);
    conn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, "
                                  "unit_code, type_code, value_money_code) "
                                  "SELECT 100900, stamp_class_code, 'NEW9', '新邮品九', unit_code, type_code, "
                                  "value_money_code FROM tStamp WHERE stamp_id = 100001"));
    conn().execute(QStringLiteral("INSERT INTO tStampQuotation (stamp_id, quotation_id) "
                                  "SELECT 100900, quotation_id FROM tStampQuotation WHERE stamp_id = 100001"));
    openNew();
    addLine(QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("1"));
    addLine(QStringLiteral("NEW9"), QStringLiteral("5"), QStringLiteral("2"));
    ASSERT_EQ(w->tdgList->rowCount(), 2);
    ASSERT_EQ(qint64(w->order().lines()[1].stampId), 100900);
    // What the window shows when the message is up.
    int linesWhenTold = -1;
    auto telling = std::make_unique<TellingMessages>();
    // The picker's lists, as after a login.
    modXArrayDB::loadColumnSettings();
    modClass::loadClassArrays(conn());
    modQuotation::getCurrQuotation(conn());
    telling->onShow = [&](const QString& text) {
        if (text.contains(QStringLiteral("新邮品九"))) linesWhenTold = w->tdgList->rowCount();
    };
    bool deleted = false;
    QTimer::singleShot(0, [&] {
        auto* p = qobject_cast<frmStampSelect*>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        p->mixNav->setCurrTab(0);
        p->mixNav->treClass->setCurrentItem(navTree::find(p->mixNav->treClass, QStringLiteral("A_all")));
        ListGrid* grid = p->mixList->tdgList;
        grid->loadAll();
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->cellValue(r, QStringLiteral("stamp_id")).toLongLong() == 100900) grid->setCurrentRow(r);
        if (p->mixItem->IDCurr == 100900) {
            telling->answer(Msg::Answer::Ok);
            p->abMain_ToolClick(QStringLiteral("miItemDelete"));
            deleted = !conn().scalar(QStringLiteral("SELECT 1 FROM tStamp WHERE stamp_id=100900")).isValid();
        }
        p->reject();
    });
    w->cmdStamp->click();
    QString said;
    for (const ShownBox& b : telling->shown)
        said += b.text + QLatin1Char('\n');
    ASSERT_TRUE(deleted) << said.toStdString();
    const auto told = [&telling] {
        for (const ShownBox& b : telling->shown)
            if (b.text == QStringLiteral("邮品“NEW9 新邮品九”已被删除，单据中该邮品的明细将被移除!")) return true;
        return false;
    };
    EXPECT_TRUE(until(told)) << telling->lastText().toStdString();
    EXPECT_EQ(linesWhenTold, 2);
    ASSERT_EQ(w->tdgList->rowCount(), 1);
    EXPECT_EQ(qint64(w->order().lines()[0].stampId), 100001);
    conn().setChangeListener(nullptr);
    telling.reset();
    Msg::setService(&boxes);
}

// A price typed with more decimals than the boxes and cells show is kept as shown and said: the
// band's and the grid's prices and 实付金额 alike ("12.345" was stored beside the 12.35 shown). An
// emptied 实付金额 is 0 paid, not the amount the box showed before.
TEST_F(OrderWindow, PricesAreKeptAsShownAndAnEmptiedAmountPaidIsNone) {
    openNew();
    chooseContact1();
    addLine(QStringLiteral("P1"), QStringLiteral("12.345"), QStringLiteral("1"));
    ASSERT_EQ(w->order().lines().size(), 1);
    EXPECT_DOUBLE_EQ(w->order().lines()[0].priceNew, 12.35);
    EXPECT_TRUE(textsOf(boxes).contains(QStringLiteral("新票单价只保留 2 位小数，“12.345”记为 12.35。")))
        << textsOf(boxes).join(QLatin1Char('|')).toStdString();

    boxes.shown.clear();
    const QModelIndex price = w->tdgList->model()->index(0, 4);
    w->tdgList->setCurrentIndex(price);
    w->tdgList->edit(price);
    auto* editor = qobject_cast<QLineEdit*>(w->tdgList->indexWidget(price));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeOn(editor, QStringLiteral("1.234"));
    enterCell(editor);
    EXPECT_DOUBLE_EQ(w->order().lines()[0].priceNew, 1.23);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("单价只保留 2 位小数，“1.234”记为 1.23。"));

    boxes.shown.clear();
    type(w->txtPriceAct, QStringLiteral("10.126"));
    w->txtRemark->setFocus();
    ASSERT_TRUE(w->ItemSave());
    EXPECT_TRUE(textsOf(boxes).contains(QStringLiteral("实付金额只保留 2 位小数，“10.126”记为 10.13。")))
        << textsOf(boxes).join(QLatin1Char('|')).toStdString();
    const QString orderNo = w->order().orderNo();
    EXPECT_DOUBLE_EQ(
        conn().scalar(QStringLiteral("SELECT price_act FROM tOrder WHERE order_no = ?"), {orderNo}).toDouble(), 10.13);
    EXPECT_DOUBLE_EQ(
        conn().scalar(QStringLiteral("SELECT price_new FROM tOrderWare WHERE order_no = ?"), {orderNo}).toDouble(),
        1.23);

    frmOrderItem change;
    ASSERT_TRUE(change.Init(1010, ActionMode::Modify, orderNo));
    change.show();
    EXPECT_TRUE(until([&] { return change.txtPriceAct->text() == QStringLiteral("10.13"); }))
        << change.txtPriceAct->text().toStdString();
    type(change.txtPriceAct, QString());
    EXPECT_TRUE(change.txtPriceAct->text().isEmpty());
    change.txtRemark->setFocus();
    ASSERT_TRUE(change.ItemSave());
    EXPECT_DOUBLE_EQ(
        conn().scalar(QStringLiteral("SELECT price_act FROM tOrder WHERE order_no = ?"), {orderNo}).toDouble(), 0.0);
}

// A text a grid cell refused is said and put back in the cell's editor to be mended; a text pasted
// by the middle button or dropped on a cell not being edited is the cell's new text, as a paste by
// key is (both were lost without a word).
TEST_F(OrderWindow, AGridCellKeepsRefusedTextAndTakesMiddleButtonAndDrop) {
    openNew();
    addLine(QStringLiteral("P1"), QStringLiteral("10"), QStringLiteral("2"));
    ASSERT_EQ(w->order().lines().size(), 1);
    QAbstractItemModel* model = w->tdgList->model();
    const QModelIndex count = model->index(0, 5);
    const auto openEditor = [&]() -> QLineEdit* { return qobject_cast<QLineEdit*>(w->tdgList->indexWidget(count)); };

    w->tdgList->setCurrentIndex(count);
    w->tdgList->edit(count);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeOn(editor, QStringLiteral("abc"));
    enterCell(editor);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入不小于零的整数!"));
    EXPECT_EQ(w->order().lines()[0].countNew, 2);
    ASSERT_TRUE(until([&] { return openEditor() && openEditor()->text() == QStringLiteral("abc"); }));
    editor = openEditor();
    editor->selectAll();
    typeOn(editor, QStringLiteral("5"));
    enterCell(editor);
    EXPECT_EQ(w->order().lines()[0].countNew, 5);
    ASSERT_TRUE(until([&] { return openEditor() == nullptr; })) << "the cell's editor closes";

    const QPoint at = w->tdgList->visualRect(count).center();
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    if (QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(QStringLiteral("7"), QClipboard::Selection);
    QTest::mouseClick(w->tdgList->viewport(), Qt::MiddleButton, Qt::NoModifier, at);
    editor = openEditor();
    ASSERT_NE(editor, nullptr) << "the middle button's paste opens the cell";
    EXPECT_EQ(editor->text(), QStringLiteral("7"));
    enterCell(editor);
    EXPECT_EQ(w->order().lines()[0].countNew, 7);
    ASSERT_TRUE(until([&] { return openEditor() == nullptr; })) << "the cell's editor closes";

    QMimeData data;
    data.setText(QStringLiteral("3"));
    QDragEnterEvent dragEnter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->tdgList->viewport(), &dragEnter);
    EXPECT_TRUE(dragEnter.isAccepted());
    QDragMoveEvent dragMove(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->tdgList->viewport(), &dragMove);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->tdgList->viewport(), &drop);
    editor = openEditor();
    ASSERT_NE(editor, nullptr) << "a drop opens the cell";
    EXPECT_EQ(editor->text(), QStringLiteral("3"));
    enterCell(editor);
    EXPECT_EQ(w->order().lines()[0].countNew, 3);
}
