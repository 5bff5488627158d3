/*
 * Shows a local HTML help page in a single non-modal window with buttons for the first page, back
 * and forward. showPage builds the window on first use and reuses it while it stays open, pointing
 * its browser at the requested file.
 */
#include "shell/helpwindow.h"

#include "app/core/messageservice.h"
#include "app/core/modcommon.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace HelpWindow {

void showPage(const QString& file, QWidget* owner) {
    // QPointer turns null when the window deletes itself on close, so the next call builds a new
    // window instead of using a freed one.
    static QPointer<QDialog> window;
    if (!QFileInfo::exists(file)) {
        modCommon::msgWarning(QStringLiteral("帮助文件不存在：") + file);
        return;
    }
    if (!window) {
        // Qt::Window makes it a top-level window of its own while owner still parents it.
        window = new QDialog(owner, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("frmHelp"));
        window->setWindowTitle(Msg::appTitle() + QStringLiteral(" - 帮助"));
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("browser"));
        browser->setOpenExternalLinks(true);
        // Every page is reached from the contents page; these bring the reader back.
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(6, 6, 6, 0);
        auto* home = new QPushButton(QStringLiteral("目录"), window);
        auto* back = new QPushButton(QStringLiteral("后退"), window);
        auto* forward = new QPushButton(QStringLiteral("前进"), window);
        home->setObjectName(QStringLiteral("cmdHome"));
        // Both start disabled; the browser's history signals wired below enable them as pages are
        // visited.
        back->setEnabled(false);
        forward->setEnabled(false);
        for (QPushButton* b : {home, back, forward}) {
            // Without this, Enter in the window would press one of these buttons.
            b->setAutoDefault(false);
            bar->addWidget(b);
        }
        bar->addStretch();
        // QTextBrowser::home goes back to the first page shown in this window's history.
        QObject::connect(home, &QPushButton::clicked, browser, &QTextBrowser::home);
        QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
        QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
        QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(bar);
        layout->addWidget(browser);
        window->resize(760, 560);
    }
    // Found by the object name set above, so a reused window gets the new page added to its
    // history.
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("browser"));
    browser->setSource(QUrl::fromLocalFile(file));
    // raise and activateWindow bring an already open window to the front.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace HelpWindow
