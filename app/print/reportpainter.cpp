#include "app/print/reportpainter.h"

#include "app/core/twips.h"
#include "app/print/pdfmerge.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace report {

namespace {

// A rule of one pixel on the screen, thin on paper.
constexpr double kRuleWidth = 15;

} // namespace

QPageLayout pageLayoutOf(const Definition& def, bool margins) {
    const bool landscape = def.paperWidth > def.paperHeight;
    const double shortSide = std::min(def.paperWidth, def.paperHeight) / double(twips::kPerPoint);
    const double longSide = std::max(def.paperWidth, def.paperHeight) / double(twips::kPerPoint);
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const double k = twips::kPerPoint;
    const QMarginsF m =
        margins ? QMarginsF(def.marginLeft / k, def.marginTop / k, def.marginRight / k, def.marginBottom / k)
                : QMarginsF(0, 0, 0, 0);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, m, QPageLayout::Point);
}

PageSetup pageSetupOf(const QPageLayout& layout) {
    // Millimetres, not points: a page size's points are rounded, A4's 842 would make 16840 twips.
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    auto tw = [](double mm) { return int(std::lround(mm * twips::kPerInch / 25.4)); };
    return {tw(paper.width()), tw(paper.height()), tw(m.left()), tw(m.top()), tw(m.right()), tw(m.bottom())};
}

PagePainter::PagePainter(const Document& doc) : m_doc(doc), m_fitter(doc.fitter()) {}

PagePainter::PagePainter(const Document& doc, OwnFitter)
    : m_doc(doc), m_ownFitter(std::make_unique<TextFitter>(doc.definition().fontFamily)), m_fitter(*m_ownFitter) {}

void PagePainter::scaleToTwips(QPainter& p, double dpiX, double dpiY) {
    p.scale(twips::toDots(1, dpiX), twips::toDots(1, dpiY));
}

void PagePainter::paint(QPainter& p, int page) const {
    const Definition& def = m_doc.definition();
    p.setPen(QPen(Qt::black, kRuleWidth));
    for (const PlacedBand& placed : m_doc.layout().page(page)) {
        const Band& band = def.band(placed.kind);
        for (const Rule& r : band.rules) {
            const double y = placed.top + r.top;
            p.drawLine(QLineF(def.marginLeft + r.left, y, def.marginLeft + r.left + r.width, y));
        }
        for (const Control& c : band.controls)
            paintControl(p, c, placed, page);
    }
}

void PagePainter::paintControl(QPainter& p, const Control& c, const PlacedBand& band, int page) const {
    const QString text = m_doc.text(c, band.row, page);
    if (text.isEmpty()) return;
    const FittedText fitted = m_doc.fit(c, text, band.kind, m_fitter);
    const QFontMetricsF& metrics = m_fitter.metrics(fitted.points, c.bold);
    p.setFont(m_fitter.font(fitted.points, c.bold));
    const TextBox box = textBox(c);
    const double left = m_doc.definition().marginLeft + box.left;
    // Lines in the middle of the box; a text of more lines than the box holds starts at its top
    // and runs down the row, which the layout made tall enough.
    double baseline = band.top + c.top + std::max(0.0, (c.height - fitted.height()) / 2) + metrics.ascent();
    for (const QString& line : fitted.lines) {
        // Placed by hand rather than through the rectangle form of drawText, which lays every
        // text out as a paragraph: on thousands of pages that doubles the time.
        double x = left;
        if (c.align != Align::Left) {
            const double advance =
                fitted.lines.size() == 1 && fitted.advance >= 0 ? fitted.advance : metrics.horizontalAdvance(line);
            x = c.align == Align::Right ? left + box.width - advance : left + (box.width - advance) / 2;
        }
        p.drawText(QPointF(x, baseline), line);
        baseline += fitted.lineHeight;
    }
}

bool printDocument(const Document& doc, QPrinter& printer, int fromPage, int toPage, const PageProgress& progress) {
    const int pages = doc.pageCount();
    const int first = std::max(1, fromPage) - 1;
    const int last = (toPage > 0 ? std::min(toPage, pages) : pages) - 1;
    if (first > last) return false;
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc.definition(), false));
    // The document's name is the PDF's title and the print job's name: the title on the page.
    if (printer.docName().isEmpty()) printer.setDocName(doc.definition().title());
    QPainter p;
    if (!p.begin(&printer)) return false;
    const PagePainter painter(doc);
    p.setRenderHint(QPainter::Antialiasing);
    for (int page = first; page <= last; ++page) {
        if (page > first && !printer.newPage()) {
            p.end();
            return false;
        }
        p.save();
        PagePainter::scaleToTwips(p, printer.logicalDpiX(), printer.logicalDpiY());
        painter.paint(p, page);
        p.restore();
        if (progress && !progress(page - first + 1, last - first + 1)) {
            printer.abort();
            p.end();
            return false;
        }
    }
    return p.end();
}

