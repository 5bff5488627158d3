// The window's side of a long job (db::LongJob): the job runs on a thread of its own while this
// thread goes on painting and answering; after a moment a small modal window names the step, shows
// how far it has come and offers 取消, greyed with a word once the job's step can no longer be
// undone. Before that moment the busy pointer is all there is and no click reaches any window.
#pragma once

#include "app/db/fileswap.h"
#include "app/db/longjob.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The progress window itself; JobWait makes and drives it.
class JobProgressWindow : public QDialog {
    Q_OBJECT
public:
    JobProgressWindow(db::JobControl& control, const QString& title, QWidget* parent);

    QLabel* lblStep = nullptr;
    QProgressBar* pbStep = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Shows where the job stands now.
    void refresh();
    // Esc and the close box ask the job to stop, as 取消 does; the window closes only with the job.
    void reject() override;

private:
    db::JobControl& m_control;
};

namespace JobWait {

// The progress window comes after this long: a shorter job shows the busy pointer only.
inline constexpr int kShowAfterMs = 400;

// Whether a long job is under way on the window's thread: the main window is not closed meanwhile
// (its close would close the data file under the job).
bool anyRunning();

// Runs work beside the window and returns how it ended once its thread has ended: Done or
// Cancelled; a failure of the work is thrown here. The work must not use the shared connection.
db::LongJob::Outcome run(QWidget* parent, const QString& title, db::LongJob::Work work);

// The same for a window that shows the job's step itself and has its own 取消 (the import window,
// whose step line and bar are its own): no progress window comes; shown is called on this thread
// with the job's control as the job starts, at every refresh and once more at its end, and the
// window's 取消 asks that control to stop. The window takes clicks throughout: it is modal itself.
db::LongJob::Outcome runShown(QWidget* parent, db::LongJob::Work work,
                              const std::function<void(db::JobControl&)>& shown);

// A write into the data file beside the window (a class delete with what is filed in it, a
// quotation set's price rows): write runs as run's work on a connection of its own to the shared
// connection's file, with the same key and wait, its statements watched by the job (a sign of
// life, and 取消 ends the statement under way); it writes in one transaction, which a stop or a
// failure rolls back. What it committed is then told to the shared connection's listener as the
// window's own writes are, so every open window follows it as it follows those. Done or
// Cancelled; a failure is thrown here, once what committed before it has been told.
db::LongJob::Outcome runWrite(QWidget* parent, const QString& title,
                              const std::function<void(db::JobControl&, db::Connection&)>& write);

// modCommonDB::ConnectionOpen with its check of every page beside the window: the open on this
// thread, the check on a connection of its own; nothing is written into the file before its verdict.
// 取消 cannot stop the check (the program needs its file back); the program's end does, and the
// file is then not used. checked: a file whose every page a job checked already (a compacted or
// restored copy, checked before it took the data file's name); when conn opens that very file,
// the same bytes are not checked again.
bool openChecked(QWidget* parent, db::Connection& conn, const QString& path, const QString& password,
                 QString* damage = nullptr, const db::FileId& checked = {});

// Tests: called on the window's thread once the job has started, with its control (to ask for a
// stop at a chosen step); and the progress window, once it is shown. Empty in the program.
void setStartedHook(std::function<void(std::shared_ptr<db::JobControl>)> hook);
void setShownHook(std::function<void(JobProgressWindow&)> hook);

} // namespace JobWait
