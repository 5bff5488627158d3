// The list grid's cell painter. Internal to the list grid (listgrid.cpp sets it on every grid).
#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <memory>

// The common styles lay a cell's text out several times over (for the cell's layout, for eliding,
// for drawing), which costs a list of short cells more than its reading. A plain cell (text only,
// one line, nothing being edited, not the one with the keyboard focus) is painted here as those
// styles paint it, the same background, margins, alignment, eliding and colours, with one layout
// that is kept for the next cell showing the same text in a column of the same width: a list's
// units, dates, counts and prices repeat from row to row, and a repaint shows the same cells
// again. Anything else, and every other style, goes the style's own way.
class ListGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // A cell of plain text, not edited and without the keyboard focus, painted as the common style
    // paints it from one question to the model: the full style option would copy the palette for
    // every cell that has a colour of its own. False leaves every other cell to the style.
    bool paintPlain(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const QStyle* style) const;

    // Only the styles whose item painting is the common one, not a style sheet's or a proxy's.
    static bool paintsLikeCommonStyle(const QStyle* style);

    static QTextLine layOutLine(QTextLayout& layout, const QTextOption& textOption, int width);

    struct LayoutKey {
        QString text;
        int width, height, alignment, direction, elide;
        bool operator==(const LayoutKey& o) const {
            return width == o.width && height == o.height && alignment == o.alignment && direction == o.direction &&
                   elide == o.elide && text == o.text;
        }
    };
    friend size_t qHash(const LayoutKey& k, size_t seed) {
        return qHashMulti(seed, k.text, k.width, k.height, k.alignment, k.direction, k.elide);
    }
    struct LaidOut {
        std::shared_ptr<QTextLayout> layout; // the elided text where the text does not fit
        QPointF offset;                      // from the text area's top left
    };
    static constexpr qsizetype kLayoutsKept = 1500;

    void drawText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& whole, Qt::Alignment alignment,
                  const QColor& pen, const QStyle* style) const;

    static LaidOut layOut(const QStyleOptionViewItem& opt, const QString& text, Qt::Alignment alignment,
                          const QRect& textRect);

    mutable QHash<LayoutKey, LaidOut> m_layouts;
    mutable QFont m_layoutFont;
};
