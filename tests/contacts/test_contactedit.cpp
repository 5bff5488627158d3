// Saving, checking and deleting contacts on a real data file without a window, and the lookup of
// a contact from typed text: names trimmed and bound, every text column stored as text, one save
// one transaction, the delete's refusals, and the lookup's answers as a table.
#include "tests/contacts/contactbook.h"

#include "app/browse/browsehost.h"
#include "app/core/clslangchs.h"
#include "contacts/core/contactedit.h"
#include "contacts/core/contactpick.h"
#include "contacts/core/modcontact.h"

#include <QRegularExpression>

using namespace contactTest;
using modCommonDB::gConn;

namespace {

const QString kTraded = QStringLiteral("该联系人有交易单据记录，不能删除!");

// The save as the contact pane makes it: the core's question asked, its refusal shown.
contactEdit::SaveResult saveAsThePane(contactEdit::ContactInput in) {
    return saveAsking<contactEdit::SaveResult>([&in](bool confirmed) {
        in.duplicateNameConfirmed = confirmed;
        return contactEdit::saveContact(modCommonDB::gConn(), in);
    });
}

// The delete as the contact pane makes it.
bool deleteAsThePane(RecordId id) {
    if (!confirmItemDelete(contactEdit::deleteRefusal(modCommonDB::gConn(), id))) return false;
    contactEdit::deleteContact(modCommonDB::gConn(), id);
    return true;
}

class ContactEdit : public ContactBook {
protected:
    // A new contact in class 2 with only a name; the other boxes empty.
    static contactEdit::ContactInput newInput(const QString& name) {
        contactEdit::ContactInput in;
        in.actionMode = contactEdit::kModeNew;
        in.classCode = QStringLiteral("2");
        in.className = QStringLiteral("本地邮友");
        in.texts.insert(QStringLiteral("contact_name"), name);
        in.sex = QStringLiteral("1");
        in.postAddressIndex = QStringLiteral("1");
        return in;
    }
    static qint64 count(const QString& sql, const QVariantList& params = {}) {
        return gConn().scalar(sql, params).toLongLong();
    }
    static qint64 contacts() { return count(QStringLiteral("SELECT count(*) FROM tContact")); }
    static QVariant column(qint64 id, const char* name) {
        return gConn().scalar(QStringLiteral("SELECT %1 FROM tContact WHERE contact_id=?").arg(QLatin1String(name)),
                              {id});
    }

    ScriptedMessages boxes;
};

} // namespace

TEST_F(ContactEdit, ANewContactIsStoredTrimmedAsTextWithItsAuditColumns) {
    contactEdit::ContactInput in = newInput(QStringLiteral("  钱七 "));
    in.texts.insert(QStringLiteral("birthday"), QStringLiteral("1980-05"));
    in.sex = QStringLiteral("0");
    in.postAddressIndex = QStringLiteral("0");
    const contactEdit::SaveResult r = contactEdit::saveContact(modCommonDB::gConn(), in);
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    ASSERT_TRUE(r.saved);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.contactId, 100006);
    EXPECT_EQ(column(100006, "contact_name").toString(), QStringLiteral("钱七"));
    EXPECT_EQ(column(100006, "birthday").toString(), QStringLiteral("1980-05"));
    EXPECT_EQ(column(100006, "contact_class_code").toLongLong(), 2);
    EXPECT_EQ(column(100006, "created_by").toString(), gAppInfo().UserId);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(column(100006, "created_date_time").toString())
                    .hasMatch());
    EXPECT_FALSE(column(100006, "last_updated_by").isValid());
    // Every text box is stored as text, an empty one as "", never Null.
    for (const QString& c : contactEdit::textColumns())
        EXPECT_EQ(column(100006, ("typeof(" + c + ")").toLatin1().constData()).toString(), QStringLiteral("text"))
            << c.toStdString();
    // The two one-digit codes as "0" and "1" only, whatever the boxes held.
    struct Codes {
        const char* sex;
        const char* post;
        const char* storedSex;
        const char* storedPost;
    };
    for (const Codes& k : {Codes{"0", "0", "0", "0"}, Codes{"1", "1", "1", "1"}, Codes{"-1", "", "1", "1"}}) {
        in = newInput(QStringLiteral("码%1%2").arg(QLatin1String(k.sex), QLatin1String(k.post)));
        in.sex = QString::fromLatin1(k.sex);
        in.postAddressIndex = QString::fromLatin1(k.post);
        const qint64 id = contactEdit::saveContact(modCommonDB::gConn(), in).contactId;
        EXPECT_EQ(column(id, "sex").toString(), QString::fromLatin1(k.storedSex)) << k.sex;
        EXPECT_EQ(column(id, "typeof(sex)").toString(), QStringLiteral("text"));
        EXPECT_EQ(column(id, "post_address_index").toString(), QString::fromLatin1(k.storedPost)) << k.post;
    }
    // Without a picture neither picture column is written.
    EXPECT_FALSE(column(100006, "pic").isValid());
}

