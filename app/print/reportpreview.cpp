#include "app/print/reportpreview.h"

#include "app/core/boxtext.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/twips.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace report {

namespace {

constexpr int kGap = 16; // pixels around and between pages
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;

PreviewHook& previewHook() {
    static PreviewHook hook;
    return hook;
}

PreviewDialog::PageSetupHook& pageSetupHook() {
    static PreviewDialog::PageSetupHook hook;
    return hook;
}

PreviewDialog::SavePathHook& savePathHook() {
    static PreviewDialog::SavePathHook hook;
    return hook;
}

// The page set-up the user last accepted, for the run: the next print-out opens on that paper.
std::optional<QPageLayout>& chosenPageLayout() {
    static std::optional<QPageLayout> layout;
    return layout;
}

ToolIcons& toolIcons() {
    static ToolIcons icons;
    return icons;
}

// The folder the last PDF went to, for the run; the documents folder before.
QString& lastPdfFolder() {
    static QString folder;
    return folder;
}

// A title as a file name: characters no file system takes become "_".
QString fileNameOf(const QString& title) {
    QString name = title.trimmed();
    for (QChar& ch : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(ch) || ch.unicode() < 32) ch = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("报表") : name;
}

// The hourglass while a print or export runs, and once it takes long (2 s, or its first pages
// say it will) its progress with 取消; the preview keeps painting meanwhile.
class PrintProgress {
public:
    PrintProgress(QWidget* parent, const QString& what, int pages)
        : m_dialog(what, QStringLiteral("取消"), 0, std::max(1, pages), parent) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_dialog.setWindowTitle(parent ? parent->windowTitle() : what);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(2000);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
        m_sinceShown.start();
    }
    ~PrintProgress() { QApplication::restoreOverrideCursor(); }
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;

    // How far it is (told after pages and, for a PDF, every few tens of milliseconds to the file's
    // end): shown a few times a second, each time the events waiting are handled.
    bool operator()(int done, int total) {
        if (m_sinceShown.elapsed() >= 30 || done == total) {
            m_dialog.setValue(done);
            QApplication::processEvents();
            m_sinceShown.restart();
        }
        return !m_dialog.wasCanceled();
    }
    bool cancelled() const { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_sinceShown;
};

// The page number box takes full-width digits (an input method's, or pasted) as every number box
// does: the spin box's own check refused them key by key without a word. What is no page of the
// print-out (a word, 0, a page past the last) stays in the box as typed, and Enter or leaving the
// box says so instead of going back to the page shown without a word.
class PageNumberBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // Held as every number box holds what arrives (boxText::numberLine): a page pasted with its
    // line end or a character that shows nothing is that page.
    QValidator::State validate(QString& text, int& pos) const override {
        text = boxText::numberLine(text);
        const QValidator::State state = QSpinBox::validate(text, pos);
        return state == QValidator::Invalid ? QValidator::Intermediate : state;
    }
    int valueFromText(const QString& text) const override { return QSpinBox::valueFromText(boxText::numberLine(text)); }
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Enter || e->key() == Qt::Key_Return) && !isPage()) {
            sayNotAPage();
            e->accept();
            return;
        }
        QSpinBox::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        if (!isPage()) {
            // The spin box would put the page shown back over the text; the text stays to be mended.
            // The word's own box takes the focus as it opens: that is no leaving to say again.
            QWidget::focusOutEvent(e);
            if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) sayNotAPage();
            return;
        }
        QSpinBox::focusOutEvent(e);
    }

private:
    bool isPage() const {
        QString text = boxText::numberLine(lineEdit()->text());
        int pos = 0;
        return QSpinBox::validate(text, pos) == QValidator::Acceptable;
    }
    void sayNotAPage() {
        if (m_saying) return;
        m_saying = true;
        Msg::warning(QStringLiteral("转到页：“%1”不是页码，未转到。请输入 %2 到 %3 之间的页码。")
                         .arg(lineEdit()->text().left(40))
                         .arg(minimum())
                         .arg(maximum()));
        m_saying = false;
    }

    bool m_saying = false;
};

} // namespace

