// Two copies of the program on one data file: the user window saves a user only over what it read.
// The other copy is a second real connection to the same file, writing while the window shows the
// user; a change of the id or the flag it shows is then refused with the typed text kept, and 是
// loads what the other copy stored; so is one over a change of what the list shows of him (his
// last login) or of his owner, on which the rules decide. The password, which the window never
// reads and only replaces when one is typed, never stops its save.
#include "admin/core/useradmin.h"
#include "admin/frmuser.h"
#include "app/core/clsappinfo.h"
#include "app/db/datafilekeys.h"
#include "app/db/login.h"
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "tests/testsupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using modCommonDB::gConn;

namespace {

const QString kChanged = QStringLiteral("已被本程序的另一个副本修改");

class TwoCopies : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLoggedIn(dir.path());
        gAppInfo().UserId = QStringLiteral("Quorvel");
        other.open(gConn().path(), db::currentFormatPassword());
    }
    void TearDown() override {
        other.close();
        modCommonDB::ConnectionClose(gConn());
    }
    static void addUser(const QString& id) {
        const UserAdmin::Actor user{QStringLiteral("someone"), false};
        ASSERT_EQ(UserAdmin::addUser(gConn(), user, {id, QStringLiteral("pw-") + id, true}), UserAdmin::Verdict::Done);
    }
    static void select(frmUser& w, const QString& id) {
        for (int r = 0; r < w.tdgList->rowCount(); ++r)
            if (w.tdgList->cellValue(r, QStringLiteral("user_id")).toString() == id) w.tdgList->setCurrentRow(r);
        ASSERT_EQ(w.currentId(), id);
    }
    // The user's id and flag as the file holds them, "" when he is gone.
    static QString stored(const QString& id) {
        const auto row = UserAdmin::loadUser(gConn(), id);
        return row ? row->id + (row->isShow ? QStringLiteral("|1") : QStringLiteral("|0")) : QString();
    }

    QTemporaryDir dir;
    // The other copy of the program on the same data file.
    db::Connection other;
    ScriptedMessages boxes;
};

} // namespace

TEST_F(TwoCopies, AUserSavedOverAnotherCopysChangeIsRefusedAndTheTypedTextKept) {
    enum class Outcome { Refused, Saved, Gone };
    struct Case {
        const char* name;
        const char* user;        // added before the window opens; bound as the other copy's ? too
        const char* otherWrites; // meanwhile, the other copy
        const char* typedId;
        bool typedShow;
        const char* typedPassword;
        Outcome outcome;
        const char* storedAfter; // stored(typedId or user) after the first save
    } cases[] = {
        {"the other copy cleared the flag, this one renames", "a1", "UPDATE tUser SET is_show=0 WHERE user_id=?", "a1x",
         true, "", Outcome::Refused, "a1|0"},
        {"the other copy changed the id's case, this one the flag", "a2",
         "UPDATE tUser SET user_id='A2' WHERE user_id=?", "a2", false, "", Outcome::Refused, "A2|1"},
        {"the other copy set the flag, this one a password", "a3", "UPDATE tUser SET is_show=0 WHERE user_id=?", "a3",
         true, "new-pw", Outcome::Refused, "a3|0"},
        {"the other copy changed the password, this one the flag", "a4", "UPDATE tUser SET user_pwd='' WHERE user_id=?",
         "a4", false, "", Outcome::Saved, "a4|0"},
        {"the other copy logged the user in (the list shows when), this one renames", "a5",
         "UPDATE tUser SET login_time='2026-12-16 08:00:00' WHERE user_id=?", "a5x", true, "", Outcome::Refused,
         "a5|1"},
        {"the other copy made the user a system user, this one the flag", "a7",
         "UPDATE tUser SET owner='S' WHERE user_id=?", "a7", false, "", Outcome::Refused, "a7|1"},
        {"the other copy deleted the user", "a6", "DELETE FROM tUser WHERE user_id=?", "a6", false, "", Outcome::Gone,
         ""},
    };
    for (const Case& c : cases)
        addUser(QString::fromUtf8(c.user));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString user = QString::fromUtf8(c.user);
        const QString typedId = QString::fromUtf8(c.typedId);
        const QString typedPassword = QString::fromUtf8(c.typedPassword);
        // An answer a case before did not take is not this case's.
        boxes.shown.clear();
        boxes.answers.clear();
        frmUser w;
        select(w, user);
        w.ItemModify();
        w.txtUserId->setText(typedId);
        w.chkShow->setChecked(c.typedShow);
        w.txtUserPwd->setText(typedPassword);
        other.execute(QString::fromUtf8(c.otherWrites), {user});
        boxes.answer(Msg::Answer::No);
        const bool saved = w.ItemSave();
        EXPECT_EQ(stored(c.outcome == Outcome::Saved ? typedId : user), QString::fromUtf8(c.storedAfter));
        if (c.outcome == Outcome::Saved) {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            // And again from the same window: its own save is no other copy's change.
            w.ItemModify();
            w.chkShow->setChecked(!c.typedShow);
            EXPECT_TRUE(w.ItemSave());
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            EXPECT_EQ(stored(typedId), typedId + (c.typedShow ? QStringLiteral("|0") : QStringLiteral("|1")));
            continue;
        }
        EXPECT_FALSE(saved);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(w.isEditing());
        EXPECT_EQ(w.txtUserId->text(), typedId);
        EXPECT_EQ(w.chkShow->isChecked(), c.typedShow);
        EXPECT_EQ(w.txtUserPwd->text(), typedPassword);
        if (c.outcome == Outcome::Gone) {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("记录不存在！"));
            continue;
        }
        EXPECT_TRUE(boxes.lastText().contains(kChanged)) << boxes.lastText().toStdString();
        EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::YesNoDefaultNo);
        EXPECT_FALSE(boxes.shown.last().inTransaction);
        EXPECT_TRUE(
            Login::authenticate(gConn(), user, QStringLiteral("pw-") + user).compare(user, Qt::CaseInsensitive) == 0)
            << "the password the window typed was not written";
        // 是 loads what the other copy stored; the password box keeps what was typed.
        boxes.shown.clear();
        boxes.answer(Msg::Answer::Yes);
        EXPECT_FALSE(w.ItemSave());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(w.txtUserId->text() + (w.chkShow->isChecked() ? QStringLiteral("|1") : QStringLiteral("|0")),
                  QString::fromUtf8(c.storedAfter));
        EXPECT_EQ(w.txtUserPwd->text(), typedPassword);
        EXPECT_TRUE(w.isEditing());
        // The change typed again over what the window now shows: it saves.
        boxes.shown.clear();
        if (typedId != user) w.txtUserId->setText(typedId);
        w.chkShow->setChecked(c.typedShow);
        EXPECT_TRUE(w.ItemSave());
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        const QString savedId = w.txtUserId->text();
        EXPECT_EQ(stored(savedId), savedId + (c.typedShow ? QStringLiteral("|1") : QStringLiteral("|0")));
        if (!typedPassword.isEmpty()) {
            EXPECT_TRUE(Login::checkPassword(gConn(), savedId, typedPassword));
        }
    }
}
