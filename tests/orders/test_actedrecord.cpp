// A window acts only on what it read. A read that fails while another copy of the program holds
// the data file, or on a damaged page, leaves no other record in its place: the pane shows
// nothing, no tool offers to change or delete, and a delete deletes nothing. A record dialog never
// opens on a record it could not read, and a list whose reading failed says so in its caption,
// with no figure it did not compute.
#include "tests/orders/orderlistbook.h"
#include "tests/until.h"

#include "app/browse/itemdialog.h"
#include "app/core/failurekinds.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "contacts/contactitemtab.h"
#include "contacts/frmcontact.h"
#include "orders/frmorder.h"
#include "stamps/core/modquotation.h"
#include "stamps/frmstamp.h"
#include "stamps/stampitemtab.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <sqlite3.h>

using namespace orderListTest;
using modCommonDB::gConn;

namespace {

constexpr qint64 kContactB = 100003;
constexpr qint64 kStampB = 100002;

// Another copy of the program on the same data file, holding it for its write past the wait.
class OtherCopy {
public:
    OtherCopy() {
        m_conn.open(gConn().path(), db::currentFormatPassword());
        gConn().setBusyTimeout(50);
    }
    void hold() { m_conn.execute(QStringLiteral("BEGIN EXCLUSIVE")); }
    void release() { m_conn.execute(QStringLiteral("ROLLBACK")); }

private:
    db::Connection m_conn;
};

// What a browse window shows and does, the same questions for the stamp, contact and order
// windows.
struct Browse {
    std::unique_ptr<QWidget> window;
    ListGrid* list = nullptr;
    ActionBar* bar = nullptr;
    QString keyField;                       // the list's field of the record's key
    std::function<QString()> shownKey;      // the pane's current record ("" for none)
    std::function<QStringList()> shownText; // what the pane's boxes and grids show
    std::function<void()> deleteTool;       // the window's 删除
    std::function<bool(const QString&)> exists;

    int rowOf(const QString& key) const {
        const auto rows = list->recordset();
        const int col = rows ? rows->fieldIndex(keyField) : -1;
        for (int r = 0; rows && col >= 0 && r < rows->rowCount(); ++r)
            if (rows->text(r, col) == key) return r;
        return -1;
    }
};

QString idText(qint64 id) {
    return QString::number(id);
}

class ActedRecord : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        if (HasFatalFailure()) return;
        gAppInfo().StampOrderByField = QStringLiteral("stamp_code");
        gAppInfo().StampOrderBySort = 0;
        gAppInfo().ContactOrderByField = QStringLiteral("contact_name");
        gAppInfo().ContactOrderBySort = 0;
        conn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) VALUES "
                                      "(?,2,'王五')"),
                       {kContactB});
        ASSERT_TRUE(modQuotation::getCurrQuotation(conn()));
    }
    void TearDown() override {
        OrderLists::TearDown();
        currentQuotation().clear();
    }

    static Browse stampWindow() {
        auto* w = new frmStamp;
        Browse b;
        b.window.reset(w);
        w->resize(1000, 700);
        w->show();
        w->mixNav->treClass->setCurrentItem(navTree::find(w->mixNav->treClass, QStringLiteral("G_17")));
        b.list = w->mixList->tdgList;
        b.bar = w->abMain();
        b.keyField = QStringLiteral("stamp_id");
        StampItemTab* item = w->mixItem;
        b.shownKey = [item] { return item->IDCurr == kNoRecord ? QString() : recordIdText(item->IDCurr); };
        b.shownText = [item] {
            return QStringList{item->StampCode(), item->StampName(), item->classCode()} +
                   QStringList(item->HasPicture() ? QStringLiteral("picture") : QString());
        };
        b.deleteTool = [w] { w->abMain_ToolClick(QStringLiteral("miItemDelete")); };
        b.exists = [](const QString& id) {
            return count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=?"), {id.toLongLong()}) == 1;
        };
        return b;
    }

    static Browse contactWindow() {
        auto* w = new frmContact;
        Browse b;
        b.window.reset(w);
        w->resize(1000, 700);
        w->show();
        w->mixNav->treClass->setCurrentItem(navTree::find(w->mixNav->treClass, QStringLiteral("G_2")));
        b.list = w->mixList->tdgList;
        b.bar = w->abMain();
        b.keyField = QStringLiteral("contact_id");
        ContactItemTab* item = w->mixItem;
        b.shownKey = [item] { return item->IDCurr == kNoRecord ? QString() : recordIdText(item->IDCurr); };
        b.shownText = [item] {
            return QStringList{item->ContactName(), item->classCode(), QString::number(item->tdgOrder->rowCount())};
        };
        b.deleteTool = [w] { w->abMain_ToolClick(QStringLiteral("miItemDelete")); };
        b.exists = [](const QString& id) {
            return count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=?"), {id.toLongLong()}) == 1;
        };
        return b;
    }

    static Browse orderWindow() {
        auto* w = new frmOrder(1010);
        Browse b;
        b.window.reset(w);
        w->resize(1000, 700);
        w->show();
        // Every purchase, whatever its date.
        w->mixNav->chkOrderDate->setChecked(false);
        w->mixNav->cmdSearch_Click();
        b.list = w->mixList->tdgList;
        b.bar = w->abMain();
        b.keyField = QStringLiteral("order_no");
        OrderViewPane* item = w->mixItem;
        b.shownKey = [item] { return item->IDCurr; };
        b.shownText = [item] {
            return QStringList{item->orderNo(), item->ContactName(), item->txtPriceTotal->text(),
                               QString::number(item->tdgList->rowCount())};
        };
        b.deleteTool = [w] { w->abMain_ToolClick(QStringLiteral("miItemDelete")); };
        b.exists = [](const QString& no) { return orderExists(no); };
        return b;
    }
};

