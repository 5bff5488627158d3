// The column-settings editor on a real data file: moves that keep the places 0..n-1, Apply that
// writes all changed rows at once or none of them, the open stamp list rebuilding its columns,
// captions stored as typed, widths refused in the cell, and Cancel that writes nothing.
#include "admin/core/optionlistdata.h"
#include "admin/frmoptionlist.h"
#include "admin/frmoptionstyle.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "shell/frmmain.h"
#include "stamps/frmstamp.h"
#include "tests/mainwindowfixture.h"
#include "tests/stamps/stampcatalogue.h"
#include "tests/until.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using modCommonDB::gConn;
using namespace modXArrayDB;

namespace {

// The group's rows as the file holds them: "place:field:caption:visible:width" in place order.
QStringList stored(int group) {
    // Ties in place are ordered by field, so even a group with duplicate places compares the same
    // way each time. The whole group becomes one list for a single EXPECT.
    const db::Recordset rs = gConn().query(
        QStringLiteral("SELECT col_idx,col_data_field,col_caption,col_visible,col_width FROM tColumnSettings "
                       "WHERE group_id=? ORDER BY col_idx,col_data_field"),
        {group});
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows << QStringLiteral("%1:%2:%3:%4:%5")
                    .arg(rs.text(r, 0), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3), rs.text(r, 4));
    return rows;
}

// Gives the field names in row order, which is the order a move produces.
QStringList fieldsOf(const XArray& a) {
    QStringList fields;
    for (int r = 0; r < a.rowCount(); ++r)
        fields << a.value(r, kColDataField).toString();
    return fields;
}

// True when each row's place equals its row number, that is, the places run 0..n-1 with no gap or
// repeat.
bool placesRunFromZero(const XArray& a) {
    for (int r = 0; r < a.rowCount(); ++r)
        if (a.value(r, kColIdx).toLongLong() != r) return false;
    return true;
}

