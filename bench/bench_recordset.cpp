// Reading a stamp list of 100,000 rows: our client-side Recordset against the engine alone on
// the same query, in the same keyed file, side by side.
//
//   bench_recordset [--stamps N] [--schema DIR] [--runs N]      (--rows is the same as --stamps)
//
// The data file is built from the schema scripts (app/db/schema, found beside the source tree
// or given with --schema) with the real tStamp, tStampQuotation and vStamp; without them a
// stand-in table of the same width is used. The engine alone is the lower bound: it steps the
// query and takes each cell once with sqlite3_column_value, reading its value the cheapest way and
// making no QVariant or QString. Each figure is taken cold (the first query after the file was
// opened again, with the system's file cache dropped too where the bench may, as root; else
// "connection cold": only the engine's page cache is empty) and warm (the same connection again),
// and cold is compared with cold, warm with warm. The fill's memory is the peak the process gains
// while a recordset is filled and held, per row.
#include "app/db/connection.h"
#include "app/db/recordset.h"
#include "bench/benchsupport.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

const QString kKey = QStringLiteral("bench-key");

struct Workload {
    QString sql;
    QVariantList params;
    QString shape;
};

// Real schema: the scripts' tables and views, then the stamps and one price row each in a set
// of their own.
Workload fillRealSchema(db::Connection& conn, const QString& schemaDir, int rows) {
    db::Transaction tx(conn);
    for (const db::SchemaScript& script : readScripts(schemaDir))
        conn.executeScript(script.text);
    auto first = [&](const char* table) {
        const QVariant v = conn.scalar(QStringLiteral("SELECT min(class_code) FROM ") + QLatin1String(table));
        return v.isValid() ? v.toLongLong() : 1;
    };
    if (!conn.scalar(QStringLiteral("SELECT count(*) FROM tStampClass")).toLongLong())
        conn.execute(QStringLiteral("INSERT INTO tStampClass (class_code, class_name) VALUES (1, '普通邮票')"));
    const qint64 cls = first("tStampClass"), unit = first("tUnitClass"), type = first("tTypeClass"),
                 money = first("tMoneyClass");
    const qint64 quotation = 100123;
    conn.execute(QStringLiteral("INSERT INTO tQuotation (quotation_id, quotation_date, active_status) "
                                "VALUES (?, '2011-02-11', 0)"),
                 {quotation});
    const QString insertStamp = QStringLiteral(
        "INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, publish_date, unit_code, "
        "type_code, value_money_code, price_ori, remark, memo, has_scattered, count_new, count_cancel, "
        "count_new_init, count_cancel_init, pic_ext, created_by, created_date_time, last_updated_by, "
        "last_updated_date_time) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QString insertPrice = QStringLiteral("INSERT INTO tStampQuotation (stamp_id, quotation_id, "
                                               "price_market_new_ori, price_market_cancel_ori) VALUES (?,?,?,?)");
    for (int i = 0; i < rows; ++i) {
        const qint64 id = 200001 + i;
        conn.execute(insertStamp, {id,
                                   cls,
                                   QStringLiteral("J%1-%2").arg(i / 10).arg(i % 10 + 1),
                                   QStringLiteral("纪念邮票第%1号 Commemorative issue %1").arg(i),
                                   QStringLiteral("%1-%2").arg(1949 + i % 60).arg(i % 12 + 1, 2, 10, QLatin1Char('0')),
                                   unit,
                                   type,
                                   money,
                                   0.08 * (i % 50 + 1),
                                   QStringLiteral("全套%1枚").arg(i % 8 + 1),
                                   i % 3 ? QString() : QStringLiteral("备注 %1").arg(i),
                                   0,
                                   i % 7,
                                   i % 5,
                                   0,
                                   0,
                                   QString(),
                                   QStringLiteral("QORBEX"),
                                   QStringLiteral("2011-02-11 09:05:00"),
                                   QStringLiteral("QORBEX"),
                                   QStringLiteral("2011-02-11 09:05:00")});
        conn.execute(insertPrice, {id, quotation, 1.5 * (i % 40 + 1), 0.9 * (i % 40 + 1)});
    }
    tx.commit();
    return {QStringLiteral("SELECT stamp_id, stamp_code, stamp_name, publish_date, stamp_class_name, unit_name, "
                           "type_name, value_money_name, price_ori, count_new, count_cancel, price_market_new, "
                           "price_market_cancel, price_market_sum, remark FROM vStamp WHERE quotation_id=? "
                           "ORDER BY stamp_code"),
            {quotation},
            QStringLiteral("schema scripts (vStamp over tStamp and tStampQuotation)")};
}

// Stand-in when no schema scripts are found: a stamp table of twenty columns and a price table.
Workload fillStandIn(db::Connection& conn, int rows) {
    db::Transaction tx(conn);
    QString cols;
    for (int c = 0; c < 16; ++c)
        cols += QStringLiteral(", c%1 TEXT").arg(c);
    conn.execute(
        QStringLiteral("CREATE TABLE s (id INTEGER PRIMARY KEY, code TEXT, name TEXT, n INTEGER%1)").arg(cols));
    conn.execute(QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY REFERENCES s(id), pn REAL, pc REAL)"));
    QString marks = QStringLiteral("?,?,?,?");
    for (int c = 0; c < 16; ++c)
        marks += QStringLiteral(",?");
    for (int i = 0; i < rows; ++i) {
        QVariantList v{i + 1, QStringLiteral("J%1").arg(i), QStringLiteral("纪念邮票第%1号").arg(i), i % 9};
        for (int c = 0; c < 16; ++c)
            v << QStringLiteral("value %1-%2").arg(c).arg(i);
        conn.execute(QStringLiteral("INSERT INTO s VALUES (%1)").arg(marks), v);
        conn.execute(QStringLiteral("INSERT INTO p VALUES (?,?,?)"), {i + 1, 1.5 * i, 0.5 * i});
    }
    tx.commit();
    return {QStringLiteral("SELECT s.id, code, name, n, c0, c1, c2, c3, c4, c5, c6, c7, c8, pn, pc FROM s "
                           "JOIN p ON p.id=s.id ORDER BY code"),
            {},
            QStringLiteral("stand-in tables (no schema scripts found)")};
}

// What a caller does with each cell, so that nothing is optimised away.
struct Sink {
    qint64 ints = 0;
    double reals = 0;
    qint64 chars = 0;
    int nulls = 0;
    void take(const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::LongLong:
            ints += v.toLongLong();
            break;
        case QMetaType::Double:
            reals += v.toDouble();
            break;
        case QMetaType::QString:
            chars += v.toString().size();
            break;
        default:
            ++nulls;
            break;
        }
    }
    bool operator==(const Sink& o) const {
        return ints == o.ints && qAbs(reals - o.reals) < 1e-6 && chars == o.chars && nulls == o.nulls;
    }
};

