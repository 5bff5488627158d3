// The long jobs of 文件 and 系统维护 (backup, restore, compaction, the two clears), the delete of a
// class of thousands of stamps and the quotation sets' price rows run beside the window: its thread
// keeps turning while they work, 取消 at any of their steps leaves the data file as it was with no
// copy behind, and a process killed in the middle of one leaves a sound data file holding either
// all of the job or none of it.
#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/fileswap.h"
#include "app/db/longjob.h"
#include "app/db/modcommondb.h"
#include "app/ui/jobwait.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"
#include "maintenance/core/admincommands.h"
#include "maintenance/core/databackup.h"
#include "maintenance/core/datarestore.h"
#include "maintenance/frmadmin.h"
#include "maintenance/frmdatabackup.h"
#include "maintenance/frmdatarestore.h"
#include "shell/compaction.h"
#include "shell/frmmain.h"
#include "stamps/core/modquotation.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationitem.h"
#include "stamps/frmstamp.h"
#include "tests/mainwindowfixture.h"
#include "tests/stamps/stampcatalogue.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using modCommonDB::gConn;

namespace {

// Enough rows that every job takes a good part of a second or more here, and far longer than a
// turn of the window may take.
constexpr int kStamps = 40000;
constexpr int kClassStamps = 15000; // in the class the delete takes
constexpr int kOrders = 40000;      // of two lines each
constexpr qint64 kUserSet = 100001; // a quotation set of the user's, priced for every stamp

// The bound of a turn of the window's thread, in its own CPU time, grown as the build slows our own
// code (kBuildSlowdown). What proves the jobs beside the window in every build is the heartbeat
// below, which does not scale.
constexpr double kTurnCpuMs = 100 * kBuildSlowdown;
// The window's thread turns at this many moments at the least while a job's statements beat: a
// job whose statements ran in one turn of it is seen at one moment only, however slow the build.
constexpr int kTurnsWhileBeating = 3;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The longest turn of this thread's event loop in its own CPU time, told by a timer due every few
// milliseconds: what a busy machine cannot stretch, unlike the wall time between two turns. With
// beats (the signs of life of the jobs' statements so far), it also counts the turns that found the
// jobs had beaten since the turn before.
class TurnWatch {
public:
    explicit TurnWatch(std::function<quint64()> beats = {}) : m_beats(std::move(beats)) {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const double now = threadCpuMs();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
            ++m_turns;
            if (m_beats) {
                const quint64 beats = m_beats();
                if (beats > m_lastBeats) ++m_turnsWithBeats;
                m_lastBeats = beats;
            }
        });
        m_last = threadCpuMs();
        m_timer.start();
    }
    // The worst turn, the stretch from the last one to now included.
    double worst() {
        m_worst = std::max(m_worst, threadCpuMs() - m_last);
        return m_worst;
    }
    int turns() const { return m_turns; }
    // The turns that found new beats (the last stretch included).
    int turnsWithBeats() {
        if (m_beats && m_beats() > m_lastBeats) {
            ++m_turnsWithBeats;
            m_lastBeats = m_beats();
        }
        return m_turnsWithBeats;
    }

private:
    std::function<quint64()> m_beats;
    quint64 m_lastBeats = 0;
    int m_turnsWithBeats = 0;
    QTimer m_timer;
    double m_last = 0;
    double m_worst = 0;
    int m_turns = 0;
};

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// Every row of every table, as one digest: two files that hold the same data answer the same.
QByteArray contentDigest(const QString& path) {
    db::Connection conn;
    conn.open(path, db::currentFormatPassword());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const db::Recordset tables = conn.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        hash.addData(tables.text(t, 0).toUtf8());
        const db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM ") + tables.text(t, 0));
        // Sorted: a compacted file may hand out rows of equal keys in another order.
        QList<QByteArray> rows;
        rows.reserve(rs.rowCount());
        for (int r = 0; r < rs.rowCount(); ++r) {
            QByteArray row;
            for (int c = 0; c < rs.columnCount(); ++c)
                row += rs.isNull(r, c) ? QByteArray("\x01") : rs.value(r, c).toString().toUtf8() + '\x00';
            rows << row;
        }
        std::sort(rows.begin(), rows.end());
        for (const QByteArray& row : rows)
            hash.addData(row);
    }
    return hash.result();
}