// Runs on the stamp catalogue data with the main window open; boxes records each message box shown
// and gives the scripted answers to questions.
class OptionListTest : public stampTest::Catalogue {
protected:
    void SetUp() override {
        stampTest::Catalogue::SetUp();
        // A failed catalogue setup stops here, and main stays null.
        if (HasFatalFailure()) return;
        main = testWindows::openMainWindow(1200, 800);
    }
    void TearDown() override {
        testWindows::closeMainWindow(main);
        stampTest::Catalogue::TearDown();
    }
    // Finds the stamp list by object name among the main window's children; it is null until
    // showStampWindow has opened it.
    frmStamp* stampWindow() const { return qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp"))); }
    // The refresher is how Apply reaches the open lists: it hands the group id to the main
    // window's refreshListColumns.
    void open(frmOptionList& dlg, int group, const XArrayPtr& columns) {
        dlg.setListRefresher([this](int g) { main->refreshListColumns(g); });
        dlg.setGroupId(group, columns);
    }
    // Reports whether a tool on the dialog's action bar is enabled; miApply, for example, is on
    // only while edits are waiting to be applied.
    static bool tool(frmOptionList& dlg, const char* key) { return dlg.abMain->toolEnabled(QString::fromLatin1(key)); }
    // Types a value into a cell as the grid's editor would hand it over.
    static void type(frmOptionList& dlg, int row, int column, const QVariant& value, int role = Qt::EditRole) {
        QAbstractItemModel* model = dlg.tdgList->model();
        // The value goes through the model's setData, the same path the grid editor uses, and the
        // model must accept it.
        ASSERT_TRUE(model->setData(model->index(row, column), value, role));
    }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

} // namespace

TEST(OptionListData, MovesKeepThePlacesWithoutGaps) {
    struct Case {
        const char* name;
        int row;
        OptionList::Move move;
        int newRow;
        QStringList order;
    };
    // Builds a fresh six-row group, f0..f5 at places 0..5, for each case, so no case sees
    // another's moves.
    auto group = [] {
        auto a = std::make_shared<XArray>(6, kColumnSettingsColumns);
        for (int r = 0; r < 6; ++r) {
            a->setValue(r, kColGroupId, 0);
            a->setValue(r, kColIdx, qint64(r));
            a->setValue(r, kColDataField, QStringLiteral("f%1").arg(r));
        }
        return a;
    };
    // First from row 3 lifts f3 to row 0 and shifts f0..f2 down by one. Up from row 0 and Last
    // from row 5 leave the order alone and return the row they started on.
    const Case cases[] = {
        {"first from 3", 3, OptionList::Move::First, 0, {"f3", "f0", "f1", "f2", "f4", "f5"}},
        {"last from 2", 2, OptionList::Move::Last, 5, {"f0", "f1", "f3", "f4", "f5", "f2"}},
        {"up from 1", 1, OptionList::Move::Up, 0, {"f1", "f0", "f2", "f3", "f4", "f5"}},
        {"down from 4", 4, OptionList::Move::Down, 5, {"f0", "f1", "f2", "f3", "f5", "f4"}},
        {"up from the first", 0, OptionList::Move::Up, 0, {"f0", "f1", "f2", "f3", "f4", "f5"}},
        {"last from the last", 5, OptionList::Move::Last, 5, {"f0", "f1", "f2", "f3", "f4", "f5"}},
    };
    for (const Case& c : cases) {
        const XArrayPtr shared = group();
        // The edit works on its own copy; the shared array must still read f0..f5 after every
        // move.
        OptionList::ColumnLayoutEdit edit(0, shared);
        EXPECT_EQ(edit.move(c.row, c.move), c.newRow) << c.name;
        EXPECT_EQ(fieldsOf(*edit.working()), c.order) << c.name;
        EXPECT_TRUE(placesRunFromZero(*edit.working())) << c.name;
        EXPECT_EQ(fieldsOf(*shared), (QStringList{"f0", "f1", "f2", "f3", "f4", "f5"})) << c.name;
    }
    // Up and back down: nothing differs from the shared array any more.
    const XArrayPtr shared = group();
    OptionList::ColumnLayoutEdit edit(0, shared);
    // move returns the new row (2), which is moved down again; the order ends as it was read, so
    // no row counts as changed.
    edit.move(edit.move(3, OptionList::Move::Up), OptionList::Move::Down);
    EXPECT_TRUE(edit.changedRows().isEmpty());
    // Stored places with gaps are numbered by row: those rows count as changed, so Apply repairs them.
    const XArrayPtr gaps = group();
    gaps->setValue(2, kColIdx, qint64(7));
    gaps->setValue(4, kColIdx, qint64(9));
    EXPECT_EQ(OptionList::ColumnLayoutEdit(0, gaps).changedRows(), (QList<int>{2, 4}));
    // A group of one column cannot move at all.
    OptionList::ColumnLayoutEdit single(0, std::make_shared<XArray>(1, kColumnSettingsColumns));
    EXPECT_FALSE(single.canMoveTowardsFront(0));
    EXPECT_FALSE(single.canMoveTowardsEnd(0));
}

// The valid range is 0..20000 whole twips. Text may carry blanks, group commas, full-width digits,
// an exponent or a zero fraction, but "1e5" (100000) is out of range and "12.5" is not whole.
TEST(OptionListData, WidthsAreWholeTwipsInRange) {
    const struct {
        QVariant typed;
        bool ok;
        qint64 width;
    } cases[] = {{QStringLiteral("800"), true, 800},
                 {QStringLiteral(" 1200 "), true, 1200},
                 {0, true, 0},
                 {20000, true, 20000},
                 {QStringLiteral(""), false, 0},
                 {QStringLiteral("abc"), false, 0},
                 {QStringLiteral("12.5"), false, 0},
                 // Read as every count box reads its text.
                 {QStringLiteral("1e3"), true, 1000},
                 {QStringLiteral("1,000"), true, 1000},
                 {QStringLiteral("1200.0"), true, 1200},
                 {QStringLiteral("１，２００"), true, 1200},
                 {QStringLiteral("1e5"), false, 0},
                 {QStringLiteral("inf"), false, 0},
                 {-1, false, 0},
                 {20001, false, 0},
                 {QStringLiteral("99999999999"), false, 0}};
    for (const auto& c : cases) {
        qint64 width = -7;
        EXPECT_EQ(OptionList::parseWidth(c.typed, width), c.ok) << c.typed.toString().toStdString();
        if (c.ok) {
            EXPECT_EQ(width, c.width);
        }
    }
}

TEST_F(OptionListTest, FourthColumnMovedToTheFrontIsAppliedToTheFileTheArrayAndTheOpenList) {
    showStampWindow();
    ASSERT_NE(stampWindow(), nullptr);
    // In the catalogue the fourth stamp column is publish_date and the first is stamp_id.
    const QString fourth = gxListColsStamp->value(3, kColDataField).toString();
    ASSERT_EQ(fourth, QStringLiteral("publish_date"));
    const QStringList before = stored(0);

    frmOptionList dlg;
    open(dlg, 0, gxListColsStamp);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("自定义 - 邮品列表"));
    EXPECT_EQ(dlg.tdgList->rowCount(), gxListColsStamp->rowCount());
    // The list opens on row 0, so MoveFirst is off and MoveLast on; Apply is off because nothing
    // has changed yet.
    EXPECT_FALSE(tool(dlg, "miApply"));
    EXPECT_FALSE(tool(dlg, "miMoveFirst"));
    EXPECT_TRUE(tool(dlg, "miMoveLast"));

