/*
 * Shows a picture through a framed area that holds an actual-size label, a scaled label and a
 * caption, beside two scroll bars. setFileName, SetPicture and LoadData all end in showPicture,
 * which stores the pixmap and calls LayoutPicture. LayoutPicture hands the sizes to
 * pictureLayout::arrange and places the children and bars from its result; each setter that
 * touches size, border, caption or mode lays out again at once. Mouse events on the children are
 * caught by the event filter and become Click, DblClick and MouseUp. The menu keys become a
 * right-button MouseUp, with menuByKey true while it is emitted.
 */
#include "app/ui/telvonpicturebox.h"

#include "app/core/apperror.h"
#include "app/core/messageservice.h"
#include "app/ui/picturelayout.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <utility>

namespace {

const QString kBoxTitle = QStringLiteral("Telvon Picture Box");
const QString kNoPicture = QStringLiteral("暂无图片");
// The caption's own size before its text asks for more: 855 by 435 twips.
constexpr int kCaptionWidth = 57;
// At 15 twips a pixel: 855 / 15 = 57 and 435 / 15 = 29.
constexpr int kCaptionHeight = 29;

// The content decides the format; the extension is tried only when the content alone does not.
QPixmap decodePicture(const QByteArray& bytes, const QString& extension) {
    QImage image = QImage::fromData(bytes);
    // A given format makes Qt use that reader instead of guessing from the content.
    if (image.isNull() && !extension.isEmpty()) image = QImage::fromData(bytes, extension.toLatin1().constData());
    if (image.isNull()) throw AppError(481, QStringLiteral("Invalid picture"));
    return QPixmap::fromImage(image);
}

// Any other button gives 0.
int buttonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// The flags add up as bits: Shift+Ctrl gives 3; Meta is not reported.
int shiftCode(Qt::KeyboardModifiers modifiers) {
    int code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

} // namespace

TelvonPictureBox::TelvonPictureBox(QWidget* parent) : QWidget(parent) {
    m_picOuter = new QFrame(this);
    m_picOuter->setObjectName(QStringLiteral("picOuter"));
    m_picInner = new QLabel(m_picOuter);
    m_picInner->setObjectName(QStringLiteral("picInner"));
    m_imgInner = new QLabel(m_picOuter);
    m_imgInner->setObjectName(QStringLiteral("imgInner"));
    // The label stretches its pixmap over whatever geometry LayoutPicture gives it, which is how
    // both fit and stretch are drawn.
    m_imgInner->setScaledContents(true);
    m_lblCaption = new QLabel(m_picOuter);
    m_lblCaption->setObjectName(QStringLiteral("lblCaption"));
    m_lblCaption->setAlignment(Qt::AlignCenter);
    m_lblCaption->setWordWrap(true);
    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_hScroll->setObjectName(QStringLiteral("HScroll"));
    m_vScroll = new QScrollBar(Qt::Vertical, this);
    m_vScroll->setObjectName(QStringLiteral("VScroll"));
    // All start hidden; LayoutPicture shows only what the current mode needs.
    m_picInner->hide();
    m_imgInner->hide();
    m_hScroll->hide();
    m_vScroll->hide();

    // Only these four are filtered, so the scroll bars keep their own clicks.
    for (QWidget* w : {static_cast<QWidget*>(m_picOuter), static_cast<QWidget*>(m_picInner),
                       static_cast<QWidget*>(m_imgInner), static_cast<QWidget*>(m_lblCaption)})
        w->installEventFilter(this);

    // The bars move the picture; its position across the other direction stays as arranged.
    connect(m_hScroll, &QScrollBar::valueChanged, this,
            [this](int value) { m_picInner->move(m_picOuter->frameWidth() - value, m_picInner->y()); });
    // At value 0 the picture sits just inside the border; at 100 it starts 100 pixels beyond it.
    connect(m_vScroll, &QScrollBar::valueChanged, this,
            [this](int value) { m_picInner->move(m_picInner->x(), m_picOuter->frameWidth() - value); });

    setBorderStyle(1);
    setCaption(kNoPicture);
    setToolTipText(kNoPicture);
}

void TelvonPictureBox::setMenuByKeys(bool on) {
    // Tab focus only, so a click does not take the focus; NoFocus is also what turns the menu keys
    // off in keyPressEvent and contextMenuEvent.
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void TelvonPictureBox::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so a Menu key reported with it still counts as pressed alone.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool opens = (event->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
                       (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
    if (!opens || focusPolicy() == Qt::NoFocus) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The window system follows the Menu key with a context-menu event of its own: one menu.
    m_menuKeyPressed = event->key() == Qt::Key_Menu;
    openMenuByKey();
}

void TelvonPictureBox::contextMenuEvent(QContextMenuEvent* event) {
    // A right click reaches the host through MouseUp already; only the keys come here.
    if (event->reason() != QContextMenuEvent::Keyboard || focusPolicy() == Qt::NoFocus) {
        event->ignore();
        return;
    }
    // The keyboard context-menu event that follows a handled Menu key press only clears the flag;
    // without such a press, it opens the menu.
    if (!std::exchange(m_menuKeyPressed, false)) openMenuByKey();
}

void TelvonPictureBox::openMenuByKey() {
    m_menuByKey = true;
    // Right button (2), no shift, at the box's middle: a 201×150 box gives (100, 75) by integer
    // division.
    emit MouseUp(2, 0, float(width() / 2), float(height() / 2));
    // The flag is true only while the emit runs, so only a slot run directly by it sees true.
    m_menuByKey = false;
}

void TelvonPictureBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    showFocus(true);
}

void TelvonPictureBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    showFocus(false);
}

void TelvonPictureBox::showFocus(bool shown) {
    // The frame in the selection colour marks the box that has the keys.
    m_picOuter->setStyleSheet(shown ? QStringLiteral("#picOuter { border: 2px solid palette(highlight); }")
                                    : QString());
    // The 2-pixel style border changes the frame width that LayoutPicture places the children by.
    LayoutPicture();
}

void TelvonPictureBox::setBorderStyle(int style) {
    // Any style other than 0 gives a single plain line.
    m_picOuter->setFrameStyle(style == 0 ? QFrame::NoFrame : QFrame::Box | QFrame::Plain);
    m_picOuter->setLineWidth(1);
    LayoutPicture();
}

QString TelvonPictureBox::Caption() const {
    return m_lblCaption->text();
}

void TelvonPictureBox::setCaption(const QString& caption) {
    m_lblCaption->setText(caption);
    LayoutPicture();
}

void TelvonPictureBox::setToolTipText(const QString& text) {
    m_toolTip = text;
    m_picOuter->setToolTip(text);
    m_picInner->setToolTip(text);
    m_imgInner->setToolTip(text);
}

QString TelvonPictureBox::extensionOf(const QString& name) {
    // The dot may be anywhere: "photo.jpeg" gives "peg", "my.photo" gives "oto".
    return name.contains(QLatin1Char('.')) ? name.right(3) : QString();
}

void TelvonPictureBox::setFileName(const QString& name) {
    QString trimmed = name.trimmed();
    // An empty name is not checked and simply empties the picture.
    if (!trimmed.isEmpty() && !QFileInfo(trimmed).isFile()) {
        Msg::service().box(Msg::Icon::Warning, kBoxTitle,
                           QStringLiteral("File ") + trimmed + QStringLiteral(" not exist!"), Msg::Buttons::Ok);
        trimmed.clear();
    }
    m_fileName = trimmed;
    try {
        SetPicture(trimmed);
    } catch (...) {
        // A name whose picture is not shown would make the host believe it has one.
        m_fileName.clear();
        // The picture has already been emptied by SetPicture; the error goes on to the caller.
        throw;
    }
}

void TelvonPictureBox::LoadData(const QByteArray& bytes, const QString& name) {
    // Empty bytes empty the picture without an error, and the name is not kept.
    if (bytes.isEmpty()) {
        m_fileName.clear();
        showPicture(QPixmap());
        return;
    }
    const QString trimmed = name.trimmed();
    try {
        // decodePicture throws AppError 481 for bytes no reader accepts.
        showPicture(decodePicture(bytes, extensionOf(trimmed)));
    } catch (...) {
        m_fileName.clear();
        showPicture(QPixmap());
        throw;
    }
    // The name is kept only once the bytes have been shown.
    m_fileName = trimmed;
}

void TelvonPictureBox::SetPicture(const QString& fileName) {
    if (fileName.isEmpty()) {
        showPicture(QPixmap());
        return;
    }
    QImage image(fileName);
    if (image.isNull()) {
        // The views are emptied before the throw so the previous picture does not stay on screen.
        showPicture(QPixmap());
        throw AppError(481, QStringLiteral("Invalid picture"));
    }
    showPicture(QPixmap::fromImage(image));
}

void TelvonPictureBox::showPicture(const QPixmap& picture) {
    m_picture = picture;
    m_picInner->setPixmap(picture);
    // This label does not scale, so at its pixmap's size it shows the picture pixel for pixel.
    m_picInner->resize(picture.size());
    // The scaled label gets its size from LayoutPicture.
    m_imgInner->setPixmap(picture);
    LayoutPicture();
}

void TelvonPictureBox::setPictureSize(double size) {
    m_pictureSize = size;
    LayoutPicture();
}

void TelvonPictureBox::setStretch(int stretch) {
    m_stretch = stretch;
    LayoutPicture();
}

QRect TelvonPictureBox::fittedGeometry() const {
    return m_imgInner->geometry();
}

QRect TelvonPictureBox::actualGeometry() const {
    return m_picInner->geometry();
}

bool TelvonPictureBox::actualVisible() const {
    return !m_picInner->isHidden();
}

bool TelvonPictureBox::fittedVisible() const {
    return !m_imgInner->isHidden();
}

void TelvonPictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPicture();
}