namespace {

// Fewer pages than this in a part are not worth a thread of their own.
constexpr int kPagesPerPart = 40;
// More parts would take most of the machine's cores from everything else running on it.
constexpr int kMaxParts = 4;

// The PDF engine frees and takes again megabytes at every page break (the page's content, the
// compressor's state). With the C library's default thresholds a drawing thread's heap gives them
// back to the system and faults them in again at each page, and with several threads every give-
// back flushes the other cores' address caches: that took half the threads' time, and most of a
// page break's on one thread. Raised once, for the rest of the process; an export's memory is
// handed back when it ends (releaseMemory).
void keepMemoryBetweenPages() {
#ifdef __GLIBC__
    static const bool raised = [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)raised;
#endif
}

void releaseMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Draws pages first..last-1 into a new PDF file at path, asking pageDone after each whether to go
// on. Answers false when the file cannot be written or pageDone stopped it (what was written is
// then the caller's to remove).
bool writePages(const Document& doc, const PagePainter& painter, const QString& path, int first, int last,
                const std::function<bool()>& pageDone) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(pageLayoutOf(doc.definition(), false));
    // The title on the page is the document's title.
    writer.setTitle(doc.definition().title());
    writer.setCreator(QStringLiteral("Quorvel"));
    QPainter p;
    if (!p.begin(&writer)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    for (int page = first; page < last; ++page) {
        if (page > first && !writer.newPage()) {
            p.end();
            return false;
        }
        p.save();
        PagePainter::scaleToTwips(p, writer.logicalDpiX(), writer.logicalDpiY());
        painter.paint(p, page);
        p.restore();
        if (!pageDone()) {
            p.end();
            return false;
        }
    }
    return p.end();
}

// Joins the parts 0..parts-1 written into dir into one PDF file at path.
bool joinParts(const QTemporaryDir& dir, int parts, const QString& path) {
    std::vector<QByteArray> data;
    for (int i = 0; i < parts; ++i) {
        QFile part(dir.filePath(QString::number(i)));
        if (!part.open(QIODevice::ReadOnly)) return false;
        data.push_back(part.readAll());
        // Held in memory from here on: the temporary file goes now rather than at the end.
        part.remove();
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QString why = mergePdf(data, out);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "PDF parts not joined: %s\n", qPrintable(why));
        return false;
    }
    return out.flush();
}

// Writes the pages in parts, each on a thread of its own into a file of its own, then joins the
// parts into one file at path. The calling thread meanwhile tells progress the pages done.
bool writeInParts(const Document& doc, const QString& path, const PageProgress& progress, int parts) {
    QTemporaryDir dir;
    if (!dir.isValid()) return false;
    const int pages = doc.pageCount();
    // Fonts are looked up (and the report font's file loaded when the font database lacks it)
    // once, here, before any thread asks for one.
    reportFont(doc.definition().fontFamily, doc.definition().pointSize, false);

    std::atomic<int> done{0};
    std::atomic<int> finished{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    auto tell = [&] {
        // Taken so that a wake-up cannot fall between the waiter's test and its wait.
        const std::lock_guard<std::mutex> lock(mutex);
        changed.notify_one();
    };
    std::vector<char> written(size_t(parts), 0);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < parts; ++i) {
        const int first = int(qint64(pages) * i / parts);
        const int last = int(qint64(pages) * (i + 1) / parts);
        threads.emplace_back(QThread::create([&, i, first, last] {
            const PagePainter painter(doc, PagePainter::OwnFitter{});
            written[size_t(i)] = writePages(doc, painter, dir.filePath(QString::number(i)), first, last, [&] {
                ++done;
                tell();
                return !stop.load();
            });
            ++finished;
            tell();
        }));
        threads.back()->start();
    }
    int told = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::milliseconds(100),
                             [&] { return finished.load() == parts || done.load() != told; });
        }
        const int now = done.load();
        if (now != told) {
            told = now;
            if (!stop.load() && progress && !progress(now, pages)) stop = true;
        }
        if (finished.load() == parts && done.load() == told) break;
    }
    for (auto& t : threads)
        t->wait();
    releaseMemory();
    if (stop.load() || std::find(written.begin(), written.end(), 0) != written.end()) return false;

    // Joining reads and writes the whole file, most of a second for a long print-out: on a thread
    // too, so the window keeps answering, told meanwhile that every page is done.
    std::atomic<bool> ended{false};
    bool joined = false;
    const std::unique_ptr<QThread> joiner(QThread::create([&] {
        joined = joinParts(dir, parts, path);
        ended = true;
        tell();
    }));
    joiner->start();
    while (!ended.load()) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return ended.load(); });
        }
        if (!ended.load() && !stop.load() && progress && !progress(pages, pages)) stop = true;
    }
    joiner->wait();
    return joined && !stop.load();
}

} // namespace

int pdfParts(int pages) {
    return std::max(1, std::min({kMaxParts, QThread::idealThreadCount(), pages / kPagesPerPart}));
}

bool writePdf(const Document& doc, const QString& path, const PageProgress& progress) {
    return writePdf(doc, path, progress, pdfParts(doc.pageCount()));
}

bool writePdf(const Document& doc, const QString& path, const PageProgress& progress, int parts) {
    // The PDF grows under a name of its own and takes the file's name only when complete, so a
    // failed export never leaves half a file where an earlier one was.
    const QString partial = path + QStringLiteral(".part");
    const int pages = doc.pageCount();
    parts = std::clamp(parts, 1, std::max(1, pages));
    keepMemoryBetweenPages();
    bool ok = false;
    if (pages <= 0) {
        ok = false;
    } else if (parts == 1) {
        const PagePainter painter(doc);
        int done = 0;
        ok = writePages(doc, painter, partial, 0, pages, [&] { return !progress || progress(++done, pages); });
    } else {
        ok = writeInParts(doc, partial, progress, parts);
    }
    releaseMemory();
    if (!ok || !QFileInfo(partial).isFile()) {
        QFile::remove(partial);
        return false;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace report
