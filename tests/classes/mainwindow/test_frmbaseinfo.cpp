// The reference-list dialog with its row editor and row mover, driven as a user would: opened from
// the main window's menu, tools clicked, modal editors answered.
#include "app/core/clslangchs.h"
#include "app/core/failurekinds.h"
#include "app/core/globals.h"
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "classes/core/modbaseinfo.h"
#include "classes/frmbaseinfo.h"
#include "classes/frmbaseinfoitem.h"
#include "classes/frmbaseinfomove.h"
#include "shell/frmmain.h"
#include "tests/classes/classtestsupport.h"
#include "tests/until.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace classtest;

namespace {

// Table name given to open() and to the modBaseInfo helpers in most tests; the expectations assume
// its starting rows carry codes 1 to 4 in that order, as the shipped-row test checks.
const QString kMoney = QStringLiteral("tMoneyClass");

// Runs f on the modal dialog of type T that the next call opens, and makes sure it closes.
template <class T> void onModal(std::function<void(T*)> f, bool* ran = nullptr) {
    // Queued with a zero delay so it runs only once the triggering call has entered its modal
    // loop; the dialog does not exist yet when onModal is called, so onModal must be called before
    // the tool click or trigger that opens it.
    QTimer::singleShot(0, [f, ran] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // A modal widget of another type counts as not opened, since qobject_cast then yields
        // null.
        if (ran) *ran = dialog != nullptr;
        if (!dialog) {
            ADD_FAILURE() << "the expected dialog did not open";
            return;
        }
        f(dialog);
        // If f left the dialog open, rejecting it ends the modal loop so the triggering call
        // returns instead of hanging the test.
        if (dialog->isVisible()) dialog->done(QDialog::Rejected);
    });
}

class BaseInfoDialog : public ClassData {
protected:
    // Assigning a new dialog destroys any earlier one; show() rather than exec() keeps control
    // with the test, and setTableName must come before show so the list is loaded for the table.
    void open(const QString& table, bool isSelect = false, QWidget* target = nullptr) {
        dlg = std::make_unique<frmBaseInfo>();
        dlg->setTableName(table, isSelect, target);
        dlg->show();
    }
    // The list's current row by code.
    void choose(qint64 code) {
        // Scans the rows for a matching class_code; with no match it records a failure but the
        // test goes on with the current row unchanged.
        for (int r = 0; r < dlg->tdgList->rowCount(); ++r)
            if (dlg->tdgList->cellValue(r, QStringLiteral("class_code")).toLongLong() == code) {
                dlg->tdgList->setCurrentRow(r);
                return;
            }
        ADD_FAILURE() << "no row " << code;
    }
    // Codes in display order, compared after inserts, moves and deletes to check where rows
    // landed.
    QList<qint64> shownOrder() const {
        QList<qint64> codes;
        for (int r = 0; r < dlg->tdgList->rowCount(); ++r)
            codes << dlg->tdgList->cellValue(r, QStringLiteral("class_code")).toLongLong();
        return codes;
    }
    bool enabled(const char* key) const { return dlg->abMain->toolEnabled(QString::fromUtf8(key)); }

    // Scripted message service: tests read shown for the boxes raised and queue answers; lambdas
    // that capture nothing reach the same object through Msg::service().
    ScriptedMessages boxes;
    std::unique_ptr<frmBaseInfo> dlg;
};

} // namespace

TEST_F(BaseInfoDialog, EachListOpensFromTheMainMenuWithItsCaption) {
    frmMain main;
    const struct {
        const char* key;
        const char* caption;
        int rows;
    } lists[] = {{"miBaseInfoStampUnit", "基础资料维护 - 数量单位", 7},
                 {"miBaseInfoStampType", "基础资料维护 - 品种", 11},
                 {"miBaseInfoTheme", "基础资料维护 - 题材/专题", 12},
                 {"miBaseInfoMoney", "基础资料维护 - 货币种类", 4}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.key);
        const QString key = QString::fromUtf8(l.key);
        QAction* menuItem = nullptr;
        // A key can have several actions; only the one found in the mnuBaseInfo popup is kept, so
        // the menu entry itself is what opens the list. If more than one matches, the last wins.
        for (QAction* a : main.abMain->toolActions(key))
            if (main.abMain->popupMenu(QStringLiteral("mnuBaseInfo"))->actions().contains(a)) menuItem = a;
        ASSERT_TRUE(menuItem) << "not in the menu 基础资料";
        QString caption;
        int rows = -1;
        bool ran = false;
        // Queued before the trigger: while the list is open it records caption and row count,
        // checks it is not a pick list, then leaves through the miFileExit tool.
        onModal<frmBaseInfo>(
            [&](frmBaseInfo* d) {
                caption = d->windowTitle();
                rows = d->rowCount();
                EXPECT_FALSE(d->isSelect());
                EXPECT_FALSE(d->abMain->toolEnabled(QStringLiteral("miItemSelect")));
                d->toolClick(QStringLiteral("miFileExit"));
            },
            &ran);
        // Runs the list modally; it returns only after the queued lambda has closed it.
        menuItem->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(caption, QString::fromUtf8(l.caption));
        EXPECT_EQ(rows, l.rows);
    }
    gMainWindowLoaded = false;
}