// The data folder's files, journals and scratch copies included.
QStringList folderFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

qint64 count(const QString& sql) {
    return gConn().scalar(sql).toLongLong();
}

class LongWork : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLoggedIn(m_dir.path());
        dataFile = gAppInfo().MainDataFile;
        dataFolder = QFileInfo(dataFile).absolutePath();
        backupFile = m_dir.filePath(QStringLiteral("backup.zid"));
        fill();
        modClass::loadClassArray(gConn(), QStringLiteral("tStampClass"), *gxStampClass);
    }
    void TearDown() override {
        closeWindows();
        JobWait::setStartedHook({});
        JobWait::setShownHook({});
        modCommonDB::ConnectionClose(gConn());
        currentQuotation().clear();
    }

    // The stamp window listing the class the delete takes, following every commit's notice as the
    // main window has the open windows do.
    void openStampWindow() {
        gAppInfo().StampOrderByField = QStringLiteral("stamp_code");
        gAppInfo().StampOrderBySort = 0;
        modXArrayDB::loadColumnSettings();
        ASSERT_TRUE(modQuotation::getCurrQuotation(gConn()));
        gConn().setChangeListener([this](const TableChanges& changes) { events.tablesWritten(changes); });
        stamps = std::make_unique<frmStamp>();
        stamps->setAppEvents(&events);
        stamps->resize(1000, 700);
        stamps->show();
        stamps->mixNav->setCurrTab(0);
        stamps->mixNav->treClass->setCurrentItem(classNode());
        ASSERT_TRUE(until([&] { return stamps->mixList->tdgList->rowCount() == kClassStamps; }, kLongWorkDeadlineMs));
    }
    QTreeWidgetItem* classNode() const {
        return navTree::find(stamps->mixNav->treClass, QStringLiteral("G_%1").arg(classCode));
    }
    void closeWindows() {
        stamps.reset();
        gConn().setChangeListener(nullptr);
    }

    // Stamps with their price rows, kClassStamps of them in a class of their own, and orders of two
    // lines each on stamps of another class.
    void fill() {
        db::Connection& c = gConn();
        const modClass::ClassChange big = modClass::addClass(c, QStringLiteral("tStampClass"), QStringLiteral("大类别"),
                                                             0, modClass::Position::LastChild);
        const modClass::ClassChange rest = modClass::addClass(c, QStringLiteral("tStampClass"), QStringLiteral("其他"),
                                                              0, modClass::Position::LastChild);
        ASSERT_TRUE(big.written && rest.written);
        classCode = big.code;
        db::Transaction tx(c);
        c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                 "INSERT INTO tStamp(stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,"
                                 "type_code,value_money_code,memo) SELECT 200000+i, CASE WHEN i<=? THEN ? ELSE ? END,"
                                 "'S'||i,'邮品'||i,1,1,1,hex(randomblob(60)) FROM n"),
                  {kStamps, kClassStamps, big.code, rest.code});
        // A set of the user's own, which the set delete takes.
        c.execute(QStringLiteral("INSERT INTO tQuotation(quotation_id,quotation_date,remark) VALUES (?,'2030-1','')"),
                  {kUserSet});
        c.execute(QStringLiteral("INSERT INTO tStampQuotation(stamp_id,quotation_id,price_market_new_ori,"
                                 "price_market_cancel_ori) SELECT s.stamp_id,q.quotation_id,1.5,2.5 FROM tStamp s,"
                                 "tQuotation q WHERE s.stamp_id>200000"));
        c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                 "INSERT INTO tOrder(order_class_code,order_no,order_date,price_total,price_act,remark)"
                                 " SELECT 1010,'D'||i,'2020-01-01',10,10,hex(randomblob(20)) FROM n"),
                  {kOrders});
        c.execute(
            QStringLiteral("INSERT INTO tOrderWare(order_no,stamp_id,stamp_code,stamp_name,count_new,price_new,"
                           "price_total) SELECT o.order_no,200000+?+(o.rowid*2+k.k)%?,'S','邮品',1,5,5 FROM tOrder o,"
                           "(SELECT 0 AS k UNION ALL SELECT 1) k"),
            {kClassStamps + 1, kStamps - kClassStamps - 1});
        tx.commit();
    }

    // Runs one job as the user starts it, each question answered yes.
    struct Job {
        const char* name;
        std::function<void(LongWork&)> run;
        // The steps at which 取消 is tried.
        QStringList cancelAt;
        // The windows the user has open before starting it (none when empty).
        std::function<void(LongWork&)> open = {};
    };
    static std::vector<Job> jobs() {
        return {
            {"backup",
             [](LongWork& t) {
                 frmDataBackup dlg;
                 dlg.txtPath->setText(t.m_dir.filePath(QStringLiteral("new-backup.zid")));
                 dlg.cmdOK_Click();
             },
             {QStringLiteral("正在检查数据文件"), QStringLiteral("正在复制数据文件"),
              QStringLiteral("正在检查备份文件")}},
            {"restore",
             [](LongWork& t) {
                 frmDataRestore dlg;
                 dlg.txtPath->setText(t.backupFile);
                 dlg.cmdOK_Click();
             },
             {QStringLiteral("正在复制备份文件"), QStringLiteral("正在检查备份文件"),
              QStringLiteral("正在整理备份文件")}},
            {"compaction",
             [](LongWork&) { modMain::CompactDB(); },
             {QStringLiteral("正在检查数据文件"), QStringLiteral("正在压缩数据文件"),
              QStringLiteral("正在检查压缩后的数据文件")}},
            // 删除类别 in the stamp window listing the class, whose list follows the delete.
            {"class delete",
             [](LongWork& t) { t.stamps->mixNav->ClassDelete(); },
             {QStringLiteral("正在删除类别")},
             [](LongWork& t) { t.openStampWindow(); }},
            // The quotation sets window and its editor write the price rows of a set beside the
            // window; 取消 rolls the whole write back.
            {"new quotation set",
             [](LongWork&) {
                 frmQuotation sets;
                 sets.CurrCode = kUserSet;
                 sets.show();
                 sets.chkHoldData->setChecked(true);
                 frmQuotationItem editor(&sets);
                 editor.Init(&sets, ActionMode::New);
                 editor.txtQuotationDate->setText(QStringLiteral("2031-1"));
                 editor.ItemSave();
             },
             {QStringLiteral("正在写入新行情的价格")}},
            {"quotation set delete",
             [](LongWork&) {
                 frmQuotation sets;
                 sets.CurrCode = kUserSet;
                 sets.show();
                 sets.itemDelete();
             },
             {QStringLiteral("正在删除行情的价格")}},
            {"clear orders",
             [](LongWork&) {
                 frmAdmin dlg(frmAdmin::Host{});
                 dlg.cmdInitOrder_Click();
             },
             {QStringLiteral("正在删除单据")}},
            {"reset",
             [](LongWork&) {
                 frmAdmin dlg(frmAdmin::Host{[] { return true; }, {}, {}});
                 dlg.cmdInitData_Click();
             },
             {QStringLiteral("正在删除单据"), QStringLiteral("正在删除邮品")}},
        };
    }

    void makeBackup() { maintenance::backupDataFile(gConn(), dataFile, backupFile, db::currentFormatPassword()); }

    QTemporaryDir m_dir;
    AppEvents events;
    std::unique_ptr<frmStamp> stamps;
    QString dataFile;
    QString dataFolder;
    QString backupFile;
    qint32 classCode = 0;
};

