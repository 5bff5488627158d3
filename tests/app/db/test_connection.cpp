/*
 * Tests the database Connection and its SQL text helpers against real keyed files in temporary
 * folders. The tests cover opening and creating files, the settings an opened connection runs, and
 * refusal of bad files, keys and SQL texts. They also cover binding of texts, nulls, blobs and
 * numbers, transactions, keyed row edits, keyed export, and reads that run again. Most tests build
 * a file with the support helpers, open it with kTestKey and check results through scalar, query
 * or the fixture's count helper. Errors are caught by thrown, which hands back the DbError so the
 * test can check its number and description. The last test uses a second connection on a second
 * thread to check that a write waits for another connection's lock instead of failing.
 */
#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/sqltext.h"
#include "app/db/transactionguard.h"
#include "tests/app/db/dbtestsupport.h"
#include "tests/busysleeps.h"
#include "tests/until.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using db::Connection;
using db::DbError;

namespace {

// The well-known opening text of an unencrypted SQLite file. A keyed file must not start with it,
// because its first page is encrypted too.
const QByteArray kPlainHeader("SQLite format 3");

// Runs f and answers the DbError it throws; fails the test when it throws nothing.
DbError thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e;
    }
    // Reached only when f returned normally. The test is marked failed, but the function still has
    // to return a DbError.
    ADD_FAILURE() << "no DbError thrown";
    // Number 0 is none of the codes the tests compare against, so a following EXPECT_EQ on the
    // number fails as well and names the value it got.
    return DbError(0, QString());
}

// Each test using this fixture starts with a new keyed file, t.zid, holding the fixture schema.
// The file has no tStamp rows, so counts begin at 0.
class OpenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Uses create, not open: open refuses a missing file (see MissingFileIsNotCreated).
        conn.create(dir.file(QStringLiteral("t.zid")), kTestKey);
        createFixtureSchema(conn);
    }
    // Counts tStamp rows matching a condition. The default "1=1" counts all rows. Only
    // test-written literals are joined into the SQL; values travel as bound parameters.
    qint64 count(const QString& where = QStringLiteral("1=1"), const QVariantList& params = {}) {
        return conn.scalar(QStringLiteral("SELECT count(*) FROM tStamp WHERE ") + where, params).toLongLong();
    }
    // Members are destroyed in reverse order, so conn goes before the folder that holds its file.
    TempFolder dir;
    Connection conn;
};

} // namespace

TEST(DbOpen, NewFileIsEncryptedAndOpensWithItsKey) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("new.zid"));
    makeFixtureFile(path);
    // The encrypted header proves the file was written through the cipher, not as a plain SQLite
    // file.
    EXPECT_FALSE(fileHead(path).startsWith(kPlainHeader));
    EXPECT_FALSE(QFile(path).readAll().contains("Classic"));

    Connection conn;
    conn.open(path, kTestKey);
    EXPECT_TRUE(conn.isOpen());
    // isOpen and state must agree after a successful open.
    EXPECT_EQ(conn.state(), db::State::Open);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=1")).toString(),
              QStringLiteral("First"));
}

TEST(DbOpen, EveryConnectionRunsSafeSettings) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("s.zid"));
    makeFixtureFile(path);
    Connection conn;
    conn.open(path, kTestKey);
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
    // cache_size -8192 is negative, which SQLite reads as a size in KiB: 8192 KiB, about 8 MiB,
    // rather than a page count.
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA cipher_page_size")).toInt(), db::kCipherPageSize);
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA cache_size")).toInt(), -8192);
    // A keyed file is made of whole cipher pages, so its size is an exact multiple of the page
    // size.
    EXPECT_EQ(QFileInfo(path).size() % db::kCipherPageSize, 0);
}

