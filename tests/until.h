// The one way a test waits: for a condition, never for a count of turns or a stretch of time.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

// Long enough for a loaded machine to deliver what is due; a fault shows as a failed check, not a
// hung run.
constexpr int kUntilDeadlineMs = 5000;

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
