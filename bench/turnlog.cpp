// A library to preload into the real program for driving it by hand: it notes every turn of the
// window's thread that kept the thread busy long enough to be felt.
//
//   QV_TURNLOG=/tmp/turns.log [QV_TURNLOG_MS=50] LD_PRELOAD=build/bench/libqv_turnlog.so build/Quorvel/Quorvel
//
// A timer due every 5 ms on the window's thread: when it comes, the thread's CPU time and the wall
// time since it last came are what the turn between took (the timer's own cost is a few
// microseconds). Turns over QV_TURNLOG_MS of CPU (50 by default) are written to the file with
// the wall time beside them and the title of the window that was active, one line each, flushed
// at once so a killed program leaves them.
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void startNow() {
    const QString path = qEnvironmentVariable("QV_TURNLOG");
    if (path.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    FILE* out = std::fopen(path.toLocal8Bit().constData(), "a");
    if (!out) return;
    bool ok = false;
    const double limit = qEnvironmentVariableIntValue("QV_TURNLOG_MS", &ok);
    const double bound = ok && limit > 0 ? limit : 50;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    timer->setTimerType(Qt::PreciseTimer);
    auto* wall = new QElapsedTimer;
    wall->start();
    auto* last = new double(threadCpuMs());
    auto* lastWall = new double(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        const double cpu = threadCpuMs();
        const double now = wall->nsecsElapsed() / 1e6;
        const double turnCpu = cpu - *last, turnWall = now - *lastWall;
        if (turnCpu > bound) {
            const QWidget* active = QApplication::activeWindow();
            std::fprintf(out, "%s turn cpu %.1f ms wall %.1f ms active \"%s\"\n",
                         qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))), turnCpu, turnWall,
                         active ? qPrintable(active->windowTitle()) : "");
            std::fflush(out);
        }
        // Read again: the line written is not the next turn's.
        *last = threadCpuMs();
        *lastWall = wall->nsecsElapsed() / 1e6;
    });
    timer->start();
}

// At the application's making it is not yet whole: the log starts at its first turn.
void startTurnLog() {
    QTimer::singleShot(0, startNow);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startTurnLog)
