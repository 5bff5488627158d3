// The contact dialog over a contact window as its host, on a real data file: new, copy and change
// with the host's list following, a failed save that keeps the dialog and the input, the close
// question, save-and-new, the picture, and the window's item tools.
#include "app/db/modcommondb.h"
#include "tests/browsedialogfixture.h"
#include "tests/contacts/contactbook.h"

#include "app/core/clslangchs.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "contacts/core/contactitemdata.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactitem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

using namespace contactTest;
using modCommonDB::gConn;

namespace {

// Fixture for the contact dialog (frmContactItem) opened over a contact window (frmContact), on
// the contact book's data file. The base supplies what every test here relies on: choose, standOn,
// open and click, the scripted message boxes in boxes, and the host and dialog members.
class ContactDialog : public BrowseDialogFixture<ContactBook, frmContact, frmContactItem> {
protected:
    // "contact_id" goes to the base as the key column. currentHostContact below hands back the
    // base's currentHostKey, which the tests compare with ids written as text, such as "100006".
    ContactDialog() : BrowseDialogFixture("contact_id") {}
    // Finds a QLineEdit by object name inside the dialog's item pane. A missing name, or a widget
    // of another type, records a non-fatal failure that names it and returns null, so type only
    // works on names that exist as line edits.
    QLineEdit* box(const char* name) {
        auto* w = dialog->mixItem->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Uses setText rather than keystrokes, so no key events reach the box; Qt still emits
    // textChanged, which is what the change checks see.
    void type(const char* name, const QString& text) { box(name)->setText(text); }
    // Runs a scalar query on the shared connection and reads it as qint64. params bind to the ?
    // placeholders in order.
    static qint64 count(const QString& sql, const QVariantList& params = {}) {
        return gConn().scalar(sql, params).toLongLong();
    }
    QString currentHostContact() { return currentHostKey(); }
};

} // namespace

// Node "G_3" puts the new contact in class "3". The padded name "  钱七  " is stored as "钱七", and
// the first free id on the test file is 100006.
TEST_F(ContactDialog, ANewContactStartsInTheNavigatorsClassAndIsStoredTrimmed) {
    choose("G_3");
    open(frmContactItem::kModeNew);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("联系人 - 新建"));
    EXPECT_FALSE(dialog->chkHoldData->isChecked());
    EXPECT_TRUE(dialog->chkHoldData->isEnabled());
    EXPECT_EQ(dialog->mixItem->classCode(), QStringLiteral("3"));
    EXPECT_EQ(dialog->mixItem->ClassName(), QStringLiteral("外地邮友"));
    EXPECT_FALSE(dialog->mixItem->readOnly());
    EXPECT_TRUE(dialog->abMain()->toolEnabled(QStringLiteral("miPicImport")));
    EXPECT_FALSE(dialog->abMain()->toolEnabled(QStringLiteral("miPicDelete")));

    type("txtContactName", QStringLiteral("  钱七  "));
    type("txtTel", QStringLiteral("021-5555"));
    // Ticking the first post-address box is stored as postAddressIndex "0".
    dialog->mixItem->chkPostAddressIndex[0]->setChecked(true);
    click("miItemSave");
    // If a box did appear, its text is printed with the failure.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->mixItem->IDCurr, 100006);
    const auto c = contactItem::loadContact(modCommonDB::gConn(), 100006);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->contactName, QStringLiteral("钱七"));
    EXPECT_EQ(c->tel, QStringLiteral("021-5555"));
    // cboSex was never touched, so "1" is the sex a new contact starts with.
    EXPECT_EQ(c->sex, QStringLiteral("1"));
    EXPECT_EQ(c->postAddressIndex, QStringLiteral("0"));
    // created_by is bound to the current user's id, so the row counts only if this user created
    // it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100006 AND created_by=?"),
                    {gAppInfo().UserId}),
              1);
    // The host's list stands on the new contact.
    EXPECT_EQ(host->mixItem->IDCurr, 100006);
    EXPECT_EQ(currentHostContact(), QStringLiteral("100006"));
    // G_3 holds two contacts on the test file, so the new one makes 3.
    EXPECT_EQ(host->mixList->RecordCount(), 3);
}

