// Pages of zeros in a keyed data file. The cipher reads an all-zero page as an empty one without
// checking it, so the engine alone would pass the zeroed last overflow page of a picture and read
// the picture with zeros at its end; the file layer under the cipher refuses such a page at every
// read. The damage check names such a page wherever it
// runs (the login's check on its own thread, the open of the shared connection, the whole check
// of a backup, a restore and a compaction), and the damaged file is left byte for byte.
#include "app/db/connection.h"
#include "app/db/datafilecheck.h"
#include "app/db/datafilekeys.h"
#include "app/db/dberror.h"
#include "app/db/modcommondb.h"
#include "app/db/zeropages.h"
#include "tests/app/db/dbtestsupport.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(ZeroPages, EveryPageOfZerosOfAKeyedFileIsNamed) {
    TempFolder dir;
    const int page = 16;
    const QByteArray zeros(page, '\0');
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 pageCount;
        QStringList expected;
    } cases[] = {
        {"sound", noise(3 * page, 1), 3, {}},
        {"second page", noise(page, 2) + zeros + noise(page, 3), 3, {QStringLiteral("第 2 页的内容全为零")}},
        {"first and last",
         zeros + noise(page, 4) + zeros,
         3,
         {QStringLiteral("第 1 页的内容全为零"), QStringLiteral("第 3 页的内容全为零")}},
        {"the whole file when its count is unknown",
         noise(page, 6) + zeros,
         -1,
         {QStringLiteral("第 2 页的内容全为零")}},
        {"zeros past the file's own pages are none of its pages", noise(2 * page, 7) + zeros + zeros, 2, {}},
        {"a short last page is the engine's to judge", noise(page, 5) + QByteArray(page / 2, '\0'), 2, {}},
        {"a database without a key", QByteArray("SQLite format 3", 16) + zeros + zeros, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name));
        writeAll(path, c.bytes);
        EXPECT_EQ(db::zeroPages(path, page, c.pageCount), c.expected);
    }
    EXPECT_TRUE(db::zeroPages(dir.file(QStringLiteral("missing")), page, 3).isEmpty());
}

TEST(ZeroPages, AZeroedOverflowPageOfAPictureIsRefusedAtLoginWithTheFileUnchanged) {
    loadToolsForTests();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(path);
    const QByteArray picture = noise(5 * db::kCipherPageSize + 300, 7);
    {
        db::Connection conn;
        conn.open(path, db::currentFormatPassword());
        conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                                    "type_code,value_money_code,pic,pic_ext) VALUES (100001,1,'U1','有图',1,1,1,?,"
                                    "'png')"),
                     {picture});
    }
    // The picture went in last, so its last overflow page is the file's last page.
    QByteArray bytes = readAll(path);
    ASSERT_EQ(bytes.size() % db::kCipherPageSize, 0);
    const int lastPage = int(bytes.size() / db::kCipherPageSize);
    bytes.replace(bytes.size() - db::kCipherPageSize, db::kCipherPageSize, QByteArray(db::kCipherPageSize, '\0'));
    writeAll(path, bytes);
    const QString finding = QStringLiteral("第 %1 页的内容全为零").arg(lastPage);
    {
        // The cipher hands the page up as zeros; the file layer under it refuses it as damage, so
        // that the picture never reads with zeros at its end, and the engine's own check finds it.
        db::Connection conn;
        conn.open(path, db::currentFormatPassword());
        try {
            conn.scalar(QStringLiteral("SELECT pic FROM tStamp WHERE stamp_id=100001"));
            ADD_FAILURE() << "the page of zeros was read";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.systemPart(), QStringLiteral("11 database disk image is malformed: page %1 of the data file "
                                                     "reads as all zeros")
                                          .arg(lastPage));
        }
        const db::Recordset engine = conn.query(QStringLiteral("PRAGMA quick_check"));
        ASSERT_EQ(engine.rowCount(), 1);
        EXPECT_TRUE(engine.text(0, 0).endsWith(QStringLiteral("failed to get page %1").arg(lastPage)))
            << engine.text(0, 0).toStdString();
        // The check says it once, in the program's words.

        EXPECT_EQ(conn.quickCheck(), QStringList{finding});
        EXPECT_EQ(conn.checkIntegrity(), QStringList{finding});
    }

    LogCapture log;
    ScriptedMessages boxes;
    // The login's check, on its own thread and connection, and its verdict on the login's one.
    {
        db::Connection reading;
        ASSERT_TRUE(modCommonDB::ConnectionOpenUnchecked(reading, path, db::currentFormatPassword()));
        db::DataFileCheck check(path, db::currentFormatPassword());
        const db::DataFileCheck::Verdict verdict = check.verdict();
        EXPECT_EQ(verdict.problems, QStringList{finding});
        QString damage;
        EXPECT_FALSE(modCommonDB::ConnectionTakeVerdict(reading, verdict.problems, &damage));
        EXPECT_FALSE(reading.isOpen());
        EXPECT_TRUE(modCommonDB::damagedDataFileText(path, damage).contains(finding));
    }
    // The shared connection's open with its own check.
    QString damage;
    EXPECT_FALSE(modCommonDB::ConnectionOpen(modCommonDB::gConn(), path, db::currentFormatPassword(), &damage));
    EXPECT_FALSE(modCommonDB::gConn().isOpen());
    EXPECT_EQ(damage, finding);
    EXPECT_TRUE(readAll(path) == bytes) << "not a byte of the damaged file changed";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
}

