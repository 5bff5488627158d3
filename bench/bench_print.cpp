// The stamp list print-out of a large catalogue: the preview as the user gets it from the stamp
// window, preparing it against the bare query, drawing every page, and writing every page to PDF;
// with the page count, the preview's peak memory and the verdicts for each size side by side.
//
//   bench_print [--stamps N[,N...]] [--runs N] [--schema DIR] [--pdf FILE] [--names plain|wrap|long]
//                                                                          (100000,300000 by default)
//   bench_print --holdings-file FILE    (我的收藏报表 and 我的散票报表 over FILE, see holdingsRun)
//
// A data file is built from the schema scripts with N generated stamps, each with its price in
// the current set, named as --names says (benchsupport.h: plain names fit one line; "wrap" names
// are as collectors type them and many wrap; "long" adds some of up to 10,000 characters). "Bare query" runs the stamp
// window's all-stamps list query (stamp code order) through the database layer into a recordset and nothing else. The
// preview runs in a process of its own (this program started again on the same data file), so its peak memory is the
// preview's: a stamp window lists every stamp, and its 打印预览 tool is clicked; timed is the
// click to the first page painted and the longest the event loop did not turn meanwhile, the
// first time in the process (cold), again (warm), and clicked while the list still reads its
// rows. "Painting" draws every page into one reused screen-sized image on one thread, the bound;
// "PDF" writes the same pages into a PDF file as 导出PDF does (one file, on a worker thread, while
// this thread turns its event loop as the progress window does: the longest it did not turn is
// the window's longest freeze, the font embedding at the end included); the two alternate, runs
// times each, with the process's memory just before and after each PDF (painting's own caches
// stay out of it) and the page faults a PDF takes, and a breakdown shows where the time of a PDF
// goes beyond drawing. Wall and CPU time are printed side by side with the
// machine's load. Run it with QT_QPA_PLATFORM=offscreen where there is no display.
#include "app/core/clsappinfo.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/print/reportpainter.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "bench/benchclock.h"
#include "bench/benchsupport.h"
#include "bench/benchturns.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/stampquery.h"
#include "stamps/frmstamp.h"
#include "stamps/rptstamplist.h"
#include "stamps/rptstampmylist.h"
#include "stamps/stamplisttab.h"
#include "stamps/stampnavigator.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/resource.h>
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

// The stamp window's list query for a node of its class tree (all stamps by default), in stamp-code order.
SqlText stampListQuery(const QString& node = QStringLiteral("A_all")) {
    StampListQuery query;
    query.Init(StampQuery::kFunctionStamp);
    StampQuery::classNodeCondition(StampQuery::Mode::Stamp, node, QString(), query.QuerySqlWhereOption);
    return query.QuerySql(StampQuery::orderByClause(QStringLiteral("stamp_code"), 0));
}

void openAsTheProgram() {
    modQuotation::getCurrQuotation(modCommonDB::gConn());
    gAppInfo().UserId = QStringLiteral("Quorvel");
    modXArrayDB::loadColumnSettings();
}

struct PreviewRun {
    double ms = -1;      // from the tool's click to the first page painted
    double frozen = -1;  // the longest the event loop did not turn meanwhile
    double turnCpu = -1; // the most CPU time of the window's thread in one turn meanwhile
    int painted = 0;
};

// The user's path: the print preview tool of a stamp window whose list shows every stamp. The
// preview is modal, so its first painted page is watched from a timer; then it is closed.
PreviewRun timePreview(frmStamp& window) {
    PreviewRun run;
    QElapsedTimer t;
    Heartbeat beat;
    TurnCpu turns;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
        if (!dlg && t.elapsed() > 60000) watch.stop();
        if (!dlg || dlg->view()->lastPainted().isEmpty()) return;
        run.ms = t.nsecsElapsed() / 1e6;
        run.frozen = beat.stop();
        run.turnCpu = turns.stop();
        run.painted = int(dlg->view()->lastPainted().size());
        watch.stop();
        dlg->reject();
    });
    beat.start();
    turns.start();
    watch.start();
    t.start();
    emit window.abMain()->toolClick(QStringLiteral("miFilePrintPreview"));
    return run;
}