// ItemChanged() with no name compares the whole pane with what was loaded; with a name it looks at
// that box only. Each change below is undone before the next one is tried, so every true result
// comes from one control.
TEST_F(ContactDialog, AChangeCountsTheBoxesTheSexAndTheClass) {
    choose("G_3");
    standOn(100002);
    open(frmContactItem::kModeModify);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("联系人 - 修改"));
    // In modify mode, save-and-new and the hold-data box are both off.
    EXPECT_FALSE(dialog->abMain()->toolEnabled(QStringLiteral("miItemSaveNew")));
    EXPECT_FALSE(dialog->chkHoldData->isEnabled());
    ContactItemTab* pane = dialog->mixItem;
    EXPECT_FALSE(pane->ItemChanged());
    pane->cboSex->setCurrentIndex(1);
    EXPECT_FALSE(pane->ItemChanged(QStringLiteral("txtTel")));
    EXPECT_TRUE(pane->ItemChanged(QStringLiteral("cboSex")));
    pane->cboSex->setCurrentIndex(0);
    pane->setClassCode(QStringLiteral("4"), false);
    EXPECT_TRUE(pane->ItemChanged());
    pane->setClassCode(QStringLiteral("3"), false);
    // The stored birthday reads back as "1980": "19800" counts as a change and "1980" does not.
    type("txtBirthday", QStringLiteral("19800"));
    EXPECT_TRUE(pane->ItemChanged());
    type("txtBirthday", QStringLiteral("1980"));
    EXPECT_FALSE(pane->ItemChanged());
    pane->chkPostAddressIndex[0]->setChecked(true);
    // The post-address box is not part of the cboSex check, but it does count for the pane as a
    // whole.
    EXPECT_FALSE(pane->ItemChanged(QStringLiteral("cboSex")));
    EXPECT_TRUE(pane->ItemChanged());

    // Saved, the row holds the change and the list shows it.
    type("txtHobby", QStringLiteral("邮戳"));
    click("miItemSave");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto c = contactItem::loadContact(modCommonDB::gConn(), 100002);
    EXPECT_EQ(c->hobby, QStringLiteral("邮戳"));
    EXPECT_EQ(c->postAddressIndex, QStringLiteral("0"));
    // The apostrophe survives the save and the reload unchanged.
    EXPECT_EQ(c->contactName, QStringLiteral("O'Brien"));
    EXPECT_EQ(currentHostContact(), QStringLiteral("100002"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// A copy of 100001 from G_2 opens with hold-data ticked and the source's name filled in. Because
// that name already exists, saving asks Q_CONTACT_NAME_EXIST first.
TEST_F(ContactDialog, ACopyWithAPictureAsksTheDuplicateQuestionAndStoresTheSameBytes) {
    choose("G_2");
    standOn(100001);
    open(frmContactItem::kModeNewCopy);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("联系人 - 新建"));
    EXPECT_TRUE(dialog->chkHoldData->isChecked());
    EXPECT_EQ(dialog->mixItem->ContactName(), QStringLiteral("张三"));
    EXPECT_TRUE(dialog->abMain()->toolEnabled(QStringLiteral("miPicDelete")));
    // No: the dialog stays with the name box in focus' tab, nothing written.
    boxes.answer(Msg::Answer::No);
    click("miItemSave");
    EXPECT_EQ(boxes.lastText(), gLang().Q_CONTACT_NAME_EXIST);
    EXPECT_TRUE(dialog->isVisible());
    // After No, "张三" is still on exactly one row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_name='张三'")), 1);
    boxes.answer(Msg::Answer::Yes);
    click("miItemSave");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const qint64 id = dialog->mixItem->IDCurr;
    // Yes writes the copy under the next free id, 100006.
    EXPECT_EQ(id, 100006);
    const auto source = contactItem::loadContact(modCommonDB::gConn(), 100001);
    const auto copy = contactItem::loadContact(modCommonDB::gConn(), id);
    ASSERT_TRUE(copy.has_value());
    // The picture blob is copied byte for byte, together with its "png" extension.
    EXPECT_EQ(copy->pic, source->pic);
    EXPECT_FALSE(copy->pic.isEmpty());
    EXPECT_EQ(copy->picExt, QStringLiteral("png"));
    EXPECT_EQ(copy->remark, source->remark);
    EXPECT_EQ(copy->birthday, source->birthday);
    EXPECT_EQ(copy->postAddressIndex, source->postAddressIndex);
    // The orders stay with the source.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE contact_id=?"), {id}), 0);
}

TEST_F(ContactDialog, AFailedSaveKeepsTheDialogOpenWithTheInput) {
    // A temp trigger aborts every insert into tContact on this connection with the message
    // 'forced', so the save fails inside the database itself.
    gConn().execute(QStringLiteral(
        "CREATE TEMP TRIGGER forcedFailure BEFORE INSERT ON tContact BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    choose("G_3");
    open(frmContactItem::kModeNew);
    type("txtContactName", QStringLiteral("钱七"));
    type("txtMobile", QStringLiteral("13800000000"));
    const qint64 before = count(QStringLiteral("SELECT count(*) FROM tContact"));
    click("miItemSave");
    // Exactly one box appears. It is flagged as a system error and carries the database's message.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().sysError);
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("forced")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->mixItem->ContactName(), QStringLiteral("钱七"));
    EXPECT_EQ(dialog->mixItem->boxText(QStringLiteral("mobile")), QStringLiteral("13800000000"));
    // The pane stays in New mode, so the next save is again an insert and not an update.
    EXPECT_EQ(dialog->mixItem->ActionMode, ActionMode::New);
    // The failed insert leaves the row count where it was.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact")), before);

    // Mended, the same input saves.
    gConn().execute(QStringLiteral("DROP TRIGGER forcedFailure"));
    // Once the trigger is dropped, the same unchanged input saves, and the count is before + 1.
    click("miItemSave");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact")), before + 1);
}

TEST_F(ContactDialog, ClosingAsksAndAnswersAsTheUserSays) {
    choose("G_3");
    standOn(100002);
    open(frmContactItem::kModeModify);
    type("txtHobby", QStringLiteral("首日封"));
    // The base helper checks that closing with a change asks a question and that No closes without
    // saving; the stored hobby therefore stays empty.
    expectCloseAsksThenNoCloses();
    EXPECT_EQ(contactItem::loadContact(modCommonDB::gConn(), 100002)->hobby, QString());

    // Yes with a name of blanks: the warning, and the dialog stays.
    open(frmContactItem::kModeModify);
    type("txtContactName", QStringLiteral("   "));
    // Boxes are counted from here on: the close question is the first, and the blank-name warning
    // is the second.
    boxes.shown.clear();
    boxes.answer(Msg::Answer::Yes);
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.lastText(), gLang().ERR_NAME_BLANK);
    // The refused save leaves the stored name as it was.
    EXPECT_EQ(contactItem::loadContact(modCommonDB::gConn(), 100002)->contactName, QStringLiteral("O'Brien"));

    // Yes saves and closes.
    type("txtContactName", QStringLiteral("O'Brien"));
    type("txtHobby", QStringLiteral("首日封"));
    // Yes to the close question saves first and then closes with Accepted.
    boxes.answer(Msg::Answer::Yes);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(contactItem::loadContact(modCommonDB::gConn(), 100002)->hobby, QStringLiteral("首日封"));

    // The cancel tool: no question, nothing saved.
    open(frmContactItem::kModeModify);
    type("txtHobby", QStringLiteral("极限片"));
    const int shown = boxes.shown.size();
    // The cancel tool closes with no question: the box count is unchanged, and the hobby keeps its
    // earlier saved value.
    click("miItemCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(boxes.shown.size(), shown);
    EXPECT_EQ(contactItem::loadContact(modCommonDB::gConn(), 100002)->hobby, QStringLiteral("首日封"));
}

// With hold-data ticked, save-and-new stays open in New mode and keeps the values. Unticked, it
// clears them but keeps the class.
TEST_F(ContactDialog, SaveAndNewKeepsTheDataOnlyWhenTicked) {
    choose("G_3");
    open(frmContactItem::kModeNew);
    dialog->chkHoldData->setChecked(true);
    type("txtContactName", QStringLiteral("孙八"));
    type("txtCompanyName", QStringLiteral("邮局"));
    click("miItemSaveNew");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->actionMode(), frmContactItem::kModeNew);
    EXPECT_EQ(dialog->mixItem->ActionMode, ActionMode::New);
    EXPECT_EQ(dialog->mixItem->ContactName(), QStringLiteral("孙八"));
    // The same values again: the duplicate question, Yes saves a second contact.
    boxes.answer(Msg::Answer::Yes);
    // The second save of the same name and company asks the duplicate question; Yes makes two such
    // rows, and the host lists 4.
    click("miItemSaveNew");
    EXPECT_EQ(boxes.lastText(), gLang().Q_CONTACT_NAME_EXIST);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_name='孙八' AND company_name='邮局'")),
              2);
    EXPECT_EQ(host->mixList->RecordCount(), 4);
    // Unticked, the next contact starts empty in the same class.
    dialog->chkHoldData->setChecked(false);
    type("txtContactName", QStringLiteral("周九"));
    click("miItemSaveNew");
    EXPECT_TRUE(dialog->mixItem->ContactName().isEmpty());
    EXPECT_TRUE(dialog->mixItem->boxText(QStringLiteral("company_name")).isEmpty());
    // The class box keeps "3" after the clear.
    EXPECT_EQ(dialog->mixItem->classCode(), QStringLiteral("3"));
    // After a save-and-new the close box asks again.
    boxes.shown.clear();
    boxes.answer(Msg::Answer::No);
    dialog->close();
    // Only the close question shows. With No, nothing more is written.
    EXPECT_EQ(boxes.shown.size(), 1);
    // Class 3 holds 5 rows: the two original ones, two of 孙八 and one of 周九.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_class_code=3")), 5);
}

