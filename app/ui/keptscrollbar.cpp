/*
 * Paints a scroll bar from a few kept pictures: while no mouse is over or pressed on it, each look
 * is drawn once by the style into a pixmap and reused. Pictures are kept most recently used first,
 * and a style change clears them; m_stylePaints counts each real style drawing.
 */
#include "app/ui/keptscrollbar.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

namespace {
// At most three pictures are kept; a fourth look drops the least recently used.
constexpr size_t kPicturesKept = 3;
} // namespace

bool KeptScrollBar::Looks::operator==(const Looks& o) const {
    return size == o.size && pixelRatio == o.pixelRatio && minimum == o.minimum && maximum == o.maximum &&
           position == o.position && pageStep == o.pageStep && singleStep == o.singleStep && state == o.state &&
           direction == o.direction && upsideDown == o.upsideDown && palette == o.palette && style == o.style;
}

KeptScrollBar::KeptScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    adoptStyle();
}

// A hovered or pressed part is drawn from the bar's own state, which only the bar's own painting
// knows; a style whose bars fade in and out animates them.
bool KeptScrollBar::keepsPictures() const {
    return !underMouse() && QApplication::mouseButtons() == Qt::NoButton &&
           !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

// The default style fills the whole bar, so what lies behind it need not be painted first.
void KeptScrollBar::adoptStyle() {
    setAttribute(Qt::WA_OpaquePaintEvent, qstrcmp(style()->metaObject()->className(), "QFusionStyle") == 0);
    m_pictures.clear();
}

void KeptScrollBar::changeEvent(QEvent* e) {
    if (e->type() == QEvent::StyleChange) adoptStyle();
    QScrollBar::changeEvent(e);
}

void KeptScrollBar::paintEvent(QPaintEvent* e) {
    // Hovered, pressed or transient bars take the normal painting every time and are not kept.
    if (!keepsPictures()) {
        ++m_stylePaints;
        QScrollBar::paintEvent(e);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    Looks now;
    now.size = size();
    now.pixelRatio = devicePixelRatioF();
    now.minimum = opt.minimum;
    now.maximum = opt.maximum;
    now.position = opt.sliderPosition;
    now.pageStep = opt.pageStep;
    now.singleStep = opt.singleStep;
    now.state = int(opt.state);
    now.direction = int(opt.direction);
    now.upsideDown = opt.upsideDown;
    now.palette = palette().cacheKey();
    now.style = style();
    // A picture is reused only when every field of Looks matches, so a new slider position or
    // palette makes a new one.
    auto kept = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const Picture& p) { return p.looks == now; });
    if (kept == m_pictures.end()) {
        QPixmap pixmap(size() * now.pixelRatio);
        pixmap.setDevicePixelRatio(now.pixelRatio);
        // Transparent first, since a style that does not fill the whole bar leaves the rest
        // showing through.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setBrush(palette().brush(backgroundRole()));
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &painter, this);
        ++m_stylePaints;
        // Drops the back entry, the least recently used, before the new picture goes to the front.
        if (m_pictures.size() == kPicturesKept) m_pictures.pop_back();
        kept = m_pictures.insert(m_pictures.begin(), Picture{now, pixmap});
    } else if (kept != m_pictures.begin()) {
        // Moves the hit to the front, shifting those before it back one place, so the order stays
        // most recent first.
        std::rotate(m_pictures.begin(), kept, kept + 1);
        kept = m_pictures.begin();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, kept->pixmap);
}
