// Two copies of the program on one data file: a record dialog or the order window saves only over
// what it read. The other copy is a second real connection to the same file, writing while the
// window is open; the window's save is then refused with the typed text kept, and 是 loads what the
// other copy stored.
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "contacts/contactitemtab.h"
#include "contacts/core/contactedit.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactitem.h"
#include "orders/core/orderitemdata.h"
#include "orders/frmorderitem.h"
#include "stamps/core/stampedit.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"
#include "tests/contacts/contactbook.h"
#include "tests/orders/orderkeys.h"
#include "tests/stamps/stampcatalogue.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using modCommonDB::gConn;

namespace {

// The refusal text for another copy's change. expectRefusalAsked looks for it in the box, and the
// second-save cases add it to a refusal only when changedElsewhere is set, so finding it there
// means the save was taken for another copy's change.
const QString kChanged = QStringLiteral("已被本程序的另一个副本修改");

// A browse window with the record dialog over it, standing on one record of a class.
template <class Window, class Dialog> struct DialogOver {
    // The browse window. The record is picked in its class tree and list, and the dialog is
    // initialised over it.
    Window host;
    // Declared after host, so it is destroyed before host. It is made only once host stands on the
    // wanted record.
    std::unique_ptr<Dialog> dialog;
    // Steps run in a fixed order: first tab, then the class in the tree, then the grid row whose
    // key field equals id. The grid is searched only after the class is chosen.
    DialogOver(const char* classKey, const char* keyField, qint64 id) {
        host.resize(1000, 700);
        QTreeWidget* tree = host.mixNav->treClass;
        host.mixNav->setCurrTab(0);
        tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(classKey)));
        ListGrid* grid = host.mixList->tdgList;
        // If no row matches, nothing is selected and the check on IDCurr below reports it. If
        // several rows match, the last one stays selected.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->cellValue(r, QString::fromLatin1(keyField)).toLongLong() == id) grid->setCurrentRow(r);
        // Confirms the selection reached the item part before the dialog opens, because Init below
        // is given only the host and the mode, not the id.
        EXPECT_EQ(host.mixItem->IDCurr, id);
        dialog = std::make_unique<Dialog>();
        dialog->Init(&host, ActionMode::Modify);
        dialog->show();
    }
    QLineEdit* box(const char* name) {
        // Finds the line edit by object name inside the dialog's item part. The template keyword
        // is needed because mixItem's type depends on Dialog. A missing box fails the EXPECT and
        // comes back as nullptr.
        auto* b = dialog->mixItem->template findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    bool save() {
        // A save counts as done only when the dialog has closed. A refused save leaves it visible,
        // so the result is false.
        dialog->abMain_ToolClick(QStringLiteral("miItemSave"));
        return !dialog->isVisible();
    }
};

