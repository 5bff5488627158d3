// Importing a 4.x data file: the whole import (data reset, every row written, tree repair,
// commit, query statistics) against reading the same rows through the older-file layer alone.
// Goal: the import within 2 times the read, so that writing never becomes the slow part.
//
//   bench_import [--stamps N] [--contacts N] [--lines N] [--runs N] [--schema DIR] [--fixture FILE]
//
// --fixture keeps the written 4.x file there and reuses it when it exists (for profiling).
// The fixture (defaults): 20,000 user stamps in 100 user classes, each with a price in a user
// set and a picture of 20 KB in every hundredth; 5,000 contacts; 10,000 order lines in 2,000
// orders.
#include "bench/benchsupport.h"
#include "app/db/passwordhash.h"
#include "maintenance/import/upgrade.h"
#include "maintenance/oldfile/oldfile.h"
#include "tests/maintenance/importfixtures.h"

#include <QTemporaryDir>
#include <algorithm>
#include <sys/resource.h>

using namespace importfixtures;

namespace {

constexpr Layout kLayout = Layout::V4x;

Database benchFile(int stamps, int contacts, int lines) {
    Database db = oldDataFile(kLayout);
    // The small fixture's users, lists and quotation sets stay; its bulk tables are replaced.
    QList<QVariantList> classes;
    for (int c = 0; c < 100; ++c)
        classes << QVariantList{100001 + c, QStringLiteral("类别%1").arg(c), c < 10 ? 8 : 100001 + c % 10,
                                c < 10 ? 3 : 4, c < 10 ? 9 : 0, c + 1};
    const QByteArray pic = pictureBytes(20 * 1024, 9);
    for (Table& t : db.tables) {
        if (t.name == QLatin1String("tStampClass")) {
            t.rows = classes;
        } else if (t.name == QLatin1String("tContact")) {
            t.rows.clear();
            for (int i = 0; i < contacts; ++i)
                t.rows << contactRow(kLayout, 100001 + i, i % 2 ? 100001 : 100004,
                                     {{QStringLiteral("contact_name"), QStringLiteral("联系人%1").arg(i)},
                                      {QStringLiteral("tel"), QStringLiteral("010-%1").arg(60000000 + i)},
                                      {QStringLiteral("company_address"), QStringLiteral("北京市某区某路%1号").arg(i)},
                                      {QStringLiteral("remark"), QStringLiteral("备注 %1").arg(i)}},
                                     QVariant(), QVariant());
        } else if (t.name == QLatin1String("tStamp")) {
            t.rows.clear();
            for (int i = 0; i < stamps; ++i) {
                StampValues s;
                s.id = 100001 + i;
                s.cls = 100001 + i % 100;
                s.code = QStringLiteral("J%1").arg(i);
                s.name = QStringLiteral("纪念邮票 第%1号 Commemorative").arg(i);
                s.date = QStringLiteral("1990-01-01");
                s.price = i * 0.37;
                s.countNew = i % 5;
                s.countCancel = i % 3;
                s.remark = QStringLiteral("备注%1").arg(i);
                s.memo = i % 10 == 0 ? QVariant(QStringLiteral("收藏记录 %1").arg(i)) : QVariant();
                if (i % 100 == 0) {
                    s.pic = pic;
                    s.ext = QStringLiteral("jpg");
                }
                t.rows << stampRow(kLayout, s);
            }
        } else if (t.name == QLatin1String("tStampQuotation")) {
            t.rows.clear();
            for (int i = 0; i < stamps; ++i)
                t.rows << QVariantList{100001 + i, 100001, i * 1.25, i * 0.5};
        } else if (t.name == QLatin1String("tOrder")) {
            t.rows.clear();
            for (int o = 0; o < lines / 5; ++o)
                t.rows << orderRow(kLayout, o % 2 ? 2010 : 1010, 100001 + o % std::max(1, contacts),
                                   QStringLiteral("DIDA-2010%1-%2").arg(1001 + o / 9999).arg(o % 9999 + 1, 4, 10, QChar('0')),
                                   100.0, 95.0, QStringLiteral("订单%1").arg(o));
        } else if (t.name == QLatin1String("tOrderWare")) {
            t.rows.clear();
            for (int l = 0; l < lines; ++l) {
                const int o = l / 5;
                t.rows << orderLineRow(kLayout, l + 1,
                                       QStringLiteral("DIDA-2010%1-%2").arg(1001 + o / 9999).arg(o % 9999 + 1, 4, 10, QChar('0')),
                                       100001 + l % std::max(1, stamps), 2, 10.0, 1, 5.0);
            }
        }
    }
    return db;
}

// Every field of every table the import reads, through the older-file layer.
qint64 readAll(const QString& path) {
    const auto file = oldfile::openOldFile(path, oldfile::OldFormat::V4);
    qint64 fields = 0;
    for (const QString& name : file->tables()) {
        const auto table = file->table(name);
        while (table->next())
            for (int c = 0; c < table->columns().size(); ++c)
                fields += table->field(c).isValid() ? 1 : 0;
    }
    return fields;
}

// CPU time of the process (every thread) in ms: on a machine others share, wall-clock times
// swing with their load, the CPU a run takes much less.
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int stamps = 20000, contacts = 5000, lines = 10000, runs = 3;
    QString schemaArg, fixtureArg;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--stamps")) stamps = args[i + 1].toInt();
        if (args[i] == QLatin1String("--contacts")) contacts = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--lines")) lines = args[i + 1].toInt();
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
        if (args[i] == QLatin1String("--fixture")) fixtureArg = args[i + 1];
    }
    PrintedMessages boxes;
    Msg::setService(&boxes);

    QTemporaryDir dir;
    const QString oldPath = fixtureArg.isEmpty() ? dir.filePath(QStringLiteral("old4x.mdb")) : fixtureArg;
    QElapsedTimer t;
    t.start();
    if (!QFileInfo::exists(oldPath)) writeFile(oldPath, benchFile(stamps, contacts, lines));
    std::printf("fixture: 4.x file, %d stamps, %d contacts, %d order lines, %.1f MB, written in %.0f ms\n", stamps,
                contacts, lines, QFileInfo(oldPath).size() / 1048576.0, double(t.elapsed()));

    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    if (!buildAndOpenDataFile(schemaArg, dataFile)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    // Every run imports into the data file as it was built, as a user's first import does.
    const QString pristine = dir.filePath(QStringLiteral("pristine.zid"));
    modCommonDB::ConnectionClose(conn);
    QFile::copy(dataFile, pristine);

    QList<double> reads, imports, readsCpu, importsCpu;
    qint64 fields = 0;
    for (int r = 0; r < runs; ++r) {
        double cpu = cpuMs();
        t.start();
        fields = readAll(oldPath);
        reads << t.nsecsElapsed() / 1e6;
        readsCpu << cpuMs() - cpu;

        modCommonDB::ConnectionClose(conn);
        QFile::remove(dataFile);
        QFile::copy(pristine, dataFile);
        if (!modCommonDB::ConnectionOpen(conn, dataFile, db::currentFormatPassword())) return 2;
        cpu = cpuMs();
        t.start();
        const upgrade::ImportOutcome outcome = upgrade::UpgradeFromV4x(conn, oldPath);
        imports << t.nsecsElapsed() / 1e6;
        importsCpu << cpuMs() - cpu;
        if (!outcome.ok) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(outcome.message));
            return 1;
        }
        if (r == 0) std::printf("%s\n", qPrintable(outcome.message));
    }
    const auto best = [](const QList<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const double read = best(reads), import = best(imports);
    const double readCpu = best(readsCpu), importCpu = best(importsCpu);
    std::printf("\n%-46s %10s %10s\n", "4.x file (best of runs)", "wall ms", "CPU ms");
    std::printf("%-46s %10.1f %10.1f\n", "read every field, older-file layer (baseline)", read, readCpu);
    std::printf("%-46s %10.1f %10.1f\n", "whole import into the data file", import, importCpu);
    std::printf("%-46s %10.2f %10.2f   goal <= 2.00 %s\n", "ratio import / read", import / read, importCpu / readCpu,
                import / read <= 2.0 ? "(met)" : "(NOT met)");
    // The fixture's three passwords (two users and the default user) are hashed by design with a
    // deliberate cost that no row count changes; shown apart so the rows' share can be read off.
    double hashCpu = cpuMs();
    t.start();
    for (int i = 0; i < 3; ++i)
        db::hashPassword(QStringLiteral("password %1").arg(i));
    const double hashWall = t.nsecsElapsed() / 1e6;
    hashCpu = cpuMs() - hashCpu;
    std::printf("%-46s %10.1f %10.1f\n", "  of it: 3 password hashes (alone)", hashWall, hashCpu);
    // The import hashes on a thread of its own beside the rows, so only CPU time can be split.
    std::printf("%-46s %10s %10.2f\n", "ratio without the hashes", "-", (importCpu - hashCpu) / readCpu);
    std::printf("(fields read: %lld)\n", fields);
    modCommonDB::ConnectionClose(conn);
    return 0;
}
