// Backup and restore of the data file on real data files: a backup restores to exactly its data;
// a failed backup leaves no file under the backup's name; a restore refuses junk, a plain SQLite
// file, a file with another key, a file of another program and the data file itself without
// touching the data file; and a restore whose reopening fails puts the data file back as it was.
#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/db/login.h"
#include "app/db/modcommondb.h"
#include "maintenance/core/databackup.h"
#include "maintenance/core/datarestore.h"
#include "tests/admin/admintestdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace maintenance;

namespace {

class BackupRestore : public ::testing::Test {
protected:
    void SetUp() override {
        loadToolsForTests();
        QDir().mkpath(dataFolder());
        admintest::copyBase(dataFile());
        ASSERT_TRUE(modCommonDB::ConnectionOpen(conn, dataFile(), key()));
    }
    void TearDown() override { conn.close(); }

    static QString key() { return db::currentFormatPassword(); }
    QString dataFolder() const { return dir.filePath(QStringLiteral("data")); }
    QString dataFile() const { return dataFolder() + QStringLiteral("/Quorvel.zid"); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList strayFiles() const {
        QStringList stray;
        for (const QString& folder : {dataFolder(), dir.path()})
            for (const QString& name : QDir(folder).entryList(QDir::Files))
                if (name.contains(QLatin1String(".part")) || name.contains(QLatin1String(".safety")) ||
                    name.contains(QLatin1String(".restore")) || name.endsWith(QLatin1String("-journal")))
                    stray << name;
        return stray;
    }
    // A restore by a process that may not write a file past limit bytes: the signal that says so
    // ends it in the middle of a copy, as a kill would (unless ignoreSignal, when the write fails).
    RestoreOutcome restoreWithFileLimit(const QString& backup, rlim_t limit, bool ignoreSignal) {
        struct rlimit noCore {};
        setrlimit(RLIMIT_CORE, &noCore);
        const auto previous = std::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        db::Connection c;
        RestoreOutcome o;
        if (modCommonDB::ConnectionOpen(c, dataFile(), key())) o = restoreDataFile(c, dataFile(), backup, key());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        return o;
    }
    void writeFile(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    db::Connection conn;
    LogCapture log;
};

} // namespace

TEST_F(BackupRestore, DefaultNameAndFilter) {
    EXPECT_EQ(defaultBackupFileName(QStringLiteral("/p/data"), QDate(2026, 3, 7)),
              QStringLiteral("/p/data/QuorvelBak(2026-03-07).zid"));
    EXPECT_EQ(backupFileFilter(), QStringLiteral("Quorvel Database (*.zid)"));
}

TEST_F(BackupRestore, RoundTripRestoresTheBackupsData) {
    const QString backup = defaultBackupFileName(dataFolder(), QDate(2026, 3, 7));
    backupDataFile(conn, dataFile(), backup, key());
    EXPECT_TRUE(conn.isOpen());
    EXPECT_EQ(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0)
        << "a backup is readable by its owner only";
    db::Connection copy;
    copy.open(backup, key());
    const auto backedUp = admintest::dumpTables(copy);
    // The planner's figures are written anew for the restored file.
    copy.execute(QStringLiteral("DELETE FROM sqlite_stat1"));
    copy.close();

    // Changes after the backup, which the restore must take away again.
    conn.execute(QStringLiteral("DELETE FROM tStampTheme"));
    conn.execute(QStringLiteral("UPDATE tStamp SET count_new=9 WHERE stamp_id=5001"));
    conn.execute(QStringLiteral("DELETE FROM tUser WHERE user_id='u2'"));
    ASSERT_NE(admintest::dumpTables(conn), backedUp);
    // The user let his group read the data file; the restored file keeps that, not the backup's mode.
    ASSERT_TRUE(QFile::setPermissions(dataFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    const RestoreOutcome o = restoreDataFile(conn, dataFile(), backup, key());
    ASSERT_EQ(o.result, RestoreResult::Restored) << o.detail.toStdString();
    ASSERT_TRUE(conn.isOpen());
    EXPECT_EQ(admintest::dumpTables(conn), backedUp);
    EXPECT_EQ(QFileInfo(dataFile()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::ReadGroup);
    EXPECT_GT(conn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_stat1 WHERE tbl='tStamp'")).toLongLong(), 0);
    EXPECT_EQ(Login::authenticate(conn, QStringLiteral("u2"), QStringLiteral("u2-pw")), QStringLiteral("u2"));
    EXPECT_TRUE(QFileInfo::exists(backup)) << "the backup itself stays";
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(restoreOutcomeText(o), QStringLiteral("恢复成功！"));
}

TEST_F(BackupRestore, BackupReplacesAnOlderOneAndRefusesTheDataFileItself) {
    const QString backup = path(QStringLiteral("old.zid"));
    writeFile(backup, "an older backup");
    backupDataFile(conn, dataFile(), backup, key());
    db::Connection copy;
    EXPECT_NO_THROW(copy.open(backup, key()));
    copy.close();

    const QByteArray before = admintest::fileHash(dataFile());
    for (const QString& target : {dataFile(), dataFolder() + QStringLiteral("/../data/Quorvel.zid")})
        EXPECT_THROW(backupDataFile(conn, dataFile(), target, key()), AppError);
    ::symlink(QFile::encodeName(dataFile()).constData(),
              QFile::encodeName(path(QStringLiteral("link.zid"))).constData());
    EXPECT_THROW(backupDataFile(conn, dataFile(), path(QStringLiteral("link.zid")), key()), AppError);
    EXPECT_EQ(admintest::fileHash(dataFile()), before);
    EXPECT_TRUE(conn.isOpen());
}

TEST_F(BackupRestore, FailedBackupLeavesNoFileUnderItsName) {
    // An older backup of the same name keeps its bytes; a new name gets no file at all.
    const QString older = path(QStringLiteral("kept.zid"));
    writeFile(older, "an older backup");
    const QString fresh = path(QStringLiteral("fresh.zid"));
    auto breakCopy = [](const QString& scratch) {
        QFile f(scratch);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(8192);
        f.write(QByteArray(4096, '\x5a'));
    };
    for (const QString& target : {older, fresh}) {
        EXPECT_ANY_THROW(backupDataFile(conn, dataFile(), target, key(), breakCopy));
    }
    QFile kept(older);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("an older backup"));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // Into a folder that does not exist.
    EXPECT_ANY_THROW(backupDataFile(conn, dataFile(), path(QStringLiteral("nowhere/b.zid")), key()));
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(conn.isOpen());
}

TEST_F(BackupRestore, RefusesEveryUnfitFileAndLeavesTheDataFileAsItWas) {
    const QString junk = path(QStringLiteral("junk.zid"));
    writeFile(junk, QByteArray(20000, 'j'));
    const QString empty = path(QStringLiteral("empty.zid"));
    writeFile(empty, QByteArray());
    const QString plain = path(QStringLiteral("plain.zid"));
    {
        // An empty file opened without a password becomes a plain, unkeyed database.
        db::Connection unkeyed;
        writeFile(plain, QByteArray());
        unkeyed.open(plain, QString());
        unkeyed.execute(QStringLiteral("CREATE TABLE tAppInfo (db_catalog TEXT)"));
        unkeyed.execute(QStringLiteral("INSERT INTO tAppInfo VALUES ('CN')"));
        unkeyed.close();
    }
    const QString otherKey = path(QStringLiteral("otherkey.zid"));
    {
        db::Connection source;
        source.open(dataFile(), key());
        source.exportCopy(otherKey, QStringLiteral("not-the-key"));
    }
    const QString foreign = path(QStringLiteral("foreign.zid"));
    {
        db::Connection f;
        f.create(foreign, key());
        f.execute(QStringLiteral("CREATE TABLE tAppInfo (db_catalog TEXT)"));
        f.execute(QStringLiteral("INSERT INTO tAppInfo VALUES ('CN')"));
    }
    const QString noCatalog = path(QStringLiteral("nocatalog.zid"));
    conn.exportCopy(noCatalog, key());
    {
        db::Connection f;
        f.open(noCatalog, key());
        f.execute(QStringLiteral("DELETE FROM tAppInfo"));
    }
    ::symlink(QFile::encodeName(dataFile()).constData(),
              QFile::encodeName(path(QStringLiteral("link.zid"))).constData());
    // Real backups, damaged afterwards: cut short, or bytes changed on a later page or on the first.
    const QString good = path(QStringLiteral("good.zid"));
    backupDataFile(conn, dataFile(), good, key());
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray backup = g.readAll();
    g.close();
    ASSERT_GT(backup.size(), 8 * 4096);
    auto damaged = [&](const char* name, QByteArray bytes) {
        const QString file = path(QString::fromLatin1(name));
        writeFile(file, bytes);
        return file;
    };
    const QString cutHalf = damaged("cut-half.zid", backup.left(backup.size() / 2 + 1000));
    const QString cutPages = damaged("cut-pages.zid", backup.left(backup.size() / 2 / 4096 * 4096));
    const QString laterPage =
        damaged("later-page.zid", QByteArray(backup).replace(5 * 4096 + 300, 8, "\xff\x00\xff\x00\xff\x00\xff\x00"));
    const QString firstPage =
        damaged("first-page.zid", QByteArray(backup).replace(1000, 8, "\xff\x00\xff\x00\xff\x00\xff\x00"));
    const QString jet =
        damaged("older.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(8192, '\0'));

    // Each refusal with the words the user reads for it.
    struct Refusal {
        QString file;
        RestoreRefusal why;
        const char* says;
    };
    const char* const kDamaged = "已损坏";
    const char* const kForeign = "不是本程序的备份数据文件，无法恢复";
    const char* const kKeyOrKind = "或密码不符";
    const Refusal cases[] = {
        {junk, RestoreRefusal::NotOpenable, kKeyOrKind},
        {empty, RestoreRefusal::Damaged, kDamaged}, // a copy cut to nothing
        {cutHalf, RestoreRefusal::Damaged, kDamaged},
        {cutPages, RestoreRefusal::Damaged, kDamaged},
        {laterPage, RestoreRefusal::Damaged, kDamaged},
        {firstPage, RestoreRefusal::NotOpenable, kKeyOrKind}, // as another password would
        {plain, RestoreRefusal::Foreign, kForeign},
        {jet, RestoreRefusal::OlderDataFile, "旧版程序的数据文件"},
        {otherKey, RestoreRefusal::NotOpenable, kKeyOrKind},
        {foreign, RestoreRefusal::NotOurs, "不是本版本程序的备份数据"},
        {noCatalog, RestoreRefusal::NotOurs, "不是本版本程序的备份数据"},
        {dataFile(), RestoreRefusal::SameAsDataFile, "就是当前的数据文件"},
        {path(QStringLiteral("link.zid")), RestoreRefusal::SameAsDataFile, "就是当前的数据文件"},
        {path(QStringLiteral("missing.zid")), RestoreRefusal::NotFound, "找不到备份数据"},
        {QString(), RestoreRefusal::NotFound, "找不到备份数据"},
    };
    const QByteArray before = admintest::fileHash(dataFile());
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const RestoreOutcome o = restoreDataFile(conn, dataFile(), c.file, key());
        EXPECT_EQ(o.result, RestoreResult::Refused);
        EXPECT_EQ(o.refusal, c.why);
        EXPECT_TRUE(restoreOutcomeText(o).contains(QString::fromUtf8(c.says))) << restoreOutcomeText(o).toStdString();
        EXPECT_EQ(admintest::fileHash(dataFile()), before);
        EXPECT_TRUE(conn.isOpen());
    }
    EXPECT_FALSE(log.text().contains(key())) << "the password never reaches the log";
}

TEST_F(BackupRestore, ReopenFailurePutsTheSafetyCopyBack) {
    const QString backup = path(QStringLiteral("b.zid"));
    backupDataFile(conn, dataFile(), backup, key());
    conn.execute(QStringLiteral("UPDATE tStamp SET memo='after the backup' WHERE stamp_id=5002"));
    conn.close();
    const QByteArray before = admintest::fileHash(dataFile());
    ASSERT_TRUE(modCommonDB::ConnectionOpen(conn, dataFile(), key()));

    int opens = 0;
    const ReopenFn failFirst = [&](db::Connection& c, const QString& file, const QString& password) {
        if (++opens == 1) return false;
        return modCommonDB::ConnectionOpen(c, file, password);
    };
    const RestoreOutcome o = restoreDataFile(conn, dataFile(), backup, key(), failFirst);
    EXPECT_EQ(o.result, RestoreResult::FailedSafetyBack);
    EXPECT_EQ(opens, 2);
    ASSERT_TRUE(conn.isOpen());
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=5002")).toString(),
              QStringLiteral("after the backup"));
    conn.close();
    EXPECT_EQ(admintest::fileHash(dataFile()), before) << "the data file is back byte for byte";
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(QLatin1Char(' ')).toStdString();

    // When nothing opens any more, the outcome says so and the safety copy is back all the same.
    ASSERT_TRUE(modCommonDB::ConnectionOpen(conn, dataFile(), key()));
    const RestoreOutcome none = restoreDataFile(conn, dataFile(), backup, key(),
                                                [](db::Connection&, const QString&, const QString&) { return false; });
    EXPECT_EQ(none.result, RestoreResult::FailedNoConnection);
    EXPECT_FALSE(conn.isOpen());
    EXPECT_EQ(admintest::fileHash(dataFile()), before);
}

// The safety copy a failed put-back leaves is the only copy of the data as it was: a later
// restore takes a new name for its own and never removes or overwrites it.
TEST_F(BackupRestore, AFailedPutBackKeepsItsSafetyCopyThroughTheNextRestore) {
    const QString backup = path(QStringLiteral("b.zid"));
    backupDataFile(conn, dataFile(), backup, key());
    conn.execute(QStringLiteral("UPDATE tStamp SET memo='only here' WHERE stamp_id=5002"));
    conn.close();
    const QByteArray before = admintest::fileHash(dataFile());
    ASSERT_TRUE(modCommonDB::ConnectionOpen(conn, dataFile(), key()));

    // The restored file does not open, and the data file's name is then taken by a folder, so
    // the safety copy cannot go back.
    const ReopenFn blocked = [&](db::Connection&, const QString& file, const QString&) {
        QFile::remove(file);
        QDir().mkpath(file + QStringLiteral("/blocked"));
        return false;
    };
    const RestoreOutcome failed = restoreDataFile(conn, dataFile(), backup, key(), blocked);
    ASSERT_EQ(failed.result, RestoreResult::FailedNoConnection);
    ASSERT_FALSE(failed.safetyCopyLeft.isEmpty());
    const QString safety = failed.safetyCopyLeft;
    EXPECT_EQ(admintest::fileHash(safety), before);
    EXPECT_TRUE(restoreOutcomeText(failed).contains(safety));
    EXPECT_EQ(leftoverSafetyCopies(dataFile()), QStringList{safety});
    EXPECT_TRUE(safetyCopiesNote(leftoverSafetyCopies(dataFile())).contains(safety));

    // The user clears the way and puts a data file back; a restore follows, and one more whose
    // reopening fails (so it, too, makes and uses a safety copy).
    QDir(dataFile()).removeRecursively();
    ASSERT_TRUE(QFile::copy(backup, dataFile()));
    ASSERT_TRUE(modCommonDB::ConnectionOpen(conn, dataFile(), key()));
    EXPECT_EQ(restoreDataFile(conn, dataFile(), backup, key()).result, RestoreResult::Restored);
    int opens = 0;
    const ReopenFn failFirst = [&](db::Connection& c, const QString& file, const QString& password) {
        return ++opens > 1 && modCommonDB::ConnectionOpen(c, file, password);
    };
    EXPECT_EQ(restoreDataFile(conn, dataFile(), backup, key(), failFirst).result, RestoreResult::FailedSafetyBack);
    EXPECT_EQ(admintest::fileHash(safety), before) << "the first safety copy, byte for byte";
    EXPECT_EQ(leftoverSafetyCopies(dataFile()), QStringList{safety});

    // At start only scratch copies go.
    EXPECT_EQ(removeRestoreLeftovers(dataFile()), 0);
    EXPECT_EQ(admintest::fileHash(safety), before);
}

// A backup to another disk that is full: the error window says the disk is full and names the
// backup's folder, where the room is wanted, not the data file's, which has room.
TEST_F(BackupRestore, ABackupToAFullDiskNamesTheBackupsFolder) {
    const QString folder = path(QStringLiteral("elsewhere"));
    const QString target = folder + QStringLiteral("/b.zid");
    const QString mainDataFile = std::exchange(gAppInfo().MainDataFile, dataFile());
    const AppError full(13, QStringLiteral("database or disk is full"));
    const QString text = modCommon::errorText(full, backupFailureExplanation(full, target));
    const QString notice = modCommon::sysErrorNotice(text);
    gAppInfo().MainDataFile = mainDataFile;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Define:磁盘空间不足"))) << text.toStdString();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("磁盘空间不足")));
    EXPECT_TRUE(notice.contains(QStringLiteral("（空间不足的文件夹：") + folder + QStringLiteral("）")))
        << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("数据文件所在的文件夹"))) << notice.toStdString();
    EXPECT_TRUE(backupFailureExplanation(AppError(91, QStringLiteral("Object variable not set")), target).isEmpty());
}

// A restore killed while it copies the data file aside leaves no file that passes for the data as
// it was: the process may not write a file past half the data file's size, and the signal that
// says so ends it in the middle of the copy, as a kill would. Kills in a row leave one scratch
// copy, which the start removes; the data file is untouched throughout. A failed write (the
// signal ignored, the write refused, as on a full disk) leaves nothing at all.
TEST_F(BackupRestore, ARestoreCutShortWhileCopyingNamesNoPartialSafetyCopy) {
    const QString backup = path(QStringLiteral("b.zid"));
    backupDataFile(conn, dataFile(), backup, key());
    conn.close();
    const QByteArray before = admintest::fileHash(dataFile());
    const rlim_t half = rlim_t(QFileInfo(dataFile()).size() / 2);
    auto restoreWithSmallFiles = [&](bool ignoreSignal) { return restoreWithFileLimit(backup, half, ignoreSignal); };

    for (int kill = 0; kill < 3; ++kill) {
        EXPECT_EXIT(restoreWithSmallFiles(false), ::testing::KilledBySignal(SIGXFSZ), "");
        EXPECT_TRUE(leftoverSafetyCopies(dataFile()).isEmpty()) << strayFiles().join(' ').toStdString();
        EXPECT_TRUE(safetyCopiesNote(leftoverSafetyCopies(dataFile())).isEmpty());
        EXPECT_EQ(admintest::fileHash(dataFile()), before);
    }
    EXPECT_EQ(strayFiles().size(), 1) << strayFiles().join(' ').toStdString();
    EXPECT_EQ(removeRestoreLeftovers(dataFile()), 1);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();

    const RestoreOutcome failed = restoreWithSmallFiles(true);
    EXPECT_EQ(failed.result, RestoreResult::FailedUnchanged) << failed.detail.toStdString();
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
    EXPECT_EQ(admintest::fileHash(dataFile()), before);

    ASSERT_TRUE(modCommonDB::ConnectionOpen(conn, dataFile(), key()));
    EXPECT_EQ(restoreDataFile(conn, dataFile(), backup, key()).result, RestoreResult::Restored);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
}

// A restore killed while it stages the backup (larger than the data file here, so the data file
// itself would copy whole first) leaves no copy of the data file that was never replaced, however
// often it is killed. What a restore can leave under a safety copy's name: the data file itself
// under a second name, or a copy equal to it, holds nothing of its own and is neither listed nor
// kept at the next start; a copy that differs is kept and said to be the data before a restore.
TEST_F(BackupRestore, ARestoreKilledWhileItStagesTheBackupLeavesNoCopyOfTheDataFile) {
    conn.execute(QStringLiteral("UPDATE tStamp SET pic=? WHERE stamp_id=5002"), {QByteArray(3 * 1024 * 1024, 'p')});
    const QString backup = path(QStringLiteral("b.zid"));
    backupDataFile(conn, dataFile(), backup, key());
    conn.execute(QStringLiteral("UPDATE tStamp SET pic=NULL WHERE stamp_id=5002"));
    conn.execute(QStringLiteral("VACUUM"));
    conn.close();
    const qint64 dataSize = QFileInfo(dataFile()).size();
    ASSERT_GT(QFileInfo(backup).size(), dataSize + 2 * 1024 * 1024);
    const QByteArray before = admintest::fileHash(dataFile());
    const rlim_t between = rlim_t(dataSize + 1024 * 1024);

    for (int kill = 0; kill < 3; ++kill) {
        EXPECT_EXIT(restoreWithFileLimit(backup, between, false), ::testing::KilledBySignal(SIGXFSZ), "");
        EXPECT_EQ(admintest::fileHash(dataFile()), before);
        EXPECT_TRUE(leftoverSafetyCopies(dataFile()).isEmpty()) << strayFiles().join(' ').toStdString();
        EXPECT_TRUE(safetyCopiesNote(leftoverSafetyCopies(dataFile())).isEmpty());
        for (const QString& name : strayFiles())
            EXPECT_FALSE(name.contains(QLatin1String(".safety"))) << name.toStdString();
    }
    removeRestoreLeftovers(dataFile());
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();

    struct Case {
        const char* name;
        std::function<void(const QString& safety)> make;
        bool kept;
    } cases[] = {
        {"the data file under a second name",
         [&](const QString& safety) {
             ASSERT_EQ(::link(QFile::encodeName(dataFile()).constData(), QFile::encodeName(safety).constData()), 0);
         },
         false},
        {"a copy equal to the data file", [&](const QString& safety) { ASSERT_TRUE(QFile::copy(dataFile(), safety)); },
         false},
        {"the data before a restore", [&](const QString& safety) { ASSERT_TRUE(QFile::copy(backup, safety)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString safety = dataFile() + QStringLiteral(".safety");
        c.make(safety);
        const QStringList listed = leftoverSafetyCopies(dataFile());
        const QString note = safetyCopiesNote(listed);
        EXPECT_EQ(removeRestoreLeftovers(dataFile()), c.kept ? 0 : 1);
        EXPECT_EQ(QFileInfo::exists(safety), c.kept);
        EXPECT_EQ(admintest::fileHash(dataFile()), before);
        if (!c.kept) {
            EXPECT_TRUE(listed.isEmpty());
            EXPECT_TRUE(note.isEmpty());
            continue;
        }
        EXPECT_EQ(listed, QStringList{safety});
        EXPECT_TRUE(note.startsWith(QStringLiteral("以前恢复数据时，恢复前的数据文件保存在：") + safety))
            << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("程序不会删除它"))) << note.toStdString();
        EXPECT_FALSE(note.contains(QStringLiteral("未能完成"))) << note.toStdString();
        QFile::remove(safety);
    }

    // A restore now sets the data file aside without a copy of its bytes, and leaves nothing.
    ASSERT_TRUE(modCommonDB::ConnectionOpen(conn, dataFile(), key()));
    EXPECT_EQ(restoreDataFile(conn, dataFile(), backup, key()).result, RestoreResult::Restored);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
}

// Another copy of the program in the middle of a write: the restore waits for it, and when it
// goes on writing, changes nothing and says so, in words of its own.
TEST_F(BackupRestore, ARestoreWhileAnotherCopyWritesChangesNothingAndSaysSo) {
    const QString backup = path(QStringLiteral("b.zid"));
    backupDataFile(conn, dataFile(), backup, key());
    db::Connection other;
    other.open(dataFile(), key());
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    other.execute(QStringLiteral("UPDATE tStamp SET memo='written meanwhile' WHERE stamp_id=5002"));
    const QByteArray before = admintest::fileHash(dataFile());

    const RestoreOutcome o = restoreDataFile(conn, dataFile(), backup, key());
    EXPECT_EQ(o.result, RestoreResult::FailedUnchanged) << o.detail.toStdString();
    EXPECT_TRUE(o.dataFileBusy);
    EXPECT_EQ(restoreOutcomeText(o),
              QStringLiteral("另一个程序（可能是本程序的另一个副本）正在写入数据文件，没有进行恢复，"
                             "数据文件未被改动。\r\n\r\n请等它写完后再试；若本程序的另一个副本"
                             "还开着，请先关闭它。"));
    EXPECT_EQ(admintest::fileHash(dataFile()), before);
    ASSERT_TRUE(conn.isOpen());

    // Its write ends in the data file, and then the restore goes ahead.
    other.execute(QStringLiteral("COMMIT"));
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=5002")).toString(),
              QStringLiteral("written meanwhile"));
    other.close();
    EXPECT_EQ(restoreDataFile(conn, dataFile(), backup, key()).result, RestoreResult::Restored);
}

// A restore that failed with the data file unchanged says why, as the backup and the import do:
// a full disk names the data file's folder to free, a file system without links, a read-only file
// and another program's replacement each say what to do; never the engine's English.
TEST(FailureTexts, ARestoreThatFailedSaysItsCauseInChinese) {
    const QString dataFile = QStringLiteral("/srv/shared/data/Quorvel.zid");
    for (const auto kind :
         {modCommon::FailureKind::DiskFull, modCommon::FailureKind::NoLinks, modCommon::FailureKind::ReadOnly,
          modCommon::FailureKind::Replaced, modCommon::FailureKind::NotARegularFile}) {
        maintenance::RestoreOutcome o;
        o.result = maintenance::RestoreResult::FailedUnchanged;
        o.failure = kind;
        o.dataFile = dataFile;
        const QString text = maintenance::restoreOutcomeText(o);
        EXPECT_TRUE(text.startsWith(QStringLiteral("恢复失败，数据文件未被改动。"))) << text.toStdString();
        if (kind == modCommon::FailureKind::DiskFull) {
            EXPECT_TRUE(text.contains(QStringLiteral("磁盘空间不足：文件夹（/srv/shared/data）")))
                << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains(modCommon::failureAdvice(kind))) << text.toStdString();
        }
    }
}

// 数据恢复's window looks for safety copies left beside the data file while the shared connection
// has it open: its comparison with each reads the data file through the engine's layer, so a
// lock the connection holds then (a read beside, a copy under way) stays held.
TEST(RestoreLocks, LookingForLeftoverSafetyCopiesLeavesTheProcesssLocks) {
    loadToolsForTests();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(dataFile);
    const QString safety = dataFile + QStringLiteral(".safety");
    ASSERT_TRUE(QFile::copy(dataFile, safety));
    EXPECT_FALSE(anotherProgramWritesUnderOurLock(dataFile, [&] {
        // Equal to the data file byte for byte: a copy of it, not a leftover.
        EXPECT_EQ(leftoverSafetyCopies(dataFile), QStringList());
    })) << "another program wrote under the lock";
}
