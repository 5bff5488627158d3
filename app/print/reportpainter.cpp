#include "app/print/reportpainter.h"

#include "app/core/twips.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cmath>
#include <cstdio>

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

PagePainter::PagePainter(const Document& doc) : m_doc(doc) {}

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
    const FittedText fitted = m_doc.fit(c, text, band.kind);
    const QFontMetricsF& metrics = m_doc.fitter().metrics(fitted.points, c.bold);
    p.setFont(m_doc.fitter().font(fitted.points, c.bold));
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

bool writePdf(const Document& doc, const QString& path, const PageProgress& progress) {
    // The PDF grows under a name of its own and takes the file's name only when complete, so a
    // failed export never leaves half a file where an earlier one was.
    const QString partial = path + QStringLiteral(".part");
    bool ok = false;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        printer.setCreator(QStringLiteral("Quorvel"));
        ok = printDocument(doc, printer, 0, 0, progress);
    }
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
