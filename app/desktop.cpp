/*
 * Opens links and starts detached programs through the desktop, unless a replacement function has
 * been set; when one is set, it is called instead.
 */
#include "app/desktop.h"

#include <QDesktopServices>
#include <QProcess>

namespace Desktop {
namespace {
std::function<void(const QUrl&)> g_opener;
std::function<bool(const QString&, const QStringList&)> g_starter;
} // namespace

void openUrl(const QUrl& url) {
    if (g_opener) {
        g_opener(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

bool startProgram(const QString& program, const QStringList& args) {
    if (g_starter) return g_starter(program, args);
    return QProcess::startDetached(program, args);
}

// An empty function brings back the desktop's own handling, since openUrl and startProgram only
// test whether one is set.
void setUrlOpener(std::function<void(const QUrl&)> opener) { g_opener = std::move(opener); }
void setProgramStarter(std::function<bool(const QString&, const QStringList&)> starter) {
    g_starter = std::move(starter);
}
} // namespace Desktop
