// The quotation sets window with its editor, the batch price window and the opening-stock window
// as the user drives them inside the main window (their pictures: screens/quotationscreens.cpp).
#include "tests/stamps/stampcatalogue.h"

#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/failurekinds.h"
#include "app/core/globals.h"
#include "app/db/datafilekeys.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "app/ui/memobox.h"
#include "classes/navtrees.h"
#include "shell/frmmain.h"
#include "stamps/batchgridwindow.h"
#include "stamps/core/quotationsets.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationbatchupdate.h"
#include "stamps/frmquotationitem.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstockinit.h"
#include "tests/mainwindowfixture.h"
#include "tests/stamps/gridsteps.h"
#include "tests/until.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

using namespace stampTest;
using modCommonDB::gConn;

namespace {

// Fixture for the quotation windows: Catalogue's setup, then a 1400×900 main window with a
// 3600-twip navigator.
class Windows : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        gAppStyle().StampNavWidth = 3600;
        main = testWindows::openMainWindow(1400, 900);
    }
    void TearDown() override {
        testWindows::closeMainWindow(main);
        Catalogue::TearDown();
    }
    // The cell editor open on the pane's grid, if any.
    static QLineEdit* openEditor(BatchListPane* pane) {
        for (QLineEdit* line : pane->tdgList->viewport()->findChildren<QLineEdit*>())
            if (line->isVisible()) return line;
        return nullptr;
    }
    // A child window of the main window found by key and cast to W; nullptr when it is not open or
    // is of another type.
    template <class W> W* child(const char* key) { return qobject_cast<W*>(main->child(QString::fromLatin1(key))); }
    static void click(StampNavigator* nav, const char* key) { gridSteps::click(nav, key); }
    static int rowOf(BatchListPane* pane, qint64 stamp) { return gridSteps::rowOf(pane, stamp); }
    // The row of the set with that id in the window's list, searched over the rows shown; -1 when
    // absent.
    static int rowOfSet(const frmQuotation& dlg, qint64 id) {
        for (int r = 0; r < dlg.rowCount(); ++r)
            if (dlg.sets()[r].id == id) return r;
        return -1;
    }
    // A single value from the data file as an int; a null result reads as 0.
    int count(const QString& sql, const QVariantList& params = {}) { return gConn().scalar(sql, params).toInt(); }
    // A single value with the stamp id bound to the statement's only placeholder.
    QVariant cell(const char* sql, qint64 stamp) { return gConn().scalar(QString::fromLatin1(sql), {stamp}); }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

