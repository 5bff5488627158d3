// The stamp list print-out of a large catalogue: preparing it (the navigator's list query and the
// page layout), the preview showing its first page, drawing every page, and writing every page to
// PDF, against the bare query; with the page count and the process's peak memory.
//
//   bench_print [--rows N] [--schema DIR] [--pdf FILE]
//
// A data file is built from the schema scripts with N generated stamps (100,000 by default), each
// with its price in the current set. The print-out is prepared as the stamp window's 邮品资料 tool
// prepares it for the all-stamps node, ordered by stamp code. "Bare query" runs the same bound
// query through the database layer into a recordset and nothing else. "Painting" draws every page
// into one reused screen-sized image; "PDF" draws the same pages into a PDF file. The figures
// before this engine (Qt's own preview, which records every page before it opens) are printed
// beside ours. Run it with QT_QPA_PLATFORM=offscreen where there is no display.
#include "app/print/reportpainter.h"
#include "app/print/reportpreview.h"
#include "bench/benchsupport.h"
#include "app/core/clsappinfo.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "stamps/modquotation.h"
#include "stamps/rptstamplist.h"
#include "stamps/stampquery.h"

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // KiB on Linux
}

const char* met(bool ok) {
    return ok ? "met" : "NOT met";
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 100000;
    QString schemaArg, pdfArg;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) rows = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
        if (args[i] == QLatin1String("--pdf")) pdfArg = args[i + 1];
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
    conn.execute(QStringLiteral("ANALYZE"));
    gAppInfo().UserId = QStringLiteral("Quorvel");
    modXArrayDB::loadColumnSettings();
    std::printf("data file: %d generated stamps, built in %.0f ms; peak memory so far %.0f MB\n", rows,
                t.nsecsElapsed() / 1e6, peakMb());

    // The stamp window's list query for the all-stamps node, in stamp-code order.
    StampListQuery query;
    query.Init(StampQuery::kFunctionStamp);
    StampQuery::classNodeCondition(StampQuery::Mode::Stamp, QStringLiteral("A_all"), QString(),
                                   query.QuerySqlWhereOption);
    const SqlText sql = query.QuerySql(StampQuery::orderByClause(QStringLiteral("stamp_code"), 0));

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

    // The preview from the tool click to its first page on the screen.
    double previewMs = 0;
    QList<int> firstPainted;
    {
        t.restart();
        std::shared_ptr<report::Document> shownDoc = rptStampList::Init(sql);
        report::PreviewDialog dlg(shownDoc);
        dlg.show();
        while (dlg.view()->lastPainted().isEmpty() && t.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        previewMs = t.nsecsElapsed() / 1e6;
        firstPainted = dlg.view()->lastPainted();
    }
    const double peakAfterPreview = peakMb();

    // Every page drawn, once into an image and once into a PDF.
    t.restart();
    {
        QImage page(1123, 794, QImage::Format_RGB32);
        const report::PagePainter painter(*doc);
        for (int p = 0; p < doc->pageCount(); ++p) {
            page.fill(Qt::white);
            QPainter qp(&page);
            qp.setRenderHint(QPainter::Antialiasing);
            report::PagePainter::scaleToTwips(qp, 96, 96);
            painter.paint(qp, p);
        }
    }
    const double paintMs = t.nsecsElapsed() / 1e6;
    const QString pdf = pdfArg.isEmpty() ? dir.filePath(QStringLiteral("stamplist.pdf")) : pdfArg;
    t.restart();
    const bool pdfOk = report::writePdf(*doc, pdf);
    const double pdfMs = t.nsecsElapsed() / 1e6;
    const double peak = peakMb();

    std::printf("\n%-38s %14s %22s\n", "", "this engine", "before (Qt's preview)");
    std::printf("%-38s %14d %22s\n", "rows", doc->rows().rowCount(), "100,000");
    std::printf("%-38s %14d %22s\n", "pages", doc->pageCount(), "2,858");
    std::printf("%-38s %11.1f ms %22s\n", "bare query (database layer)", bareMs, "");
    std::printf("%-38s %11.3f ms %22s\n", "layout of all pages (arithmetic)", layoutMs, "");
    std::printf("%-38s %11.1f ms %22s\n", "prepare: query + layout + texts", prepareMs, "");
    std::printf("%-38s %11.1f ms %22s\n", "preview: first page on screen", previewMs, "11,300 ms");
    std::printf("%-38s %11.1f ms %22s\n", "painting all pages (96 dpi image)", paintMs, "");
    std::printf("%-38s %11.1f ms %22s\n", "PDF of all pages", pdfMs, "13,000 ms");
    std::printf("%-38s %11.1f MB %22s\n", "PDF file size", QFileInfo(pdf).size() / 1048576.0, "");
    std::printf("%-38s %11.0f MB %22s\n", "peak memory after the preview", peakAfterPreview, "325 MB");
    std::printf("%-38s %11.0f MB %22s\n", "peak memory of the whole run", peak, "");
    std::printf("preview painted pages:");
    for (int p : firstPainted)
        std::printf(" %d", p + 1);
    std::printf(" of %d\n", doc->pageCount());
    if (bareRows != doc->rows().rowCount()) std::printf("row counts differ: bare %d\n", bareRows);
    if (!pdfOk) std::printf("the PDF could not be written\n");
    std::printf("\ngoal: preview on screen under 1 s: %s (%.0f ms)\n", met(previewMs < 1000), previewMs);
    std::printf("goal: peak memory under 200 MB: %s (%.0f MB)\n", met(peak < 200), peak);
    std::printf("goal: PDF within 1.5x of painting: %s (%.2fx)\n", met(pdfOk && pdfMs <= 1.5 * paintMs),
                paintMs > 0 ? pdfMs / paintMs : 0);
    std::printf("(layout %s; prepare is %.2fx the bare query)\n",
                layout.pageCount() == doc->pageCount() ? "agrees" : "DIFFERS",
                bareMs > 0 ? prepareMs / bareMs : 0);
    Msg::setService(nullptr);
    return 0;
}