// The checks in their order, judged on the trimmed name; a refusal writes nothing.
TEST_F(ContactEdit, ChecksRefuseInTheirOrderAndBindTheName) {
    const clsLangChs& lang = gLang();
    struct Case {
        const char* what;
        ActionMode mode;
        const char* id;
        const char* className;
        const char* name;
        const char* nameLoaded;
        Msg::Answer answer;
        QStringList asked;
        bool saved;
    };
    const QList<Case> cases = {
        {"no class",
         contactEdit::kModeNew,
         "",
         "",
         "钱七",
         "",
         Msg::Answer::Yes,
         {lang.ERR_CLASS_NAME_NOT_BLANK},
         false},
        {"empty name", contactEdit::kModeNew, "", "本地邮友", "", "", Msg::Answer::Yes, {lang.ERR_NAME_BLANK}, false},
        {"blanks only",
         contactEdit::kModeNew,
         "",
         "本地邮友",
         "   ",
         "",
         Msg::Answer::Yes,
         {lang.ERR_NAME_BLANK},
         false},
        {"duplicate declined",
         contactEdit::kModeNew,
         "",
         "本地邮友",
         " 张三 ",
         "",
         Msg::Answer::No,
         {lang.Q_CONTACT_NAME_EXIST},
         false},
        {"apostrophe, duplicate in another case, accepted",
         contactEdit::kModeNew,
         "",
         "本地邮友",
         "o'brien",
         "",
         Msg::Answer::Yes,
         {lang.Q_CONTACT_NAME_EXIST},
         true},
        {"wildcards match only themselves",
         contactEdit::kModeNew,
         "",
         "本地邮友",
         "李%",
         "",
         Msg::Answer::Yes,
         {},
         true},
        {"own name kept in a change",
         contactEdit::kModeModify,
         "100002",
         "外地邮友",
         "O'Brien ",
         "O'Brien",
         Msg::Answer::Yes,
         {},
         true},
        {"changed to another's name",
         contactEdit::kModeModify,
         "100002",
         "外地邮友",
         "王五",
         "O'Brien",
         Msg::Answer::No,
         {lang.Q_CONTACT_NAME_EXIST},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        boxes.answers = {c.answer};
        contactEdit::ContactInput in = newInput(QString::fromUtf8(c.name));
        in.actionMode = c.mode;
        in.contactId = toRecordIdOrNone(QString::fromLatin1(c.id));
        in.className = QString::fromUtf8(c.className);
        in.nameLoaded = QString::fromUtf8(c.nameLoaded);
        in.fieldsChanged = true;
        const qint64 before = contacts();
        const QString updatedBefore = column(100002, "last_updated_date_time").toString();
        const contactEdit::SaveResult r = saveAsThePane(in);
        EXPECT_EQ(r.saved, c.saved);
        QStringList asked;
        for (const ShownBox& b : boxes.shown) {
            asked << b.text;
            EXPECT_FALSE(b.inTransaction);
        }
        EXPECT_EQ(asked, c.asked);
        if (!c.saved) {
            EXPECT_NE(r.focus, contactEdit::Focus::None);
            EXPECT_EQ(contacts(), before);
            EXPECT_EQ(column(100002, "last_updated_date_time").toString(), updatedBefore);
        } else if (c.mode == contactEdit::kModeNew) {
            EXPECT_EQ(column(r.contactId, "contact_name").toString(), QString::fromUtf8(c.name).trimmed());
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_name=?"), {QStringLiteral("O'Brien")}),
              2);
}

TEST_F(ContactEdit, AChangeWritesOnlyWhenSomethingChanged) {
    contactEdit::ContactInput in = newInput(QStringLiteral("王五"));
    in.actionMode = contactEdit::kModeModify;
    in.contactId = 100004;
    in.nameLoaded = QStringLiteral("王五");
    // Nothing changed: saved, nothing written.
    contactEdit::SaveResult r = contactEdit::saveContact(modCommonDB::gConn(), in);
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(column(100004, "last_updated_by").isValid());
    // The picture alone: stored, but the lists need not follow.
    in.picture = {true, true, pngBytes(8, 8), QStringLiteral("png")};
    r = contactEdit::saveContact(modCommonDB::gConn(), in);
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(column(100004, "pic").toByteArray(), pngBytes(8, 8));
    EXPECT_EQ(column(100004, "pic_ext").toString(), QStringLiteral("png"));
    EXPECT_EQ(column(100004, "last_updated_by").toString(), gAppInfo().UserId);
    EXPECT_EQ(column(100004, "contact_class_code").toLongLong(), 1); // the fields were not written
    // Removed: Null bytes, empty extension.
    in.picture = {false, true, {}, {}};
    contactEdit::saveContact(modCommonDB::gConn(), in);
    EXPECT_FALSE(column(100004, "pic").isValid());
    EXPECT_EQ(column(100004, "pic_ext").toString(), QString());
    // A contact deleted meanwhile is reported and nothing is written.
    in.fieldsChanged = true;
    in.contactId = 100099;
    boxes.shown.clear();
    r = contactEdit::saveContact(modCommonDB::gConn(), in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.warning, QStringLiteral("记录不存在！"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A save that fails half-way leaves the data file as it was, and the caller gets the error.
TEST_F(ContactEdit, AFailedSaveLeavesTheFileUnchanged) {
    gConn().execute(QStringLiteral("CREATE TEMP TRIGGER forcedInsert BEFORE INSERT ON tContact "
                                   "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    gConn().execute(QStringLiteral("CREATE TEMP TRIGGER forcedUpdate AFTER UPDATE ON tContact "
                                   "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    const qint64 before = contacts();
    contactEdit::ContactInput in = newInput(QStringLiteral("钱七"));
    in.picture = {true, true, pngBytes(8, 8), QStringLiteral("png")};
    EXPECT_ANY_THROW(contactEdit::saveContact(modCommonDB::gConn(), in));
    EXPECT_EQ(contacts(), before);
    EXPECT_FALSE(gConn().inTransaction());

    in.actionMode = contactEdit::kModeModify;
    in.contactId = 100004;
    in.fieldsChanged = true;
    EXPECT_ANY_THROW(contactEdit::saveContact(modCommonDB::gConn(), in));
    EXPECT_EQ(column(100004, "contact_name").toString(), QStringLiteral("王五"));
    EXPECT_EQ(column(100004, "contact_class_code").toLongLong(), 1);
    EXPECT_FALSE(column(100004, "pic").isValid());
    EXPECT_FALSE(gConn().inTransaction());
}

TEST_F(ContactEdit, TheAdministratorsUsedUpRangeWritesNothing) {
    gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                   "VALUES (99999,6,'末号')"));
    gAppInfo().UserId = QStringLiteral("QORBEX");
    const qint64 before = contacts();
    const contactEdit::SaveResult r = contactEdit::saveContact(modCommonDB::gConn(), newInput(QStringLiteral("钱七")));
    gAppInfo().UserId = QStringLiteral("Quorvel");
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.warning, QStringLiteral("ID已达到上限(99999)！"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(contacts(), before);
}

TEST_F(ContactEdit, DeleteRefusalsAndTheDelete) {
    const clsLangChs& lang = gLang();
    // 100002's only order is cancelled: it still counts.
    gConn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,status) "
                                   "VALUES (1010,100002,'DIDA-20240601-0001','2024-06-01','0102')"));
    const struct {
        const char* what;
        const char* user;
        const char* id;
        Msg::Answer answer;
        QString message;
        bool deleted;
    } cases[] = {
        {"contact with orders", "Quorvel", "100001", Msg::Answer::Ok, kTraded, false},
        {"contact with a cancelled order only", "Quorvel", "100002", Msg::Answer::Ok, kTraded, false},
        {"contact with orders, administrator", "QORBEX", "100004", Msg::Answer::Ok, kTraded, false},
        {"shipped contact, ordinary user", "Quorvel", "1", Msg::Answer::Ok, lang.ERR_CANT_DELETE_SYSINFO, false},
        {"question cancelled", "Quorvel", "100005", Msg::Answer::Cancel, lang.Q_ITEM_DELETE_CONFIRM, false},
        {"own contact", "Quorvel", "100005", Msg::Answer::Ok, lang.Q_ITEM_DELETE_CONFIRM, true},
        {"shipped contact, administrator", "qorbex", "1", Msg::Answer::Ok, lang.Q_ITEM_DELETE_CONFIRM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gAppInfo().UserId = QString::fromLatin1(c.user);
        boxes.shown.clear();
        boxes.answers = {c.answer};
        const RecordId id = toRecordId(QString::fromLatin1(c.id));
        EXPECT_EQ(deleteAsThePane(id), c.deleted);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), c.message);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=?"), {id}), c.deleted ? 0 : 1);
    }
    gAppInfo().UserId = QStringLiteral("Quorvel");
    // The data file backs the refusal up: a contact an order names cannot go.
    EXPECT_ANY_THROW(gConn().execute(QStringLiteral("DELETE FROM tContact WHERE contact_id=100001")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100001")), 1);
}

// A check that cannot answer says "in use" and "exists", so nothing is deleted or saved silently.
TEST_F(ContactEdit, AFailingCheckAnswersInUse) {
    LogCapture log;
    EXPECT_TRUE(modContact::checkContactHasOrder(modCommonDB::gConn(), kNoRecord));
    EXPECT_FALSE(modContact::checkContactHasOrder(modCommonDB::gConn(), 100005));
    EXPECT_TRUE(modContact::checkContactNameExist(modCommonDB::gConn(), QStringLiteral("O'Brien")));
    gConn().close();
    EXPECT_TRUE(modContact::checkContactHasOrder(modCommonDB::gConn(), 100005));
    EXPECT_TRUE(modContact::checkContactNameExist(modCommonDB::gConn(), QStringLiteral("钱七")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("modContact.checkContactHasOrder()")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("modContact.checkContactNameExist()")));
}

// The duplicate question compares names as they are stored, on both sides: blanks around a name,
// runs of blanks and characters that show nothing make no other name, typed or kept before the
// boxes folded them.
TEST_F(ContactEdit, LookAlikeContactNamesAreOneName) {
    gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) VALUES (?,?,?)"),
                    {100010, 4, QStringLiteral(" 钱\u200B七  先生 ")});
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {
        {"O'Brien ", true},  {"o'brien", true},    {"\u202EO'Brien", true}, {"钱七 先生", true},
        {"钱七先生", false}, {"钱七　先生", true}, {"O'Brie", false},       {"O_Brien", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modContact::checkContactNameExist(gConn(), QString::fromUtf8(c.typed)), c.taken) << c.typed;
}

// The lookup from typed text: one contact fills the caller, anything else leaves it to the picker.
TEST_F(ContactEdit, LookupFromTypedText) {
    const QString insert =
        QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) VALUES (?,?,?)");
    gConn().execute(insert, {100010, 4, QStringLiteral("张三丰")});
    gConn().execute(insert, {100011, 4, QStringLiteral("1号邮商")});
    gConn().execute(insert, {100012, 4, QStringLiteral("李四")});
    gConn().execute(insert, {100013, 4, QStringLiteral("孙八")});
    gConn().execute(insert, {100014, 4, QStringLiteral(" 孙八 ")});
    gConn().execute(insert, {100015, 4, QStringLiteral("孙八爷")});
    struct Case {
        const char* typed;
        qint64 id; // 0: no single contact
        const char* name;
    };
    const Case cases[] = {
        {"王五", 100004, "王五"},             // one match
        {"  王五  ", 100004, "王五"},         // trimmed
        {"张三", 0, ""},                      // several: 张三 and 张三丰
        {"张三丰\u200B\n", 100010, "张三丰"}, // read as names are stored
        {"孙八爷", 100015, "孙八爷"},
        {"不存在", 0, ""}, // none
        {"", 0, ""},       // nothing typed
        {"   ", 0, ""},
        {"o'b", 100002, "O'Brien"}, // an apostrophe, and the case of Latin letters ignored
        {"_", 100003, "李_四"},     // "_" and "%" match only themselves
        {"%", 0, ""},
        {"100005", 100005, "赵六"},       // a number: the id (the remark does not count)
        {"2", 2, "散客"},                 // the id, no name holds "2"
        {"１００００５", 100005, "赵六"}, // a full-width number is the same id
        {"1", 0, ""},                     // contact 1 and "1号邮商"
        {"号邮商", 100011, "1号邮商"},
        {"12abc", 0, ""}, // not a number, no name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<ContactPick> pick = modContact::setContactIdAndName(gConn(), QString::fromUtf8(c.typed));
        if (c.id == 0) {
            EXPECT_FALSE(pick.has_value());
            continue;
        }
        ASSERT_TRUE(pick.has_value());
        EXPECT_EQ(pick->contactId, c.id);
        EXPECT_EQ(pick->contactName, QString::fromUtf8(c.name));
    }
    LogCapture log;
    gConn().close();
    EXPECT_FALSE(modContact::setContactIdAndName(gConn(), QStringLiteral("王五")).has_value());
    EXPECT_TRUE(log.text().contains(QStringLiteral("modContact.setContactIdAndName()")));
}
