// Wall and CPU time side by side, and the machine's load, for benchmark lines that stay
// readable when other work shares the machine: a wall figure far above its CPU figure means the
// run waited (for the disk, or for a core), not that the code got slower.
#pragma once

#include <QFile>
#include <QString>
#include <ctime>

class WallCpuTimer {
public:
    WallCpuTimer() { restart(); }
    void restart() {
        m_wall = now(CLOCK_MONOTONIC);
        m_cpu = now(CLOCK_PROCESS_CPUTIME_ID);
    }
    double wallMs() const { return (now(CLOCK_MONOTONIC) - m_wall) * 1e3; }
    double cpuMs() const { return (now(CLOCK_PROCESS_CPUTIME_ID) - m_cpu) * 1e3; }

private:
    static double now(clockid_t clock) {
        timespec ts{};
        clock_gettime(clock, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    double m_wall = 0;
    double m_cpu = 0;
};

// The first three fields of /proc/loadavg ("1.02 0.87 0.60"), or "?" where there is none.
inline QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() >= 3 ? QString::fromLatin1(fields[0] + ' ' + fields[1] + ' ' + fields[2])
                              : QStringLiteral("?");
}
