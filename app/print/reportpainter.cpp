#include "app/print/reportpainter.h"

#include "app/core/safefile.h"

#include "app/core/twips.h"
#include "app/print/exportleftovers.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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
            // A row in pieces draws its rules with its first.
            if (placed.height >= 0 && (r.top < placed.offset || r.top >= placed.offset + placed.height)) continue;
            const double y = placed.top - placed.offset + r.top;
            p.drawLine(QLineF(def.marginLeft + r.left, y, def.marginLeft + r.left + r.width, y));
        }
        for (const Control& c : band.controls)
            paintControl(p, c, placed, page);
    }
}

void PagePainter::paintControl(QPainter& p, const Control& c, const PlacedBand& band, int page) const {
    // A text of many lines was fitted once, when its row was measured; the others are fitted here.
    const FittedText* kept = band.kind == BandKind::Detail ? m_doc.keptFit(c, band.row) : nullptr;
    FittedText own;
    if (!kept) {
        const QString text = m_doc.text(c, band.row, page);
        if (text.isEmpty()) return;
        own = m_doc.fit(c, text, band.kind, m_fitter);
    }
    const FittedText& fitted = kept ? *kept : own;
    const QFontMetricsF& metrics = m_fitter.metrics(fitted.points, c.bold);
    p.setFont(m_fitter.font(fitted.points, c.bold));
    const TextBox box = textBox(c);
    const double left = m_doc.definition().marginLeft + box.left;
    // Lines in the middle of the box; a text of more lines than the box holds starts at its top
    // and runs down the row, which the layout made tall enough. A row in pieces draws on each page
    // the lines whose tops fall in its piece.
    double lineTop = c.top + std::max(0.0, (c.height - fitted.height()) / 2);
    qsizetype first = 0;
    // A piece far down a long text: the lines above it are counted over, not walked through, so
    // that the pages of a text cost its length and not its length times its pages.
    if (band.height >= 0 && fitted.lineHeight > 0 && band.offset > lineTop) {
        first = std::max<qsizetype>(0, qsizetype((band.offset - lineTop) / fitted.lineHeight) - 1);
        lineTop += double(first) * fitted.lineHeight;
    }
    for (qsizetype i = first; i < fitted.lines.size(); ++i) {
        const QString& line = fitted.lines[i];
        // The lines after the piece belong to the pages after this one.
        if (band.height >= 0 && lineTop >= band.offset + band.height) break;
        const bool inPiece = band.height < 0 || (lineTop >= band.offset && lineTop < band.offset + band.height);
        const double baseline = band.top - band.offset + lineTop + metrics.ascent();
        lineTop += fitted.lineHeight;
        if (!inPiece) continue;
        // Placed by hand rather than through the rectangle form of drawText, which lays every
        // text out as a paragraph: on thousands of pages that doubles the time.
        double x = left;
        if (c.align != Align::Left) {
            const double advance =
                fitted.lines.size() == 1 && fitted.advance >= 0 ? fitted.advance : metrics.horizontalAdvance(line);
            x = c.align == Align::Right ? left + box.width - advance : left + (box.width - advance) / 2;
        }
        p.drawText(QPointF(x, baseline), line);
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

// Draws every page into the open file out, asking pageDone after each whether to go on. Answers
// false when pageDone stopped it; the writer's failed writes are out's to tell.
bool writePages(const Document& doc, const PagePainter& painter, SafeFile& out, const std::function<bool()>& pageDone) {
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    writer.setPageLayout(pageLayoutOf(doc.definition(), false));
    // The title on the page is the document's title.
    writer.setTitle(doc.definition().title());
    writer.setCreator(QStringLiteral("Quorvel"));
    QPainter p;
    if (!p.begin(&writer)) return false;
    p.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < doc.pageCount(); ++page) {
        if (page > 0 && !writer.newPage()) {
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
    // The fonts' subsets are embedded here: most of a second for a long list of varied names.
    return p.end();
}

// The PDF engine compresses every page through two buffers of 16 MB that it takes and frees at the
// page break. glibc keeps freed memory at the top of a heap while it stays under its trim threshold,
// which it raises by itself to twice the largest mapped block freed so far (mallopt(3)): the
// engine's own buffers raise it to just under what two of them and the compressor's state free
// together, so at every page the allocator handed some 33 MB back to the system and the next page
// faulted it in again (at 100,000 stamps ten times the page faults and about twice the time of the
// file). One block a little larger than the engine's, mapped and freed once, raises the threshold
// by that same rule just above what a page frees. Nothing is set: the thresholds stay the
// allocator's own and go on adapting. The font embedding at the end frees more than a page, and the
// heap is trimmed there in most files; where it is not, what stays free was mostly never touched
// and costs the system nothing. Should the engine take other sizes, the block is merely of no use.
void letPageBuffersStay() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr size_t kBlock = size_t(17) << 20;
        void* volatile block = std::malloc(kBlock);
        std::free(block);
    });
#endif
}