TEST(DbOpen, WrongPasswordFailsAtOpenWith26) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("k.zid"));
    makeFixtureFile(path);
    Connection conn;
    const DbError e = thrown([&] { conn.open(path, QStringLiteral("not-the-key")); });
    // 26 is SQLite's "not a database" code. A wrong key shows up at open, not at the first query.
    EXPECT_EQ(e.number(), 26);
    EXPECT_EQ(e.description(), QStringLiteral("file is encrypted or is not a database"));
    // The error text must not echo the key that was tried.
    EXPECT_FALSE(e.description().contains(QStringLiteral("not-the-key")));
    EXPECT_FALSE(conn.isOpen());
    // The failed attempt leaves the object usable.
    conn.open(path, kTestKey);
    EXPECT_TRUE(conn.isOpen());
}

TEST(DbOpen, FilesThatAreNoDataFileFailAtOpen) {
    TempFolder dir;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString key;
    };
    // Each case writes a damaged or foreign file and names the key to open it with. An empty
    // QString means opening without a key.
    const QList<Case> cases{
        {"truncated to half",
         [](const QString& p) {
             Connection c;
             c.create(p, kTestKey);
             createFixtureSchema(c);
             // Writes 400 rows, each with a memo of 120 hex characters (60 random bytes), so the
             // file spans many pages. Halving it then cuts pages the schema still points to.
             c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400) "
                                      "INSERT INTO tStamp (stamp_id, memo) SELECT i, hex(randomblob(60)) FROM n"));
             // Closed before resizing, so the truncation is not undone by the connection's own
             // writes.
             c.close();
             QFile f(p);
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         kTestKey},
        {"shorter than one page",
         [](const QString& p) {
             makeFixtureFile(p);
             QFile f(p);
             // 700 bytes is less than a single cipher page.
             ASSERT_TRUE(f.resize(700));
         },
         kTestKey},
        {"random bytes",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             QByteArray junk(8192, Qt::Uninitialized);
             // A fixed seed makes the junk the same on every run, so a failure can be repeated.
             QRandomGenerator gen(7);
             for (char& ch : junk)
                 ch = char(gen.bounded(256));
             f.write(junk);
         },
         kTestKey},
        {"plain SQLite file opened with a key", [](const QString& p) { makePlainSqliteFile(p); }, kTestKey},
        {"keyed file opened without a key", [](const QString& p) { makeFixtureFile(p); }, QString()},
        {"text file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Settings-style text repeated 200 times, large enough to fill more than one page.
             f.write(QByteArray("[Settings]\nPictureFolder=c:\\\n").repeated(200));
         },
         kTestKey},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Names run bad0.zid, bad1.zid and so on, so every case gets its own file.
        const QString path = dir.file(QStringLiteral("bad%1.zid").arg(n++));
        c.make(path);
        Connection conn;
        const DbError e = thrown([&] { conn.open(path, c.key); });
        // Either 26 (not a database) or 11 (corrupt) is accepted. Which one a damaged file gives
        // depends on where the engine first notices it.
        EXPECT_TRUE(e.number() == 26 || e.number() == 11) << e.number() << " " << e.description().toStdString();
        EXPECT_FALSE(e.description().isEmpty());
        EXPECT_FALSE(conn.isOpen());
    }
}

TEST(DbOpen, MissingFileIsNotCreated) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("none.zid"));
    Connection conn;
    const DbError e = thrown([&] { conn.open(path, kTestKey); });
    // 14 is SQLite's "cannot open" code. The check after it shows open never creates a file as a
    // side effect.
    EXPECT_EQ(e.number(), 14);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(DbOpen, CreateRefusesAnExistingFileAndAnEmptyKey) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("x.zid"));
    makeFixtureFile(path);
    // The first 4096 bytes are kept so the check after the refused create can show the existing
    // file was not touched.
    const QByteArray before = fileHead(path, 4096);
    Connection conn;
    thrown([&] { conn.create(path, kTestKey); });
    EXPECT_EQ(fileHead(path, 4096), before);
    // An empty key is refused before any file is written.
    thrown([&] { conn.create(dir.file(QStringLiteral("y.zid")), QString()); });
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("y.zid"))));
}

