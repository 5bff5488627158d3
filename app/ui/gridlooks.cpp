#include "app/ui/gridlooks.h"

#include "app/core/clsappstyle.h"
#include "app/ui/commonkeys.h"
#include "app/ui/listgrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>

namespace modCommon {

QColor toQColor(qint32 bgr) {
    if (bgr < 0) return QColor();
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

qint32 fromQColor(const QColor& colour) {
    if (!colour.isValid()) return -1;
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

namespace {

// Tab captions drawn flat, raised or inset, in full or light relief (TabCaptionStyle 0 to 4):
// the text is drawn once offset in a highlight or shadow colour, then in its own.
class TabCaptionStyle : public QProxyStyle {
public:
    explicit TabCaptionStyle(int captionStyle) : m_captionStyle(captionStyle) {}
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal, bool enabled,
                      const QString& text, QPalette::ColorRole textRole) const override {
        if (m_captionStyle > 0 && enabled) {
            const bool raised = m_captionStyle == 1 || m_captionStyle == 3;
            const bool light = m_captionStyle >= 3;
            QColor relief = raised ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
            if (light) relief = raised ? relief.lighter(110) : pal.color(QPalette::Mid);
            QPalette reliefPal = pal;
            reliefPal.setColor(textRole, relief);
            QProxyStyle::drawItemText(painter, rect.translated(raised ? -1 : 1, raised ? -1 : 1), flags, reliefPal,
                                      enabled, text, textRole);
        }
        QProxyStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
    }

private:
    int m_captionStyle;
};

// One style object per caption style, living as long as the program; tab bars do not own it.
QStyle* tabCaptionStyle(int captionStyle) {
    static QStyle* styles[5] = {};
    if (captionStyle < 1 || captionStyle > 4) return nullptr;
    if (!styles[captionStyle]) {
        styles[captionStyle] = new TabCaptionStyle(captionStyle);
        styles[captionStyle]->setParent(qApp);
    }
    return styles[captionStyle];
}

} // namespace

void setTabStyle(QTabWidget* tab) {
    setTabStyle(tab, gAppStyle());
}

void setTabStyle(QTabWidget* tab, const clsAppStyle& s) {
    if (!tab) return;
    if (QStyle* caption = tabCaptionStyle(s.TabCaptionStyle))
        tab->tabBar()->setStyle(caption);
    else if (tab->tabBar()->style() != tab->style())
        tab->tabBar()->setStyle(nullptr);
    static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South, QTabWidget::West,
                                                        QTabWidget::East,  QTabWidget::East,  QTabWidget::West,
                                                        QTabWidget::East};
    const int pos = s.TabPosition >= 0 && s.TabPosition <= 6 ? s.TabPosition : 0;
    tab->setTabPosition(positions[pos]);
    // Chamfered and cut-corner tabs come nearest to the triangular shape; straight, button and
    // tool-bar tabs to the flat document mode, as does the flat appearance.
    tab->setTabShape(s.TabStyle == 2 || s.TabStyle == 4 ? QTabWidget::Triangular : QTabWidget::Rounded);
    tab->setDocumentMode(s.TabAppearance == 0 || s.TabStyle == 3 || s.TabStyle == 5 || s.TabStyle == 6);
    tab->tabBar()->setStyleSheet(s.TabBoldCurr != 0 ? QStringLiteral("QTabBar::tab:selected { font-weight: bold; }")
                                                    : QString());
    // The bar is a Tab stop whatever the settings draw: its pages are reached by the keys
    // (Ctrl+PageDown/Ctrl+PageUp, and the arrows on the bar), and the page keys mark its focus.
    tab->tabBar()->setFocusPolicy(Qt::TabFocus);
    commonKeys::showFocusRect(tab->tabBar(), s.TabShowFocusRect != 0);
    commonKeys::install();
}

namespace {

// Paints the part of a grid's viewport below the last row. With TdgEmptyRows on it shows empty
// rows in the row colours with their grid lines; off, it is plain window background, not a
// block of the row colour. The table paints first; this paints over what lies past its rows.
class GridAreaPainter : public QObject {
public:
    GridAreaPainter(QTableView* grid) : QObject(grid), m_grid(grid), m_viewport(grid->viewport()) {
        setObjectName(QStringLiteral("qvGridAreaPainter"));
        m_viewport->installEventFilter(this);
    }
    bool emptyRows = false;

protected:
    // The viewport still sends events while the grid is being destroyed (hide, child removal):
    // the event type is tested first and the grid is not touched for them, since by then only
    // its QWidget part is left. Paint events reach here only from a whole grid.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || m_busy || watched != m_viewport) return false;
        m_busy = true;
        QCoreApplication::sendEvent(watched, e);
        m_busy = false;
        paintBeyondRows(static_cast<QPaintEvent*>(e)->rect());
        paintFocusWithoutCurrent(m_grid);
        return true;
    }

private:
    void paintBeyondRows(const QRect& dirty) {
        QWidget* vp = m_grid->viewport();
        const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
        int top = 0;
        if (rows > 0) {
            const int last = rows - 1;
            top = m_grid->rowViewportPosition(last) + m_grid->rowHeight(last);
            if (m_grid->rowViewportPosition(last) < 0 && top <= 0) return; // scrolled past
        }
        if (top >= vp->height()) return;
        const QRect area(0, top, vp->width(), vp->height() - top);
        if (!area.intersects(dirty)) return;
        QPainter p(vp);
        p.setClipRect(dirty);
        const QPalette pal = m_grid->palette();
        if (!emptyRows) {
            p.fillRect(area, pal.color(QPalette::Window));
            return;
        }
        const int h = m_grid->verticalHeader()->defaultSectionSize();
        const int cols = m_grid->model() ? m_grid->model()->columnCount() : 0;
        int right = 0;
        for (int c = 0; c < cols; ++c)
            if (!m_grid->isColumnHidden(c))
                right = std::max(right, m_grid->columnViewportPosition(c) + m_grid->columnWidth(c));
        const QColor line = pal.color(QPalette::Mid);
        for (int i = 0, y = top; y < vp->height(); ++i, y += h) {
            const bool odd = (rows + i) % 2 == 1;
            const QColor fill =
                odd && m_grid->alternatingRowColors() ? pal.color(QPalette::AlternateBase) : pal.color(QPalette::Base);
            p.fillRect(QRect(0, y, right, h), fill);
            if (m_grid->showGrid()) {
                p.setPen(line);
                p.drawLine(0, y + h - 1, right - 1, y + h - 1);
                for (int c = 0; c < cols; ++c)
                    if (!m_grid->isColumnHidden(c)) {
                        const int x = m_grid->columnViewportPosition(c) + m_grid->columnWidth(c) - 1;
                        p.drawLine(x, y, x, y + h - 1);
                    }
            }
        }
        if (right < vp->width())
            p.fillRect(QRect(right, top, vp->width() - right, area.height()), pal.color(QPalette::Window));
    }