// Two sets are added to those already there, six rows in all. The newest comes first and is
// highlighted. The current set, id 4, has its select tool off.
TEST_F(Windows, TheSetsWindowListsNewestFirstAndCreatesSetsThroughItsEditor) {
    QuotationSets::createSet(gConn(), QStringLiteral("2009-9"), QString(), 0);
    QuotationSets::createSet(gConn(), QStringLiteral("2009-10"), QString(), 0);
    frmQuotation dlg(main);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("行情管理"));
    ASSERT_EQ(dlg.rowCount(), 6);
    EXPECT_EQ(dlg.tdgList->currentRow(), 0);
    EXPECT_EQ(dlg.currentSet()->date, QStringLiteral("2009-10"));
    EXPECT_EQ(dlg.sets()[1].date, QStringLiteral("2009-9"));
    for (const char* key : {"miItemNew", "miItemModify", "miItemDelete", "miSelect", "miFileExit"})
        EXPECT_TRUE(dlg.abMain->toolEnabled(QString::fromLatin1(key))) << key;
    dlg.tdgList->setCurrentRow(rowOfSet(dlg, 4));
    EXPECT_FALSE(dlg.abMain->toolEnabled(QStringLiteral("miSelect"))); // already current

    // A new set copying the highlighted one, through the editor.
    dlg.chkHoldData->setChecked(true);
    {
        frmQuotationItem editor(&dlg);
        editor.Init(&dlg, ActionMode::New);
        EXPECT_TRUE(editor.chkHoldData->isChecked());
        EXPECT_EQ(editor.txtQuotationDate->text(), QStringLiteral("2006-07"));
        EXPECT_TRUE(editor.ItemChanged()); // taken over, not yet stored
        // An empty date is refused with a box and nothing is stored. The second save, with a date,
        // makes a set holding as many price rows as set 4.
        editor.txtQuotationDate->setText(QString());
        EXPECT_FALSE(editor.ItemSave());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入行情日期!"));
        editor.txtQuotationDate->setText(QStringLiteral("2011-3"));
        editor.txtRemark->setText(QStringLiteral("复制"));
        EXPECT_TRUE(editor.ItemSave());
    }
    ASSERT_EQ(dlg.rowCount(), 7);
    const QuotationSets::QuotationSet* made = dlg.currentSet();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->date, QStringLiteral("2011-3"));
    EXPECT_EQ(dlg.tdgList->currentRow(), 0); // the newest, and highlighted
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=?"), {made->id}),
              count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=4")));

    // Changing it: a new date, the list re-sorted and still on it.
    const qint64 id = made->id;
    {
        // In Modify the copy box is off. A new date moves the set in the list (here to row 2), and
        // the highlight stays on the set's id.
        frmQuotationItem editor(&dlg);
        editor.Init(&dlg, ActionMode::Modify);
        EXPECT_FALSE(editor.chkHoldData->isEnabled());
        EXPECT_FALSE(editor.ItemChanged());
        editor.txtQuotationDate->setText(QStringLiteral("2008-1"));
        EXPECT_TRUE(editor.ItemSave());
    }
    EXPECT_EQ(dlg.currentSet()->id, id);
    EXPECT_EQ(dlg.currentSet()->date, QStringLiteral("2008-1"));
    EXPECT_EQ(dlg.tdgList->currentRow(), 2);

    // Closing the editor with an edit asks; Cancel keeps it, No closes without a write.
    {
        frmQuotationItem editor(&dlg);
        editor.Init(&dlg, ActionMode::Modify);
        editor.show();
        editor.txtRemark->setText(QStringLiteral("未保存"));
        boxes.answer(Msg::Answer::Cancel);
        editor.reject();
        EXPECT_TRUE(editor.isVisible());
        boxes.answer(Msg::Answer::No);
        editor.reject();
        EXPECT_FALSE(editor.isVisible());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE remark='未保存'")), 0);
}

// Save-and-new keeps the editor open for the next set; one that was refused leaves the editor as
// it was, so 保存 then stores and closes as it does for a first save.
TEST_F(Windows, SaveAndNewStaysOpenAndARefusedOneLeavesTheEditorAsItWas) {
    // Save-and-new stores the set and empties the date for the next one. A second save with no
    // date is refused and leaves the editor in New mode, so 保存 still stores and closes.
    frmQuotation dlg(main);
    dlg.show();
    const int before = dlg.rowCount();
    frmQuotationItem editor(&dlg);
    editor.Init(&dlg, ActionMode::New);
    editor.show();
    editor.txtQuotationDate->setText(QStringLiteral("2012-1"));
    EXPECT_TRUE(editor.ItemSaveNew());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(editor.txtQuotationDate->text().isEmpty());
    EXPECT_EQ(dlg.rowCount(), before + 1);

    EXPECT_FALSE(editor.ItemSaveNew());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入行情日期!"));
    EXPECT_EQ(editor.actionMode(), ActionMode::New);
    editor.txtQuotationDate->setText(QStringLiteral("2012-2"));
    EXPECT_TRUE(editor.ItemSave());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(dlg.rowCount(), before + 2);
}

