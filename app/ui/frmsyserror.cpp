/*
 * Builds a modal, fixed-size error window laid out in twips: an icon, a notice, OK and a details
 * toggle, and a read-only details box below them. The window's height alone decides whether the
 * details box is seen, and applyDetailsState sets that height and the toggle's caption from
 * m_detailsShown. The constructor shows the general report notice with empty details. The caller
 * sets ErrorInfo and then calls SetDetails to fill both. Each time the window is shown it is
 * resized and centred on its screen.
 */
#include "app/ui/frmsyserror.h"
#include "app/ui/themeicons.h"

#include "app/core/clslangchs.h"
#include "app/core/errortail.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace {

// The caption and border of a fixed tool window, which the layout's outer sizes include but a
// Qt widget's size does not.
constexpr int kCaptionAndBorderTwips = 360;
// Subtracted from kWidthTwips to give the client width that setFixedSize takes.
constexpr int kSideBordersTwips = 90;

int px(int width) {
    return twips::toPixels(width);
}

QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

const QString kShowCaption = QStringLiteral("详细信息>>>");
const QString kHideCaption = QStringLiteral("<<<详细信息");

} // namespace

frmSysError::frmSysError(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    static const char* ctx = "frmSysError.Form_Load()";
    setModal(true);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(twipsRect(90, 90, 510, 480));
    imgIcon->setScaledContents(true);
    imgIcon->setPixmap(themeIcons::icon("dialog-error").pixmap(48, 48));

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    // Its right edge in line with the details box: the window is narrower than the twips of its
    // frame suggest, and a wider label cut its longest lines at the window's edge.
    lblInfo->setGeometry(twipsRect(720, 180, 4785, 1905));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);

    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setGeometry(twipsRect(3105, 2160, 1140, 330));
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &frmSysError::cmdOk_Click);

    cmdDetails = new QPushButton(kShowCaption, this);
    cmdDetails->setObjectName(QStringLiteral("cmdDetails"));
    cmdDetails->setGeometry(twipsRect(4410, 2160, 1140, 330));
    {
        // Wide enough for either caption in the program's font; it grows to the left so its
        // right edge stays in line with the details box.
        const QFontMetrics fm(cmdDetails->font());
        // The 20 pixels leave room for the button's frame around the wider caption.
        const int needed = std::max(fm.horizontalAdvance(kShowCaption), fm.horizontalAdvance(kHideCaption)) + 20;
        QRect r = cmdDetails->geometry();
        // Only the left edge moves. At 15 twips a pixel the button spans x 294 to 369, 76 wide; a
        // need of 100 moves its left edge to 270, keeping its right edge at 369.
        if (needed > r.width()) r.setLeft(r.right() - needed + 1);
        cmdDetails->setGeometry(r);
    }
    cmdDetails->setAutoDefault(false);
    connect(cmdDetails, &QPushButton::clicked, this, &frmSysError::cmdDetails_Click);

    txtDetails = new QPlainTextEdit(this);
    txtDetails->setTabChangesFocus(true);
    txtDetails->setObjectName(QStringLiteral("txtDetails"));
    txtDetails->setGeometry(twipsRect(540, 2655, 4965, 1545));
    txtDetails->setReadOnly(true);
    txtDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = txtDetails->palette();
    // The details box is filled with the window's inactive background colour rather than the usual
    // edit colour.
    pal.setColor(QPalette::Base, palette().color(QPalette::Inactive, QPalette::Window));
    txtDetails->setPalette(pal);

    try {
        m_detailsShown = false;
        lblInfo->setText(gLang().ERR_REPORT);
        // m_errorInfo is still empty here unless set before construction finished, so the box
        // starts blank.
        txtDetails->setPlainText(m_errorInfo);
        applyDetailsState();
    } catch (const std::exception& e) {
        modCommon::logError(QString::fromLatin1(ctx), e);
    }
}

void frmSysError::SetDetails() {
    txtDetails->setPlainText(m_errorInfo);
    lblInfo->setText(modCommon::sysErrorNotice(m_errorInfo));
}

void frmSysError::applyDetailsState() {
    // Hidden: 2955 minus 360 twips gives 173 pixels of client height, above the details box's top
    // at 177 pixels, so the box is cut off. Shown: 4635 minus 360 gives 285 pixels, which takes it
    // in.
    const int height = m_detailsShown ? kShownHeightTwips : kHiddenHeightTwips;
    cmdDetails->setText(m_detailsShown ? kHideCaption : kShowCaption);
    setFixedSize(px(kWidthTwips - kSideBordersTwips), px(height - kCaptionAndBorderTwips));
}

void frmSysError::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The size is set again before the frame is measured, so the centring uses the final size.
    applyDetailsState();
    // A window not yet placed on a screen falls back to the primary screen.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        // The whole frame, caption included, is centred on the screen's available area.
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void frmSysError::cmdDetails_Click() {
    static const char* ctx = "frmSysError.cmdDetails_Click()";
    try {
        m_detailsShown = !m_detailsShown;
        applyDetailsState();
    } catch (const std::exception& e) {
        modCommon::logError(QString::fromLatin1(ctx), e);
    }
}

void frmSysError::cmdOk_Click() {
    static const char* ctx = "frmSysError.cmdOk_Click()";
    try {
        accept();
    } catch (const std::exception& e) {
        modCommon::logError(QString::fromLatin1(ctx), e);
    }
}
