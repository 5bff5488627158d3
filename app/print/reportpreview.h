// The print preview of the program's print-outs: the pages one under the other in a scrolling
// view, with the tools of a print preview (pages, zoom, page set-up, print, PDF).
//
// The page count is known from the layout, so the view sizes its scroll range at once and draws
// only the pages that are on the screen: a list of thousands of pages opens as fast as one.
#pragma once

#include "app/print/reportdocument.h"
#include "app/print/reportpainter.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QSpinBox;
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
    void showPage(int page);
    // The pages (from 0) drawn by the last paint, for tests and the benchmark.
    const QList<int>& lastPainted() const { return m_lastPainted; }

signals:
    void currentPageChanged(int page);
    void zoomChanged(double zoom);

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
    explicit PreviewDialog(std::shared_ptr<const Document> doc, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    PageView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_bar; }

    void pageSetup();
    void print();
    void exportPdf();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void syncPageBox(int page);

    std::shared_ptr<const Document> m_doc;
    PageView* m_view = nullptr;
    QToolBar* m_bar = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_zoomLabel = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    bool m_fitted = false;
};

// Shows the preview modal over parent. While a hook is set (tests), the hook receives the
// document instead and nothing opens.
using PreviewHook = std::function<void(const std::shared_ptr<const Document>&)>;
void setPreviewHook(PreviewHook hook);
void showPreview(std::shared_ptr<const Document> doc, QWidget* parent);

} // namespace report