TEST_F(Windows, TheCurrentSetIsNotDeletedAndAnotherOneIs) {
    // A second set is made and made current, so the one in use is not the catalogue's own set 4.
    const qint32 current = QuotationSets::createSet(gConn(), QStringLiteral("2011"), QString(), 4);
    const qint32 mine = QuotationSets::createSet(gConn(), QStringLiteral("2012"), QString(), 0);
    QuotationSets::makeCurrent(gConn(), current);
    frmQuotation dlg(main);
    dlg.show();
    dlg.tdgList->setCurrentRow(rowOfSet(dlg, current));
    dlg.itemDelete();
    // Exactly one warning box is shown, and the set's row is still in the file.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].icon, Msg::Icon::Warning);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("不能删除当前行情!")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE quotation_id=?"), {current}), 1);
    // A shipped set is refused to everyone but the built-in administrator.
    dlg.tdgList->setCurrentRow(rowOfSet(dlg, 1));
    dlg.itemDelete();
    EXPECT_EQ(boxes.lastText(), gLang().ERR_CANT_DELETE_SYSINFO);

    // A set of the user's own: Cancel keeps the six rows. The next delete meets the confirm and
    // takes the set out of the file, and the list is read again at five rows.
    dlg.tdgList->setCurrentRow(rowOfSet(dlg, mine));
    boxes.answer(Msg::Answer::Cancel);
    dlg.itemDelete();
    EXPECT_EQ(dlg.rowCount(), 6);
    dlg.itemDelete(); // answered OK
    EXPECT_EQ(boxes.lastText(), gLang().Q_ITEM_DELETE_CONFIRM);
    EXPECT_EQ(dlg.rowCount(), 5); // read again
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE quotation_id=?"), {mine}), 0);
    EXPECT_TRUE(dlg.abMain->toolEnabled(QStringLiteral("miItemDelete")));
}

TEST_F(Windows, MakingASetCurrentRewritesTheStatusBandAndTheOpenLists) {
    // A stamp list and a batch price list are both open on A_all before the current set changes,
    // so the change has two open lists to read again.
    showStampWindow();
    auto* stamps = child<frmStamp>("frmStamp");
    ASSERT_NE(stamps, nullptr);
    click(stamps->mixNav, "A_all");
    const int before = stamps->mixList->RecordCount();
    main->dispatch(QStringLiteral("miQuotationBatchUpdate"));
    auto* batch = child<frmQuotationBatchUpdate>("frmQuotationBatchUpdate");
    ASSERT_NE(batch, nullptr);
    click(batch->mixNav, "A_all");

    frmQuotation dlg(main);
    dlg.show();
    dlg.tdgList->setCurrentRow(rowOfSet(dlg, 3));
    ASSERT_TRUE(dlg.abMain->toolEnabled(QStringLiteral("miSelect")));
    // Cancel on the change confirm keeps both the window and set 4 as current. The second select
    // changes it.
    boxes.answer(Msg::Answer::Cancel);
    dlg.itemSelect();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(currentQuotation().id(), 4);
    dlg.itemSelect();
    // The open lists are read anew each at a turn of its own.
    EXPECT_TRUE(until([] { return !ListGrid::anyToReadAnew(); }, kLongWorkDeadlineMs));
    EXPECT_EQ(boxes.lastText(), gLang().Q_QUOTATION_CHANGE_CONFIRM);
    EXPECT_FALSE(dlg.isVisible()); // closed after the change
    EXPECT_EQ(currentQuotation().id(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), 3);
    // The main window's status band names the new current set by its date.
    EXPECT_EQ(main->abMain->toolCaption(QStringLiteral("miSbCurrQuotationDate")), QStringLiteral("当前行情: 2006-01"));

    // The stamp list shows the new set: 邮简 has prices only there.
    EXPECT_NE(stamps->mixList->RecordCount(), before);
    bool found = false;
    const auto rows = stamps->mixList->rows();
    // rows() may be null, and the loop then checks nothing.
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        found = found || rows->value(r, rows->fieldIndex(QStringLiteral("stamp_id"))).toLongLong() == 100005;
    EXPECT_TRUE(found);
    // So does the batch price window, under its own caption (the main window's status band names the set).
    EXPECT_EQ(batch->windowTitle(), QStringLiteral("批量修改当前行情"));
    EXPECT_GE(rowOf(batch->mixList, 100005), 0);
    // The batch grid's rows now come from set 3.
    EXPECT_EQ(batch->mixList->tdgList->cellValue(0, QStringLiteral("quotation_id")).toLongLong(), 3);
}