    QTableView* m_grid;
    bool m_busy = false;
    // Compared with instead of asking the grid, which may be half destroyed.
    QPointer<QWidget> m_viewport;
};

GridAreaPainter* areaPainter(QTableView* grid) {
    if (auto* p = grid->findChild<GridAreaPainter*>(QStringLiteral("qvGridAreaPainter"), Qt::FindDirectChildrenOnly))
        return p;
    return new GridAreaPainter(grid);
}

void applyGridLook(QTableView* grid, int marqueeStyle, const clsAppStyle& s) {
    areaPainter(grid)->emptyRows = s.TdgEmptyRows != 0;
    // The columns fill the grid's width: the last one takes what the others leave.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setShowGrid(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setSelectionMode(marqueeStyle == 5 ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    const bool rows = marqueeStyle == 3 || marqueeStyle == 4 || marqueeStyle == 7;
    grid->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);

    const bool alternate = s.TdgAlternatingRowStyle != 0;
    grid->setAlternatingRowColors(alternate);
    QPalette pal = grid->palette();
    // Row 0 counts as even: the even-row colour is the base and the odd rows alternate.
    const QColor base = toQColor(alternate ? s.TdgEvenBackColor : s.TdgStyleColor);
    const QColor odd = toQColor(s.TdgOddBackColor);
    if (base.isValid()) pal.setColor(QPalette::Base, base);
    if (odd.isValid()) pal.setColor(QPalette::AlternateBase, odd);
    grid->setPalette(pal);
}

} // namespace

void setGridStyle(QTableView* grid, int marqueeStyle) {
    setGridStyle(grid, marqueeStyle, gAppStyle());
}

void setGridStyle(QTableView* grid, int marqueeStyle, const clsAppStyle& looks) {
    if (!grid) return;
    if (marqueeStyle == -1) marqueeStyle = looks.TdgMarqueeStyle;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    applyGridLook(grid, marqueeStyle, looks);
}

void setListLook(QTableView* grid) {
    const clsAppStyle& s = gAppStyle();
    setGridStyle(grid, s.TdgMarqueeStyle);
    if (s.TdgStampDiffType == 0) {
        // Rows are told apart by back colour, so alternating colours would blur them.
        grid->setAlternatingRowColors(false);
        const QColor base = toQColor(s.TdgStampHasNoBackColor);
        if (base.isValid()) {
            QPalette pal = grid->palette();
            pal.setColor(QPalette::Base, base);
            grid->setPalette(pal);
        }
    }
    grid->viewport()->update();
}

void setTradesLook(ListGrid* grid, std::function<bool(int row)> isPurchase) {
    const clsAppStyle& s = gAppStyle();
    setGridStyle(grid, s.TdgMarqueeStyle);
    const bool byBackColour = s.TdgHistoryDiffType == 0;
    const QColor inBack = toQColor(s.TdgHistoryInBackColor);
    const QColor outBack = toQColor(s.TdgHistoryOutBackColor);
    const QColor inText = toQColor(s.TdgHistoryInForeColor);
    const QColor outText = toQColor(s.TdgHistoryOutForeColor);
    if (byBackColour) {
        grid->setAlternatingRowColors(false);
        if (outBack.isValid()) {
            QPalette pal = grid->palette();
            pal.setColor(QPalette::Base, outBack);
            grid->setPalette(pal);
        }
    }
    grid->setRowStyler([isPurchase = std::move(isPurchase), byBackColour, inBack, outBack, inText,
                        outText](int row, CellStyle& style) {
        const bool purchase = isPurchase(row);
        if (byBackColour) {
            style.background = purchase ? inBack : outBack;
            style.foreground = QColor(Qt::black);
        } else {
            style.foreground = purchase ? inText : outText;
        }
        return true;
    });
}

void setEditGridStyle(QTableView* grid) {
    if (!grid) return;
    // Locked columns are refused by the model's item flags; the owning window handles each value.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    applyGridLook(grid, 6, gAppStyle());
}

void setSummaryGridLook(QTableView* grid) {
    if (!grid) return;
    // One row of totals: nothing to choose, so nothing looks chosen.
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    if (grid->selectionModel()) grid->selectionModel()->clear();
}

} // namespace modCommon