TEST_F(LongWork, EveryJobOfTheMaintenanceMenusLeavesTheWindowAnswering) {
    makeBackup();
    // A change after the backup, so the restore has something to undo.
    gConn().execute(QStringLiteral("UPDATE tStamp SET memo='after' WHERE stamp_id=200001"));
    for (const Job& job : jobs()) {
        SCOPED_TRACE(job.name);
        if (job.open) job.open(*this);
        if (HasFatalFailure()) return;
        ScriptedMessages messages;
        // Every job's signs of life so far: its statements beat every few thousand steps.
        std::vector<std::shared_ptr<db::JobControl>> started;
        JobWait::setStartedHook([&](std::shared_ptr<db::JobControl> control) { started.push_back(control); });
        TurnWatch turns([&] {
            quint64 beats = 0;
            for (const auto& control : started)
                beats += control->state().beats;
            return beats;
        });
        QElapsedTimer wall;
        wall.start();
        job.run(*this);
        const double worst = turns.worst();
        JobWait::setStartedHook({});
        EXPECT_LE(worst, kTurnCpuMs) << "the window's thread held for " << worst << " ms of CPU";
        // The thread went on turning throughout, not once before and once after: a turn for every
        // 250 ms of the job at the least (the watch's timer is due every 5; a loaded machine may
        // leave the thread unscheduled for a while, which the CPU bound above does not count).
        EXPECT_GE(turns.turns(), std::max<qint64>(3, wall.elapsed() / 250)) << wall.elapsed() << " ms";
        // The job's statements ran on a connection of its own, watched, while this thread turned.
        EXPECT_GE(turns.turnsWithBeats(), kTurnsWhileBeating)
            << "the job's statements beat at " << turns.turnsWithBeats() << " turns of the window's thread";
        for (const ShownBox& box : messages.shown)
            EXPECT_NE(box.icon, Msg::Icon::Warning) << box.text.toStdString();
        ASSERT_TRUE(gConn().isOpen());
        const QString name = QString::fromLatin1(job.name);
        if (name == QLatin1String("new quotation set")) {
            EXPECT_EQ(
                count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=(SELECT "
                                     "quotation_id FROM tQuotation WHERE quotation_date='2031-1')")),
                count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=%1").arg(kUserSet)));
        }
        if (name == QLatin1String("quotation set delete")) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=%1").arg(kUserSet)),
                      0);
        }
        if (name == QLatin1String("restore")) {
            EXPECT_NE(gConn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=200001")).toString(),
                      QStringLiteral("after"))
                << "the backup's memo is back";
        }
        if (name == QLatin1String("class delete")) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_class_code=%1").arg(classCode)), 0);
            // The window followed: the class left its tree, and its list no longer holds the stamps.
            EXPECT_EQ(classNode(), nullptr);
            EXPECT_TRUE(until([&] { return stamps->mixList->tdgList->rowCount() < kClassStamps; }));
        }
        closeWindows();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id>200000")), 0);
}

