// The stamp list print-out of a large catalogue: preparing it (the navigator's list query and the
// page layout), the preview showing its first page, drawing every page, and writing every page to
// PDF, against the bare query; with the page count and the preview's peak memory.
//
//   bench_print [--stamps N] [--runs N] [--schema DIR] [--pdf FILE]      (--rows N = --stamps N)
//
// A data file is built from the schema scripts with N generated stamps (100,000 by default), each
// with its price in the current set. The print-out is prepared as the stamp window's 邮品资料 tool
// prepares it for the all-stamps node, ordered by stamp code. "Bare query" runs the same bound
// query through the database layer into a recordset and nothing else. The preview runs in a
// process of its own (this program started again on the same data file), so its peak memory is
// the preview's and not the benchmark's. "Painting" draws every page into one reused screen-sized
// image; "PDF" writes the same pages into a PDF file; the two alternate, runs times each, and a
// breakdown shows where the PDF's time goes beyond drawing. Wall and CPU time are printed side by
// side with the machine's load. Run it with QT_QPA_PLATFORM=offscreen where there is no display.
#include "app/core/clsappinfo.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/print/reportpainter.h"
#include "app/print/reportpreview.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/stampquery.h"
#include "stamps/rptstamplist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A field of /proc/self/status in MB ("VmRSS", "VmHWM"), or -1 where there is none.
double statusMb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Forgets the peak so far (Linux: VmHWM starts again from the present size); false where it cannot.
bool resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

