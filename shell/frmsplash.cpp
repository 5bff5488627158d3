#include "shell/frmsplash.h"

#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/toolslib.h"
#include "shell/desktop.h"
#include "shell/handover.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

namespace {
const int kWidth = 480;
const int kHeight = 300;

// Each label is 20 pixels high, with light text on a transparent background so the picture shows
// through; style is appended after these rules, so it can add to or override them.
QLabel* overlayLabel(QWidget* parent, int x, int y, int w, const QString& style) {
    auto* l = new QLabel(parent);
    l->setGeometry(x, y, w, 20);
    l->setStyleSheet(QStringLiteral("color: #f5ead0; background: transparent;") + style);
    return l;
}
} // namespace

SplashFace::SplashFace(const QString& objectName, const QString& emailCaption, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Tool) {
    setObjectName(objectName);
    setFixedSize(kWidth, kHeight);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("picSplash"));
    m_picture->setGeometry(0, 0, kWidth, kHeight);
    m_picture->setPixmap(QPixmap(QStringLiteral(":/images/splash.png")));

    lblVersion = overlayLabel(this, 24, 196, 430, QString());
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblWebsite = overlayLabel(this, 24, 220, 430, QStringLiteral("text-decoration: underline;"));
    lblWebsite->setObjectName(QStringLiteral("lblWebsite"));
    auto* emailLabel = overlayLabel(this, 24, 242, 50, QString());
    emailLabel->setText(emailCaption);
    lblEmail = overlayLabel(this, 74, 242, 380, QStringLiteral("text-decoration: underline;"));
    lblEmail->setObjectName(QStringLiteral("lblEmail"));
    lblCopyright = overlayLabel(this, 24, 268, 430, QStringLiteral("font-size: 11px;"));
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblWebsite->setCursor(Qt::PointingHandCursor);
    lblEmail->setCursor(Qt::PointingHandCursor);
    // The email caption label is not in this list, so releases on it are not handled by this
    // filter.
    for (QWidget* w :
         {static_cast<QWidget*>(m_picture), static_cast<QWidget*>(lblVersion), static_cast<QWidget*>(lblCopyright),
          static_cast<QWidget*>(lblWebsite), static_cast<QWidget*>(lblEmail)})
        w->installEventFilter(this);
    fillTexts();
}

void SplashFace::fillTexts() {
    // Built before the try, so any error is reported as, for example, "frmSplash.Form_Load()".
    const QString ctx = objectName() + QStringLiteral(".Form_Load()");
    try {
        lblVersion->setText(gAppInfo().AppVersion);
        lblWebsite->setText(gLang().APP_WEB_HOME);
        lblEmail->setText(gLang().APP_EMAIL_ADDRESS);
        lblCopyright->setText(gLang().APP_COPYRIGHT);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void SplashFace::keyPressEvent(QKeyEvent* e) {
    // Every key hands over (Esc included), as the window takes keys before its controls.
    e->accept();
    try {
        dismiss();
    } catch (const std::exception& ex) {
        modCommon::reportError(objectName() + QStringLiteral(".Form_KeyPress()"), ex);
    }
}

bool SplashFace::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::MouseButtonRelease) return QDialog::eventFilter(watched, e);
    // For example, a click on lblEmail in frmAbout is reported as "frmAbout.lblEmail_Click()".
    const QString ctx = objectName() + QLatin1Char('.') + watched->objectName() + QStringLiteral("_Click()");
    try {
        if (watched == lblWebsite)
            Desktop::openUrl(QUrl(gLang().APP_WEB_HOME));
        else if (watched == lblEmail)
            Desktop::openUrl(QUrl(QStringLiteral("mailto:") + gLang().APP_EMAIL_ADDRESS));
        else
            dismiss();
    } catch (const std::exception& ex) {
        modCommon::reportError(ctx, ex);
    }
    // Every release on a watched widget is consumed, even one whose handler threw; other event
    // types go to the base filter above.
    return true;
}

frmSplash::frmSplash(QWidget* parent) : SplashFace(QStringLiteral("frmSplash"), QStringLiteral("Email:"), parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    tmrSplash.setInterval(2000);
    connect(&tmrSplash, &QTimer::timeout, this, [this] {
        try {
            myQuit();
        } catch (const std::exception& e) {
            modCommon::reportError(QStringLiteral("frmSplash.tmrSplash_Timer()"), e);
        }
    });
    // The timer runs once the window has loaded.
    tmrSplash.start();
}

void frmSplash::myQuit() {
    try {
        // Stopped first so that a later timeout cannot run the hand-over a second time.
        tmrSplash.stop();
        HandOver::run(HandOver::Step::AfterSplash);
        close();
    } catch (const std::exception& e) {
        // The splash stays with its timer off; the next key or click tries again.
        modCommon::reportError(QStringLiteral("frmSplash.myQuit()"), e);
    }
}

frmAbout::frmAbout(QWidget* parent) : SplashFace(QStringLiteral("frmAbout"), QStringLiteral("E-mail:"), parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}