// --- PageView ------------------------------------------------------------------------------------

PageView::PageView(std::shared_ptr<const Document> doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(std::move(doc)), m_painter(*m_doc) {
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    viewport()->setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Window);
    updateScrollBars();
}

double PageView::scale() const {
    return m_zoom / twips::kPerPixel;
}

int PageView::pageWidthPx() const {
    return std::max(1, int(std::lround(m_doc->definition().paperWidth * scale())));
}

int PageView::pageHeightPx() const {
    return std::max(1, int(std::lround(m_doc->definition().paperHeight * scale())));
}

int PageView::stride() const {
    return pageHeightPx() + kGap;
}

void PageView::setZoom(double zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom) return;
    const int page = currentPage();
    m_zoom = zoom;
    updateScrollBars();
    showPage(page);
    viewport()->update();
    emit zoomChanged(m_zoom);
}

void PageView::fitWidth() {
    const double available = std::max(50, viewport()->width() - 2 * kGap);
    setZoom(available / (m_doc->definition().paperWidth / double(twips::kPerPixel)));
}

void PageView::fitPage() {
    const double byWidth =
        std::max(50, viewport()->width() - 2 * kGap) / (m_doc->definition().paperWidth / double(twips::kPerPixel));
    const double byHeight =
        std::max(50, viewport()->height() - 2 * kGap) / (m_doc->definition().paperHeight / double(twips::kPerPixel));
    setZoom(std::min(byWidth, byHeight));
}

int PageView::pages() const {
    return m_doc->pagesReady();
}

int PageView::currentPage() const {
    const int pages = this->pages();
    if (pages == 0) return 0;
    // Scrolled to the end, the last page is the one shown, though shorter than the view it cannot
    // come to its top: 末页 shows its number.
    if (verticalScrollBar()->maximum() > 0 && verticalScrollBar()->value() == verticalScrollBar()->maximum())
        return pages - 1;
    // The page at the top of the view, once its upper half has not scrolled away.
    const int y = verticalScrollBar()->value() + stride() / 2;
    return std::clamp(y / stride(), 0, pages - 1);
}

void PageView::showPage(int page) {
    page = std::clamp(page, 0, std::max(0, pages() - 1));
    verticalScrollBar()->setValue(page * stride());
}

void PageView::updateScrollBars() {
    const qint64 total = qint64(pages()) * stride() + kGap;
    // A scroll bar counts in int; tens of thousands of pages still fit at any zoom offered.
    const int height = int(std::min<qint64>(total, std::numeric_limits<int>::max() / 2));
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(20, pageHeightPx() / 20));
    const int width = pageWidthPx() + 2 * kGap;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
}

void PageView::pagesChanged() {
    updateScrollBars();
    viewport()->update();
    m_lastCurrent = -1;
    scrollContentsBy(0, 0);
}

void PageView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastCurrent) {
        m_lastCurrent = page;
        emit currentPageChanged(page);
    }
}

void PageView::paintEvent(QPaintEvent* e) {
    m_lastPainted.clear();
    QPainter p(viewport());
    if (pages() == 0) {
        const QString state = m_doc->isReading()
                                  ? QStringLiteral("正在读取数据… 已读 %1 条").arg(m_doc->rowsRead())
                                  : QStringLiteral("正在排版… %1%").arg(int(m_doc->measuredPart() * 100));
        p.setPen(Qt::white);
        p.drawText(viewport()->rect(), Qt::AlignCenter, state);
        p.end();
        emit painted();
        return;
    }
    const int pages = this->pages();
    const int w = pageWidthPx(), h = pageHeightPx(), s = stride();
    const int x = std::max(kGap, (viewport()->width() - w) / 2) - horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    const QRect dirty = e->rect();
    const int first = std::max(0, (top + dirty.top() - kGap) / s);
    const int last = std::min(pages - 1, (top + dirty.bottom()) / s);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (int page = first; page <= last; ++page) {
        const QRect paper(x, kGap + page * s - top, w, h);
        if (!paper.intersects(dirty)) continue;
        p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(paper, Qt::white);
        p.save();
        p.setClipRect(paper);
        p.translate(paper.topLeft());
        p.scale(scale(), scale());
        m_painter.paint(p, page);
        p.restore();
        m_lastPainted.append(page);
    }
    emit painted();
}