TEST(DbOpen, ClosedConnectionRefusesWorkAndClosesTwiceQuietly) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("c.zid"));
    makeFixtureFile(path);
    Connection conn;
    // Work on a connection that was never opened fails with ErrClosed rather than crashing.
    EXPECT_EQ(thrown([&] { conn.execute(QStringLiteral("SELECT 1")); }).number(), db::ErrClosed);
    conn.open(path, kTestKey);
    db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM tStamp"));
    conn.close();
    // The second close must not throw.
    conn.close();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_EQ(thrown([&] { rs.requery(); }).number(), db::ErrClosed);
    // Opening again does not revive recordsets of the earlier opening.
    conn.open(path, kTestKey);
    EXPECT_EQ(thrown([&] { rs.requery(); }).number(), db::ErrClosed);
    // The fixture file made by makeFixtureFile holds one tStamp row.
    EXPECT_EQ(rs.rowCount(), 1); // the rows it held are still there
}

TEST_F(OpenFixture, TextWithAnotherStatementIsRefused) {
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_name) VALUES (1, 'a')"));
    // Each text hides a second statement: after a semicolon, or on a new line behind a line
    // comment in the third case.
    const QStringList refused{
        QStringLiteral("DELETE FROM tStamp WHERE stamp_id=1; DROP TABLE tStamp"),
        QStringLiteral("SELECT 1; SELECT 2"),
        QStringLiteral("UPDATE tStamp SET memo='x' -- c\n; DELETE FROM tStamp"),
    };
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        // Both execute and query check the whole text before running any of it.
        EXPECT_EQ(thrown([&] { conn.execute(sql); }).number(), db::ErrRefusedSql);
        EXPECT_EQ(thrown([&] { conn.query(sql); }).number(), db::ErrRefusedSql);
    }
    // Nothing of a refused text ran, not even its first statement.
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(conn.hasTable(QStringLiteral("tStamp")));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT memo FROM tStamp")), QVariant());
    // Trailing separators and comments are no second statement.
    EXPECT_EQ(conn.execute(QStringLiteral("UPDATE tStamp SET memo='y';  ;\n-- done\n/* end */")), 1);
    // A text holding only a comment has no statement at all and is refused too.
    EXPECT_EQ(thrown([&] { conn.execute(QStringLiteral("  -- nothing")); }).number(), db::ErrRefusedSql);
}