TEST_F(BaseInfoDialog, ToolsFollowTheRowCount) {
    // With the table emptied the dialog opens on no row, so CurrCode, classCode() and
    // ClassImportant() all read -1 and only New and Exit are on.
    conn().execute(QStringLiteral("DELETE FROM tMoneyClass"));
    open(kMoney);
    EXPECT_EQ(dlg->CurrCode, -1);
    EXPECT_EQ(dlg->classCode(), QStringLiteral("-1"));
    EXPECT_EQ(dlg->ClassImportant(), -1);
    EXPECT_TRUE(enabled("miItemNew"));
    EXPECT_TRUE(enabled("miFileExit"));
    for (const char* key : {"miItemInsert", "miItemMove", "miItemModify", "miItemDelete", "miItemSelect"})
        EXPECT_FALSE(enabled(key)) << key;

    // The first row, added through the editor, shows at once and brings its tools.
    onModal<frmBaseInfoItem>([](frmBaseInfoItem* e) {
        // The editor's hold-data box is off while the list has no row to take data from.
        EXPECT_FALSE(e->chkHoldData->isEnabled());
        e->txtClassName->setText(QStringLiteral("元"));
        EXPECT_TRUE(e->Save());
    });
    // The editor runs modally inside this click; when it returns the saved row is already listed
    // and current.
    dlg->toolClick(QStringLiteral("miItemNew"));
    EXPECT_EQ(dlg->rowCount(), 1);
    EXPECT_EQ(dlg->ClassName(), QStringLiteral("元"));
    EXPECT_TRUE(enabled("miItemModify"));
    EXPECT_TRUE(enabled("miItemDelete"));
    // Move stays off with a single row, and Select stays off because the list was opened to edit.
    EXPECT_FALSE(enabled("miItemMove"));
    EXPECT_FALSE(enabled("miItemSelect"));
    EXPECT_TRUE(dlg->DataChanged);
}

TEST_F(BaseInfoDialog, AListWhoseReadFailedSaysSoAndOffersNoRowTool) {
    // Another copy of the program holds the data file for its write past the wait.
    db::Connection other;
    // A second connection to the same data file with the same password, standing in as the other
    // program.
    other.open(modCommonDB::gConn().path(), db::currentFormatPassword());
    // A 50 ms wait makes the locked read fail quickly instead of blocking the test.
    modCommonDB::gConn().setBusyTimeout(50);
    const struct {
        const char* how;
        bool isSelect;
    } cases[] = {{"edit list", false}, {"pick list", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QLineEdit box;
        box.setProperty("tag", QStringLiteral("1"));
        boxes.shown.clear();
        // The exclusive lock is held only across open(), so the read done while opening fails and
        // the later RefreshList reads freely.
        other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        // In pick mode the box is the target; its tag gives the list a code to open on.
        open(kMoney, c.isSelect, c.isSelect ? &box : nullptr);
        other.execute(QStringLiteral("ROLLBACK"));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.lastText().contains(modCommon::kDataFileBusyText)) << boxes.lastText().toStdString();
        EXPECT_EQ(dlg->rowCount(), 0);
        EXPECT_EQ(dlg->tdgList->rowCount(), 0);
        // The title suffix marks the unfinished read; every row tool is off, Select included even
        // in pick mode.
        EXPECT_TRUE(dlg->windowTitle().endsWith(QStringLiteral("（读取未完成）"))) << dlg->windowTitle().toStdString();
        for (const char* key : {"miItemInsert", "miItemMove", "miItemModify", "miItemDelete", "miItemSelect"})
            EXPECT_FALSE(enabled(key)) << key;

        // Read again once the file is free, the list is the table's again.
        dlg->RefreshList(true);
        EXPECT_GT(dlg->rowCount(), 1);
        EXPECT_EQ(dlg->windowTitle(), modBaseInfo::captionFor(kMoney));
        EXPECT_TRUE(enabled("miItemModify"));
        EXPECT_EQ(enabled("miItemSelect"), c.isSelect);
        // The dialog is destroyed inside the iteration, before the box it was given as target goes
        // out of scope.
        dlg.reset();
    }
}

