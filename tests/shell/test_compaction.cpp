// Compaction of the data file: every row and the password survive, the file shrinks, the
// question's No changes nothing, leftovers of earlier runs do not block it, and a failure after
// the copy leaves the original file and an open connection behind without a success message.
#include "shell/compaction.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/toolslib.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/db/privatefile.h"
#include "app/db/querystatistics.h"
#include "tests/busysleeps.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using modCommonDB::gConn;

namespace {

const QString kQuestion = QStringLiteral("确定压缩和修复数据库吗?");
const QString kSuccess = QStringLiteral("压缩和修复数据库成功!");

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every table's rows, sorted, as text.
QMap<QString, QStringList> dumpTables(db::Connection& conn) {
    QMap<QString, QStringList> dump;
    const db::Recordset tables =
        conn.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM ") + tables.text(t, 0));
        QStringList rows;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c)
                cells << (rs.isNull(r, c) ? QStringLiteral("<null>")
                                          : QString::fromLatin1(rs.value(r, c).toString().toUtf8().toHex()));
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        dump.insert(tables.text(t, 0), rows);
    }
    return dump;
}

class Compaction : public ::testing::Test {
protected:
    void SetUp() override {
        loadToolsForTests();
        m_logEnabled = gLog()->Enabled();
        m_logPath = gLog()->Path();
        gLog()->setEnabled(true);
        gLog()->setPath(m_log.path());

        m_savedDataFile = gAppInfo().MainDataFile;
        gAppInfo().MainDataFile = dataFile();
        buildTestDataFile(dataFile());
        ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile(), db::currentFormatPassword()));
    }
    void TearDown() override {
        modCommonDB::ConnectionClose(gConn());
        gAppInfo().MainDataFile = m_savedDataFile;
        gLog()->setEnabled(m_logEnabled);
        gLog()->setPath(m_logPath);
    }

    QString dataFile() const { return m_data.filePath(QStringLiteral("Quorvel.zid")); }
    QStringList dataFolder() const { return QDir(m_data.path()).entryList(QDir::Files, QDir::Name); }
    QString logText() const {
        QString all;
        const QDir dir(m_log.path());
        for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
        }
        return all;
    }

    // Room left behind by a large picture that was deleted again.
    void leaveFreePages() {
        gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                       "value_money_code,pic,pic_ext) VALUES (100001,8,1,1,1,?,'jpg')"),
                        {QByteArray(2 * 1024 * 1024, 'p')});
        gConn().execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=100001"));
    }

    void expectOriginalIntact(const QByteArray& hashBefore, const ScriptedMessages& messages) {
        EXPECT_EQ(fileHash(dataFile()), hashBefore);
        EXPECT_TRUE(gConn().isOpen());
        EXPECT_EQ(gConn().path(), dataFile());
        EXPECT_EQ(dataFolder(), QStringList{QStringLiteral("Quorvel.zid")});
        for (const ShownBox& box : messages.shown)
            EXPECT_NE(box.text, kSuccess);
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_EQ(messages.shown.last().icon, Msg::Icon::Warning);
        EXPECT_TRUE(logText().contains(QStringLiteral("modMain.CompactDB()")));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    QTemporaryDir m_data;
    QTemporaryDir m_log;
    QString m_savedDataFile;
    bool m_logEnabled = false;
    QString m_logPath;
};