// What an empty pane of each window shows.
QStringList emptyPaneOf(const char* window) {
    const QString w = QString::fromLatin1(window);
    if (w == QLatin1String("stamps")) return {QString(), QString(), QString(), QString()};
    if (w == QLatin1String("contacts")) return {QString(), QString(), QStringLiteral("0")};
    return {QString(), QString(), modCommon::amountText(0), QStringLiteral("0")};
}

qint64 pageCount() {
    return gConn().scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
}

// Writes a value big enough to run over pages of its own (a picture, a long text) by sql, at the
// end of a file without free pages, and answers one of those pages.
qint64 writeBig(const QString& sql, const QVariantList& params) {
    const qint64 before = pageCount();
    gConn().execute(sql, params);
    EXPECT_GT(pageCount(), before + 3) << "the value should run over pages of its own";
    return before + 2;
}

// As a bad disk sector would: 64 bytes in the middle of each page overwritten. Another copy's
// write before makes this connection read the file again rather than the pages it keeps.
void damagePages(const QList<qint64>& pages) {
    {
        db::Connection other;
        other.open(gConn().path(), db::currentFormatPassword());
        other.execute(QStringLiteral("UPDATE tStamp SET memo=memo WHERE stamp_id=5001"));
    }
    QFile f(gConn().path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    for (qint64 page : pages) {
        ASSERT_TRUE(f.seek((page - 1) * db::kCipherPageSize + db::kCipherPageSize / 2));
        ASSERT_EQ(f.write(QByteArray(64, '\x5a')), 64);
    }
}

// The SQL function qv_read_fails_after(x) on the shared connection: true for its first rows
// calls, then the engine's failure of a damaged page, as a read that meets one midway.
void readFailsAfter(int rows) {
    static int left = 0;
    left = rows;
    sqlite3_create_function(
        gConn().handle(), "qv_read_fails_after", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int, sqlite3_value**) {
            if (left-- > 0) return sqlite3_result_int(ctx, 1);
            sqlite3_result_error(ctx, "database disk image is malformed", -1);
            sqlite3_result_error_code(ctx, SQLITE_CORRUPT);
        },
        nullptr, nullptr);
}

// Waits until the list has read every row it will.
void readToItsEnd(StampListTab* list) {
    ASSERT_TRUE(until([list] { return !list->isLoading(); }, kLongWorkDeadlineMs));
}

} // namespace

