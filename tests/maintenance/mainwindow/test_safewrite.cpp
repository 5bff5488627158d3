// Every file the program writes, written on a disk that fills up half-way: the write fails, says
// in Chinese that the disk is full, and the file written earlier under the name stays byte for
// byte. The disk is a small file system of its own (tmpfs), where the system lets the tests mount
// one; elsewhere the test is skipped.
#include "app/core/clsappinfo.h"
#include "app/core/domainfacts.h"
#include "app/core/errortail.h"
#include "app/core/safefile.h"
#include "app/core/toolslib.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/print/reportdocument.h"
#include "app/print/reportpainter.h"
#include "maintenance/core/databackup.h"
#include "maintenance/core/datarestore.h"
#include "shell/compaction.h"
#include "stamps/core/stampedit.h"
#include "tests/stamps/stampcatalogue.h"
#include "tests/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Returns an empty array when the file cannot be opened, so a file that vanished during the failed
// write no longer matches the hash taken of it beforehand.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Fresh random bytes on every call. Only the size matters to the cases below: 2000 bytes fit on
// the disk, while 200000 bytes cannot fit in the 4096 bytes left free.
QByteArray noise(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The margins leave 8000 units between top and bottom, which hold 26 detail rows of 300 units. The
// one control prints the query's "name" column.
report::Definition pdfDefinition() {
    report::Definition def;
    def.name = QStringLiteral("rptSafeWrite");
    def.paperWidth = 14000;
    def.paperHeight = 10000;
    def.marginLeft = def.marginTop = def.marginRight = def.marginBottom = 1000;
    def.detail.height = 300;
    report::Control name;
    name.name = QStringLiteral("txtName");
    name.field = QStringLiteral("name");
    name.left = 0;
    name.width = 8000;
    name.height = 300;
    def.detail.controls << name;
    return def;
}

// Each test gets its own 48 MiB tmpfs, mounted on a folder inside a fresh temporary directory.
// Mounting needs the right to call mount(2); where that call fails, every test of the fixture is
// skipped.
class SafeWrite : public ::testing::Test {
protected:
    void SetUp() override {
        disk = base.filePath(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().mkpath(disk));
        // On failure the strerror text of errno goes into the skip message. GTEST_SKIP leaves
        // SetUp at once, so nothing below it runs.
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=48m") != 0)
            GTEST_SKIP() << "no small file system can be mounted here: " << std::strerror(errno);
        // Set only after the mount succeeded, so TearDown never unmounts a folder this test did
        // not mount.
        mounted = true;
        // The logged-in set-up is given the mounted folder as its location.
        setUpLoggedIn(disk);
        gAppInfo().UserId = domain::kAdminUserId;
        stampTest::addOurStamps(conn());
    }
    // The connection is closed before the unmount, so the data file is no longer held open on the
    // tmpfs.
    void TearDown() override {
        gAppInfo().UserId = QStringLiteral("Quorvel");
        modCommonDB::ConnectionClose(modCommonDB::gConn());
        // MNT_DETACH detaches the mount even if some file on it is still open.
        if (mounted) ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    }
    static db::Connection& conn() { return modCommonDB::gConn(); }
    static QString key() { return db::currentFormatPassword(); }
    static QString dataFile() { return gAppInfo().MainDataFile; }

    // Takes all the disk's free space but leave bytes.
    void fillLeaving(qint64 leave) {
        struct statvfs st {};
        ASSERT_EQ(::statvfs(QFile::encodeName(disk).constData(), &st), 0);
        // Free space is f_bavail blocks times f_frsize bytes. For example, with 40 MiB free and
        // leave = 4096, the filler takes 40 MiB − 4096 bytes.
        const qint64 take = qint64(st.f_bavail) * qint64(st.f_frsize) - leave;
        // If less than leave is already free, nothing is added.
        if (take <= 0) return;
        const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        // posix_fallocate reserves the blocks without writing them, so filling the disk is quick.
        EXPECT_EQ(::posix_fallocate(fd, 0, take), 0);
        ::close(fd);
    }
    QString filler() const { return disk + QStringLiteral("/filler"); }
    // Lists leftovers carrying the suffixes of the writers' temporary and journal files.
    // QDir::Hidden makes dot-files count too. After each failed write, the list must be empty.
    QStringList scratchFilesIn(const QString& folder) const {
        return QDir(folder).entryList({QStringLiteral("*.part"), QStringLiteral("*.compact"),
                                       QStringLiteral("*.restore"), QStringLiteral("*.safety"),
                                       QStringLiteral("*-journal")},
                                      QDir::Files | QDir::Hidden);
    }

    // Owns the mount-point folder; it is removed after TearDown has unmounted it.
    QTemporaryDir base;
    QString disk;
    bool mounted = false;
    // Records the message boxes shown. The compaction and settings cases read the last text from
    // it.
    ScriptedMessages boxes;
};

} // namespace

