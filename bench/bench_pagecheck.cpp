// What the file layer's check of every page read (a page of zeros is damage) costs, at a given
// number of stamps: the login's check, the all-stamps list and a save, each with the check and
// without it, side by side.
//
//   bench_pagecheck [--stamps N] [--runs N] [--schema DIR]      (300,000 stamps and 5 runs by default)
//
// Each figure is the median of the runs, on a new connection each time (the engine's page cache
// empty, so that every page goes through the file layer), the runs with and without the check
// taken in turn so that the machine's load falls on both alike. "warm file": the data file in the
// system's file cache; "cold file": its pages dropped first (the system's whole cache as root).
//  - login: the open and the login's check (Connection::quickCheck: the file read in order for
//    pages of zeros, then the engine's quick_check, which reads every page in use);
//  - all-stamps list: the stamp window's list of every stamp in the current set, every row read;
//  - save: one stamp's row and price row changed in one transaction, as the stamp dialog's 保存,
//    on a connection that has read nothing yet.
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/db/pagecheck.h"
#include "app/db/recordset.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchOptions options = readBenchOptions(300000, 5);
    const int rows = options.rows, runs = options.runs;
    PrintedMessages messages;
    Msg::setService(&messages);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    if (!buildAndOpenDataFile(options.schema, path)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    const qint64 quotation = conn.scalar(QStringLiteral("SELECT max(quotation_id) FROM tQuotation")).toLongLong();
    fillStamps(conn, rows, quotation);
    conn.close();
    const QString key = db::currentFormatPassword();

    std::printf("data file: %d stamps, %.1f MB; median of %d runs (load %s)\n", rows, QFileInfo(path).size() / 1e6,
                runs, qPrintable(loadAverage()));
    std::printf("%-30s %13s %13s %9s %13s %13s\n", "", "unchecked ms", "checked ms", "cost", "unchecked CPU",
                "checked CPU");

    const QString list = QStringLiteral("SELECT * FROM vStamp WHERE quotation_id=? ORDER BY stamp_code");
    qint64 saved = 0;
    struct Workload {
        const char* name;
        // Runs on a connection just opened; answers a count that shows the work was done.
        std::function<qint64(db::Connection&)> run;
        bool timesOpen; // the open is part of the figure
    };
    const Workload workloads[] = {
        {"login (open + check)", [](db::Connection& c) { return qint64(c.quickCheck().size()); }, true},
        {"all-stamps list", [&](db::Connection& c) { return qint64(c.query(list, {quotation}).rowCount()); }, false},
        {"save (one stamp)",
         [&](db::Connection& c) {
             const qint64 stamp = 200001 + (saved++ * 7919) % rows;
             db::Transaction tx(c);
             c.updateRow(QStringLiteral("tStamp"), QStringLiteral("stamp_id"), stamp,
                         {{QStringLiteral("stamp_name"), QStringLiteral("改名 %1").arg(saved)},
                          {QStringLiteral("last_updated_by"), QStringLiteral("Quorvel")}});
             c.execute(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=? WHERE stamp_id=? AND "
                                      "quotation_id=?"),
                       {double(saved), stamp, quotation});
             tx.commit();
             return stamp;
         },
         false},
    };
    for (const bool cold : {false, true}) {
        for (const Workload& w : workloads) {
            std::vector<double> wall[2], cpu[2];
            qint64 answer[2] = {0, 0};
            for (int run = 0; run < runs; ++run) {
                for (const int checked : {0, 1}) {
                    db::detail::setZeroPageCheckForBench(checked != 0);
                    if (cold && !dropFileCache()) dropFilePages(path);
                    db::Connection c;
                    WallCpuTimer clock;
                    c.open(path, key);
                    if (!w.timesOpen) clock.restart();
                    answer[checked] = w.run(c);
                    wall[checked].push_back(clock.wallMs());
                    cpu[checked].push_back(clock.cpuMs());
                }
            }
            db::detail::setZeroPageCheckForBench(true);
            const double off = median(wall[0]), on = median(wall[1]);
            std::printf("%-30s %13.1f %13.1f %8.1f%% %13.1f %13.1f   (%lld, %lld)\n",
                        qPrintable(QString::fromLatin1(w.name) +
                                   (cold ? QStringLiteral(", cold file") : QStringLiteral(", warm file"))),
                        off, on, off > 0 ? (on - off) / off * 100 : 0.0, median(cpu[0]), median(cpu[1]),
                        static_cast<long long>(answer[0]), static_cast<long long>(answer[1]));
        }
    }
    return 0;
}
