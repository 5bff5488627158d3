// Draws the laid-out pages of a print-out with QPainter, for the preview, the printer and PDF.
// It decides nothing about pages: which band goes where comes from the layout.
//
// Drawing happens in twips: the painter is scaled from the device's dots to twips, and fonts are
// sized in twips (pixel sizes of a twip each), so the text measures the same on the screen, on a
// printer and in a PDF, and the page looks alike on all three.
#pragma once

#include "app/print/reportdocument.h"

#include <QString>
#include <functional>
#include <memory>

class QPageLayout;
class QPainter;
class QPrinter;

namespace report {

class PagePainter {
public:
    explicit PagePainter(const Document& doc);
    // With a text fitter of its own, to draw on a thread of its own: the document's fitter fills
    // its caches of fonts and widths as it measures, unguarded.
    struct OwnFitter {};
    PagePainter(const Document& doc, OwnFitter);

    // Draws one page (from 0) in paper coordinates of twips: the caller's painter must already
    // map a twip to a unit (see scaleToTwips). White paper is the caller's.
    void paint(QPainter& p, int page) const;

    // Scales the painter so that one unit is one twip on a device of that many dots per inch.
    static void scaleToTwips(QPainter& p, double dpiX, double dpiY);

private:
    void paintControl(QPainter& p, const Control& c, const PlacedBand& band, int page) const;

    const Document& m_doc;
    std::unique_ptr<TextFitter> m_ownFitter;
    const TextFitter& m_fitter;
};

// The print-out's paper as a page layout: its size and orientation, with its margins or none.
QPageLayout pageLayoutOf(const Definition& def, bool margins);
// A page layout's paper as it lies and its margins, in twips.
PageSetup pageSetupOf(const QPageLayout& layout);

// Told after each page with the pages done and the pages in all; answers false to stop there.
using PageProgress = std::function<bool(int done, int total)>;

// Prints pages from..to (from 1; 0 and 0 for all) on the printer as it stands: a printer chosen in
// the print dialog or a PDF file. The page is set to the print-out's paper, landscape, drawn from
// the paper's corner. Answers false when the printer cannot be opened, and when progress stopped
// it (the print job is then aborted).
bool printDocument(const Document& doc, QPrinter& printer, int fromPage = 0, int toPage = 0,
                   const PageProgress& progress = {});
// Writes all pages into a PDF file at path, fonts embedded, on a thread of its own. Stopped by
// progress or failed, it leaves nothing under path (an earlier file there stays as it was) and
// answers false. Progress is told on the calling thread the pages done so far, after pages are
// done and every few tens of milliseconds meanwhile (0 before the first page is done, the same
// number again while a long page or the end is written), so that a window handling its events
// there answers throughout; it may skip numbers. The file is written through SafeFile: every write
// checked and flushed to the disk before it takes the name. failure (when given) receives what
// went wrong, in Chinese; empty when progress stopped it.
bool writePdf(const Document& doc, const QString& path, const PageProgress& progress = {}, QString* failure = nullptr);

} // namespace report
