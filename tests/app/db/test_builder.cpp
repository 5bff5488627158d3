/*
 * Tests the data-file builder, the key settings, password hashing and the qvdbbuild program.
 * Library tests call db::buildDataFile with a small in-code schema inside a temporary folder. They
 * then reopen the result with the current format key to check its rows, hashes and integrity.
 * Program tests run the built executable through QProcess and skip when it is absent. Tests that
 * change environment variables put them back, either through EnvGuard's destructor or by hand at
 * the end.
 */
#include "app/core/apperror.h"
#include "app/db/connection.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/dberror.h"
#include "app/db/login.h"
#include "app/db/passwordhash.h"
#include "tests/app/db/dbtestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Two scripts: tables plus a view, then two user rows with empty passwords and one catalog row.
// '10_tables.sql' sorts before '20_rows.sql', which is the order the inserts need.
QList<db::SchemaScript> tinySchema() {
    // Given out of order: the builder runs them by name.
    return {
        {QStringLiteral("20_rows.sql"),
         QStringLiteral("INSERT INTO tUser (user_id, user_pwd, is_show, owner) VALUES ('Quorvel', '', 1, 'S');\n"
                        "INSERT INTO tUser (user_id, user_pwd, is_show, owner) VALUES ('QORBEX', '', 0, 'S');\n"
                        "INSERT INTO tAppInfo (db_catalog) VALUES ('CN');")},
        {QStringLiteral("10_tables.sql"),
         QStringLiteral("CREATE TABLE tUser (user_id TEXT PRIMARY KEY COLLATE NOCASE, user_pwd TEXT, "
                        "is_show INTEGER, login_time TEXT, owner TEXT);\n"
                        "CREATE TABLE tAppInfo (db_catalog TEXT);\n"
                        "CREATE VIEW vUser AS SELECT user_id FROM tUser WHERE is_show=1;")},
    };
}

// Records at construction whether the variable was set and its value, and restores exactly that on
// destruction. A test can then unset or change the variable freely, and one that was unset is
// unset again rather than left holding an empty value.
class EnvGuard {
public:
    explicit EnvGuard(const char* name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name)) {}
    ~EnvGuard() {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    // Stored as a pointer, not copied, so the text must outlive the guard; string literals do.
    const char* m_name;
    // Kept apart from m_value because qgetenv returns an empty array both for an unset variable
    // and for one set to empty.
    bool m_had;
    QByteArray m_value;
};

} // namespace

// Checks the built file end to end: no warnings, a header that is not plain SQLite, no leftover
// '.building' file, and stored passwords that are hashes, not text.
TEST(DataFileBuilder, MakesAKeyedFileWithHashedPasswords) {
    TempFolder dir;
    const QString out = dir.file(QStringLiteral("data/Quorvel.zid"));
    // The third argument is the administrator password; its quote would break any statement built
    // by pasting text, so quoting is covered too.
    const QStringList warnings = db::buildDataFile(out, tinySchema(), QStringLiteral("Adm1n'pw"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // fileHead reads 16 bytes; a plain SQLite database begins with this header, and a keyed one
    // does not.
    EXPECT_FALSE(fileHead(out).startsWith("SQLite format 3"));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".building")));

    db::Connection conn;
    // The file opens with the format key, not the administrator password, so the file key and the
    // login passwords stay separate.
    conn.open(out, db::currentFormatPassword());
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT db_catalog FROM tAppInfo")).toString(), QStringLiteral("CN"));
    const QString userHash =
        conn.scalar(QStringLiteral("SELECT user_pwd FROM tUser WHERE user_id='Quorvel'")).toString();
    const QString adminHash =
        conn.scalar(QStringLiteral("SELECT user_pwd FROM tUser WHERE user_id='QORBEX'")).toString();
    // Equality here would mean the password had been stored as plain text.
    EXPECT_NE(userHash, QStringLiteral("539"));
    EXPECT_TRUE(db::verifyPassword(QStringLiteral("539"), userHash));
    EXPECT_TRUE(db::verifyPassword(QStringLiteral("Adm1n'pw"), adminHash));
    // The two users get different passwords, so the administrator hash must reject the other
    // user's.
    EXPECT_FALSE(db::verifyPassword(QStringLiteral("539"), adminHash));
    // An empty list from checkIntegrity means no problems were found.
    EXPECT_TRUE(conn.checkIntegrity().isEmpty());
}