TEST_F(LongWork, ACancelLeavesTheDataFileAsItWas) {
    makeBackup();
    gConn().execute(QStringLiteral("UPDATE tStamp SET memo='after' WHERE stamp_id=200001"));
    const QStringList filesBefore = folderFiles(dataFolder);
    for (const Job& job : jobs()) {
        for (const QString& step : job.cancelAt) {
            SCOPED_TRACE(std::string(job.name) + " at " + step.toStdString());
            modCommonDB::ConnectionClose(gConn());
            // Byte for byte where the job writes only copies; by content where it wrote into the data
            // file and rolled back (the engine may keep the file's length or its free pages).
            const bool copies = job.cancelAt.first().contains(QStringLiteral("数据文件")) ||
                                job.cancelAt.first().contains(QStringLiteral("备份文件"));
            const auto state = [&] { return copies ? fileHash(dataFile) : contentDigest(dataFile); };
            const QByteArray before = state();
            const QByteArray backupBytes = fileHash(backupFile);
            ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile, db::currentFormatPassword()));
            modClass::loadClassArray(gConn(), QStringLiteral("tStampClass"), *gxStampClass);
            if (QString::fromLatin1(job.name) == QLatin1String("backup")) QFile::remove(backupFile);
            if (job.open) job.open(*this);
            if (HasFatalFailure()) return;

            // 取消 as soon as the job has reached the step, from a timer of this thread as a click would.
            bool asked = false;
            QTimer poll;
            poll.setInterval(2);
            JobWait::setStartedHook([&](std::shared_ptr<db::JobControl> control) {
                QObject::disconnect(&poll, nullptr, nullptr, nullptr);
                QObject::connect(&poll, &QTimer::timeout, [&, control] {
                    if (!asked && control->state().step == step) asked = control->requestCancel();
                });
                poll.start();
            });
            ScriptedMessages messages;
            job.run(*this);
            poll.stop();
            JobWait::setStartedHook({});
            EXPECT_TRUE(asked) << "the step was never reached";
            for (const ShownBox& box : messages.shown)
                EXPECT_NE(box.icon, Msg::Icon::Warning) << box.text.toStdString();
            if (stamps) {
                EXPECT_NE(classNode(), nullptr) << "the class left the tree";
            }
            closeWindows();

            ASSERT_TRUE(gConn().isOpen());
            modCommonDB::ConnectionClose(gConn());
            EXPECT_EQ(state(), before);
            const bool backup = QString::fromLatin1(job.name) == QLatin1String("backup");
            if (backup) {
                EXPECT_FALSE(QFileInfo::exists(backupFile)) << "an unfinished backup stayed";
                EXPECT_EQ(folderFiles(m_dir.path()).filter(QStringLiteral(".part")), QStringList());
            } else {
                EXPECT_EQ(fileHash(backupFile), backupBytes);
            }
            EXPECT_EQ(folderFiles(dataFolder), filesBefore) << "a copy stayed behind";
            ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile, db::currentFormatPassword()));
            if (backup) makeBackup();
        }
    }
}

