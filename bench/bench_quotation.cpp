// Quotation sets on a large catalogue, side by side with the engine alone:
//  - a new set through the program's own code (QuotationSets::createSet, hold box ticked: a copy
//    of the current set's price rows; unticked: zero prices for every stamp), against the least
//    work that writes the same rows: one INSERT ... SELECT over the engine's C API, the rows in
//    key order (ORDER BY stamp_id), in one transaction; goal: within 1.3 times that bound;
//  - the longest turn the window's thread would take while a set is created (hold box ticked and
//    not) or deleted, the steps of the write told between turns, the commit included, and a stop
//    half-way with its roll-back; beside each, the one statement that did it all in one turn;
//    goal: no turn over 100 ms CPU;
//  - the batch price window listing every stamp of the current set: the pane's work and the first
//    rows painted; goal: painted under 300 ms.
//
//   bench_quotation [--stamps N] [--runs N] [--schema DIR]      (--rows N is the same as --stamps N)
//
// Wall and CPU time are printed side by side with the load of the machine. Run it with
// QT_QPA_PLATFORM=offscreen where there is no display.
#include "app/core/clsappinfo.h"
#include "app/core/messageservice.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/quotationsets.h"
#include "stamps/frmquotationbatchupdate.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool ok(sqlite3* db, int rc, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    std::fprintf(stderr, "%s failed: %s\n", what, sqlite3_errmsg(db));
    return false;
}

