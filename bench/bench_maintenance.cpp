// The long jobs of 文件 and 系统维护 and the class delete and move, as the user runs them: the
// window thread's longest turn (its own CPU time) and the whole time, beside the engine alone doing
// the same statements on one thread with nothing else to do.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_maintenance [--stamps N] [--only JOB,...]
//   (300,000 stamps by default; the jobs are named in main())
//
// The data file holds N stamps in 100 classes (N/100 a class, with a price row each) and N/3
// orders of two lines. Each job starts from a fresh copy of that file.
#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/domainfacts.h"
#include "app/core/globals.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/datareset.h"
#include "app/db/fileswap.h"
#include "app/db/modcommondb.h"
#include "app/db/privatefile.h"
#include "app/db/querystatistics.h"
#include "app/ui/jobwait.h"
#include "bench/benchsupport.h"
#include "bench/benchturns.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"
#include "maintenance/frmadmin.h"
#include "maintenance/frmdatabackup.h"
#include "maintenance/frmdatarestore.h"
#include "shell/compaction.h"
#include "shell/frmmain.h"
#include "stamps/core/modquotation.h"
#include "stamps/frmstamp.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Every question of the jobs is answered as a user going ahead answers it.
class GoingAhead : public PrintedMessages {
public:
    Msg::Answer box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) override {
        PrintedMessages::box(icon, title, text, buttons);
        return buttons == Msg::Buttons::Ok || buttons == Msg::Buttons::OkCancel ||
                       buttons == Msg::Buttons::OkCancelDefaultCancel
                   ? Msg::Answer::Ok
                   : Msg::Answer::Yes;
    }
};

double wallMs(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

struct Figure {
    QString job;
    double turnCpuMs = 0; // the window thread's longest turn
    double wholeMs = 0;   // the program's whole time
    double engineMs = 0;  // the engine alone
};

void fillOrders(db::Connection& conn, int orders, int stamps) {
    db::Transaction tx(conn);
    conn.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                       "INSERT INTO tOrder(order_class_code,order_no,order_date,price_total,price_act,status,"
                       "remark) SELECT 1010,'DIDA'||printf('%08d',i),'2020-01-01',10,10,'0101','备注'||i FROM n"),
        {orders});
    // The lines name stamps of every class but the first, which the class delete takes.
    conn.execute(
        QStringLiteral("INSERT INTO tOrderWare(order_no,stamp_id,stamp_code,stamp_name,unit_name,count_new,"
                       "price_new,price_total) SELECT o.order_no,200001+((o.rowid*2+k.k)*7)%?,'J1','邮品','枚',"
                       "1,5,5 FROM tOrder o,(SELECT 0 AS k UNION ALL SELECT 1) k"),
        {stamps});
    conn.execute(QStringLiteral("DELETE FROM tOrderWare WHERE stamp_id IN (SELECT stamp_id FROM tStamp WHERE "
                                "stamp_class_code=?)"),
                 {kFirstClass});
    tx.commit();
}

// The program's path: the window's code on this thread, its turns watched.
Figure program(const QString& job, const std::function<void()>& run) {
    Figure f;
    f.job = job;
    // Every 5 ms: the jobs' threads work beside an idle window's thread, as in the program.
    TurnCpu turns(5);
    QElapsedTimer clock;
    turns.start();
    clock.start();
    run();
    f.wholeMs = wallMs(clock);
    f.turnCpuMs = turns.stop();
    return f;
}

// Turns the event loop until the window's thread has been idle a while (no turn over a few ms of
// CPU for half a second): the lists the main window opened have read what they show.
void settle() {
    QElapsedTimer idle, whole;
    idle.start();
    whole.start();
    while (idle.elapsed() < 500 && whole.elapsed() < 60000) {
        const double before = threadCpuMs();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (threadCpuMs() - before > 5) idle.restart();
    }
}

double engine(const std::function<void()>& run) {
    QElapsedTimer clock;
    clock.start();
    run();
    return wallMs(clock);
}