// Sets up the stamp catalogue with the contacts added, plus `other`, a second connection to the
// same data file that plays the second copy of the program.
class TwoCopies : public stampTest::Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        // If the catalogue's setup failed fatally, no contacts are added and `other` is not
        // opened.
        if (HasFatalFailure()) return;
        contactTest::addOurContacts(gConn());
        // Opened on gConn's own path with the file's format password, so rows `other` writes are
        // the ones gConn reads back.
        other.open(gConn().path(), db::currentFormatPassword());
    }
    void TearDown() override {
        // The second connection is closed before the base teardown runs.
        other.close();
        Catalogue::TearDown();
    }
    // Reads one value through this copy's connection. The tests use it to see what actually
    // reached the file after a save or a refusal.
    static QVariant stored(const QString& sql, const QVariantList& params) { return gConn().scalar(sql, params); }
    // A saved purchase of contact 1 with one line of stamp 100001; its number.
    static QString savedOrder() {
        // Each call builds and saves a new order, so every caller gets its own order number and no
        // case shares lines with another.
        OrderItemData order(1010);
        EXPECT_TRUE(order.startNew(gConn(), QStringLiteral("2006-01-05")).ok);
        order.setContact(1, QStringLiteral("集邮门市部"));
        // The result is dereferenced unchecked, so stamp 100001 must exist in the catalogue.
        const auto stamp = OrderItemData::resolveStamp(gConn(), 100001, QString());
        OrderLine l;
        l.stampId = stamp->stampId;
        l.stampCode = stamp->stampCode;
        l.stampName = stamp->stampName;
        l.unitName = stamp->unitName;
        l.countNew = 1;
        l.priceNew = 2.0;
        order.addLine(l);
        EXPECT_TRUE(order.save(gConn(), QStringLiteral("Quorvel")).ok);
        // The number read after the save is the one later loads and UPDATEs use.
        return order.orderNo();
    }
    // The refusal just shown: one question naming another copy, opening on 否.
    void expectRefusalAsked() {
        // Exactly one box per refused save. The clear at the end makes each refusal count from
        // zero, and a later EXPECT on an empty list means the save asked nothing.
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.lastText().contains(kChanged)) << boxes.lastText().toStdString();
        // The question opens on 否, so confirming it by default keeps the typed text rather than
        // loading the other copy's values.
        EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::YesNoDefaultNo);
        // The question is asked with no transaction open.
        EXPECT_FALSE(boxes.shown.last().inTransaction);
        boxes.shown.clear();
    }

    // The other copy of the program on the same data file.
    db::Connection other;
    // answer() sets the reply to the next question, and shown records every box the code raised.
    ScriptedMessages boxes;
};

} // namespace