TEST(DataFileKeys, BlankKeySettingCountsAsUnset) {
    // A blank key must never mean "no encryption": the shipped default holds instead.
    const QByteArray saved = qgetenv("QUORVEL_DB_KEY");
    const bool wasSet = qEnvironmentVariableIsSet("QUORVEL_DB_KEY");
    qunsetenv("QUORVEL_DB_KEY");
    const QString unset = db::currentFormatPassword();
    // For an empty string, one space and mixed whitespace, the key must equal the unset default,
    // and a file built under it must refuse to open with no key.
    for (const char* blank : {"", " ", " \t  "}) {
        qputenv("QUORVEL_DB_KEY", blank);
        EXPECT_EQ(db::currentFormatPassword(), unset) << '"' << blank << '"';
        TempFolder dir;
        const QString out = dir.file(QStringLiteral("k.zid"));
        // One warning is expected, the same count ScriptsWithoutUsersStillMakeAFile gets for a
        // schema with no users.
        ASSERT_TRUE(db::buildDataFile(out, {{QStringLiteral("a.sql"), QStringLiteral("CREATE TABLE t(x);")}},
                                      QStringLiteral("pw"))
                        .size() == 1);
        db::Connection plain;
        EXPECT_THROW(plain.open(out, QString()), db::DbError) << "the file is keyed";
    }
    // A non-blank value is used as given, inner space included.
    qputenv("QUORVEL_DB_KEY", "my own key");
    EXPECT_EQ(db::currentFormatPassword(), QStringLiteral("my own key"));
    // Restores the variable by hand, unsetting it if it was unset before.
    if (wasSet)
        qputenv("QUORVEL_DB_KEY", saved);
    else
        qunsetenv("QUORVEL_DB_KEY");
}

// A file already at the target is left byte for byte as it was, and the builder throws AppError
// instead.
TEST(DataFileBuilder, NeverOverwritesAFile) {
    TempFolder dir;
    const QString out = dir.file(QStringLiteral("Quorvel.zid"));
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("user data");
    }
    EXPECT_THROW(db::buildDataFile(out, tinySchema(), QStringLiteral("pw")), AppError);
    EXPECT_EQ(fileHead(out), QByteArray("user data"));
}

// When a script fails after earlier ones have run, neither the target nor the '.building' file may
// remain, and the error description starts with the failing script's name.
TEST(DataFileBuilder, FailingScriptLeavesNoFile) {
    TempFolder dir;
    const QString out = dir.file(QStringLiteral("Quorvel.zid"));
    auto scripts = tinySchema();
    // Sorted last, '30_bad.sql' runs after the tables and rows exist, so only its own missing
    // table fails.
    scripts.append({QStringLiteral("30_bad.sql"), QStringLiteral("INSERT INTO tMissing VALUES (1);")});
    try {
        db::buildDataFile(out, scripts, QStringLiteral("pw"));
        ADD_FAILURE() << "no failure";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("30_bad.sql")));
    }
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(out + QStringLiteral(".building")));
}

// A schema with no users gives one warning rather than an error, and the file is still built and
// readable.
TEST(DataFileBuilder, ScriptsWithoutUsersStillMakeAFile) {
    TempFolder dir;
    const QString out = dir.file(QStringLiteral("Quorvel.zid"));
    const QStringList warnings = db::buildDataFile(
        out, {{QStringLiteral("01.sql"), QStringLiteral("CREATE TABLE t (x);")}}, QStringLiteral("pw"));
    EXPECT_EQ(warnings.size(), 1);
    db::Connection conn;
    conn.open(out, db::currentFormatPassword());
    EXPECT_TRUE(conn.hasTable(QStringLiteral("t")));
}

