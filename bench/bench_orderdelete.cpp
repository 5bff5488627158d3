// Clearing all orders and deleting one order on a data file of many orders and lines.
//
//   bench_orderdelete [--orders 3000] [--lines 100] [--runs 5] [--before] [--schema DIR]
//
// Each is timed on the current tables and on a file whose lines' order_no still compares
// case-sensitively against the orders' case-insensitive key (files made by earlier builds, before
// the schema step at opening upgrades them), beside the bare DELETE statements of the same rows.
// Every figure is the median of --runs runs (the clear-all each on a fresh copy of the file; one
// order's deletion at least 21 times, each beside a bare one), with
// the machine's load printed before and after; the goals (within 1.5x the bare DELETEs) are the
// current tables'.
// --before also times the earlier clear-all, the one DELETE of the orders that leaves the lines to
// the cascade, on the earlier tables; it runs for minutes there.
#include "app/core/clsappinfo.h"
#include "bench/benchsupport.h"
#include "maintenance/core/admincommands.h"
#include "orders/core/modorder.h"
#include "orders/core/orderholdings.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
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

QString orderNo(int i) {
    return QStringLiteral("XS%1%2").arg(20260101 + i / 1000).arg(i % 1000 + 1, 4, 10, QLatin1Char('0'));
}

bool exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    return false;
}