TEST_F(Windows, BatchPricesAreCheckedShownAndWrittenWhenTheRowIsLeft) {
    // A second dispatch finds the window already open and adds no sub-window.
    main->dispatch(QStringLiteral("miQuotationBatchUpdate"));
    main->dispatch(QStringLiteral("miQuotationBatchUpdate"));
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    auto* w = child<frmQuotationBatchUpdate>("frmQuotationBatchUpdate");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("批量修改当前行情"));
    EXPECT_TRUE(main->mdiArea()->subWindowList().first()->isMaximized());
    BatchListPane* pane = w->mixList;
    EXPECT_EQ(pane->tabMain->tabText(0), QStringLiteral("查询结果(0)"));
    click(w->mixNav, "G_16");
    // The result tab caption counts the rows: G_16 has one, G_17 has two.
    EXPECT_EQ(pane->tabMain->tabText(0), QStringLiteral("查询结果(1)"));
    click(w->mixNav, "G_17");
    ASSERT_EQ(pane->tdgList->rowCount(), 2);
    const int row = rowOf(pane, 100001), other = rowOf(pane, 100002);
    const int mint = pane->tdgList->columnOfField(QStringLiteral("price_market_new_ori"));
    const int name = pane->tdgList->columnOfField(QStringLiteral("stamp_name"));
    ASSERT_GE(mint, 0);
    pane->tdgList->setCurrentRow(row);

    const QString shown = pane->cellText(row, mint);
    // Typed text that is not a number is refused. The warning is queued until the edit has ended,
    // so it appears only after the event loop runs, and the cell keeps its shown value.
    EXPECT_FALSE(pane->cellTyped(row, mint, QStringLiteral("abc")));
    EXPECT_TRUE(boxes.shown.isEmpty()); // the warning follows once the edit has ended
    EXPECT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << "the warning";
    settleTurns();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入数字!"));
    EXPECT_EQ(pane->cellText(row, mint), shown);
    // The cell opens again with what was typed, to be mended; Esc gives it up.
    QLineEdit* reopened = openEditor(pane);
    ASSERT_NE(reopened, nullptr) << "the typed text was thrown away";
    EXPECT_EQ(reopened->text(), QStringLiteral("abc"));
    QTest::keyClick(reopened, Qt::Key_Escape);
    EXPECT_EQ(openEditor(pane), nullptr);
    // The name column takes no typing.
    EXPECT_FALSE(pane->cellTyped(row, name, QStringLiteral("新名字")));

    // The red look follows the stored value: 50%折扣 is at 0.
    CellStyle style;
    // cellStyle() reports whether a cell gets the red look, read from the stored value, not the
    // typed one.
    EXPECT_TRUE(pane->cellStyle(other, mint, style));
    EXPECT_FALSE(pane->cellStyle(row, mint, style));

    // The typed value is shown at once as 12.50. The file still holds 10 until the row is left,
    // and leaving it writes 12.5.
    EXPECT_TRUE(pane->cellTyped(row, mint, QStringLiteral("12.5")));
    EXPECT_EQ(pane->cellText(row, mint), QStringLiteral("12.50"));
    EXPECT_EQ(
        cell("SELECT price_market_new_ori FROM tStampQuotation WHERE quotation_id=4 AND stamp_id=?", 100001).toDouble(),
        10.0);
    pane->tdgList->setCurrentRow(other);
    EXPECT_EQ(
        cell("SELECT price_market_new_ori FROM tStampQuotation WHERE quotation_id=4 AND stamp_id=?", 100001).toDouble(),
        12.5);
    EXPECT_EQ(pane->cellText(row, mint), QStringLiteral("12.50"));

    // A value the data file refuses is shown and logged; the cell shows the stored value again.
    gConn().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tStampQuotation "
                                   "BEGIN SELECT RAISE(ABORT,'refused by the data file'); END"));
    pane->tdgList->setCurrentRow(row);
    EXPECT_TRUE(pane->cellTyped(row, mint, QStringLiteral("13")));
    {
        LogCapture log;
        pane->tdgList->setCurrentRow(other);
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_TRUE(boxes.shown.last().sysError);
        EXPECT_TRUE(boxes.shown.last().text.contains(QStringLiteral("refused by the data file")));
        EXPECT_TRUE(log.text().contains(QStringLiteral("QuotationList.save()")));
    }
    EXPECT_EQ(pane->cellText(row, mint), QStringLiteral("12.50"));
    gConn().execute(QStringLiteral("DROP TRIGGER refuse"));

    // Through the grid's own editor, and written when the window closes with the editor open.
    const QModelIndex index = pane->tdgList->model()->index(other, mint);
    pane->tdgList->setCurrentIndex(index);
    pane->tdgList->edit(index);
    QLineEdit* editor = openEditor(pane);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("0"));
    editor->setText(QStringLiteral("7"));
    main->mdiArea()->subWindowList().first()->close();
    EXPECT_TRUE(until([&] { return !main->isChildOpen(QStringLiteral("frmQuotationBatchUpdate")); }));
    EXPECT_EQ(
        cell("SELECT price_market_new_ori FROM tStampQuotation WHERE quotation_id=4 AND stamp_id=?", 100002).toDouble(),
        7.0);
}

