// Reading an older data file: our reader against mdb-export (mdbtools) on the same table of a
// Jet 4 fixture, the tool's output discarded. Goal: our reader within 1.5 times the tool, so
// that reading never becomes the slow part of an import.
//
//   bench_oldfile [--rows N] [--runs N]
//
// The fixture: N stamp rows (default 100,000) with the columns an import copies, a picture of
// 20 KB in every hundredth row.
#include "maintenance/core/oldfile/oldfile.h"
#include "tests/support/jetwriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace jetfixture;

namespace {

// Builds the fixture table: fourteen columns, stamp ids from 100001, a memo in every tenth row,
// and a picture with its extension only in every hundredth row (rows 0, 100, 200…). All other
// cells of those columns are left as invalid QVariants, which are stored as nulls.
Table stampTable(int rows) {
    Table t;
    t.name = QStringLiteral("tStamp");
    t.columns = {{QStringLiteral("stamp_id"), ColumnType::Long},
                 {QStringLiteral("stamp_class_code"), ColumnType::Long},
                 {QStringLiteral("stamp_code"), ColumnType::Text, 20},
                 {QStringLiteral("stamp_name"), ColumnType::Text, 100},
                 {QStringLiteral("publish_date"), ColumnType::DateTime},
                 {QStringLiteral("unit_code"), ColumnType::Long},
                 {QStringLiteral("price_ori"), ColumnType::Double},
                 {QStringLiteral("count_new"), ColumnType::Long},
                 {QStringLiteral("count_cancel"), ColumnType::Long},
                 {QStringLiteral("remark"), ColumnType::Text, 255},
                 {QStringLiteral("memo"), ColumnType::Memo},
                 {QStringLiteral("has_scattered"), ColumnType::Bool},
                 {QStringLiteral("pic"), ColumnType::Ole},
                 {QStringLiteral("pic_ext"), ColumnType::Text, 10}};
    // One 20 KB picture is shared by every row that has one. Its bytes come from a formula of the
    // index, so the blob is not all zeros.
    QByteArray pic(20 * 1024, '\0');
    for (int i = 0; i < pic.size(); ++i)
        pic[i] = char((i * 131) ^ (i >> 7));
    // Dates advance one day per row and repeat after 20000 rows, since i % 20000 wraps.
    const QDateTime base(QDate(1949, 10, 1), QTime(0, 0), Qt::UTC);
    t.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const bool withPic = i % 100 == 0;
        t.rows << QVariantList{100001 + i,
                               100 + i % 50,
                               QStringLiteral("J%1").arg(i),
                               QStringLiteral("纪念邮票 第%1号 Commemorative").arg(i),
                               base.addDays(i % 20000),
                               i % 7,
                               i * 0.37,
                               i % 5,
                               i % 3,
                               QStringLiteral("备注%1").arg(i),
                               i % 10 == 0 ? QVariant(QStringLiteral("收藏记录 %1").arg(i)) : QVariant(),
                               i % 2 == 0,
                               withPic ? QVariant(pic) : QVariant(),
                               withPic ? QVariant(QStringLiteral(".jpg")) : QVariant()};
    }
    return t;
}

// Returns the fastest run. The list is never empty, because runs is clamped to at least 1.
double best(const QList<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rows = 100000, runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) rows = args[i + 1].toInt();
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
    }
    // The tool is looked up on PATH before the fixture is written, so a missing tool fails fast
    // with exit code 1.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("mdb-export"));
    if (tool.isEmpty()) {
        std::fprintf(stderr, "mdb-export not found (package mdbtools)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    Database db;
    db.version = JetVersion::Jet4;
    // The file gets the password that oldfile gives for V4, the same format openOldFile is asked
    // to read below.
    db.password = oldfile::formatPassword(oldfile::OldFormat::V4);
    db.tables << stampTable(rows);
    QElapsedTimer t;
    t.start();
    writeFile(path, db);
    std::printf("fixture: %d rows, %.1f MB, written in %.0f ms\n", rows, QFileInfo(path).size() / 1048576.0,
                double(t.elapsed()));
    // The rows are only needed for writing. Clearing them frees that memory before the timed
    // reads; the file on disk is unaffected.
    db.tables.clear();

    QList<double> ours, theirs;
    qint64 checksum = 0;
    // Each run times our reader and then the tool, so both are measured the same number of times.
    for (int r = 0; r < runs; ++r) {
        t.start();
        auto file = oldfile::openOldFile(path, oldfile::OldFormat::V4);
        auto table = file->table(QStringLiteral("tStamp"));
        qint64 n = 0;
        // Every field of every row is fetched. Counting the valid ones into checksum, which is
        // printed at the end, gives each read a use.
        while (table->next()) {
            for (int c = 0; c < table->columns().size(); ++c) {
                const QVariant v = table->field(c);
                checksum += v.isValid() ? 1 : 0;
            }
            ++n;
        }
        ours << t.nsecsElapsed() / 1e6;
        // A short read or a row-count mismatch reported by the reader would make the timing
        // meaningless, so the bench stops with exit code 1.
        if (n != rows || table->rowCountMismatch()) {
            std::fprintf(stderr, "our reader read %lld rows\n", qlonglong(n));
            return 1;
        }

        QProcess p;
        // The tool's output is discarded, but producing it is still part of the measured time.
        p.setStandardOutputFile(QProcess::nullDevice());
        t.start();
        p.start(tool, {path, QStringLiteral("tStamp")});
        // Passing -1 waits with no timeout, however long the export takes.
        p.waitForFinished(-1);
        theirs << t.nsecsElapsed() / 1e6;
        if (p.exitCode() != 0) {
            std::fprintf(stderr, "mdb-export failed\n");
            return 1;
        }
    }
    // The ratio compares the best runs of each. For example, 300 ms against 250 ms gives 1.20,
    // which meets the 1.5 goal.
    const double a = best(ours), b = best(theirs);
    std::printf("\n%-34s %12s\n", "read tStamp (best of runs)", "ms");
    std::printf("%-34s %12.1f\n", "our reader (every field)", a);
    std::printf("%-34s %12.1f\n", "mdb-export > /dev/null (baseline)", b);
    std::printf("%-34s %12.2f   goal <= 1.50 %s\n", "ratio ours / mdb-export", a / b,
                a / b <= 1.5 ? "(met)" : "(NOT met)");
    std::printf("(fields read: %lld)\n", checksum);
    return 0;
}