TEST_F(OpenFixture, ValueCountMustMatchPlaceholders) {
    // One placeholder and no values.
    EXPECT_EQ(thrown([&] { conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=?")); }).number(),
              db::ErrBadArgument);
    // Values given but no placeholder.
    EXPECT_EQ(thrown([&] { conn.execute(QStringLiteral("DELETE FROM tStamp"), {1}); }).number(), db::ErrBadArgument);
}

TEST_F(OpenFixture, TextsRoundTripAndAreFoundExactlyAndByLike) {
    // The texts hold quotes, percent signs, underscores, a backslash and a text shaped like an
    // injected statement. Because every text is bound as a value, each must come back unchanged.
    const QStringList texts{
        QStringLiteral("O'Brien's ''stamp''"),
        QStringLiteral("100% 纪念"),
        QStringLiteral("a_b"),
        QStringLiteral("back\\slash"),
        QStringLiteral("'; DROP TABLE tStamp; --"),
        QStringLiteral("plain"),
        QStringLiteral("axb"),
        QStringLiteral("50 percent"),
    };
    for (int i = 0; i < texts.size(); ++i)
        conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_name) VALUES (?, ?)"), {i + 1, texts[i]});
    EXPECT_TRUE(conn.hasTable(QStringLiteral("tStamp")));

    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=?"), {i + 1}).toString(),
                  texts[i]);
        // Exact match through a bound value: each text matches only itself.
        EXPECT_EQ(count(QStringLiteral("stamp_name=?"), {texts[i]}), 1);
        // EXPECT_GE, not EXPECT_EQ, because some texts contain others. For example, "a_b" also
        // occurs within longer texts' searches of single characters.
        EXPECT_GE(count(QStringLiteral("stamp_name LIKE ? ESCAPE '\\'"), {db::likeContains(texts[i])}), 1);
    }
    auto likeCount = [&](const char* keyword) {
        return count(QStringLiteral("stamp_name LIKE ? ESCAPE '\\'"), {db::likeContains(QString::fromUtf8(keyword))});
    };
    EXPECT_EQ(likeCount("%"), 1); // only the text that holds a percent sign
    EXPECT_EQ(likeCount("_"), 1); // "a_b", not "axb"
    EXPECT_EQ(likeCount("a_b"), 1);
    EXPECT_EQ(likeCount("\\"), 1);
    // Two texts hold an apostrophe: "O'Brien's ''stamp''" and the one beginning "'; DROP".
    EXPECT_EQ(likeCount("'"), 2);
    EXPECT_EQ(likeCount("o'brien"), 1); // like Jet, without regard to case
    // An empty search becomes "%%" and matches all eight texts.
    EXPECT_EQ(likeCount(""), texts.size());

    // Pasted walls of text: a pattern the engine would refuse as too complex never reaches it.
    const QStringList walls{QString(25010, QLatin1Char('%')), QString(17000, QChar(0x90ae)),
                            QString(60000, QLatin1Char('_'))};
    for (const QString& wall : walls) {
        const QString pattern = db::likeContains(wall);
        // The bound allows each kept character to double by escaping, plus the two wrapping
        // percent signs. So the cap is measured in characters before escaping.
        EXPECT_LE(pattern.size(), 2 * db::kMaxSearchText + 2);
        EXPECT_NO_THROW(count(QStringLiteral("stamp_name LIKE ? ESCAPE '\\'"), {pattern}));
        // Two such patterns in one statement must still be accepted.
        EXPECT_NO_THROW(count(QStringLiteral("stamp_name LIKE ? ESCAPE '\\' OR stamp_name LIKE ? ESCAPE '\\'"),
                              {pattern, pattern}));
    }
}