TEST(DataFileBuilder, ProgramRefusesAnExistingFile) {
    // The program is looked up relative to the stage folder fixed at compile time; the test skips
    // rather than fails when it is not built.
    const QString program = QDir(QStringLiteral(QV_STAGE_DIR)).absoluteFilePath(QStringLiteral("../bin/qvdbbuild"));
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "qvdbbuild not built";
    TempFolder dir;
    const QString out = dir.file(QStringLiteral("made.zid"));
    QProcess first;
    // The password is given on stdin, so none is generated and the first run should succeed.
    first.start(program, {out, QStringLiteral("--admin-password-stdin")});
    first.write("given-pw\n");
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    // The password given on stdin must not be echoed back in the output.
    EXPECT_FALSE(first.readAllStandardOutput().contains("given-pw"));
    db::Connection conn;
    conn.open(out, db::currentFormatPassword());
    conn.close();

    // Up to 1 MiB of the file is read before the second run and compared after it, to show the
    // refusal left the file untouched.
    const QByteArray before = fileHead(out, 1 << 20);
    QProcess second;
    second.start(program, {out});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_EQ(fileHead(out, 1 << 20), before);
}

// The administrator's password never comes from the command line, a generated one is shown only
// at a terminal, and a new one can be set in an existing file.
TEST(DataFileBuilder, ProgramTakesTheAdministratorPasswordOnlyFromStdinOrEnvironment) {
    const QString program = QDir(QStringLiteral(QV_STAGE_DIR)).absoluteFilePath(QStringLiteral("../bin/qvdbbuild"));
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "qvdbbuild not built";
    TempFolder dir;
    // Runs the program with the administrator password variable removed from the inherited
    // environment unless environmentPassword is given. It writes input and closes stdin so the
    // program never waits for more, and returns the exit code with stdout and stderr joined.
    auto run = [&](const QStringList& args, const QByteArray& input = QByteArray(),
                   const QByteArray& environmentPassword = QByteArray()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removed first, so a value set in the shell running the tests cannot reach the program.
        env.remove(QStringLiteral("QUORVEL_ADMIN_PASSWORD"));
        if (!environmentPassword.isEmpty())
            env.insert(QStringLiteral("QUORVEL_ADMIN_PASSWORD"), QString::fromUtf8(environmentPassword));
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return std::make_pair(p.exitCode(), p.readAllStandardOutput() + p.readAllStandardError());
    };
    // Checks through Login::checkPassword, the same path a login takes, against the administrator
    // user id.
    auto adminPasswordIs = [](const QString& file, const QString& password) {
        db::Connection conn;
        conn.open(file, db::currentFormatPassword());
        return Login::checkPassword(conn, db::kAdminUserId, password);
    };

    const QString refused = dir.file(QStringLiteral("refused.zid"));
    // Both spellings of the command-line option must be refused with exit code 2 and a message
    // pointing to --admin-password-stdin, and no file may be made.
    for (const QStringList& args : {QStringList{refused, QStringLiteral("--admin-password"), QStringLiteral("pw-1")},
                                    QStringList{refused, QStringLiteral("--admin-password=pw-1")}}) {
        const auto [code, output] = run(args);
        EXPECT_EQ(code, 2);
        EXPECT_TRUE(output.contains("--admin-password-stdin")) << output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(refused));
    }

    const QString fromStdin = dir.file(QStringLiteral("stdin.zid"));
    // The trailing CR LF must be stripped, while the inner space and the non-ASCII text are kept.
    EXPECT_EQ(run({fromStdin, QStringLiteral("--admin-password-stdin")}, "管理员 pw\r\n").first, 0);
    EXPECT_TRUE(adminPasswordIs(fromStdin, QStringLiteral("管理员 pw")));

    const QString fromEnvironment = dir.file(QStringLiteral("env.zid"));
    EXPECT_EQ(run({fromEnvironment}, QByteArray(), "env-pw").first, 0);
    EXPECT_TRUE(adminPasswordIs(fromEnvironment, QStringLiteral("env-pw")));

    // Generated with no terminal (a build log): the password appears nowhere in the output.
    const QString generated = dir.file(QStringLiteral("generated.zid"));
    // With no password from stdin or the environment the program generates one. Under QProcess the
    // output is a pipe, so the line that would show it must be absent, and the
    // --set-admin-password hint must be present.
    const auto [code, output] = run({generated});
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(output.contains("shown only now")) << output.toStdString();
    EXPECT_TRUE(output.contains("--set-admin-password")) << output.toStdString();

    // Sets a new password on the existing file through stdin.
    EXPECT_EQ(run({QStringLiteral("--set-admin-password"), generated, QStringLiteral("--admin-password-stdin")},
                  "second-pw\n")
                  .first,
              0);
    EXPECT_TRUE(adminPasswordIs(generated, QStringLiteral("second-pw")));
    // No terminal to ask twice on, an empty password, a missing file: nothing changes.
    EXPECT_EQ(run({QStringLiteral("--set-admin-password"), generated}).first, 2);
    EXPECT_NE(
        run({QStringLiteral("--set-admin-password"), generated, QStringLiteral("--admin-password-stdin")}, "\n").first,
        0);
    EXPECT_NE(run({QStringLiteral("--set-admin-password"), dir.file(QStringLiteral("none.zid")),
                   QStringLiteral("--admin-password-stdin")},
                  "x\n")
                  .first,
              0);
    // Checking again after the three refused runs shows that none of them changed the stored
    // password.
    EXPECT_TRUE(adminPasswordIs(generated, QStringLiteral("second-pw")));
}