TEST_F(Windows, ALongListShowsItsFirstScreenAndKeepsWhatWasTypedWhenTheRestArrives) {
    {
        // 300 stamps with codes Z000 to Z299 are added to class 17 in one transaction, next to its
        // two, so the read takes long enough to be watched while it runs.
        db::Transaction tx(gConn());
        for (int i = 0; i < 300; ++i) {
            gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,unit_code,"
                                           "type_code,value_money_code) VALUES (?,17,?,1,1,1)"),
                            {200001 + i, QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))});
            gConn().execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,1,1)"), {200001 + i});
        }
        tx.commit();
    }
    main->dispatch(QStringLiteral("miQuotationBatchUpdate"));
    auto* w = child<frmQuotationBatchUpdate>("frmQuotationBatchUpdate");
    ASSERT_NE(w, nullptr);
    BatchListPane* pane = w->mixList;
    click(w->mixNav, "G_17");
    // Right after the click the first screen is shown while the rest is still being read, and the
    // caption says 200+.
    ASSERT_TRUE(pane->isReading());
    EXPECT_EQ(pane->tabMain->tabText(0), QStringLiteral("查询结果(200+)"));
    const int mint = pane->tdgList->columnOfField(QStringLiteral("price_market_new_ori"));
    pane->tdgList->setCurrentRow(5);
    const qint64 stamp = pane->tdgList->cellValue(5, QStringLiteral("stamp_id")).toLongLong();
    // An edit typed on row 5 while the read goes on must survive the rest arriving: the row stays
    // current, the text stays, and leaving for row 250 writes 42.
    EXPECT_TRUE(pane->cellTyped(5, mint, QStringLiteral("42")));
    EXPECT_TRUE(until([&] { return !pane->isReading(); }, kLongWorkDeadlineMs));
    // All rows read: 300 added plus the two already in class 17.
    EXPECT_EQ(pane->tabMain->tabText(0), QStringLiteral("查询结果(302)"));
    EXPECT_EQ(pane->tdgList->currentRow(), 5);
    EXPECT_EQ(pane->cellText(5, mint), QStringLiteral("42.00"));
    pane->tdgList->setCurrentRow(250);
    EXPECT_EQ(
        cell("SELECT price_market_new_ori FROM tStampQuotation WHERE quotation_id=4 AND stamp_id=?", stamp).toDouble(),
        42.0);
}