TEST_F(Compaction, KeepsEveryRowAndThePasswordAndShrinksTheFile) {
    leaveFreePages();
    const QMap<QString, QStringList> before = dumpTables(gConn());
    modCommonDB::ConnectionClose(gConn()); // flush everything before measuring
    const qint64 sizeBefore = QFileInfo(dataFile()).size();
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile(), db::currentFormatPassword()));

    ScriptedMessages messages;
    EXPECT_TRUE(modMain::CompactDB());

    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown.at(0).text, kQuestion);
    EXPECT_EQ(messages.shown.at(0).icon, Msg::Icon::Question);
    EXPECT_EQ(messages.shown.at(0).buttons, Msg::Buttons::YesNo);
    EXPECT_EQ(messages.shown.at(1).text, kSuccess);
    EXPECT_EQ(messages.shown.at(1).icon, Msg::Icon::Information);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    ASSERT_TRUE(gConn().isOpen());
    EXPECT_EQ(dumpTables(gConn()), before);
    EXPECT_EQ(dataFolder(), QStringList{QStringLiteral("Quorvel.zid")});
    EXPECT_LT(QFileInfo(dataFile()).size(), sizeBefore - 1024 * 1024);

    db::Connection reread;
    reread.open(dataFile(), db::currentFormatPassword());
    EXPECT_EQ(dumpTables(reread), before);
    EXPECT_TRUE(reread.checkIntegrity().isEmpty());
    reread.close();
    db::Connection wrongKey;
    EXPECT_THROW(wrongKey.open(dataFile(), QStringLiteral("not-the-key")), AppError);
}

TEST_F(Compaction, NoChangesNothing) {
    leaveFreePages();
    const QByteArray hash = fileHash(dataFile());
    ScriptedMessages messages;
    messages.answer(Msg::Answer::No);

    EXPECT_FALSE(modMain::CompactDB());

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first().text, kQuestion);
    EXPECT_TRUE(gConn().isOpen());
    EXPECT_EQ(fileHash(dataFile()), hash);
    EXPECT_EQ(dataFolder(), QStringList{QStringLiteral("Quorvel.zid")});
}

TEST_F(Compaction, LeftoversOfEarlierRunsDoNotBlock) {
    for (const char* name : {"Quorvel.zid.bak", "Quorvel.zid.compact", "Quorvel.zid.compact-journal"}) {
        QFile f(m_data.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left by an earlier run");
    }
    const QMap<QString, QStringList> before = dumpTables(gConn());
    ScriptedMessages messages;

    EXPECT_TRUE(modMain::CompactDB());

    EXPECT_EQ(messages.lastText(), kSuccess);
    EXPECT_EQ(dumpTables(gConn()), before);
    // The backup name is not ours to remove; the scratch file is.
    EXPECT_EQ(dataFolder(), (QStringList{QStringLiteral("Quorvel.zid"), QStringLiteral("Quorvel.zid.bak")}));
}

TEST_F(Compaction, ScratchCopiesOfAKilledRunGoAtTheNextStart) {
    const QStringList leftovers{QStringLiteral("Quorvel.zid.compact"), QStringLiteral("Quorvel.zid.compact-journal"),
                                QStringLiteral("Quorvel.zid.aB3xYz.compact")};
    for (const QString& name : leftovers) {
        QFile f(m_data.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'c'));
    }
    QFile other(m_data.filePath(QStringLiteral("Quorvel.zid.bak")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_EQ(modMain::removeCompactionLeftovers(dataFile()), 3);
    EXPECT_EQ(dataFolder(), (QStringList{QStringLiteral("Quorvel.zid"), QStringLiteral("Quorvel.zid.bak")}));
}

TEST_F(Compaction, DataFileBackupsAndCompactedCopiesAreNotReadableByOthers) {
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0777u;
    };
    // Whatever the umask, a new data file is the owner's alone.
    const mode_t oldMask = ::umask(0022);
    EXPECT_EQ(mode(dataFile()), 0600u) << "built before the test";
    const QString fresh = m_data.filePath(QStringLiteral("fresh.zid"));
    ASSERT_TRUE(db::buildDataFile(fresh, schemaScripts(), QStringLiteral("admin-pw")).isEmpty());
    EXPECT_EQ(mode(fresh), 0600u);

    // A copy keeps the mode the user gave the data file: the backup (a copy of the open file or
    // of its bytes) and the compacted file that replaces it.
    for (const unsigned chosen : {0600u, 0640u}) {
        ASSERT_EQ(::chmod(QFile::encodeName(dataFile()).constData(), chosen), 0);
        const QString exported = m_data.filePath(QStringLiteral("backup-export-%1.zid").arg(chosen, 0, 8));
        gConn().exportCopy(exported, db::currentFormatPassword());
        EXPECT_EQ(mode(exported), chosen);
        const QString copied = m_data.filePath(QStringLiteral("backup-copy-%1.zid").arg(chosen, 0, 8));
        modCommonDB::ConnectionClose(gConn());
        db::copyPrivately(dataFile(), copied);
        EXPECT_EQ(mode(copied), chosen);
        EXPECT_EQ(fileHash(copied), fileHash(dataFile()));
        ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile(), db::currentFormatPassword()));

        ScriptedMessages messages;
        ASSERT_TRUE(modMain::CompactDB());
        EXPECT_EQ(mode(dataFile()), chosen) << "compaction keeps the data file's mode";
    }
    // A copy never overwrites a file of that name.
    const QString taken = m_data.filePath(QStringLiteral("taken.zid"));
    QFile t(taken);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("mine");
    t.close();
    EXPECT_THROW(db::copyPrivately(dataFile(), taken), AppError);
    EXPECT_EQ(fileHash(taken), QCryptographicHash::hash("mine", QCryptographicHash::Sha256));
    ::umask(oldMask);
}