// Another program holds the data file for its write (a second connection in an exclusive
// transaction) while each job waits for it: 取消 ends the wait at once, not when the wait runs
// out, and the job ends as cancelled with the data file as it was and no copy left.
TEST_F(LongWork, ACancelEndsTheWaitForAnotherProgramsWrite) {
    makeBackup();
    const QString password = db::currentFormatPassword();
    modCommonDB::ConnectionClose(gConn());
    const QString target = m_dir.filePath(QStringLiteral("new-backup.zid"));
    const QByteArray before = fileHash(dataFile);
    const QByteArray backupBytes = fileHash(backupFile);
    const QStringList filesBefore = folderFiles(dataFolder);
    // Well inside the wait the jobs give another's write (5 s), and far more than a stop takes.
    constexpr qint64 kStopWithinMs = 1000;

    using Beside = std::function<bool(const db::LongJob::Work&)>;
    struct Waiting {
        const char* name;
        std::function<void(const Beside&)> run;
    };
    const Waiting jobs[] = {
        {"backup",
         [&](const Beside& beside) {
             beside([&](db::JobControl& c) { maintenance::backupDataFile(c, dataFile, target, password); });
         }},
        {"compaction",
         [&](const Beside& beside) {
             beside([&](db::JobControl& c) { modMain::compactDataFile(c, dataFile, password); });
         }},
        {"restore",
         [&](const Beside& beside) {
             const maintenance::RestoreOutcome staged =
                 maintenance::stageBackupFile(backupFile, dataFile, password, nullptr);
             ASSERT_FALSE(staged.staged.isEmpty());
             db::Connection conn;
             const maintenance::RestoreOutcome o = maintenance::restoreStaged(
                 conn, dataFile, staged.staged, password,
                 [](db::Connection& c, const QString& file, const QString& key) {
                     c.open(file, key);
                     return true;
                 },
                 {}, beside);
             EXPECT_EQ(int(o.result), int(maintenance::RestoreResult::Cancelled)) << o.detail.toStdString();
         }},
        {"clear orders",
         [&](const Beside& beside) {
             beside([&](db::JobControl& c) { maintenance::clearAllOrders(c, dataFile, password); });
         }},
        {"reset",
         [&](const Beside& beside) {
             beside([&](db::JobControl& c) { maintenance::resetAllData(c, dataFile, password); });
         }},
    };
    for (const Waiting& w : jobs) {
        SCOPED_TRACE(w.name);
        w.run([&](const db::LongJob::Work& work) {
            db::Connection other;
            other.open(dataFile, password);
            other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
            db::LongJob job(work);
            // Waiting, before any step of its work (the open) or at the lock's: the job's wait tries
            // the file again and again, a sign of life each time.
            const auto waiting = [&] {
                const db::JobControl::State now = job.control().state();
                return now.beats >= 3 &&
                       (now.step.isEmpty() || now.step == QStringLiteral("正在等待其他程序写完数据文件"));
            };
            until([&] { return job.finished() || waiting(); }, 20000);
            QElapsedTimer stop;
            stop.start();
            const bool asked = job.control().requestCancel();
            until([&] { return job.finished(); }, 20000);
            const qint64 stopMs = stop.elapsed();
            other.close();
            job.wait();
            EXPECT_TRUE(asked);
            EXPECT_EQ(int(job.outcome()), int(db::LongJob::Outcome::Cancelled));
            EXPECT_LE(stopMs, kStopWithinMs) << "the job went on waiting after 取消";
            return job.outcome() == db::LongJob::Outcome::Done;
        });
        EXPECT_EQ(fileHash(dataFile), before);
        EXPECT_EQ(fileHash(backupFile), backupBytes);
        EXPECT_FALSE(QFileInfo::exists(target)) << "an unfinished backup stayed";
        EXPECT_EQ(folderFiles(m_dir.path()).filter(QStringLiteral(".part")), QStringList());
        EXPECT_EQ(folderFiles(dataFolder), filesBefore) << "a copy stayed behind";
    }
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile, password));
}

