#include "app/ui/jobwait.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"
#include "app/db/modcommondb.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

// How often the window reads where the job stands: a bar that moves looks alive, and reading
// costs a lock.
constexpr int kRefreshMs = 50;

std::function<void(std::shared_ptr<db::JobControl>)>& startedHook() {
    static std::function<void(std::shared_ptr<db::JobControl>)> hook;
    return hook;
}

std::function<void(JobProgressWindow&)>& shownHook() {
    static std::function<void(JobProgressWindow&)> hook;
    return hook;
}

// Long jobs under way on this thread (a job's end may start another, the check of a file opened
// again).
int& jobsRunning() {
    static int count = 0;
    return count;
}

struct JobRunning {
    JobRunning() { ++jobsRunning(); }
    ~JobRunning() { --jobsRunning(); }
    JobRunning(const JobRunning&) = delete;
    JobRunning& operator=(const JobRunning&) = delete;
};

} // namespace

JobProgressWindow::JobProgressWindow(db::JobControl& control, const QString& title, QWidget* parent)
    : QDialog(parent), m_control(control) {
    setObjectName(QStringLiteral("dlgJobProgress"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    lblStep = new QLabel(this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    lblStep->setWordWrap(true);
    pbStep = new QProgressBar(this);
    pbStep->setObjectName(QStringLiteral("pbStep"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdCancel);
    layout->addWidget(lblStep);
    layout->addWidget(pbStep);
    layout->addLayout(row);
    setMinimumWidth(360);
    connect(cmdCancel, &QPushButton::clicked, this, &JobProgressWindow::reject);
    refresh();
}

void JobProgressWindow::refresh() {
    const db::JobControl::State s = m_control.state();
    QString text = s.step.isEmpty() ? QStringLiteral("请稍候") : s.step;
    if (!s.cancellable)
        text += QStringLiteral("…（这一步已无法取消，请稍候）");
    else if (s.cancelRequested)
        text = QStringLiteral("正在取消，已做的将全部撤销…");
    else
        text += QStringLiteral("…");
    if (lblStep->text() != text) lblStep->setText(text);
    cmdCancel->setEnabled(s.cancellable && !s.cancelRequested);
    if (s.total > 0) {
        // Scaled to a thousand: a count past the range of int stays a true share.
        pbStep->setRange(0, 1000);
        pbStep->setValue(int(std::min(s.done, s.total) * 1000 / s.total));
    } else {
        // Nothing known of the step's length: the bar runs to and fro.
        pbStep->setRange(0, 0);
    }
}

void JobProgressWindow::reject() {
    m_control.requestCancel();
    refresh();
}

namespace {

// JobWait::run and runShown: shown, when given, stands in for the progress window.
db::LongJob::Outcome runJob(QWidget* parent, const QString& title, db::LongJob::Work work,
                            const std::function<void(db::JobControl&)>& shown) {
    const JobRunning running;
    QEventLoop loop;
    // The busy pointer, not the hourglass: 取消 stays clickable once it is shown.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    struct RestoreCursor {
        ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
    } restoreCursor;

    QEventLoop* wake = &loop;
    db::LongJob job(std::move(work), [wake] {
        // From the job's thread: the loop lives until the job's thread has been joined.
        QMetaObject::invokeMethod(wake, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (startedHook()) startedHook()(job.sharedControl());
    if (shown) shown(job.control());

    std::unique_ptr<JobProgressWindow> window;
    QTimer refresh;
    refresh.setInterval(kRefreshMs);
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        if (window)
            window->refresh();
        else if (shown)
            shown(job.control());
    });
    QTimer show;
    show.setSingleShot(true);
    QObject::connect(&show, &QTimer::timeout, &loop, [&] {
        if (job.finished()) return;
        window = std::make_unique<JobProgressWindow>(job.control(),
                                                     title.isEmpty() && parent ? parent->windowTitle() : title, parent);
        window->show();
        loop.quit();
        if (shownHook()) shownHook()(*window);
    });
    if (!shown) show.start(JobWait::kShowAfterMs);
    refresh.start();
    while (!job.finished()) {
        // Until the window shows, no click may reach any other window (nothing there could be
        // used safely meanwhile); once shown, it is modal and takes the clicks itself, as the
        // caller's own window does from the start. A loop told to quit with the program turns no
        // more: the job is then waited for here.
        if (loop.exec(window || shown ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) == -1) {
            // The program is ending: the job stops where stopping leaves everything as it was, a
            // check the window needed too (once its last step has begun it is refused and the job
            // runs to its end).
            job.control().requestStopForEnd();
            break;
        }
    }
    job.wait();
    refresh.stop();
    window.reset();
    // The job's last word, told after the window last turned.
    if (shown) shown(job.control());
    if (job.outcome() == db::LongJob::Outcome::Failed) std::rethrow_exception(job.failure());
    return job.outcome();
}

} // namespace

namespace JobWait {

bool anyRunning() {
    return jobsRunning() > 0;
}

void setStartedHook(std::function<void(std::shared_ptr<db::JobControl>)> hook) {
    startedHook() = std::move(hook);
}

void setShownHook(std::function<void(JobProgressWindow&)> hook) {
    shownHook() = std::move(hook);
}

db::LongJob::Outcome run(QWidget* parent, const QString& title, db::LongJob::Work work) {
    return runJob(parent, title, std::move(work), {});
}

db::LongJob::Outcome runShown(QWidget* parent, db::LongJob::Work work,
                              const std::function<void(db::JobControl&)>& shown) {
    return runJob(parent, QString(), std::move(work), shown);
}

db::LongJob::Outcome runWrite(QWidget* parent, const QString& title,
                              const std::function<void(db::JobControl&, db::Connection&)>& write) {
    db::Connection& shared = modCommonDB::gConn();
    const auto open = modCommonDB::jobConnectionOpener();
    // Filled on the job's thread at its commit, read here once that thread has ended.
    TableChanges written;
    struct Tell {
        db::Connection& shared;
        const TableChanges& written;
        ~Tell() {
            try {
                shared.tellCommitted(written);
            } catch (...) {
                // A follower's failure is the follower's; the write stands.
            }
        }
    } tell{shared, written};
    return run(parent, title, [&](db::JobControl& control) {
        db::Connection conn;
        open(conn, control);
        conn.setChangeListener([&written](const TableChanges& changes) { written.merge(changes); });
        const db::EngineWatch watch(conn, control);
        write(control, conn);
        conn.deliverChanges();
    });
}

bool openChecked(QWidget* parent, db::Connection& conn, const QString& path, const QString& password, QString* damage,
                 const db::FileId& checked) {
    if (damage) damage->clear();
    if (conn.isOpen()) return true;
    if (!modCommonDB::ConnectionOpenUnchecked(conn, path, password)) return false;
    if (checked.valid && db::openFileOf(conn, path) == checked)
        return modCommonDB::ConnectionTakeVerdict(conn, {}, damage);
    // As the open itself reads it: a password of blanks only is no password.
    const QString key = modCommon::hasText(password) ? password : QString();
    QStringList problems;
    try {
        const db::LongJob::Outcome ended = run(parent, QString(), [&](db::JobControl& control) {
            control.beginNeededStep(QStringLiteral("正在检查数据文件"));
            db::Connection check;
            db::openForJob(check, path, key, control, modCommonDB::kSharedBusyWaitMs);
            const db::EngineWatch watch(check, control);
            problems = check.quickCheck();
        });
        // Stopped with the program: not checked, so not used.
        if (ended != db::LongJob::Outcome::Done) {
            conn.close();
            return false;
        }
    } catch (const std::exception& e) {
        // Not checked (another program holds the file for its write): not used, and not written.
        QString said = QString::fromUtf8(e.what());
        if (!key.isEmpty()) said.replace(key, QStringLiteral("***"));
        modCommon::logError(QStringLiteral("modCommonDB.ConnectionOpen()"),
                            AppError(3704, QStringLiteral("The data file could not be checked: ") + said));
        conn.close();
        return false;
    }
    return modCommonDB::ConnectionTakeVerdict(conn, problems, damage);
}

} // namespace JobWait
