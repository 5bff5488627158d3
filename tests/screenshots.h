// Screenshots of windows for looking at them as a user does: taken only when QV_SCREENSHOT_DIR
// names a folder (made when missing).
#pragma once

#include "tests/until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

namespace screenshots {

// Lets the event loop run for ms, so layouts settle and deferred paints happen: for a picture a
// person looks at (and qvscreens), which has no condition to wait for; no check waits by it.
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
    QDir().mkpath(folder);
    const bool saved = w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     folder + QLatin1Char('/') + name + QStringLiteral("-screen.png")});
    return saved;
}

// For a test that checks what its pictures show: with QV_SCREENSHOT_DIR naming a folder, shoot
// into it; without one, only shows the window and lets pending events run, so the checks see
// what the picture would. False when a named folder could not take the picture.
inline bool shootIfAsked(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (!folder.isEmpty()) return shoot(w, folder, name);
    w->show();
    settleTurns();
    return true;
}

// The fixture under tests that only take pictures: Base's data, set up only when
// QV_SCREENSHOT_DIR names a folder (made when missing). Without one the pictures report themselves
// skipped, and Base is neither set up nor torn down.
template <class Base> class Shots : public Base {
protected:
    void SetUp() override {
        m_folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (m_folder.isEmpty()) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
        QDir().mkpath(m_folder);
        Base::SetUp();
    }
    void TearDown() override {
        if (!m_folder.isEmpty()) Base::TearDown();
    }
    // A folder is named and Base was set up without a fatal failure: the rest of a set-up may go on.
    bool ready() const { return !m_folder.isEmpty() && !::testing::Test::HasFatalFailure(); }

    QString m_folder;
};

} // namespace screenshots
