// qvimport checks the data file it imports into as the login checks it, before it writes: a
// damaged one is refused in Chinese, naming the damage, and not a byte of it changes.
#include "tests/maintenance/importfixtures.h"
#include "tests/testsupport.h"

#include "app/db/connection.h"
#include "app/db/datafilekeys.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace importfixtures;

TEST(QvimportTarget, ADamagedDataFileIsRefusedInChineseAndNothingIsWritten) {
    const QString program = QStringLiteral(QV_STAGE_DIR "/qvimport");
    ASSERT_TRUE(QFile::exists(program));
    QTemporaryDir dir;
    const QString v4 = dir.filePath(QStringLiteral("v4.mdb"));
    writeFile(v4, oldDataFile(Layout::V4x));
    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    buildTestDataFile(dataFile);
    {
        db::Connection conn;
        conn.open(dataFile, db::currentFormatPassword());
        conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                                    "type_code,value_money_code,pic,pic_ext) VALUES (100001,1,'U1','有图',1,1,1,?,"
                                    "'png')"),
                     {noise(5 * db::kCipherPageSize + 300, 7)});
    }
    const QByteArray sound = readAll(dataFile);
    ASSERT_EQ(sound.size() % db::kCipherPageSize, 0);
    const int pages = int(sound.size() / db::kCipherPageSize);
    // The picture went in last: its last overflow page is the file's last. A page halfway through
    // holds a tree of the schema's tables.
    for (const int zeroed : {pages, pages / 2}) {
        SCOPED_TRACE(zeroed);
        QByteArray bytes = sound;
        bytes.replace((zeroed - 1) * db::kCipherPageSize, db::kCipherPageSize, QByteArray(db::kCipherPageSize, '\0'));
        writeAll(dataFile, bytes);

        QProcess p;
        p.start(program, {QStringLiteral("4.x"), v4, dataFile});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << "one line, no step: " << err.toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("qvimport: 数据文件已损坏，没有导入，数据文件没有改动：") + dataFile))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("第 %1 页的内容全为零").arg(zeroed))) << err.toStdString();
        EXPECT_TRUE(readAll(dataFile) == bytes) << "not a byte of the data file changed";
        EXPECT_FALSE(QFileInfo::exists(dataFile + QStringLiteral("-journal")));
    }
}