// Filling only: what the list pane waits for before it can show rows.
double viaFill(db::Connection& conn, const Workload& w, Sink& sink, int* rowsRead) {
    QElapsedTimer t;
    t.start();
    const db::Recordset rs = conn.query(w.sql, w.params);
    const double ms = t.nsecsElapsed() / 1e6;
    *rowsRead = rs.rowCount();
    sink.ints += rs.rowCount();
    return ms;
}

// Filling and reading every cell back as a QVariant, as a caller that wants all values does.
double viaRecordset(db::Connection& conn, const Workload& w, Sink& sink, int* rowsRead) {
    QElapsedTimer t;
    t.start();
    const db::Recordset rs = conn.query(w.sql, w.params);
    const int rows = rs.rowCount(), cols = rs.columnCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            sink.take(rs.value(r, c));
    *rowsRead = rows;
    return t.nsecsElapsed() / 1e6;
}

// The engine alone: step and take each cell once by sqlite3_column_value, no QVariant, no QString.
double viaEngine(db::Connection& conn, const Workload& w, Sink& sink, int* rowsRead) {
    QElapsedTimer t;
    t.start();
    sqlite3* db = conn.handle();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = w.sql.toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    for (int i = 0; i < w.params.size(); ++i)
        sqlite3_bind_int64(stmt, i + 1, w.params[i].toLongLong());
    const int cols = sqlite3_column_count(stmt);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            sqlite3_value* v = sqlite3_column_value(stmt, c);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                sink.ints += sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                sink.reals += sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
                sqlite3_value_text(v);
                sink.chars += sqlite3_value_bytes(v);
                break;
            default:
                ++sink.nulls;
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    *rowsRead = rows;
    return t.nsecsElapsed() / 1e6;
}