// The child: opens the data file and a stamp window listing every stamp, then times the preview
// three times: the first in the process (cold: fonts, character widths), again (warm), and with
// the list's rows not read to the end (the list reads on; the print-out takes its rows as they
// come). Prints "preview" and,
// for each, milliseconds, longest freeze and pages painted, then the peak MB and the MB before.
// The peak is the process's highest size from just before the first preview on.
int previewChild(const QString& path, const QString& node) {
    if (!modCommonDB::ConnectionOpen(modCommonDB::gConn(), path, db::currentFormatPassword())) return 2;
    openAsTheProgram();
    modClass::loadClassArrays(modCommonDB::gConn());
    frmStamp window;
    window.resize(1280, 900);
    window.show();
    StampNavigator* nav = window.mixNav;
    auto clickNode = [&](const QString& key) {
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, key));
    };
    auto waitLoaded = [&] {
        QElapsedTimer guard;
        guard.start();
        while (window.mixList->isLoading() && guard.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
    };
    clickNode(node);
    waitLoaded();
    if (!resetPeak()) std::fprintf(stderr, "the peak cannot be reset here; it includes the start\n");
    const double before = statusMb("VmRSS");
    const PreviewRun cold = timePreview(window);
    const PreviewRun warm = timePreview(window);
    const double peak = statusMb("VmHWM");
    // The tool clicked while the list still reads (it has shown its first screen): the print-out
    // waits for the list's rows, measuring those read so far.
    clickNode(QStringLiteral("T_0"));
    waitLoaded();
    clickNode(node);
    const bool reading = window.mixList->isLoading();
    const PreviewRun query = timePreview(window);
    if (!reading) std::fprintf(stderr, "the list had read every row before the third preview\n");
    std::printf("preview %.1f %.1f %d %.1f %.1f %d %.1f %.1f %d %.1f %.1f %.1f %.1f %.1f\n", cold.ms, cold.frozen,
                cold.painted, warm.ms, warm.frozen, warm.painted, query.ms, query.frozen, query.painted, peak, before,
                cold.turnCpu, warm.turnCpu, query.turnCpu);
    return 0;
}

// 我的收藏报表 and 我的散票报表 over a data file already made (bench_stamplist --make-file): each
// opened as its menu item does, twice (cold, warm); timed are the click to the preview's first
// page painted and to every page laid out (打印 offered), the longest the event loop did not turn
// and the most CPU time of the window's thread in one turn meanwhile, and the pages.
int holdingsRun(const QString& path) {
    if (!modCommonDB::ConnectionOpen(modCommonDB::gConn(), path, db::currentFormatPassword())) return 2;
    openAsTheProgram();
    QWidget parent;
    parent.resize(1280, 900);
    parent.show();
    QApplication::processEvents();
    std::printf("holdings print-outs over %s (load %s)\n", qPrintable(path), qPrintable(loadAverage()));
    for (const auto kind : {rptStampMyList::Holdings::Collection, rptStampMyList::Holdings::Scattered}) {
        for (int run = 0; run < 2; ++run) {
            double first = -1, all = -1, firstTurn = -1, frozen = -1, turn = -1;
            int pages = 0;
            QElapsedTimer t;
            Heartbeat beat;
            TurnCpu turns;
            QTimer watch;
            watch.setInterval(1);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* dlg = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
                if (!dlg) {
                    if (t.elapsed() > 120000) watch.stop();
                    return;
                }
                if (first < 0 && !dlg->view()->lastPainted().isEmpty()) {
                    first = t.nsecsElapsed() / 1e6;
                    firstTurn = turns.stop();
                    turns.start();
                }
                QAction* print = dlg->toolBar()->findChild<QAction*>(QStringLiteral("actPrint"));
                if (first < 0 || !print || !print->isEnabled()) return;
                all = t.nsecsElapsed() / 1e6;
                frozen = beat.stop();
                turn = std::max(firstTurn, turns.stop());
                pages = dlg->findChild<QSpinBox*>(QStringLiteral("pageBox"))->maximum();
                watch.stop();
                dlg->reject();
            });
            beat.start();
            turns.start();
            watch.start();
            t.start();
            rptStampMyList::showHoldings(kind, &parent);
            std::printf("%s %s: first page painted %.0f ms (the window's longest turn until then %.1f ms CPU), every "
                        "page laid out %.0f ms (%d pages); longest freeze %.1f ms, longest turn %.1f ms CPU\n",
                        kind == rptStampMyList::Holdings::Collection ? "我的收藏报表" : "我的散票报表",
                        run == 0 ? "cold" : "warm", first, firstTurn, all, pages, frozen, turn);
            std::fflush(stdout);
        }
    }
    return 0;
}