const char* met(bool ok) {
    return ok ? "met" : "NOT met";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The stamp window's list query for the all-stamps node, in stamp-code order.
SqlText stampListQuery() {
    StampListQuery query;
    query.Init(StampQuery::kFunctionStamp);
    StampQuery::classNodeCondition(StampQuery::Mode::Stamp, QStringLiteral("A_all"), QString(),
                                   query.QuerySqlWhereOption);
    return query.QuerySql(StampQuery::orderByClause(QStringLiteral("stamp_code"), 0));
}

void openAsTheProgram() {
    modQuotation::getCurrQuotation();
    gAppInfo().UserId = QStringLiteral("Quorvel");
    modXArrayDB::loadColumnSettings();
}

// The child: opens the data file, shows the preview until its first page is painted and prints
// "preview <ms> <peak MB> <MB before> <pages painted>". The peak is the process's highest size
// from just before the preview on: opening the data file (its key derivation) may have used more.
int previewChild(const QString& path) {
    if (!modCommonDB::ConnectionOpen(modCommonDB::gConn(), path, db::currentFormatPassword())) return 2;
    openAsTheProgram();
    const SqlText sql = stampListQuery();
    if (!resetPeak()) std::fprintf(stderr, "the peak cannot be reset here; it includes the start\n");
    const double before = statusMb("VmRSS");
    QElapsedTimer t;
    t.start();
    std::shared_ptr<report::Document> doc = rptStampList::Init(sql);
    if (!doc) return 2;
    report::PreviewDialog dlg(doc);
    dlg.show();
    while (dlg.view()->lastPainted().isEmpty() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("preview %.1f %.1f %.1f %lld\n", ms, statusMb("VmHWM"), before,
                qint64(dlg.view()->lastPainted().size()));
    return 0;
}

struct Timed {
    double wall = 0, cpu = 0;
};

Timed paintAll(const report::Document& doc) {
    WallCpuTimer clock;
    QImage page(1123, 794, QImage::Format_RGB32);
    const report::PagePainter painter(doc);
    for (int p = 0; p < doc.pageCount(); ++p) {
        page.fill(Qt::white);
        QPainter qp(&page);
        qp.setRenderHint(QPainter::Antialiasing);
        report::PagePainter::scaleToTwips(qp, 96, 96);
        painter.paint(qp, p);
    }
    return {clock.wallMs(), clock.cpuMs()};
}

// Where a PDF's time goes: the pages drawn into the PDF engine, the page breaks (each ends a page:
// its content stream is compressed and written) and the end (the fonts' subsets embedded, the file
// closed). CPU milliseconds, in that order.
std::vector<double> pdfBreakdown(const report::Document& doc, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer)) return {};
    const report::PagePainter painter(doc);
    p.setRenderHint(QPainter::Antialiasing);
    double drawn = 0, breaks = 0;
    for (int page = 0; page < doc.pageCount(); ++page) {
        WallCpuTimer clock;
        if (page > 0) printer.newPage();
        breaks += clock.cpuMs();
        clock.restart();
        p.save();
        report::PagePainter::scaleToTwips(p, printer.logicalDpiX(), printer.logicalDpiY());
        painter.paint(p, page);
        p.restore();
        drawn += clock.cpuMs();
    }
    WallCpuTimer clock;
    p.end();
    return {drawn, breaks, clock.cpuMs()};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000, runs = 3;
    QString schemaArg, pdfArg, childOf;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") || args[i] == QLatin1String("--stamps"))
            rows = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
        if (args[i] == QLatin1String("--pdf")) pdfArg = args[i + 1];
        if (args[i] == QLatin1String("--preview-child")) childOf = args[i + 1];
    }
    PrintedMessages messages;
    Msg::setService(&messages);
    if (!childOf.isEmpty()) return previewChild(childOf);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    QElapsedTimer t;
    t.start();
    if (!buildAndOpenDataFile(schemaArg, path)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    modQuotation::getCurrQuotation();
    fillStamps(conn, rows, currentQuotation().id());
    conn.execute(QStringLiteral("ANALYZE"));
    openAsTheProgram();
    std::printf("data file: %d generated stamps, built in %.0f ms (load %s)\n", rows, t.nsecsElapsed() / 1e6,
                qPrintable(loadAverage()));
    const SqlText sql = stampListQuery();

    // Twice, the second time timed, so the engine's cache is as warm as for the print-out.
    int bareRows = 0;
    double bareMs = 0;
    for (int run = 0; run < 2; ++run) {
        t.restart();
        const db::Recordset bare = conn.query(sql.text, sql.params);
        bareRows = bare.rowCount();
        bareMs = t.nsecsElapsed() / 1e6;
    }
    t.restart();
    std::shared_ptr<report::Document> doc = rptStampList::Init(sql);
    const double prepareMs = t.nsecsElapsed() / 1e6;
    if (!doc) return 2;
    t.restart();
    const report::Layout layout(doc->definition(), doc->rows().rowCount());
    const double layoutMs = t.nsecsElapsed() / 1e6;

    // The preview from the tool click to its first page on the screen, each run in a new process.
    std::vector<double> previewMs, previewPeak, previewGrowth;
    int previewPages = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QApplication::applicationFilePath(),
                    {QStringLiteral("--preview-child"), path, QStringLiteral("--schema"), findSchemaDir(schemaArg)});
        if (!child.waitForFinished(300000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the preview process failed: %s\n", child.readAllStandardError().constData());
            return 1;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (f.size() != 5 || f[0] != "preview") {
            std::fprintf(stderr, "the preview process answered nothing usable\n");
            return 1;
        }
        previewMs.push_back(f[1].toDouble());
        previewPeak.push_back(f[2].toDouble());
        previewGrowth.push_back(f[2].toDouble() - f[3].toDouble());
        previewPages = f[4].toInt();
    }

    // Every page drawn into an image and written into a PDF, alternately.
    const QString pdf = pdfArg.isEmpty() ? dir.filePath(QStringLiteral("stamplist.pdf")) : pdfArg;
    std::vector<Timed> paints, pdfs;
    bool pdfOk = true;
    for (int run = 0; run < runs; ++run) {
        paints.push_back(paintAll(*doc));
        WallCpuTimer clock;
        pdfOk = report::writePdf(*doc, pdf) && pdfOk;
        pdfs.push_back({clock.wallMs(), clock.cpuMs()});
    }
    const std::vector<double> breakdown = pdfBreakdown(*doc, dir.filePath(QStringLiteral("breakdown.pdf")));
    std::vector<double> paintWall, paintCpu, pdfWall, pdfCpu, wallRatio, cpuRatio;
    for (int run = 0; run < runs; ++run) {
        paintWall.push_back(paints[size_t(run)].wall);
        paintCpu.push_back(paints[size_t(run)].cpu);
        pdfWall.push_back(pdfs[size_t(run)].wall);
        pdfCpu.push_back(pdfs[size_t(run)].cpu);
        wallRatio.push_back(pdfs[size_t(run)].wall / std::max(0.001, paints[size_t(run)].wall));
        cpuRatio.push_back(pdfs[size_t(run)].cpu / std::max(0.001, paints[size_t(run)].cpu));
    }

    std::printf("\nthe stamp list print-out at %d stamps, median of %d runs (load %s)\n", rows, runs,
                qPrintable(loadAverage()));
    std::printf("%-40s %10d\n", "rows", doc->rows().rowCount());
    std::printf("%-40s %10d\n", "pages", doc->pageCount());
    std::printf("%-40s %10.1f ms\n", "bare query (database layer)", bareMs);
    std::printf("%-40s %10.3f ms\n", "layout of all pages (arithmetic)", layoutMs);
    std::printf("%-40s %10.1f ms\n", "prepare: query + layout + texts", prepareMs);
    std::printf("%-40s %10.1f ms   (each run: ", "preview: first page on screen", median(previewMs));
    for (double ms : previewMs)
        std::printf(" %.0f", ms);
    std::printf(")\n");
    std::printf("%-40s %10.0f MB   (%.0f MB over the process just before it)\n", "preview: peak memory of its process",
                median(previewPeak), median(previewGrowth));
    std::printf("%-40s %10.1f ms wall %10.1f ms CPU\n", "painting all pages (96 dpi image)", median(paintWall),
                median(paintCpu));
    std::printf("%-40s %10.1f ms wall %10.1f ms CPU\n", "PDF of all pages", median(pdfWall), median(pdfCpu));
    std::printf("%-40s %10.2f    wall %10.2f    CPU   (each run:", "PDF / painting", median(wallRatio),
                median(cpuRatio));
    for (int run = 0; run < runs; ++run)
        std::printf(" %.2f/%.2f", wallRatio[size_t(run)], cpuRatio[size_t(run)]);
    std::printf(")\n");
    if (breakdown.size() == 3)
        std::printf("%-40s %10.1f ms CPU drawing, %.1f ms page breaks (content compressed and written), "
                    "%.1f ms end (font subsets, file)\n",
                    "where a PDF's time goes", breakdown[0], breakdown[1], breakdown[2]);
    std::printf("%-40s %10.1f MB\n", "PDF file size", QFileInfo(pdf).size() / 1048576.0);
    std::printf("preview painted %d pages of %d\n", previewPages, doc->pageCount());
    if (bareRows != doc->rows().rowCount()) std::printf("row counts differ: bare %d\n", bareRows);
    if (!pdfOk) std::printf("the PDF could not be written\n");
    const double preview = median(previewMs), peak = median(previewPeak), ratio = median(wallRatio);
    std::printf("\ngoal at %d stamps: preview on screen under 1 s: %s (%.0f ms)\n", rows, met(preview < 1000), preview);
    std::printf("goal at %d stamps: the preview's peak memory under 200 MB: %s (%.0f MB)\n", rows, met(peak < 200),
                peak);
    std::printf("goal at %d stamps: PDF within 1.5x of painting: %s (%.2fx wall, %.2fx CPU)\n", rows,
                met(pdfOk && ratio <= 1.5), ratio, median(cpuRatio));
    std::printf("(layout %s; prepare is %.2fx the bare query)\n",
                layout.pageCount() == doc->pageCount() ? "agrees" : "DIFFERS", bareMs > 0 ? prepareMs / bareMs : 0);
    Msg::setService(nullptr);
    return 0;
}