// --- PreviewDialog ---------------------------------------------------------------------------------

PreviewDialog::PreviewDialog(std::shared_ptr<Document> doc, QWidget* parent) : QDialog(parent), m_doc(std::move(doc)) {
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    // The print-out opens on the paper last chosen when it can be laid out on it, else on its own.
    if (chosenPageLayout()) m_doc->setPageSetup(pageSetupOf(*chosenPageLayout()));
    m_view = new PageView(m_doc, this);
    const QList<QWidget*> tabOrder = buildToolBar();
    followTheView();
    layOut(tabOrder, parent);
    if (!m_doc->isPrepared()) prepareAfterFirstPaint();
}

namespace {

QString tipWithKey(const QString& text, const QKeySequence& key) {
    return text + QStringLiteral(" (") + key.toString(QKeySequence::PortableText) + QLatin1Char(')');
}

} // namespace

QAction* PreviewDialog::addTool(QList<QWidget*>& tabOrder, const QString& name, const QString& text, const char* icon,
                                ToolLook look, const QList<QKeySequence>& keys, const std::function<void()>& run) {
    QAction* a = m_bar->addAction(text);
    a->setObjectName(name);
    a->setShortcuts(keys);
    a->setToolTip(tipWithKey(text, keys.first()));
    connect(a, &QAction::triggered, this, run);
    auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(a));
    if (toolIcons()) {
        a->setIcon(toolIcons()(icon));
        if (look == ToolLook::IconOnly) button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    button->setFocusPolicy(Qt::TabFocus);
    tabOrder.append(button);
    return a;
}

