// What a soundness check costs when the data file is opened, at a given number of stamps: the
// open alone against the open followed by each check the engine offers, side by side.
//  - PRAGMA quick_check: every b-tree page read and its structure checked, indexes not compared
//    with their tables;
//  - the login's check (Connection::quickCheck): the whole file read in order for pages of zeros,
//    which the cipher passes unchecked, then quick_check on the pages that reading left in the
//    system's file cache;
//  - PRAGMA integrity_check (and foreign_key_check, as Connection::checkIntegrity runs them): all
//    of quick_check and every index entry matched with its row;
//  - PRAGMA cipher_integrity_check: every page of the file read and its HMAC verified, nothing
//    parsed (SQLCipher 4 and later; an older one answers nothing, and the line says so).
//
//   bench_opencheck [--stamps N] [--runs N] [--schema DIR]      (--rows N is the same as --stamps N)
//
// Each figure is the median of the runs, on a new connection each time (the engine's page cache
// empty); the system's file cache is dropped first where the bench may (as root), else the data
// file's own pages are (POSIX_FADV_DONTNEED); where neither can be, the file is read from the
// cache ("warm file").
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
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

// Rows a pragma answers that are not "ok".
int problems(db::Connection& conn, const QString& pragma) {
    const db::Recordset rs = conn.query(pragma);
    int n = 0;
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.text(r, 0) != QLatin1String("ok")) ++n;
    return n;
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
    const qint64 quotation = conn.scalar(QStringLiteral("SELECT max(quotation_id) FROM tQuotation")).toLongLong();
    fillStamps(conn, rows, quotation);
    conn.close();
    // Without root, the data file's own pages are dropped.
    const bool cold = dropFileCache() || dropFilePages(path);
    std::printf("data file: %d stamps, %.1f MB; median of %d runs, %s (load %s)\n", rows, QFileInfo(path).size() / 1e6,
                runs, cold ? "file cache dropped" : "warm file", qPrintable(loadAverage()));
    std::printf("%-34s %12s %12s %9s\n", "", "wall ms", "CPU ms", "problems");

    const QString key = db::currentFormatPassword();
    QString cipherVersion;
    {
        db::Connection c;
        c.open(path, key);
        cipherVersion = c.scalar(QStringLiteral("PRAGMA cipher_version")).toString();
    }
    struct Check {
        const char* name;
        std::function<int(db::Connection&)> run;
    };
    const Check checks[] = {
        {"open alone", [](db::Connection&) { return 0; }},
        {"open + quick_check", [](db::Connection& c) { return problems(c, QStringLiteral("PRAGMA quick_check")); }},
        {"open + the login's check", [](db::Connection& c) { return int(c.quickCheck().size()); }},
        {"open + integrity_check (+ fk)", [](db::Connection& c) { return int(c.checkIntegrity().size()); }},
        {"open + cipher_integrity_check",
         [](db::Connection& c) { return problems(c, QStringLiteral("PRAGMA cipher_integrity_check")); }},
    };
    for (const Check& check : checks) {
        // SQLCipher before 4 does not know the pragma and answers nothing, as if all were well.
        if (QString::fromLatin1(check.name).contains(QLatin1String("cipher")) &&
            cipherVersion.section(QLatin1Char('.'), 0, 0).toInt() < 4) {
            std::printf("%-34s   not offered by SQLCipher %s\n", check.name, qPrintable(cipherVersion));
            continue;
        }
        std::vector<double> wall, cpu;
        int found = 0;
        for (int run = 0; run < runs; ++run) {
            if (!dropFileCache()) dropFilePages(path);
            WallCpuTimer clock;
            db::Connection c;
            c.open(path, key);
            found = check.run(c);
            wall.push_back(clock.wallMs());
            cpu.push_back(clock.cpuMs());
        }
        std::printf("%-34s %12.1f %12.1f %9d\n", check.name, median(wall), median(cpu), found);
    }
    return 0;
}