    dlg.tdgList->setCurrentRow(3);
    EXPECT_TRUE(tool(dlg, "miMoveFirst"));
    // After the move the column stays current at row 0, where Up is off, and Apply comes on.
    dlg.toolClick(QStringLiteral("miMoveFirst"));
    EXPECT_EQ(dlg.tdgList->currentRow(), 0);
    EXPECT_EQ(dlg.tdgList->cellValue(0, QStringLiteral("col_data_field")).toString(), fourth);
    EXPECT_TRUE(tool(dlg, "miApply"));
    EXPECT_FALSE(tool(dlg, "miMoveUp"));
    // Nothing reaches the file or the shared array before Apply.
    EXPECT_EQ(stored(0), before);
    EXPECT_EQ(gxListColsStamp->value(0, kColDataField).toString(), QStringLiteral("stamp_id"));

    // Apply writes the changed rows and then turns itself off.
    dlg.toolClick(QStringLiteral("miApply"));
    EXPECT_FALSE(tool(dlg, "miApply"));
    // The places in the file now run 0..n-1, with the moved column first and the old first column
    // second.
    const db::Recordset rs = gConn().query(
        QStringLiteral("SELECT col_idx,col_data_field FROM tColumnSettings WHERE group_id=0 ORDER BY col_idx"));
    ASSERT_EQ(rs.rowCount(), gxListColsStamp->rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        EXPECT_EQ(rs.value(r, 0).toLongLong(), r);
    EXPECT_EQ(rs.text(0, 1), fourth);
    EXPECT_EQ(rs.text(1, 1), QStringLiteral("stamp_id"));
    EXPECT_EQ(gxListColsStamp->value(0, kColDataField).toString(), fourth);
    EXPECT_TRUE(placesRunFromZero(*gxListColsStamp));
    // The open stamp list rebuilt its grid columns through the refresher.
    EXPECT_EQ(stampWindow()->mixList->tdgList->gridColumn(0).dataField, fourth);
    EXPECT_EQ(stampWindow()->mixList->tdgList->gridColumn(1).dataField, QStringLiteral("stamp_id"));
    // The columns load again from the file in the new order.
    XArray reloaded;
    loadGroupInto(0, reloaded);
    EXPECT_EQ(reloaded.value(0, kColDataField).toString(), fourth);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(OptionListTest, CaptionWithAnApostropheIsStoredAsTypedAndOkAppliesThePendingEdit) {
    frmOptionList dlg;
    open(dlg, 10, gxListColsContact);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("自定义 - 联系人列表"));
    const QString field = gxListColsContact->value(1, kColDataField).toString();
    // The caption holds quotes and SQL text. It must be stored byte for byte, and tUser must still
    // have rows afterwards.
    const QString caption = QStringLiteral("O'Brien's 名字'); DROP TABLE tUser; --");
    type(dlg, 1, kColCaption, caption);
    EXPECT_TRUE(tool(dlg, "miApply"));
    // Visibility and alignment are edited after the caption; OK writes all three pending edits and
    // accepts the dialog.
    type(dlg, 1, kColVisible, int(Qt::Unchecked), Qt::CheckStateRole);
    type(dlg, 1, kColAlignment, 2);
    dlg.toolClick(QStringLiteral("miOk"));
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));

    const db::Recordset rs = gConn().query(
        QStringLiteral("SELECT col_caption,col_visible,col_alignment FROM tColumnSettings WHERE group_id=10 AND "
                       "col_data_field=?"),
        {field});
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0, 0), caption);
    // An unchecked box is stored as 0; the alignment is stored as the number typed.
    EXPECT_EQ(rs.value(0, 1).toInt(), 0);
    EXPECT_EQ(rs.value(0, 2).toInt(), 2);
    EXPECT_EQ(gConn().query(QStringLiteral("SELECT COUNT(*) FROM tUser")).value(0, 0).toInt() > 0, true);
    XArray reloaded;
    loadGroupInto(10, reloaded);
    EXPECT_EQ(reloaded.value(1, kColCaption).toString(), caption);
    EXPECT_EQ(gxListColsContact->value(1, kColCaption).toString(), caption);
}

