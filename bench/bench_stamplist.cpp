// The stamp window's list through its real navigator and list pane, against the engine alone and
// the engine's command-line shell running the same list query, side by side.
//
//   bench_stamplist [--rows N] [--runs N] [--schema DIR]
//
// A data file is made as users have it: built by the builder (with the statistics it writes),
// then N generated stamps (100,000 by default) in 100 classes of their own, each with its price
// row in the current quotation set, then the login's check of the statistics (which finds them
// stale and refreshes them, timed and printed); no other ANALYZE. The
// stamp window is opened as the program opens it; each workload is started the way the user
// starts it (a click on the all-stamps node, on a class of 1/100 of the stamps, a keyword search)
// and timed from the click until the first rows are painted and until the whole list is read and
// its totals counted. Every figure is taken cold (the first list after opening the file: the
// connection is opened again before the run, so the engine's page cache is empty) and warm.
// The engine-alone loop steps the same query and reads every column without any QVariant; the
// shell (sqlcipher, when installed) runs it on the same keyed file, timed by its own timer from
// the query's start. Peak memory: the process's peak with all stamps listed (cold, so the
// engine's page cache counts) less its peak with an empty list, per listed stamp.
// Run it with QT_QPA_PLATFORM=offscreen where there is no display.
#include "app/core/clsappinfo.h"
#include "app/core/messageservice.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/db/querystatistics.h"
#include "bench/benchsupport.h"
#include "classes/modclass.h"
#include "classes/navtrees.h"
#include "stamps/frmstamp.h"
#include "stamps/modquotation.h"
#include "stamps/stampitemtab.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    default: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// The engine alone: steps the query and reads every column the cheapest way, no QVariant.
int bareQuery(sqlite3* db, const SqlText& q, double& checksum) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = q.text.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        return -1;
    }
    for (int i = 0; i < q.params.size(); ++i)
        bindValue(stmt, i + 1, q.params[i]);
    const int cols = sqlite3_column_count(stmt);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                checksum += double(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                checksum += sqlite3_column_double(stmt, c);
                break;
            case SQLITE_TEXT:
                sqlite3_column_text(stmt, c);
                checksum += sqlite3_column_bytes(stmt, c);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The query with its values written in, for the shell, which binds nothing.
QString inlined(const SqlText& q) {
    QString out;
    int next = 0;
    for (const QChar ch : q.text) {
        if (ch == QLatin1Char('?') && next < q.params.size()) {
            const QVariant& v = q.params[next++];
            if (v.typeId() == QMetaType::QString)
                out += QLatin1Char('\'') + v.toString().replace(QLatin1String("'"), QLatin1String("''")) +
                       QLatin1Char('\'');
            else
                out += v.toString();
        } else {
            out += ch;
        }
    }
    return out;
}

// The shell's own timer for the query on the keyed file, after a first read has derived the key;
// -1 when the shell is missing. The key goes in on standard input, never on the command line.
double shellTime(const QString& path, const QString& key, const SqlText& q) {
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {path});
    if (!shell.waitForStarted(5000)) return -1;
    const QString script = QStringLiteral("PRAGMA key='%1';\nPRAGMA cipher_page_size=4096;\n"
                                          ".output /dev/null\n"
                                          "SELECT count(*) FROM sqlite_master;\n.timer on\n%2;\n.timer off\n.quit\n")
                               .arg(QString(key).replace(QLatin1String("'"), QLatin1String("''")), inlined(q));
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(60000);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
    return m.hasMatch() ? m.captured(1).toDouble() * 1000 : -1;
}