// Each section runs the same way. This window changes one field and the other copy changes a
// different one. 否 refuses and keeps the typed text. 是 refuses too but reloads the stored record,
// and a retyped change then saves beside the other copy's.
TEST_F(TwoCopies, ASaveOverAnotherCopysChangeIsRefusedAndTheTypedTextKept) {
    {
        SCOPED_TRACE("a stamp: the other copy changed its face value and date, this one its name");
        DialogOver<frmStamp, frmStampItem> w("G_17", "stamp_id", 100001);
        w.box("txtStampName")->setText(QStringLiteral("明信片乙"));
        // Written after the dialog read the record and on fields the user did not touch. The
        // refusal therefore comes from any change since the read, not only a clash on the same
        // field.
        other.execute(QStringLiteral("UPDATE tStamp SET price_ori = 1.5, publish_date = '2009' WHERE stamp_id = ?"),
                      {100001});
        boxes.answer(Msg::Answer::No);
        EXPECT_FALSE(w.save());
        expectRefusalAsked();
        EXPECT_EQ(w.box("txtStampName")->text(), QStringLiteral("明信片乙"));
        // The file keeps the old name alongside the other copy's price and date: the refused save
        // wrote nothing.
        EXPECT_EQ(stored(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id = ?"), {100001}).toString(),
                  QStringLiteral("明信片甲"));
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT price_ori FROM tStamp WHERE stamp_id = ?"), {100001}).toDouble(),
                         1.5);
        EXPECT_EQ(stored(QStringLiteral("SELECT publish_date FROM tStamp WHERE stamp_id = ?"), {100001}).toString(),
                  QStringLiteral("2009"));
        // 是 loads what the other copy stored; the name typed again is then saved beside it.
        boxes.answer(Msg::Answer::Yes);
        // Answering 是 still refuses this save. It replaces the dialog's contents with the stored
        // record, dropping the typed name, as the next two checks show.
        EXPECT_FALSE(w.save());
        expectRefusalAsked();
        EXPECT_EQ(w.dialog->mixItem->StampName(), QStringLiteral("明信片甲"));
        EXPECT_EQ(w.dialog->mixItem->PublishDate(), QStringLiteral("2009"));
        w.box("txtStampName")->setText(QStringLiteral("明信片乙"));
        // After the reload the dialog's baseline matches the file, so this save passes. The other
        // copy's price 1.5 survives it.
        EXPECT_TRUE(w.save());
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        EXPECT_EQ(stored(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id = ?"), {100001}).toString(),
                  QStringLiteral("明信片乙"));
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("SELECT price_ori FROM tStamp WHERE stamp_id = ?"), {100001}).toDouble(),
                         1.5);
    }
    {
        SCOPED_TRACE("a contact: the other copy changed its telephone, this one its mobile");
        DialogOver<frmContact, frmContactItem> w("G_2", "contact_id", 100001);
        w.box("txtMobile")->setText(QStringLiteral("13900000002"));
        // The other copy changes only the telephone while this dialog holds an edited mobile.
        other.execute(QStringLiteral("UPDATE tContact SET tel = '010-9999' WHERE contact_id = ?"), {100001});
        boxes.answer(Msg::Answer::No);
        EXPECT_FALSE(w.save());
        expectRefusalAsked();
        EXPECT_EQ(w.box("txtMobile")->text(), QStringLiteral("13900000002"));
        EXPECT_EQ(stored(QStringLiteral("SELECT tel FROM tContact WHERE contact_id = ?"), {100001}).toString(),
                  QStringLiteral("010-9999"));
        EXPECT_EQ(stored(QStringLiteral("SELECT mobile FROM tContact WHERE contact_id = ?"), {100001}).toString(),
                  QStringLiteral("13900000001"));
        boxes.answer(Msg::Answer::Yes);
        EXPECT_FALSE(w.save());
        expectRefusalAsked();
        // After 是 the dialog shows the other copy's telephone, and the mobile is back to its
        // stored value.
        EXPECT_EQ(w.box("txtTel")->text(), QStringLiteral("010-9999"));
        EXPECT_EQ(w.box("txtMobile")->text(), QStringLiteral("13900000001"));
    }
    {
        SCOPED_TRACE("an order: the other copy changed a line's count, this one the remark");
        const QString no = savedOrder();
        frmOrderItem w;
        ASSERT_TRUE(w.Init(1010, ActionMode::Modify, no));
        w.show();
        orderKeys::type(w.txtRemark, QStringLiteral("备注甲"));
        // The other copy triples the line: count 3 at the 2.0 price gives the total of 6.
        other.execute(QStringLiteral("UPDATE tOrderWare SET count_new = 3, price_total = 6 WHERE order_no = ?"), {no});
        boxes.answer(Msg::Answer::No);
        EXPECT_FALSE(w.ItemSave());
        expectRefusalAsked();
        EXPECT_EQ(w.txtRemark->text(), QStringLiteral("备注甲"));
        EXPECT_EQ(stored(QStringLiteral("SELECT count_new FROM tOrderWare WHERE order_no = ?"), {no}).toInt(), 3);
        // ifnull makes a NULL remark read as empty, so this checks that no remark was written,
        // whichever way the column holds it.
        EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(remark, '') FROM tOrder WHERE order_no = ?"), {no}).toString(),
                  QString());
        boxes.answer(Msg::Answer::Yes);
        EXPECT_FALSE(w.ItemSave());
        expectRefusalAsked();
        // 是 reloaded the one line with the other copy's count, and the typed remark is gone.
        ASSERT_EQ(w.order().lines().size(), 1);
        EXPECT_EQ(w.order().lines().first().countNew, 3);
        EXPECT_EQ(w.txtRemark->text(), QString());
        orderKeys::type(w.txtRemark, QStringLiteral("备注甲"));
        // Saved from the reloaded order, the remark is written and the other copy's count 3 is
        // kept.
        EXPECT_TRUE(w.ItemSave());
        EXPECT_EQ(stored(QStringLiteral("SELECT remark FROM tOrder WHERE order_no = ?"), {no}).toString(),
                  QStringLiteral("备注甲"));
        EXPECT_EQ(stored(QStringLiteral("SELECT count_new FROM tOrderWare WHERE order_no = ?"), {no}).toInt(), 3);
    }
}

