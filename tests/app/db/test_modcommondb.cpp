/*
 * Tests the shared connection helpers against a small fixture data file: opening and closing
 * gConn, waiting on another writer's lock, the existsOr fallback, record counts, getCountByField's
 * value binding and name checks, and the Chinese wording of integrity findings. Each
 * SharedConnection test builds a fresh file in its own temporary folder, and TearDown closes the
 * global connection so that no test's open state carries into the next. ScriptedMessages and
 * LogCapture catch message boxes and log lines, so the tests can show that failures are logged and
 * no window is shown. From the counts below, the fixture's tStamp holds one row: stamp_id 1, class
 * 1, name 'First'.
 */
#include "app/core/apperror.h"
#include "app/db/connection.h"
#include "app/db/modcommondb.h"
#include "tests/app/db/dbtestsupport.h"
#include "tests/busysleeps.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QFile>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <thread>

using modCommonDB::gConn;

namespace {

// Fixture for tests of gConn. gConn is process-wide, so each test must leave it closed for the
// next.
class SharedConnection : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file(QStringLiteral("Quorvel.zid"));
        // Only the path is prepared here. Each test opens gConn itself, so the failure tests can
        // try a wrong key, a missing file or a damaged file first.
        makeFixtureFile(path);
    }
    // Closes gConn even after a failed assertion, so the next test's ConnectionOpen does not just
    // answer true for this file.
    void TearDown() override { modCommonDB::ConnectionClose(gConn()); }
    TempFolder dir;
    QString path;
};

} // namespace

// The tests' message service fails any test that shows a box while the shared connection holds
// the write lock, so no core can ask or warn inside its transaction unnoticed.
TEST_F(SharedConnection, TheTestServiceFailsABoxShownInsideATransaction) {
    ScriptedMessages msgs;
    // kTestKey is the password makeFixtureFile encrypts with.
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    Msg::warning(QStringLiteral("outside"));
    // Each recorded box carries whether gConn held a transaction when it was shown.
    EXPECT_FALSE(msgs.shown.last().inTransaction);
    {
        // No commit: the scope only needs a transaction to be open while the box is shown.
        db::Transaction tx(gConn());
        // EXPECT_NONFATAL_FAILURE, from gtest-spi, passes only when the call records a nonfatal
        // failure with this text. This proves the service flags the box instead of letting it
        // pass.
        EXPECT_NONFATAL_FAILURE(Msg::warning(QStringLiteral("inside")), "box shown inside a transaction: inside");
    }
    // The box is still recorded after the failure, with the flag set.
    EXPECT_TRUE(msgs.shown.last().inTransaction);
}

