// The user window and the options dialog driven as a user drives them, on a real data file: the
// list without the administrator, masked and empty password boxes, saves that keep or replace a
// password, refusals that keep the input, deleting with its question, and the closing question.
#include "admin/core/useradmin.h"
#include "admin/frmoption.h"
#include "admin/frmuser.h"
#include "app/core/clsappinfo.h"
#include "app/core/failurekinds.h"
#include "app/core/toolslib.h"
#include "app/db/datafilekeys.h"
#include "app/db/login.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/helppages.h"
#include "app/ui/listgrid.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using modCommonDB::gConn;

namespace {

// Each test starts from a fresh temporary directory set up by setUpLoggedIn, adds sysB and u1 to
// it, and makes Quorvel the current user. The boxes member records every message box the code
// under test shows and gives it the answers a test scripts.
class UserWindow : public ::testing::Test {
protected:
    // Both users are added before any test builds its frmUser, so the window's first read of the
    // list already holds them. sysB is added by the QORBEX actor and u1 by the actor whose flag is
    // false. Each addition must return Done, or the test stops here.
    void SetUp() override {
        setUpLoggedIn(dir.path());
        const UserAdmin::Actor admin{QStringLiteral("QORBEX"), true};
        const UserAdmin::Actor user{QStringLiteral("someone"), false};
        ASSERT_EQ(UserAdmin::addUser(gConn(), admin, {QStringLiteral("sysB"), QStringLiteral("sys-b-pw"), true}),
                  UserAdmin::Verdict::Done);
        ASSERT_EQ(UserAdmin::addUser(gConn(), user, {QStringLiteral("u1"), QStringLiteral("u1-pw"), true}),
                  UserAdmin::Verdict::Done);
        gAppInfo().UserId = QStringLiteral("Quorvel");
    }
    // The shared connection is closed here, before the QTemporaryDir member is destroyed and
    // removes the directory that holds the data file.
    void TearDown() override { modCommonDB::ConnectionClose(gConn()); }

    // Reads the user_id column of every grid row in display order, so comparing its result with a
    // QStringList checks both which users are listed and their order.
    QStringList listed(frmUser& w) {
        QStringList ids;
        for (int r = 0; r < w.tdgList->rowCount(); ++r)
            ids << w.tdgList->cellValue(r, QStringLiteral("user_id")).toString();
        return ids;
    }
    // An ASSERT here ends only this helper, not the calling test. The last check makes sure the
    // window really read the row's user, since currentId stays empty when that read fails or finds
    // nothing.
    void select(frmUser& w, const QString& id) {
        const int row = int(listed(w).indexOf(id));
        ASSERT_GE(row, 0) << id.toStdString();
        w.tdgList->setCurrentRow(row);
        ASSERT_EQ(w.currentId(), id);
    }
    // Goes through the real authentication path, so a stored password is checked by logging in
    // with it and never by reading the stored column.
    static bool canLogIn(const QString& id, const QString& pw) {
        return !Login::authenticate(gConn(), id, pw).isEmpty();
    }

    QTemporaryDir dir;
    ScriptedMessages boxes;
};

} // namespace

// The QORBEX actor from SetUp is never listed. Each row is selected in turn, and every grid column
// of that row is scanned so that no text containing "argon" reaches the grid, while the password
// box stays empty.
TEST_F(UserWindow, ListsUsersWithoutTheAdministratorAndNeverShowsAPassword) {
    frmUser w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("用户管理"));
    EXPECT_EQ(listed(w), (QStringList{"Quorvel", "sysB", "u1"}));
    EXPECT_EQ(w.txtUserPwd->echoMode(), QLineEdit::Password);
    for (const QString& id : listed(w)) {
        select(w, id);
        EXPECT_EQ(w.txtUserId->text(), id);
        EXPECT_TRUE(w.txtUserPwd->text().isEmpty());
        for (int c = 0; c < w.tdgList->gridColumnCount(); ++c)
            EXPECT_FALSE(w.tdgList->cellText(w.tdgList->currentRow(), c).contains(QLatin1String("argon")));
    }
    // After loading, the window is browsing: the id box is read-only, 修改 is on and 保存 is off.
    EXPECT_TRUE(w.txtUserId->isReadOnly());
    EXPECT_TRUE(w.abMain->toolEnabled(QStringLiteral("miItemModify")));
    EXPECT_FALSE(w.abMain->toolEnabled(QStringLiteral("miItemSave")));
    // lastText is streamed only so that a failure shows the text of an unexpected box.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// The id "Tom's" holds a quote, so a successful save and login show that the value reaches the