// The integrity check as Connection::checkIntegrity runs it, without the layer.
void engineCheck(db::Connection& c) {
    c.query(QStringLiteral("PRAGMA integrity_check"));
    c.query(QStringLiteral("PRAGMA foreign_key_check"));
}

void engineExport(db::Connection& c, const QString& dest, const QString& password) {
    QFile::remove(dest);
    db::createPrivateFile(dest, 0600);
    c.execute(QStringLiteral("ATTACH DATABASE ? AS qv_copy KEY ?"), {dest, password});
    c.execute(QStringLiteral("PRAGMA qv_copy.cipher_page_size=4096"));
    c.execute(QStringLiteral("PRAGMA qv_copy.synchronous=FULL"));
    c.scalar(QStringLiteral("SELECT sqlcipher_export('qv_copy')"));
    c.execute(QStringLiteral("DETACH DATABASE qv_copy"));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchOptions options = readBenchOptions(300000, 1);
    const int stamps = std::max(options.rows, kClasses * 10);
    const int orders = stamps / 3;
    GoingAhead messages;
    Msg::setService(&messages);
    QTemporaryDir dir;
    gAppInfo().setFilePaths(dir.path());
    gAppInfo().UserId = QStringLiteral("Quorvel");
    const QString dataFile = gAppInfo().MainDataFile;
    QDir().mkpath(QFileInfo(dataFile).absolutePath());
    const QString master = dir.filePath(QStringLiteral("master.zid"));
    const QString backup = dir.filePath(QStringLiteral("backup.zid"));
    const QString scratch = dir.filePath(QStringLiteral("scratch.zid"));
    const QString password = db::currentFormatPassword();
    db::Connection& conn = modCommonDB::gConn();

    std::printf("bench_maintenance: %d stamps in %d classes, %d orders of 2 lines; load average %s\n", stamps, kClasses,
                orders, qPrintable(loadNow()));
    if (!buildAndOpenDataFile(options.schema, master)) return 2;
    const qint64 quotation =
        conn.scalar(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")).toLongLong();
    fillStamps(conn, stamps, quotation);
    fillOrders(conn, orders, stamps);
    db::refreshQueryStatistics(conn);
    modCommonDB::ConnectionClose(conn);
    std::printf("data file %.1f MB\n", QFileInfo(master).size() / 1048576.0);

    // A fresh copy of the master under the data file's name, the shared connection open on it.
    const auto fresh = [&] {
        modCommonDB::ConnectionClose(conn);
        db::removeWithJournal(dataFile);
        QFile::copy(master, dataFile);
        modCommonDB::ConnectionOpen(conn, dataFile, password);
        modClass::loadClassArray(conn, QStringLiteral("tStampClass"), *gxStampClass);
    };
    const auto plain = [&](db::Connection& c) {
        modCommonDB::ConnectionClose(conn);
        db::removeWithJournal(dataFile);
        QFile::copy(master, dataFile);
        c.open(dataFile, password);
    };

    // The checked copy put in place beside the data file and opened again, as a compaction and a
    // restore end, without the layer and without a second check of the same bytes, as the program
    // does.
    const auto swapInAndReopen = [&] {
        ::rename(QFile::encodeName(scratch).constData(), QFile::encodeName(dataFile + ".x").constData());
        db::Connection again;
        again.open(dataFile + ".x", password);
    };

    // --only backup,restore,...: the jobs named (backup compaction restore clear clear-main reset
    // class-delete class-move), all when not given.
    QStringList only;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--only")) only = args[i + 1].split(QLatin1Char(','));
    const auto wanted = [&](const QString& job) { return only.isEmpty() || only.contains(job); };
    // The restore restores the backup the first job writes, else a copy of the file as it is.
    if (!wanted(QStringLiteral("backup"))) QFile::copy(master, backup);

    QList<Figure> figures;
    if (wanted(QStringLiteral("backup"))) {
        fresh();
        figures << program(QStringLiteral("数据备份"), [&] {
            frmDataBackup dlg;
            dlg.txtPath->setText(backup);
            dlg.cmdOK_Click();
        });
        figures.last().engineMs = engine([&] {
            db::Connection c;
            c.open(dataFile, password);
            c.query(QStringLiteral("PRAGMA quick_check"));
            engineExport(c, scratch, password);
            db::Connection copy;
            copy.open(scratch, password);
            engineCheck(copy);
        });
    }
    if (wanted(QStringLiteral("compaction"))) {
        fresh();
        figures << program(QStringLiteral("压缩和修复数据库"), [&] { modMain::CompactDB(); });
        figures.last().engineMs = engine([&] {
            db::Connection c;
            c.open(dataFile, password);
            c.query(QStringLiteral("PRAGMA quick_check"));
            engineExport(c, scratch, password);
            db::Connection copy;
            copy.open(scratch, password);
            copy.execute(QStringLiteral("ANALYZE"));
            engineCheck(copy);
            copy.close();
            swapInAndReopen();
        });
        QFile::remove(dataFile + ".x");
    }
    if (wanted(QStringLiteral("restore"))) {
        fresh();
        figures << program(QStringLiteral("数据恢复（检查与替换）"), [&] {
            frmDataRestore dlg;
            dlg.txtPath->setText(backup);
            dlg.cmdOK_Click();
        });
        figures.last().engineMs = engine([&] {
            QFile::remove(scratch);
            QFile::copy(backup, scratch);
            {
                // The figures first, so that the bytes checked are the bytes put in place.
                db::Connection copy;
                copy.open(scratch, password);
                copy.execute(QStringLiteral("ANALYZE"));
                engineCheck(copy);
            }
            swapInAndReopen();
        });
        QFile::remove(dataFile + ".x");
    }
    if (wanted(QStringLiteral("clear"))) {
        fresh();
        figures << program(QStringLiteral("初始化(删除)单据"), [&] {
            frmAdmin dlg(frmAdmin::Host{});
            dlg.cmdInitOrder_Click();
        });
        db::Connection c;
        plain(c);
        figures.last().engineMs = engine([&] {
            db::Transaction tx(c);
            c.execute(QStringLiteral("DELETE FROM tOrderWare"));
            c.execute(QStringLiteral("DELETE FROM tOrder"));
            tx.commit();
        });
    }
    if (wanted(QStringLiteral("clear-main"))) {
        // As the administrator runs it: the main window with the stamp window it opens at its
        // load, which follows what the clear wrote.
        fresh();
        gAppInfo().UserId = domain::kAdminUserId;
        auto* main = new frmMain;
        main->resize(1000, 700);
        main->show();
        settle();
        // And the list of the orders the clear deletes.
        main->dispatch(QStringLiteral("miOrderDida"));
        settle();
        QStringList shown;
        for (const QMdiSubWindow* w : main->mdiArea()->subWindowList())
            shown << w->windowTitle();
        std::printf("main window with: %s\n", qPrintable(shown.join(QStringLiteral(", "))));
        figures << program(QStringLiteral("初始化(删除)单据（主窗口）"), [&] {
            QTimer::singleShot(0, [] {
                auto* dlg = qobject_cast<frmAdmin*>(QApplication::activeModalWidget());
                if (!dlg) return;
                dlg->cmdInitOrder_Click();
                dlg->reject();
            });
            main->dispatch(QStringLiteral("miAdmin"));
            // What the open windows read after it, within the figure.
            settle();
        });
        // Its whole time holds the half second of quiet that ends it: no engine figure beside it.
        delete main;
        gMainWindowLoaded = false;
        gAppInfo().UserId = QStringLiteral("Quorvel");
    }
    if (wanted(QStringLiteral("reset"))) {
        fresh();
        figures << program(QStringLiteral("初始化全部数据"), [&] {
            frmAdmin dlg(frmAdmin::Host{[] { return true; }, {}, {}});
            dlg.cmdInitData_Click();
        });
        db::Connection c;
        plain(c);
        figures.last().engineMs = engine([&] { modCommonDB::initData(c); });
    }
    if (wanted(QStringLiteral("class-delete"))) {
        fresh();
        // As the user deletes it: in the stamp window listing the class, whose list and trees follow
        // the commit as they do in the program. The longest turn counts what the window does after
        // the job until it is idle again; the whole time ends when 删除类别 returns.
        gAppInfo().StampOrderByField = QStringLiteral("stamp_code");
        gAppInfo().StampOrderBySort = 0;
        modXArrayDB::loadColumnSettings();
        modQuotation::getCurrQuotation(conn);
        AppEvents events;
        conn.setChangeListener([&events](const TableChanges& changes) { events.tablesWritten(changes); });
        {
            frmStamp window;
            window.setAppEvents(&events);
            window.resize(1000, 700);
            window.show();
            window.mixNav->setCurrTab(0);
            window.mixNav->treClass->setCurrentItem(
                navTree::find(window.mixNav->treClass, QStringLiteral("G_%1").arg(kFirstClass)));
            settle();
            Figure f;
            f.job = QStringLiteral("删除类别（%1 枚邮品）").arg(stamps / kClasses);
            TurnCpu turns(5);
            QElapsedTimer clock;
            turns.start();
            clock.start();
            window.mixNav->ClassDelete();
            f.wholeMs = wallMs(clock);
            settle();
            f.turnCpuMs = turns.stop();
            if (navTree::find(window.mixNav->treClass, QStringLiteral("G_%1").arg(kFirstClass)))
                std::printf("the class was not deleted\n");
            figures << f;
            window.setAppEvents(nullptr);
        }
        conn.setChangeListener(nullptr);
        db::Connection c;
        plain(c);
        figures.last().engineMs = engine([&] {
            db::Transaction tx(c);
            c.execute(QStringLiteral("DELETE FROM tStampClass WHERE class_code=?"), {kFirstClass});
            tx.commit();
        });
    }
    if (wanted(QStringLiteral("class-move"))) {
        fresh();
        // The move alone, on the window's thread (what follows it in the open windows is measured
        // by bench_stamplist).
        figures << program(QStringLiteral("移动类别"), [&] {
            modClass::moveClass(conn, QStringLiteral("tStampClass"), qint32(kFirstClass + 1), qint32(kFirstClass + 2),
                                modClass::Position::LastChild);
        });
        db::Connection c;
        plain(c);
        figures.last().engineMs = engine([&] {
            modClass::moveClass(c, QStringLiteral("tStampClass"), qint32(kFirstClass + 1), qint32(kFirstClass + 2),
                                modClass::Position::LastChild);
        });
    }
    modCommonDB::ConnectionClose(conn);

    std::printf("\n%-28s %16s %12s %12s %8s\n", "job", "longest turn CPU", "whole ms", "engine ms", "ratio");
    bool turnsOk = true, wholeOk = true;
    for (const Figure& f : figures) {
        const double ratio = f.engineMs > 0 ? f.wholeMs / f.engineMs : 0;
        if (f.engineMs > 0)
            std::printf("%-28s %13.1f ms %12.0f %12.0f %8.2f\n", qPrintable(f.job), f.turnCpuMs, f.wholeMs, f.engineMs,
                        ratio);
        else
            std::printf("%-28s %13.1f ms %12s %12s %8s\n", qPrintable(f.job), f.turnCpuMs, "-", "-", "-");
        turnsOk = turnsOk && f.turnCpuMs <= 100;
        wholeOk = wholeOk && (f.engineMs <= 0 || ratio <= 1.2);
    }
    std::printf("\ngoal: longest turn of the window's thread <= 100 ms CPU (%d stamps): %s\n", stamps,
                turnsOk ? "met" : "NOT met");
    std::printf("goal: whole time <= 1.2 x the engine alone (%d stamps): %s\n", stamps, wholeOk ? "met" : "NOT met");
    Msg::setService(nullptr);
    return 0;
}