TEST_F(SafeWrite, EveryFileWrittenOnAFullDiskFailsAndKeepsTheEarlierFile) {
    // The data file's size sets how much room the backup, compaction and restore cases leave free:
    // half of it.
    const qint64 dataSize = QFileInfo(dataFile()).size();
    ASSERT_GT(dataSize, 0);
    const QString pdf = disk + QStringLiteral("/list.pdf");
    const QString backup = disk + QStringLiteral("/backup.zid");
    const QString restoreFrom = disk + QStringLiteral("/restorefrom.zid");
    const QString pictures = disk + QStringLiteral("/images");
    // Written before any filling, so the restore case has a complete backup to read.
    maintenance::backupDataFile(conn(), dataFile(), restoreFrom, key());
    const stampEdit::PictureState small{true, false, noise(2000), QStringLiteral("jpg")};
    const stampEdit::PictureState large{true, false, noise(200000), QStringLiteral("jpg")};

    struct Case {
        const char* name;
        QString earlier; // the file written before the disk filled
        std::function<void()> writeEarlier;
        qint64 leave;                   // the bytes left free for the write that fails
        std::function<QString()> write; // the write on the full disk; answers what the user is told
    } cases[] = {
        {"exported PDF", pdf,
         [&] {
             // The earlier PDF holds a single row, so it fits easily.
             auto doc = report::prepare(conn(), pdfDefinition(), QStringLiteral("SELECT '第一' AS name"));
             ASSERT_TRUE(report::writePdf(*doc, pdf));
         },
         4096,
         [&] {
             // 3000 rows at 26 per page make about 116 pages, far more than 4096 free bytes can
             // take.
             auto doc = report::prepare(conn(), pdfDefinition(),
                                        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                                       "WHERE i<3000) SELECT '邮票 ' || i AS name FROM n"));
             QString failure;
             EXPECT_FALSE(report::writePdf(*doc, pdf, {}, &failure));
             return failure;
         }},
        {"backup", backup, [&] { maintenance::backupDataFile(conn(), dataFile(), backup, key()); }, dataSize / 2,
         [&] {
             // A failing backup is expected to throw. A backup that returns normally yields an
             // empty text, which then fails the disk-full check.
             try {
                 maintenance::backupDataFile(conn(), dataFile(), backup, key());
             } catch (const std::exception& e) {
                 return modCommon::errorText(e, maintenance::backupFailureExplanation(e, backup));
             }
             return QString();
         }},
        {"compaction", dataFile(), [] {}, dataSize / 2,
         [&] {
             // Cleared so lastText comes from this compaction only.
             boxes.shown.clear();
             EXPECT_FALSE(modMain::CompactDB());
             return boxes.lastText();
         }},
        {"restore", dataFile(), [] {}, dataSize / 2,
         [&] {
             const maintenance::RestoreOutcome o = maintenance::restoreDataFile(conn(), dataFile(), restoreFrom, key());
             EXPECT_EQ(o.result, maintenance::RestoreResult::FailedUnchanged) << o.detail.toStdString();
             return maintenance::restoreOutcomeText(o);
         }},
        {"settings", gAppInfo().ConfigFileName, [] {}, 0,
         [&] {
             boxes.shown.clear();
             {
                 // The inner block ends the SettingsSave before the shown texts are read. With
                 // leave 0, the disk has no free space at all.
                 const SettingsSave save;
                 iniSet(gAppInfo().ConfigFileName, QStringLiteral("Settings"), QStringLiteral("SafeWrite"),
                        QString(20000, QLatin1Char('x')));
             }
             return boxes.lastText();
         }},
        {"exported picture", pictures + QStringLiteral("/T46-猴.jpg"),
         [&] {
             // The small picture is exported first, so the large one must replace an existing file
             // of the same name.
             ASSERT_FALSE(
                 stampEdit::exportPicture(pictures, QStringLiteral("T46"), QStringLiteral("猴"), small).path.isEmpty());
         },
         4096,
         [&] {
             const stampEdit::PictureExport e =
                 stampEdit::exportPicture(pictures, QStringLiteral("T46"), QStringLiteral("猴"), large);
             EXPECT_TRUE(e.path.isEmpty());
             return e.message;
         }},
    };
    // The cases run in order on the same disk, so each must leave it as it found it: filler
    // removed and connection open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.writeEarlier();
        ASSERT_TRUE(QFileInfo(c.earlier).isFile());
        const QByteArray before = fileHash(c.earlier);
        fillLeaving(c.leave);
        // Each write lambda returns the text the user was shown, which must name the full disk.
        const QString said = c.write();
        EXPECT_TRUE(said.contains(modCommon::kDiskFullText)) << said.toStdString();
        EXPECT_EQ(fileHash(c.earlier), before);
        // Checks the folder of the earlier file for scratch files left behind.
        EXPECT_EQ(scratchFilesIn(QFileInfo(c.earlier).absolutePath()), QStringList());
        // Frees the space for the next case's earlier file.
        QFile::remove(filler());
        // A failed compaction or restore can leave the connection closed; the next case needs it
        // open.
        if (!conn().isOpen()) {
            ASSERT_TRUE(modCommonDB::ConnectionOpen(conn(), dataFile(), key()));
        }
    }
}

// On a file system without hard links and without a rename that refuses to replace, a restore
// still keeps the data file aside and puts the backup in its place.
TEST_F(SafeWrite, ARestoreWorksWhereTheFileSystemHasNoLinks) {
    const QString backup = disk + QStringLiteral("/backup.zid");
    maintenance::backupDataFile(conn(), dataFile(), backup, key());
    // A change made after the backup, so the restore's success shows as that memo being gone.
    conn().execute(QStringLiteral("UPDATE tStamp SET memo='after the backup' WHERE stamp_id=100006"));
    // The simulation is switched on only around the restore.
    SafeFile::simulateNoLinksForTests(true);
    const maintenance::RestoreOutcome o = maintenance::restoreDataFile(conn(), dataFile(), backup, key());
    SafeFile::simulateNoLinksForTests(false);
    EXPECT_EQ(o.result, maintenance::RestoreResult::Restored) << o.detail.toStdString();
    ASSERT_TRUE(conn().isOpen());
    EXPECT_NE(conn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=100006")).toString(),
              QStringLiteral("after the backup"));
    // Neither the set-aside copy nor any scratch file may remain on the disk.
    EXPECT_EQ(scratchFilesIn(disk), QStringList());
}
