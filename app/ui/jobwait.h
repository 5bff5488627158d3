// The window's side of a long job (db::LongJob): the job runs on a thread of its own while this
// thread goes on painting and answering; after a moment a small modal window names the step, shows
// how far it has come and offers 取消, greyed with a word once the job's step can no longer be
// undone. Before that moment the busy pointer is all there is and no click reaches any window.
#pragma once

#include "app/db/fileswap.h"
#include "app/db/longjob.h"

#include <QDialog>
#include <QElapsedTimer>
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

// The same window for a write done in steps of one transaction on this thread (a write on the
// shared connection, which the open windows follow): between the steps the thread turns, and the
// window shows after the same moment. While it lives, the busy pointer is up.
class StepWait {
public:
    StepWait(QWidget* parent, const QString& title, const QString& step);
    ~StepWait();
    StepWait(const StepWait&) = delete;
    StepWait& operator=(const StepWait&) = delete;

    // For the write: tells the step's progress, lets this thread turn, answers false once 取消 was
    // clicked.
    db::StepListener listener();
    bool cancelled() const { return m_control->stopWanted(); }

private:
    bool stepDone(qint64 done, qint64 total);

    QWidget* m_parent;
    QString m_title;
    std::shared_ptr<db::JobControl> m_control;
    std::unique_ptr<JobProgressWindow> m_window;
    QElapsedTimer m_clock;
};

namespace JobWait {

// The progress window comes after this long: a shorter job shows the busy pointer only.
inline constexpr int kShowAfterMs = 400;

// Whether a long job or a write in steps is under way on the window's thread: the main window is
// not closed meanwhile (its close would close the data file under the job).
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