TEST_F(ActedRecord, AFailedReadLeavesNoOtherRecordToDeleteOrEdit) {
    const struct {
        const char* window;
        std::function<Browse()> open;
        QString b; // the record chosen while the read fails
    } windows[] = {
        {"stamps", &stampWindow, idText(kStampB)},
        {"contacts", &contactWindow, idText(kContactB)},
        {"orders", &orderWindow, kPurchase2},
    };
    OtherCopy other;
    ScriptedMessages boxes;
    for (const char* fault : {"busy", "damaged"}) {
        const bool busy = QByteArray(fault) == "busy";
        if (!busy) {
            // The record chosen lies on a page the disk has damaged; the one shown before does not.
            gConn().execute(QStringLiteral("VACUUM"));
            const QString bigText(5 * db::kCipherPageSize + 300, QLatin1Char('x'));
            const QList<qint64> pages = {
                writeBig(QStringLiteral("UPDATE tStamp SET pic=?, pic_ext='png' WHERE stamp_id=?"),
                         {noise(5 * db::kCipherPageSize + 300, 3), kStampB}),
                writeBig(QStringLiteral("UPDATE tContact SET pic=?, pic_ext='png' WHERE contact_id=?"),
                         {noise(5 * db::kCipherPageSize + 300, 4), kContactB}),
                // The order's header reads; its line does not.
                writeBig(QStringLiteral("INSERT INTO tOrderWare (id,order_no,stamp_id,stamp_code,stamp_name,"
                                        "unit_name,count_new,price_new,count_cancel,price_cancel,price_total) "
                                        "VALUES (70,?,5002,'生肖鼠',?,'枚',1,1,0,0,1)"),
                         {kPurchase2, bigText}),
            };
            damagePages(pages);
        }
        for (const auto& w : windows) {
            SCOPED_TRACE(std::string(fault) + ", " + w.window);
            Browse b = w.open();
            // The record the list stands on first, shown.
            const QString a = b.shownKey();
            ASSERT_NE(a, QString());
            ASSERT_NE(a, w.b);
            const QStringList shownA = b.shownText();
            ASSERT_NE(shownA, emptyPaneOf(w.window));
            ASSERT_TRUE(b.bar->toolEnabled(QStringLiteral("miItemDelete")));
            const int rowB = b.rowOf(w.b);
            ASSERT_GE(rowB, 0);

            boxes.shown.clear();
            if (busy) other.hold();
            b.list->setCurrentRow(rowB);
            if (busy) other.release();

            // The failure was said, in the program's words.
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_TRUE(boxes.shown.last().sysError);
            EXPECT_TRUE(
                boxes.lastText().contains(busy ? modCommon::kDataFileBusyText : modCommon::kDataFileDamagedText))
                << boxes.lastText().toStdString();
            // The list stands on the row chosen; the pane shows nothing, neither of it nor of the
            // record before.
            EXPECT_EQ(b.list->currentRow(), rowB);
            EXPECT_EQ(b.shownKey(), QString());
            EXPECT_EQ(b.shownText(), emptyPaneOf(w.window));
            EXPECT_FALSE(b.bar->toolEnabled(QStringLiteral("miItemModify")));
            EXPECT_FALSE(b.bar->toolEnabled(QStringLiteral("miItemDelete")));

            // 删除 by its key all the same deletes nothing, and asks nothing.
            boxes.shown.clear();
            b.deleteTool();
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_TRUE(b.exists(a));
            EXPECT_TRUE(b.exists(w.b));

            // The row the user moves to next is shown, and the tools come back.
            b.list->setCurrentRow(b.rowOf(a));
            EXPECT_EQ(b.shownKey(), a);
            EXPECT_EQ(b.shownText(), shownA);
            EXPECT_TRUE(b.bar->toolEnabled(QStringLiteral("miItemDelete")));
        }
    }
}

