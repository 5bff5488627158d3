/*
 * Paints list-grid cells, choosing per cell between the style's own item drawing and a direct one.
 * paint tries paintPlain only under the common styles. paintPlain reads six roles in one model
 * call and hands back to the style any cell it can't match. Otherwise it fills the background and
 * passes the text to drawText. drawText cuts the text to what the cell shows and draws it from a
 * layout looked up in m_layouts, or built by layOut on a miss. The cache is emptied whenever the
 * font changes, so every layout kept was made with m_layoutFont.
 */
#include "app/ui/listgriddelegate.h"

#include "app/ui/showntext.h"

#include <QApplication>
#include <QPainter>
#include <array>

void ListGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // paintPlain returning false falls through to the style path below, as does any other style.
    if (paintsLikeCommonStyle(style) && paintPlain(painter, option, index, style)) return;
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style lays the whole text out, however little of it the cell shows.
    opt.text = shownText::cut(opt.text, opt.font, opt.rect.width(), opt.textElideMode);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

bool ListGridDelegate::paintPlain(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                  const QStyle* style) const {
    constexpr auto extras =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    // The highlight below fills the whole cell rect, which matches the style's selection only when
    // showDecorationSelected is set.
    if ((option.features & extras) || !option.showDecorationSelected) return false;
    if (option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) return false;
    std::array<QModelRoleData, 6> roles{{QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::TextAlignmentRole),
                                         QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::BackgroundRole),
                                         QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::DecorationRole)}};
    // One question to the model for all six roles: 0 display, 1 alignment, 2 foreground, 3
    // background, 4 check state, 5 decoration.
    index.multiData(roles);
    if (roles[4].data().isValid() || roles[5].data().isValid()) return false;
    const QVariant& display = roles[0].data();
    // A display value of any other type (a number, a date) goes to the style; an invalid one
    // paints as empty text.
    if (display.isValid() && display.typeId() != QMetaType::QString) return false;
    const QString text = display.toString();
    for (const QChar c : text)
        if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x9c)) return false;
    Qt::Alignment alignment = option.displayAlignment;
    if (roles[1].data().isValid()) alignment = roles[1].data().value<Qt::Alignment>();

    painter->save();
    // Intersecting keeps a clip the view already set, while the fill and text stay inside the
    // cell.
    painter->setClipRect(option.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    // An enabled cell in an inactive window takes the Inactive colours; a disabled one stays
    // Disabled.
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    const QVariant& background = roles[3].data();
    if (selected) {
        // A chosen row shows the highlight over its own colours, its text in the highlight's.
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else if (background.isValid()) {
        const QBrush brush = qvariant_cast<QBrush>(background);
        if (brush.style() != Qt::NoBrush) {
            const QPointF origin = painter->brushOrigin();
            // A pattern or gradient brush is anchored at the cell's corner, not the widget's, and
            // the old origin is put back for later fills.
            painter->setBrushOrigin(option.rect.topLeft());
            painter->fillRect(option.rect, brush);
            painter->setBrushOrigin(origin);
        }
    }
    // An empty text skips drawing only; the background above is already painted.
    if (!text.isEmpty()) {
        QColor pen;
        if (selected)
            pen = option.palette.color(group, QPalette::HighlightedText);
        else if (roles[2].data().isValid())
            pen = qvariant_cast<QBrush>(roles[2].data()).color();
        else
            pen = option.palette.color(group, QPalette::Text);
        drawText(painter, option, text, alignment, pen, style);
    }
    painter->restore();
    return true;
}

bool ListGridDelegate::paintsLikeCommonStyle(const QStyle* style) {
    const char* name = style->metaObject()->className();
    // Exact class names, so a subclass, proxy or style-sheet style reports another name and keeps
    // the style path.
    return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
}

// A single line at the given width, placed at the layout's origin; the manual wrap mode set by the
// caller keeps it from breaking.
QTextLine ListGridDelegate::layOutLine(QTextLayout& layout, const QTextOption& textOption, int width) {
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

void ListGridDelegate::drawText(QPainter* painter, const QStyleOptionViewItem& opt, const QString& whole,
                                Qt::Alignment alignment, const QColor& pen, const QStyle* style) const {
    // For example, a focus margin of 2 gives 3 pixels on each side, so a 100-pixel cell leaves a
    // 94-pixel text rect.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    // A long text (a name of thousands of characters) is laid out only as far as the cell can
    // show it: shaping the rest, to elide it away, cost tens of milliseconds a cell.
    const QString text = shownText::cut(whole, opt.font, textRect.width(), opt.textElideMode);
    // The whole cache is dropped, rather than trimmed, once it holds kLayoutsKept entries; the
    // font is not in the key, so a font change must empty it too.
    if (opt.font != m_layoutFont || m_layouts.size() >= kLayoutsKept) {
        m_layouts.clear();
        m_layoutFont = opt.font;
    }
    const LayoutKey key{text,           textRect.width(),   textRect.height(),
                        int(alignment), int(opt.direction), int(opt.textElideMode)};
    auto kept = m_layouts.find(key);
    // Only a miss lays text out; repeated cells of the same width reuse the layout.
    if (kept == m_layouts.end()) kept = m_layouts.insert(key, layOut(opt, text, alignment, textRect));
    painter->setPen(pen);
    // Only the vertical offset is added; horizontal placement comes from the alignment inside the
    // line's width.
    kept->layout->draw(painter, textRect.topLeft() + kept->offset);
}

ListGridDelegate::LaidOut ListGridDelegate::layOut(const QStyleOptionViewItem& opt, const QString& text,
                                                   Qt::Alignment alignment, const QRect& textRect) {
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    // visualAlignment turns leading or trailing alignment into left or right for the cell's
    // direction.
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, alignment));

    LaidOut out;
    out.layout = std::make_shared<QTextLayout>(text, opt.font);
    const QTextLine line = layOutLine(*out.layout, textOption, textRect.width());
    // The text's own line places it, elided or not.
    const QSize size = out.layout->boundingRect().size().toSize();
    // For example, a 16-pixel-high line in a 24-pixel rect with AlignVCenter gives an offset of 4.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, size, textRect);
    out.offset = QPointF(0, placed.top() - textRect.top());
    // Too wide: the layout is rebuilt from the elided text, keeping the offset measured on the
    // full text's line.
    if (line.naturalTextWidth() > textRect.width()) {
        out.layout = std::make_shared<QTextLayout>(
            QFontMetrics(opt.font).elidedText(text, opt.textElideMode, textRect.width()), opt.font);
        layOutLine(*out.layout, textOption, textRect.width());
    }
    return out;
}
