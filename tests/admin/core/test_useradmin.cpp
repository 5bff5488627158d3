// The user rules on a real data file: adding, changing and deleting users, each owner rule and
// each refusal as one row of a table. Passwords are checked only by logging in with them; no
// test reads a stored password.
#include "admin/core/useradmin.h"
#include "app/db/login.h"
#include "tests/admin/admintestdata.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using UserAdmin::Verdict;

namespace {

enum class Op { Add, Modify, Delete };

// Each field holds one part of the case: actor and actorIsAdmin make the logged-in user, target
// names the row as loaded, id, password and isShow are what was typed, and expected is the verdict
// the call must return.
struct UserCase {
    const char* name;
    const char* actor;
    bool actorIsAdmin;
    Op op;
    const char* target; // the user as loaded (modify, delete)
    const char* id;     // typed id (add, modify)
    const char* password;
    bool isShow;
    Verdict expected;
};

// The rows rely on the users seeded by admintest::copyBase; "ghost" is absent there, so modifying
// or deleting it gives NotFound.
const UserCase kCases[] = {
    // Adding: validation in order, ids without regard to case, owner by who adds.
    {"AddByAdminIsSystemUser", "QORBEX", true, Op::Add, "", "newS", "pw-1", true, Verdict::Done},
    {"AddByUserIsUserOwned", "u1", false, Op::Add, "", "newU", "pw-2", false, Verdict::Done},
    {"AddEmptyIdStopsAtId", "u1", false, Op::Add, "", "", "", true, Verdict::IdBlank},
    {"AddExistingIdOtherCase", "u1", false, Op::Add, "", "QUORVEL", "pw", true, Verdict::IdExists},
    {"AddAdministratorsId", "u1", false, Op::Add, "", "qorbex", "pw", true, Verdict::IdExists},
    // An id that only looks other (blanks around, a character that shows nothing) is the id it
    // looks like.
    {"AddLookAlikeIdWithBlanks", "u1", false, Op::Add, "", " quorvel ", "pw", true, Verdict::IdExists},
    {"AddLookAlikeIdWithInvisibles", "u1", false, Op::Add, "", "\u200FQuor\u200Bvel\uFEFF", "pw", true,
     Verdict::IdExists},
    {"AddBlankId", "u1", false, Op::Add, "", " \u200B ", "pw", true, Verdict::IdBlank},
    {"AddWithoutPassword", "u1", false, Op::Add, "", "newX", "", true, Verdict::PasswordBlank},
    {"AddWithBlankPassword", "u1", false, Op::Add, "", "newX", "   ", true, Verdict::PasswordBlank},
    {"AddIdWithApostrophe", "u1", false, Op::Add, "", "Tom's", "pw-3", true, Verdict::Done},
    // Changing.
    {"ChangeOtherUsersFlag", "u1", false, Op::Modify, "u2", "u2", "", false, Verdict::Done},
    {"ChangeOtherUsersPassword", "u1", false, Op::Modify, "u2", "u2", "new-u2", true, Verdict::Done},
    {"RenameOtherUser", "u1", false, Op::Modify, "u2", "u2new", "", true, Verdict::Done},
    {"RenameApostropheUser", "u1", false, Op::Modify, "O'Brien", "O'Neil", "", true, Verdict::Done},
    {"RenameToTakenId", "u1", false, Op::Modify, "u2", "quorvel", "", true, Verdict::IdExists},
    {"RenameToLookAlikeId", "u1", false, Op::Modify, "u2", "  Quorvel\u202C", "", true, Verdict::IdExists},
    {"RenameOwnIdInCaseOnly", "u1", false, Op::Modify, "u1", "U1", "", true, Verdict::IdExists},
    {"RenameSelf", "u1", false, Op::Modify, "u1", "u1new", "", true, Verdict::LoggedInRename},
    {"ChangeOwnPassword", "u1", false, Op::Modify, "u1", "u1", "mine-new", true, Verdict::Done},
    {"ChangeOwnFlag", "Quorvel", false, Op::Modify, "Quorvel", "Quorvel", "", false, Verdict::Done},
    {"SystemUserPasswordByUser", "u1", false, Op::Modify, "Quorvel", "Quorvel", "taken-over", true,
     Verdict::OtherSystemUser},
    {"SystemUserRenameByUser", "u1", false, Op::Modify, "Quorvel", "Quorvel2", "", true, Verdict::OtherSystemUser},
    {"SystemUserPasswordBySystemUser", "Quorvel", false, Op::Modify, "sysB", "sysB", "x-pw", true,
     Verdict::OtherSystemUser},
    {"SystemUserFlagByUser", "u1", false, Op::Modify, "Quorvel", "Quorvel", "", false, Verdict::Done},
    {"SystemUserPasswordByAdmin", "QORBEX", true, Op::Modify, "Quorvel", "Quorvel", "reset-539", true, Verdict::Done},
    {"NothingChanged", "u1", false, Op::Modify, "u2", "u2", "", true, Verdict::Unchanged},
    {"ChangeToEmptyId", "u1", false, Op::Modify, "u2", "", "", true, Verdict::IdBlank},
    {"ChangeToBlankPassword", "u1", false, Op::Modify, "u2", "u2", "  ", true, Verdict::PasswordBlank},
    {"ChangeVanishedUser", "u1", false, Op::Modify, "ghost", "ghost", "pw", true, Verdict::NotFound},
    // Deleting.
    {"DeleteUserOwned", "u1", false, Op::Delete, "u2", "", "", true, Verdict::Done},
    {"DeleteSystemUserByUser", "u1", false, Op::Delete, "Quorvel", "", "", true, Verdict::SystemUserDelete},
    {"DeleteSelf", "u1", false, Op::Delete, "U1", "", "", true, Verdict::LoggedInDelete},
    {"DeleteSelfAsSystemUser", "Quorvel", false, Op::Delete, "Quorvel", "", "", true, Verdict::SystemUserDelete},
    {"DeleteSystemUserByAdmin", "QORBEX", true, Op::Delete, "sysB", "", "", true, Verdict::Done},
    {"AdminDeletesHimself", "QORBEX", true, Op::Delete, "qorbex", "", "", true, Verdict::LoggedInDelete},
    {"DeleteApostropheUser", "u1", false, Op::Delete, "O'Brien", "", "", true, Verdict::Done},
    {"DeleteVanishedUser", "u1", false, Op::Delete, "ghost", "", "", true, Verdict::NotFound},
};

// Names the case in test output instead of its bytes.
void PrintTo(const UserCase& c, std::ostream* os) {
    *os << c.name;
}

// Each parameter gets a fresh copy of the base data file in its own temporary directory, so rows
// written by one case never reach another.
class UserRules : public ::testing::TestWithParam<UserCase> {
protected:
    // Tools are loaded before the file is copied and opened; the one connection serves every
    // UserAdmin call and every check in the test.
    void SetUp() override {
        loadToolsForTests();
        admintest::copyBase(file());
        conn.open(file(), db::currentFormatPassword());
    }
    QString file() const { return dir.filePath(QStringLiteral("Quorvel.zid")); }
    // Who logs in with which password, the administrator left out of nobody.
    bool canLogIn(const QString& id, const QString& password) {
        // Login::authenticate gives back an id, and a login counts only when that id equals the
        // one asked for, without regard to case; any other result counts as a failed login.
        return Login::authenticate(conn, id, password).compare(id, Qt::CaseInsensitive) == 0;
    }
    // Each row is joined as "id|is_show|login_time|owner" in id order, with the password column
    // left out, so a before/after comparison shows any other written change.
    QStringList rows() {
        QStringList out;
        const db::Recordset rs =
            conn.query(QStringLiteral("SELECT user_id,is_show,login_time,owner FROM tUser ORDER BY user_id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            out << QStringList{rs.text(r, 0), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3)}.join(QLatin1Char('|'));
        return out;
    }

    // Members are destroyed in reverse order, so conn closes before dir removes the file it holds
    // open.
    QTemporaryDir dir;
    db::Connection conn;
};

} // namespace

TEST_P(UserRules, VerdictAndEffect) {
    const UserCase& c = GetParam();
    const UserAdmin::Actor actor{QString::fromUtf8(c.actor), c.actorIsAdmin};
    const UserAdmin::UserInput input{QString::fromUtf8(c.id), QString::fromUtf8(c.password), c.isShow};
    const QString target = QString::fromUtf8(c.target);
    const QStringList before = rows();

    Verdict got = Verdict::Done;
    switch (c.op) {
    case Op::Add:
        got = UserAdmin::addUser(conn, actor, input);
        break;
    case Op::Modify:
        got = UserAdmin::modifyUser(conn, actor, target, input);
        break;
    case Op::Delete:
        // checkDelete is asked before anything is deleted and must give the same verdict that
        // deleteUser then returns.
        EXPECT_EQ(UserAdmin::checkDelete(conn, actor, target), c.expected);
        got = UserAdmin::deleteUser(conn, actor, target);
        break;
    }
    ASSERT_EQ(got, c.expected);
    // Any verdict other than Done must leave the table exactly as it was.
    if (got != Verdict::Done) {
        // Every refusal needs a text to show; only Unchanged may have an empty one.
        EXPECT_FALSE(UserAdmin::verdictText(got).isEmpty() && got != Verdict::Unchanged);
        EXPECT_EQ(rows(), before) << "a refused or empty change wrote nothing";
        // rows() carries no passwords, so logging in with each seeded password is what shows that
        // no password changed.
        for (const admintest::KnownUser& u : admintest::kUsers)
            EXPECT_TRUE(canLogIn(QString::fromUtf8(u.id), QString::fromUtf8(u.password))) << u.id;
        return;
    }

    switch (c.op) {
    case Op::Add: {
        // A new row is owned "S" when an administrator adds it and "U" otherwise, has no login
        // time yet, and logs in with the typed password.
        const auto row = UserAdmin::loadUser(conn, input.id);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->owner, c.actorIsAdmin ? QStringLiteral("S") : QStringLiteral("U"));
        EXPECT_EQ(row->isShow, c.isShow);
        EXPECT_EQ(row->loginTime, QString());
        EXPECT_TRUE(canLogIn(input.id, input.password));
        break;
    }
    case Op::Modify: {
        // The seeded user the case started from gives the owner and password the row had before
        // the change.
        const auto old = std::find_if(std::begin(admintest::kUsers), std::end(admintest::kUsers),
                                      [&](const admintest::KnownUser& u) { return target == QString::fromUtf8(u.id); });
        ASSERT_NE(old, std::end(admintest::kUsers));
        const auto row = UserAdmin::loadUser(conn, input.id);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->id, input.id);
        EXPECT_EQ(row->isShow, c.isShow);
        // The login time and owner stay with the row.
        EXPECT_EQ(row->owner, QString::fromUtf8(old->owner));
        // A rename moves the row, so the old id must no longer load.
        if (input.id != target) {
            EXPECT_FALSE(UserAdmin::loadUser(conn, target).has_value());
        }
        // An empty password box keeps the old password; a typed one replaces it, and the old one
        // must then fail.
        if (input.password.isEmpty()) {
            EXPECT_TRUE(canLogIn(input.id, QString::fromUtf8(old->password))) << "an empty box keeps the password";
        } else {
            EXPECT_TRUE(canLogIn(input.id, input.password));
            EXPECT_FALSE(canLogIn(input.id, QString::fromUtf8(old->password)));
        }
        break;
    }
    case Op::Delete:
        EXPECT_FALSE(UserAdmin::loadUser(conn, target).has_value());
        // Exactly one row is gone.
        EXPECT_EQ(rows().size(), before.size() - 1);
        break;
    }
}