TEST_F(ActedRecord, ARowWhoseReadFailedIsReadAgainWhenChosenAgain) {
    const struct {
        const char* window;
        std::function<Browse()> open;
        QString b; // the record chosen while the file is busy
    } windows[] = {
        {"stamps", &stampWindow, idText(kStampB)},
        {"contacts", &contactWindow, idText(kContactB)},
        {"orders", &orderWindow, kPurchase2},
    };
    // How the user chooses the highlighted row again once the file is free.
    const struct {
        const char* how;
        std::function<void(ListGrid*)> choose;
    } ways[] = {
        {"click",
         [](ListGrid* list) {
             list->scrollTo(list->currentIndex());
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->currentIndex()).center());
         }},
        {"Enter", [](ListGrid* list) { QTest::keyClick(list, Qt::Key_Return); }},
        {"space", [](ListGrid* list) { QTest::keyClick(list, Qt::Key_Space); }},
    };
    OtherCopy other;
    ScriptedMessages boxes;
    for (const auto& w : windows) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(w.window) + ", " + way.how);
            Browse b = w.open();
            const int rowB = b.rowOf(w.b);
            ASSERT_GE(rowB, 0);
            b.list->setFocus();

            boxes.shown.clear();
            other.hold();
            b.list->setCurrentRow(rowB);
            other.release();
            ASSERT_EQ(boxes.shown.size(), 1);
            ASSERT_EQ(b.shownKey(), QString());
            ASSERT_EQ(b.list->currentRow(), rowB);

            boxes.shown.clear();
            way.choose(b.list);
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_EQ(b.list->currentRow(), rowB);
            EXPECT_EQ(b.shownKey(), w.b);
            EXPECT_NE(b.shownText(), emptyPaneOf(w.window));
            EXPECT_TRUE(b.bar->toolEnabled(QStringLiteral("miItemModify")));
            EXPECT_TRUE(b.bar->toolEnabled(QStringLiteral("miItemDelete")));
        }
    }
}

TEST_F(ActedRecord, AListsFailedReadIsSaidOnce) {
    OtherCopy other;
    ScriptedMessages boxes;
    Browse b = stampWindow();
    auto* w = static_cast<frmStamp*>(b.window.get());
    QTreeWidget* tree = w->mixNav->treClass;
    QTreeWidgetItem* all = navTree::find(tree, QStringLiteral("A_all"));
    ASSERT_NE(all, nullptr);
    tree->scrollToItem(all);
    boxes.shown.clear();
    // One click on 全部邮品 while another copy holds the file.
    other.hold();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(all).center());
    other.release();
    ASSERT_EQ(tree->currentItem(), all);
    // Said once: neither the totals nor the emptied pane read the file again to say it twice.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(b.shownKey(), QString());
    EXPECT_TRUE(boxes.lastText().contains(modCommon::kDataFileBusyText)) << boxes.lastText().toStdString();
}

TEST_F(ActedRecord, ADialogNeverOpensOnARecordItCouldNotRead) {
    const struct {
        const char* window;
        std::function<Browse()> open;
        const char* tool;
    } cases[] = {
        {"stamps, 修改", &stampWindow, "miItemModify"},     {"stamps, 类似新建", &stampWindow, "miItemNewCopy"},
        {"contacts, 修改", &contactWindow, "miItemModify"}, {"contacts, 类似新建", &contactWindow, "miItemNewCopy"},
        {"orders, 修改", &orderWindow, "miItemModify"},
    };
    OtherCopy other;
    ScriptedMessages boxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Browse b = c.open();
        ASSERT_NE(b.shownKey(), QString());
        auto* toolHost = dynamic_cast<QWidget*>(b.window.get());
        ASSERT_NE(toolHost, nullptr);
        boxes.shown.clear();
        other.hold();
        // A dialog that opens all the same is noted and closed unsaved.
        QStringList opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << modal->objectName();
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
            }
        });
        if (auto* s = dynamic_cast<frmStamp*>(b.window.get()))
            s->abMain_ToolClick(QString::fromLatin1(c.tool));
        else if (auto* k = dynamic_cast<frmContact*>(b.window.get()))
            k->abMain_ToolClick(QString::fromLatin1(c.tool));
        else if (auto* o = dynamic_cast<frmOrder*>(b.window.get()))
            o->abMain_ToolClick(QString::fromLatin1(c.tool));
        other.release();
        // Why, in the program's words; the window behind still shows what it read.
        ASSERT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << "the refusal is said";
        settleTurns(); // the look for a dialog, due at the next turn
        EXPECT_EQ(opened, QStringList());
        EXPECT_TRUE(boxes.lastText().contains(modCommon::kDataFileBusyText)) << boxes.lastText().toStdString();
        EXPECT_NE(b.shownKey(), QString());
    }
}