// What a window itself saved is no other copy's change: a second save after the first, from the
// same record as that save left it, goes through.
TEST_F(TwoCopies, ASecondSaveFromOneWindowIsNotTakenForAnotherCopysChange) {
    struct Case {
        const char* name;
        // Saves a first change and then a second one; the second's refusal text, "" when saved.
        std::function<QString()> saveTwice;
    } cases[] = {
        {"a stamp",
         [] {
             stampEdit::StampInput in;
             in.actionMode = ActionMode::Modify;
             in.stampId = 100001;
             in.className = QStringLiteral("明信片");
             // The class code here matches the stored stamp's, so only the name differs from what
             // is loaded.
             in.fields = {QStringLiteral("17"),
                          QStringLiteral("P1"),
                          QStringLiteral("明信片乙"),
                          QStringLiteral("2008"),
                          QStringLiteral("1"),
                          QStringLiteral("10"),
                          QStringLiteral("1"),
                          QString(),
                          QString(),
                          0};
             in.stampCodeLoaded = QStringLiteral("P1");
             in.priceOriText = QStringLiteral("0.8");
             in.priceMarketNewText = QStringLiteral("10");
             in.priceMarketCancelText = QStringLiteral("5");
             in.fieldsChanged = true;
             in.loaded = stampEdit::readStored(gConn(), 100001, currentQuotation().id());
             const stampEdit::SaveResult first = stampEdit::saveStamp(gConn(), in);
             if (!first.saved) return QStringLiteral("first: ") + first.warning;
             // Makes the first save's stored record the new baseline. Without it, the second save
             // would be compared with the record as it stood before the first save, which that
             // save itself changed.
             in.loaded = first.stored;
             in.fields.stampName = QStringLiteral("明信片丙");
             const stampEdit::SaveResult second = stampEdit::saveStamp(gConn(), in);
             // An empty string means the second save went through. Otherwise the warning comes
             // back, with the change text added when changedElsewhere was set.
             return second.saved ? QString() : second.warning + (second.changedElsewhere ? kChanged : QString());
         }},
        {"a contact",
         [] {
             contactEdit::ContactInput in;
             in.actionMode = ActionMode::Modify;
             in.contactId = 100002;
             in.classCode = QStringLiteral("3");
             in.className = QStringLiteral("外地邮友");
             in.nameLoaded = QStringLiteral("O'Brien");
             in.texts.insert(QStringLiteral("contact_name"), QStringLiteral("O'Brien"));
             in.texts.insert(QStringLiteral("tel"), QStringLiteral("1"));
             in.sex = QStringLiteral("0");
             in.postAddressIndex = QStringLiteral("1");
             in.fieldsChanged = true;
             in.loaded = contactEdit::readStored(gConn(), 100002);
             const contactEdit::SaveResult first = contactEdit::saveContact(gConn(), in);
             if (!first.saved) return QStringLiteral("first: ") + first.warning;
             // As with the stamp, the contact's baseline becomes what the first save stored.
             in.loaded = first.stored;
             in.texts.insert(QStringLiteral("tel"), QStringLiteral("2"));
             const contactEdit::SaveResult second = contactEdit::saveContact(gConn(), in);
             return second.saved ? QString() : second.warning + (second.changedElsewhere ? kChanged : QString());
         }},
        {"an order",
         [] {
             OrderItemData order(1010);
             // savedOrder runs inside the lambda, so the order is made only when this case's turn
             // comes.
             if (!order.load(gConn(), savedOrder())) return QStringLiteral("not loaded");
             order.setRemark(QStringLiteral("一"));
             const OrderCheck first = order.save(gConn(), QStringLiteral("Quorvel"));
             if (!first.ok) return QStringLiteral("first: ") + first.message;
             order.setRemark(QStringLiteral("二"));
             order.setLineValues(0, 2, 2.0, 0, 0);
             const OrderCheck second = order.save(gConn(), QStringLiteral("Quorvel"));
             return second.ok ? QString() : second.message;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared as std::string so a failing case prints its refusal text.
        EXPECT_EQ(c.saveTwice().toStdString(), std::string());
    }
    // Only the second saves' values may be in the file: the stamp's name and the contact's
    // telephone 2.
    EXPECT_EQ(stored(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id = ?"), {100001}).toString(),
              QStringLiteral("明信片丙"));
    EXPECT_EQ(stored(QStringLiteral("SELECT tel FROM tContact WHERE contact_id = ?"), {100002}).toString(),
              QStringLiteral("2"));
}

// A class, a contact or the current quotation set a window holds by number, deleted by the other
// copy before the save: the save says what is gone (and which box to choose again) and writes
// nothing; the file's key refused it before with an engine error, "FOREIGN KEY constraint failed".
TEST_F(TwoCopies, ARowHeldByNumberAndDeletedByAnotherCopyIsSaidAtTheSave) {
    // One class code, used for both a stamp class and a contact class, so each case can point at
    // it.
    const qint32 made = 100777; // a class of this copy's own, holding nothing yet
    gConn().execute(QStringLiteral("INSERT INTO tStampClass (class_code,class_name) VALUES (?,'新类')"), {made});
    gConn().execute(QStringLiteral("INSERT INTO tContactClass (class_code,class_name) VALUES (?,'新类')"), {made});
    const QString classGone = QStringLiteral("所选类别已不存在，请重新选择类别!");
    const auto stampInput = [&](ActionMode mode) {
        stampEdit::StampInput in;
        in.actionMode = mode;
        in.stampId = mode == ActionMode::New ? kNoRecord : 100001;
        in.className = QStringLiteral("新类");
        in.fields = {QString::number(made),
                     QStringLiteral("P9"),
                     QStringLiteral("明信片乙"),
                     QStringLiteral("2008"),
                     QStringLiteral("1"),
                     QStringLiteral("10"),
                     QStringLiteral("1"),
                     QString(),
                     QString(),
                     0};
        in.stampCodeLoaded = QStringLiteral("P1");
        // The code P9 differs from the loaded P1. Confirming a duplicate in advance keeps a
        // duplicate-code question from being the refusal.
        in.duplicateCodeConfirmed = true;
        in.priceOriText = QStringLiteral("0.8");
        in.priceMarketNewText = QStringLiteral("10");
        in.priceMarketCancelText = QStringLiteral("5");
        in.fieldsChanged = true;
        if (mode == ActionMode::Modify) in.loaded = stampEdit::readStored(gConn(), 100001, currentQuotation().id());
        return in;
    };
    const auto contactInput = [&](ActionMode mode) {
        contactEdit::ContactInput in;
        in.actionMode = mode;
        in.contactId = mode == ActionMode::New ? kNoRecord : 100002;
        in.classCode = QString::number(made);
        in.className = QStringLiteral("新类");
        in.nameLoaded = QStringLiteral("O'Brien");
        in.texts.insert(QStringLiteral("contact_name"), QStringLiteral("O'Brien"));
        in.duplicateNameConfirmed = true;
        in.sex = QStringLiteral("0");
        in.postAddressIndex = QStringLiteral("1");
        in.fieldsChanged = true;
        if (mode == ActionMode::Modify) in.loaded = contactEdit::readStored(gConn(), 100002);
        return in;
    };
    const auto stampSave = [&](ActionMode mode) {
        const stampEdit::SaveResult r = stampEdit::saveStamp(gConn(), stampInput(mode));
        // The class-gone message alone is not enough. "@class" is added only when the focus goes
        // to the class box, so the expected string checks both the message and the box.
        return r.saved ? QStringLiteral("saved")
                       : r.warning + (r.focus == stampEdit::Focus::Class ? QStringLiteral("@class") : QString());
    };
    const auto contactSave = [&](ActionMode mode) {
        const contactEdit::SaveResult r = contactEdit::saveContact(gConn(), contactInput(mode));
        return r.saved ? QStringLiteral("saved")
                       : r.warning + (r.focus == contactEdit::Focus::Class ? QStringLiteral("@class") : QString());
    };
    // Joins seven values with '/': rows in the class for stamps and contacts, all order lines, all
    // stamps, stamp 100001's count and class, and contact 100002's class. A save that wrote
    // anything changes this string.
    const QString counts =
        QStringLiteral("SELECT (SELECT count(*) FROM tStamp WHERE stamp_class_code=?) || '/' || "
                       "(SELECT count(*) FROM tContact WHERE contact_class_code=?) || '/' || "
                       "(SELECT count(*) FROM tOrderWare) || '/' || (SELECT count(*) FROM tStamp) || '/' || "
                       "(SELECT count_new FROM tStamp WHERE stamp_id=100001) || '/' || "
                       "(SELECT stamp_class_code FROM tStamp WHERE stamp_id=100001) || '/' || "
                       "(SELECT contact_class_code FROM tContact WHERE contact_id=100002)");
    struct Case {
        const char* name;
        // SQL run on the other connection just before the save.
        const char* otherDeletes;
        std::function<QString()> save; // the refusal and the box it points at; "saved" when written
        QString expected;
    } cases[] = {
        {"a new stamp in the class", "DELETE FROM tStampClass WHERE class_code=100777",
         [&] { return stampSave(ActionMode::New); }, classGone + QStringLiteral("@class")},
        {"a stamp moved into the class", "DELETE FROM tStampClass WHERE class_code=100777",
         [&] { return stampSave(ActionMode::Modify); }, classGone + QStringLiteral("@class")},
        {"a new contact in the class", "DELETE FROM tContactClass WHERE class_code=100777",
         [&] { return contactSave(ActionMode::New); }, classGone + QStringLiteral("@class")},
        {"a contact moved into the class", "DELETE FROM tContactClass WHERE class_code=100777",
         [&] { return contactSave(ActionMode::Modify); }, classGone + QStringLiteral("@class")},
        {"a new order's contact", "DELETE FROM tContact WHERE contact_id=100003",
         [&] {
             OrderItemData order(1010);
             if (!order.startNew(gConn(), QStringLiteral("2006-01-05")).ok) return QStringLiteral("not started");
             order.setContact(100003, QStringLiteral("李_四"));
             const auto stamp = OrderItemData::resolveStamp(gConn(), 100001, QString());
             OrderLine l;
             l.stampId = stamp->stampId;
             l.stampCode = stamp->stampCode;
             l.stampName = stamp->stampName;
             l.unitName = stamp->unitName;
             l.countNew = 1;
             l.priceNew = 2.0;
             order.addLine(l);
             // The other copy deletes the contact while the window holds it.
             other.execute(QStringLiteral("DELETE FROM tContact WHERE contact_id=100003"));
             // The refusal must name the contact field. "@contact" marks that, as "@class" does
             // for the other cases.
             const OrderCheck c = order.save(gConn(), QStringLiteral("Quorvel"));
             return c.ok ? QStringLiteral("saved")
                         : c.message + (c.field == OrderField::Contact ? QStringLiteral("@contact") : QString());
         },
         QStringLiteral("联系人[李_四]已不存在（可能已被本程序的另一个副本删除），请重新选择联系人!@contact")},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the class is made again. The counts read no class table, so making it again
        // does not change them.
        const QString before = stored(counts, {made, made}).toString();
        // Made again for each case, as this copy's lists still show it.
        gConn().execute(QStringLiteral("INSERT OR IGNORE INTO tStampClass (class_code,class_name) VALUES (?,'新类')"),
                        {made});
        gConn().execute(QStringLiteral("INSERT OR IGNORE INTO tContactClass (class_code,class_name) VALUES (?,'新类')"),
                        {made});
        // Run after the class is made again, so the row this copy's input holds by number is gone
        // when the save runs.
        other.execute(QString::fromLatin1(c.otherDeletes));
        QString answer;
        // A save that throws becomes "threw: " plus its error text. The comparison then fails
        // showing the engine's message, and the remaining cases still run.
        try {
            answer = c.save();
        } catch (const std::exception& e) {
            answer = QStringLiteral("threw: ") + modCommon::errorText(e);
        }
        EXPECT_EQ(answer.toStdString(), c.expected.toStdString());
        // Every count and value is unchanged, so the refused save wrote nothing, not even a
        // partial row.
        EXPECT_EQ(stored(counts, {made, made}).toString().toStdString(), before.toStdString());
    }
}