// Rows taller than the detail band, told from the pages: a row followed on its page by one more
// than a band's height below, or printed in pieces. A row last on its page is not told.
int grownRows(const report::Document& doc) {
    const int band = doc.definition().detail.height;
    int grown = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const QList<report::PlacedBand> bands = doc.layout().page(p);
        for (int i = 0; i < bands.size(); ++i) {
            const report::PlacedBand& b = bands[i];
            if (b.kind != report::BandKind::Detail || b.offset > 0) continue;
            const bool next = i + 1 < bands.size() && bands[i + 1].kind == report::BandKind::Detail;
            if (b.height >= 0 || (next && bands[i + 1].top - b.top > band)) ++grown;
        }
    }
    return grown;
}

struct Timed {
    double wall = 0, cpu = 0;
    long faults = 0; // minor page faults of the process meanwhile (memory taken from the system anew)
};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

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

// Writes every page into a PDF as 导出PDF does, its progress turning the event loop a few times a
// second as the progress window does; frozen is the longest the loop did not turn meanwhile.
Timed writePdfAsExported(const report::Document& doc, const QString& path, bool* ok, double* frozen) {
    Heartbeat beat;
    QElapsedTimer sinceTurned;
    beat.start();
    sinceTurned.start();
    WallCpuTimer clock;
    const long faults = minorFaults();
    *ok = report::writePdf(doc, path, [&](int done, int total) {
        if (sinceTurned.elapsed() >= 30 || done == total) {
            QApplication::processEvents();
            sinceTurned.restart();
        }
        return true;
    });
    const Timed t{clock.wallMs(), clock.cpuMs(), minorFaults() - faults};
    *frozen = beat.stop();
    return t;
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

// The verdicts of one size, for the lines side by side at the end.
struct Verdicts {
    int stamps = 0;
    std::vector<double> cold, warm, query;                   // first page on screen, ms
    std::vector<double> coldFrozen, warmFrozen, queryFrozen; // longest freeze, ms
    std::vector<double> coldTurn, warmTurn, queryTurn;       // most CPU of the window's thread in one turn, ms
    double peak = 0, pdfWall = 0, pdfCpu = 0, pdfFrozen = -1, memoryBefore = 0, memoryAfter = 0;
    bool ok = false;
    std::vector<std::string> longNameGoals; // --names long: one name of up to 1,000,000 characters
};

bool previewMet(const std::vector<double>& ms, const std::vector<double>& frozen) {
    return !ms.empty() && median(ms) >= 0 && median(ms) < 1000 &&
           *std::max_element(frozen.begin(), frozen.end()) <= 100;
}

void printRuns(const char* what, const std::vector<double>& ms, const std::vector<double>& frozen,
               const std::vector<double>& turn) {
    std::printf("%-40s %10.1f ms   longest freeze %6.1f ms, longest turn %6.1f ms CPU   (each run:", what, median(ms),
                *std::max_element(frozen.begin(), frozen.end()), *std::max_element(turn.begin(), turn.end()));
    for (size_t i = 0; i < ms.size(); ++i)
        std::printf(" %.0f/%.0f/%.0f", ms[i], frozen[i], turn[i]);
    std::printf(")\n");
}

// One stamp's name made 100,000, 300,000 and 1,000,000 characters long (a paste puts no limit on
// it), and the stamp list print-out of its class (a thousand stamps or more): prepared, every page
// painted, the PDF written as 导出PDF writes it, and with the longest name the preview opened on
// that class in a stamp window of its own process. The time should grow with the name's length, not
// with its length times its pages. Prints the figures; answers the goal lines.
std::vector<std::string> longNameRuns(db::Connection& conn, int stamps, const QString& path, const QString& schemaArg,
                                      const QTemporaryDir& dir) {
    const qint64 stampId = 200001 + 1;
    const QString node = QStringLiteral("G_%1").arg(kFirstClass + 1);
    const SqlText sql = stampListQuery(node);
    const QString before =
        conn.scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=?"), {stampId}).toString();
    struct Run {
        int length = 0, pages = 0;
        double prepare = 0, paint = 0, pdf = 0, pdfFrozen = 0;
    };
    std::vector<Run> done;
    for (const int length : {100000, 300000, 1000000}) {
        QString name;
        name.reserve(length);
        for (int i = 0; name.size() < length; ++i)
            name += benchStampName(i, BenchNames::Wrap);
        name.truncate(length);
        conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name=? WHERE stamp_id=?"), {name, stampId});
        Run r;
        r.length = length;
        WallCpuTimer clock;
        std::shared_ptr<report::Document> doc = rptStampList::Init(sql);
        if (!doc) return {"goal: a name of 1,000,000 characters: NOT measured (no print-out)"};
        doc->prepareAll();
        r.prepare = clock.wallMs();
        r.pages = doc->pageCount();
        r.paint = paintAll(*doc).wall;
        bool ok = false;
        r.pdf = writePdfAsExported(*doc, dir.filePath(QStringLiteral("longname.pdf")), &ok, &r.pdfFrozen).wall;
        if (!ok) r.pdf = -1;
        std::printf("a name of %7d characters in a list of %d stamps: %5d pages; prepare %8.1f ms, painting all pages "
                    "%8.1f ms, PDF %8.1f ms (the window's longest freeze %.0f ms)\n",
                    length, doc->rows().rowCount(), r.pages, r.prepare, r.paint, r.pdf, r.pdfFrozen);
        done.push_back(r);
    }
    // The preview of that class, in a process of its own, with the longest name.
    double previewMs = -1, previewFrozen = -1, previewTurn = -1;
    {
        QProcess child;
        child.start(QApplication::applicationFilePath(),
                    {QStringLiteral("--preview-child"), path, QStringLiteral("--node"), node,
                     QStringLiteral("--schema"), findSchemaDir(schemaArg)});
        if (child.waitForFinished(600000) && child.exitCode() == 0) {
            const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
            if (f.size() == 15 && f[0] == "preview") {
                previewMs = f[1].toDouble();
                previewFrozen = std::max({f[2].toDouble(), f[5].toDouble(), f[8].toDouble()});
                previewTurn = std::max({f[12].toDouble(), f[13].toDouble(), f[14].toDouble()});
            }
        }
    }
    std::printf("the preview of that list with the name of 1,000,000 characters: first page %.0f ms (cold), longest "
                "freeze %.0f ms, longest turn %.0f ms CPU of the window's thread (cold, warm, list still reading)\n",
                previewMs, previewFrozen, previewTurn);
    conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name=? WHERE stamp_id=?"), {before, stampId});

    // Time per character at 1,000,000 against at 100,000: about 1 when it grows with the length.
    const Run& small = done.front();
    const Run& large = done.back();
    auto per = [](double ms, int length) { return ms / length * 100000; };
    const double paintRatio = per(large.paint, large.length) / std::max(0.001, per(small.paint, small.length));
    const double pdfRatio = per(large.pdf, large.length) / std::max(0.001, per(small.pdf, small.length));
    std::vector<std::string> goals;
    char line[512];
    std::snprintf(line, sizeof line,
                  "goal at %d stamps (names long): a name of 1,000,000 characters prints in time proportional to its "
                  "length (per character within 1.5x of a name of 100,000): %s (%d pages; painting %.1f s, %.2fx; PDF "
                  "%.1f s, %.2fx per character)",
                  stamps, met(paintRatio <= 1.5 && pdfRatio <= 1.5 && large.pdf >= 0), large.pages, large.paint / 1000,
                  paintRatio, large.pdf / 1000, pdfRatio);
    goals.emplace_back(line);
    std::snprintf(line, sizeof line,
                  "goal at %d stamps (names long): the preview with a name of 1,000,000 characters, no turn over 100 "
                  "ms of the window thread's CPU: %s (longest %.0f ms; first page %.0f ms)",
                  stamps, met(previewTurn >= 0 && previewTurn <= 100), previewTurn, previewMs);
    goals.emplace_back(line);
    return goals;
}

Verdicts runSize(int rows, int runs, const QString& schemaArg, const QString& pdfArg, BenchNames names) {
    Verdicts v;
    v.stamps = rows;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    QElapsedTimer t;
    t.start();
    if (!buildAndOpenDataFile(schemaArg, path)) return v;
    db::Connection& conn = modCommonDB::gConn();
    modQuotation::getCurrQuotation(conn);
    fillStamps(conn, rows, currentQuotation().id(), names);
    conn.execute(QStringLiteral("ANALYZE"));
    openAsTheProgram();
    std::printf("\ndata file: %d generated stamps (%s), built in %.0f ms (load %s)\n", rows, namesLabel(names),
                t.nsecsElapsed() / 1e6, qPrintable(loadAverage()));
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
    // The print-out reading its own rows (as when the list has not read them all) and laid out.
    t.restart();
    std::shared_ptr<report::Document> doc = rptStampList::Init(sql);
    if (!doc) return v;
    doc->prepareAll();
    const double prepareMs = t.nsecsElapsed() / 1e6;
    // The same from rows already read, as the stamp window's list hands them over.
    auto listed = conn.openQuery(sql.text, sql.params);
    listed->fetchAll();
    t.restart();
    std::shared_ptr<report::Document> fromList = rptStampList::Init(sql, QDate::currentDate(), listed);
    if (!fromList) return v;
    fromList->prepareAll();
    const double fromListMs = t.nsecsElapsed() / 1e6;
    t.restart();
    const report::Layout layout(doc->definition(), doc->rows().rowCount());
    const double layoutMs = t.nsecsElapsed() / 1e6;
    listed.reset();
    fromList.reset();

    // The preview from the tool click to its first page on the screen, each run in a new process.
    std::vector<double> previewPeak, previewGrowth;
    int previewPages = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.start(QApplication::applicationFilePath(),
                    {QStringLiteral("--preview-child"), path, QStringLiteral("--schema"), findSchemaDir(schemaArg)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the preview process failed: %s\n", child.readAllStandardError().constData());
            return v;
        }
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (f.size() != 15 || f[0] != "preview") {
            std::fprintf(stderr, "the preview process answered nothing usable\n");
            return v;
        }
        v.cold.push_back(f[1].toDouble());
        v.coldFrozen.push_back(f[2].toDouble());
        v.warm.push_back(f[4].toDouble());
        v.warmFrozen.push_back(f[5].toDouble());
        v.query.push_back(f[7].toDouble());
        v.queryFrozen.push_back(f[8].toDouble());
        previewPages = f[3].toInt();
        previewPeak.push_back(f[10].toDouble());
        previewGrowth.push_back(f[10].toDouble() - f[11].toDouble());
        v.coldTurn.push_back(f[12].toDouble());
        v.warmTurn.push_back(f[13].toDouble());
        v.queryTurn.push_back(f[14].toDouble());
    }

    // Every page drawn into an image and written into a PDF, alternately.
    const QString pdf = pdfArg.isEmpty() ? dir.filePath(QStringLiteral("stamplist.pdf")) : pdfArg;
    std::vector<Timed> paints, pdfs;
    std::vector<double> pdfFrozen, pdfMemory, pdfMemoryBefore;
    bool pdfOk = true;
    const double beforePainting = statusMb("VmRSS");
    for (int run = 0; run < runs; ++run) {
        paints.push_back(paintAll(*doc));
        // Just before each PDF, so that what painting keeps (the screen painter's glyph caches) is
        // not counted as the export's.
        pdfMemoryBefore.push_back(statusMb("VmRSS"));
        bool ok = false;
        double frozen = 0;
        pdfs.push_back(writePdfAsExported(*doc, pdf, &ok, &frozen));
        pdfOk = ok && pdfOk;
        pdfFrozen.push_back(frozen);
        pdfMemory.push_back(statusMb("VmRSS"));
    }
    v.memoryBefore = pdfMemoryBefore.empty() ? 0 : pdfMemoryBefore.front();
    v.memoryAfter = pdfMemory.empty() ? 0 : pdfMemory.back();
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
    std::printf("%-40s %10.1f ms   (%.2fx the bare query)\n", "prepare: own query + measuring + layout", prepareMs,
                bareMs > 0 ? prepareMs / bareMs : 0);
    std::printf("%-40s %10.1f ms   (%.2fx the bare query)\n", "prepare: the list's rows, measuring, layout", fromListMs,
                bareMs > 0 ? fromListMs / bareMs : 0);
    printRuns("preview, list read: cold (first)", v.cold, v.coldFrozen, v.coldTurn);
    printRuns("preview, list read: warm (again)", v.warm, v.warmFrozen, v.warmTurn);
    printRuns("preview, list still reading", v.query, v.queryFrozen, v.queryTurn);
    v.peak = median(previewPeak);
    std::printf("%-40s %10.0f MB   (%.0f MB over the process just before it)\n", "preview: peak memory of its process",
                v.peak, median(previewGrowth));
    std::printf("%-40s %10.1f ms wall %10.1f ms CPU   (each run's wall:", "painting all pages (96 dpi image)",
                median(paintWall), median(paintCpu));
    for (double w : paintWall)
        std::printf(" %.0f", w);
    std::printf(")\n");
    std::printf(
        "%-40s %10.1f ms wall %10.1f ms CPU   (one file on a worker thread; CPU of all threads; each run's wall:",
        "PDF of all pages", median(pdfWall), median(pdfCpu));
    for (double w : pdfWall)
        std::printf(" %.0f", w);
    std::printf(")\n");
    std::printf("%-40s %10.2f    wall %10.2f    CPU   (each run:", "PDF / painting", median(wallRatio),
                median(cpuRatio));
    for (int run = 0; run < runs; ++run)
        std::printf(" %.2f/%.2f", wallRatio[size_t(run)], cpuRatio[size_t(run)]);
    std::printf(")\n");
    std::printf("%-40s %10ld      (each run:", "PDF: minor page faults of the process", pdfs[size_t(runs / 2)].faults);
    for (const Timed& pdfRun : pdfs)
        std::printf(" %ld", pdfRun.faults);
    std::printf(")\n");
    std::printf("%-40s %10.1f ms   (each run:", "PDF: longest the window did not answer", median(pdfFrozen));
    for (double f : pdfFrozen)
        std::printf(" %.0f", f);
    std::printf(")\n");
    std::printf("%-40s %10.0f MB before the first painting; before and after each PDF:", "memory of this process",
                beforePainting);
    for (size_t run = 0; run < pdfMemory.size(); ++run)
        std::printf(" %.0f/%.0f", pdfMemoryBefore[run], pdfMemory[run]);
    std::printf(" MB\n");
    if (breakdown.size() == 3)
        std::printf("%-40s %10.1f ms CPU drawing, %.1f ms page breaks (content compressed and written), "
                    "%.1f ms end (font subsets, file)\n",
                    "where a PDF's time goes (one part)", breakdown[0], breakdown[1], breakdown[2]);
    std::printf("%-40s %10.1f MB\n", "PDF file size", QFileInfo(pdf).size() / 1048576.0);
    std::printf("preview painted %d pages of %d\n", previewPages, doc->pageCount());
    if (bareRows != doc->rows().rowCount()) std::printf("row counts differ: bare %d\n", bareRows);
    if (!pdfOk) std::printf("the PDF could not be written\n");
    // Names that wrap make their rows taller, so the pages are more than the arithmetic gives;
    // only a difference without a taller row is a fault.
    const int grown = grownRows(*doc);
    if (layout.pageCount() != doc->pageCount() && grown == 0)
        std::printf("the layout without measuring DIFFERS\n");
    else if (grown > 0)
        std::printf("%-40s %10d   (%d pages without them)\n", "rows grown for texts that wrap", grown,
                    layout.pageCount());
    v.pdfWall = pdfOk ? median(wallRatio) : -1;
    v.pdfCpu = pdfOk ? median(cpuRatio) : -1;
    v.pdfFrozen = *std::max_element(pdfFrozen.begin(), pdfFrozen.end());
    if (names == BenchNames::Long) v.longNameGoals = longNameRuns(conn, rows, path, schemaArg, dir);
    v.ok = true;
    modCommonDB::ConnectionClose(conn);
    return v;
}

void printVerdicts(const Verdicts& v, BenchNames names) {
    if (!v.ok) {
        std::printf("goal at %d stamps (%s): NOT measured (the run failed)\n", v.stamps, namesLabel(names));
        return;
    }
    const std::string at = std::to_string(v.stamps) + " stamps (" + namesLabel(names) + ")";
    const auto worst = [](const std::vector<double>& f) { return *std::max_element(f.begin(), f.end()); };
    std::printf("goal at %s: preview's first page under 1 s, never frozen over 100 ms, cold: %s (%.0f ms, "
                "longest freeze %.0f ms)\n",
                at.c_str(), met(previewMet(v.cold, v.coldFrozen)), median(v.cold), worst(v.coldFrozen));
    std::printf("goal at %s: preview's first page under 1 s, never frozen over 100 ms, warm: %s (%.0f ms, "
                "longest freeze %.0f ms)\n",
                at.c_str(), met(previewMet(v.warm, v.warmFrozen)), median(v.warm), worst(v.warmFrozen));
    std::printf("goal at %s: preview's first page under 1 s, never frozen over 100 ms, list still reading: "
                "%s (%.0f ms, longest freeze %.0f ms)\n",
                at.c_str(), met(previewMet(v.query, v.queryFrozen)), median(v.query), worst(v.queryFrozen));
    const double turn = std::max({worst(v.coldTurn), worst(v.warmTurn), worst(v.queryTurn)});
    std::printf("goal at %s: no turn of the preview's window thread over 100 ms of its CPU, cold, warm and list still "
                "reading: %s (longest %.0f ms)\n",
                at.c_str(), met(turn <= 100), turn);
    std::printf("goal at %s: the preview's peak memory under 200 MB: %s (%.0f MB)\n", at.c_str(), met(v.peak < 200),
                v.peak);
    std::printf("goal at %s: PDF within 1.5x of painting: %s (%.2fx wall, %.2fx CPU)\n", at.c_str(),
                met(v.pdfWall >= 0 && v.pdfWall <= 1.5), v.pdfWall, v.pdfCpu);
    std::printf("goal at %s: the window answers within 100 ms throughout a PDF's writing, its end included: %s "
                "(longest %.0f ms)\n",
                at.c_str(), met(v.pdfFrozen >= 0 && v.pdfFrozen <= 100), v.pdfFrozen);
    // A few MB come and go with the fonts' caches and the allocator's own bookkeeping.
    std::printf("goal at %s: memory after the PDFs back to what it was before the first (within 10 MB): %s (%.0f MB "
                "before, %.0f MB after)\n",
                at.c_str(), met(v.memoryAfter <= v.memoryBefore + 10), v.memoryBefore, v.memoryAfter);
    for (const std::string& goal : v.longNameGoals)
        std::printf("%s\n", goal.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes = {100000, 300000};
    int runs = 3;
    QString schemaArg, pdfArg, childOf, holdingsFile, node = QStringLiteral("A_all");
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") || args[i] == QLatin1String("--stamps")) {
            sizes.clear();
            for (const QString& n : args[i + 1].split(QLatin1Char(',')))
                sizes.push_back(std::max(1, n.toInt()));
        }
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
        if (args[i] == QLatin1String("--pdf")) pdfArg = args[i + 1];
        if (args[i] == QLatin1String("--preview-child")) childOf = args[i + 1];
        if (args[i] == QLatin1String("--node")) node = args[i + 1];
        if (args[i] == QLatin1String("--holdings-file")) holdingsFile = args[i + 1];
    }
    PrintedMessages messages;
    Msg::setService(&messages);
    if (!childOf.isEmpty()) return previewChild(childOf, node);
    if (!holdingsFile.isEmpty()) return holdingsRun(holdingsFile);

    const BenchNames names = readNamesOption();
    std::vector<Verdicts> all;
    for (int rows : sizes)
        all.push_back(runSize(rows, runs, schemaArg, pdfArg, names));
    std::printf("\nverdicts side by side (load %s)\n", qPrintable(loadAverage()));
    for (const Verdicts& v : all)
        printVerdicts(v, names);
    Msg::setService(nullptr);
    return 0;
}