long statusKib(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Sets the process's peak memory back to what it holds now.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Workload {
    const char* name;
    std::function<void()> reset; // untimed: puts the navigator on a choice that lists nothing
    std::function<void()> start; // the user's action
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000, runs = 5;
    QString schemaArg;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) rows = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
    }
    PrintedMessages messages;
    Msg::setService(&messages);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    QElapsedTimer t;
    t.start();
    if (!buildAndOpenDataFile(schemaArg, path)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    modQuotation::getCurrQuotation();
    fillStamps(conn, rows, gCurrQuotationId.toLongLong());
    // The next login finds the statistics the builder wrote describing a dozen stamps and
    // refreshes them, as the program does; timed here because a user waits for it once.
    QElapsedTimer statTime;
    statTime.start();
    const bool refreshed = db::refreshQueryStatisticsIfStale(conn);
    std::printf("login after the stamps were added: statistics %s in %.0f ms\n",
                refreshed ? "refreshed" : "still fresh", statTime.nsecsElapsed() / 1e6);
    const qint64 total = conn.scalar(QStringLiteral("SELECT count(*) FROM vStamp WHERE quotation_id=?"),
                                     {gCurrQuotationId.toLongLong()})
                             .toLongLong();
    std::printf("data file: %lld stamps with prices in the current set, built in %.0f ms\n", total,
                t.nsecsElapsed() / 1e6);

    const QString cache = conn.query(QStringLiteral("PRAGMA cache_size")).text(0, 0);
    const QString pageSize = conn.query(QStringLiteral("PRAGMA page_size")).text(0, 0);
    std::printf("page size %s bytes, page cache %s (negative: KiB)\n", qPrintable(pageSize),
                qPrintable(cache));

    gAppInfo().UserId = QStringLiteral("Quorvel");
    modXArrayDB::loadColumnSettings();
    modClass::loadClassArrays();

    frmStamp window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    StampNavigator* nav = window.mixNav;
    PaintCounter counter;
    window.mixList->tdgList->viewport()->installEventFilter(&counter);

    auto clickNode = [nav](const QString& key) {
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, key));
    };
    const QString classKey = QStringLiteral("G_%1").arg(kFirstClass + kClasses / 2);
    const std::vector<Workload> workloads = {
        {"all stamps", [&] { clickNode(QStringLiteral("T_0")); },
         [&] { clickNode(QStringLiteral("A_all")); }},
        {"one class", [&] { clickNode(QStringLiteral("T_0")); }, [&] { clickNode(classKey); }},
        {"keyword search", [&] { clickNode(QStringLiteral("T_0")); },
         [&] {
             nav->setCurrTab(2);
             nav->treSearchRange->setCurrentItem(navTree::find(nav->treSearchRange, QStringLiteral("G_0")));
             nav->chkText->setChecked(true);
             nav->txtText->setText(QStringLiteral("99"));
             nav->cmdSearch->click();
         }},
    };

    auto reopen = [&] {
        modCommonDB::ConnectionClose(conn);
        modCommonDB::ConnectionOpen(conn, path, db::currentFormatPassword());
    };
    auto waitLoaded = [&] {
        QElapsedTimer guard;
        guard.start();
        while (window.mixList->isLoading() && guard.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };

    // Memory, first, while the process has listed nothing yet: the peak with all stamps listed
    // (the engine's page cache included) less the peak with an empty list.
    clickNode(QStringLiteral("T_0"));
    waitLoaded();
    // As after a login: the connection freshly opened (the page cache the fill left is gone) and
    // the memory freed meanwhile given back, so the list cannot hide in it.
    reopen();
    QApplication::processEvents();
    malloc_trim(0);
    resetPeak();
    const long emptyPeak = statusKib("VmHWM:");
    clickNode(QStringLiteral("A_all"));
    waitLoaded();
    QApplication::processEvents();
    const long fullPeak = statusKib("VmHWM:");
    const int listedAll = window.mixList->RecordCount();
    const double perStamp = listedAll > 0 ? double(fullPeak - emptyPeak) / listedAll : 0;
    std::printf("peak memory: %ld KiB with an empty list, %ld KiB with %d stamps listed: %.3f KiB per stamp\n",
                emptyPeak, fullPeak, listedAll, perStamp);
    clickNode(QStringLiteral("T_0"));
    waitLoaded();

    // The plans of the navigator's queries.
    {
        const std::vector<std::pair<const char*, std::function<void()>>> choices = {
            {"all stamps", [&] { clickNode(QStringLiteral("A_all")); }},
            {"class", [&] { clickNode(classKey); }},
            {"type", [&] { clickNode(QStringLiteral("T_3")); }},
            {"theme", [&] { clickNode(QStringLiteral("M_1")); }},
            {"year", [&] {
                 nav->setCurrTab(1);
                 nav->trePublishDate->setCurrentItem(navTree::find(nav->trePublishDate, QStringLiteral("G_1990")));
             }},
            {"keyword", [&] { workloads[2].start(); }},
        };
        for (const auto& [name, choose] : choices) {
            clickNode(QStringLiteral("T_0"));
            choose();
            waitLoaded();
            const std::pair<const char*, SqlText> queries[] = {{"list", nav->QuerySql()},
                                                               {"stats", nav->QuerySqlSum()}};
            for (const auto& [part, q] : queries) {
                db::Recordset plan = conn.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.text, q.params);
                QStringList steps;
                for (int r = 0; r < plan.rowCount(); ++r)
                    steps << plan.text(r, plan.columnCount() - 1);
                std::printf("plan %-10s %-5s %s\n", name, part, qPrintable(steps.join(QStringLiteral(" | "))));
            }
        }
        clickNode(QStringLiteral("T_0"));
    }

    std::printf("median of %d runs, platform %s; times from the click, in ms\n", runs,
                qPrintable(QApplication::platformName()));
    std::printf("%-15s %-4s %7s %12s %12s %12s %12s %7s\n", "", "", "rows", "first rows", "whole list",
                "engine alone", "shell", "ratio");
    bool firstRowsMet = true, classMet = true;
    for (const Workload& w : workloads) {
        for (const bool cold : {true, false}) {
            std::vector<double> first, whole, bare, shell;
            int listed = 0;
            for (int run = 0; run < runs; ++run) {
                w.reset();
                QApplication::processEvents();
                if (cold) reopen();
                const int before = counter.paints;
                t.restart();
                w.start();
                waitForPaint(counter, before);
                first.push_back(t.nsecsElapsed() / 1e6);
                waitLoaded();
                whole.push_back(t.nsecsElapsed() / 1e6);
                listed = window.mixList->RecordCount();
                if (window.mixList->rows() && window.mixList->rows()->rowCount() != listed)
                    std::fprintf(stderr, "count %d against %d rows\n", listed, window.mixList->rows()->rowCount());

                const SqlText list = nav->QuerySql();
                if (cold) reopen();
                double checksum = 0;
                t.restart();
                const int bareRows = bareQuery(conn.handle(), list, checksum);
                bare.push_back(t.nsecsElapsed() / 1e6);
                if (bareRows != listed)
                    std::fprintf(stderr, "row counts differ: %d against %d\n", listed, bareRows);
                if (run < 3) shell.push_back(shellTime(path, db::currentFormatPassword(), list));
            }
            const double f = median(first), all = median(whole), b = median(bare), sh = median(shell);
            const bool isClass = QLatin1String(w.name) == QLatin1String("one class");
            if (QLatin1String(w.name) == QLatin1String("all stamps")) firstRowsMet = firstRowsMet && f < 150;
            if (isClass && sh > 0) classMet = classMet && all <= 2 * sh;
            std::printf("%-15s %-4s %7d %12.1f %12.1f %12.1f %12.1f %7.2f\n", w.name, cold ? "cold" : "warm",
                        listed, f, all, b, sh, sh > 0 ? all / sh : 0.0);
        }
    }

    std::printf("goal: first rows of all stamps painted under 150 ms, cold and warm: %s\n",
                firstRowsMet ? "met" : "NOT met");
    std::printf("goal: class switch (whole list) within 2x the shell: %s\n", classMet ? "met" : "NOT met");
    std::printf("goal: at most 0.3 KiB per listed stamp: %s\n", perStamp <= 0.3 ? "met" : "NOT met");
    Msg::setService(nullptr);
    return 0;
}