// data file intact.
TEST_F(UserWindow, AddsAUserAndChangesPasswordsOnlyWhenTyped) {
    frmUser w;
    w.ItemNew();
    EXPECT_TRUE(w.isEditing());
    EXPECT_TRUE(w.chkShow->isChecked());
    w.txtUserId->setText(QStringLiteral("Tom's"));
    w.txtUserPwd->setText(QStringLiteral("tom-pw"));
    ASSERT_TRUE(w.ItemSave());
    EXPECT_FALSE(w.isEditing());
    EXPECT_EQ(w.currentId(), QStringLiteral("Tom's"));
    // After a save the password box is emptied again, so the next 修改 starts with an empty box,
    // which means "keep the password".
    EXPECT_TRUE(w.txtUserPwd->text().isEmpty());
    EXPECT_TRUE(canLogIn(QStringLiteral("Tom's"), QStringLiteral("tom-pw")));
    // A user added through the window is stored with owner "U".
    EXPECT_EQ(UserAdmin::loadUser(gConn(), QStringLiteral("Tom's"))->owner, QStringLiteral("U"));

    // Modify with the box left empty: the flag changes, the password stays.
    w.ItemModify();
    // Only the flag is changed here and the password box stays empty, so the following login with
    // the old password proves that the stored hash was kept.
    w.chkShow->setChecked(false);
    ASSERT_TRUE(w.ItemSave());
    EXPECT_FALSE(UserAdmin::loadUser(gConn(), QStringLiteral("Tom's"))->isShow);
    EXPECT_TRUE(canLogIn(QStringLiteral("Tom's"), QStringLiteral("tom-pw")));
    // Typed: it replaces the password.
    w.ItemModify();
    // The old password must then fail, which shows that the hash was replaced and not added beside
    // the old one.
    w.txtUserPwd->setText(QStringLiteral("tom-new"));
    ASSERT_TRUE(w.ItemSave());
    EXPECT_TRUE(canLogIn(QStringLiteral("Tom's"), QStringLiteral("tom-new")));
    EXPECT_FALSE(canLogIn(QStringLiteral("Tom's"), QStringLiteral("tom-pw")));

    // The logged-in user's own new password is the one the password change then asks for.
    select(w, QStringLiteral("Quorvel"));
    // The logged-in user is edited like any other. The check that follows goes through
    // checkPassword for Quorvel.
    w.ItemModify();
    w.txtUserPwd->setText(QStringLiteral("my-own"));
    ASSERT_TRUE(w.ItemSave());
    // (the password change checks against the stored hash)
    EXPECT_TRUE(Login::checkPassword(gConn(), QStringLiteral("Quorvel"), QStringLiteral("my-own")));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// Each case is one refusal: a blank id, ids that match existing ones only when case is ignored
// ("QUORVEL" matches Quorvel, and "qorbex" matches the unlisted QORBEX), a new user with no
// password, the current user changing the system user sysB, and renaming the logged-in user.
TEST_F(UserWindow, RefusalsWarnAndKeepTheInput) {
    struct Refusal {
        const char* user; // "" for a new user
        const char* id;
        const char* password;
        const char* warning;
    };
    const Refusal cases[] = {
        {"", "", "", "请输入用户名!"},
        {"", "QUORVEL", "x", "此用户名已存在!"},
        {"", "qorbex", "x", "此用户名已存在!"},
        {"", "newbie", "", "请输入密码!"},
        {"sysB", "sysB", "take-over", "只有系统管理员才能修改其他系统用户的用户名或密码!"},
        {"Quorvel", "Quorvel2", "", "您不能修改当前登录用户的用户名!"},
    };
    frmUser w;
    // One window serves every case. Each case ends with ItemCancel, so the next one starts from
    // browsing.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.warning);
        // The list is cleared per case, so the size check counts only this case's box.
        boxes.shown.clear();
        // An empty c.user starts with its terminating zero, so this chooses 新建 for "" and 修改 on
        // the named user otherwise.
        if (*c.user) {
            select(w, QString::fromUtf8(c.user));
            w.ItemModify();
        } else {
            w.ItemNew();
        }
        w.txtUserId->setText(QString::fromUtf8(c.id));
        w.txtUserPwd->setText(QString::fromUtf8(c.password));
        // A refusal returns false, shows exactly one box, stays in edit mode and leaves both boxes
        // as typed.
        EXPECT_FALSE(w.ItemSave());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.warning));
        EXPECT_TRUE(w.isEditing());
        EXPECT_EQ(w.txtUserId->text(), QString::fromUtf8(c.id));
        EXPECT_EQ(w.txtUserPwd->text(), QString::fromUtf8(c.password));
        w.ItemCancel();
    }
    // None of the refused saves changed anything: sysB still logs in with its first password, and
    // the list is the same.
    EXPECT_TRUE(canLogIn(QStringLiteral("sysB"), QStringLiteral("sys-b-pw")));
    EXPECT_EQ(listed(w), (QStringList{"Quorvel", "sysB", "u1"}));
}