TEST_F(ContactDialog, APictureImportedIsStoredAndRemovedAgain) {
    QTemporaryDir pics;
    const QString path = pics.filePath(QStringLiteral("a.bmp"));
    // A 30×20 blue BMP is written to a temp folder, and its raw file bytes are read back so the
    // stored blob can be compared with them exactly.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "BMP"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();

    choose("G_3");
    standOn(100002);
    open(frmContactItem::kModeModify);
    // The picture goes in through setImage with the file's path, without any file dialog.
    dialog->mixItem->setImage(QStringLiteral("new"), path);
    EXPECT_TRUE(dialog->abMain()->toolEnabled(QStringLiteral("miPicDelete")));
    click("miPicView");
    // The view tool switches the pane to tab 3.
    EXPECT_EQ(dialog->mixItem->CurrTab(), 3);
    click("miItemSave");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    auto c = contactItem::loadContact(modCommonDB::gConn(), 100002);
    EXPECT_EQ(c->pic, bytes);
    EXPECT_EQ(c->picExt, QStringLiteral("bmp"));

    // The base helper checks that a non-picture file is refused, then deletes the picture and
    // saves.
    expectNonPictureRefusedThenDeleteSaved(pics, bytes);
    c = contactItem::loadContact(modCommonDB::gConn(), 100002);
    EXPECT_FALSE(c->hasPicture());
    // The column reads back as an invalid QVariant once the picture is removed.
    EXPECT_FALSE(gConn().scalar(QStringLiteral("SELECT pic FROM tContact WHERE contact_id=100002")).isValid());
}

