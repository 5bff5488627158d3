/*
 * Sends libmdb's stderr output to the log. The outermost MdbWarningsToLog swaps the global stderr
 * for a line-buffered cookie stream. writeToLog collects the written bytes and logs each complete
 * line. The last destructor to run flushes the stream, logs any unfinished line and a count of
 * lines past the limit, then restores stderr. gDepth lets nested and concurrent holders share one
 * redirection.
 */
#include "maintenance/core/oldfile/mdbwarnings.h"

#include "app/core/toolslib.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <mutex>

namespace oldfile {

namespace {

std::mutex gMutex;
std::mutex gPendingMutex; // libmdb may write from several reading threads at once
// Counts the holders alive now. Only the first constructor and the last destructor swap stderr.
int gDepth = 0;
FILE* gSaved = nullptr;
// Created on first use and reused by every later run.
FILE* gToLog = nullptr;
QByteArray gPending;
int gLinesThisRun = 0;
// A damaged file can make libmdb complain about every page; the first lines say enough.
constexpr int kMaxLinesPerRun = 50;

void emitLine(const QByteArray& line) {
    if (line.trimmed().isEmpty()) return;
    // Lines past the limit are still counted, so the destructor can report how many were left out.
    if (++gLinesThisRun > kMaxLinesPerRun) return;
    gLog()->Warning(QStringLiteral("oldfile.libmdb"), QString::fromUtf8(line.trimmed()));
}

ssize_t writeToLog(void*, const char* buf, size_t size) {
    std::lock_guard<std::mutex> lock(gPendingMutex);
    gPending.append(buf, qsizetype(size));
    qsizetype nl;
    // A partial line stays in gPending until its newline arrives or the last holder ends.
    while ((nl = gPending.indexOf('\n')) >= 0) {
        emitLine(gPending.left(nl));
        gPending.remove(0, nl + 1);
    }
    return ssize_t(size);
}

} // namespace

MdbWarningsToLog::MdbWarningsToLog() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gDepth++ > 0) return;
    if (!gToLog) {
        cookie_io_functions_t io{};
        io.write = writeToLog;
        gToLog = fopencookie(nullptr, "w", io);
        if (gToLog) setvbuf(gToLog, nullptr, _IOLBF, 0);
    }
    if (gToLog) {
        gSaved = stderr;
        stderr = gToLog;
        gLinesThisRun = 0;
    }
}

MdbWarningsToLog::~MdbWarningsToLog() {
    std::lock_guard<std::mutex> lock(gMutex);
    // If gSaved is null, the cookie stream could not be opened and stderr was never swapped, so
    // there is nothing to restore.
    if (--gDepth > 0 || !gSaved) return;
    // The flush comes before gPendingMutex is taken, because flushing calls writeToLog, which
    // locks that mutex itself.
    fflush(gToLog);
    std::lock_guard<std::mutex> pendingLock(gPendingMutex);
    if (!gPending.isEmpty()) {
        emitLine(gPending);
        gPending.clear();
    }
    if (gLinesThisRun > kMaxLinesPerRun)
        gLog()->Warning(QStringLiteral("oldfile.libmdb"),
                        QStringLiteral("%1 more lines left out").arg(gLinesThisRun - kMaxLinesPerRun));
    stderr = gSaved;
    gSaved = nullptr;
}

} // namespace oldfile
