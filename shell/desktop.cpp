/*
 * Launches addresses and programs through test replacements while they are set, otherwise through
 * QDesktopServices and QProcess. A failed address launch is told to the user as a warning. A
 * failed program start only answers false.
 */
#include "shell/desktop.h"

#include "app/core/messageservice.h"

#include <QDesktopServices>
#include <QProcess>

namespace Desktop {
namespace {
// Empty until setUrlOpener is called; while it is empty, openUrl goes to QDesktopServices.
std::function<bool(const QUrl&)> g_opener;
std::function<bool(const QString&, const QStringList&)> g_starter;
} // namespace

bool openUrl(const QUrl& url) {
    const bool opened = g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
    if (opened) return true;
    // Without a word the user would wait for a window that never comes.
    if (url.scheme() == QLatin1String("mailto"))
        Msg::warning(QStringLiteral("没有找到电子邮件程序，无法写邮件。\n请把邮件寄往：") + url.path());
    else
        Msg::warning(QStringLiteral("没有找到浏览器，无法打开网页。\n网址：") + url.toString());
    return false;
}

bool startProgram(const QString& program, const QStringList& args) {
    if (g_starter) return g_starter(program, args);
    return QProcess::startDetached(program, args);
}

// Passing an empty function brings back the desktop's own behaviour.
void setUrlOpener(std::function<bool(const QUrl&)> opener) {
    g_opener = std::move(opener);
}
void setProgramStarter(std::function<bool(const QString&, const QStringList&)> starter) {
    g_starter = std::move(starter);
}
} // namespace Desktop