// The fourth argument names each instance by its case name, so the names must be unique and made
// of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Table, UserRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UserCase>& info) { return std::string(info.param.name); });

TEST(UserList, LeavesOutTheAdministratorAndNeverCarriesPasswords) {
    loadToolsForTests();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Quorvel.zid"));
    admintest::copyBase(file);
    db::Connection conn;
    conn.open(file, db::currentFormatPassword());
    // Every stored password a mark no other field holds, so that a password in the list shows
    // under whatever name its column carries.
    conn.execute(QStringLiteral("UPDATE tUser SET user_pwd='pw-mark-'||user_id"));
    const db::Recordset rs = UserAdmin::listUsers(conn);
    QStringList ids;
    for (int r = 0; r < rs.rowCount(); ++r)
        ids << rs.text(r, 0);
    // The administrator's row is absent from the list, and the remaining ids come back in this
    // order.
    EXPECT_EQ(ids, (QStringList{"O'Brien", "Quorvel", "sysB", "u1", "u2"}));
    for (int r = 0; r < rs.rowCount(); ++r)
        for (int c = 0; c < rs.columnCount(); ++c)
            EXPECT_FALSE(rs.value(r, c).toString().contains(QStringLiteral("pw-mark-")))
                << "row " << r << ", column " << rs.columnName(c).toStdString();
    // loadUser returns nothing for an unknown id and finds an id asked in any case, giving back
    // the id as stored: "O'BRIEN" loads "O'Brien".
    EXPECT_FALSE(UserAdmin::loadUser(conn, QStringLiteral("nobody")).has_value());
    EXPECT_EQ(UserAdmin::loadUser(conn, QStringLiteral("O'BRIEN"))->id, QStringLiteral("O'Brien"));
}