TEST_F(BaseInfoDialog, AShippedRowIsRefusedBeforeAnyQuestion) {
    open(kMoney);
    // Code 2 is a starting row: the delete is refused with one warning and no confirmation, the
    // order is unchanged and DataChanged stays false.
    choose(2);
    dlg->toolClick(QStringLiteral("miItemDelete"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, gLang().ERR_CANT_DELETE_SYSINFO);
    EXPECT_EQ(boxes.shown[0].icon, Msg::Icon::Warning);
    EXPECT_EQ(shownOrder(), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_FALSE(dlg->DataChanged);
}

TEST_F(BaseInfoDialog, ARowInUseIsKeptAndAFreeOneGoesAfterTheQuestion) {
    // appendRow returns the new row's code; the UPDATE below makes a stamp refer to used, so only
    // that row is in use.
    const qint32 used = modBaseInfo::appendRow(modCommonDB::gConn(), kMoney, QStringLiteral("美元"));
    const qint32 free = modBaseInfo::appendRow(modCommonDB::gConn(), kMoney, QStringLiteral("英镑"));
    conn().execute(QStringLiteral("UPDATE tStamp SET value_money_code=? WHERE stamp_id=5001"), {used});
    // Snapshot of the loaded array, which must not change until the dialog closes.
    const int arrayRows = gxMoneyClass->rowCount();
    open(kMoney);
    choose(used);
    dlg->itemDelete();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, modBaseInfo::rowInUseText(kMoney));
    // The in-use refusal keeps all six rows: the four starting ones plus the two appended.
    EXPECT_EQ(dlg->rowCount(), 6);

    boxes.shown.clear();
    choose(free);
    // This Cancel is spent on the first question, so six rows remain; the next delete removes the
    // free row, leaving five in the order 1, 2, 3, 4, used.
    boxes.answer(Msg::Answer::Cancel);
    dlg->itemDelete();
    EXPECT_EQ(boxes.lastText(), gLang().Q_ITEM_DELETE_CONFIRM);
    EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::OkCancelDefaultCancel);
    EXPECT_EQ(dlg->rowCount(), 6);
    dlg->itemDelete(); // answered OK
    EXPECT_EQ(dlg->rowCount(), 5);
    EXPECT_EQ(shownOrder(), (QList<qint64>{1, 2, 3, 4, used}));
    EXPECT_TRUE(dlg->DataChanged);
    EXPECT_TRUE(classInvariantsHold(kMoney));
    // The array is reloaded when the dialog closes.
    EXPECT_EQ(gxMoneyClass->rowCount(), arrayRows);
    dlg->close();
    // Only after close does the array match the table's five rows.
    EXPECT_EQ(gxMoneyClass->rowCount(), 5);
}

TEST_F(BaseInfoDialog, InsertPutsTheNewRowBeforeTheCurrentOneAndShowsIt) {
    open(kMoney);
    // The current row holds code 3 at index 2; the inserted row takes index 2, pushing codes 3 and
    // 4 to indexes 3 and 4.
    choose(3);
    onModal<frmBaseInfoItem>([](frmBaseInfoItem* e) {
        EXPECT_EQ(e->actionMode(), frmBaseInfoItem::ModeInsert);
        // Save-and-new is offered only for new rows, not for an insert.
        EXPECT_FALSE(e->abMain()->toolEnabled(QStringLiteral("miItemSaveNew")));
        // The apostrophe checks that a quoted name is saved and shown as typed.
        e->txtClassName->setText(QStringLiteral("Dollar's"));
        EXPECT_TRUE(e->Save());
    });
    dlg->toolClick(QStringLiteral("miItemInsert"));
    const QList<qint64> order = shownOrder();
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(order.mid(0, 2), (QList<qint64>{1, 2}));
    EXPECT_EQ(order.mid(3), (QList<qint64>{3, 4}));
    EXPECT_EQ(dlg->ClassName(), QStringLiteral("Dollar's"));
    // The list stands on the inserted row: ClassImportant() reads 3 and CurrCode is the code found
    // at index 2.
    EXPECT_EQ(dlg->ClassImportant(), 3);
    EXPECT_EQ(dlg->CurrCode, order[2]);
    EXPECT_TRUE(classInvariantsHold(kMoney));
}