TEST(SqlText, LikeContainsEscapesWildcardsAndItsEscape) {
    const QList<QPair<QString, QString>> cases{
        {QString(), QStringLiteral("%%")},
        {QStringLiteral("abc"), QStringLiteral("%abc%")},
        {QStringLiteral("%"), QStringLiteral("%\\%%")},
        {QStringLiteral("a_b"), QStringLiteral("%a\\_b%")},
        {QStringLiteral("c:\\x"), QStringLiteral("%c:\\\\x%")},
        {QStringLiteral("it's"), QStringLiteral("%it's%")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::likeContains(c.first), c.second) << c.first.toStdString();
}

TEST(SqlText, IdentifiersAreQuotedAndChecked) {
    EXPECT_EQ(db::quoteIdentifier(QStringLiteral("tStamp")), QStringLiteral("\"tStamp\""));
    // An embedded double quote is doubled inside the quoted name.
    EXPECT_EQ(db::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_TRUE(db::isPlainIdentifier(QStringLiteral("stamp_name2")));
    // The rejected names cover an empty name, a leading digit, a space, a semicolon, both quote
    // marks, non-ASCII letters and comment dashes.
    for (const char* bad : {"", "2x", "a b", "a;b", "a'b", "名称", "x--", "a\"b"})
        EXPECT_FALSE(db::isPlainIdentifier(QString::fromUtf8(bad))) << bad;
}

TEST_F(OpenFixture, NullAndEmptyTextStayApart) {
    // An invalid QVariant binds as SQL NULL.
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, memo) VALUES (1, ?)"), {QVariant()});
    // An empty QString binds as empty text, not NULL.
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, memo) VALUES (2, ?)"), {QStringLiteral("")});
    EXPECT_EQ(count(QStringLiteral("memo IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("memo=''")), 1);
    const db::Recordset rs = conn.query(QStringLiteral("SELECT memo FROM tStamp ORDER BY stamp_id"));
    EXPECT_TRUE(rs.isNull(0, 0));
    // A NULL cell reads back as an invalid QVariant.
    EXPECT_FALSE(rs.value(0, 0).isValid());
    EXPECT_FALSE(rs.isNull(1, 0));
    EXPECT_EQ(rs.value(1, 0).typeId(), QMetaType::QString);
    EXPECT_TRUE(rs.value(1, 0).toString().isEmpty());
    // The empty text reads back as an empty but non-null QString, so callers can still tell it
    // from NULL.
    EXPECT_FALSE(rs.value(1, 0).toString().isNull());
}

TEST_F(OpenFixture, BlobsRoundTrip) {
    QByteArray picture(200000, Qt::Uninitialized);
    QRandomGenerator gen(3);
    for (char& ch : picture)
        ch = char(gen.bounded(256));
    // A zero byte inside the data checks that the blob is not cut short at the first NUL.
    picture[10] = '\0';
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, picture) VALUES (1, ?), (2, ?), (3, ?)"),
                 {picture, QByteArray(""), QVariant()});
    const db::Recordset rs = conn.query(QStringLiteral("SELECT picture FROM tStamp ORDER BY stamp_id"));
    ASSERT_EQ(rs.rowCount(), 3);
    EXPECT_EQ(rs.value(0, 0).toByteArray(), picture);
    // An empty byte array stays a zero-length blob rather than becoming NULL or text.
    EXPECT_EQ(rs.cellType(1, 0), db::CellType::Blob);
    EXPECT_TRUE(rs.value(1, 0).toByteArray().isEmpty());
    EXPECT_TRUE(rs.isNull(2, 0));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT picture FROM tStamp WHERE stamp_id=1")).toByteArray(), picture);
}

TEST_F(OpenFixture, NumbersKeepTheirKind) {
    // 0.1 + 0.2 is not exactly 0.3 in binary, so a round trip through text or single precision
    // would show up. The value 1 << 40 = 1099511627776 needs more than 32 bits.
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, face_value, count_new) VALUES (?, ?, ?)"),
                 {1, 0.1 + 0.2, qint64(1) << 40});
    const db::Recordset rs = conn.query(QStringLiteral("SELECT face_value, count_new FROM tStamp"));
    EXPECT_EQ(rs.value(0, 0).typeId(), QMetaType::Double);
    // EXPECT_DOUBLE_EQ allows only a few units of last-place difference, so the stored double must
    // come back essentially bit for bit.
    EXPECT_DOUBLE_EQ(rs.value(0, 0).toDouble(), 0.1 + 0.2);
    EXPECT_EQ(rs.value(0, 1).toLongLong(), qint64(1) << 40);
}

namespace {
// Two inserts in one transaction; gives up after the first when asked to, as a declined
// question would.
bool saveTwo(Connection& conn, bool stopEarly, bool fail) {
    // The tests show that leaving this scope without commit rolls the transaction back, both on
    // the early return and when an exception passes through.
    db::Transaction tx(conn);
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id) VALUES (10)"));
    if (stopEarly) return false;
    // The second insert of id 10 throws. The first insert is then undone as tx is destroyed.
    if (fail) conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id) VALUES (10)")); // duplicate key
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id) VALUES (11)"));
    tx.commit();
    return true;
}
} // namespace

TEST_F(OpenFixture, TransactionGuardRollsBackWhenTheScopeIsLeftEarly) {
    EXPECT_FALSE(saveTwo(conn, true, false));
    // The row inserted before the early return was rolled back.
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(conn.inTransaction());

    const DbError e = thrown([&] { saveTwo(conn, false, true); });
    // The error reaching the caller is the failing statement's own constraint error, not one from
    // the rollback.
    EXPECT_EQ(e.number(), 19); // constraint
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(conn.inTransaction());

    EXPECT_TRUE(saveTwo(conn, false, false));
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(conn.inTransaction());
}