// Saved sales, each of `lines` lines of different catalogue stamps, all in one transaction.
bool fillOrders(db::Connection& conn, int orders, int lines) {
    const db::Recordset stamps = conn.query(QStringLiteral("SELECT stamp_id FROM tStamp ORDER BY stamp_id LIMIT 200"));
    if (stamps.rowCount() == 0) return false;
    sqlite3* db = conn.handle();
    sqlite3_stmt *head = nullptr, *line = nullptr;
    bool good = exec(db, "BEGIN");
    good = good && sqlite3_prepare_v2(db,
                                      "INSERT INTO tOrder (order_class_code, order_no, order_date, price_total, "
                                      "price_act, status) VALUES (2010, ?, '2026-01-01', 1, 1, '0110')",
                                      -1, &head, nullptr) == SQLITE_OK;
    good = good && sqlite3_prepare_v2(db,
                                      "INSERT INTO tOrderWare (order_no, stamp_id, stamp_code, stamp_name, unit_name, "
                                      "count_new, price_new, count_cancel, price_cancel, price_total, remark) "
                                      "VALUES (?, ?, 'J1-1', '纪念邮票', '枚', 1, 1, 0, 0, 1, '')",
                                      -1, &line, nullptr) == SQLITE_OK;
    for (int o = 0; good && o < orders; ++o) {
        const QByteArray no = orderNo(o).toUtf8();
        sqlite3_bind_text(head, 1, no.constData(), no.size(), SQLITE_TRANSIENT);
        good = sqlite3_step(head) == SQLITE_DONE;
        sqlite3_reset(head);
        for (int l = 0; good && l < lines; ++l) {
            sqlite3_bind_text(line, 1, no.constData(), no.size(), SQLITE_TRANSIENT);
            sqlite3_bind_int64(line, 2, stamps.value((o + l) % stamps.rowCount(), 0).toLongLong());
            good = sqlite3_step(line) == SQLITE_DONE;
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(head);
    sqlite3_finalize(line);
    if (!good) std::fprintf(stderr, "filling the orders failed: %s\n", sqlite3_errmsg(db));
    return exec(db, good ? "COMMIT" : "ROLLBACK") && good;
}

double timed(const std::function<bool()>& run) {
    QElapsedTimer t;
    t.start();
    if (!run()) std::fprintf(stderr, "a timed run failed\n");
    return t.nsecsElapsed() / 1e6;
}

struct Shape {
    const char* name;
    bool earlier; // lines' order_no without the key's collation
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int orders = 3000, lines = 100, runs = 5;
    bool before = false;
    QString schemaArg;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--before")) before = true;
        if (i + 1 >= args.size()) continue;
        if (args[i] == QLatin1String("--orders")) orders = std::max(runs * 2, args[i + 1].toInt());
        if (args[i] == QLatin1String("--lines")) lines = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
    }
    PrintedMessages messages;
    Msg::setService(&messages);
    const QString schemaDir = findSchemaDir(schemaArg);
    if (schemaDir.isEmpty()) {
        std::fprintf(stderr, "no schema scripts found; give --schema DIR\n");
        return 2;
    }
    gAppInfo().UserId = QStringLiteral("Quorvel");
    db::Connection& conn = modCommonDB::gConn();
    const QString password = db::currentFormatPassword();
    std::printf("%d orders of %d lines (%d lines), median of %d runs of each; load average %s\n", orders, lines,
                orders * lines, runs, qPrintable(loadNow()));
    double oneRatio = 0, allRatio = 0;

    for (const Shape shape : {Shape{"current tables", false}, Shape{"earlier tables (before the upgrade)", true}}) {
        QTemporaryDir dir;
        QList<db::SchemaScript> scripts = readScripts(schemaDir);
        if (shape.earlier)
            for (db::SchemaScript& s : scripts)
                s.text.replace(QStringLiteral("order_no     TEXT    NOT NULL COLLATE NOCASE"),
                               QStringLiteral("order_no     TEXT    NOT NULL"));
        const QString filled = dir.filePath(QStringLiteral("filled.zid"));
        try {
            db::buildDataFile(filled, scripts, QStringLiteral("bench-admin-pw"));
            // Opened directly, not through the program's opening, which would upgrade the
            // earlier file.
            conn.open(filled, password);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot build the data file: %s\n", e.what());
            return 2;
        }
        QElapsedTimer t;
        t.start();
        if (!fillOrders(conn, orders, lines)) return 2;
        conn.close();
        std::printf("\n%s: filled in %.0f ms\n", shape.name, t.nsecsElapsed() / 1e6);

        auto fresh = [&](const char* name) {
            const QString copy = dir.filePath(QString::fromLatin1(name));
            QFile::remove(copy);
            QFile::copy(filled, copy);
            conn.open(copy, password);
        };

        // One deletion takes a few milliseconds, most of them waiting for the disk to confirm its
        // commit: a median of three wandered across the goal from pass to pass, so more are timed.
        const int deletions = std::min(std::max(runs, 21), orders / 2);
        std::vector<double> real, bare;
        fresh("one.zid");
        for (int run = 0; run < deletions; ++run) {
            real.push_back(timed([&] { return orderHoldings::deleteOrder(conn, orderNo(2 * run)).ok; }));
            bare.push_back(timed([&] {
                db::Transaction tx(conn);
                conn.execute(QStringLiteral("DELETE FROM tOrderWare WHERE order_no=?"), {orderNo(2 * run + 1)});
                conn.execute(QStringLiteral("DELETE FROM tOrder WHERE order_no=?"), {orderNo(2 * run + 1)});
                tx.commit();
                return true;
            }));
        }
        conn.close();
        std::printf("%-44s %10.2f ms   (median of %d orders)\n", "one order: orderHoldings::deleteOrder", median(real),
                    deletions);
        std::printf("%-44s %10.2f ms   (median of %d orders)\n", "one order: bare DELETE of lines and order",
                    median(bare), deletions);

        // Each clear-all on a fresh copy of the filled file, the bare one after it, run after run.
        std::vector<double> all, bareAll;
        for (int run = 0; run < runs; ++run) {
            fresh("all.zid");
            all.push_back(timed([&] { return maintenance::clearAllOrders(conn) == orders; }));
            conn.close();
            fresh("bare.zid");
            bareAll.push_back(timed([&] {
                db::Transaction tx(conn);
                conn.execute(QStringLiteral("DELETE FROM tOrderWare"));
                conn.execute(QStringLiteral("DELETE FROM tOrder"));
                tx.commit();
                return true;
            }));
            conn.close();
        }
        std::printf("%-44s %10.1f ms\n", "all orders: maintenance::clearAllOrders", median(all));
        std::printf("%-44s %10.1f ms\n", "all orders: bare DELETE of lines and orders", median(bareAll));
        if (!shape.earlier) {
            oneRatio = median(real) / median(bare);
            allRatio = median(all) / median(bareAll);
        }
        if (before && shape.earlier) {
            fresh("cascade.zid");
            const double cascade = timed([&] {
                db::Transaction tx(conn);
                conn.execute(QStringLiteral("DELETE FROM tOrder"));
                tx.commit();
                return true;
            });
            conn.close();
            std::printf("%-44s %10.1f ms\n", "all orders: earlier clear-all (cascade only)", cascade);
        }
        if (shape.earlier) {
            fresh("upgrade.zid");
            const double upgrade = timed([&] {
                modCommonDB::bringSchemaUpToDate(conn);
                return true;
            });
            conn.close();
            std::printf("%-44s %10.1f ms\n", "schema step at opening (once per file)", upgrade);
        }
    }
    auto verdict = [](double ratio) { return ratio > 0 && ratio <= 1.5 ? "met" : "NOT met"; };
    std::printf("\nload average now %s\n", qPrintable(loadNow()));
    std::printf("goal: one order deleted within 1.5x the bare DELETEs, current tables: %s (%.2f)\n", verdict(oneRatio),
                oneRatio);
    std::printf("goal: all orders cleared within 1.5x the bare DELETEs, current tables: %s (%.2f)\n", verdict(allRatio),
                allRatio);
    return 0;
}