// The same rows as createSet writes, by the least work the engine can do: the set's row, then one
// INSERT ... SELECT in key order, in one transaction.
bool boundCreate(sqlite3* db, qint64 id, qint64 copyFrom) {
    bool good = ok(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* copy = nullptr;
    good = good && ok(db,
                      sqlite3_prepare_v2(db,
                                         "INSERT INTO tQuotation (quotation_id,quotation_date,remark) "
                                         "VALUES (?,'2099-1','')",
                                         -1, &set, nullptr),
                      "prepare");
    good = good && ok(db, sqlite3_bind_int64(set, 1, id), "bind") && ok(db, sqlite3_step(set), "insert set");
    good = good && ok(db,
                      sqlite3_prepare_v2(db,
                                         copyFrom > 0 ? "INSERT INTO tStampQuotation (stamp_id,quotation_id,"
                                                        "price_market_new_ori,price_market_cancel_ori) "
                                                        "SELECT stamp_id,?1,price_market_new_ori,"
                                                        "price_market_cancel_ori FROM tStampQuotation "
                                                        "WHERE quotation_id=?2 ORDER BY stamp_id"
                                                      : "INSERT INTO tStampQuotation (stamp_id,quotation_id,"
                                                        "price_market_new_ori,price_market_cancel_ori) "
                                                        "SELECT stamp_id,?1,0,0 FROM tStamp ORDER BY stamp_id",
                                         -1, &copy, nullptr),
                      "prepare");
    if (good) {
        sqlite3_bind_int64(copy, 1, id);
        if (copyFrom > 0) sqlite3_bind_int64(copy, 2, copyFrom);
        good = ok(db, sqlite3_step(copy), "insert prices");
    }
    sqlite3_finalize(set);
    sqlite3_finalize(copy);
    return ok(db, sqlite3_exec(db, good ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr), "end") && good;
}

// The set deleted by one statement, its price rows going with it through the cascade.
bool boundDelete(sqlite3* db, qint64 id) {
    bool good = ok(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "begin");
    sqlite3_stmt* del = nullptr;
    good = good &&
           ok(db, sqlite3_prepare_v2(db, "DELETE FROM tQuotation WHERE quotation_id=?", -1, &del, nullptr), "prepare");
    good = good && ok(db, sqlite3_bind_int64(del, 1, id), "bind") && ok(db, sqlite3_step(del), "delete set");
    sqlite3_finalize(del);
    return ok(db, sqlite3_exec(db, good ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr), "end") && good;
}

// The longest stretch between two answers of the listener (and from the call to the first, and
// from the last to the return): what the window's thread does in one turn while it waits.
struct LongestTurn {
    double wall = 0;
    double cpu = 0;
    int steps = 0;
    WallCpuTimer clock;
    void turnEnds() {
        wall = std::max(wall, clock.wallMs());
        cpu = std::max(cpu, clock.cpuMs());
        clock.restart();
    }
    // Steps told to this; stopAt > 0 stops the write at that step.
    QuotationSets::PriceRowsSteps told(int stopAt = 0) {
        QuotationSets::PriceRowsSteps s;
        s.listener = [this, stopAt](qint64, qint64) {
            turnEnds();
            return ++steps != stopAt;
        };
        return s;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchOptions options = readBenchOptions(100000, 5);
    const int rows = options.rows, runs = options.runs;
    const QString& schemaArg = options.schema;
    PrintedMessages messages;
    Msg::setService(&messages);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    if (!buildAndOpenDataFile(schemaArg, path)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    gAppInfo().UserId = QStringLiteral("Quorvel");
    gAppInfo().QuotationBatchUpdateOrderByField = QStringLiteral("stamp_code");
    modQuotation::getCurrQuotation(modCommonDB::gConn());
    const qint64 current = currentQuotation().id();
    QElapsedTimer t;
    t.start();
    fillStamps(conn, rows, current);
    const qint64 priced =
        conn.scalar(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=?"), {current})
            .toLongLong();
    std::printf("data file: %d generated stamps, %lld price rows in the current set, built in %.0f ms\n", rows, priced,
                t.nsecsElapsed() / 1e6);

    // --- A new set ---------------------------------------------------------------------------------
    std::printf("\nnew quotation set at %d stamps, median of %d runs (load %s)\n", rows, runs,
                qPrintable(loadAverage()));
    std::printf("%-18s %10s %22s %22s %7s\n", "", "price rows", "createSet wall / CPU", "bound wall / CPU", "ratio");
    bool setsWithin = true;
    for (const bool hold : {true, false}) {
        std::vector<double> ours, oursCpu, bound, boundCpu;
        qint64 written = 0;
        for (int run = 0; run < runs; ++run) {
            WallCpuTimer clock;
            const qint32 id = QuotationSets::createSet(conn, QStringLiteral("2099-1"), QString(), hold ? current : 0);
            ours.push_back(clock.wallMs());
            oursCpu.push_back(clock.cpuMs());
            if (id <= 0) {
                std::fprintf(stderr, "createSet gave no set\n");
                return 1;
            }
            written = conn.scalar(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=?"), {id})
                          .toLongLong();
            QuotationSets::deleteSet(conn, id);

            clock.restart();
            if (!boundCreate(conn.handle(), id, hold ? current : 0)) return 1;
            bound.push_back(clock.wallMs());
            boundCpu.push_back(clock.cpuMs());
            const qint64 boundRows =
                conn.scalar(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=?"), {id})
                    .toLongLong();
            if (boundRows != written)
                std::fprintf(stderr, "row counts differ: %lld against %lld\n", written, boundRows);
            QuotationSets::deleteSet(conn, id);
        }
        const double o = median(ours), b = median(bound), ratio = b > 0 ? o / b : 0;
        setsWithin = setsWithin && ratio <= 1.3;
        std::printf("%-18s %10lld %10.1f / %6.1f ms %10.1f / %6.1f ms %7.2f\n",
                    hold ? "hold box ticked" : "hold box unticked", written, o, median(oursCpu), b, median(boundCpu),
                    ratio);
    }
    std::printf("goal at %d stamps: createSet within 1.3x of INSERT ... SELECT in key order: %s\n", rows,
                setsWithin ? "met" : "NOT met");

    // --- The longest turn of the window's thread --------------------------------------------------
    std::printf("\nlongest turn of the window's thread at %d stamps, median of %d runs (load %s)\n", rows, runs,
                qPrintable(loadAverage()));
    std::printf("%-26s %22s %8s %22s\n", "", "longest turn wall / CPU", "steps", "one statement wall / CPU");
    bool turnsWithin = true;
    auto turnLine = [&](const char* what, const std::vector<LongestTurn>& turns, const std::vector<double>& oneWall,
                        const std::vector<double>& oneCpu) {
        std::vector<double> wall, cpu, steps;
        for (const LongestTurn& t : turns) {
            wall.push_back(t.wall);
            cpu.push_back(t.cpu);
            steps.push_back(t.steps);
        }
        const double c = *std::max_element(cpu.begin(), cpu.end());
        turnsWithin = turnsWithin && c <= 100;
        std::printf("%-26s %10.1f / %6.1f ms %8.0f", what, median(wall), median(cpu), median(steps));
        if (!oneWall.empty()) std::printf(" %10.1f / %6.1f ms", median(oneWall), median(oneCpu));
        std::printf("   (worst CPU %.1f ms)\n", c);
    };
    for (const bool hold : {true, false}) {
        std::vector<LongestTurn> creates(runs), deletes(runs), stops(runs);
        std::vector<double> oneCreate, oneCreateCpu, oneDelete, oneDeleteCpu;
        for (int run = 0; run < runs; ++run) {
            LongestTurn& c = creates[run];
            c.clock.restart();
            const qint32 id =
                QuotationSets::createSet(conn, QStringLiteral("2099-1"), QString(), hold ? current : 0, c.told());
            c.turnEnds();
            if (id <= 0) return 1;
            LongestTurn& d = deletes[run];
            d.clock.restart();
            QuotationSets::deleteSet(conn, id, d.told());
            d.turnEnds();

            // The same in one statement each, as the window did before.
            WallCpuTimer clock;
            if (!boundCreate(conn.handle(), id, hold ? current : 0)) return 1;
            oneCreate.push_back(clock.wallMs());
            oneCreateCpu.push_back(clock.cpuMs());
            clock.restart();
            if (!boundDelete(conn.handle(), id)) return 1;
            oneDelete.push_back(clock.wallMs());
            oneDeleteCpu.push_back(clock.cpuMs());

            // Stopped half-way: the last turn is the roll-back.
            LongestTurn& s = stops[run];
            const int half = std::max(1, int(c.steps / 2));
            s.clock.restart();
            try {
                QuotationSets::createSet(conn, QStringLiteral("2099-1"), QString(), hold ? current : 0, s.told(half));
                std::fprintf(stderr, "the stop was not heard\n");
                return 1;
            } catch (const QuotationSets::PriceRowsStopped&) {
            }
            s.turnEnds();
        }
        turnLine(hold ? "create, hold box ticked" : "create, hold box unticked", creates, oneCreate, oneCreateCpu);
        turnLine(hold ? "delete (a copied set)" : "delete (a zero set)", deletes, oneDelete, oneDeleteCpu);
        turnLine(hold ? "create stopped, roll-back" : "create 0 stopped, roll-back", stops, {}, {});
    }
    std::printf("goal at %d stamps: no turn over 100 ms CPU: %s\n", rows, turnsWithin ? "met" : "NOT met");

    // --- The batch price window over every row ------------------------------------------------------
    modXArrayDB::loadColumnSettings();
    modClass::loadClassArrays(modCommonDB::gConn());
    frmQuotationBatchUpdate window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    PaintCounter counter;
    window.mixList->tdgList->viewport()->installEventFilter(&counter);
    StampNavigator* nav = window.mixNav;
    auto clickNode = [nav](const QString& key) {
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, key));
    };
    std::vector<double> pane, painted, all;
    for (int run = 0; run < runs; ++run) {
        clickNode(QStringLiteral("T_0")); // lists nothing
        QApplication::processEvents();
        const int before = counter.paints;
        t.restart();
        clickNode(QStringLiteral("A_all"));
        pane.push_back(t.nsecsElapsed() / 1e6);
        QElapsedTimer guard;
        guard.start();
        while (counter.paints == before && guard.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        painted.push_back(t.nsecsElapsed() / 1e6);
        while (window.mixList->isReading() && guard.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        all.push_back(t.nsecsElapsed() / 1e6);
    }
    // The same query stepped through by the engine alone, every cell read.
    std::vector<double> bareList;
    const SqlText query = nav->QuerySql();
    for (int run = 0; run < runs; ++run) {
        sqlite3* db = conn.handle();
        sqlite3_stmt* stmt = nullptr;
        t.restart();
        const QByteArray sql = query.text.toUtf8();
        if (!ok(db, sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), "prepare")) return 1;
        for (int i = 0; i < query.params.size(); ++i)
            sqlite3_bind_int64(stmt, i + 1, query.params[i].toLongLong());
        double checksum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                checksum += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, c)
                                                                        : sqlite3_column_double(stmt, c);
        sqlite3_finalize(stmt);
        bareList.push_back(t.nsecsElapsed() / 1e6);
    }
    std::vector<double> recordsetOnly;
    for (int run = 0; run < runs; ++run) {
        t.restart();
        db::Recordset rs = conn.query(query.text, query.params);
        recordsetOnly.push_back(t.nsecsElapsed() / 1e6);
    }
    const double p = median(painted);
    std::printf("\nbatch price window, all stamps (%d rows listed), median of %d runs\n", window.mixList->RecordCount(),
                runs);
    std::printf("%-34s %10.1f ms\n", "list pane (first screen bound)", median(pane));
    std::printf("%-34s %10.1f ms\n", "first rows painted", p);
    std::printf("%-34s %10.1f ms\n", "every row listed", median(all));
    std::printf("%-34s %10.1f ms\n", "the bare query, every cell read", median(bareList));
    std::printf("%-34s %10.1f ms\n", "the same query into a recordset", median(recordsetOnly));
    std::printf("goal: first rows painted under 300 ms: %s\n", p < 300 ? "met" : "NOT met");
    window.close();
    Msg::setService(nullptr);
    return 0;
}
