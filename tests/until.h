// The one way a test waits: for a condition, never for a count of turns or a stretch of time.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

// Long enough for a loaded machine to deliver what is due; a fault shows as a failed check, not a
// hung run.
constexpr int kUntilDeadlineMs = 5000;
// A list of thousands of rows read whole in slices on the event loop, a window's lists read anew
// after a write, or the statistics refreshed over a whole data file: work that takes seconds on
// a loaded machine, and far longer under the sanitizers, which slow every step many times over.
constexpr int kLongWorkDeadlineMs = 60000;

// How much slower this program's own code runs in this build than in the release build: a debug
// build under the sanitizers (scripts/sanitize.sh) runs it five to seven times slower, while the
// engine and Qt, built apart, keep their speed. A bound on the CPU our code spends grows as much.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr double kBuildSlowdown = 7;
#else
constexpr double kBuildSlowdown = 1;
#endif

// Turns the event loop (timers, posted events, queued signals from other threads) until condition
// holds or deadlineMs have passed; answers whether it held, asking once more at the deadline.
template <class Condition> bool until(Condition condition, int deadlineMs = kUntilDeadlineMs) {
    const QDeadlineTimer deadline(deadlineMs);
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1); // other threads get their turn; the condition is asked again at once after
    }
    return true;
}

// For a check that something did NOT happen: lets one turn of the event loop deliver what was due
// by then (posted events, queued signals, timers of 0 ms), so the check that follows sees whatever
// the code under test would have done in reply. There is no condition to wait for, so this is the
// one place a test turns the loop by a count; a positive check waits with until().
inline void settleTurns(int turns = 1) {
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}
