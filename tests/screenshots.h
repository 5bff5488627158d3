// Screenshots of windows for looking at them as a user does: taken only when QV_SCREENSHOT_DIR
// names a folder.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QWidget>

namespace screenshots {

// Lets the event loop run for ms, so layouts settle and deferred paints happen.
inline void settle(int ms = 600) {
    const QDeadlineTimer until(ms);
    while (!until.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Shows w in front and saves it as folder/name.png; under X also the whole screen as
// folder/name-screen.png. False when the window's picture could not be saved.
inline bool shoot(QWidget* w, const QString& folder, const QString& name) {
    w->show();
    w->raise();
    w->activateWindow();
    settle();
    const bool saved = w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     folder + QLatin1Char('/') + name + QStringLiteral("-screen.png")});
    return saved;
}

} // namespace screenshots