// What the export freed and the allocator still holds in free chunks goes back to the system (once,
// no setting changed).
void releaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// What the writer's thread and the calling thread share while a PDF is written.
struct PdfExport {
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    // Every page drawn: the file waits for the caller's answer to the last page before it takes
    // its name, so a stop asked for at any time before then is kept, however fast the pages came.
    std::atomic<bool> allDrawn{false};
    std::atomic<bool> lastAnswered{false};
    std::mutex mutex;
    std::condition_variable changed;

    void tell() {
        // Taken so that a wake-up cannot fall between the waiter's test and its wait.
        const std::lock_guard<std::mutex> lock(mutex);
        changed.notify_all();
    }
};

// The writer's part: every page into partial, which takes path's name once the caller has answered
// the last page without a stop. False, with failedText saying why where the file knows, otherwise.
bool writePdfPages(const Document& doc, const QString& path, const QString& partial, PdfExport& run,
                   QString& failedText) {
    letPageBuffersStay();
    bool written = false;
    {
        SafeFile out(path, SafeFile::Existing::Replace, -1, partial);
        if (out.open(QIODevice::WriteOnly)) {
            const PagePainter painter(doc, PagePainter::OwnFitter{});
            const bool drawn = writePages(doc, painter, out, [&] {
                ++run.done;
                run.tell();
                return !run.stop.load();
            });
            if (drawn) {
                run.allDrawn = true;
                run.tell();
                std::unique_lock<std::mutex> lock(run.mutex);
                run.changed.wait(lock, [&] { return run.lastAnswered.load(); });
            }
            written = drawn && !run.stop.load() && out.commit();
        }
        if (!written) failedText = out.failureText();
    }
    // Here rather than on the calling thread: handing memory back takes a few milliseconds.
    releaseFreedMemory();
    run.finished = true;
    run.tell();
    return written;
}

// The caller's part until the writer has finished: told at every page done and at least every
// kTellMs meanwhile, so that the caller's window keeps painting while a long page or the end is
// written; a false answer asks the writer to stop.
void tellPdfProgress(PdfExport& run, const PageProgress& progress, int pages) {
    constexpr int kTellMs = 20;
    int told = -1;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(run.mutex);
            run.changed.wait_for(lock, std::chrono::milliseconds(kTellMs), [&] {
                return run.finished.load() || run.done.load() != told || (run.allDrawn && !run.lastAnswered);
            });
        }
        const int now = run.done.load();
        const bool end = run.finished.load();
        const bool last = run.allDrawn.load() && !run.lastAnswered.load();
        if (progress && !run.stop.load() && !progress(now, pages)) run.stop = true;
        told = now;
        if (last) {
            run.lastAnswered = true;
            run.tell();
        }
        if (end) break;
    }
}

} // namespace

bool writePdf(const Document& doc, const QString& path, const PageProgress& progress, QString* failure) {
    const int pages = doc.pageCount();
    if (pages <= 0) return false;
    // The PDF grows under a name of its own and takes the file's name only when complete, so a
    // failed export never leaves half a file where an earlier one was; the note names it for the
    // next start should this process be killed meanwhile.
    const QString partial = path + QStringLiteral(".part");
    const ExportNote note(partial);
    // The writer does not see its own failed writes (a full disk): the file it writes into does,
    // and says what happened.
    QString failedText;
    QFile::remove(partial);
    // Fonts are looked up (and the report font's file loaded when the font database lacks it)
    // here, before the writer's thread asks for one.
    reportFont(doc.definition().fontFamily, doc.definition().pointSize, false);

    PdfExport run;
    bool written = false;
    // One writer, on a thread of its own with a fitter of its own: the calling thread (the
    // window's) only tells the progress, and so keeps answering to the end, the fonts' embedding
    // included.
    const std::unique_ptr<QThread> writer(
        QThread::create([&] { written = writePdfPages(doc, path, partial, run, failedText); }));
    writer->start();
    tellPdfProgress(run, progress, pages);
    writer->wait();
    if (!written && failure) *failure = failedText;
    return written;
}

} // namespace report
