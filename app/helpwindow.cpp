/*
 * Shows a help file in a single non-modal browser window that is built on first use and reused by
 * later calls. A file that does not exist only raises a warning and opens nothing.
 */
#include "app/helpwindow.h"

#include "app/core/messageservice.h"
#include "app/core/modcommon.h"

#include <QDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace HelpWindow {

void showPage(const QString& file, QWidget* owner) {
    // The QPointer turns null once the window deletes itself on close, so the next call builds a
    // fresh window.
    static QPointer<QDialog> window;
    if (!QFileInfo::exists(file)) {
        modCommon::msgWarning(QStringLiteral("帮助文件不存在：") + file);
        return;
    }
    if (!window) {
        window = new QDialog(owner, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("frmHelp"));
        window->setWindowTitle(Msg::appTitle() + QStringLiteral(" - 帮助"));
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("browser"));
        browser->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        window->resize(760, 560);
    }
    // The browser is looked up again by its object name because only the window holds it,
    // including when the window already existed.
    auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("browser"));
    browser->setSource(QUrl::fromLocalFile(file));
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace HelpWindow
