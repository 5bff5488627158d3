// The print preview of the program's print-outs: the pages one under the other in a scrolling
// view, with the tools of a print preview (pages, zoom, page set-up, print, PDF).
//
// The page count is known from the layout, so the view sizes its scroll range at once and draws
// only the pages that are on the screen: a list of thousands of pages opens as fast as one. A
// document still being prepared is prepared here in slices of a few tens of milliseconds: the
// view shows how far it is until its first page is laid out, then the pages laid out so far, more
// of them as the rows come; the window stays live and can be closed meanwhile (which ends the
// reading). Printing, the PDF and the page set-up wait for every page.
#pragma once

#include "app/print/reportdocument.h"
#include "app/print/reportpainter.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPageLayout;
class QPrinter;
class QSpinBox;
class QTimer;
class QToolBar;

namespace report {

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(std::shared_ptr<const Document> doc, QWidget* parent = nullptr);

    // Screen pixels per twip at 100 % is 96/1440; zoom multiplies it.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    // The page (from 0) at the top of the view, and scrolling to one.
    int currentPage() const;
    // The pages shown: those laid out so far (Document::pagesReady).
    int pages() const;
    void showPage(int page);
    // The pages (from 0) drawn by the last paint, for tests and the benchmark.
    const QList<int>& lastPainted() const { return m_lastPainted; }
    // The document's pages were laid out again: new paper size, new page count.
    void pagesChanged();

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);
    // After every paint of the view.
    void painted();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double scale() const; // pixels per twip
    int pageWidthPx() const;
    int pageHeightPx() const;
    int stride() const; // page height and the gap under it
    void updateScrollBars();

    std::shared_ptr<const Document> m_doc;
    PagePainter m_painter;
    double m_zoom = 1.0;
    QList<int> m_lastPainted;
    int m_lastCurrent = -1;
};

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(std::shared_ptr<Document> doc, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    PageView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_bar; }

    // Shows the print-out's paper, orientation and margins in the page set-up and lays the pages
    // out again on what the user chooses; a choice they cannot be laid out on is refused with the
    // reason and the set-up opens again on it. The set-up accepted is the one the next previews
    // of the run open on, where their pages fit it.
    void pageSetup();
    // Forgets the set-up last accepted (tests): each print-out opens on its own paper again.
    static void forgetChosenPageSetup();
    // Lays the pages out on that paper and margins; a layout that cannot fit is refused with a
    // warning, and the pages stay as they were. True when the pages follow the new set-up.
    bool applyPageLayout(const QPageLayout& layout);
    void print();
    // Proposes the print-out's title as the file name ("现款采购.pdf") in the folder a PDF was
    // last written to, the user's documents folder before the first.
    void exportPdf();
    QString proposedPdfPath() const;

    // Replace the page set-up and the save-file dialogs (tests): the set-up hook edits the layout
    // and answers whether it was accepted; the save hook answers the chosen path, "" to cancel.
    using PageSetupHook = std::function<bool(QPageLayout& layout)>;
    using SavePathHook = std::function<QString(const QString& proposed)>;
    static void setPageSetupHook(PageSetupHook hook);
    static void setSavePathHook(SavePathHook hook);

protected:
    void showEvent(QShowEvent* e) override;

private:
    enum class ToolLook { IconOnly, IconAndText };
    // The steps of the constructor: the tools (answering them in their Tab order), the page box
    // and zoom caption following the view, the layout and size, and the preparing of the pages.
    QList<QWidget*> buildToolBar();
    QAction* addTool(QList<QWidget*>& tabOrder, const QString& name, const QString& text, const char* icon,
                     ToolLook look, const QList<QKeySequence>& keys, const std::function<void()>& run);
    void followTheView();
    void layOut(const QList<QWidget*>& tabOrder, QWidget* parent);
    void prepareAfterFirstPaint();
    void syncPageBox(int page);
    // One slice of preparing the document; when it is done, the pages are shown and the tools
    // that need them are offered.
    void prepareStep();
    // Starts preparing once, after the dialog's first paint.
    void startPreparing();
    void showPreparedPages();
    // Pages laid out while the rest is read: the view and the page box take them.
    void showReadyPages();
    // Made when first printed or set up: making one asks the system for its printers, which
    // took the first preview of a run tens of milliseconds before its window showed.
    QPrinter& printer();

    std::shared_ptr<Document> m_doc;
    PageView* m_view = nullptr;
    QToolBar* m_bar = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QTimer* m_preparer = nullptr;
    bool m_preparingStarted = false;
    int m_pagesShown = 0;
    QList<QAction*> m_untilPrepared; // the tools that need every page
    QElapsedTimer m_progressShown;   // since how far preparing is was last painted
    bool m_fitted = false;
};

// The tools' icons by their theme names, from the program's one icon set; set once at start
// (this layer knows no icon set of its own). Without them the tools show their captions only.
using ToolIcons = std::function<QIcon(const char* name)>;
void setToolIcons(ToolIcons icons);

// Shows the preview modal over parent. While a hook is set (tests), the hook receives the
// document prepared instead and nothing opens.
using PreviewHook = std::function<void(const std::shared_ptr<const Document>&)>;
void setPreviewHook(PreviewHook hook);
void showPreview(std::shared_ptr<Document> doc, QWidget* parent);

} // namespace report
