// Importing a 4.x data file: the whole import (data reset, every row written, tree repair,
// commit, query statistics) against reading the same rows through the older-file layer alone.
// Goal: the import within 2 times the read, so that writing never becomes the slow part. Beside
// it, the floor no import can go below: the read plus a bare write of the same rows; the import
// of the same file without its users (so without the password hashes, whose cost is deliberate)
// is measured on its own and held against that floor, goal <= 1.3.
//
//   bench_import [--stamps N] [--contacts N] [--lines N] [--runs N] [--schema DIR] [--fixture FILE]
//
// --fixture keeps the written 4.x file there and reuses it when it exists (for profiling).
// The fixture (defaults): 20,000 user stamps in 100 user classes, each with a price in a user
// set and a picture of 20 KB in every hundredth; 5,000 contacts; 10,000 order lines in 2,000
// orders.
#include "app/db/passwordhash.h"
#include "app/db/preparedstatement.h"
#include "bench/benchsupport.h"
#include "maintenance/core/import/upgrade.h"
#include "maintenance/core/oldfile/oldfile.h"
#include "tests/maintenance/importfixtures.h"

#include <QTemporaryDir>
#include <algorithm>
#include <sys/resource.h>

using namespace importfixtures;

namespace {

constexpr Layout kLayout = Layout::V4x;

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

// The floor of any import: the same numbers of stamps (with their pictures), prices, contacts,
// orders and lines written into the data file with statements prepared once, in one
// transaction, with no reading, checking, reset or tree repair.
void bareWrite(db::Connection& conn, int stamps, int contacts, int lines) {
    const auto first = [&](const char* table) {
        return conn.scalar(QStringLiteral("SELECT min(class_code) FROM ") + QLatin1String(table)).toLongLong();
    };
    const qint64 cls = first("tStampClass"), unit = first("tUnitClass"), type = first("tTypeClass"),
                 money = first("tMoneyClass"), contactClass = first("tContactClass");
    const QByteArray pic = pictureBytes(20 * 1024, 9);
    db::Transaction tx(conn);
    {
        db::PreparedStatement contact(
            conn,
            QStringLiteral(
                "INSERT INTO tContact (contact_id, contact_class_code, contact_name, tel, company_address, remark) "
                "VALUES (?,?,?,?,?,?)"));
        for (int i = 0; i < contacts; ++i)
            contact.execute({200001 + i, contactClass, QStringLiteral("联系人%1").arg(i),
                             QStringLiteral("010-%1").arg(60000000 + i), QStringLiteral("北京市某区某路%1号").arg(i),
                             QStringLiteral("备注 %1").arg(i)});
        db::PreparedStatement stamp(
            conn,
            QStringLiteral(
                "INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, publish_date, unit_code, "
                "type_code, value_money_code, price_ori, count_new, count_cancel, remark, pic, pic_ext) "
                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < stamps; ++i)
            stamp.execute({200001 + i, cls, QStringLiteral("J%1").arg(i),
                           QStringLiteral("纪念邮票 第%1号 Commemorative").arg(i), QStringLiteral("1990-01-01"), unit,
                           type, money, i * 0.37, i % 5, i % 3, QStringLiteral("备注%1").arg(i),
                           i % 100 == 0 ? QVariant(pic) : QVariant(),
                           i % 100 == 0 ? QStringLiteral("jpg") : QString()});
        conn.execute(QStringLiteral("INSERT INTO tQuotation (quotation_id, quotation_date, active_status) "
                                    "VALUES (200001, '2011-02-11', 0)"));
        db::PreparedStatement price(conn, QStringLiteral("INSERT INTO tStampQuotation VALUES (?,?,?,?)"));
        for (int i = 0; i < stamps; ++i)
            price.execute({200001 + i, 200001, i * 1.25, i * 0.5});
        db::PreparedStatement order(
            conn, QStringLiteral(
                      "INSERT INTO tOrder (order_class_code, contact_id, order_no, order_date, price_total, price_act, "
                      "status, remark) VALUES (?,?,?,'2010-01-01',100,95,'0110',?)"));
        const auto orderNo = [](int o) { return QStringLiteral("BARE-%1").arg(o, 6, 10, QChar('0')); };
        for (int o = 0; o < lines / 5; ++o)
            order.execute({o % 2 ? 2010 : 1010, 200001 + o % contacts, orderNo(o), QStringLiteral("订单%1").arg(o)});
        db::PreparedStatement line(
            conn,
            QStringLiteral(
                "INSERT INTO tOrderWare (id, order_no, stamp_id, stamp_code, stamp_name, unit_name, count_new, "
                "price_new, count_cancel, price_cancel, price_total, remark) VALUES (?,?,?,?,?,'枚',2,10,1,5,25,'')"));
        for (int l = 0; l < lines; ++l)
            line.execute({500001 + l, orderNo(l / 5), 200001 + l % stamps, QStringLiteral("J%1").arg(l % stamps),
                          QStringLiteral("纪念邮票 第%1号").arg(l % stamps)});
    }
    tx.commit();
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
    if (!QFileInfo::exists(oldPath)) writeFile(oldPath, largeOldDataFile(kLayout, stamps, contacts, lines));
    // The same rows without any user: its import hashes no password.
    const QString noUsersPath = oldPath + QStringLiteral(".nousers.mdb");
    if (!QFileInfo::exists(noUsersPath)) {
        Database db = largeOldDataFile(kLayout, stamps, contacts, lines);
        for (Table& table : db.tables)
            if (table.name == QLatin1String("tUser")) table.rows.clear();
        writeFile(noUsersPath, db);
    }
    std::printf("fixture: 4.x file, %d stamps, %d contacts, %d order lines, %.1f MB, written in %.0f ms\n", stamps,
                contacts, lines, QFileInfo(oldPath).size() / 1048576.0, double(t.elapsed()));

    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    if (!buildAndOpenDataFile(schemaArg, dataFile)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    // Every run imports into the data file as it was built, as a user's first import does.
    const QString pristine = dir.filePath(QStringLiteral("pristine.zid"));
    modCommonDB::ConnectionClose(conn);
    QFile::copy(dataFile, pristine);

    QList<double> reads, imports, readsCpu, importsCpu, bares, baresCpu, plains, plainsCpu;
    qint64 fields = 0;
    // Every timed write starts from the data file as it was built.
    const auto freshDataFile = [&] {
        modCommonDB::ConnectionClose(conn);
        QFile::remove(dataFile);
        QFile::copy(pristine, dataFile);
        return modCommonDB::ConnectionOpen(conn, dataFile, db::currentFormatPassword());
    };
    // Times one import of path into a fresh data file; false when it failed.
    const auto timeImport = [&](const QString& path, QList<double>& wall, QList<double>& cpuTimes, bool show) {
        if (!freshDataFile()) return false;
        const double cpu = cpuMs();
        t.start();
        const upgrade::ImportOutcome outcome = upgrade::UpgradeFromV4x(conn, path);
        wall << t.nsecsElapsed() / 1e6;
        cpuTimes << cpuMs() - cpu;
        if (!outcome.ok) {
            std::fprintf(stderr, "import of %s failed: %s\n", qPrintable(path), qPrintable(outcome.message));
            return false;
        }
        if (show) std::printf("%s\n", qPrintable(outcome.message));
        return true;
    };
    for (int r = 0; r < runs; ++r) {
        double cpu = cpuMs();
        t.start();
        fields = readAll(oldPath);
        reads << t.nsecsElapsed() / 1e6;
        readsCpu << cpuMs() - cpu;

        if (!timeImport(oldPath, imports, importsCpu, r == 0)) return 1;

        if (!freshDataFile()) return 2;
        cpu = cpuMs();
        t.start();
        bareWrite(conn, stamps, contacts, lines);
        bares << t.nsecsElapsed() / 1e6;
        baresCpu << cpuMs() - cpu;

        if (!timeImport(noUsersPath, plains, plainsCpu, false)) return 1;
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
    // deliberate cost that no row count changes; shown alone for scale.
    double hashCpu = cpuMs();
    t.start();
    for (int i = 0; i < 3; ++i)
        db::hashPassword(QStringLiteral("password %1").arg(i));
    const double hashWall = t.nsecsElapsed() / 1e6;
    hashCpu = cpuMs() - hashCpu;
    std::printf("%-46s %10.1f %10.1f\n", "3 password hashes (alone)", hashWall, hashCpu);
    // What no import can go below: reading the rows plus writing them bare.
    const double bare = best(bares), bareCpu = best(baresCpu);
    std::printf("%-46s %10.1f %10.1f\n", "bare write of the same rows (no reading)", bare, bareCpu);
    std::printf("%-46s %10.1f %10.1f\n", "read + bare write (the floor)", read + bare, readCpu + bareCpu);
    // Measured, not subtracted: the same rows imported from a file without users.
    const double plain = best(plains), plainCpu = best(plainsCpu);
    std::printf("%-46s %10.1f %10.1f\n", "whole import of the file without users", plain, plainCpu);
    std::printf("%-46s %10.2f %10.2f   goal <= 1.30 %s\n", "ratio import without hashes / floor", plain / (read + bare),
                plainCpu / (readCpu + bareCpu), plain / (read + bare) <= 1.3 ? "(met)" : "(NOT met)");
    std::printf("(fields read: %lld)\n", fields);
    modCommonDB::ConnectionClose(conn);
    return 0;
}