// Quorvel, the logged-in user, gets the same system-user warning as sysB rather than the logged-in
// warning, and neither gets the delete question.
TEST_F(UserWindow, DeletesWithTheQuestionUnderTheOwnerRules) {
    frmUser w;
    // A system user, and the user logged in: a warning, no question.
    for (const char* id : {"sysB", "Quorvel"}) {
        boxes.shown.clear();
        select(w, QString::fromUtf8(id));
        w.ItemDelete();
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("您不能删除系统用户!"));
    }
    // Making u1 the current user reaches the logged-in check for a user that got no system-user
    // warning.
    gAppInfo().UserId = QStringLiteral("u1");
    boxes.shown.clear();
    select(w, QStringLiteral("u1"));
    w.ItemDelete();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("您不能删除当前登录的用户!"));

    gAppInfo().UserId = QStringLiteral("Quorvel");
    select(w, QStringLiteral("u1"));
    boxes.shown.clear();
    // Cancel to the question deletes nothing, so all three rows remain.
    boxes.answer(Msg::Answer::Cancel);
    w.ItemDelete();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确定删除此记录吗？"));
    EXPECT_EQ(listed(w).size(), 3);
    // This second call deletes u1, and both the grid and a direct load confirm that it is gone.
    w.ItemDelete();
    EXPECT_EQ(listed(w), (QStringList{"Quorvel", "sysB"}));
    EXPECT_FALSE(UserAdmin::loadUser(gConn(), QStringLiteral("u1")).has_value());
}

// The window is shown so that close() runs through its close handling. Cancel keeps both the
// window and the edit.
TEST_F(UserWindow, ClosingWhileEditingAsks) {
    frmUser w;
    w.show();
    w.ItemNew();
    w.txtUserId->setText(QStringLiteral("late"));
    boxes.answer(Msg::Answer::Cancel);
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isEditing());
    // Yes with an empty password: the warning, and the window stays with the input.
    boxes.answer(Msg::Answer::Yes);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入密码!"));
    EXPECT_EQ(w.txtUserId->text(), QStringLiteral("late"));
    // No discards the edit and closes the window, and nothing named "late" is stored.
    boxes.answer(Msg::Answer::No);
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(UserAdmin::loadUser(gConn(), QStringLiteral("late")).has_value());
}

// F1 opens the help contents, as its 帮助 tool's tooltip says.
TEST_F(UserWindow, F1OpensTheHelp) {
    // The opener is swapped for a recorder and reset to empty before the checks, so a failing
    // check cannot leave it installed for later tests.
    QStringList opened;
    helpPages::setOpener([&opened](QWidget*, const QString& topic) { opened << topic; });
    frmUser w;
    w.show();
    // The key press must reach a focused widget in the active window for the window's F1 shortcut
    // to fire, so the test waits for activation and then asserts that some widget has focus.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(w.abMain->toolActions(QStringLiteral("miHelp")).first()->toolTip(), QStringLiteral("帮助 (F1)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    helpPages::setOpener({});
    // One call with an empty topic, which the comment above calls the help contents.
    EXPECT_EQ(opened, QStringList{QString()});
}

// Rejecting the dialog after unticking the box leaves "TRUE" as it was. OK with the box untouched
// still writes "True", because the value read as ticked is written back in the dialog's own
// spelling. OK after unticking writes "False".
TEST_F(UserWindow, OptionsDialogWritesOnlyOnChange) {
    const QString ini = gAppInfo().ConfigFileName;
    iniSet(ini, QStringLiteral("Tips"), QStringLiteral("AutoStart"), QStringLiteral("TRUE"));
    {
        frmOption dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("选项"));
        EXPECT_TRUE(dlg.chkTipShow->isChecked());
        dlg.chkTipShow->setChecked(false);
        dlg.reject();
    }
    EXPECT_EQ(iniGet(ini, QStringLiteral("Tips"), QStringLiteral("AutoStart")), QStringLiteral("TRUE"));
    {
        frmOption dlg;
        dlg.cmdOK_Click();
    }
    EXPECT_EQ(iniGet(ini, QStringLiteral("Tips"), QStringLiteral("AutoStart")), QStringLiteral("True"));
    {
        frmOption dlg;
        dlg.chkTipShow->setChecked(false);
        dlg.cmdOK_Click();
    }
    EXPECT_EQ(iniGet(ini, QStringLiteral("Tips"), QStringLiteral("AutoStart")), QStringLiteral("False"));
}