TEST_F(ActedRecord, AListCutShortSaysSo) {
    OtherCopy other;
    ScriptedMessages boxes;
    {
        SCOPED_TRACE("stamps");
        Browse b = stampWindow();
        auto* w = static_cast<frmStamp*>(b.window.get());
        ASSERT_EQ(w->mixList->tabMain->tabText(0), QStringLiteral("查询结果(记录数:2 收藏市值:20.00)"));
        // 全部邮品 while another copy holds the file: neither the rows nor their totals are read.
        other.hold();
        w->mixNav->treClass->setCurrentItem(navTree::find(w->mixNav->treClass, QStringLiteral("A_all")));
        other.release();
        EXPECT_EQ(w->mixList->tabMain->tabText(0),
                  QStringLiteral("查询结果(记录数:0（读取未完成） 收藏市值:未能计算)"));
        EXPECT_EQ(b.shownKey(), QString());
        EXPECT_FALSE(b.bar->toolEnabled(QStringLiteral("miItemDelete")));
        // Read again once the file is free: whole, with its own figures.
        w->abMain_ToolClick(QStringLiteral("miFind"));
        readToItsEnd(w->mixList);
        const QString whole = w->mixList->tabMain->tabText(0);
        EXPECT_TRUE(whole.startsWith(QStringLiteral("查询结果(记录数:%1 收藏市值:").arg(b.list->rowCount())))
            << whole.toStdString();
        EXPECT_FALSE(whole.contains(QStringLiteral("未"))) << whole.toStdString();

        // A long list whose reading fails midway: it counts the rows it holds and says that they are
        // not all; the totals, whose query fails too, are not made a 0.00.
        {
            db::Transaction tx(gConn());
            for (int i = 0; i < 3000; ++i)
                gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                                               "unit_code,type_code,value_money_code,count_new) "
                                               "VALUES (?,17,?,'长',1,10,1,1)"),
                                {300000 + i, QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0'))});
            tx.commit();
        }
        readFailsAfter(1500);
        boxes.shown.clear();
        w->mixNav->setQuerySqlWhereOption(SqlText(QStringLiteral("qv_read_fails_after(stamp_code)")));
        w->mixList->RefreshList(true, ActionMode::View);
        readToItsEnd(w->mixList);
        const int held = b.list->rowCount();
        EXPECT_GT(held, 0);
        EXPECT_LT(held, 3000);
        EXPECT_EQ(w->mixList->tabMain->tabText(0),
                  QStringLiteral("查询结果(记录数:%1（读取未完成） 收藏市值:未能计算)").arg(held));
    }
    const struct {
        const char* window;
        std::function<Browse()> open;
    } lists[] = {{"contacts", &contactWindow}, {"orders", &orderWindow}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.window);
        Browse b = l.open();
        ASSERT_GT(b.list->rowCount(), 0);
        other.hold();
        auto* caption = b.window->findChild<QTabWidget*>();
        if (auto* k = dynamic_cast<frmContact*>(b.window.get())) {
            k->abMain_ToolClick(QStringLiteral("miFind"));
            caption = k->mixList->tabMain;
        } else if (auto* o = dynamic_cast<frmOrder*>(b.window.get())) {
            o->abMain_ToolClick(QStringLiteral("miFind"));
            caption = o->mixList->tabMain;
        }
        other.release();
        EXPECT_EQ(caption->tabText(0), QStringLiteral("查询结果(0（读取未完成）)"));
        EXPECT_EQ(b.list->rowCount(), 0);
        EXPECT_EQ(b.shownKey(), QString());
        EXPECT_FALSE(b.bar->toolEnabled(QStringLiteral("miItemDelete")));
    }
}