// 删除类别 while another program holds the data file for its write: the delete waits beside the
// window, which keeps turning; 取消 ends the wait at once, not when the wait runs out, and the class
// stays with its stamps, in the file and in the window.
TEST_F(LongWork, ACancelEndsAClassDeletesWaitForAnotherProgramsWrite) {
    openStampWindow();
    if (HasFatalFailure()) return;
    db::Connection other;
    other.open(dataFile, db::currentFormatPassword());
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    std::shared_ptr<db::JobControl> job;
    JobWait::setStartedHook([&](std::shared_ptr<db::JobControl> control) { job = control; });
    // 取消 once the delete has tried the file a few times, from a timer of this thread as a click.
    QElapsedTimer stop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (job && !stop.isValid() && job->state().beats >= 3) {
            stop.start();
            EXPECT_TRUE(job->requestCancel());
        }
    });
    poll.start();
    ScriptedMessages messages;
    stamps->mixNav->ClassDelete();
    const qint64 stopMs = stop.isValid() ? stop.elapsed() : -1;
    poll.stop();
    JobWait::setStartedHook({});
    other.close();
    ASSERT_GE(stopMs, 0) << "the delete never waited beside the window";
    EXPECT_LE(stopMs, 1000) << "the delete went on waiting after 取消";
    for (const ShownBox& box : messages.shown)
        EXPECT_NE(box.icon, Msg::Icon::Warning) << box.text.toStdString();
    EXPECT_EQ(messages.shown.size(), 1) << "the question alone: " << messages.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_class_code=%1").arg(classCode)),
              kClassStamps);
    EXPECT_NE(classNode(), nullptr);
}

