// Reading the data file by its name while a connection of this process locks it: the system lets
// go of every lock of the process on the file at the close of any descriptor of it, so each such
// read goes through the engine's layer, which keeps the lock (app/db/sharedread.h).
#include "app/db/datafilekeys.h"
#include "app/db/filediagnosis.h"
#include "app/db/privatefile.h"
#include "app/db/sharedread.h"
#include "tests/app/db/dbtestsupport.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(SharedRead, EveryReadOfTheDataFileByItsNameLeavesTheProcesssLocks) {
    loadToolsForTests();
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(path);
    const QString copy = dir.file(QStringLiteral("copy.zid"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"a copy of it", [&] { db::copyPrivately(path, dir.file(QStringLiteral("made.zid"))); }},
        {"a comparison with a copy", [&] { EXPECT_TRUE(db::sameBytes(path, copy)); }},
        {"its diagnosis",
         [&] { EXPECT_EQ(db::diagnoseDataFile(path, db::currentFormatPassword()), db::FileVerdict::Sound); }},
        {"a read of its head", [&] { EXPECT_EQ(db::SharedRead(path).read(0, 16).size(), 16); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.file(QStringLiteral("made.zid")));
        EXPECT_FALSE(anotherProgramWritesUnderOurLock(path, c.act)) << "another program wrote under the lock";
    }
    // What the table would not see otherwise: a read by a descriptor of its own lets the other write.
    EXPECT_TRUE(anotherProgramWritesUnderOurLock(path, [&] {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    }));
}

TEST(SharedRead, ReadsTheBytesOfTheFile) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("bytes"));
    QByteArray bytes;
    for (int i = 0; i < 3000000; ++i)
        bytes.append(char(i * 7 + i / 251));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    db::SharedRead file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), bytes.size());
    EXPECT_EQ(file.read(1000, 5000), bytes.mid(1000, 5000));
    EXPECT_EQ(file.read(bytes.size() - 10, 100), bytes.right(10)); // short at the end
    EXPECT_TRUE(file.read(bytes.size() + 10, 100).isEmpty());
    EXPECT_FALSE(file.failed());
    const QString other = dir.file(QStringLiteral("other"));
    db::copyPrivately(path, other);
    EXPECT_TRUE(db::sameBytes(path, other));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(2500000);
    f.write("x", 1);
    f.close();
    EXPECT_FALSE(db::sameBytes(path, other));
    EXPECT_FALSE(db::SharedRead(dir.file(QStringLiteral("missing"))).isOpen());
}