TEST_F(Compaction, FailureAfterTheCopyKeepsTheOriginal) {
    leaveFreePages();
    modCommonDB::ConnectionClose(gConn());
    const QByteArray hash = fileHash(dataFile());
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile(), db::currentFormatPassword()));
    ScriptedMessages messages;
    bool copyMade = false;

    EXPECT_FALSE(modMain::CompactDB([&](const QString& copy) {
        copyMade = QFileInfo(copy).size() > 0;
        throw AppError(61, QStringLiteral("Disk full"));
    }));

    EXPECT_TRUE(copyMade);
    expectOriginalIntact(hash, messages);
    EXPECT_TRUE(logText().contains(QStringLiteral("61 Disk full")));
}

TEST_F(Compaction, DamagedCopyNeverReplacesTheDataFile) {
    modCommonDB::ConnectionClose(gConn());
    const QByteArray hash = fileHash(dataFile());
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile(), db::currentFormatPassword()));
    ScriptedMessages messages;
    bool damaged = false;

    EXPECT_FALSE(modMain::CompactDB([&](const QString& copy) {
        damaged = true;
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write(QByteArray(8192, '\xff'));
    }));

    EXPECT_TRUE(damaged);
    expectOriginalIntact(hash, messages);
}

// What the compacted copy's own check found is said in Chinese, as a backup's copy's findings are;
// the engine's lines go to the log only.
TEST_F(Compaction, TheCopysFindingsAreSaidInChinese) {
    modCommonDB::ConnectionClose(gConn());
    const QByteArray hash = fileHash(dataFile());
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile(), db::currentFormatPassword()));
    ScriptedMessages messages;

    EXPECT_FALSE(modMain::CompactDB([](const QString& copy) {
        db::Connection broken;
        broken.open(copy, db::currentFormatPassword());
        broken.execute(QStringLiteral("PRAGMA foreign_keys=OFF"));
        broken.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                      "value_money_code) VALUES (900001,99,1,1,1)"));
    }));

    expectOriginalIntact(hash, messages);
    const QString said = messages.shown.last().text;
    EXPECT_TRUE(said.contains(QStringLiteral("复制出的文件未通过完整性检查"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("所引用的 tStampClass 中的记录不存在"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("foreign key"))) << said.toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("The compacted copy fails its checks")));
}

TEST_F(Compaction, OpensAClosedConnectionAfterwards) {
    modCommonDB::ConnectionClose(gConn());
    ScriptedMessages messages;
    EXPECT_TRUE(modMain::CompactDB());
    EXPECT_TRUE(gConn().isOpen());
}

} // namespace