long statusKib(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// CPU time of this thread in ms: on a machine shared with other work the wall time also counts
// the time other processes held the core, the thread's own time does not.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    int rows = 100000, runs = 7;
    QString schemaArg;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows") || args[i] == QLatin1String("--stamps"))
            rows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--schema"))
            schemaArg = args[i + 1];
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.zid"));
    try {
        db::Connection conn;
        conn.create(path, kKey);
        const QString schemaDir = findSchemaDir(schemaArg);
        QElapsedTimer fillTime;
        fillTime.start();
        const Workload w = schemaDir.isEmpty() ? fillStandIn(conn, rows) : fillRealSchema(conn, schemaDir, rows);
        out << "data: " << rows << " stamps from " << w.shape << ", filled in " << fillTime.elapsed() << " ms, "
            << QFileInfo(path).size() / 1024 << " KiB keyed file\n";
        // Reopen so both readers start from the same cold connection state (key derived once).
        conn.close();
        conn.open(path, kKey);
        const bool osCold = dropFileCache();
        out << "load average " << loadNow() << "; cold: "
            << (osCold ? "connection opened again and the system's file cache dropped"
                       : "connection opened again only (the file cache cannot be dropped here): connection cold")
            << '\n';

        using Reader = double (*)(db::Connection&, const Workload&, Sink&, int*);
        const struct {
            const char* name;
            Reader read;
        } readers[] = {{"engine alone (lower bound)", viaEngine},
                       {"Recordset fill (query())", viaFill},
                       {"Recordset fill + value()", viaRecordset}};
        double figures[3][2] = {}, cpu[3][2] = {};
        int rowsRead[3] = {};
        for (const bool cold : {true, false}) {
            std::vector<double> times[3], cpuTimes[3];
            for (int r = 0; r < runs; ++r) {
                // Rotate the order so no reader always comes first.
                for (int k = 0; k < 3; ++k) {
                    const int i = (r + k) % 3;
                    if (cold) {
                        conn.close();
                        if (osCold) dropFileCache();
                        conn.open(path, kKey);
                    }
                    Sink sink;
                    const double cpuStart = threadCpuMs();
                    times[i].push_back(readers[i].read(conn, w, sink, &rowsRead[i]));
                    cpuTimes[i].push_back(threadCpuMs() - cpuStart);
                }
            }
            for (int i = 0; i < 3; ++i) {
                figures[i][cold ? 0 : 1] = median(times[i]);
                cpu[i][cold ? 0 : 1] = median(cpuTimes[i]);
            }
        }
        if (rowsRead[0] != rowsRead[1] || rowsRead[0] != rowsRead[2]) {
            out << "the readers disagree on the rows\n";
            return 1;
        }
        // Memory of a filled recordset: the process's peak gain while it is filled and held.
        conn.close();
        conn.open(path, kKey);
        {
            Sink sink;
            int n = 0;
            viaEngine(conn, w, sink, &n); // the page cache holds the rows in both cases
        }
        {
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            if (clear.open(QIODevice::WriteOnly)) clear.write("5");
        }
        // Row blocks the fill takes from those kept by earlier recordsets are resident already:
        // they count as its memory too.
        const long before = statusKib("VmHWM:");
        const size_t keptBefore = db::Recordset::keptBlockCount();
        long peak;
        {
            const db::Recordset held = conn.query(w.sql, w.params);
            peak = statusKib("VmHWM:") + long(keptBefore - db::Recordset::keptBlockCount()) * 2048;
        }
        const double perRow = rowsRead[0] ? double(peak - before) / rowsRead[0] : 0;

        out << "query: " << rowsRead[0] << " rows; median of " << runs << " runs each\n";
        const auto table = [&](const char* what, const double(&f)[3][2]) {
            out << QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(QLatin1String(what), -28)
                       .arg(QStringLiteral("cold ms"), 10)
                       .arg(QStringLiteral("ratio"), 7)
                       .arg(QStringLiteral("warm ms"), 10)
                       .arg(QStringLiteral("ratio"), 7);
            for (int i = 0; i < 3; ++i)
                out << QStringLiteral("%1 %2 %3 %4 %5\n")
                           .arg(QLatin1String(readers[i].name), -28)
                           .arg(f[i][0], 10, 'f', 1)
                           .arg(f[i][0] / f[0][0], 7, 'f', 2)
                           .arg(f[i][1], 10, 'f', 1)
                           .arg(f[i][1] / f[0][1], 7, 'f', 2);
        };
        table("reader, wall time", figures);
        table("reader, thread CPU time", cpu);
        out << QStringLiteral("memory of the filled recordset: %1 KiB, %2 KiB per row\n")
                   .arg(peak - before)
                   .arg(perRow, 0, 'f', 3);
        const bool met = figures[1][0] <= 1.15 * figures[0][0] && figures[1][1] <= 1.15 * figures[0][1];
        out << QStringLiteral("goal at %1 rows: Recordset fill within 1.15x the engine alone, cold with cold and warm "
                              "with warm: %2 (cold %3, warm %4)\n")
                   .arg(rowsRead[0])
                   .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met"))
                   .arg(figures[1][0] / figures[0][0], 0, 'f', 2)
                   .arg(figures[1][1] / figures[0][1], 0, 'f', 2);
        out << QStringLiteral("the same in thread CPU time (not counting other processes): cold %1, warm %2\n")
                   .arg(cpu[1][0] / cpu[0][0], 0, 'f', 2)
                   .arg(cpu[1][1] / cpu[0][1], 0, 'f', 2);
        out << "load average now " << loadNow() << '\n';
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