TEST_F(OpenFixture, ForeignKeysAreEnforced) {
    const DbError e =
        thrown([&] { conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code) VALUES (1, 99)")); });
    EXPECT_EQ(e.number(), 19);
    EXPECT_EQ(count(), 0);
}

TEST_F(OpenFixture, KeyedRowEditsCheckNamesAgainstTheSchema) {
    // Column and table names are matched to the schema without regard to case, as "STAMP_NAME"
    // here and "tstamp" below show.
    const qint64 id = conn.insertRow(QStringLiteral("tStamp"), {{QStringLiteral("stamp_id"), 5},
                                                                {QStringLiteral("STAMP_NAME"), QStringLiteral("It's")},
                                                                {QStringLiteral("memo"), QVariant()}});
    // insertRow answers the key of the new row, here the stamp_id given.
    EXPECT_EQ(id, 5);
    // updateRow answers the number of rows changed, here 1 for the row with key 5.
    EXPECT_EQ(conn.updateRow(QStringLiteral("tstamp"), QStringLiteral("stamp_id"), 5,
                             {{QStringLiteral("memo"), QStringLiteral("x'y")}}),
              1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=5")).toString(),
              QStringLiteral("x'y"));

    // The bad names are an unknown column, two names carrying SQL fragments, and an empty name.
    // Each must fail the schema lookup before any SQL is built.
    const QStringList badColumns{QStringLiteral("no_such"), QStringLiteral("memo=1 --"), QStringLiteral("memo\"=1;--"),
                                 QString()};
    for (const QString& bad : badColumns) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(thrown([&] {
                      conn.insertRow(QStringLiteral("tStamp"), {{QStringLiteral("stamp_id"), 6}, {bad, 1}});
                  }).number(),
                  db::ErrItemNotFound);
        EXPECT_EQ(thrown([&] {
                      conn.updateRow(QStringLiteral("tStamp"), QStringLiteral("stamp_id"), 5, {{bad, 1}});
                  }).number(),
                  db::ErrItemNotFound);
        // The key column name is checked the same way as the value columns.
        EXPECT_EQ(thrown([&] {
                      conn.updateRow(QStringLiteral("tStamp"), bad, 5, {{QStringLiteral("memo"), 1}});
                  }).number(),
                  db::ErrItemNotFound);
    }
    // None of the refused calls changed anything: still one row, and memo as it was.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=5")).toString(),
              QStringLiteral("x'y"));
}

TEST_F(OpenFixture, ExportedCopyIsKeyedAndComplete) {
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_name, stamp_class_code, picture) "
                                "VALUES (1, 'Secret name', 2, ?)"),
                 {QByteArray(5000, 'p')});
    // A view that joins two tables, so the check on the copy covers views as well as tables.
    conn.execute(QStringLiteral("CREATE VIEW vStamp AS SELECT s.*, c.class_name FROM tStamp s "
                                "LEFT JOIN tStampClass c ON c.class_code=s.stamp_class_code"));
    const QString copy = dir.file(QStringLiteral("copy.zid"));
    // The copy gets its own key. The source stays open and usable afterwards.
    conn.exportCopy(copy, QStringLiteral("copy-key"));
    EXPECT_TRUE(conn.isOpen());

    const QByteArray bytes = [&] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith(kPlainHeader));
    // The plain stamp name must not appear anywhere in the copy's bytes.
    EXPECT_FALSE(bytes.contains("Secret name"));

    Connection other;
    // The source's key must not open the copy.
    EXPECT_EQ(thrown([&] { other.open(copy, kTestKey); }).number(), 26);
    other.open(copy, QStringLiteral("copy-key"));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT class_name FROM vStamp WHERE stamp_id=1")).toString(),
              QStringLiteral("Modern"));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT length(picture) FROM tStamp")).toInt(), 5000);
    EXPECT_TRUE(other.checkIntegrity().isEmpty());
    EXPECT_EQ(bytes.size() % db::kCipherPageSize, 0);

    // Never over a file, never without a key, never half inside a transaction.
    EXPECT_EQ(thrown([&] { conn.exportCopy(copy, QStringLiteral("k")); }).number(), db::ErrBadArgument);
    const QString noKey = dir.file(QStringLiteral("nokey.zid"));
    thrown([&] { conn.exportCopy(noKey, QString()); });
    EXPECT_FALSE(QFile::exists(noKey));
    {
        // The export is refused while a transaction is open. Leaving the block without commit
        // rolls tx back.
        db::Transaction tx(conn);
        thrown([&] { conn.exportCopy(dir.file(QStringLiteral("tx.zid")), QStringLiteral("k")); });
    }
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("tx.zid"))));
}