TEST_F(BaseInfoDialog, ADuplicateNewNameIsRefusedWithANameMessage) {
    open(kMoney);
    // With hold-data on, the editor starts from the current row's name, which already exists, so
    // the save must be refused while the editor stays open.
    dlg->chkHoldData->setChecked(true);
    choose(2);
    bool stayed = false;
    onModal<frmBaseInfoItem>([&](frmBaseInfoItem* e) {
        // Holding the current row's data: its name, counted as changed.
        EXPECT_EQ(e->txtClassName->text(), QStringLiteral("角"));
        EXPECT_TRUE(e->nameChanged());
        EXPECT_FALSE(e->Save());
        stayed = e->isVisible();
        e->abMain()->toolActions(QStringLiteral("miItemCancel")).first()->trigger();
        EXPECT_FALSE(e->isVisible());
    });
    dlg->toolClick(QStringLiteral("miItemNew"));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.shown.size(), 1);
    // The refusal is the duplicate-name text, not the code-exists one, and no row is added.
    EXPECT_EQ(boxes.shown[0].text, modBaseInfo::duplicateNameText());
    EXPECT_NE(boxes.shown[0].text, gLang().ERR_CLASS_CODE_EXIST);
    EXPECT_EQ(dlg->rowCount(), 4);
}

TEST_F(BaseInfoDialog, SaveAndNewAndTheClosingQuestion) {
    open(kMoney);
    onModal<frmBaseInfoItem>([](frmBaseInfoItem* e) {
        e->txtClassName->setText(QStringLiteral("美元"));
        // SaveNew stores the row and keeps the editor open in new mode with an empty name; with
        // hold-data on, the name is kept and counts as changed.
        EXPECT_TRUE(e->SaveNew());
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->actionMode(), frmBaseInfoItem::ModeNew);
        EXPECT_TRUE(e->txtClassName->text().isEmpty());
        e->chkHoldData->setChecked(true);
        e->txtClassName->setText(QStringLiteral("英镑"));
        EXPECT_TRUE(e->SaveNew());
        EXPECT_EQ(e->txtClassName->text(), QStringLiteral("英镑"));
        EXPECT_TRUE(e->nameChanged());
        // Closing with a changed name asks; Cancel keeps the editor, No closes without saving.
        e->chkHoldData->setChecked(false);
        e->txtClassName->setText(QStringLiteral("日元"));
        // The lambda captures nothing, so the fixture's message service is reached through the
        // global service and cast back.
        auto* boxes = dynamic_cast<ScriptedMessages*>(&Msg::service());
        boxes->answer(Msg::Answer::Cancel);
        e->close();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(boxes->lastText(), QStringLiteral("您还未保存当前记录。确认保存吗？"));
        EXPECT_EQ(boxes->shown.last().buttons, Msg::Buttons::YesNoCancel);
        boxes->answer(Msg::Answer::No);
        e->close();
        EXPECT_FALSE(e->isVisible());
    });
    // Only 美元 and 英镑 were saved; 日元, closed with No, never reaches the table.
    dlg->toolClick(QStringLiteral("miItemNew"));
    EXPECT_EQ(childNames(kMoney, 0), (QStringList{"元", "角", "分", "旧币元", "美元", "英镑"}));
    EXPECT_TRUE(classInvariantsHold(kMoney));
}