TEST(DataFileBuilder, StagedDataFileIsSound) {
    // Skips when the staged file is absent.
    const QString staged = QStringLiteral(QV_STAGE_DIR) + QStringLiteral("/data/Quorvel.zid");
    if (!QFileInfo::exists(staged)) GTEST_SKIP() << "no staged data file";
    EXPECT_FALSE(fileHead(staged).startsWith("SQLite format 3"));
    // A copy, so that the test never holds the staged file open or changes it.
    TempFolder dir;
    const QString copy = dir.file(QStringLiteral("staged.zid"));
    ASSERT_TRUE(QFile::copy(staged, copy));
    db::Connection conn;
    conn.open(copy, db::currentFormatPassword());
    // Comparing against an empty list prints any problems found when the check fails.
    EXPECT_EQ(conn.checkIntegrity(), QStringList());
}

// Each key has a built-in default used when its variable is unset. A set variable replaces only
// its own key, so setting the legacy35 variable leaves legacy4xPassword at its default.
TEST(DataFileKeys, DefaultsAndEnvironment) {
    EnvGuard g1("QUORVEL_DB_KEY"), g2("QUORVEL_DB_KEY_4X"), g3("QUORVEL_DB_KEY_35");
    qunsetenv("QUORVEL_DB_KEY");
    qunsetenv("QUORVEL_DB_KEY_4X");
    qunsetenv("QUORVEL_DB_KEY_35");
    EXPECT_EQ(db::currentFormatPassword(), QStringLiteral("Vantrix5147"));
    EXPECT_EQ(db::legacy4xPassword(), QStringLiteral("Pellond3826"));
    EXPECT_EQ(db::legacy35Password().size(), 20);
    qputenv("QUORVEL_DB_KEY", "from-env");
    qputenv("QUORVEL_DB_KEY_35", "old-env");
    EXPECT_EQ(db::currentFormatPassword(), QStringLiteral("from-env"));
    EXPECT_EQ(db::legacy35Password(), QStringLiteral("old-env"));
    EXPECT_EQ(db::legacy4xPassword(), QStringLiteral("Pellond3826"));
}

// Hashes carry the $argon2 prefix, and each call salts anew, so the same password hashes
// differently. Verification rejects a near miss, an empty password, and stored values that are
// empty, plain text or a long run of '$'.
TEST(PasswordHash, VerifiesOnlyTheRightPassword) {
    const QString hash = db::hashPassword(QStringLiteral("密码'539"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2")));
    EXPECT_TRUE(db::verifyPassword(QStringLiteral("密码'539"), hash));
    EXPECT_FALSE(db::verifyPassword(QStringLiteral("密码'538"), hash));
    EXPECT_FALSE(db::verifyPassword(QString(), hash));
    EXPECT_NE(db::hashPassword(QStringLiteral("密码'539")), hash); // salted
    for (const QString& stored : {QString(), QStringLiteral("539"), QString(200, QLatin1Char('$'))})
        EXPECT_FALSE(db::verifyPassword(QStringLiteral("539"), stored));
    // randomPassword gives the requested length, and two calls give different results.
    const QString random = db::randomPassword(12);
    EXPECT_EQ(random.size(), 12);
    EXPECT_NE(db::randomPassword(12), random);
}