// A file system can leave zeroed blocks past a file's last page after a power cut: they are none
// of the database's pages (the engine counts its own pages and never reads them), so the file is
// sound, logged into and checked as such.
TEST(ZeroPages, PagesOfZerosPastTheFilesOwnPagesAreNoDamage) {
    loadToolsForTests();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(path);
    const QByteArray sound = readAll(path);
    const qint64 ownPages = sound.size() / db::kCipherPageSize;
    for (const int past : {1, 3}) {
        SCOPED_TRACE(past);
        const QByteArray bytes = sound + QByteArray(past * db::kCipherPageSize, '\0');
        writeAll(path, bytes);
        {
            db::Connection conn;
            conn.open(path, db::currentFormatPassword());
            ASSERT_EQ(conn.pageCount(), ownPages);
            EXPECT_EQ(conn.quickCheck(), QStringList());
            EXPECT_EQ(conn.checkIntegrity(), QStringList());
        }
        {
            db::DataFileCheck check(path, db::currentFormatPassword());
            EXPECT_EQ(check.verdict().problems, QStringList());
        }
        QString damage;
        EXPECT_TRUE(modCommonDB::ConnectionOpen(modCommonDB::gConn(), path, db::currentFormatPassword(), &damage))
            << damage.toStdString();
        modCommonDB::ConnectionClose(modCommonDB::gConn());
    }
    // A page of zeros among its own pages still is damage.
    QByteArray bytes = sound;
    bytes.replace((ownPages - 1) * db::kCipherPageSize, db::kCipherPageSize, QByteArray(db::kCipherPageSize, '\0'));
    writeAll(path, bytes + QByteArray(db::kCipherPageSize, '\0'));
    db::Connection conn;
    conn.open(path, db::currentFormatPassword());
    EXPECT_TRUE(conn.quickCheck().contains(QStringLiteral("第 %1 页的内容全为零").arg(ownPages)));
}

// A file another connection holds for its write is busy, not damaged: the check says so by its
// failure, never as a finding that would have the file refused as damaged.
TEST(ZeroPages, ABusyFileIsNoFinding) {
    loadToolsForTests();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(path);
    db::Connection checking;
    checking.open(path, db::currentFormatPassword());
    db::Connection writing;
    writing.open(path, db::currentFormatPassword());
    writing.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    writing.execute(QStringLiteral("UPDATE tStamp SET memo='busy'"));
    try {
        const QStringList problems = checking.quickCheck();
        ADD_FAILURE() << "a busy file was judged: " << problems.join(QLatin1Char('|')).toStdString();
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.number(), 5) << e.description().toStdString();
    }
    writing.rollback();
    EXPECT_EQ(checking.quickCheck(), QStringList());
}