// A rename to a name of blanks alone, or of characters that show nothing, is refused with the
// blank-name message; the row keeps its name and the editor stays open for the name to be mended.
// The row's own name, refolded, is saved.
TEST_F(BaseInfoDialog, ARenameToBlanksIsRefused) {
    open(kMoney);
    choose(3);
    onModal<frmBaseInfoItem>([](frmBaseInfoItem* e) {
        EXPECT_EQ(e->txtClassName->text(), QStringLiteral("分"));
        // The editor opens on row 3's stored name, which counts as unchanged.
        EXPECT_FALSE(e->nameChanged());
        auto* boxes = dynamic_cast<ScriptedMessages*>(&Msg::service());
        const struct {
            QString typed;
            QString said;
        } refused[] = {{QStringLiteral("   "), gLang().ERR_CLASS_NAME_NOT_BLANK},
                       {QStringLiteral("\u3000\u200B"), gLang().ERR_CLASS_NAME_NOT_BLANK}};
        for (const auto& r : refused) {
            boxes->shown.clear();
            e->txtClassName->setText(r.typed);
            EXPECT_FALSE(e->Save());
            EXPECT_TRUE(e->isVisible());
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->lastText(), r.said);
            // The refused text is left in the box as typed.
            EXPECT_EQ(e->txtClassName->text(), r.typed);
        }
        boxes->shown.clear();
        // The row's own name padded with spaces is accepted; the checks below find it stored as 分
        // and no message raised during the whole edit.
        e->txtClassName->setText(QStringLiteral(" 分 "));
        EXPECT_TRUE(e->Save());
    });
    dlg->toolClick(QStringLiteral("miItemModify"));
    EXPECT_EQ(rowOf(kMoney, 3).name, QStringLiteral("分"));
    EXPECT_EQ(rowOf(kMoney, 1).name, QStringLiteral("元"));
    EXPECT_EQ(dlg->CurrCode, 3);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(BaseInfoDialog, TheMoverOffersOnlyRealMovesAndKeepsTheRowCurrent) {
    // A fifth row gives the mover targets on both sides of row 2, which sits at index 1.
    const qint32 fifth = modBaseInfo::appendRow(modCommonDB::gConn(), kMoney, QStringLiteral("美元"));
    open(kMoney);
    choose(2);
    onModal<frmBaseInfoMove>([&](frmBaseInfoMove* m) {
        EXPECT_EQ(m->windowTitle(), QStringLiteral("移动 角"));
        EXPECT_EQ(m->cboPosition->itemText(0), QStringLiteral("所选项目的前面"));
        EXPECT_EQ(m->cboPosition->itemText(1), QStringLiteral("所选项目的后面"));
        struct Case {
            int targetRow, position;
            bool ok;
        };
        // Indexes are list rows: index 1 is the moved row itself, before index 2 or after index 0
        // leaves it where it is, so only after index 2, before index 0 and after index 3 enable
        // OK.
        const Case cases[] = {{1, 0, false}, {1, 1, false}, {2, 0, false}, {2, 1, true},
                              {0, 0, true},  {0, 1, false}, {3, 1, true}};
        for (const Case& c : cases) {
            m->tdgList->setCurrentRow(c.targetRow);
            m->cboPosition->setCurrentIndex(c.position);
            EXPECT_EQ(m->cmdOk->isEnabled(), c.ok) << c.targetRow << " " << c.position;
        }
        // Row 2 after row 4.
        EXPECT_TRUE(m->cmdOk_Click());
    });
    dlg->toolClick(QStringLiteral("miItemMove"));
    // After code 4 at index 3: the order becomes 1, 3, 4, 2, fifth, and the moved row stays
    // current.
    EXPECT_EQ(shownOrder(), (QList<qint64>{1, 3, 4, 2, fifth}));
    EXPECT_EQ(dlg->CurrCode, 2);
    EXPECT_EQ(dlg->classCode(), QStringLiteral("2"));
    EXPECT_TRUE(dlg->DataChanged);
    EXPECT_TRUE(classInvariantsHold(kMoney));
}

TEST_F(BaseInfoDialog, PickWritesNameAndCodeIntoTheBox) {
    QLineEdit box;
    // The box's tag and text give the list its starting row, code 3.
    box.setProperty("tag", QStringLiteral("3"));
    box.setText(QStringLiteral("分"));
    open(kMoney, true, &box);
    EXPECT_EQ(dlg->CurrCode, 3);
    EXPECT_EQ(dlg->classCode(), QStringLiteral("3")); // opens on the box's value
    EXPECT_TRUE(enabled("miItemSelect"));
    choose(4);
    dlg->toolClick(QStringLiteral("miItemSelect"));
    // Picking writes the row's name into the box's text and its code into the tag, then accepts
    // the dialog.
    EXPECT_EQ(box.text(), QStringLiteral("旧币元"));
    EXPECT_EQ(box.property("tag").toString(), QStringLiteral("4"));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // In edit mode a double click picks nothing.
    open(kMoney, false, nullptr);
    dlg->itemSelect();
    EXPECT_TRUE(dlg->isVisible());
}