// The contact window's item tools open the dialog modal over it; the delete refreshes the list.
TEST_F(ContactDialog, TheContactWindowsItemToolsNewCopyModifyAndDelete) {
    choose("G_3");
    // The zero-time timer runs step only after the modal dialog's event loop has started, and
    // takes the dialog from activeModalWidget. If the dialog is still open afterwards, cancel
    // closes it so the host's call returns. An ASSERT in here only leaves the lambda.
    auto drive = [](std::function<void(frmContactItem*)> step) {
        QTimer::singleShot(0, [step] {
            auto* d = qobject_cast<frmContactItem*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            step(d);
            if (d->isVisible()) d->abMain_ToolClick(QStringLiteral("miItemCancel"));
        });
    };
    // The dialog's mode is recorded from inside the modal loop and checked after the host's tool
    // returns.
    ActionMode mode = ActionMode::Idle;
    drive([&](frmContactItem* d) {
        mode = d->actionMode();
        d->mixItem->txtContactName->setText(QStringLiteral("吴十"));
        d->abMain_ToolClick(QStringLiteral("miItemSave"));
    });
    host->abMain_ToolClick(QStringLiteral("miItemNew"));
    EXPECT_EQ(mode, frmContactItem::kModeNew);
    EXPECT_EQ(host->mixList->RecordCount(), 3);
    // The host list stands on the new contact, 100006.
    EXPECT_EQ(currentHostContact(), QStringLiteral("100006"));
    EXPECT_EQ(host->mixItem->ContactName(), QStringLiteral("吴十"));

    QString shown;
    drive([&](frmContactItem* d) {
        mode = d->actionMode();
        shown = d->mixItem->ContactName();
    });
    host->abMain_ToolClick(QStringLiteral("miItemNewCopy"));
    EXPECT_EQ(mode, frmContactItem::kModeNewCopy);
    // The copy opens with the name of the host's current contact.
    EXPECT_EQ(shown, QStringLiteral("吴十"));
    drive([&](frmContactItem* d) { mode = d->actionMode(); });
    host->abMain_ToolClick(QStringLiteral("miItemModify"));
    EXPECT_EQ(mode, frmContactItem::kModeModify);
    // Modify closed by cancel leaves the list at 3 rows.
    EXPECT_EQ(host->mixList->RecordCount(), 3);

    // Cancel in the question deletes nothing.
    boxes.answer(Msg::Answer::Cancel);
    host->abMain_ToolClick(QStringLiteral("miItemDelete"));
    EXPECT_EQ(boxes.lastText(), gLang().Q_ITEM_DELETE_CONFIRM);
    EXPECT_EQ(host->mixList->RecordCount(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100006")), 1);
    // OK: the list stands on its first row.
    boxes.answer(Msg::Answer::Ok);
    host->abMain_ToolClick(QStringLiteral("miItemDelete"));
    EXPECT_EQ(host->mixList->RecordCount(), 2);
    // After the delete, the list stands on row 0, and the item pane holds that row's id.
    EXPECT_EQ(host->mixList->tdgList->currentRow(), 0);
    EXPECT_EQ(host->mixItem->IDCurr, host->mixList->tdgList->cellValue(0, QStringLiteral("contact_id")).toLongLong());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100006")), 0);

    // Refused deletes change nothing: a contact with orders, a shipped contact for an ordinary user.
    struct Refusal {
        const char* node;
        qint64 id;
        QString message;
    };
    // 100001 in G_2 has orders. Contact 1 in G_5 brings ERR_CANT_DELETE_SYSINFO.
    for (const Refusal& r : {Refusal{"G_2", 100001, QStringLiteral("该联系人有交易单据记录，不能删除!")},
                             Refusal{"G_5", 1, gLang().ERR_CANT_DELETE_SYSINFO}}) {
        choose(r.node);
        standOn(r.id);
        boxes.shown.clear();
        host->abMain_ToolClick(QStringLiteral("miItemDelete"));
        // Exactly one box shows, so the refusal comes without the delete question first.
        ASSERT_EQ(boxes.shown.size(), 1) << r.id;
        EXPECT_EQ(boxes.lastText(), r.message);
        // The host stays on the refused contact.
        EXPECT_EQ(host->mixItem->IDCurr, r.id);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=?"), {r.id}), 1);
    }
}

// The first keystrokes land in 姓名; Tab walks the general tab row by row, the class button
// in place of the read-only class box, and leaves 备注 instead of typing a tab into it.
TEST_F(ContactDialog, OpensWithTheNameFocusedAndTabFollowsTheReadingOrder) {
    open(frmContactItem::kModeNew);
    // The dialog is made the active window and waited for, so that focusWidget reflects the
    // dialog's own focus.
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(QApplication::focusWidget(), box("txtContactName"));
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    EXPECT_EQ(box("txtContactName")->text(), QStringLiteral("ab"));

    // The 12 names give the order in which focus should walk the general tab.
    const QStringList order = {"txtContactName", "txtCompanyName", "cboSex",      "txtEmail",
                               "txtBirthday",    "txtWebsite",     "txtNickName", "txtMessenger",
                               "txtMobile",      "txtTel",         "cmdClass",    "txtDescription"};
    QStringList walked;
    // Each name is recorded before its Tab is pressed. After 12 presses, focus has moved on from
    // txtDescription.
    for (int i = 0; i < order.size(); ++i) {
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(walked, order);
    // Tab left 备注 without a tab character in it.
    EXPECT_NE(QApplication::focusWidget()->objectName(), QStringLiteral("txtDescription"));
}