TEST_F(OpenFixture, IntegrityCheckReportsBrokenForeignKeys) {
    EXPECT_TRUE(conn.checkIntegrity().isEmpty());
    // Turning the check off lets an orphan row in, so checkIntegrity has something to find.
    conn.execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code) VALUES (1, 99)"));
    conn.execute(QStringLiteral("PRAGMA foreign_keys=ON"));
    const QStringList problems = conn.checkIntegrity();
    ASSERT_EQ(problems.size(), 1);
    // The problem names the parent table the orphan row points to.
    EXPECT_TRUE(problems.first().contains(QStringLiteral("tStampClass")));
}

TEST_F(OpenFixture, ScriptsRunEveryStatementAndNameTheOneThatFails) {
    // The semicolon inside the comment must not split a statement. The trailing ";;" adds an empty
    // statement that is skipped.
    conn.executeScript(QStringLiteral("INSERT INTO tStamp (stamp_id) VALUES (1);\n-- note; with a semicolon\n"
                                      "INSERT INTO tStamp (stamp_id) VALUES (2);;"));
    EXPECT_EQ(count(), 2);
    const DbError e = thrown([&] {
        conn.executeScript(QStringLiteral("INSERT INTO tStamp (stamp_id) VALUES (3); "
                                          "INSERT INTO tNowhere VALUES (1);"));
    });
    // 1 is SQLite's general error code, which is raised here for the missing table.
    EXPECT_EQ(e.number(), 1);
    EXPECT_TRUE(e.description().contains(QStringLiteral("tNowhere")));
}

// Reads are kept prepared between runs: a read run again sees every change since, its columns
// follow a changed table, and between runs it holds no lock that would keep another connection
// from writing.
TEST_F(OpenFixture, ReadsRunAgainSeeEveryChangeAndHoldNoLock) {
    const QString byId = QStringLiteral("SELECT * FROM tStamp WHERE stamp_id=?");
    const QString nameOf = QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=?");
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_name) VALUES (1, 'a')"));
    // The same text is run through query and scalar. Both must answer the current value.
    EXPECT_EQ(conn.query(nameOf, {1}).value(0, 0), QVariant(QStringLiteral("a")));
    EXPECT_EQ(conn.scalar(nameOf, {1}), QVariant(QStringLiteral("a")));
    EXPECT_EQ(count(), 1);

    conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name='b' WHERE stamp_id=1"));
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_name) VALUES (2, 'c')"));
    EXPECT_EQ(conn.query(nameOf, {1}).value(0, 0), QVariant(QStringLiteral("b")));
    EXPECT_EQ(conn.scalar(nameOf, {2}), QVariant(QStringLiteral("c")));
    // A key with no row gives an empty recordset, not an error.
    EXPECT_EQ(conn.query(nameOf, {3}).rowCount(), 0);
    EXPECT_EQ(count(), 2);

    const int columns = conn.query(byId, {1}).columnCount();
    conn.execute(QStringLiteral("ALTER TABLE tStamp ADD COLUMN extra_note TEXT"));
    db::Recordset wider = conn.query(byId, {1});
    // After ALTER TABLE, a rerun of "SELECT *" includes the new column. Because the column is
    // added at the end, its index equals the old column count.
    ASSERT_EQ(wider.columnCount(), columns + 1);
    EXPECT_EQ(wider.fieldIndex(QStringLiteral("extra_note")), columns);
    EXPECT_EQ(wider.rowCount(), 1);

    // A run stopped by a wrong value count leaves the read usable.
    EXPECT_EQ(thrown([&] { conn.query(nameOf, {}); }).number(), db::ErrBadArgument);
    EXPECT_EQ(conn.scalar(nameOf, {1}), QVariant(QStringLiteral("b")));

    Connection other;
    other.open(conn.path(), kTestKey);
    // The other connection's write succeeds while conn still keeps its reads prepared, so conn
    // holds no lock between runs. The write changes one row.
    EXPECT_EQ(other.execute(QStringLiteral("UPDATE tStamp SET stamp_name='d' WHERE stamp_id=1")), 1);
    EXPECT_EQ(conn.scalar(nameOf, {1}), QVariant(QStringLiteral("d")));
    other.close();

    const QString path = conn.path();
    conn.close();
    conn.open(path, kTestKey);
    // The data written by the other connection is still there after conn closes and opens the file
    // again.
    EXPECT_EQ(conn.scalar(nameOf, {1}), QVariant(QStringLiteral("d")));
}