// Each job in a child process of its own, killed at moments spread over the job's length; the data
// file afterwards opens, passes its check and holds either the data before or the job's result,
// and the next start removes what the job left beside it.
TEST_F(LongWork, AKillDuringTheJobLosesNothing) {
    makeBackup();
    gConn().execute(QStringLiteral("UPDATE tStamp SET memo='after' WHERE stamp_id=200001"));
    modCommonDB::ConnectionClose(gConn());
    const QString password = db::currentFormatPassword();
    const QString original = m_dir.filePath(QStringLiteral("original.zid"));
    ASSERT_TRUE(QFile::copy(dataFile, original));
    const QByteArray before = contentDigest(dataFile);
    const QByteArray backupContent = contentDigest(backupFile);
    const QString target = m_dir.filePath(QStringLiteral("new-backup.zid"));
    const QStringList baseline = folderFiles(dataFolder);

    struct Kill {
        const char* name;
        std::function<void()> job; // in the child
        // The data file's content after a complete run (empty: as before).
        std::function<bool(db::Connection&)> done;
    };
    const Kill kills[] = {
        {"backup",
         [&] {
             db::LongJob::runHere(
                 [&](db::JobControl& control) { maintenance::backupDataFile(control, dataFile, target, password); });
         },
         {}},
        {"compaction",
         [&] {
             db::LongJob::runHere(
                 [&](db::JobControl& control) { modMain::compactDataFile(control, dataFile, password); });
         },
         {}},
        {"restore",
         [&] {
             db::Connection conn;
             conn.open(dataFile, password);
             maintenance::restoreDataFile(conn, dataFile, backupFile, password,
                                          [](db::Connection& c, const QString& file, const QString& key) {
                                              c.open(file, key);
                                              return true;
                                          });
         },
         [](db::Connection& c) {
             return c.scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=200001")).toString() != "after";
         }},
        {"clear orders",
         [&] {
             db::LongJob::runHere(
                 [&](db::JobControl& control) { maintenance::clearAllOrders(control, dataFile, password); });
         },
         [](db::Connection& c) { return c.scalar(QStringLiteral("SELECT count(*) FROM tOrder")).toInt() == 0; }},
        {"reset",
         [&] {
             db::LongJob::runHere(
                 [&](db::JobControl& control) { maintenance::resetAllData(control, dataFile, password); });
         },
         [](db::Connection& c) {
             return c.scalar(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id>200000")).toInt() == 0;
         }},
    };
    for (const Kill& k : kills) {
        // The whole job's length, from a run to its end, then kills spread over it.
        double wholeMs = 0;
        for (int at = -1; at < 3; ++at) {
            SCOPED_TRACE(std::string(k.name) + " killed at " + std::to_string(at));
            db::removeWithJournal(dataFile);
            ASSERT_TRUE(QFile::copy(original, dataFile));
            QFile::remove(target);
            timespec start{};
            clock_gettime(CLOCK_MONOTONIC, &start);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                try {
                    k.job();
                } catch (...) {
                    _exit(2);
                }
                _exit(0);
            }
            if (at >= 0) {
                // Spread over the job, never a fixed moment of it twice: the moment is what is tried.
                const auto waitMs = std::chrono::microseconds(qint64(wholeMs * 1000 * (at * 2 + 1) / 6));
                std::this_thread::sleep_for(waitMs);
                ::kill(child, SIGKILL);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (at < 0) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the job failed on its own";
                timespec end{};
                clock_gettime(CLOCK_MONOTONIC, &end);
                wholeMs = (end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6;
            }

            // The next start.
            modMain::removeCompactionLeftovers(dataFile);
            maintenance::removeRestoreLeftovers(dataFile);
            {
                db::Connection c;
                ASSERT_NO_THROW(c.open(dataFile, password));
                EXPECT_EQ(c.quickCheck(), QStringList());
                const bool complete = k.done && k.done(c);
                c.close();
                const QByteArray now = contentDigest(dataFile);
                if (QString::fromLatin1(k.name) == QLatin1String("restore") && complete) {
                    EXPECT_EQ(now, backupContent);
                } else if (!complete) {
                    EXPECT_EQ(now, before) << "the data file lost or half-kept the job";
                }
            }
            // Nothing stays beside the data file but a restore's safety copy of the data before it,
            // which the program never deletes.
            QStringList left = folderFiles(dataFolder);
            // The engine's own journal of a write cut short is played back or passed over at the
            // next open (the check above opened the file).
            left.removeAll(QFileInfo(dataFile).fileName() + QStringLiteral("-journal"));
            if (QString::fromLatin1(k.name) == QLatin1String("restore"))
                for (const QString& copy : maintenance::leftoverSafetyCopies(dataFile)) {
                    EXPECT_EQ(contentDigest(copy), before);
                    left.removeAll(QFileInfo(copy).fileName());
                    // Judged here; the next run (and the next job) starts without it.
                    QFile::remove(copy);
                }
            EXPECT_EQ(left, baseline);
            if (QFileInfo::exists(target)) {
                EXPECT_EQ(contentDigest(target), before) << "a backup under its name is whole";
            }
            const QStringList besideTarget =
                QDir(m_dir.path()).entryList({QStringLiteral("new-backup.zid.*")}, QDir::Files | QDir::Hidden);
            if (QString::fromLatin1(k.name) == QLatin1String("backup") && at >= 0) {
                // A killed backup's scratch copy beside its target: another folder than the data
                // folder is not the start's to clear; it is never under the backup's name.
                for (const QString& f : besideTarget)
                    EXPECT_TRUE(f.endsWith(QStringLiteral(".part")) || f.endsWith(QStringLiteral("-journal")))
                        << f.toStdString();
            }
        }
    }
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile, password));
}