// After a delete the list stands on the deleted row's neighbour: the row after it, or the one
// before it when it was the last.
TEST_F(BaseInfoDialog, AfterADeleteItsNeighbourIsCurrent) {
    // Seven rows: 1 to 4 then dollar, pound and yen; the cases run in order, the second on the
    // list the first left.
    const qint32 dollar = modBaseInfo::appendRow(modCommonDB::gConn(), kMoney, QStringLiteral("美元"));
    const qint32 pound = modBaseInfo::appendRow(modCommonDB::gConn(), kMoney, QStringLiteral("英镑"));
    const qint32 yen = modBaseInfo::appendRow(modCommonDB::gConn(), kMoney, QStringLiteral("日元"));
    open(kMoney);
    const struct {
        qint32 deleted;
        qint32 current;
    } cases[] = {{pound, yen}, {yen, dollar}};
    for (const auto& c : cases) {
        choose(c.deleted);
        dlg->itemDelete();
        EXPECT_FALSE(shownOrder().contains(c.deleted));
        EXPECT_EQ(dlg->CurrCode, c.current);
        // Both the dialog's CurrCode and the grid's own current row must point at the neighbour.
        EXPECT_EQ(dlg->tdgList->cellValue(dlg->tdgList->currentRow(), QStringLiteral("class_code")).toLongLong(),
                  c.current);
    }
}

// The one-box editor saves on Enter.
TEST_F(BaseInfoDialog, EnterInTheEditorSaves) {
    open(kMoney);
    onModal<frmBaseInfoItem>([](frmBaseInfoItem* e) {
        e->txtClassName->setText(QStringLiteral("美元"));
        // Return in the name box saves and closes the editor, so the list gains 美元.
        QTest::keyClick(e->txtClassName, Qt::Key_Return);
        EXPECT_FALSE(e->isVisible());
    });
    dlg->toolClick(QStringLiteral("miItemNew"));
    EXPECT_EQ(childNames(kMoney, 0), (QStringList{"元", "角", "分", "旧币元", "美元"}));
}

// Enter on a row of a pick list (币种, 品种, ...) picks it, as 选择 does; in a list opened to edit,
// where nothing is picked, Enter opens the row's editor.
TEST_F(BaseInfoDialog, EnterPicksInAPickListAndChangesInAnEditList) {
    for (const QString& table : {kMoney, QStringLiteral("tTypeClass")}) {
        SCOPED_TRACE(table.toStdString());
        QLineEdit box;
        open(table, true, &box);
        ASSERT_GE(dlg->tdgList->rowCount(), 2);
        dlg->tdgList->setCurrentRow(1);
        // Focus on the grid so the Return key below goes to it, not to another widget.
        dlg->tdgList->setFocus();
        const QString name = dlg->ClassName();
        bool editorOpened = false;
        // A plain watcher instead of onModal, since no editor is expected and onModal would report
        // a failure when none opens; any editor that appears is rejected and flagged.
        QTimer::singleShot(0, [&editorOpened] {
            if (auto* e = qobject_cast<frmBaseInfoItem*>(QApplication::activeModalWidget())) {
                editorOpened = true;
                e->reject();
            }
        });
        QTest::keyClick(dlg->tdgList, Qt::Key_Return);
        // until waits for the pick to accept the dialog; settleTurns then lets the queued watcher
        // run.
        EXPECT_TRUE(until([&] { return dlg->result() == QDialog::Accepted; })) << "the row is picked";
        settleTurns(); // the look for an editor, due at the next turn
        EXPECT_FALSE(editorOpened);
        EXPECT_EQ(box.text(), name);
    }
    open(kMoney, false, nullptr);
    dlg->tdgList->setCurrentRow(1);
    bool editorOpened = false;
    onModal<frmBaseInfoItem>([&](frmBaseInfoItem* e) {
        editorOpened = true;
        e->reject();
    });
    // In the edit list Return opens the row's editor, and the list stays open after it is
    // rejected.
    QTest::keyClick(dlg->tdgList, Qt::Key_Return);
    EXPECT_TRUE(editorOpened);
    EXPECT_TRUE(dlg->isVisible());
}
