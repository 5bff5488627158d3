// Damaged, truncated and foreign files are refused cleanly: a clear error at open or at a
// read, never a crash or a hang, nothing written to the file, and libmdb's complaints in our
// log rather than on the terminal.
#include "tests/maintenance/oldfilefixtures.h"

#include "maintenance/core/oldfile/oldfile.h"
#include "tests/testsupport.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace fixtures;
using oldfile::OldFileError;
using oldfile::OldFormat;

namespace {

QByteArray fileHash(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

enum class Outcome { Read, Refused, RowsMissing };

// Opens the file and reads every field of every table, as an import would.
Outcome readEverything(const QString& path, OldFormat format, QString* message = nullptr) {
    try {
        auto file = oldfile::openOldFile(path, format);
        bool missing = false;
        for (const QString& name : file->tables()) {
            auto t = file->table(name);
            while (t->next())
                for (int c = 0; c < t->columns().size(); ++c)
                    (void)t->field(c);
            missing = missing || t->rowCountMismatch();
        }
        return missing ? Outcome::RowsMissing : Outcome::Read;
    } catch (const OldFileError& e) {
        if (message) *message = e.description();
        EXPECT_FALSE(e.description().isEmpty());
        return Outcome::Refused;
    }
}

TEST(OldFileDamaged, ForeignAndTruncatedFilesAreRefused) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.mdb"));
    writeFile(good, database(JetVersion::Jet4, QStringLiteral("Pellond3826"), 800));
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    g.close();
    const QString ours = dir.filePath(QStringLiteral("ours.qvd"));
    buildTestDataFile(ours);

    struct Case {
        const char* name;
        QByteArray content; // empty with a path given below = use that path
        bool mayLoseRowsOnly;
    };
    const Case cases[] = {
        {"random bytes", picture(64 * 1024, 9), false},
        {"text file", QByteArray("user_id,owner\nQuorvel,S\n").repeated(200), false},
        {"empty file", QByteArray(""), false},
        {"header only", bytes.left(4096), false},
        {"cut inside the catalogue", bytes.left(2 * 4096 + 100), false},
        {"cut after the definitions", bytes.left(5 * 4096), true},
        {"cut in the middle", bytes.left(bytes.size() / 2), true},
        {"newer engine version", QByteArray(bytes).replace(0x14, 1, "\x03"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(path, c.content);
        const QByteArray before = fileHash(path);
        QString message;
        Outcome outcome = Outcome::Read;
        const QByteArray err = stderrDuring([&] { outcome = readEverything(path, OldFormat::V4, &message); });
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        if (c.mayLoseRowsOnly)
            EXPECT_NE(outcome, Outcome::Read);
        else
            EXPECT_EQ(outcome, Outcome::Refused);
        EXPECT_EQ(fileHash(path), before);
    }
    QString message;
    EXPECT_EQ(readEverything(ours, OldFormat::V5, &message), Outcome::Refused);
    EXPECT_EQ(readEverything(dir.filePath(QStringLiteral("missing.mdb")), OldFormat::V5, &message), Outcome::Refused);
    EXPECT_EQ(readEverything(dir.path(), OldFormat::V5, &message), Outcome::Refused);
}

// What a refused file is called: damaged when the file shows it is an older data file that was
// cut or changed, no older data file when it is not one, and a wrong password only when the
// header is whole. The header is checked before the password is.
TEST(OldFileDamaged, DamagedForeignAndWrongPasswordAreToldApart) {
    QTemporaryDir dir;
    auto bytesOf = [&](const QString& password) {
        const QString path = dir.filePath(password + QStringLiteral(".mdb"));
        writeFile(path, database(JetVersion::Jet4, password, 200));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray bytes = bytesOf(QStringLiteral("Pellond3826"));
    const QByteArray other = bytesOf(QStringLiteral("Another1"));
    auto changed = [&](int at, const QByteArray& with) { return QByteArray(bytes).replace(at, with.size(), with); };
    struct Case {
        const char* name;
        QByteArray content;
        int number;
        const char* says;
    };
    const Case cases[] = {
        {"cut between pages", bytes.left(bytes.size() - 4096), 0, nullptr}, // whole pages: read what is there
        {"cut inside a page", bytes.left(bytes.size() - 1000), OldFileError::Damaged, "已损坏"},
        {"cut inside the header", bytes.left(100), OldFileError::Damaged, "已损坏"},
        {"password bytes changed", changed(0x42, QByteArray("\x13\x57\x9b\xdf", 4)), OldFileError::Damaged, "已损坏"},
        {"creation date changed", changed(0x72, QByteArray(8, '\xff')), OldFileError::Damaged, "已损坏"},
        {"another password", other, OldFileError::WrongPassword, "密码"},
        {"text file", QByteArray("stamp_id,stamp_name\n1,J1\n").repeated(400), OldFileError::NotADatabase,
         "不是可读取的旧版数据文件"},
        // Without the engine's name a cut file cannot show what it was.
        {"name changed and cut", changed(4, "Standard Xet DB").left(bytes.size() - 1000), OldFileError::NotADatabase,
         "不是可读取的旧版数据文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeBytes(path, c.content);
        try {
            oldfile::openOldFile(path, OldFormat::V4);
            EXPECT_EQ(c.number, 0) << "opened";
        } catch (const OldFileError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
            EXPECT_TRUE(c.says && e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
        }
    }
}

// A data page that does not belong to its table makes libmdb complain; the complaint goes to
// the log.
TEST(OldFileDamaged, LibmdbWarningsGoToTheLog) {
    LogCapture log;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    writeFile(path, database(JetVersion::Jet4, QStringLiteral("Pellond3826"), 400));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // A data page of tStamp, whose definition the writer puts on page 3: give it a foreign
    // owner.
    int page = -1;
    for (int p = 3; p * 4096 < bytes.size(); ++p)
        if (bytes[p * 4096] == 1 && bytes.mid(p * 4096 + 4, 4) == QByteArray("\x03\x00\x00\x00", 4)) {
            page = p;
            break;
        }
    ASSERT_GT(page, 0);
    bytes[page * 4096 + 4] = char(0x7F);
    f.seek(0);
    f.write(bytes);
    f.close();
    Outcome outcome = Outcome::Read;
    const QByteArray err = stderrDuring([&] { outcome = readEverything(path, OldFormat::V4); });
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(outcome, Outcome::RowsMissing);
    EXPECT_TRUE(log.text().contains(QStringLiteral("doesn't match"))) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("rows read"))) << log.text().toStdString();
}

// A few hundred randomly damaged copies of a fixture (bytes changed, pages swapped, the file
// cut short): each is read or refused, none crashes or hangs.
TEST(OldFileDamaged, RandomlyDamagedCopiesNeverCrash) {
    QTemporaryDir dir;
    QByteArray fixtures[2];
    int pageSizes[2] = {4096, 2048};
    for (int v = 0; v < 2; ++v)
        fixtures[v] =
            build(database(v == 0 ? JetVersion::Jet4 : JetVersion::Jet3,
                           v == 0 ? QStringLiteral("Pellond3826") : QStringLiteral("Brenquist7Halloway42"), 300));
    // The count and seed can be raised by hand for a longer run (under AddressSanitizer, say).
    const int copies =
        qEnvironmentVariableIsSet("QV_DAMAGED_COPIES") ? qEnvironmentVariableIntValue("QV_DAMAGED_COPIES") : 300;
    QRandomGenerator rng(qEnvironmentVariableIsSet("QV_DAMAGED_SEED")
                             ? quint32(qEnvironmentVariableIntValue("QV_DAMAGED_SEED"))
                             : 20261214u);
    int refused = 0, read = 0;
    const QString path = dir.filePath(QStringLiteral("damaged.mdb"));
    const QByteArray err = stderrDuring([&] {
        for (int n = 0; n < copies; ++n) {
            const int v = n % 2;
            QByteArray b = fixtures[v];
            const int ps = pageSizes[v];
            const int pages = int(b.size() / ps);
            switch (rng.bounded(4)) {
            case 0: // a few bytes anywhere past the header's password
                for (int k = rng.bounded(1, 20); k > 0; --k)
                    b[int(rng.bounded(ps, int(b.size())))] = char(rng.bounded(256));
                break;
            case 1: { // a burst inside one page's structures
                const int p = rng.bounded(1, pages);
                for (int k = 0; k < 64; ++k)
                    b[p * ps + int(rng.bounded(ps))] = char(rng.bounded(256));
                break;
            }
            case 2: { // two pages swapped
                const int p = rng.bounded(1, pages), q = rng.bounded(1, pages);
                const QByteArray a = b.mid(qsizetype(p) * ps, ps);
                b.replace(qsizetype(p) * ps, ps, b.mid(qsizetype(q) * ps, ps));
                b.replace(qsizetype(q) * ps, ps, a);
                break;
            }
            default: // cut short anywhere
                b.truncate(rng.bounded(int(b.size())));
                break;
            }
            writeBytes(path, b);
            const OldFormat format = v == 0 ? OldFormat::V4 : OldFormat::V35;
            // A hang is a failure too: a copy that takes more than 30 s ends the test.
            std::mutex m;
            std::condition_variable cv;
            bool done = false;
            std::thread watchdog([&, n] {
                std::unique_lock<std::mutex> lock(m);
                if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; })) {
                    std::fprintf(stdout, "damaged copy %d hangs\n", n);
                    std::fflush(stdout);
                    std::abort();
                }
            });
            (readEverything(path, format) == Outcome::Refused ? refused : read)++;
            {
                std::lock_guard<std::mutex> lock(m);
                done = true;
            }
            cv.notify_one();
            watchdog.join();
        }
    });
    EXPECT_TRUE(err.isEmpty()) << err.left(400).toStdString();
    EXPECT_EQ(refused + read, copies);
    EXPECT_GT(refused, 0);
}

} // namespace