TEST_F(OptionListTest, CancelAndTheCloseBoxWriteNothing) {
    const QStringList before = stored(0);
    // A copy of the shared array, compared after each pass.
    const XArray arrayBefore = *gxListColsStamp;
    // The same edits are closed once by the Cancel tool and once by the window's close box; both
    // must reject and leave the file and the shared array as they were.
    for (const bool closeBox : {false, true}) {
        frmOptionList dlg;
        open(dlg, 0, gxListColsStamp);
        dlg.tdgList->setCurrentRow(4);
        dlg.toolClick(QStringLiteral("miMoveLast"));
        type(dlg, 0, kColCaption, QStringLiteral("改了"));
        type(dlg, 0, kColWidth, qint64(4321));
        if (closeBox) {
            dlg.show();
            dlg.close();
        } else {
            dlg.toolClick(QStringLiteral("miCancel"));
        }
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_EQ(stored(0), before);
        EXPECT_TRUE(*gxListColsStamp == arrayBefore);
    }
}

TEST_F(OptionListTest, AFailingUpdateWritesNoRowAndIsShown) {
    showStampWindow();
    const QStringList before = stored(0);
    const XArray arrayBefore = *gxListColsStamp;
    // The third of the four rows the move changes is refused by the file.
    gConn().execute(QStringLiteral("CREATE TEMP TRIGGER refuseColumn BEFORE UPDATE ON tColumnSettings "
                                   "WHEN NEW.col_data_field='stamp_name' BEGIN SELECT RAISE(ABORT,'refused'); END"));
    frmOptionList dlg;
    open(dlg, 0, gxListColsStamp);
    dlg.tdgList->setCurrentRow(3);
    dlg.toolClick(QStringLiteral("miMoveFirst"));
    // Moving row 3 to the front changes the places of rows 0..3, so four rows are changed.
    ASSERT_EQ(dlg.edit()->changedRows().size(), 4);
    dlg.toolClick(QStringLiteral("miOk"));

    // When the write fails, OK does not accept, and exactly one system-error box shows the
    // trigger's message.
    EXPECT_NE(dlg.result(), int(QDialog::Accepted));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].sysError);
    EXPECT_TRUE(boxes.shown[0].text.contains(QLatin1String("refused"))) << boxes.lastText().toStdString();
    // No row was written, and neither the shared array nor the open list moved: the four writes go
    // in together or not at all.
    EXPECT_EQ(stored(0), before);
    EXPECT_TRUE(*gxListColsStamp == arrayBefore);
    EXPECT_EQ(stampWindow()->mixList->tdgList->gridColumn(0).dataField, QStringLiteral("stamp_id"));
    // The edit stays pending, so Apply is still on for another try.
    EXPECT_TRUE(tool(dlg, "miApply"));

    // Once the file takes it, the same Apply writes all four rows.
    gConn().execute(QStringLiteral("DROP TRIGGER refuseColumn"));
    // With the trigger gone, the same pending edit is written in full.
    dlg.toolClick(QStringLiteral("miApply"));
    EXPECT_FALSE(tool(dlg, "miApply"));
    EXPECT_EQ(stored(0).first().section(QLatin1Char(':'), 1, 1), QStringLiteral("publish_date"));
    EXPECT_EQ(stampWindow()->mixList->tdgList->gridColumn(0).dataField, QStringLiteral("publish_date"));
}

