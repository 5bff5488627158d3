#include "app/print/reportpainter.h"

#include "app/core/twips.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <cstdio>

namespace report {

namespace {

// Where the setup script installs the report font, for a font database that was not told.
const char* const kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Texts keep this distance from the edges of their box, so neighbouring columns never touch.
constexpr double kPadding = 40;
// A rule of one pixel on the screen, thin on paper.
constexpr double kRuleWidth = 15;

void ensureFont(const QString& family) {
    static bool tried = false;
    if (tried || QFontDatabase::families().contains(family)) return;
    tried = true;
    if (QFontDatabase::addApplicationFont(QString::fromUtf8(kFontFile)) < 0)
        std::fprintf(stderr, "report font %s not found\n", qPrintable(family));
}

QPageLayout pageLayoutOf(const Definition& def) {
    const bool landscape = def.paperWidth > def.paperHeight;
    const double shortSide = std::min(def.paperWidth, def.paperHeight) / double(twips::kPerPoint);
    const double longSide = std::max(def.paperWidth, def.paperHeight) / double(twips::kPerPoint);
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

QFont PagePainter::reportFont(const QString& family, double points, bool bold) {
    ensureFont(family);
    QFont f(family);
    f.setPixelSize(qRound(twips::fromPoints(points)));
    f.setBold(bold);
    // Unhinted outlines measure the same at every scale, so a text that fits in the preview fits
    // on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

PagePainter::PagePainter(const Document& doc) : m_doc(doc) {
    const Definition& def = doc.definition();
    m_font = reportFont(def.fontFamily, def.pointSize, false);
    m_bold = reportFont(def.fontFamily, def.pointSize, true);
    m_metrics = QFontMetricsF(m_font);
    m_boldMetrics = QFontMetricsF(m_bold);
}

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
            paintControl(p, c, placed.top, placed.row, page);
    }
}

void PagePainter::paintControl(QPainter& p, const Control& c, int bandTop, int row, int page) const {
    QString text = m_doc.text(c, row, page);
    if (text.isEmpty()) return;
    const bool ownFont = c.pointSize > 0;
    const QFont font =
        ownFont ? reportFont(m_doc.definition().fontFamily, c.pointSize, c.bold) : (c.bold ? m_bold : m_font);
    const QFontMetricsF ownMetrics(font);
    const QFontMetricsF& metrics = ownFont ? ownMetrics : (c.bold ? m_boldMetrics : m_metrics);
    p.setFont(font);
    const double left = m_doc.definition().marginLeft + c.left + kPadding;
    const double width = std::max(0.0, c.width - 2 * kPadding);
    // A value wider than its column ends in "…" rather than running into the next one. A label's
    // text is the program's own (a title, a count, a total) and is printed whole.
    double advance = metrics.horizontalAdvance(text);
    if (advance > width && c.isBound()) {
        text = metrics.elidedText(text, Qt::ElideRight, width);
        advance = metrics.horizontalAdvance(text);
    }
    // Placed by hand rather than through the rectangle form of drawText, which lays every text
    // out as a paragraph: on thousands of pages that doubles the time.
    double x = left;
    if (c.align == Align::Right) x = left + width - advance;
    if (c.align == Align::Center) x = left + (width - advance) / 2;
    const double baseline =
        bandTop + c.top + (c.height - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    p.drawText(QPointF(x, baseline), text);
}

bool printDocument(const Document& doc, QPrinter& printer, int fromPage, int toPage) {
    const int pages = doc.pageCount();
    const int first = std::max(1, fromPage) - 1;
    const int last = (toPage > 0 ? std::min(toPage, pages) : pages) - 1;
    if (first > last) return false;
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc.definition()));
    if (printer.docName().isEmpty()) printer.setDocName(doc.definition().name);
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
    }
    return p.end();
}

bool writePdf(const Document& doc, const QString& path) {
    // The PDF grows under a name of its own and takes the file's name only when complete, so a
    // failed export never leaves half a file where an earlier one was.
    const QString partial = path + QStringLiteral(".part");
    bool ok = false;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        printer.setCreator(QStringLiteral("Quorvel"));
        ok = printDocument(doc, printer, 0, 0);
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