// The compacted file tells the query planner how many rows its tables now hold.
TEST_F(Compaction, RefreshesTheQueryStatistics) {
    auto stampRows = [] {
        const QVariant stat = gConn().scalar(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE idx='ixStampClass'"));
        return stat.toString().section(QLatin1Char(' '), 0, 0).toLongLong();
    };
    const qint64 built = stampRows();
    EXPECT_GT(built, 0) << "the builder writes the statistics";
    {
        db::Transaction tx(gConn());
        for (int i = 0; i < 50; ++i)
            gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                           "value_money_code) VALUES (?,8,1,1,1)"),
                            {200001 + i});
        tx.commit();
    }
    EXPECT_EQ(stampRows(), built);
    ScriptedMessages messages;
    ASSERT_TRUE(modMain::CompactDB());
    EXPECT_EQ(stampRows(), built + 50);
}

// The check run once the main window shows: figures of the built file stay while the stamps are about as many, and are
// refreshed once the table has grown well beyond them.
TEST_F(Compaction, StaleStatisticsAreRefreshedOnlyWhenTheStampsOutgrewThem) {
    EXPECT_FALSE(db::refreshQueryStatisticsIfStale(gConn()));
    auto addStamps = [](int from, int count) {
        db::Transaction tx(gConn());
        for (int i = 0; i < count; ++i)
            gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                           "value_money_code) VALUES (?,8,1,1,1)"),
                            {from + i});
        tx.commit();
    };
    addStamps(200001, 100);
    EXPECT_FALSE(db::refreshQueryStatisticsIfStale(gConn())) << "fewer than 500 stamps more";
    addStamps(300001, 600);
    EXPECT_TRUE(db::refreshQueryStatisticsIfStale(gConn()));
    EXPECT_FALSE(db::refreshQueryStatisticsIfStale(gConn()));
    gConn().execute(QStringLiteral("DROP TABLE sqlite_stat1"));
    EXPECT_TRUE(db::refreshQueryStatisticsIfStale(gConn())) << "a file without figures gets them";
}

// The steps commit one index at a time: a refresh cut short after the stamps' indexes leaves the
// prices' figures describing the small table they had. Every index is judged, so the next check
// finds them and the figures are refreshed, rather than staying old for good.
TEST_F(Compaction, ARefreshCutShortAfterTheStampsIsStaleUntilEveryIndexIsRefreshed) {
    EXPECT_FALSE(db::refreshQueryStatisticsIfStale(gConn()));
    {
        db::Transaction tx(gConn());
        const QVariant set =
            gConn().scalar(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1"));
        for (int i = 0; i < 1200; ++i) {
            gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                           "value_money_code) VALUES (?,8,1,1,1)"),
                            {200001 + i});
            gConn().execute(QStringLiteral("INSERT INTO tStampQuotation (stamp_id,quotation_id,price_market_new_ori,"
                                           "price_market_cancel_ori) VALUES (?,?,1,1)"),
                            {200001 + i, set});
        }
        tx.commit();
    }
    // What a kill after the stamps' steps leaves: their figures new, the prices' old.
    gConn().execute(QStringLiteral("ANALYZE tStamp"));
    EXPECT_TRUE(db::queryStatisticsStale(gConn())) << "the prices' figures describe the table before";
    EXPECT_TRUE(db::refreshQueryStatisticsIfStale(gConn()));
    EXPECT_FALSE(db::queryStatisticsStale(gConn()));
}