TEST_F(OptionListTest, PlacesAreNotTypedAndBadWidthsAreRefusedInTheCell) {
    frmOptionList dlg;
    open(dlg, 0, gxListColsStamp);
    QAbstractItemModel* model = dlg.tdgList->model();
    // The place column can be neither edited nor set; places change only through the move tools.
    EXPECT_FALSE(model->flags(model->index(2, kColIdx)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(2, kColIdx), 0, Qt::EditRole));
    EXPECT_TRUE(model->flags(model->index(2, kColWidth)) & Qt::ItemIsEditable);

    // The width delegate is driven directly, as the grid would drive it: create an editor, fill
    // it, and hand it back to the model.
    QAbstractItemDelegate* delegate = dlg.tdgList->itemDelegateForColumn(kColWidth);
    const QModelIndex cell = model->index(2, kColWidth);
    // This is the width before; each refused text must leave it unchanged.
    const QVariant width = cell.data(Qt::EditRole);
    for (const char* typed : {"abc", "50000", "-5", "1e5", ""}) {
        boxes.shown.clear();
        QWidget* editor = delegate->createEditor(dlg.tdgList->viewport(), QStyleOptionViewItem(), cell);
        static_cast<QLineEdit*>(editor)->setText(QString::fromLatin1(typed));
        delegate->setModelData(editor, model, cell);
        delete editor;
        EXPECT_EQ(cell.data(Qt::EditRole), width) << typed;
        // Refused with a word, never dropped without one; an emptied cell is no width typed.
        if (*typed) {
            // The refusal box arrives later than setModelData returns, so the test waits for it
            // and compares its text with widthRefusedText for what was typed.
            ASSERT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << typed;
            EXPECT_EQ(boxes.lastText(), OptionList::widthRefusedText(QString::fromLatin1(typed)));
        } else {
            // For the empty text, pending events are run out before checking that no box came.
            settleTurns();
            EXPECT_TRUE(boxes.shown.isEmpty());
        }
    }
    // "1e5" typed or pasted stays in the editor to be mended: Enter says why and keeps it.
    {
        boxes.shown.clear();
        QWidget* editor = delegate->createEditor(dlg.tdgList->viewport(), QStyleOptionViewItem(), cell);
        auto* line = static_cast<QLineEdit*>(editor);
        // Each character goes in as a key press carrying only text, so the editor's own input
        // handling decides what it keeps; all three characters are kept.
        for (const QChar c : QStringLiteral("1e5")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
        }
        EXPECT_EQ(line->text(), QStringLiteral("1e5"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The delegate's filter consumes Enter on a refused text, shows why, and leaves the text
        // in the editor to be mended.
        EXPECT_TRUE(delegate->eventFilter(line, &enter));
        ASSERT_TRUE(until([&] { return !boxes.shown.isEmpty(); }));
        EXPECT_EQ(boxes.lastText(), OptionList::widthRefusedText(QStringLiteral("1e5")));
        EXPECT_EQ(line->text(), QStringLiteral("1e5"));
        delete editor;
    }
    // None of the refused texts became a pending edit.
    EXPECT_FALSE(tool(dlg, "miApply"));
    // Typed by key, ASCII or full-width from an input method: the box takes what the cell keeps.
    for (const QString& typed : {QStringLiteral("1777"), QStringLiteral("１７７８")}) {
        QWidget* editor = delegate->createEditor(dlg.tdgList->viewport(), QStyleOptionViewItem(), cell);
        auto* line = static_cast<QLineEdit*>(editor);
        line->setFocus();
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(line, &press);
        }
        EXPECT_EQ(line->text(), typed);
        delegate->setModelData(editor, model, cell);
        delete editor;
    }
    EXPECT_EQ(cell.data(Qt::EditRole).toLongLong(), 1778);
    EXPECT_TRUE(tool(dlg, "miApply"));

    // The alignment cells store the number.
    type(dlg, 2, kColAlignment, 1);
    EXPECT_EQ(dlg.edit()->working()->value(2, kColAlignment).toInt(), 1);
}

TEST_F(OptionListTest, TheMenuToolsOpenTheEditors) {
    const struct {
        const char* key;
        const char* caption;
    } tools[] = {{"miOptionListStamp", "自定义 - 邮品列表"},
                 {"miOptionListHistory", "自定义 - 邮品收藏历史列表"},
                 {"miOptionListQuotation", "自定义 - 邮品行情列表"},
                 {"miOptionListContact", "自定义 - 联系人列表"}};
    for (const auto& t : tools) {
        QString seen;
        // The menu tool opens a modal dialog that runs its own event loop; this zero-delay timer
        // fires inside that loop, reads the title and cancels the dialog, so dispatch can return.
        QTimer::singleShot(0, [&seen] {
            if (auto* dlg = qobject_cast<frmOptionList*>(QApplication::activeModalWidget())) {
                seen = dlg->windowTitle();
                dlg->toolClick(QStringLiteral("miCancel"));
            }
        });
        // dispatch answers true for a tool key it handled.
        EXPECT_TRUE(main->dispatch(QString::fromLatin1(t.key)));
        EXPECT_EQ(seen, QString::fromUtf8(t.caption));
    }
    QString seen;
    // The style dialog is checked the same way, closed with reject.
    QTimer::singleShot(0, [&seen] {
        if (auto* dlg = qobject_cast<frmOptionStyle*>(QApplication::activeModalWidget())) {
            seen = dlg->windowTitle();
            dlg->reject();
        }
    });
    EXPECT_TRUE(main->dispatch(QStringLiteral("miToolOptionStyle")));
    EXPECT_EQ(seen, QStringLiteral("界面风格设置"));
}

// The move tools answer Ctrl+Up, Ctrl+Down, Ctrl+Home and Ctrl+End in the list, as their tooltips
// say; the moved column stays the current one.
TEST_F(OptionListTest, TheMoveKeysMoveTheCurrentColumn) {
    frmOptionList dlg;
    open(dlg, 0, gxListColsStamp);
    dlg.show();
    // The dialog must be the active window with the focus in the list, or the Ctrl key clicks
    // would not reach the list.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    const QString fourth = gxListColsStamp->value(3, kColDataField).toString();
    const int last = dlg.tdgList->rowCount() - 1;
    dlg.tdgList->setFocus();
    dlg.tdgList->setCurrentRow(3);
    // Each step starts where the previous one left the fourth column: up to 2, down to 3, first to
    // 0, then last.
    const struct {
        const char* tool;
        const char* tip;
        Qt::Key key;
        int row;
    } steps[] = {
        {"miMoveUp", "上移 (Ctrl+Up)", Qt::Key_Up, 2},
        {"miMoveDown", "下移 (Ctrl+Down)", Qt::Key_Down, 3},
        {"miMoveFirst", "移至最前 (Ctrl+Home)", Qt::Key_Home, 0},
        {"miMoveLast", "移至最后 (Ctrl+End)", Qt::Key_End, last},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(dlg.abMain->toolActions(QString::fromLatin1(s.tool)).at(0)->toolTip(), QString::fromUtf8(s.tip));
        ASSERT_EQ(QApplication::focusWidget(), dlg.tdgList) << s.tool;
        QTest::keyClick(QApplication::focusWidget(), s.key, Qt::ControlModifier);
        EXPECT_EQ(dlg.tdgList->currentRow(), s.row) << s.tool;
        // The same field sits at the new current row after every key, which shows that the current
        // column itself moved.
        EXPECT_EQ(dlg.tdgList->cellValue(s.row, QStringLiteral("col_data_field")).toString(), fourth) << s.tool;
    }
    EXPECT_TRUE(tool(dlg, "miApply"));
}

// The hint over the list reads as the program has always put it; the keys of the moves and of
// editing are named in its tooltip.
TEST_F(OptionListTest, TheHintReadsAsQuotedAndItsTooltipNamesTheKeys) {
    frmOptionList dlg;
    open(dlg, 0, gxListColsStamp);
    // The hint is found by its object name, "Label1".
    auto* hint = dlg.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("提示：使用上方按钮调整各列显示的顺序；其他项目在下方表格里直接修改。"));
    // Each key name must appear somewhere in the tooltip text.
    for (const char* key : {"Ctrl+↑", "Ctrl+↓", "Ctrl+Home", "Ctrl+End", "F2"})
        EXPECT_TRUE(hint->toolTip().contains(QString::fromUtf8(key))) << key;
}