QList<QWidget*> PreviewDialog::buildToolBar() {
    m_bar = new QToolBar(this);
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_bar->setIconSize(QSize(16, 16));
    // Every tool has a key, named in its tooltip, and is a Tab stop: the preview is worked by the
    // keys alone as well as by the mouse. The paging and zoom tools show their icons alone (their
    // tooltips name them), so that every tool fits the tool bar of a preview on a 1024-pixel screen.
    QList<QWidget*> tabOrder;
    const ToolLook iconOnly = ToolLook::IconOnly, iconAndText = ToolLook::IconAndText;
    addTool(tabOrder, QStringLiteral("actFirst"), QStringLiteral("首页"), "go-first", iconOnly,
            {Qt::CTRL | Qt::Key_Home}, [this] { m_view->showPage(0); });
    addTool(tabOrder, QStringLiteral("actPrevious"), QStringLiteral("上一页"), "go-previous", iconOnly,
            {Qt::Key_PageUp}, [this] { m_view->showPage(m_view->currentPage() - 1); });
    m_pageBox = new PageNumberBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setRange(1, std::max(1, m_doc->pageCount()));
    m_pageBox->setKeyboardTracking(false);
    const QKeySequence pageKey(Qt::CTRL | Qt::Key_G);
    m_pageBox->setToolTip(tipWithKey(QStringLiteral("转到页"), pageKey));
    connect(new QShortcut(pageKey, this), &QShortcut::activated, this, [this] {
        m_pageBox->setFocus(Qt::ShortcutFocusReason);
        m_pageBox->selectAll();
    });
    m_bar->addWidget(m_pageBox);
    tabOrder.append(m_pageBox);
    m_pageCountLabel = new QLabel(QStringLiteral(" / %1 ").arg(m_doc->pageCount()), this);
    m_bar->addWidget(m_pageCountLabel);
    addTool(tabOrder, QStringLiteral("actNext"), QStringLiteral("下一页"), "go-next", iconOnly, {Qt::Key_PageDown},
            [this] { m_view->showPage(m_view->currentPage() + 1); });
    addTool(tabOrder, QStringLiteral("actLast"), QStringLiteral("末页"), "go-last", iconOnly, {Qt::CTRL | Qt::Key_End},
            [this] { m_view->showPage(m_doc->pagesReady() - 1); });
    m_bar->addSeparator();
    addTool(tabOrder, QStringLiteral("actZoomOut"), QStringLiteral("缩小"), "zoom-out", iconOnly,
            {Qt::CTRL | Qt::Key_Minus}, [this] { m_view->setZoom(m_view->zoom() / 1.25); });
    m_zoomLabel = new QLabel(this);
    m_bar->addWidget(m_zoomLabel);
    // Ctrl++ is typed with Shift on most keyboards; Ctrl+= is the same key without it.
    addTool(tabOrder, QStringLiteral("actZoomIn"), QStringLiteral("放大"), "zoom-in", iconOnly,
            {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal}, [this] { m_view->setZoom(m_view->zoom() * 1.25); });
    addTool(tabOrder, QStringLiteral("actFitWidth"), QStringLiteral("适合宽度"), "view-continuous", iconOnly,
            {Qt::Key_W}, [this] { m_view->fitWidth(); });
    addTool(tabOrder, QStringLiteral("actFitPage"), QStringLiteral("整页"), "zoom-fit-best", iconOnly, {Qt::Key_F},
            [this] { m_view->fitPage(); });
    m_bar->addSeparator();
    // These need every page: they wait until all rows are read and laid out.
    m_untilPrepared = {
        addTool(tabOrder, QStringLiteral("actPageSetup"), QStringLiteral("页面设置"), "document-page-setup",
                iconAndText, {Qt::CTRL | Qt::SHIFT | Qt::Key_P}, [this] { pageSetup(); }),
        addTool(tabOrder, QStringLiteral("actPrint"), QStringLiteral("打印"), "document-print", iconAndText,
                {Qt::CTRL | Qt::Key_P}, [this] { print(); }),
        addTool(tabOrder, QStringLiteral("actPdf"), QStringLiteral("导出PDF"), "x-office-document", iconAndText,
                {Qt::CTRL | Qt::Key_S}, [this] { exportPdf(); }),
    };
    m_bar->addSeparator();
    addTool(tabOrder, QStringLiteral("actClose"), QStringLiteral("关闭"), "window-close", iconAndText, {Qt::Key_Escape},
            [this] { reject(); });
    return tabOrder;
}

void PreviewDialog::followTheView() {
    connect(m_pageBox, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        if (v - 1 != m_view->currentPage()) m_view->showPage(v - 1);
    });
    connect(m_view, &PageView::currentPageChanged, this, &PreviewDialog::syncPageBox);
    connect(m_view, &PageView::zoomChanged, this,
            [this](double z) { m_zoomLabel->setText(QStringLiteral(" %1% ").arg(qRound(z * 100))); });
    m_zoomLabel->setText(QStringLiteral(" 100% "));
}

void PreviewDialog::layOut(const QList<QWidget*>& tabOrder, QWidget* parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_view);
    // The pages take the keys first (arrows scroll, PgUp/PgDn turn pages); Tab then walks the
    // tools from left to right.
    m_view->setFocus();
    QWidget::setTabOrder(m_view, tabOrder.first());
    for (int i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    const QRect screen = (parent ? parent->screen() : QApplication::primaryScreen())->availableGeometry();
    resize(screen.width() * 4 / 5, screen.height() * 9 / 10);
}