TEST_F(Windows, OpeningStockCarriesIntoTheHoldingAndRefusesWhatItCannotHold) {
    main->dispatch(QStringLiteral("miStockInit"));
    auto* w = child<frmStockInit>("frmStockInit");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("邮品期初库存设置"));
    BatchListPane* pane = w->mixList;
    // The opening-stock list lists a stamp even when it has no price in the current set.
    click(w->mixNav, "G_19"); // 邮简 has no price in the current set and is listed all the same
    ASSERT_EQ(pane->tdgList->rowCount(), 1);
    click(w->mixNav, "G_17");
    const int row = rowOf(pane, 100001), other = rowOf(pane, 100002);
    const int init = pane->tdgList->columnOfField(QStringLiteral("count_new_init"));
    const int held = pane->tdgList->columnOfField(QStringLiteral("count_new"));
    pane->tdgList->setCurrentRow(row);

    // An opening count of 3 raises the holding shown from the stored 2 to 5. The file keeps 2
    // until the row is left, which then writes both values.
    EXPECT_TRUE(pane->cellTyped(row, init, QStringLiteral("3")));
    EXPECT_EQ(pane->cellText(row, held), QStringLiteral("5"));
    // A negative opening count and a typed holding are both refused, each with a box once the edit
    // has ended; the cell keeps 3.
    EXPECT_FALSE(pane->cellTyped(row, init, QStringLiteral("-1")));
    EXPECT_FALSE(pane->cellTyped(row, held, QStringLiteral("9")));
    EXPECT_TRUE(until([&] { return boxes.shown.size() >= 2; })) << "both refusals are said";
    settleTurns();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(pane->cellText(row, init), QStringLiteral("3"));
    EXPECT_EQ(cell("SELECT count_new FROM tStamp WHERE stamp_id=?", 100001).toInt(), 2);
    pane->tdgList->setCurrentRow(other);
    EXPECT_EQ(cell("SELECT count_new_init FROM tStamp WHERE stamp_id=?", 100001).toInt(), 3);
    EXPECT_EQ(cell("SELECT count_new FROM tStamp WHERE stamp_id=?", 100001).toInt(), 5);

    // Lowering the holding of 0 below 0 is refused in the cell.
    gConn().execute(QStringLiteral("UPDATE tStamp SET count_new_init=4 WHERE stamp_id=100002"));
    pane->RefreshList(false, ActionMode::View);
    const int again = rowOf(pane, 100002);
    EXPECT_FALSE(pane->cellTyped(again, init, QStringLiteral("3")));
    EXPECT_TRUE(until([&] { return boxes.lastText().contains(QStringLiteral("不能小于0")); }))
        << qPrintable(boxes.lastText());
}

