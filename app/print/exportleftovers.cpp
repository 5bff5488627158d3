#include "app/print/exportleftovers.h"

#include "app/core/errortail.h"
#include "app/core/safefile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace report {

namespace {

QString& notesFolder() {
    static QString folder;
    return folder;
}

const QString kSuffix = QStringLiteral(".export");

// True while a process of that id runs (another user's counts: it cannot be signalled, but runs).
bool running(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The folders of parts an earlier version wrote: "<program>-XXXXXX" in the temporary folder,
// holding files named 0, 1, 2 ... that are PDF. Anything else there is not ours and stays.
int removeOldPartFolders() {
    const QString program = QCoreApplication::applicationName();
    if (program.isEmpty()) return 0;
    const QRegularExpression name(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(program) + QStringLiteral("-[A-Za-z0-9]{6}")));
    int removed = 0;
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& dir : temp.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!name.match(dir.fileName()).hasMatch() || !dir.isWritable() || dir.isSymLink()) continue;
        const QFileInfoList files =
            QDir(dir.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        if (files.isEmpty()) continue;
        bool parts = true;
        for (const QFileInfo& f : files) {
            bool numbered = false;
            f.fileName().toInt(&numbered);
            QFile file(f.filePath());
            parts = parts && numbered && f.isFile() && !f.isSymLink() && file.open(QIODevice::ReadOnly) &&
                    file.read(5) == "%PDF-";
        }
        if (!parts) continue;
        // A folder still being written belongs to a running export of an earlier version: its
        // files were written to within the last minute.
        bool fresh = false;
        for (const QFileInfo& f : files)
            fresh = fresh || f.lastModified().secsTo(QDateTime::currentDateTime()) < 60;
        if (fresh) continue;
        for (const QFileInfo& f : files)
            removed += QFile::remove(f.filePath()) ? 1 : 0;
        QDir().rmdir(dir.filePath());
    }
    return removed;
}

} // namespace

void setExportNotesFolder(const QString& folder) {
    notesFolder() = folder;
}

int removeExportLeftovers(const QString& folder) {
    int removed = 0;
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        for (const QFileInfo& note : dir.entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files)) {
            const qint64 pid = note.fileName().section(QLatin1Char('-'), 0, 0).toLongLong();
            if (running(pid) && pid != QCoreApplication::applicationPid()) continue;
            QFile f(note.filePath());
            if (f.open(QIODevice::ReadOnly)) {
                const QString partial = QString::fromUtf8(f.readAll()).trimmed();
                f.close();
                // Only what an export names: a partial PDF, never the file it would have become.
                if (partial.endsWith(QStringLiteral(".part")) && QFileInfo(partial).isFile() && QFile::remove(partial))
                    ++removed;
            }
            QFile::remove(note.filePath());
        }
    }
    return removed + removeOldPartFolders();
}

ExportNote::ExportNote(const QString& partialPath) {
    const QString folder = notesFolder();
    if (folder.isEmpty()) return;
    // Without its note the export still goes on: only a kill would leave its part behind for good.
    // So a note that cannot be written is logged, not shown.
    static const QString ctx = QStringLiteral("report.ExportNote()");
    if (!QDir().mkpath(folder)) {
        modCommon::logInfo(ctx, QStringLiteral("Cannot make the folder of export notes %1.").arg(folder));
        return;
    }
    static std::atomic<int> count{0};
    const QString note = QDir(folder).filePath(
        QStringLiteral("%1-%2%3").arg(QCoreApplication::applicationPid()).arg(++count).arg(kSuffix));
    QString failure;
    if (SafeFile::writeWhole(note, QFileInfo(partialPath).absoluteFilePath().toUtf8(), &failure))
        m_note = note;
    else
        modCommon::logInfo(ctx, failure);
}

ExportNote::~ExportNote() {
    if (!m_note.isEmpty()) QFile::remove(m_note);
}

} // namespace report