// Another copy of the program (another account, a shared folder) writing the same data file:
// the shared connection waits for its lock rather than failing at once, and writes after it.
TEST_F(SharedConnection, AWriteWaitsWhileAnotherConnectionWrites) {
    ScriptedMessages msgs;
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    db::Connection other;
    other.open(path, kTestKey);
    // BEGIN IMMEDIATE takes the write lock at once, so gConn's update below must wait for it.
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    other.execute(QStringLiteral("UPDATE tStamp SET stamp_name='Other' WHERE stamp_id=1"));
    // Counts the sleeps gConn takes while it waits for the lock. A count above zero is the proof
    // that it waited.
    BusySleeps sleeps;
    // The other lets go once the shared connection has begun to wait for its lock.
    std::thread release([&] {
        // Committing only after the first sleep makes sure gConn really met the lock, rather than
        // finding the file free.
        EXPECT_TRUE(until([&] { return sleeps.count() > 0; }));
        other.execute(QStringLiteral("COMMIT"));
    });
    // Blocks until the other side commits, then succeeds rather than throwing a busy error.
    EXPECT_NO_THROW(gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_code='J1a' WHERE stamp_id=1")));
    release.join();
    EXPECT_GT(sleeps.count(), 0) << "the write waited for the other's lock";
    // Both edits are present: the other's name and gConn's code. So gConn wrote after the commit
    // and kept the other's change.
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_code || ' ' || stamp_name FROM tStamp WHERE stamp_id=1")),
              QVariant(QStringLiteral("J1a Other")));
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(SharedConnection, OpensOnceAndAnswersTrueWhileOpen) {
    ScriptedMessages msgs;
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    EXPECT_TRUE(gConn().isOpen());
    // Already open: True without looking at the path or the password.
    EXPECT_TRUE(modCommonDB::ConnectionOpen(gConn(), dir.file(QStringLiteral("other.zid")), QStringLiteral("x")));
    EXPECT_EQ(gConn().path(), path);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(SharedConnection, AMissingFileIsTheCallersToReport) {
    LogCapture log;
    ScriptedMessages msgs;
    EXPECT_FALSE(modCommonDB::ConnectionOpen(gConn(), dir.file(QStringLiteral("gone.zid")), kTestKey));
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(modCommonDB::missingDataFileText(), QStringLiteral("Database not existed!"));
    // The failed open left no empty file behind at the missing path.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("gone.zid"))));
    EXPECT_FALSE(gConn().isOpen());
}

TEST_F(SharedConnection, ExistsOrAnswersTheQueryOrTheUnknownAnswerWithALogLine) {
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    gConn().execute(QStringLiteral("CREATE TABLE tProbe (name TEXT, n INTEGER)"));
    gConn().execute(QStringLiteral("INSERT INTO tProbe VALUES ('0', 0)"));
    // Builds a factory of the SQL for existsOr. Failures can come either from the statement or
    // from the factory itself.
    const auto probe = [](const QString& where, const QVariantList& params) {
        return [=] { return SqlText(QStringLiteral("SELECT 1 FROM tProbe WHERE ") + where, params); };
    };
    LogCapture log;
    // Both fallbacks are run: the answer depends on the fallback only when the query fails.
    for (bool unknown : {false, true}) {
        // A row whose values read as zero is a row all the same.
        EXPECT_TRUE(modCommonDB::existsOr(unknown, QStringLiteral("probe"), probe(QStringLiteral("n=?"), {0})));
        EXPECT_FALSE(modCommonDB::existsOr(unknown, QStringLiteral("probe"), probe(QStringLiteral("n=?"), {1})));
        EXPECT_EQ(
            modCommonDB::existsOr(unknown, QStringLiteral("probe.failed()"), probe(QStringLiteral("missing=?"), {1})),
            unknown);
        EXPECT_EQ(modCommonDB::existsOr(unknown, QStringLiteral("probe.thrown()"),
                                        []() -> SqlText { throw AppError::typeMismatch(); }),
                  unknown);
    }
    // Each failure's log line names its label, and the thrown error's own text is logged too.
    EXPECT_TRUE(log.text().contains(QStringLiteral("probe.failed()")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("probe.thrown()")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Type mismatch")));
    // A failed query leaves no transaction open.
    EXPECT_FALSE(gConn().inTransaction());
}

TEST_F(SharedConnection, WrongPasswordIsLoggedWithoutWindowOrPassword) {
    LogCapture log;
    ScriptedMessages msgs;
    const QString wrong = QStringLiteral("Wrong-Pass-4711");
    EXPECT_FALSE(modCommonDB::ConnectionOpen(gConn(), path, wrong));
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_FALSE(gConn().isOpen());
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("modCommonDB.ConnectionOpen()")));
    // Code 26 is SQLite's error for a wrong key or a file that is not a database.
    EXPECT_TRUE(text.contains(QStringLiteral("26 file is encrypted or is not a database")));
    // Neither the wrong password nor the right one may show up in the log.
    EXPECT_FALSE(text.contains(wrong));
    EXPECT_FALSE(text.contains(kTestKey));
}

TEST_F(SharedConnection, DamagedFileIsLoggedWithoutWindow) {
    LogCapture log;
    ScriptedMessages msgs;
    QFile f(path);
    // Cutting the file to 600 bytes damages it, so the open must fail.
    ASSERT_TRUE(f.resize(600));
    EXPECT_FALSE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("modCommonDB.ConnectionOpen()")));
}

TEST_F(SharedConnection, CloseTwiceAndOpenAfresh) {
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    gConn().beginTransaction();
    gConn().execute(QStringLiteral("DELETE FROM tStamp"));
    // Closing while a transaction is open drops it without saving.
    modCommonDB::ConnectionClose(gConn());
    EXPECT_FALSE(gConn().isOpen());
    // A second close on a closed connection does nothing and throws nothing.
    modCommonDB::ConnectionClose(gConn());
    EXPECT_FALSE(gConn().isOpen());
    // A fresh connection: the open transaction went with the old one, unsaved.
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    EXPECT_FALSE(gConn().inTransaction());
    // The DELETE was never committed, so the fixture's one row is still there.
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toInt(), 1);
}