// A cell whose editor is opened and left commits the text the editor was given: an older file's
// negative price, an ∞ price and a negative opening count are no edit, so nothing is refused and
// nothing is written.
TEST_F(Windows, ABatchCellLeftAsItWasRefusesNothingAndWritesNothing) {
    gConn().execute(
        QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=-5 WHERE quotation_id=4 AND stamp_id=100001"));
    gConn().execute(QStringLiteral(
        "UPDATE tStampQuotation SET price_market_new_ori=9e999 WHERE quotation_id=4 AND stamp_id=100002"));
    gConn().execute(QStringLiteral("UPDATE tStamp SET count_new_init=-3 WHERE stamp_id=100001"));
    // Opens each cell's editor, checks the text it was given and commits it unchanged. The
    // editor's posted deletion is run before the next cell, so findChild cannot find the old
    // editor. Then both rows are left, so any pending row write would show a box.
    const auto leaveEachCell = [&](BatchListPane* pane, const char* field, const QStringList& shownTexts) {
        const int column = pane->tdgList->columnOfField(QString::fromLatin1(field));
        ASSERT_GE(column, 0);
        const int rows[] = {rowOf(pane, 100001), rowOf(pane, 100002)};
        for (int i = 0; i < int(shownTexts.size()); ++i) {
            const QModelIndex index = pane->tdgList->model()->index(rows[i], column);
            pane->tdgList->setCurrentIndex(index);
            pane->tdgList->edit(index);
            auto* editor = pane->tdgList->findChild<QLineEdit*>();
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->text(), shownTexts[i]);
            EXPECT_TRUE(pane->tdgList->commitOpenEditor());
            settleTurns();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(boxes.shown.isEmpty()) << field << ": " << qPrintable(boxes.lastText());
        }
        pane->tdgList->setCurrentRow(rows[0]);
        pane->tdgList->setCurrentRow(rows[1]);
        settleTurns();
        EXPECT_TRUE(boxes.shown.isEmpty()) << field << ": " << qPrintable(boxes.lastText());
    };

    main->dispatch(QStringLiteral("miQuotationBatchUpdate"));
    auto* prices = child<frmQuotationBatchUpdate>("frmQuotationBatchUpdate");
    ASSERT_NE(prices, nullptr);
    click(prices->mixNav, "G_17");
    leaveEachCell(prices->mixList, "price_market_new_ori", {QStringLiteral("-5"), QStringLiteral("inf")});
    EXPECT_EQ(
        cell("SELECT price_market_new_ori FROM tStampQuotation WHERE quotation_id=4 AND stamp_id=?", 100001).toDouble(),
        -5.0);
    EXPECT_TRUE(
        std::isinf(cell("SELECT price_market_new_ori FROM tStampQuotation WHERE quotation_id=4 AND stamp_id=?", 100002)
                       .toDouble()));

    main->dispatch(QStringLiteral("miStockInit"));
    auto* stock = child<frmStockInit>("frmStockInit");
    ASSERT_NE(stock, nullptr);
    click(stock->mixNav, "G_17");
    leaveEachCell(stock->mixList, "count_new_init", {QStringLiteral("-3")});
    EXPECT_EQ(cell("SELECT count_new_init FROM tStamp WHERE stamp_id=?", 100001).toInt(), -3);
}

// A key typed on a cell opens its editor over the value, all of it selected: what is typed
// replaces the value (it was once added after it: 12.00 and "7.5" gave 127.5).
TEST_F(Windows, TypingOverABatchCellReplacesItsValue) {
    // Focus and the current cell are waited on together, since the first key must land on the grid
    // cell. Each key goes to whatever has focus then: the first key opens the editor, and the
    // following keys go into that editor.
    const auto typeOver = [&](BatchListPane* pane, const char* field, const QString& typed) {
        const int column = pane->tdgList->columnOfField(QString::fromLatin1(field));
        ASSERT_GE(column, 0);
        const QModelIndex index = pane->tdgList->model()->index(rowOf(pane, 100001), column);
        pane->tdgList->setFocus();
        pane->tdgList->setCurrentIndex(index);
        ASSERT_TRUE(until([&] { return pane->tdgList->hasFocus() && pane->tdgList->currentIndex() == index; }));
        for (const QChar c : typed) {
            QWidget* to = QApplication::focusWidget();
            ASSERT_NE(to, nullptr);
            QTest::keyClick(to, c.toLatin1());
        }
        auto* editor = pane->tdgList->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << field;
        EXPECT_EQ(editor->text(), typed) << field;
        EXPECT_TRUE(pane->tdgList->commitOpenEditor());
        settleTurns(); // what the commit posts, before the next grid is opened
    };
    main->dispatch(QStringLiteral("miQuotationBatchUpdate"));
    auto* prices = child<frmQuotationBatchUpdate>("frmQuotationBatchUpdate");
    ASSERT_NE(prices, nullptr);
    click(prices->mixNav, "G_17");
    typeOver(prices->mixList, "price_market_new_ori", QStringLiteral("7.5"));
    prices->mixList->tdgList->setCurrentRow(rowOf(prices->mixList, 100002));
    // Leaving the row writes the typed price. The wait allows for the write being queued.
    EXPECT_TRUE(until([&] {
        return cell("SELECT price_market_new_ori FROM tStampQuotation WHERE quotation_id=4 AND stamp_id=?", 100001)
                   .toDouble() == 7.5;
    })) << "the row left writes its price";

    main->dispatch(QStringLiteral("miStockInit"));
    auto* stock = child<frmStockInit>("frmStockInit");
    ASSERT_NE(stock, nullptr);
    click(stock->mixNav, "G_17");
    typeOver(stock->mixList, "count_new_init", QStringLiteral("4"));
}

