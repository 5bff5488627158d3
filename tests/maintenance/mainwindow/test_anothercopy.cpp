// Two copies of the program on one data file: one restores or compacts it (the file is replaced
// under the other's open connection), or tries to while the other writes.
#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/db/datafilekeys.h"
#include "app/db/fileswap.h"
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
#include <optional>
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

// This copy compacts or restores the data file while another copy holds it for its own
// compaction: the wait ends when the other copy has put its compacted file under the name. The
// lock this copy then holds is on that new file, so a third program's write between this copy's
// copy and its swap is refused, instead of going into a file the swap throws away; whatever the
// third program was told it wrote is in the data file afterwards.
TEST_F(DataSafety, ALockWaitedForAnotherCopysSwapLocksTheNewFile) {
    const QString backup = dir.filePath(QStringLiteral("backup.zid"));
    maintenance::backupDataFile(conn(), dataFile(), backup, key());
    const QString memoOfTheBackup =
        conn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=100006")).toString();
    using Between = std::function<void()>;
    struct Case {
        const char* name;
        std::function<bool(const Between&)> run;
        QString memoAfter;
        QString said;
    } cases[] = {
        {"compaction", [](const Between& between) { return modMain::CompactDB([&](const QString&) { between(); }); },
         QStringLiteral("the other copy's"), QStringLiteral("压缩和修复数据库成功!")},
        {"restore",
         [&](const Between& between) {
             const maintenance::RestoreOutcome o =
                 maintenance::restoreDataFile(conn(), dataFile(), backup, key(), {}, between);
             Msg::warning(maintenance::restoreOutcomeText(o));
             return o.result == maintenance::RestoreResult::Restored;
         },
         memoOfTheBackup, QStringLiteral("恢复成功！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(conn().isOpen());
        // The other copy holds the file for its compaction: this copy's command waits for it.
        std::optional<db::WriteLock> other;
        other.emplace(dataFile(), key());
        bool swapped = false;
        db::WriteLock::setWaitHook([&] {
            if (swapped) return;
            swapped = true;
            const QString scratch = dataFile() + QStringLiteral(".other");
            QFile::remove(scratch);
            {
                db::Connection source;
                source.open(dataFile(), key());
                source.exportCopy(scratch, key());
            }
            {
                db::Connection copy;
                copy.open(scratch, key());
                copy.execute(QStringLiteral("UPDATE tStamp SET memo=? WHERE stamp_id=100006"),
                             {QStringLiteral("the other copy's")});
            }
            db::replaceFile(scratch, dataFile());
            other.reset();
        });
        bool thirdWrote = false;
        const Between between = [&] {
            db::Connection third;
            third.open(dataFile(), key());
            try {
                third.execute(QStringLiteral("UPDATE tStamp SET memo=? WHERE stamp_id=100006"),
                              {QStringLiteral("the third program's")});
                thirdWrote = true;
            } catch (const std::exception& e) {
                EXPECT_TRUE(modCommon::isDataFileBusy(e)) << e.what();
            }
        };
        boxes.shown.clear();
        const bool done = c.run(between);
        db::WriteLock::setWaitHook({});
        other.reset();
        EXPECT_TRUE(swapped);
        EXPECT_TRUE(done);
        EXPECT_EQ(boxes.lastText(), c.said);

        db::Connection after;
        after.open(dataFile(), key());
        const QString memo = after.scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=100006")).toString();
        if (thirdWrote)
            EXPECT_EQ(memo, QStringLiteral("the third program's"));
        else
            EXPECT_EQ(memo, c.memoAfter);
        EXPECT_FALSE(thirdWrote);
        ASSERT_TRUE(conn().isOpen());
    }
}