// Two copies of the program on one data file: Apply writes only the settings typed here, over
// what this copy read. Another copy's change of another setting of the same column stays; its
// change of the setting typed here is not written over: the standard question, 否 keeping what was
// typed with Apply still on, 是 loading what the file holds into the editor and the open list.
TEST_F(OptionListTest, ApplyWritesOnlyOverWhatItRead) {
    // A second connection on the same file plays the other copy of the program.
    db::Connection other;
    other.open(gConn().path(), db::currentFormatPassword());
    // Reads one setting of the column straight from the file, so the checks see what was stored
    // rather than what the editor shows.
    auto setting = [](const char* column, const QString& field) {
        return gConn()
            .scalar(QStringLiteral("SELECT %1 FROM tColumnSettings WHERE group_id=10 AND col_data_field=?")
                        .arg(QString::fromLatin1(column)),
                    {field})
            .toString();
    };
    const QString field = gxListColsContact->value(1, kColDataField).toString();
    {
        SCOPED_TRACE("another setting of the column");
        frmOptionList dlg;
        open(dlg, 10, gxListColsContact);
        // The other copy changes the width after this dialog has read the row; this dialog then
        // changes only the caption.
        other.execute(
            QStringLiteral("UPDATE tColumnSettings SET col_width=1777 WHERE group_id=10 AND col_data_field=?"),
            {field});
        type(dlg, 1, kColCaption, QStringLiteral("这里的标题"));
        dlg.toolClick(QStringLiteral("miApply"));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        // The caption typed here is written, and the other copy's width of 1777 is kept.
        EXPECT_EQ(setting("col_caption", field), QStringLiteral("这里的标题"));
        EXPECT_EQ(setting("col_width", field), QStringLiteral("1777"));
    }
    {
        SCOPED_TRACE("the same setting");
        frmOptionList dlg;
        open(dlg, 10, gxListColsContact);
        // This time the other copy changes the caption itself after the dialog has read it.
        other.execute(QStringLiteral("UPDATE tColumnSettings SET col_caption='那里的标题' WHERE group_id=10 AND "
                                     "col_data_field=?"),
                      {field});
        type(dlg, 1, kColCaption, QStringLiteral("又一个标题"));
        // Answering No leaves the file with the other copy's caption and the editor with the typed
        // one, and Apply stays on.
        boxes.answer(Msg::Answer::No);
        dlg.toolClick(QStringLiteral("miApply"));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("此记录已被本程序的另一个副本修改，未保存。是否载入已保存的记录？"));
        EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::YesNoDefaultNo);
        EXPECT_EQ(setting("col_caption", field), QStringLiteral("那里的标题"));
        EXPECT_EQ(dlg.tdgList->cellValue(1, QStringLiteral("col_caption")).toString(), QStringLiteral("又一个标题"));
        EXPECT_TRUE(tool(dlg, "miApply"));
        // Answering Yes loads the stored caption into the editor, the shared array and the open
        // list, which leaves nothing to apply.
        boxes.answer(Msg::Answer::Yes);
        dlg.toolClick(QStringLiteral("miApply"));
        EXPECT_EQ(setting("col_caption", field), QStringLiteral("那里的标题"));
        EXPECT_EQ(dlg.tdgList->cellValue(1, QStringLiteral("col_caption")).toString(), QStringLiteral("那里的标题"));
        EXPECT_EQ(gxListColsContact->value(1, kColCaption).toString(), QStringLiteral("那里的标题"));
        EXPECT_FALSE(tool(dlg, "miApply"));
        // Typed again over what the editor now shows: written.
        boxes.shown.clear();
        // The caption is typed over the freshly loaded one, which now matches the file, so the
        // write goes through without a question.
        type(dlg, 1, kColCaption, QStringLiteral("又一个标题"));
        dlg.toolClick(QStringLiteral("miApply"));
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        EXPECT_EQ(setting("col_caption", field), QStringLiteral("又一个标题"));
    }
}