TEST_F(SharedConnection, RecordCountLeavesTheFirstRow) {
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id) VALUES (2), (3)"));
    db::Recordset rs = gConn().query(QStringLiteral("SELECT stamp_id FROM tStamp ORDER BY stamp_id"));
    // The cursor now sits on the second row, stamp_id 2.
    rs.moveNext();
    EXPECT_EQ(modCommonDB::getRecordCount(rs), 3);
    // After counting, the cursor is back on the first row, stamp_id 1, not where it was before the
    // call.
    EXPECT_EQ(rs.field(0).toInt(), 1);
    rs.moveLast();
    rs.moveNext();
    // Past the last row there is no current row, so the count is 0 even though the set has rows.
    EXPECT_EQ(modCommonDB::getRecordCount(rs), 0); // at EOF: no current row, no count
    db::Recordset empty = gConn().query(QStringLiteral("SELECT stamp_id FROM tStamp WHERE 1=0"));
    EXPECT_EQ(modCommonDB::getRecordCount(empty), 0);
    modCommonDB::RecordSetClose(rs);
    EXPECT_FALSE(rs.isOpen());
    // Closing twice is harmless, and a closed set counts 0.
    modCommonDB::RecordSetClose(rs);
    EXPECT_EQ(modCommonDB::getRecordCount(rs), 0);
}

TEST_F(SharedConnection, CountByFieldBindsValues) {
    LogCapture log;
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    // The two O'Brien names are bound as parameters. Row 4's doubled quotes store the literal text
    // x' OR '1'='1.
    gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_name, stamp_class_code) VALUES "
                                   "(2, ?, 1), (3, ?, 2), (4, 'x'' OR ''1''=''1', 2)"),
                    {QStringLiteral("O'Brien"), QStringLiteral("O'Brien")});
    const QString t = QStringLiteral("tStamp");
    const QString name = QStringLiteral("stamp_name");
    // The apostrophe that broke the old statement is just a character now.
    EXPECT_EQ(modCommonDB::getCountByField(t, name, QStringLiteral("O'Brien"), true), 2);
    EXPECT_EQ(modCommonDB::getCountByField(t, name, QStringLiteral("o'brien"), true), 2); // like Jet: no case
    // The injection text is compared as a value, so it matches only row 4 and not every row.
    EXPECT_EQ(modCommonDB::getCountByField(t, name, QStringLiteral("x' OR '1'='1"), true), 1);
    EXPECT_EQ(modCommonDB::getCountByField(t, name, QStringLiteral("First"), true), 1);
    EXPECT_EQ(modCommonDB::getCountByField(t, name, QStringLiteral("Nobody"), true), 0);
    // Numbers and exclusions.
    EXPECT_EQ(modCommonDB::getCountByField(t, QStringLiteral("stamp_class_code"), QStringLiteral("2"), false), 2);
    // Excluding stamp_id 2 leaves only row 3 of the two O'Brien rows.
    EXPECT_EQ(modCommonDB::getCountByField(t, name, QStringLiteral("O'Brien"), true, true, QStringLiteral("stamp_id"),
                                           2, false),
              1);
    // Class 1 holds rows 1 and 2. Excluding the name O'Brien leaves row 1.
    EXPECT_EQ(modCommonDB::getCountByField(t, QStringLiteral("stamp_class_code"), QStringLiteral("1"), false, true,
                                           name, QStringLiteral("O'Brien"), true),
              1);
    // Successful counts write nothing to the log.
    EXPECT_TRUE(log.text().isEmpty());
}

