// A data file damaged on the disk while the program runs is not passed on: the backup and the
// compaction check the file they read, as the login checks it, and refuse in Chinese, naming the
// damage, with the data file and an earlier backup of the same name byte for byte as they were.
#include "app/core/clsappinfo.h"
#include "app/core/messageservice.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "maintenance/core/databackup.h"
#include "maintenance/frmdatabackup.h"
#include "shell/compaction.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using modCommonDB::gConn;

namespace {

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Each entry of the table below runs one action on the damaged file and is judged the same way, so
// the two actions are held to one rule.
TEST(DataSafety, BackupAndCompactionRefuseADamagedDataFile) {
    const struct {
        const char* name;
        // Takes the path of an earlier backup; only the backup dialog uses it, while the
        // compaction ignores it.
        std::function<void(const QString& backup)> run;
        // The start of the refusal's text; the rest must name the file and the zeroed page.
        const char* refused;
        const char* success;
    } paths[] = {
        {"文件 → 数据备份",
         [](const QString& backup) {
             // Drives the backup dialog as a user would: the earlier backup's own path is typed
             // in, so the refusal must also leave that file alone.
             frmDataBackup w;
             w.show();
             w.txtPath->setText(backup);
             QTest::mouseClick(w.cmdOK, Qt::LeftButton);
         },
         "数据文件已损坏，没有备份，数据文件和已有的备份都没有改动：", "备份成功！"},
        {"压缩和修复数据库", [](const QString&) { modMain::CompactDB(); },
         "数据文件已损坏，没有压缩和修复，数据文件没有改动：", "压缩和修复数据库成功!"},
    };
    // Each action gets a fresh folder and login, so the damage and any leftovers from one cannot
    // affect the next.
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        QTemporaryDir folder;
        setUpLoggedIn(folder.path());
        const QString dataFile = gAppInfo().MainDataFile;
        // The picture is more than five pages long, so its stored bytes run to the end of the data
        // file, and zeroing the last page damages real data.
        gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                                       "type_code,value_money_code,pic,pic_ext) VALUES (100001,1,'U1','有图',1,1,1,?,"
                                       "'png')"),
                        {noise(5 * db::kCipherPageSize + 300, 7)});
        QTemporaryDir backups;
        const QString backup = backups.filePath(QStringLiteral("QuorvelBak.zid"));
        // The backup is made while the file is still sound; its bytes are kept to prove the action
        // does not overwrite it.
        maintenance::backupDataFile(gConn(), dataFile, backup, db::currentFormatPassword());
        const QByteArray earlierBackup = readAll(backup);

        // The disk loses the picture's last page, the file's last, while the program runs.
        QByteArray bytes = readAll(dataFile);
        // The file must be a whole number of pages. For example, a file of 12 pages gives a
        // lastPage of 12, and its last page is the one zeroed and named in the message.
        ASSERT_EQ(bytes.size() % db::kCipherPageSize, 0);
        const int lastPage = int(bytes.size() / db::kCipherPageSize);
        bytes.replace(bytes.size() - db::kCipherPageSize, db::kCipherPageSize, QByteArray(db::kCipherPageSize, '\0'));
        writeAll(dataFile, bytes);
        // This listing is taken after the damage, so any copy the action leaves beside the data
        // file shows up as a difference.
        const QStringList dataFolder = filesIn(QFileInfo(dataFile).path());

        ScriptedMessages boxes;
        path.run(backup);

        // Every box is checked, not only the last one, so that no success text or system error
        // appears at any point before the refusal.
        ASSERT_FALSE(boxes.shown.isEmpty());
        for (const ShownBox& box : boxes.shown) {
            EXPECT_NE(box.text, QString::fromUtf8(path.success));
            EXPECT_FALSE(box.sysError) << box.text.toStdString();
        }
        const ShownBox& refusal = boxes.shown.last();
        EXPECT_EQ(refusal.icon, Msg::Icon::Warning);
        EXPECT_TRUE(refusal.text.startsWith(QString::fromUtf8(path.refused))) << refusal.text.toStdString();
        EXPECT_TRUE(refusal.text.contains(dataFile)) << refusal.text.toStdString();
        EXPECT_TRUE(refusal.text.contains(QStringLiteral("第 %1 页的内容全为零").arg(lastPage)))
            << refusal.text.toStdString();
        // The comparison is against the damaged bytes, so any repair or partial write by the
        // action would fail it.
        EXPECT_TRUE(readAll(dataFile) == bytes) << "not a byte of the data file changed";
        EXPECT_TRUE(readAll(backup) == earlierBackup) << "the earlier backup stays as it was";
        EXPECT_EQ(filesIn(QFileInfo(dataFile).path()), dataFolder) << "no copy left beside the data file";
        // The backup folder must hold only the earlier backup, with no partial copy beside it.
        EXPECT_EQ(filesIn(backups.path()), QStringList{QStringLiteral("QuorvelBak.zid")});
        // The connection is closed before the temporary folders are removed at the end of this
        // pass.
        modCommonDB::ConnectionClose(gConn());
    }
}