// A typed password is stored as its hash, which takes up to a second: made beside the window,
// which turns meanwhile, says it is saving and takes no second save and no close.
TEST_F(UserWindow, APasswordIsHashedBesideTheWindow) {
    frmUser w;
    w.show();
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "新建" : "修改");
        if (adding) {
            w.ItemNew();
            w.txtUserId->setText(QStringLiteral("beside"));
        } else {
            w.ItemModify();
        }
        const QString password = adding ? QStringLiteral("first-pw") : QStringLiteral("second-pw");
        w.txtUserPwd->setText(password);
        // turns counts every timer shot, and seen counts the shots that came while the title
        // showed the saving text.
        int turns = 0, seen = 0;
        bool held = true, secondTaken = false;
        QTimer tick;
        // A zero-interval timer fires on each turn of the event loop, so it runs only if ItemSave
        // lets the loop turn while the hash is made. During that time the password box and the
        // grid must be disabled, a second ItemSave must return false, and close() must not close
        // the window.
        QObject::connect(&tick, &QTimer::timeout, &w, [&] {
            ++turns;
            if (!w.windowTitle().contains(QStringLiteral("正在保存…"))) return;
            ++seen;
            held = held && !w.txtUserPwd->isEnabled() && !w.tdgList->isEnabled();
            secondTaken = secondTaken || w.ItemSave();
            w.close();
        });
        tick.start(0);
        // ItemSave still returns only after the hash is stored, so the login check below can
        // follow at once.
        ASSERT_TRUE(w.ItemSave()) << boxes.lastText().toStdString();
        tick.stop();
        EXPECT_GT(turns, 0) << "the window's thread did not turn during the hash";
        EXPECT_GT(seen, 0);
        EXPECT_TRUE(held);
        EXPECT_FALSE(secondTaken);
        // Once the save has finished, the window is still open and its title is back to the plain
        // one.
        EXPECT_TRUE(w.isVisible()) << "closed under the save";
        EXPECT_EQ(w.windowTitle(), QStringLiteral("用户管理"));
        EXPECT_TRUE(canLogIn(QStringLiteral("beside"), password));
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// A window acts only on what it read: a user whose read fails (another copy of the program holds
// the data file) or finds him gone (another copy deleted him) leaves the boxes empty, 修改 and 删除
// off, and neither tool acts on the user shown before.
TEST_F(UserWindow, AFailedOrEmptyReadLeavesNoUserToChangeOrDelete) {
    // A second connection to the same data file stands in for another copy of the program. The 50
    // ms busy timeout makes the window's blocked read fail quickly instead of waiting.
    db::Connection other;
    other.open(gConn().path(), db::currentFormatPassword());
    gConn().setBusyTimeout(50);
    // busy must run first, because the gone pass deletes u1 for good.
    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy" : "gone");
        frmUser w;
        select(w, QStringLiteral("sysB"));
        ASSERT_TRUE(w.abMain->toolEnabled(QStringLiteral("miItemDelete")));
        // The row is found before u1 is deleted behind the window, so the grid still lists u1 when
        // it is chosen.
        const int row = int(listed(w).indexOf(QStringLiteral("u1")));
        ASSERT_GE(row, 0);
        boxes.shown.clear();
        // An exclusive transaction makes the window's read of u1 fail with the busy text. Deleting
        // the row instead lets the read succeed but find nobody, and no box is shown.
        if (busy)
            other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
        else
            other.execute(QStringLiteral("DELETE FROM tUser WHERE user_id='u1'"));
        w.tdgList->setCurrentRow(row);
        // The lock is released right after the failed read, so the re-selection below can succeed.
        if (busy) other.execute(QStringLiteral("ROLLBACK"));
        if (busy) {
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_TRUE(boxes.lastText().contains(modCommon::kDataFileBusyText)) << boxes.lastText().toStdString();
        }
        EXPECT_EQ(w.currentId(), QString());
        EXPECT_EQ(w.txtUserId->text(), QString());
        EXPECT_FALSE(w.abMain->toolEnabled(QStringLiteral("miItemModify")));
        EXPECT_FALSE(w.abMain->toolEnabled(QStringLiteral("miItemDelete")));
        // Ok is scripted in case a tool shows a box anyway. Neither tool may act on sysB, the user
        // shown before.
        boxes.answer(Msg::Answer::Ok);
        w.ItemDelete();
        w.ItemModify();
        EXPECT_FALSE(w.isEditing());
        EXPECT_TRUE(UserAdmin::loadUser(gConn(), QStringLiteral("sysB")).has_value());
        // Chosen again once it can be read, the row shows its user.
        if (busy) {
            // Moving to sysB and back to u1 starts a fresh read, which now finds u1.
            w.tdgList->setCurrentRow(int(listed(w).indexOf(QStringLiteral("sysB"))));
            w.tdgList->setCurrentRow(row);
            EXPECT_EQ(w.currentId(), QStringLiteral("u1"));
        }
    }
}