void TelvonPictureBox::LayoutPicture() {
    using namespace pictureLayout;
    Input in;
    in.stretch = m_stretch;
    in.controlWidth = width();
    in.controlHeight = height();
    in.hasPicture = !m_picture.isNull();
    in.pictureWidth = m_picture.width();
    in.pictureHeight = m_picture.height();
    in.pictureSize = m_pictureSize;
    // Taken from the style, so the room the layout keeps is the room the bars draw in.
    in.barThickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    in.frameBorder = m_picOuter->frameWidth();
    in.caption = m_lblCaption->text();
    // The caption keeps its own size unless its text needs more room than that, up to the frame.
    // It shows only without a picture; with one, it is a stamp's code and name, which may run to
    // thousands of characters and is not laid out for nothing.
    if (!in.hasPicture) {
        const double innerWidth = std::max(0.0, in.controlWidth - 2 * in.frameBorder);
        const int textWidth = m_lblCaption->fontMetrics().horizontalAdvance(in.caption) + 8;
        // A 300-pixel control with a 1-pixel frame leaves 298: a 40-pixel text (48) gets 57, a
        // 500-pixel one (508) gets 298 and wraps into more height.
        in.captionWidth = std::min(innerWidth, double(std::max(kCaptionWidth, textWidth)));
        in.captionHeight = std::max(kCaptionHeight, m_lblCaption->heightForWidth(int(in.captionWidth)));
    }

    const Result r = arrange(in);
    // With a picture the caption is hidden even when arrange places nothing.
    if (in.hasPicture) m_lblCaption->hide();
    // Nothing arranged leaves every child where it last was.
    if (!r.arranged) return;

    const int border = m_picOuter->frameWidth();
    auto place = [border](QWidget* w, double x, double y, double width, double height) {
        // The layout's coordinates are inside the frame, so the border is added after rounding.
        w->setGeometry(qRound(x) + border, qRound(y) + border, qRound(width), qRound(height));
    };
    m_picOuter->setGeometry(r.frame.toRect());

    if (!in.hasPicture) {
        m_picInner->hide();
        m_imgInner->hide();
        m_hScroll->hide();
        m_vScroll->hide();
        place(m_lblCaption, r.captionPos.x(), r.captionPos.y(), in.captionWidth, in.captionHeight);
        m_lblCaption->setVisible(r.captionVisible);
        return;
    }

    auto setBar = [](QScrollBar* bar, const ScrollBar& b) {
        if (!b.visible) {
            bar->hide();
            return;
        }
        bar->setGeometry(b.geometry.toRect());
        bar->setRange(0, b.maximum);
        bar->setPageStep(b.largeStep);
        bar->setSingleStep(b.smallStep);
        // Each layout sets the bar back to 0.
        bar->setValue(0);
        bar->show();
    };
    m_picInner->setVisible(r.actualVisible);
    m_imgInner->setVisible(r.fittedVisible);
    if (r.actualVisible) place(m_picInner, r.actualPos.x(), r.actualPos.y(), in.pictureWidth, in.pictureHeight);
    if (r.fittedVisible) place(m_imgInner, r.fitted.x(), r.fitted.y(), r.fitted.width(), r.fitted.height());
    setBar(m_hScroll, r.horizontal);
    setBar(m_vScroll, r.vertical);
}

bool TelvonPictureBox::eventFilter(QObject* watched, QEvent* event) {
    // Only the frame and the actual-size picture give Click; the fitted picture and the caption
    // give MouseUp alone.
    const bool clickable = watched == m_picOuter || watched == m_picInner;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // A double click on any watched child is consumed.
        emit DblClick();
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (clickable && mouse->button() == Qt::LeftButton) emit Click();
        emit MouseUp(buttonCode(mouse->button()), shiftCode(mouse->modifiers()), float(mouse->position().x()),
                     float(mouse->position().y()));
        return true;
    }
    case QEvent::MouseButtonPress:
        // Taken here so the press does not travel on to the host and start anything there.
        return true;
    default:
        // All other events go on as usual.
        return QWidget::eventFilter(watched, event);
    }
}
