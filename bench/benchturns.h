// The longest turn of the event loop told in the CPU time of the window's own thread: what other
// work on a shared machine cannot stretch, unlike the wall time between two turns (Heartbeat).
#pragma once

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>

inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A timer due at every turn notes the thread's CPU time spent since the turn before. Given an
// interval, it comes that often instead (as the real program's turn log does): a timer due at every
// turn keeps the thread turning without pause, a whole core spent beside work on other threads
// that an idle window never spends.
class TurnCpu : public QObject {
public:
    explicit TurnCpu(int intervalMs = 0) {
        m_timer.setInterval(intervalMs);
        if (intervalMs > 0) m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { beat(); });
    }
    void start() {
        m_worst = 0;
        m_last = threadCpuMs();
        m_timer.start();
    }
    // The most CPU time of one turn since start(), in ms.
    double stop() {
        beat();
        m_timer.stop();
        return m_worst;
    }

private:
    void beat() {
        const double now = threadCpuMs();
        m_worst = std::max(m_worst, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    double m_last = 0, m_worst = 0;
};