// A free page (on the file's list of free pages, kept for later use) holds nothing: zeroed, every
// record is intact, and the login's check, the shared connection's open, a backup's and a
// compaction's checks (quickCheck, checkIntegrity) all pass the file. A zeroed page in use beside
// it is still found.
TEST(ZeroPages, AFreePageOfZerosIsNoDamage) {
    loadToolsForTests();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(path);
    const QByteArray kept = noise(3 * db::kCipherPageSize + 100, 8);
    qint64 freePages = 0;
    {
        db::Connection conn;
        conn.open(path, db::currentFormatPassword());
        conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                                    "type_code,value_money_code,pic,pic_ext) VALUES (100002,1,'U2','留下',1,1,1,?,"
                                    "'png')"),
                     {kept});
        conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                                    "type_code,value_money_code,pic,pic_ext) VALUES (100001,1,'U1','删除',1,1,1,?,"
                                    "'png')"),
                     {noise(20 * db::kCipherPageSize, 7)});
        conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=100001"));
        freePages = conn.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    }
    ASSERT_GE(freePages, 10);
    QByteArray bytes = readAll(path);
    const int pages = int(bytes.size() / db::kCipherPageSize);
    // The deleted picture's pages were the file's last: its last and one in its middle are free
    // pages the first free page lists.
    for (const int zeroed : {pages, pages - 5})
        bytes.replace((zeroed - 1) * db::kCipherPageSize, db::kCipherPageSize, QByteArray(db::kCipherPageSize, '\0'));
    writeAll(path, bytes);
    ASSERT_EQ(db::zeroPages(path, db::kCipherPageSize, pages).size(), 2) << "the raw scan sees both";
    {
        db::Connection conn;
        conn.open(path, db::currentFormatPassword());
        EXPECT_EQ(conn.quickCheck(), QStringList());
        EXPECT_EQ(conn.checkIntegrity(), QStringList());
        EXPECT_TRUE(conn.scalar(QStringLiteral("SELECT pic FROM tStamp WHERE stamp_id=100002")).toByteArray() == kept);
    }
    {
        db::DataFileCheck check(path, db::currentFormatPassword());
        EXPECT_EQ(check.verdict().problems, QStringList());
    }
    QString damage;
    EXPECT_TRUE(modCommonDB::ConnectionOpen(modCommonDB::gConn(), path, db::currentFormatPassword(), &damage))
        << damage.toStdString();
    modCommonDB::ConnectionClose(modCommonDB::gConn());

    // A page in use (the kept picture's last page, before the freed ones) zeroed as well is found.
    bytes = readAll(path);
    int inUse = 0;
    {
        db::Connection conn;
        conn.open(path, db::currentFormatPassword());
        inUse = int(conn.pageCount() - freePages);
    }
    bytes.replace((inUse - 1) * db::kCipherPageSize, db::kCipherPageSize, QByteArray(db::kCipherPageSize, '\0'));
    writeAll(path, bytes);
    db::Connection conn;
    conn.open(path, db::currentFormatPassword());
    EXPECT_TRUE(conn.quickCheck().contains(QStringLiteral("第 %1 页的内容全为零").arg(inUse)))
        << conn.quickCheck().join(';').toStdString();
}

// The check reads the file through the connection's own open file: a descriptor of its own, closed
// at its end, would let go of every lock this process holds on the file, and another program could
// then write where a lock of this one keeps it out (a copy of the file under way beside its check).
TEST(ZeroPages, TheCheckLeavesTheProcesssLocksOnTheFile) {
    loadToolsForTests();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(path);
    const QString key = db::currentFormatPassword();
    // Another program, started before this one opens the file (a child made later would take this
    // one's view of the file's locks along): its write is tried, without waiting, when told.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        char b = 0;
        if (::read(go[0], &b, 1) != 1) _exit(3);
        try {
            db::Connection other;
            other.open(path, key);
            other.execute(QStringLiteral("UPDATE tStamp SET memo='other'"));
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    ::close(go[0]);
    db::Connection holding;
    holding.open(path, key);
    // Held as a copy of the file holds it: no other program writes until it ends.
    holding.execute(QStringLiteral("BEGIN IMMEDIATE"));
    db::Connection checking;
    checking.open(path, key);
    EXPECT_EQ(checking.quickCheck(), QStringList());
    EXPECT_EQ(checking.checkIntegrity(), QStringList());
    const char b = 'w';
    EXPECT_EQ(::write(go[1], &b, 1), 1);
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "another program wrote under the lock";
    holding.execute(QStringLiteral("ROLLBACK"));
}
