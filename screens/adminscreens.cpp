// Pictures of the user window, the options dialog, the backup and restore windows and the
// administration window as a user sees them, for a person to look at. Runs only when
// QV_SCREENSHOT_DIR names a folder; under a real display (for example "-platform xcb" on Xvfb)
// it also takes the whole screen with ImageMagick's import.
#include "admin/core/useradmin.h"
#include "admin/frmoption.h"
#include "admin/frmuser.h"
#include "app/core/clsappinfo.h"
#include "app/db/modcommondb.h"
#include "maintenance/frmadmin.h"
#include "maintenance/frmdatabackup.h"
#include "maintenance/frmdatarestore.h"
#include "tests/screenshots.h"
#include "tests/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AdminScreens : public screenshots::Shots<::testing::Test> {
protected:
    void SetUp() override {
        Shots::SetUp();
        if (ready()) setUpLoggedIn(dir.path());
    }
    void TearDown() override { modCommonDB::ConnectionClose(modCommonDB::gConn()); }
    static void settle() { screenshots::settle(); }
    void shoot(QWidget* w, const QString& name) {
        EXPECT_TRUE(screenshots::shoot(w, m_folder, name));
        w->hide();
    }
    QTemporaryDir dir;
    ScriptedMessages boxes;
};

} // namespace

TEST_F(AdminScreens, UserOptionsBackupRestoreAndAdministration) {
    const UserAdmin::Actor admin{QStringLiteral("QORBEX"), true};
    UserAdmin::addUser(modCommonDB::gConn(), admin, {QStringLiteral("王小明"), QStringLiteral("pw-1"), true});
    UserAdmin::addUser(modCommonDB::gConn(), {QStringLiteral("x"), false},
                       {QStringLiteral("Tom's"), QStringLiteral("pw-2"), false});
    {
        frmUser w;
        shoot(&w, QStringLiteral("user-browse"));
        w.ItemModify();
        shoot(&w, QStringLiteral("user-modify"));
        w.ItemCancel();
        w.ItemNew();
        w.txtUserId->setText(QStringLiteral("新用户"));
        w.txtUserPwd->setText(QStringLiteral("secret"));
        shoot(&w, QStringLiteral("user-new"));
        w.ItemCancel();
    }
    {
        frmOption w;
        shoot(&w, QStringLiteral("options"));
    }
    {
        frmDataBackup w;
        shoot(&w, QStringLiteral("backup"));
    }
    {
        frmDataRestore w;
        w.txtPath->setText(gAppInfo().MainDataFilePath + QStringLiteral("/QuorvelBak(2026-12-14).zid"));
        shoot(&w, QStringLiteral("restore"));
    }
    {
        frmAdmin w({});
        shoot(&w, QStringLiteral("admin"));
    }
}