// The same check and refresh in steps, as the main window runs it after it is shown: one step
// for the check, then one per index (or table without any), ending with the figures one ANALYZE
// of the whole file writes.
TEST_F(Compaction, StatisticsRefreshedInStepsEqualThoseOfOneRefresh) {
    {
        db::QueryStatisticsSteps fresh(gConn());
        EXPECT_FALSE(fresh.step()) << "the built file's figures describe it";
        EXPECT_FALSE(fresh.refreshing());
    }
    {
        db::Transaction tx(gConn());
        for (int i = 0; i < 900; ++i)
            gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                           "value_money_code) VALUES (?,?,1,1,1)"),
                            {200001 + i, 8 + i % 3});
        tx.commit();
    }
    const QString figures = QStringLiteral("SELECT group_concat(tbl || '|' || ifnull(idx,'') || '|' || stat, ';') "
                                           "FROM (SELECT * FROM sqlite_stat1 ORDER BY tbl, idx)");
    const QString before = gConn().scalar(figures).toString();
    db::QueryStatisticsSteps steps(gConn());
    int taken = 0;
    while (steps.step())
        ++taken;
    EXPECT_TRUE(steps.refreshing());
    EXPECT_GT(taken, 5) << "one step per index";
    EXPECT_FALSE(steps.step());
    const QString stepped = gConn().scalar(figures).toString();
    EXPECT_NE(stepped, before);
    EXPECT_FALSE(db::queryStatisticsStale(gConn()));
    db::refreshQueryStatistics(gConn());
    EXPECT_EQ(gConn().scalar(figures).toString(), stepped);
}

namespace {

void addStampsInClasses(int count) {
    db::Transaction tx(gConn());
    for (int i = 0; i < count; ++i)
        gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                       "value_money_code) VALUES (?,?,1,1,1)"),
                        {200001 + i, 8 + i % 3});
    tx.commit();
}

bool waitForStatisticsRefresh() {
    return until([] { return modCommonDB::queryStatisticsRefreshDone(); }, kLongWorkDeadlineMs);
}

} // namespace

// The main window's refresh runs on a connection of its own on a worker thread: a write of the
// window's own under way holds its figures back rather than failing them, and once done the
// window's connection plans with the new figures.
TEST_F(Compaction, StatisticsRefreshedOnAWorkerWaitForTheWindowsWriteAndReachItsConnection) {
    addStampsInClasses(900);
    const QString figures = QStringLiteral("SELECT group_concat(tbl || '|' || ifnull(idx,'') || '|' || stat, ';') "
                                           "FROM (SELECT * FROM sqlite_stat1 ORDER BY tbl, idx)");
    const QString before = gConn().scalar(figures).toString();
    ASSERT_TRUE(db::queryStatisticsStale(gConn()));
    gConn().beginTransaction();
    gConn().execute(QStringLiteral("UPDATE tStamp SET remark='写' WHERE stamp_id=200001"));
    BusySleeps sleeps;
    modCommonDB::startQueryStatisticsRefresh();
    // The worker has come to the window's write and waits for it.
    EXPECT_TRUE(until([&] { return sleeps.count() > 0; }));
    EXPECT_FALSE(modCommonDB::queryStatisticsRefreshDone()) << "the figures are written only after the write";
    gConn().commit();
    ASSERT_TRUE(waitForStatisticsRefresh());
    EXPECT_NE(gConn().scalar(figures).toString(), before);
    EXPECT_FALSE(db::queryStatisticsStale(gConn()));
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT remark FROM tStamp WHERE stamp_id=200001")).toString(),
              QStringLiteral("写"));
    EXPECT_FALSE(logText().contains(QStringLiteral("queryStatisticsRefresh"))) << qPrintable(logText());
}

// Closing the window's connection (at the end, for a compaction or a restore) first stops a
// refresh still at work, so no other connection holds the file then.
TEST_F(Compaction, ClosingTheSharedConnectionStopsTheStatisticsRefresh) {
    addStampsInClasses(900);
    modCommonDB::startQueryStatisticsRefresh();
    modCommonDB::ConnectionClose(gConn());
    EXPECT_TRUE(modCommonDB::queryStatisticsRefreshDone());
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile(), db::currentFormatPassword()));
}