TEST_F(OpenFixture, AWriteBesideAListStillReadingWaitsForAnotherConnectionsWrite) {
    {
        db::TransactionGuard fill(conn);
        // All 5000 inserts run in one transaction, so the fill commits once.
        for (int id = 1; id <= 5000; ++id)
            conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_name) VALUES (?, 'n')"), {id});
        fill.commit();
    }
    // Waits up to 5000 ms for a lock before failing with a busy error.
    conn.setBusyTimeout(5000);
    const std::shared_ptr<db::Recordset> list =
        conn.openQuery(QStringLiteral("SELECT * FROM tStamp ORDER BY stamp_id"));
    // Reading only the first 10 rows leaves the list's statement still running when the write
    // below is tried.
    list->fetchMore(10);
    ASSERT_FALSE(list->isComplete());

    // Another connection (the statistics worker, say) holds its write lock and commits a moment later.
    Connection other;
    // Opened with a 5000 ms busy timeout as well.
    other.open(conn.path(), kTestKey, 5000);
    // The insert inside this open transaction takes the other connection's write lock and keeps it
    // until commit.
    other.beginTransaction();
    other.execute(QStringLiteral("INSERT INTO tStampClass VALUES (3, 'Other')"));
    BusySleeps sleeps;
    // The other commits once this connection has begun to wait for its lock.
    std::thread committer([&] {
        // until polls the condition. A count above zero means conn has started its busy wait.
        EXPECT_TRUE(until([&] { return sleeps.count() > 0; }));
        try {
            other.commit();
        } catch (const DbError&) {
            // The rollback frees the lock even if commit fails, so conn's wait can end. Without it
            // the wait would only end at its timeout.
            other.rollback();
        }
    });
    QString refused;
    try {
        EXPECT_EQ(conn.execute(QStringLiteral("UPDATE tStamp SET memo='x' WHERE stamp_id=1")), 1);
    } catch (const DbError& e) {
        // The description is kept so a failure shows the engine's message.
        refused = e.description();
    }
    // The thread is joined before any check, so it never outlives other or sleeps.
    committer.join();
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    other.close();

    // The list started before the write still reads to its end and yields all 5000 rows.
    list->fetchAll();
    EXPECT_EQ(list->rowCount(), 5000);
    EXPECT_TRUE(list->readToEnd());
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=1")), QVariant(QStringLiteral("x")));
    // The fixture's classes plus the one inserted by other make 3. This holds only if that commit
    // succeeded rather than being rolled back.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tStampClass")).toInt(), 3);
}
