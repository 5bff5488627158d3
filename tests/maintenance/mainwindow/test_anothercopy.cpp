// Two copies of the program on one data file: one restores or compacts it (the file is replaced
// under the other's open connection), or tries to while the other writes.
#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "maintenance/core/databackup.h"
#include "maintenance/core/datarestore.h"
#include "orders/core/orderitemdata.h"
#include "orders/frmorderitem.h"
#include "shell/compaction.h"
#include "tests/orders/orderbook.h"
#include "tests/orders/orderkeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orderKeys;

namespace {

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

const QString kReplacedText = QStringLiteral("Define:数据文件已被另一个程序替换");

class DataSafety : public orderTest::OrderBook {
protected:
    static QString key() { return db::currentFormatPassword(); }
    static QString dataFile() { return gAppInfo().MainDataFile; }
    // A second name for the file the data file's name gives now, so its bytes can be read after
    // another file took that name.
    QString keepByLink(const QString& name) {
        const QString kept = dir.filePath(name);
        QFile::remove(kept);
        EXPECT_EQ(::link(QFile::encodeName(dataFile()).constData(), QFile::encodeName(kept).constData()), 0);
        return kept;
    }
    static void expectReplacedSaid(const QString& errorText) {
        EXPECT_TRUE(errorText.startsWith(kReplacedText)) << errorText.toStdString();
        const QString notice = modCommon::sysErrorNotice(errorText);
        EXPECT_TRUE(notice.contains(QStringLiteral("本程序的另一个副本恢复或压缩了数据文件"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("没有写入任何数据"))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("重新启动"))) << notice.toStdString();
    }

    ScriptedMessages boxes;
};

} // namespace

// The order window of this copy saves after another copy restored the data file (its own restore,
// through its own connection), or after the file was moved away or deleted: the error window says
// in Chinese that the file was replaced and that the program must be started again, the window
// keeps what was typed, and neither the file this copy has open nor the one in its place gets a
// byte. A copy that compacted the file (the real command) refuses the next save of the other the
// same way.
TEST_F(DataSafety, AFileReplacedByAnotherCopyIsSaidInChineseAndNothingIsWritten) {
    const QString backup = dir.filePath(QStringLiteral("backup.zid"));
    maintenance::backupDataFile(conn(), dataFile(), backup, key());
    modCommonDB::ConnectionClose(conn());
    const QString pristine = dir.filePath(QStringLiteral("pristine.zid"));
    ASSERT_TRUE(QFile::copy(dataFile(), pristine));

    struct Case {
        const char* name;
        std::function<void()> replace;
    } cases[] = {
        {"restored by another copy",
         [&] {
             db::Connection other;
             ASSERT_TRUE(modCommonDB::ConnectionOpen(other, dataFile(), key()));
             const maintenance::RestoreOutcome o = maintenance::restoreDataFile(other, dataFile(), backup, key());
             ASSERT_EQ(o.result, maintenance::RestoreResult::Restored) << o.detail.toStdString();
         }},
        {"moved away", [&] { ASSERT_TRUE(QFile::rename(dataFile(), dir.filePath(QStringLiteral("moved.zid")))); }},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(dataFile())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modCommonDB::ConnectionClose(conn());
        QFile::remove(dataFile());
        ASSERT_TRUE(QFile::copy(pristine, dataFile()));
        ASSERT_TRUE(modCommonDB::ConnectionOpen(conn(), dataFile(), key()));

        frmOrderItem w;
        ASSERT_TRUE(w.Init(1010, ActionMode::New, QString()));
        w.show();
        readAllStamps(w);
        type(w.txtContactId, QStringLiteral("集邮"));
        enter(w.txtContactId);
        addLine(&w, QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0.00"),
                QStringLiteral("0"));
        type(w.txtRemark, QStringLiteral("刚输入的备注"));
        const QString opened = keepByLink(QStringLiteral("opened.zid"));
        const QByteArray openedBefore = fileHash(opened);

        c.replace();
        const QByteArray inPlaceBefore = fileHash(dataFile());
        boxes.shown.clear();
        EXPECT_FALSE(w.ItemSave());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown.last().sysError);
        expectReplacedSaid(boxes.lastText());
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.tdgList->rowCount(), 1);
        EXPECT_EQ(w.txtContactName->text(), QStringLiteral("集邮门市部"));
        EXPECT_EQ(w.txtRemark->text(), QStringLiteral("刚输入的备注"));

        // A write outside a transaction is refused alike.
        try {
            conn().execute(QStringLiteral("UPDATE tStamp SET memo='x' WHERE stamp_id=100006"));
            ADD_FAILURE() << "written";
        } catch (const AppError& e) {
            EXPECT_TRUE(modCommon::isDataFileReplaced(e)) << e.what();
        }
        EXPECT_EQ(fileHash(opened), openedBefore);
        EXPECT_EQ(fileHash(dataFile()), inPlaceBefore);
        boxes.answer(Msg::Answer::No);
        w.close();
    }

    // The other copy compacts the file with the real command while this one has an order open.
    modCommonDB::ConnectionClose(conn());
    QFile::remove(dataFile());
    ASSERT_TRUE(QFile::copy(pristine, dataFile()));
    db::Connection mine;
    ASSERT_TRUE(modCommonDB::ConnectionOpen(mine, dataFile(), key()));
    OrderItemData order(1010);
    ASSERT_TRUE(order.startNew(mine, QStringLiteral("2024-03-01")).ok);
    order.setContact(1, QStringLiteral("集邮门市部"));
    OrderLine line;
    line.stampId = 100006;
    line.stampCode = QStringLiteral("F1");
    line.countNew = 2;
    line.priceNew = 1.0;
    order.addLine(line);
    const QString opened = keepByLink(QStringLiteral("opened.zid"));
    const QByteArray openedBefore = fileHash(opened);
    ASSERT_TRUE(modCommonDB::ConnectionOpen(conn(), dataFile(), key()));
    boxes.shown.clear();
    ASSERT_TRUE(modMain::CompactDB());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("压缩和修复数据库成功!"));
    const QByteArray compacted = fileHash(dataFile());

    const OrderCheck saved = order.save(mine, QStringLiteral("Quorvel"));
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.dbFailure);
    expectReplacedSaid(saved.message);
    EXPECT_EQ(fileHash(opened), openedBefore);
    EXPECT_EQ(fileHash(dataFile()), compacted);
}