void PreviewDialog::prepareAfterFirstPaint() {
    // Until the pages exist only closing makes sense.
    for (QAction* a : m_bar->actions())
        if (a->objectName() != QLatin1String("actClose")) a->setEnabled(false);
    m_pageBox->setEnabled(false);
    m_preparer = new QTimer(this);
    m_preparer->setInterval(0);
    connect(m_preparer, &QTimer::timeout, this, &PreviewDialog::prepareStep);
    // The first slice waits for the dialog's first paint: the event loop would otherwise run
    // the two in one turn, the window's first paint (its fonts, its tool icons) and a slice
    // with the first rows copied for the measuring threads. Should no paint come (a window the
    // system keeps hidden), it starts after a while all the same.
    connect(m_view, &PageView::painted, this, &PreviewDialog::startPreparing);
    constexpr int kFirstPaintWaitMs = 100;
    QTimer::singleShot(kFirstPaintWaitMs, this, &PreviewDialog::startPreparing);
}

void PreviewDialog::startPreparing() {
    if (m_preparingStarted) return;
    m_preparingStarted = true;
    disconnect(m_view, &PageView::painted, this, &PreviewDialog::startPreparing);
    m_preparer->start();
}

void PreviewDialog::prepareStep() {
    // A slice well under the 100 ms a user notices as a window not answering.
    constexpr int kSliceMs = 30;
    bool done = false;
    try {
        done = m_doc->prepareSome(kSliceMs);
    } catch (const std::exception& e) {
        m_preparer->stop();
        modCommon::reportError(m_doc->definition().name + QStringLiteral(".Init()"), e);
        reject();
        return;
    }
    if (done) {
        m_preparer->stop();
        showPreparedPages();
        return;
    }
    // How far it is, and the pages laid out meanwhile, shown a few times a second: a slice ends
    // many times as often, and each paint of the page area took time from the reading.
    constexpr int kProgressEveryMs = 150;
    if (m_progressShown.isValid() && m_progressShown.elapsed() < kProgressEveryMs) return;
    m_progressShown.start();
    if (m_doc->pagesReady() > 0) {
        showReadyPages();
        return;
    }
    m_view->viewport()->update();
}

void PreviewDialog::showReadyPages() {
    const int pages = m_doc->pagesReady();
    if (pages == m_pagesShown) return;
    if (m_pagesShown == 0) {
        // The pages that are laid out can be looked through; printing waits for them all.
        for (QAction* a : m_bar->actions())
            if (!m_untilPrepared.contains(a)) a->setEnabled(true);
        m_pageBox->setEnabled(true);
    }
    m_pagesShown = pages;
    m_pageBox->setRange(1, std::max(1, pages));
    // The count grows while rows still come.
    m_pageCountLabel->setText(QStringLiteral(" / %1… ").arg(pages));
    m_view->pagesChanged();
}

void PreviewDialog::showPreparedPages() {
    const bool first = m_pagesShown == 0;
    for (QAction* a : m_bar->actions())
        a->setEnabled(true);
    m_pageBox->setEnabled(true);
    m_pagesShown = m_doc->pageCount();
    m_pageBox->setRange(1, std::max(1, m_doc->pageCount()));
    m_pageCountLabel->setText(QStringLiteral(" / %1 ").arg(m_doc->pageCount()));
    m_view->pagesChanged();
    // Pages shown while the rest was read stay where the user went.
    if (first) m_view->showPage(0);
}

// The page fills the width once the window has its size; before, the view has none.
void PreviewDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_fitted) return;
    m_fitted = true;
    m_view->fitWidth();
}

PreviewDialog::~PreviewDialog() = default;

QPrinter& PreviewDialog::printer() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void PreviewDialog::syncPageBox(int page) {
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(page + 1);
}

void PreviewDialog::setPageSetupHook(PageSetupHook hook) {
    pageSetupHook() = std::move(hook);
}

void PreviewDialog::setSavePathHook(SavePathHook hook) {
    savePathHook() = std::move(hook);
}

void PreviewDialog::forgetChosenPageSetup() {
    chosenPageLayout().reset();
}

void setToolIcons(ToolIcons icons) {
    toolIcons() = std::move(icons);
}