// Another copy of the program starting on the same data file while a job of the first has its
// copies beside it (the copy written, not yet checked or swapped) clears only what no live copy is
// using: the job, in a child process of its own, then ends as it would have alone.
TEST_F(LongWork, AnotherCopyStartingDuringAJobLeavesItsCopies) {
    makeBackup();
    gConn().execute(QStringLiteral("UPDATE tStamp SET memo='after' WHERE stamp_id=200001"));
    modCommonDB::ConnectionClose(gConn());
    const QString password = db::currentFormatPassword();
    const QByteArray before = contentDigest(dataFile);
    const QByteArray backupContent = contentDigest(backupFile);
    // In the data folder, where the start looks for a killed backup's copy.
    const QString target = QDir(dataFolder).filePath(QStringLiteral("QuorvelBak(2030-01-01).zid"));
    const QStringList baseline = folderFiles(dataFolder);

    struct Case {
        const char* name;
        // In the child; pause() is where the job stands with its copies beside the data file.
        std::function<void(const std::function<void()>& pause)> job;
        QByteArray content; // the data file's afterwards
    };
    const Case cases[] = {
        {"compaction",
         [&](const std::function<void()>& pause) {
             db::LongJob::runHere([&](db::JobControl& control) {
                 modMain::compactDataFile(control, dataFile, password, [&](const QString&) { pause(); });
             });
         },
         before},
        {"backup",
         [&](const std::function<void()>& pause) {
             db::LongJob::runHere([&](db::JobControl& control) {
                 maintenance::backupDataFile(control, dataFile, target, password, [&](const QString&) { pause(); });
             });
         },
         before},
        {"restore",
         [&](const std::function<void()>& pause) {
             db::Connection conn;
             conn.open(dataFile, password);
             const maintenance::RestoreOutcome o = maintenance::restoreDataFile(
                 conn, dataFile, backupFile, password,
                 [](db::Connection& c, const QString& file, const QString& key) {
                     c.open(file, key);
                     return true;
                 },
                 pause);
             if (o.result != maintenance::RestoreResult::Restored) throw std::runtime_error("not restored");
         },
         backupContent}, // last: the cases before start from the data file as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ready[2];
        int go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            const auto pause = [&] {
                char b = 'r';
                if (::write(ready[1], &b, 1) != 1 || ::read(go[0], &b, 1) != 1) _exit(3);
            };
            try {
                c.job(pause);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char b = 0;
        const bool paused = ::read(ready[0], &b, 1) == 1;
        EXPECT_TRUE(paused) << "the job ended before its copy was made";
        // The other copy's start, with the job's copies there.
        modMain::removeCompactionLeftovers(dataFile);
        maintenance::removeRestoreLeftovers(dataFile);
        if (paused) {
            EXPECT_EQ(::write(go[1], &b, 1), 1);
        }
        ::close(ready[0]);
        ::close(go[1]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the job failed under the other copy's start";

        {
            db::Connection check;
            ASSERT_NO_THROW(check.open(dataFile, password));
            EXPECT_EQ(check.quickCheck(), QStringList());
        }
        EXPECT_EQ(contentDigest(dataFile), c.content);
        if (QString::fromLatin1(c.name) == QLatin1String("backup")) {
            EXPECT_TRUE(QFileInfo::exists(target));
            if (QFileInfo::exists(target)) {
                EXPECT_EQ(contentDigest(target), before);
            }
            QFile::remove(target);
        }
        EXPECT_EQ(folderFiles(dataFolder), baseline) << "the job left a copy or its claim behind";
    }
    ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), dataFile, password));
}

} // namespace

namespace {

class LongWorkWindow : public stampTest::Catalogue {
protected:
    void SetUp() override {
        stampTest::Catalogue::SetUp();
        if (HasFatalFailure()) return;
        main = testWindows::openMainWindow(1000, 700);
    }
    void TearDown() override {
        testWindows::closeMainWindow(main);
        stampTest::Catalogue::TearDown();
    }
    frmMain* main = nullptr;
};

} // namespace

// A close of the main window asked of the window system while a job turns the event loop, before
// its progress window shows: the main window stays, with its data file open under the job, and
// closes when asked again after it.
TEST_F(LongWorkWindow, TheMainWindowIsNotClosedUnderAJob) {
    std::atomic<bool> release{false};
    JobWait::setStartedHook([this, &release](std::shared_ptr<db::JobControl>) {
        QTimer::singleShot(0, main, [this, &release] {
            main->close();
            release = true;
        });
    });
    // The job lasts until the close has been asked and answered.
    const db::LongJob::Outcome outcome =
        JobWait::run(main, QString(), [&](db::JobControl&) { until([&] { return release.load(); }); });
    EXPECT_EQ(outcome, db::LongJob::Outcome::Done);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(gConn().isOpen());
    JobWait::setStartedHook({});
    main->close();
    EXPECT_FALSE(main->isVisible());
}