TEST_F(SharedConnection, CountByFieldRefusesNamesOutsideTheSchema) {
    LogCapture log;
    ScriptedMessages msgs;
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, kTestKey));
    struct Case {
        const char* table;
        const char* field;
        const char* exclusionField;
    };
    // Each case puts a table or field name that is not a plain user table or column of the schema.
    // sqlite_master is refused even though SQLite has it.
    const QList<Case> cases{
        {"tNothing", "stamp_name", nullptr},
        {"tStamp", "no_field", nullptr},
        {"tStamp WHERE 1=1 --", "stamp_name", nullptr},
        {"tStamp", "stamp_name=stamp_name OR stamp_name", nullptr},
        {"tStamp", "stamp_name", "stamp_id OR 1=1 --"},
        {"sqlite_master", "name", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const bool excl = c.exclusionField != nullptr;
        // A refused name gives 0, the same as no match, so the log is the only way to tell the two
        // apart.
        EXPECT_EQ(modCommonDB::getCountByField(QString::fromUtf8(c.table), QString::fromUtf8(c.field),
                                               QStringLiteral("First"), true, excl,
                                               excl ? QString::fromUtf8(c.exclusionField) : QString(), 0, false),
                  0);
    }
    // A non-number where a number belongs is a failure, not a text comparison.
    EXPECT_EQ(modCommonDB::getCountByField(QStringLiteral("tStamp"), QStringLiteral("stamp_id"),
                                           QStringLiteral("1 OR 1=1"), false),
              0);
    EXPECT_TRUE(msgs.shown.isEmpty());
    // Exactly one log line per refusal: the six cases plus the non-numeric value.
    EXPECT_EQ(log.text().count(QStringLiteral("modCommonDB.getCountByField()")), cases.size() + 1);
}

// The damage a file's check finds is said in the program's words: which page and which part of the
// file, never the engine's English lines; the refusal says what to do.
TEST(DamageText, EveryFindingOfTheCheckIsSaidInChinese) {
    // Pairs of one line of the integrity check's output and the sentence the program shows for it.
    const struct {
        const char* finding;
        const char* said; // empty: left out
    } cases[] = {
        {"*** in database main ***", ""},
        {"Page 52: btreeInitPage() returns error code 11", "第 52 页（存放记录的页）无法读取"},
        {"Tree 5 page 52: btreeInitPage() returns error code 11", "第 52 页（存放记录的页）无法读取"},
        {"On tree page 7 cell 3: Rowid 12 out of order", "第 7 页（存放记录的页）中的第 3 条记录已损坏"},
        {"Tree 2 page 9 cell 1: invalid page number 4000", "第 9 页（存放记录的页）中的第 1 条记录已损坏"},
        {"On page 11 at right child: 2nd reference to page 12", "第 11 页已损坏"},
        {"Main freelist: size is 3 but should be 4", "文件中空闲页的列表已损坏"},
        {"Page 40 is never used", "第 40 页不属于文件的任何部分（文件的页面结构已损坏）"},
        {"row 5 missing from index ixStamp", "索引与数据表中的记录不一致"},
        {"database disk image is malformed", "文件的结构已损坏，无法读取"},
        {"foreign key: tStamp row 7 has no parent in tStampClass",
         "数据表 tStamp 的第 7 行所引用的 tStampClass 中的记录不存在"},
        {"第 814 页的内容全为零", "第 814 页的内容全为零"},
        // The engine's lines that name a table or an index in Chinese are the engine's all the same.
        {"row 5 missing from index 邮票索引", "索引与数据表中的记录不一致"},
        {"On tree page 7 cell 3: 第 2 行 out of order", "第 7 页（存放记录的页）中的第 3 条记录已损坏"},
        {"NULL value in 邮票.stamp_name", "数据表中有不符合规则的记录"},
        {"something the check never said before", "文件中有损坏的内容"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finding);
        // Lines naming a page and cell keep those numbers. Any line not recognised gets a general
        // sentence rather than the engine's text.
        EXPECT_EQ(modCommonDB::damageSaid(QString::fromUtf8(c.finding)), QString::fromUtf8(c.said));
    }
    // The full refusal text for a file, built from several findings at once, including the
    // database header line.
    const QString text = modCommonDB::damagedDataFileText(
        QStringLiteral("/data/Q.zid"), QStringLiteral("*** in database main ***\nPage 52: btreeInitPage() returns "
                                                      "error code 11\nOn tree page 7 cell 3: Rowid 12 out of order"));
    // None of the engine's English wording survives into the text shown to the user.
    EXPECT_FALSE(text.contains(QLatin1String("btreeInitPage"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("error code"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第 52 页（存放记录的页）无法读取"))) << text.toStdString();
    // The refusal also tells the user to replace the file with a backup data file.
    EXPECT_TRUE(text.contains(QStringLiteral("请用备份数据文件替换它"))) << text.toStdString();
}