// --- Pictures ---------------------------------------------------------------------------------

// The last column of both grids is a right-aligned price or count: it keeps its own width rather
// than stretching over the rest of the grid, so its values stay under their caption, also after
// the look is set again.
TEST_F(Windows, TheLastColumnOfTheBatchGridsKeepsItsWidth) {
    // Both batch windows are opened; each grid is widened to 1400 pixels, and its last shown
    // column is found, skipping hidden ones.
    main->dispatch(QStringLiteral("miQuotationBatchUpdate"));
    main->dispatch(QStringLiteral("miStockInit"));
    for (BatchListPane* pane : {child<frmQuotationBatchUpdate>("frmQuotationBatchUpdate")->mixList,
                                child<frmStockInit>("frmStockInit")->mixList}) {
        ListGrid* grid = pane->tdgList;
        grid->resize(1400, 500);
        settleTurns(); // the layout the resize asks for
        QHeaderView* header = grid->horizontalHeader();
        EXPECT_FALSE(header->stretchLastSection()) << pane->objectName().toStdString();
        int last = -1;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c)) last = c;
        ASSERT_GE(last, 0);
        // A price column is far narrower than what a 1400-pixel grid leaves over.
        EXPECT_LT(header->sectionSize(last), 300) << pane->objectName().toStdString();
        // SetStyle() sets the look again and must not turn stretching back on.
        pane->SetStyle();
        EXPECT_FALSE(header->stretchLastSection()) << pane->objectName().toStdString();
    }
}

} // namespace

// A batch grid whose read failed (another copy of the program holds the data file) says so in
// its caption, as every list does, beside the failure's own message, and holds no row of the
// choice before to type into; read again once the file is free, it lists the choice whole.
TEST_F(Windows, ABatchGridWhoseReadFailedSaysSoAndHoldsNothingToTypeInto) {
    // A second connection on the same file can hold an exclusive lock. The 50 ms busy timeout
    // makes the window's read fail at once instead of waiting.
    db::Connection other;
    other.open(gConn().path(), db::currentFormatPassword());
    gConn().setBusyTimeout(50);
    const struct {
        const char* command;
        const char* window;
    } grids[] = {{"miQuotationBatchUpdate", "frmQuotationBatchUpdate"}, {"miStockInit", "frmStockInit"}};
    for (const auto& g : grids) {
        SCOPED_TRACE(g.window);
        main->dispatch(QString::fromLatin1(g.command));
        auto* w = child<BatchGridWindow>(g.window);
        ASSERT_NE(w, nullptr);
        BatchListPane* pane = w->mixList;
        click(w->mixNav, "G_17");
        ASSERT_EQ(pane->tdgList->rowCount(), 2);
        boxes.shown.clear();
        // The lock is held only while G_16 is read, then released. One box names the busy file,
        // the caption marks the read as unfinished, and neither the grid nor its edits hold a row.
        other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        click(w->mixNav, "G_16");
        other.execute(QStringLiteral("ROLLBACK"));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.lastText().contains(modCommon::kDataFileBusyText)) << boxes.lastText().toStdString();
        EXPECT_EQ(pane->tabMain->tabText(0), QStringLiteral("查询结果(0（读取未完成）)"));
        EXPECT_EQ(pane->tdgList->rowCount(), 0);
        EXPECT_TRUE(!pane->edits().rows() || pane->edits().rows()->rowCount() == 0);
        // With the file free, reading G_17 again lists both its rows.
        click(w->mixNav, "G_17");
        EXPECT_EQ(pane->tabMain->tabText(0), QStringLiteral("查询结果(2)"));
        EXPECT_EQ(pane->tdgList->rowCount(), 2);
    }
}