void PreviewDialog::pageSetup() {
    if (!m_doc->isPrepared()) return;
    QPageLayout layout = pageLayoutOf(m_doc->definition(), true);
    // The dialog shows the printer's layout: the print-out's own paper and margins.
    printer().setFullPage(false);
    printer().setPageLayout(layout);
    // A paper the pages cannot be laid out on is refused with the reason, and the set-up comes
    // back with every choice the user made in it, to be mended rather than made again.
    for (;;) {
        if (pageSetupHook()) {
            if (!pageSetupHook()(layout)) return;
        } else {
            QPageSetupDialog dlg(&printer(), this);
            if (dlg.exec() != QDialog::Accepted) return;
            layout = printer().pageLayout();
        }
        if (applyPageLayout(layout)) break;
    }
    chosenPageLayout() = layout;
}

bool PreviewDialog::applyPageLayout(const QPageLayout& layout) {
    const QString refused = m_doc->setPageSetup(pageSetupOf(layout));
    if (!refused.isEmpty()) {
        Msg::warning(refused);
        return false;
    }
    const int page = m_view->currentPage();
    m_pageBox->setRange(1, std::max(1, m_doc->pageCount()));
    m_pageCountLabel->setText(QStringLiteral(" / %1 ").arg(m_doc->pageCount()));
    m_view->pagesChanged();
    m_view->showPage(std::min(page, m_doc->pageCount() - 1));
    return true;
}

void PreviewDialog::print() {
    if (!m_doc->isPrepared()) return;
    QPrintDialog dlg(&printer(), this);
    dlg.setMinMax(1, m_doc->pageCount());
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dlg.exec() != QDialog::Accepted) return;
    int from = 0, to = 0;
    if (printer().printRange() == QPrinter::PageRange) {
        from = printer().fromPage();
        to = printer().toPage();
    } else if (printer().printRange() == QPrinter::CurrentPage) {
        from = to = m_view->currentPage() + 1;
    }
    bool ok = false;
    bool cancelled = false;
    {
        const int pages = (to > 0 ? std::min(to, m_doc->pageCount()) : m_doc->pageCount()) - std::max(1, from) + 1;
        PrintProgress progress(this, QStringLiteral("正在打印…"), pages);
        ok = printDocument(*m_doc, printer(), from, to, std::ref(progress));
        cancelled = progress.cancelled();
    }
    if (!ok && !cancelled) Msg::warning(QStringLiteral("无法打印到所选的打印机或文件!"));
}

QString PreviewDialog::proposedPdfPath() const {
    QString folder = lastPdfFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(fileNameOf(m_doc->definition().title()) + QStringLiteral(".pdf"));
}

void PreviewDialog::exportPdf() {
    if (!m_doc->isPrepared()) return;
    const QString proposed = proposedPdfPath();
    const QString path = savePathHook() ? savePathHook()(proposed)
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), proposed,
                                                                       QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty()) return;
    bool ok = false;
    bool cancelled = false;
    QString failure;
    {
        PrintProgress progress(this, QStringLiteral("正在导出PDF…"), m_doc->pageCount());
        ok = writePdf(*m_doc, path, std::ref(progress), &failure);
        cancelled = progress.cancelled();
    }
    if (cancelled) return;
    if (!ok) {
        Msg::warning(failure.isEmpty() ? QStringLiteral("无法写入文件：") + path : failure);
        return;
    }
    lastPdfFolder() = QFileInfo(path).absolutePath();
}

void setPreviewHook(PreviewHook hook) {
    previewHook() = std::move(hook);
}

void showPreview(std::shared_ptr<Document> doc, QWidget* parent) {
    if (!doc) return;
    if (previewHook()) {
        try {
            doc->prepareAll();
        } catch (const std::exception& e) {
            modCommon::reportError(doc->definition().name + QStringLiteral(".Init()"), e);
            return;
        }
        previewHook()(doc);
        return;
    }
    PreviewDialog dlg(std::move(doc), parent);
    dlg.exec();
}

} // namespace report