// A compaction or restore started while the other copy is in the middle of a write waits for it,
// and when it goes on writing, changes nothing and says what is happening and what to do; once
// the write is done, it goes ahead, the write kept.
TEST_F(DataSafety, ACompactionOrRestoreWhileAnotherCopyWritesSaysSoAndChangesNothing) {
    const QString backup = dir.filePath(QStringLiteral("backup.zid"));
    maintenance::backupDataFile(conn(), dataFile(), backup, key());
    const QString memoOfTheBackup =
        conn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=100006")).toString();
    const auto compact = [] { return modMain::CompactDB(); };
    const auto restore = [&] {
        const maintenance::RestoreOutcome o = maintenance::restoreDataFile(conn(), dataFile(), backup, key());
        Msg::warning(maintenance::restoreOutcomeText(o));
        return o.result == maintenance::RestoreResult::Restored;
    };
    struct Case {
        const char* name;
        std::function<bool()> run;
        QString refusal;
        QString success;
    } cases[] = {
        {"compaction", compact,
         QStringLiteral("另一个程序（可能是本程序的另一个副本）正在写入数据文件，没有进行压缩和修复，数据文件未被改动。"
                        "\r\n\r\n请等它写完后再试；若本程序的另一个副本还开着，请先关闭它。"),
         QStringLiteral("压缩和修复数据库成功!")},
        {"restore", restore,
         QStringLiteral("另一个程序（可能是本程序的另一个副本）正在写入数据文件，没有进行恢复，数据文件未被改动。"
                        "\r\n\r\n请等它写完后再试；若本程序的另一个副本还开着，请先关闭它。"),
         QStringLiteral("恢复成功！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Connection other;
        other.open(dataFile(), key());
        other.execute(QStringLiteral("BEGIN IMMEDIATE"));
        other.execute(QStringLiteral("UPDATE tStamp SET memo=? WHERE stamp_id=100006"), {QString::fromLatin1(c.name)});
        const QByteArray before = fileHash(dataFile());
        boxes.shown.clear();
        EXPECT_FALSE(c.run());
        EXPECT_EQ(boxes.lastText(), c.refusal);
        EXPECT_EQ(fileHash(dataFile()), before);
        ASSERT_TRUE(conn().isOpen());

        other.execute(QStringLiteral("COMMIT"));
        other.close();
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=100006")).toString(),
                  QString::fromLatin1(c.name));
        EXPECT_TRUE(c.run());
        EXPECT_EQ(boxes.lastText(), c.success);
    }
    // The compaction kept the write it had waited for; the restore put the backup's data in place.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=100006")).toString(),
              memoOfTheBackup);
}
