// The stamp window's list through its real navigator and list pane, against the engine alone and
// the engine's command-line shell running the same list query, side by side; and the start of the
// program up to its login window against a bare dialog.
//
//   bench_stamplist [--stamps N] [--runs N] [--schema DIR] [--only WORKLOAD] [--names plain|wrap|long]
//                   [--follow-only] [--goals-only] [--make-file PATH]
//
// --runs: runs of each workload, cold and warm (5 by default; each figure is their median, and a
// switch of some 30 ms on a shared machine wanders by a quarter from run to run).
// --only (all, class, keyword) times that workload alone, for a profiler, and skips the rest.
// --follow-only stops after the figures of a write made in another window and of the same writes
// made in the stamp window itself (its own dialog's 保存, its 删除).
// --goals-only stops after the follow goals, the long names' (with --names long), the caption's,
// the name box's and the batch window's: every goal line but the list table's and start-up's.
// --make-file PATH copies the data file the bench made (with --stamps N) to PATH and stops: a file
// of that many stamps for trying the program by hand.
//
// A data file is made as users have it: built by the builder (with the statistics it writes),
// then N generated stamps (100,000 by default; --rows is the same) in 100 classes of their own,
// named as --names says (benchsupport.h: plain, as collectors type them, or some very long),
// each with its price row in the current quotation set; one more class gathers 1,000 stamps
// spread over the file, the class a click lists at every size. The statistics the builder wrote
// are then stale: the check the main window starts after it is shown refreshes them on a worker
// thread, timed with the longest the window's own thread was kept from its events. The stamp window is
// opened as the program opens it; each workload is started the way the user starts it (a click
// on the all-stamps node, on the class of 1,000, a keyword search) and timed from the click until
// the first rows are painted and until the whole list is read and its totals counted, in wall
// time and in the process's CPU time, with the longest time the event loop did not turn (the
// window frozen). Every figure is taken cold and warm and compared with the same kind: cold is
// the first list after the connection was opened again, with the system's file cache dropped
// too where the bench may (as root); where it may not, the figures say "connection cold". The
// engine-alone loop steps the same query and takes each cell once with sqlite3_column_value,
// making no QVariant: it is the bound the list is judged by, each run of the list against the
// engine's run right after it (the median of those ratios). The shell (sqlcipher, when
// installed), a second view that formats every row as text, runs the query on the same keyed
// file: warm is its second run in one shell, cold its first run in a new shell after the same
// drop; its own timer gives real and CPU time. Peak memory: the process's peak with all stamps
// listed less its peak with an empty list, per listed stamp. Start-up: a child process running the
// program's own start-up (as its main() does, on a program folder of the bench's making with a copy
// of the data file): from nothing to the splash painted, from the key that skips the splash to
// the login window painted, and from 确定 to the main window painted and answering input; beside
// a child showing a bare dialog of the login window's size. 确定 is timed again on a cold data file
// (its pages dropped from the system's file cache) and warm, beside the file read in order and the
// engine's quick_check alone, cold and warm. Each goal's verdict is printed at the
// end. Run without --stamps, it runs itself for 100,000 and 300,000 stamps and prints the verdicts
// of both together.
// Run it with QT_QPA_PLATFORM=offscreen where there is no display; figures vary with the load
// of the machine, printed beside them.
#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/toolslib.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/db/passwordhash.h"
#include "app/db/recordset.h"
#include "app/ui/listgrid.h"
#include "app/ui/widgetmessages.h"
#include "bench/benchsupport.h"
#include "bench/benchturns.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/frmsplash.h"
#include "shell/modmain.h"
#include "shell/singleinstance.h"
#include "stamps/batchlistpane.h"
#include "stamps/core/holdingstotals.h"
#include "stamps/core/modquotation.h"
#include "stamps/frmquotationbatchupdate.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/frmstockinit.h"
#include "stamps/stampitemtab.h"
#include "stamps/stamplisttab.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The program's pictures and texts, linked in from the shell's library, as its main() asks for them.
static void initShellResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    default: {
        const QByteArray text = v.toString().toUtf8();
        sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// The engine alone: steps the query and takes each cell once, by sqlite3_column_value, reading
// its value the cheapest way; no QVariant, no QString.
int bareQuery(sqlite3* db, const SqlText& q, double& checksum) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = q.text.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        return -1;
    }
    for (int i = 0; i < q.params.size(); ++i)
        bindValue(stmt, i + 1, q.params[i]);
    const int cols = sqlite3_column_count(stmt);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            sqlite3_value* v = sqlite3_column_value(stmt, c);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                checksum += double(sqlite3_value_int64(v));
                break;
            case SQLITE_FLOAT:
                checksum += sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
                sqlite3_value_text(v);
                checksum += sqlite3_value_bytes(v);
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The query with its values written in, for the shell, which binds nothing.
QString inlined(const SqlText& q) {
    QString out;
    int next = 0;
    for (const QChar ch : q.text) {
        if (ch == QLatin1Char('?') && next < q.params.size()) {
            const QVariant& v = q.params[next++];
            if (v.typeId() == QMetaType::QString)
                out += QLatin1Char('\'') + v.toString().replace(QLatin1String("'"), QLatin1String("''")) +
                       QLatin1Char('\'');
            else
                out += v.toString();
        } else {
            out += ch;
        }
    }
    return out;
}

struct Timed {
    double wall = -1;
    double cpu = -1;
};

// The shell's own timer for the query on the keyed file, after a first read has derived the key:
// warm, its second run in the same shell; cold, its first. -1 when the shell is missing. The key
// goes in on standard input, never on the command line.
Timed shellTime(const QString& path, const QString& key, const SqlText& q, bool cold) {
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {path});
    if (!shell.waitForStarted(5000)) return {};
    const QString query = inlined(q) + QStringLiteral(";\n");
    const QString script =
        QStringLiteral("PRAGMA key='%1';\nPRAGMA cipher_page_size=4096;\n"
                       ".output /dev/null\n"
                       "SELECT count(*) FROM sqlite_master;\n%2.timer on\n%3.timer off\n.quit\n")
            .arg(QString(key).replace(QLatin1String("'"), QLatin1String("''")), cold ? QString() : query, query);
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(120000);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput() + shell.readAllStandardError());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)")).match(out);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble() * 1000, (m.captured(2).toDouble() + m.captured(3).toDouble()) * 1000};
}

long statusKib(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Sets the process's peak memory back to what it holds now.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The goals' bounds against the engine alone. A short list's time is mostly the window's own
// (choosing the node, laying out, painting), which the engine alone does not do.
constexpr double kAllWithinEngine = 1.5;
constexpr double kClassWithinEngine = 5;

struct Workload {
    const char* name;
    std::function<void()> reset; // untimed: puts the navigator on a choice that lists nothing
    std::function<void()> start; // the user's action
};

// Child processes of the start-up figure: each prints the milliseconds since it was started
// when its window has been painted.
double sinceProcessStartMs() {
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec up{};
    clock_gettime(CLOCK_BOOTTIME, &up);
    return (up.tv_sec + up.tv_nsec / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000;
}

// The bare dialog of the same size as the login window, shown by a child started for it.
int runBareDialogChild() {
    QDialog w;
    w.setFixedSize(340, 240);
    new QLabel(QStringLiteral("登录"), &w);
    PaintCounter counter;
    w.installEventFilter(&counter);
    w.show();
    waitForPaint(counter, 0);
    std::printf("%.1f\n", sinceProcessStartMs());
    std::fflush(stdout);
    return 0;
}

// Watches the real start-up of a child: its splash window's first paint (timed from the process's
// start), then a key on the splash as a user skips its wait, the login window's first paint (timed
// from that key), then 确定 with the first user and its password, and the main window painted and
// answering: a posted event handled after its first paint (timed from 确定). Prints the three
// figures and ends the process.
class StartWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || !watched->isWidgetType()) return QObject::eventFilter(watched, e);
        QWidget* w = static_cast<QWidget*>(watched)->window();
        if (m_stage == Stage::Splash && dynamic_cast<frmSplash*>(w)) {
            m_splashMs = sinceProcessStartMs();
            m_stage = Stage::Login;
            QTimer::singleShot(0, this, [this, w] {
                m_since.start();
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                QApplication::sendEvent(w, &key);
            });
        } else if (m_stage == Stage::Login && dynamic_cast<frmLogin*>(w)) {
            m_loginMs = m_since.nsecsElapsed() / 1e6;
            m_stage = Stage::Main;
            auto* login = static_cast<frmLogin*>(w);
            QTimer::singleShot(0, this, [this, login] {
                login->cboUser->setEditText(db::kDefaultUserId);
                login->txtPassword->setText(db::kDefaultUserPassword);
                m_since.start();
                login->cmdOK->click();
            });
        } else if (m_stage == Stage::Main && dynamic_cast<frmMain*>(w)) {
            m_stage = Stage::Answer;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        }
        return QObject::eventFilter(watched, e);
    }

protected:
    void customEvent(QEvent*) override {
        if (m_stage != Stage::Answer) return;
        std::printf("%.1f %.1f %.1f\n", m_splashMs, m_loginMs, m_since.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        // The main window would ask before it closes; the process ends as a killed one would.
        std::_Exit(0);
    }

private:
    enum class Stage { Splash, Login, Main, Answer };
    Stage m_stage = Stage::Splash;
    QElapsedTimer m_since;
    double m_splashMs = -1, m_loginMs = -1;
};

// A child running the program's own start-up, as its main() runs it, on a program folder of the
// bench's making (folder), with the component library of the staged program (stage).
int runRealStartChild(int argc, char** argv, const QString& folder, const QString& stage) {
    modMain::useChineseTimeFormats();
    QApplication app(argc, argv);
    initShellResources();
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    modMain::setChineseLocale();
    modMain::loadQtTranslations();
    installWidgetMessages();
    QString error;
    if (!ToolsLib::load(stage, &error)) {
        std::fprintf(stderr, "no component library: %s\n", qPrintable(error));
        return 1;
    }
    StartWatch watch;
    app.installEventFilter(&watch);
    // A key of its own: a program running beside the bench must not be asked to come forward.
    SingleInstance instance(QStringLiteral("quorvel-bench-%1").arg(QCoreApplication::applicationPid()), nullptr,
                            folder);
    if (!modMain::Main(folder, instance)) return 1;
    return app.exec();
}

// Runs a child; answers its one line of figures, empty when it failed or hung.
QList<double> childFigures(const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    QList<double> figures;
    for (const QString& field : QString::fromLatin1(child.readAllStandardOutput()).simplified().split(QLatin1Char(' ')))
        figures << field.toDouble();
    return figures;
}

// The program folder the real start-up child runs on: the staged program's settings (the tip window
// not asked for, so the login window follows the splash), pictures and help, and a copy of the
// bench's data file as its data file. False when the staged program is not there.
bool makeProgramFolder(const QString& folder, const QString& stage, const QString& dataFile) {
    QFile ini(stage + QStringLiteral("/Quorvel.ini"));
    if (!ini.open(QIODevice::ReadOnly)) return false;
    QByteArray settings = ini.readAll();
    settings.replace("AutoStart=true", "AutoStart=false");
    QFile out(folder + QStringLiteral("/Quorvel.ini"));
    if (!out.open(QIODevice::WriteOnly) || out.write(settings) != settings.size()) return false;
    out.close();
    for (const char* sub : {"images", "help"})
        QFile::link(stage + QLatin1Char('/') + QLatin1String(sub), folder + QLatin1Char('/') + QLatin1String(sub));
    return QDir(folder).mkpath(QStringLiteral("data")) &&
           QFile::copy(dataFile, folder + QStringLiteral("/data/Quorvel.zid"));
}

// A stamp saved, made and deleted through the stamp window's own dialog path, as the user does it,
// while the window lists every stamp and stands on a row in the middle: 修改 → 保存 renaming the stamp
// stood on, 新建 → 保存 a stamp coded to come right after it, then 删除 of that new stamp. The
// commit's notice reaches the window as in the program. Timed from the click on 保存 (or on 删除,
// its question answered at once) to the window's event loop turning again with the list answering:
// wall and the process's CPU time. Checked each time: the list never read again whole (its fill
// stamp stays), the scroll kept, and the list standing on the stamp saved, on the stamp made, or
// after the delete on its first row. Prints one line per write and the goal line.
void ownWriteFigures(frmStamp& window, db::Connection& conn, int runs, int stamps, BenchNames names) {
    AppEvents events;
    window.setAppEvents(&events);
    conn.setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
    ListGrid* grid = window.mixList->tdgList;
    const auto rowsNow = [&] { return window.mixList->rows(); };
    const auto idAt = [&](int row) {
        const auto rows = rowsNow();
        return rows->value(row, rows->fieldIndex(QStringLiteral("stamp_id"))).toLongLong();
    };
    const auto rowOf = [&](qint64 id) {
        const auto rows = rowsNow();
        const int col = rows->fieldIndex(QStringLiteral("stamp_id"));
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->value(r, col).toLongLong() == id) return r;
        return -1;
    };
    const auto onScreen = [&](int row) {
        const int top = grid->rowViewportPosition(row);
        return row >= 0 && top >= 0 && top + grid->rowHeight(row) <= grid->viewport()->height();
    };
    const int middle = grid->rowCount() / 2;
    grid->setCurrentRow(middle);
    grid->scrollTo(grid->model()->index(middle, 1), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    const qint64 standing = idAt(middle);
    const QString standingCode = rowsNow()->text(middle, rowsNow()->fieldIndex(QStringLiteral("stamp_code")));

    struct Figures {
        const char* what;
        std::vector<double> wall, cpu;
        bool kept = true, notReread = true;
    };
    Figures saved{"a stamp saved (修改 → 保存, renamed)", {}, {}}, made{"a stamp made (新建 → 保存)", {}, {}},
        deleted{"a stamp deleted (删除)", {}, {}};
    // Runs the step with the list's place and fill stamp taken before; the clock starts in start().
    QElapsedTimer clock;
    double cpuStart = 0;
    const auto start = [&] {
        cpuStart = processCpuMs();
        clock.start();
    };
    const auto timed = [&](Figures& f, const std::function<void()>& step, const std::function<bool()>& placeRight,
                           bool keepsScroll = true) {
        const quint64 filled = rowsNow()->fillStamp();
        const int scrolled = grid->verticalScrollBar()->value();
        step();
        QApplication::processEvents(); // the event loop turns: the window answers
        f.wall.push_back(clock.nsecsElapsed() / 1e6);
        f.cpu.push_back(processCpuMs() - cpuStart);
        f.notReread = f.notReread && rowsNow()->fillStamp() == filled;
        f.kept = f.kept && (!keepsScroll || grid->verticalScrollBar()->value() == scrolled) && placeRight();
    };
    // The item dialog the tool opens, filled and saved with 保存.
    const auto throughDialog = [&](const QString& tool, const std::function<void(frmStampItem*)>& fill) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmStampItem*>(QApplication::activeModalWidget());
            if (!dialog) return;
            fill(dialog);
            start();
            if (!dialog->ItemSave()) std::fprintf(stderr, "the dialog did not save\n");
            if (dialog->isVisible()) dialog->close();
        });
        window.abMain_ToolClick(tool);
    };
    for (int run = 0; run < runs; ++run) {
        // Each run from the same place: the stamp in the middle of the screen (the delete before
        // left the list on its first row, at its top).
        grid->setCurrentRow(rowOf(standing));
        grid->scrollTo(grid->model()->index(rowOf(standing), 1), QAbstractItemView::PositionAtCenter);
        QApplication::processEvents();
        timed(
            saved,
            [&] {
                throughDialog(QStringLiteral("miItemModify"), [&](frmStampItem* d) {
                    d->findChild<QLineEdit*>(QStringLiteral("txtStampName"))
                        ->setText(QStringLiteral("改名%1").arg(run));
                });
            },
            [&] { return grid->currentRow() >= 0 && idAt(grid->currentRow()) == standing; });
        const QString code = standingCode + QStringLiteral("A%1").arg(run);
        timed(
            made,
            [&] {
                throughDialog(QStringLiteral("miItemNew"), [&](frmStampItem* d) {
                    d->mixItem->setClassCode(QString::number(kFirstClass), true);
                    d->findChild<QLineEdit*>(QStringLiteral("txtStampCode"))->setText(code);
                    d->findChild<QLineEdit*>(QStringLiteral("txtStampName"))
                        ->setText(QStringLiteral("新邮票%1").arg(run));
                });
            },
            [&] {
                const int row = grid->currentRow();
                return row >= 0 && rowsNow()->text(row, rowsNow()->fieldIndex(QStringLiteral("stamp_code"))) == code &&
                       window.mixItem->IDCurr == idAt(row) && onScreen(row);
            });
        // The stamp just made, deleted: the list stands on its first row.
        timed(
            deleted,
            [&] {
                start();
                window.abMain_ToolClick(QStringLiteral("miItemDelete"));
            },
            [&] { return grid->currentRow() == 0 && window.mixItem->IDCurr == idAt(0); }, false);
    }
    conn.setChangeListener(nullptr);
    window.setAppEvents(nullptr);

    double worst = 0;
    bool allKept = true;
    for (const Figures* f : {&saved, &made, &deleted}) {
        const double most = *std::max_element(f->wall.begin(), f->wall.end());
        worst = std::max(worst, most);
        allKept = allKept && f->kept && f->notReread;
        std::printf("own write at %d stamps listed, %s in the stamp window: to the list answering %.1f ms (most "
                    "%.1f), CPU %.1f ms (medians of %d); place kept: %s; list read again whole: %s\n",
                    grid->rowCount(), f->what, median(f->wall), most, median(f->cpu), int(f->wall.size()),
                    f->kept ? "yes" : "NO", f->notReread ? "no" : "YES");
    }
    std::printf("goal at %d stamps (%s): own save/new/delete in the stamp window at most 100 ms to the list "
                "answering, row and scroll kept, no whole read: %s (slowest %.0f ms)\n",
                stamps, namesLabel(names), worst <= 100 && allKept ? "met" : "NOT met", worst);
}

// --- The login's 确定 on a cold data file ------------------------------------------------------
//
// The data file's own pages are dropped from the system's file cache (written out first, then
// POSIX_FADV_DONTNEED, which needs no root), as after a reboot, while the program's libraries stay
// in it; the real start-up child then runs as above, 确定 pressed as soon as the login window is
// painted. Cold and warm, beside the bare reads the check is made of: the file read in order, and
// the engine's quick_check alone on its own connection.

// The share of the file's pages in the system's cache (0 to 1); -1 when it cannot be told.
double residentShare(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return -1;
    struct stat st {};
    double share = -1;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> in(size_t((st.st_size + page - 1) / page));
            if (::mincore(map, size_t(st.st_size), in.data()) == 0)
                share = double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) /
                        double(in.size());
            ::munmap(map, size_t(st.st_size));
        }
    }
    ::close(fd);
    return share;
}

// The whole file read in order in blocks of 4 MiB, as the check's scan reads it: milliseconds.
double readInOrderMs(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    QElapsedTimer t;
    t.start();
    std::vector<char> block(size_t(4) << 20);
    while (f.read(block.data(), qint64(block.size())) > 0) {
    }
    return t.nsecsElapsed() / 1e6;
}

// The engine's quick_check alone, on a read-only connection of its own (the open included).
double bareQuickCheckMs(const QString& path) {
    QElapsedTimer t;
    t.start();
    db::Connection c;
    c.openReadOnly(path, db::currentFormatPassword());
    (void)c.query(QStringLiteral("PRAGMA quick_check"));
    return t.nsecsElapsed() / 1e6;
}

struct ColdLogin {
    double coldMs = -1, warmMs = -1; // 确定 to the main window painted and answering, medians
    double readColdMs = -1, checkColdMs = -1, checkWarmMs = -1;
    bool dropped = false;
};

ColdLogin timeColdLogin(const QString& programFolder, const QString& stage, int runs) {
    ColdLogin figures;
    const QString dataFile = programFolder + QStringLiteral("/data/Quorvel.zid");
    std::vector<double> cold, warm, readCold, checkCold, checkWarm, residentBefore;
    figures.dropped = true;
    for (int run = 0; run < runs; ++run) {
        figures.dropped = dropFilePages(dataFile) && figures.dropped;
        readCold.push_back(readInOrderMs(dataFile));
        figures.dropped = dropFilePages(dataFile) && figures.dropped;
        checkCold.push_back(bareQuickCheckMs(dataFile));
        checkWarm.push_back(bareQuickCheckMs(dataFile));

        figures.dropped = dropFilePages(dataFile) && figures.dropped;
        residentBefore.push_back(residentShare(dataFile));
        const QList<double> coldRun = childFigures({QStringLiteral("--real-start"), programFolder, stage});
        if (coldRun.size() >= 3) cold.push_back(coldRun[2]);
        const QList<double> warmRun = childFigures({QStringLiteral("--real-start"), programFolder, stage});
        if (warmRun.size() >= 3) warm.push_back(warmRun[2]);
    }
    figures.coldMs = median(cold);
    figures.warmMs = median(warm);
    figures.readColdMs = median(readCold);
    figures.checkColdMs = median(checkCold);
    figures.checkWarmMs = median(checkWarm);
    auto runsText = [](const std::vector<double>& v, double scale = 1) {
        QStringList parts;
        for (double x : v)
            parts << QString::number(x * scale, 'f', 0);
        return parts.join(QLatin1Char(' '));
    };
    std::printf("确定 to the main window painted and answering, 确定 pressed as the login window shows: cold %.0f ms "
                "(the data file dropped from the file cache%s), warm %.0f ms\n",
                figures.coldMs, figures.dropped ? "" : ": the system did NOT drop it", figures.warmMs);
    std::printf("  beside: the data file read in order, cold %.0f ms; the engine's quick_check alone, cold %.0f ms, "
                "warm %.0f ms\n",
                figures.readColdMs, figures.checkColdMs, figures.checkWarmMs);
    std::printf("  (runs: cold %s; warm %s; read cold %s; quick_check cold %s, warm %s; %% of the file cached at each "
                "cold start %s)\n",
                qPrintable(runsText(cold)), qPrintable(runsText(warm)), qPrintable(runsText(readCold)),
                qPrintable(runsText(checkCold)), qPrintable(runsText(checkWarm)),
                qPrintable(runsText(residentBefore, 100)));
    return figures;
}

void printColdLoginGoals(const ColdLogin& f, int rows, BenchNames names) {
    auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    std::printf("goal at %d stamps (%s): 确定 to the main window under 1.5 s on a cold data file: %s (%.0f ms)\n", rows,
                namesLabel(names), verdict(f.dropped && f.coldMs > 0 && f.coldMs < 1500), f.coldMs);
    std::printf("goal at %d stamps (%s): 确定 to the main window under 1 s on a warm data file: %s (%.0f ms)\n", rows,
                namesLabel(names), verdict(f.warmMs > 0 && f.warmMs < 1000), f.warmMs);
}

// Long names (--names long): the class that holds them (generated stamps named with 200 to 10,000
// characters, one in five of that class) listed as a click lists it, cold and warm, and walked
// row by row with the Down key, so that the pane's name box shows one long name after another.
// Each is timed with the longest the event loop did not turn and the most CPU time the window's
// thread spent in one turn. Prints the figures and the goal line.
struct LongNamePaths {
    frmStamp& window;
    std::function<void(const QString& key)> clickNode;
    std::function<void()> waitLoaded;
    std::function<void(bool cold)> reopen;
    std::function<void()> settle;
    const PaintCounter& counter;
};

void longNameFigures(const LongNamePaths& p, int stamps, int runs) {
    // The long names are those of stamps 250, 750, 1250 ... (benchsupport.h): all in one class.
    const QString longClass = QStringLiteral("G_%1").arg(kFirstClass + 250 % kClasses);
    Heartbeat wall;
    TurnCpu cpu;
    double worstWall = 0, worstCpu = 0;
    QString worstCase;
    auto note = [&](const QString& what, double w, double c) {
        if (std::max(w, c) <= std::max(worstWall, worstCpu)) return;
        worstWall = std::max(worstWall, w);
        worstCpu = std::max(worstCpu, c);
        worstCase = what;
    };
    int listed = 0;
    for (const bool cold : {true, false}) {
        std::vector<double> first, whole, frozen, turn;
        for (int run = 0; run < runs; ++run) {
            p.clickNode(QStringLiteral("T_0"));
            p.waitLoaded();
            p.settle();
            if (cold) p.reopen(true);
            const int before = p.counter.paints;
            QElapsedTimer t;
            wall.start();
            cpu.start();
            t.start();
            p.clickNode(longClass);
            waitForPaint(p.counter, before);
            first.push_back(t.nsecsElapsed() / 1e6);
            p.waitLoaded();
            p.settle();
            whole.push_back(t.nsecsElapsed() / 1e6);
            frozen.push_back(wall.stop());
            turn.push_back(cpu.stop());
            listed = p.window.mixList->RecordCount();
        }
        const double fr = *std::max_element(frozen.begin(), frozen.end());
        const double tu = *std::max_element(turn.begin(), turn.end());
        std::printf("long names: the class of long names (%d stamps) listed, %s: first rows %.1f ms, shown whole "
                    "%.1f ms; longest freeze %.1f ms, longest turn %.1f ms CPU of the window's thread (medians of %d; "
                    "the worst run for the last two)\n",
                    listed, cold ? "cold" : "warm", median(first), median(whole), fr, tu, runs);
        note(QStringLiteral("the class listed %1").arg(cold ? "cold" : "warm"), fr, tu);
    }

    // Down through the list: each row's stamp in the pane, the long names among them.
    ListGrid* grid = p.window.mixList->tdgList;
    grid->setCurrentRow(0);
    p.settle();
    const int keys = std::min(100, grid->rowCount() - 1);
    int longShown = 0;
    double keyWall = 0, keyCpu = 0;
    for (int k = 0; k < keys; ++k) {
        wall.start();
        cpu.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
        QApplication::sendEvent(grid, &release);
        p.settle();
        keyWall = std::max(keyWall, wall.stop());
        keyCpu = std::max(keyCpu, cpu.stop());
        if (p.window.mixItem->StampName().size() >= 200) ++longShown;
    }
    std::printf("long names: %d rows walked with the Down key, %d long names shown in the pane: longest freeze %.1f "
                "ms, longest turn %.1f ms CPU of the window's thread\n",
                keys, longShown, keyWall, keyCpu);
    note(QStringLiteral("Down through the list, the pane"), keyWall, keyCpu);
    std::printf("goal at %d stamps (names long): the list of long names and the pane showing them, no turn over 100 "
                "ms: %s (longest freeze %.0f ms, longest turn %.0f ms CPU, %s)\n",
                stamps, worstWall <= 100 && worstCpu <= 100 ? "met" : "NOT met", worstWall, worstCpu,
                qPrintable(worstCase));
}

// --- Follows while the list reads, a notice of every row, a sort key renamed ---------------------
//
// The stamp window lists every stamp, as the user clicks 全部邮品. (1) 修改 → 保存 of the stamp stood
// on, through the window's own dialog, while the list is still reading: timed from 保存 until the
// list's last row is in, with the longest the event loop did not turn and the most CPU time of one
// turn of the window's thread. (2) The current quotation set switched (the main window's notice
// that every price is another) on the list read whole, standing on a stamp in the middle: the time
// to the list's first rows painted again, the longest freeze and turn until its last row, and the
// row and scroll it stands on then. (3) A stamp's 志号 renamed in another window on the list read
// whole (ordered by 志号): the write and its follow, and whether the whole list is then in the order
// its query gives on the file. Prints the figures and their goal lines.
void followFigures(const LongNamePaths& p, db::Connection& conn, int stamps, BenchNames names) {
    frmStamp& window = p.window;
    ListGrid* grid = window.mixList->tdgList;
    AppEvents events;
    window.setAppEvents(&events);
    conn.setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
    const auto rowsNow = [&] { return window.mixList->rows(); };
    const auto idsNow = [&] {
        const auto rows = rowsNow();
        const int col = rows->fieldIndex(QStringLiteral("stamp_id"));
        std::vector<qint64> ids;
        ids.reserve(size_t(rows->rowCount()));
        for (int r = 0; r < rows->rowCount(); ++r)
            ids.push_back(rows->value(r, col).toLongLong());
        return ids;
    };
    const auto idsOfFile = [&] {
        const SqlText q = window.mixNav->QuerySql();
        const db::Recordset rs = conn.query(q.text, q.params);
        const int col = rs.fieldIndex(QStringLiteral("stamp_id"));
        std::vector<qint64> ids;
        ids.reserve(size_t(rs.rowCount()));
        for (int r = 0; r < rs.rowCount(); ++r)
            ids.push_back(rs.value(r, col).toLongLong());
        return ids;
    };
    Heartbeat wall;
    TurnCpu cpu;

    // (1) A write while the list reads.
    double readingWall = 0, readingCpu = 0, readingTotal = 0;
    bool readingRight = true;
    for (int run = 0; run < 3; ++run) {
        p.clickNode(QStringLiteral("T_0"));
        p.waitLoaded();
        p.settle();
        const int before = p.counter.paints;
        p.clickNode(QStringLiteral("A_all"));
        waitForPaint(p.counter, before);
        const bool reading = grid->isLoading();
        const quint64 filled = rowsNow()->fillStamp();
        QElapsedTimer t;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmStampItem*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->findChild<QLineEdit*>(QStringLiteral("txtStampName"))
                ->setText(QStringLiteral("读时改名%1").arg(run));
            wall.start();
            cpu.start();
            t.start();
            if (!dialog->ItemSave()) std::fprintf(stderr, "the dialog did not save\n");
            if (dialog->isVisible()) dialog->close();
        });
        window.abMain_ToolClick(QStringLiteral("miItemModify"));
        p.waitLoaded();
        readingTotal = std::max(readingTotal, t.nsecsElapsed() / 1e6);
        readingWall = std::max(readingWall, wall.stop());
        readingCpu = std::max(readingCpu, cpu.stop());
        readingRight = readingRight && reading && rowsNow()->fillStamp() == filled && idsNow() == idsOfFile();
    }
    std::printf("a write while the list reads, at %d stamps (修改 → 保存 in the stamp window while 全部邮品 reads): "
                "保存 to the last row in %.0f ms; longest freeze %.1f ms, longest turn %.1f ms CPU of the window's "
                "thread (the worst of 3); rows as the file answers, never read whole: %s\n",
                stamps, readingTotal, readingWall, readingCpu, readingRight ? "yes" : "NO");
    std::printf("goal at %d stamps (%s): a write while the list reads, no turn over 100 ms, the rest read in its "
                "slices: %s (longest freeze %.0f ms, longest turn %.0f ms CPU)\n",
                stamps, namesLabel(names), readingWall <= 100 && readingCpu <= 100 && readingRight ? "met" : "NOT met",
                readingWall, readingCpu);

    // (2) The current set switched, standing in the middle of the list read whole.
    const int middle = grid->rowCount() / 2;
    grid->setCurrentRow(middle);
    grid->scrollTo(grid->model()->index(middle, 1), QAbstractItemView::PositionAtCenter);
    p.settle();
    const qint64 standing = idsNow()[size_t(middle)];
    const int scrolled = grid->verticalScrollBar()->value();
    double setFirst = 0, setWall = 0, setCpu = 0, setWhole = 0;
    bool setKept = true;
    for (int run = 0; run < 3; ++run) {
        const int before = p.counter.paints;
        QElapsedTimer t;
        wall.start();
        cpu.start();
        t.start();
        events.currentSetChanged();
        waitForPaint(p.counter, before);
        setFirst = std::max(setFirst, t.nsecsElapsed() / 1e6);
        p.waitLoaded();
        setWhole = std::max(setWhole, t.nsecsElapsed() / 1e6);
        setWall = std::max(setWall, wall.stop());
        setCpu = std::max(setCpu, cpu.stop());
        p.settle();
        const int row = grid->currentRow();
        setKept = setKept && row >= 0 && idsNow()[size_t(row)] == standing && window.mixItem->IDCurr == standing &&
                  grid->verticalScrollBar()->value() == scrolled;
    }
    std::printf("the current set switched at %d stamps listed, standing in the middle: first rows painted in %.1f ms, "
                "the last row in %.0f ms; longest freeze %.1f ms, longest turn %.1f ms CPU of the window's thread "
                "(the worst of 3); the same stamp and scroll: %s\n",
                stamps, setFirst, setWhole, setWall, setCpu, setKept ? "yes" : "NO");
    std::printf(
        "goal at %d stamps (%s): the current set switched, first rows within 100 ms, no turn over 100 ms, "
        "the same stamp and scroll: %s (first rows %.0f ms, longest freeze %.0f ms, longest turn %.0f ms CPU)\n",
        stamps, namesLabel(names), setFirst <= 100 && setWall <= 100 && setCpu <= 100 && setKept ? "met" : "NOT met",
        setFirst, setWall, setCpu);

    // (3) A 志号 renamed elsewhere: the row goes to its place.
    std::vector<double> placed;
    bool placedRight = true;
    const auto rows = rowsNow();
    const int codeCol = rows->fieldIndex(QStringLiteral("stamp_code"));
    for (int run = 0; run < 3; ++run) {
        const int at = grid->rowCount() / 4 + run;
        const qint64 id = idsNow()[size_t(at)];
        // Coded to go three quarters down the list: between two codes listed there.
        const QString code = rowsNow()->text(grid->rowCount() * 3 / 4, codeCol) + QStringLiteral("~%1").arg(run);
        const quint64 filled = rowsNow()->fillStamp();
        QElapsedTimer t;
        t.start();
        conn.execute(QStringLiteral("UPDATE tStamp SET stamp_code=? WHERE stamp_id=?"), {code, id});
        QApplication::processEvents();
        placed.push_back(t.nsecsElapsed() / 1e6);
        placedRight = placedRight && rowsNow()->fillStamp() == filled && idsNow() == idsOfFile();
    }
    const double placedMost = *std::max_element(placed.begin(), placed.end());
    std::printf("a sort key renamed at %d stamps listed (志号 of a stamp a quarter down, to three quarters down, in "
                "another window): write and follow %.1f ms (most %.1f of 3); the list in its query's order: %s\n",
                stamps, median(placed), placedMost, placedRight ? "yes" : "NO");
    std::printf("goal at %d stamps (%s): a renamed sort key's row at its place within 100 ms, never read whole: %s "
                "(%.0f ms)\n",
                stamps, namesLabel(names), placedMost <= 100 && placedRight ? "met" : "NOT met", placedMost);

    conn.setChangeListener(nullptr);
    window.setAppEvents(nullptr);
}

// The caption over stored ∞ prices, a key typed into a 1,000,000-character name and the batch
// window's first rows (--names of any kind). Prints the figures and three goal lines.
struct SpeedBoxPaths {
    frmStamp& window;
    db::Connection& conn;
    std::function<void(const QString& key)> clickNode;
    std::function<void()> waitLoaded;
    std::function<void()> settle;
};

void speedBoxGoals(const SpeedBoxPaths& p, int stamps, BenchNames names, int runs) {
    db::Connection& conn = p.conn;
    const qint64 set = currentQuotation().id();
    // A held copy at ∞ and none at ∞ (0 × ∞, Null to the engine) among every stamp's prices.
    const qint64 infinite = 200001 + stamps / 2, noneAtInfinite = 200001 + stamps / 3;
    const QVariant inf = std::numeric_limits<double>::infinity();
    const QVariantList keep = {
        conn.scalar(QStringLiteral("SELECT price_market_new_ori FROM tStampQuotation WHERE "
                                   "stamp_id=? AND quotation_id=?"),
                    {infinite, set}),
        conn.scalar(QStringLiteral("SELECT price_market_new_ori FROM tStampQuotation WHERE "
                                   "stamp_id=? AND quotation_id=?"),
                    {noneAtInfinite, set}),
        conn.scalar(QStringLiteral("SELECT count_new FROM tStamp WHERE stamp_id=?"), {noneAtInfinite})};
    const QString price =
        QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=? WHERE stamp_id=? AND quotation_id=?");
    conn.execute(QStringLiteral("UPDATE tStamp SET count_new=MAX(count_new,1) WHERE stamp_id=?"), {infinite});
    conn.execute(QStringLiteral("UPDATE tStamp SET count_new=0 WHERE stamp_id=?"), {noneAtInfinite});
    conn.execute(price, {inf, infinite, set});
    conn.execute(price, {inf, noneAtInfinite, set});
    std::vector<double> captionTimes;
    bool captionRight = true;
    QString shown, expected;
    for (int run = 0; run < runs; ++run) {
        p.clickNode(QStringLiteral("T_0"));
        p.waitLoaded();
        p.settle();
        QElapsedTimer t;
        t.start();
        p.clickNode(QStringLiteral("A_all"));
        p.waitLoaded();
        captionTimes.push_back(t.nsecsElapsed() / 1e6);
        const SqlText sum = p.window.mixNav->QuerySqlSum();
        const stampHoldings::Totals query = stampHoldings::fromStatRow(conn.query(sum.text, sum.params));
        expected = QStringLiteral("收藏市值:") + modCommon::formatMoney(query.marketValue);
        shown = p.window.mixList->tabMain->tabText(0);
        captionRight = captionRight && shown.contains(expected) && !shown.contains(QStringLiteral("非数值"));
    }
    std::printf("caption over ∞ prices: all stamps listed whole with its caption in %.0f ms (median of %d); caption "
                "\"%s\", the statistics query's \"%s\"\n",
                median(captionTimes), runs, qPrintable(shown), qPrintable(expected));
    std::printf("goal at %d stamps (%s): a caption over ∞ and 0 × ∞ prices says what the statistics query says, "
                "never 非数值: %s (%.0f ms to the whole list and its caption)\n",
                stamps, namesLabel(names), captionRight ? "met" : "NOT met", median(captionTimes));
    conn.execute(price, {keep[0], infinite, set});
    conn.execute(price, {keep[1], noneAtInfinite, set});
    conn.execute(QStringLiteral("UPDATE tStamp SET count_new=? WHERE stamp_id=?"), {keep[2], noneAtInfinite});

    // 修改 on a stamp named with 1,000,000 characters, then keys typed into its name box.
    const qint64 named = 200001 + stamps / 5;
    const QVariant oldName = conn.scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=?"), {named});
    QString million;
    million.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        million += QChar(char16_t(0x4E00 + (qint64(i) * 7919) % 3000)); // i * 7919 overflows an int
    conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name=? WHERE stamp_id=?"), {million, named});
    p.window.mixItem->IDCurr = RecordId(named);
    Heartbeat wall;
    TurnCpu cpu;
    double opened = 0, openCpu = 0, keyWall = 0, keyCpu = 0, blinkWall = 0, blinkCpu = 0;
    int laidOut = 0;
    {
        QElapsedTimer t;
        t.start();
        cpu.start();
        frmStampItem dialog(&p.window);
        dialog.Init(&p.window, ActionMode::Modify);
        dialog.show();
        QApplication::processEvents();
        opened = t.nsecsElapsed() / 1e6;
        openCpu = cpu.stop();
        auto* box = dialog.mixItem->findChild<QLineEdit*>(QStringLiteral("txtStampName"));
        // The box's whole text is its "text" property (QLineEdit::text() is the window it lays out).
        if (box && box->property("text").toString().size() == million.size()) {
            QApplication::setActiveWindow(&dialog);
            box->setFocus(Qt::TabFocusReason);
            p.settle();
            const auto press = [&](Qt::Key key, const QString& text) {
                wall.start();
                cpu.start();
                QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
                QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
                QApplication::sendEvent(box, &down);
                QApplication::sendEvent(box, &up);
                box->repaint();
                QApplication::processEvents();
                keyWall = std::max(keyWall, wall.stop());
                keyCpu = std::max(keyCpu, cpu.stop());
            };
            press(Qt::Key_End, QString());
            for (int k = 0; k < 20; ++k)
                press(Qt::Key_A, QStringLiteral("a"));
            press(Qt::Key_Home, QString());
            press(Qt::Key_B, QStringLiteral("b"));
            // A caret blink: the box drawn again, nothing typed.
            for (int b = 0; b < 5; ++b) {
                wall.start();
                cpu.start();
                box->repaint();
                blinkWall = std::max(blinkWall, wall.stop());
                blinkCpu = std::max(blinkCpu, cpu.stop());
            }
            laidOut = int(static_cast<QLineEdit*>(box)->QLineEdit::text().size());
        }
        dialog.hide();
    }
    conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name=? WHERE stamp_id=?"), {oldName, named});
    std::printf("a 1,000,000-character name: 修改 opens in %.0f ms (%.0f ms CPU); a key in the name box: longest %.1f "
                "ms, %.1f ms CPU; a caret blink: longest %.1f ms, %.1f ms CPU; the box lays out %d characters\n",
                opened, openCpu, keyWall, keyCpu, blinkWall, blinkCpu, laidOut);
    std::printf("goal at %d stamps (%s): a key and a caret blink in a 1,000,000-character name within 100 ms: %s "
                "(key %.0f ms, blink %.0f ms)\n",
                stamps, namesLabel(names), std::max(keyWall, blinkWall) <= 100 && laidOut > 0 ? "met" : "NOT met",
                keyWall, blinkWall);
    std::printf("goal at %d stamps (%s): 修改 opened on a stamp of a 1,000,000-character name, no turn over 100 ms of "
                "the window thread's CPU: %s (longest turn %.0f ms CPU, opened in %.0f ms)\n",
                stamps, namesLabel(names), openCpu <= 100 && laidOut > 0 ? "met" : "NOT met", openCpu, opened);

    // 批量修改当前行情: all stamps, its first rows painted, beside the stamp window's.
    frmQuotationBatchUpdate batch;
    batch.resize(1280, 900);
    batch.show();
    QApplication::processEvents();
    PaintCounter batchPaints;
    batch.mixList->tdgList->viewport()->installEventFilter(&batchPaints);
    auto clickBatch = [&batch](const QString& key) {
        batch.mixNav->setCurrTab(0);
        batch.mixNav->treClass->setCurrentItem(navTree::find(batch.mixNav->treClass, key));
    };
    std::vector<double> firstRows;
    QString plan;
    for (int run = 0; run < runs; ++run) {
        clickBatch(QStringLiteral("T_0"));
        p.settle();
        const int before = batchPaints.paints;
        QElapsedTimer t;
        t.start();
        clickBatch(QStringLiteral("A_all"));
        while (batch.mixList->tdgList->rowCount() == 0 && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        waitForPaint(batchPaints, before);
        firstRows.push_back(t.nsecsElapsed() / 1e6);
        p.settle();
    }
    {
        const SqlText q = batch.mixNav->QuerySql();
        const db::Recordset steps = conn.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.text, q.params);
        for (int r = 0; r < steps.rowCount(); ++r)
            plan += (r ? QStringLiteral("; ") : QString()) + steps.value(r, steps.columnCount() - 1).toString();
    }
    // The current set switched with the stamp window and the batch window both listing every
    // stamp, read to the end: each list is read anew, neither in the notice's turn nor with the
    // other's slices in one turn.
    double bothWall = 0, bothCpu = 0, bothWhole = 0;
    bool bothRight = true;
    {
        AppEvents events;
        p.window.setAppEvents(&events);
        batch.setAppEvents(&events);
        p.clickNode(QStringLiteral("A_all"));
        p.waitLoaded();
        ListGrid* batchGrid = batch.mixList->tdgList;
        QElapsedTimer guard;
        guard.start();
        while (batchGrid->isLoading() && guard.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        p.settle();
        Heartbeat wall;
        TurnCpu cpu;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            wall.start();
            cpu.start();
            t.start();
            events.currentSetChanged();
            while ((ListGrid::anyToReadAnew() || p.window.mixList->tdgList->isLoading() || batchGrid->isLoading()) &&
                   t.elapsed() < 120000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            bothWhole = std::max(bothWhole, t.nsecsElapsed() / 1e6);
            bothWall = std::max(bothWall, wall.stop());
            bothCpu = std::max(bothCpu, cpu.stop());
            bothRight = bothRight && batchGrid->rowCount() == p.window.mixList->tdgList->rowCount() &&
                        batchGrid->rowCount() >= stamps;
            p.settle();
        }
        p.window.setAppEvents(nullptr);
        batch.setAppEvents(nullptr);
    }
    batch.hide();
    std::printf("the current set switched at %d stamps with the stamp window and 批量修改当前行情 both listing all "
                "stamps: both read anew in %.0f ms; longest freeze %.1f ms, longest turn %.1f ms CPU of the window's "
                "thread (the worst of 3); both lists whole: %s\n",
                stamps, bothWhole, bothWall, bothCpu, bothRight ? "yes" : "NO");
    std::printf("goal at %d stamps (%s): the current set switched with two windows listing all stamps, no turn over "
                "100 ms: %s (longest freeze %.0f ms, longest turn %.0f ms CPU)\n",
                stamps, namesLabel(names), bothWall <= 100 && bothCpu <= 100 && bothRight ? "met" : "NOT met", bothWall,
                bothCpu);
    const double first = median(firstRows);
    std::printf("批量修改当前行情, all stamps: first rows painted in %.0f ms (median of %d); plan: %s\n", first, runs,
                qPrintable(plan));
    std::printf("goal at %d stamps (%s): the batch window's first rows of all stamps under 150 ms, no sort before "
                "them: %s (%.0f ms)\n",
                stamps, namesLabel(names),
                first <= 150 && !plan.contains(QStringLiteral("TEMP B-TREE")) ? "met" : "NOT met", first);
}
} // namespace

// 类似新建 → 保存 and 删除 in the stamp window while it, 批量修改当前行情 and 邮品期初库存设置 all list
// every stamp, read to the end: the commit's notice reaches the three lists, each following the
// rows written. Timed as the user meets it: the longest the window's event loop did not turn and
// the most CPU time of the window's thread in one turn, from the click on 保存 (删除, its question
// answered at once) until every list answers again; the worst of the runs. Prints the figures and
// two goal lines.
struct ThreeListPaths {
    frmStamp& window;
    db::Connection& conn;
    std::function<void(const QString& key)> clickNode;
    std::function<void()> waitLoaded;
    std::function<void()> settle;
};

void threeListWriteGoals(const ThreeListPaths& p, int stamps, BenchNames names, int runs) {
    frmQuotationBatchUpdate batch;
    frmStockInit stock;
    AppEvents events;
    p.window.setAppEvents(&events);
    p.conn.setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
    p.clickNode(QStringLiteral("A_all"));
    p.waitLoaded();
    for (BatchGridWindow* w : {static_cast<BatchGridWindow*>(&batch), static_cast<BatchGridWindow*>(&stock)}) {
        w->resize(1280, 900);
        w->show();
        w->setAppEvents(&events);
        w->mixNav->setCurrTab(0);
        w->mixNav->treClass->setCurrentItem(navTree::find(w->mixNav->treClass, QStringLiteral("A_all")));
        QElapsedTimer guard;
        guard.start();
        while (w->mixList->tdgList->isLoading() && guard.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ListGrid* grid = p.window.mixList->tdgList;
    const auto rows = [&] { return p.window.mixList->rows(); };
    const int middle = grid->rowCount() / 2;
    grid->setCurrentRow(middle);
    grid->scrollTo(grid->model()->index(middle, 1), QAbstractItemView::PositionAtCenter);
    p.settle();
    const QString standingCode = rows()->text(middle, rows()->fieldIndex(QStringLiteral("stamp_code")));
    const auto listed = [&] {
        return QStringLiteral("%1/%2/%3")
            .arg(grid->rowCount())
            .arg(batch.mixList->tdgList->rowCount())
            .arg(stock.mixList->tdgList->rowCount());
    };
    const QString listedBefore = listed();

    struct Figures {
        double wall = 0, cpu = 0;
    } made, deleted;
    bool right = true;
    Heartbeat wall;
    TurnCpu cpu;
    // The clocks start in the step, at the click timed.
    const auto begin = [&] {
        wall.start();
        cpu.start();
    };
    const auto timed = [&](Figures& f, const std::function<void()>& step) {
        step();
        QElapsedTimer guard;
        guard.start();
        while ((ListGrid::anyToReadAnew() || grid->isLoading() || batch.mixList->tdgList->isLoading() ||
                stock.mixList->tdgList->isLoading()) &&
               guard.elapsed() < 120000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        f.wall = std::max(f.wall, wall.stop());
        f.cpu = std::max(f.cpu, cpu.stop());
        p.settle();
    };
    for (int run = 0; run < runs; ++run) {
        const QString code = standingCode + QStringLiteral("C%1").arg(run);
        timed(made, [&] {
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<frmStampItem*>(QApplication::activeModalWidget());
                if (!dialog) return;
                dialog->findChild<QLineEdit*>(QStringLiteral("txtStampCode"))->setText(code);
                begin();
                if (!dialog->ItemSave()) std::fprintf(stderr, "the dialog did not save\n");
                if (dialog->isVisible()) dialog->close();
            });
            p.window.abMain_ToolClick(QStringLiteral("miItemNewCopy"));
        });
        const int row = grid->currentRow();
        right = right && row >= 0 && rows()->text(row, rows()->fieldIndex(QStringLiteral("stamp_code"))) == code &&
                listed() != listedBefore;
        timed(deleted, [&] {
            begin();
            p.window.abMain_ToolClick(QStringLiteral("miItemDelete"));
        });
        right = right && listed() == listedBefore;
        grid->setCurrentRow(middle);
        grid->scrollTo(grid->model()->index(middle, 1), QAbstractItemView::PositionAtCenter);
        p.settle();
    }
    p.conn.setChangeListener(nullptr);
    p.window.setAppEvents(nullptr);
    batch.setAppEvents(nullptr);
    stock.setAppEvents(nullptr);
    std::printf("类似新建 → 保存 and 删除 at %d stamps with the stamp window, 批量修改当前行情 and 邮品期初库存设置 "
                "all listing all stamps (%s rows): 保存 longest freeze %.1f ms, longest turn %.1f ms CPU; 删除 "
                "longest freeze %.1f ms, longest turn %.1f ms CPU (the worst of %d); every list followed: %s\n",
                stamps, qPrintable(listedBefore), made.wall, made.cpu, deleted.wall, deleted.cpu, runs,
                right ? "yes" : "NO");
    std::printf("goal at %d stamps (%s): 类似新建 → 保存 with three windows listing all stamps, no turn over 100 ms "
                "of the window's CPU: %s (longest turn %.0f ms CPU, freeze %.0f ms)\n",
                stamps, namesLabel(names), made.cpu <= 100 && right ? "met" : "NOT met", made.cpu, made.wall);
    std::printf("goal at %d stamps (%s): 删除 with three windows listing all stamps, no turn over 100 ms of the "
                "window's CPU: %s (longest turn %.0f ms CPU, freeze %.0f ms)\n",
                stamps, namesLabel(names), deleted.cpu <= 100 && right ? "met" : "NOT met", deleted.cpu, deleted.wall);
}

// The login's 确定 on the bench's data file (open already, as after the start's check): the
// password's check runs beside the window, which turns meanwhile. Timed from the click on 确定
// until the login window is gone: the whole, the longest freeze and the most CPU time of the
// window's thread in one turn; the worst of the runs, beside the hash alone. Prints the figures and
// the goal line.
void loginCheckGoals(int stamps, BenchNames names, int runs) {
    std::vector<double> whole, hash;
    double freeze = 0, turn = 0;
    bool in = true;
    const QString stored =
        modCommonDB::gConn().scalar(QStringLiteral("SELECT user_pwd FROM tUser WHERE user_id='Quorvel'")).toString();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        (void)db::verifyPassword(QStringLiteral("539"), stored);
        hash.push_back(t.nsecsElapsed() / 1e6);

        QPointer<frmLogin> login(new frmLogin);
        login->show();
        login->cboUser->setCurrentText(QStringLiteral("Quorvel"));
        login->txtPassword->setText(QStringLiteral("539"));
        QApplication::processEvents();
        gAppInfo().UserId.clear();
        Heartbeat wall;
        TurnCpu cpu;
        wall.start();
        cpu.start();
        t.restart();
        QTimer::singleShot(0, login, [login] { login->cmdOK->click(); });
        while (login && login->isVisible() && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        whole.push_back(t.nsecsElapsed() / 1e6);
        freeze = std::max(freeze, wall.stop());
        turn = std::max(turn, cpu.stop());
        in = in && gAppInfo().UserId == QStringLiteral("Quorvel");
        if (login) login->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("the login's 确定 at %d stamps: the password checked and the window closed in %.0f ms (median of %d; "
                "the hash alone %.0f ms); longest freeze %.1f ms, longest turn %.1f ms CPU of the window's thread; "
                "logged in: %s\n",
                stamps, median(whole), runs, median(hash), freeze, turn, in ? "yes" : "NO");
    std::printf("goal at %d stamps (%s): the login's 确定 checks the password beside the window, no turn over 100 ms "
                "of the window's CPU, within 1 s: %s (longest turn %.0f ms CPU, %.0f ms)\n",
                stamps, namesLabel(names), turn <= 100 && median(whole) < 1000 && in ? "met" : "NOT met", turn,
                median(whole));
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each line as it is printed: a run stopped or piped into a file still shows how far it went.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc >= 4 && std::strcmp(argv[1], "--real-start") == 0)
        return runRealStartChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() >= 2 && args[1] == QLatin1String("--bare-dialog")) return runBareDialogChild();
    if (!args.contains(QLatin1String("--stamps")) && !args.contains(QLatin1String("--rows")) &&
        !args.contains(QLatin1String("--only")) && !args.contains(QLatin1String("--make-file")))
        return runForSizes(QStringLiteral("--stamps"), {100000, 300000});
    int rows = 100000, runs = 5;
    QString schemaArg, only;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") || args[i] == QLatin1String("--stamps"))
            rows = std::max(1000, args[i + 1].toInt());
        if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
        if (args[i] == QLatin1String("--schema")) schemaArg = args[i + 1];
        if (args[i] == QLatin1String("--only")) only = args[i + 1];
    }
    PrintedMessages messages;
    Msg::setService(&messages);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvel.zid"));
    QElapsedTimer t;
    t.start();
    if (!buildAndOpenDataFile(schemaArg, path)) return 2;
    db::Connection& conn = modCommonDB::gConn();
    modQuotation::getCurrQuotation(conn);
    const BenchNames names = readNamesOption();
    fillStamps(conn, rows, currentQuotation().id(), names);
    // The class a click lists: 1,000 stamps spread evenly over the file, at every size.
    const qint64 wholeClass = kFirstClass + kClasses;
    {
        db::Transaction tx(conn);
        conn.execute(QStringLiteral("INSERT INTO tStampClass (class_code, class_name, parent_class_code, "
                                    "has_children, class_level, important) VALUES (?,?,0,0,1,?)"),
                     {wholeClass, QStringLiteral("千枚分类"), 3 + kClasses});
        conn.execute(QStringLiteral("UPDATE tStamp SET stamp_class_code=? WHERE stamp_id>=200001 AND "
                                    "(stamp_id-200001)%?=0 AND (stamp_id-200001)/?<1000"),
                     {wholeClass, rows / 1000, rows / 1000});
        tx.commit();
    }
    const double built = t.nsecsElapsed() / 1e6;
    // A copy of the data file for trying the program by hand, and nothing else.
    if (const int at = int(args.indexOf(QLatin1String("--make-file"))); at > 0 && at + 1 < args.size()) {
        modCommonDB::ConnectionClose(conn);
        QFile::remove(args[at + 1]);
        const bool copied = QFile::copy(path, args[at + 1]);
        std::printf("data file of %d stamps (%s): %s\n", rows, namesLabel(names),
                    copied ? qPrintable(args[at + 1]) : "not copied");
        return copied ? 0 : 1;
    }
    const bool osCold = dropFileCache();
    const char* coldKind = osCold ? "cold" : "connection cold";
    std::printf("stamps: %d (%s); load average %s; cold figures: %s\n", rows, namesLabel(names), qPrintable(loadNow()),
                osCold ? "connection opened again and the system's file cache dropped"
                       : "connection opened again only (the file cache cannot be dropped here): connection cold");

    // The figures the builder wrote describe a dozen stamps: the check the main window starts after
    // it shows finds them stale and refreshes them on a worker thread, as the window does; the
    // window's own thread only starts the worker, looks whether it has ended and then reloads the
    // figures. Timed: the whole refresh, and the longest the event loop did not turn meanwhile.
    double statisticsFrozen = 0;
    {
        Heartbeat heartbeat;
        QElapsedTimer all, call;
        all.start();
        heartbeat.start();
        double longestCall = 0;
        call.start();
        modCommonDB::startQueryStatisticsRefresh();
        longestCall = call.nsecsElapsed() / 1e6;
        for (bool done = false; !done;) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            call.restart();
            done = modCommonDB::queryStatisticsRefreshDone();
            longestCall = std::max(longestCall, call.nsecsElapsed() / 1e6);
        }
        statisticsFrozen = heartbeat.stop();
        const QString stat =
            conn.scalar(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl='tStamp' LIMIT 1")).toString();
        std::printf("statistics after the main window shows: checked and refreshed on a worker thread in %.0f ms "
                    "(they now describe %s stamps); on the window's thread the longest call %.1f ms, the event loop "
                    "at most %.1f ms without a turn\n",
                    all.nsecsElapsed() / 1e6, qPrintable(stat.section(QLatin1Char(' '), 0, 0)), longestCall,
                    statisticsFrozen);
    }
    const qint64 total =
        conn.scalar(QStringLiteral("SELECT count(*) FROM vStamp WHERE quotation_id=?"), {currentQuotation().id()})
            .toLongLong();
    std::printf("data file: %lld stamps with prices in the current set, built in %.0f ms\n", total, built);

    gAppInfo().UserId = QStringLiteral("Quorvel");
    modXArrayDB::loadColumnSettings();
    modClass::loadClassArrays(modCommonDB::gConn());

    frmStamp window;
    window.resize(1280, 900);
    window.show();
    QApplication::processEvents();
    StampNavigator* nav = window.mixNav;
    PaintCounter counter;
    window.mixList->tdgList->viewport()->installEventFilter(&counter);

    auto clickNode = [nav](const QString& key) {
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, key));
    };
    const QString classKey = QStringLiteral("G_%1").arg(wholeClass);
    const std::vector<Workload> workloads = {
        {"all stamps", [&] { clickNode(QStringLiteral("T_0")); }, [&] { clickNode(QStringLiteral("A_all")); }},
        {"class of 1,000", [&] { clickNode(QStringLiteral("T_0")); }, [&] { clickNode(classKey); }},
        {"keyword search", [&] { clickNode(QStringLiteral("T_0")); },
         [&] {
             nav->setCurrTab(2);
             nav->treSearchRange->setCurrentItem(navTree::find(nav->treSearchRange, QStringLiteral("G_0")));
             nav->chkText->setChecked(true);
             nav->txtText->setText(QStringLiteral("99"));
             nav->cmdSearch->click();
         }},
    };

    auto reopen = [&](bool cold) {
        modCommonDB::ConnectionClose(conn);
        if (cold && osCold) dropFileCache();
        modCommonDB::ConnectionOpen(conn, path, db::currentFormatPassword());
    };
    auto waitLoaded = [&] {
        QElapsedTimer guard;
        guard.start();
        while (window.mixList->isLoading() && guard.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };

    // What the last choice left for the event loop (a scroll bar hidden on its next turn, the
    // repaint) is done before the next click is timed, as it is before a user's next click.
    auto settleWindow = [] {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 50)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };

    if (!only.isEmpty()) {
        const Workload* chosen = nullptr;
        for (const Workload& w : workloads)
            if (QString::fromLatin1(w.name).startsWith(only)) chosen = &w;
        if (!chosen) return 2;
        std::vector<double> whole;
        for (int run = 0; run < runs; ++run) {
            chosen->reset();
            waitLoaded();
            settleWindow();
            const int before = counter.paints;
            t.restart();
            chosen->start();
            waitForPaint(counter, before);
            waitLoaded();
            whole.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%s, warm, shown whole: median %.1f ms of %d runs\n", chosen->name, median(whole), runs);
        return 0;
    }

    // Memory, first, while the process has listed nothing yet: the peak with all stamps listed
    // (the engine's page cache included) less the peak with an empty list.
    clickNode(QStringLiteral("T_0"));
    waitLoaded();
    reopen(false);
    QApplication::processEvents();
    malloc_trim(0);
    resetPeak();
    const long emptyPeak = statusKib("VmHWM:");
    // Row blocks kept by earlier recordsets are resident already: those the list takes count too.
    const size_t keptBefore = db::Recordset::keptBlockCount();
    clickNode(QStringLiteral("A_all"));
    waitLoaded();
    QApplication::processEvents();
    const long fullPeak = statusKib("VmHWM:") + long(keptBefore - db::Recordset::keptBlockCount()) * 2048;
    const int listedAll = window.mixList->RecordCount();
    const double perStamp = listedAll > 0 ? double(fullPeak - emptyPeak) / listedAll : 0;
    std::printf("peak memory: %ld KiB with an empty list, %ld KiB with %d stamps listed: %.3f KiB per stamp\n",
                emptyPeak, fullPeak, listedAll, perStamp);

    // A stamp saved, made and deleted in another window while this one lists every stamp and stands
    // on a row in the middle: the engine's notice of the commit reaches the list, which reads the
    // touched rows through its own query and keeps its place; the same statement with nobody
    // listening beside it. The list is never read again whole (its fill stamp stays).
    {
        AppEvents events;
        window.setAppEvents(&events);
        ListGrid* grid = window.mixList->tdgList;
        const int middle = grid->rowCount() / 2;
        grid->setCurrentRow(middle);
        grid->scrollTo(grid->model()->index(middle, 1));
        QApplication::processEvents();
        const qint64 standing = window.mixList->rows()
                                    ->value(middle, window.mixList->rows()->fieldIndex(QStringLiteral("stamp_id")))
                                    .toLongLong();
        const int scrolled = grid->verticalScrollBar()->value();
        const qint64 far = 200001 + rows / 7;
        const struct {
            const char* what;
            std::function<void(int run)> write;
        } writes[] = {
            {"a stamp saved (renamed, repriced)",
             [&](int run) {
                 db::Transaction tx(conn);
                 conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name=? WHERE stamp_id=?"),
                              {QStringLiteral("改名%1").arg(run), far});
                 conn.execute(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=? WHERE stamp_id=?"),
                              {2.5 + run, far});
                 tx.commit();
             }},
            {"a stamp made and deleted",
             [&](int run) {
                 const qint64 id = 200001 + rows + 10 + run;
                 {
                     db::Transaction tx(conn);
                     conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, "
                                                 "stamp_name, unit_code, type_code, value_money_code) "
                                                 "VALUES (?,?,'NEW','新邮票',1,1,1)"),
                                  {id, kFirstClass});
                     conn.execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,?,1,1)"),
                                  {id, currentQuotation().id()});
                     tx.commit();
                 }
                 conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=?"), {id});
             }},
        };
        for (const auto& w : writes) {
            std::vector<double> followed, bare;
            bool kept = true, notReread = true;
            for (int run = 0; run < 5; ++run) {
                const quint64 filled = window.mixList->rows()->fillStamp();
                modCommonDB::gConn().setChangeListener([&events](const TableChanges& c) { events.tablesWritten(c); });
                t.restart();
                w.write(run);
                QApplication::processEvents();
                followed.push_back(t.nsecsElapsed() / 1e6);
                notReread = notReread && window.mixList->rows()->fillStamp() == filled;
                const int row = grid->currentRow();
                kept = kept && grid->verticalScrollBar()->value() == scrolled &&
                       window.mixList->rows()
                               ->value(row, window.mixList->rows()->fieldIndex(QStringLiteral("stamp_id")))
                               .toLongLong() == standing;
                modCommonDB::gConn().setChangeListener(nullptr);
                t.restart();
                w.write(run + 100);
                bare.push_back(t.nsecsElapsed() / 1e6);
            }
            std::printf("follow at %d stamps listed, %s in another window: write and follow %.1f ms, the write "
                        "alone %.1f ms (medians of 5); place kept: %s; list read again whole: %s\n",
                        listedAll, w.what, median(followed), median(bare), kept ? "yes" : "NO",
                        notReread ? "no" : "YES");
        }
        window.setAppEvents(nullptr);
    }
    // The same writes made in this window itself, through its own dialog and 删除.
    ownWriteFigures(window, conn, 5, rows, names);
    followFigures({window, clickNode, waitLoaded, reopen, settleWindow, counter}, conn, rows, names);
    if (args.contains(QLatin1String("--follow-only"))) return 0;
    if (names == BenchNames::Long)
        longNameFigures({window, clickNode, waitLoaded, reopen, settleWindow, counter}, rows, runs);
    speedBoxGoals({window, conn, clickNode, waitLoaded, settleWindow}, rows, names, runs);
    threeListWriteGoals({window, conn, clickNode, waitLoaded, settleWindow}, rows, names, std::min(runs, 3));
    loginCheckGoals(rows, names, std::min(runs, 3));
    if (args.contains(QLatin1String("--goals-only"))) return 0;
    clickNode(QStringLiteral("T_0"));
    waitLoaded();

    // The plans of the list queries.
    for (const auto& [name, choose] : std::vector<std::pair<const char*, std::function<void()>>>{
             {"all stamps", workloads[0].start}, {"class", workloads[1].start}, {"keyword", workloads[2].start}}) {
        clickNode(QStringLiteral("T_0"));
        choose();
        waitLoaded();
        const SqlText q = nav->QuerySql();
        db::Recordset plan = conn.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.text, q.params);
        QStringList steps;
        for (int r = 0; r < plan.rowCount(); ++r)
            steps << plan.text(r, plan.columnCount() - 1);
        std::printf("plan %-10s %s\n", name, qPrintable(steps.join(QStringLiteral(" | "))));
    }
    clickNode(QStringLiteral("T_0"));

    std::printf("median of %d runs, platform %s; times from the click, in ms; cpu: the process's CPU time; "
                "frozen: the longest the event loop did not turn; /engine: the median of each run's list against "
                "the engine's run right after it\n",
                runs, qPrintable(QApplication::platformName()));
    std::printf("%-15s %-5s %6s %8s %8s %8s %8s | %8s %7s | %8s %8s %7s %7s\n", "", "", "rows", "first", "whole", "cpu",
                "frozen", "engine", "/engine", "shell", "sh.cpu", "/shell", "cpu r.");
    Heartbeat heartbeat;
    bool allMet = true, frozenMet = true, classMet = true, firstMet = true;
    double allRatio[2] = {0, 0}, classRatio = 0, worstFrozen = 0;
    QString worstFrozenCase;
    for (const Workload& w : workloads) {
        for (const bool cold : {true, false}) {
            std::vector<double> first, whole, cpu, frozen, bare, shell, shellCpu, paired;
            int listed = 0;
            for (int run = 0; run < runs; ++run) {
                w.reset();
                waitLoaded();
                settleWindow();
                if (cold) reopen(true);
                const int before = counter.paints;
                const double cpuStart = processCpuMs();
                heartbeat.start();
                t.restart();
                w.start();
                waitForPaint(counter, before);
                first.push_back(t.nsecsElapsed() / 1e6);
                waitLoaded();
                whole.push_back(t.nsecsElapsed() / 1e6);
                cpu.push_back(processCpuMs() - cpuStart);
                frozen.push_back(heartbeat.stop());
                listed = window.mixList->RecordCount();
                if (window.mixList->rows() && window.mixList->rows()->rowCount() != listed)
                    std::fprintf(stderr, "count %d against %d rows\n", listed, window.mixList->rows()->rowCount());

                const SqlText list = nav->QuerySql();
                if (cold) reopen(true);
                double checksum = 0;
                t.restart();
                const int bareRows = bareQuery(conn.handle(), list, checksum);
                bare.push_back(t.nsecsElapsed() / 1e6);
                // Each list beside the engine's run right after it: a machine whose speed wanders
                // from minute to minute (a shared one, a disk cold anew each run) moves both alike.
                if (bare.back() > 0) paired.push_back(whole.back() / bare.back());
                if (bareRows != listed) std::fprintf(stderr, "row counts differ: %d against %d\n", listed, bareRows);
                if (cold && osCold) dropFileCache();
                const Timed sh = shellTime(path, db::currentFormatPassword(), list, cold);
                if (sh.wall >= 0) {
                    shell.push_back(sh.wall);
                    shellCpu.push_back(sh.cpu);
                }
            }
            const double f = median(first), all = median(whole), c = median(cpu),
                         fr = *std::max_element(frozen.begin(), frozen.end());
            const double b = median(bare), sh = median(shell), shc = median(shellCpu), ratio = median(paired);
            const bool isAll = QLatin1String(w.name) == QLatin1String("all stamps");
            const bool isClass = QLatin1String(w.name) == QLatin1String("class of 1,000");
            // The bound is the engine alone; the shell, which formats every row as text, is a
            // second view.
            if (isAll) {
                firstMet = firstMet && f < 150;
                allRatio[cold ? 0 : 1] = ratio;
                allMet = allMet && ratio > 0 && ratio <= kAllWithinEngine;
            }
            if (isClass && !cold) {
                classRatio = ratio;
                classMet = ratio > 0 && ratio <= kClassWithinEngine;
            }
            // Every list, cold and warm: the longest the window was frozen in any run.
            if (fr > worstFrozen) {
                worstFrozen = fr;
                worstFrozenCase = QStringLiteral("%1, %2").arg(QLatin1String(w.name), cold ? "cold" : "warm");
            }
            frozenMet = frozenMet && fr <= 100;
            std::printf("%-15s %-5s %6d %8.1f %8.1f %8.1f %8.1f | %8.1f %7.2f | %8.1f %8.1f %7.2f %7.2f\n", w.name,
                        cold ? "cold" : "warm", listed, f, all, c, fr, b, ratio, sh, shc, sh > 0 ? all / sh : 0.0,
                        shc > 0 ? c / shc : 0.0);
            QStringList pairs;
            for (size_t i = 0; i < bare.size(); ++i)
                pairs << QStringLiteral("%1/%2").arg(whole[i], 0, 'f', 0).arg(bare[i], 0, 'f', 0);
            std::printf("%-21s (each run, list/engine: %s)\n", "", qPrintable(pairs.join(QLatin1Char(' '))));
        }
    }
    std::printf("(cold rows: %s)\n", coldKind);

    // Start-up: the program's own start-up in a child, from nothing to its first window (the splash)
    // painted, from the key that skips the splash's wait to the login window painted, and from 确定
    // to the main window painted and answering; beside a child showing a bare dialog. The data file
    // is a copy of this one, its file cache warm.
    modCommonDB::ConnectionClose(conn);
    const QString stage = QCoreApplication::applicationDirPath() + QStringLiteral("/../Quorvel");
    QTemporaryDir programFolder;
    const bool folderMade = makeProgramFolder(programFolder.path(), stage, path);
    if (!folderMade)
        std::fprintf(stderr, "the staged program is missing at %s: no start-up figures\n", qPrintable(stage));
    std::vector<double> splash, toLogin, toMain, bareDialog;
    for (int run = 0; folderMade && run < std::max(runs, 3); ++run) {
        const QList<double> dialog = childFigures({QStringLiteral("--bare-dialog")});
        if (!dialog.isEmpty()) bareDialog.push_back(dialog[0]);
        const QList<double> real = childFigures({QStringLiteral("--real-start"), programFolder.path(), stage});
        if (real.size() < 3) {
            std::fprintf(stderr, "the start-up child gave no figures\n");
            continue;
        }
        splash.push_back(real[0]);
        toLogin.push_back(real[1]);
        toMain.push_back(real[2]);
    }
    auto runsText = [](const std::vector<double>& v) {
        QStringList parts;
        for (double ms : v)
            parts << QString::number(ms, 'f', 0);
        return parts.join(QLatin1Char(' '));
    };
    const double splashMs = median(splash), loginMs = median(toLogin), mainMs = median(toMain),
                 dialogMs = median(bareDialog);
    // Without the splash's own wait, which the user may skip with any key.
    const double startToLogin = splashMs >= 0 && loginMs >= 0 ? splashMs + loginMs : -1;
    std::printf("start-up (the program's own, warm file cache): splash painted %.0f ms after the start; login window "
                "painted %.0f ms after the key that skips the splash; start to login window without the splash's "
                "wait %.0f ms; a bare dialog %.0f ms after its start\n",
                splashMs, loginMs, startToLogin, dialogMs);
    std::printf("确定 to the main window painted and answering: %.0f ms\n", mainMs);
    std::printf("(runs: splash %s; login %s; main %s; bare dialog %s)\n", qPrintable(runsText(splash)),
                qPrintable(runsText(toLogin)), qPrintable(runsText(toMain)), qPrintable(runsText(bareDialog)));
    const ColdLogin coldLogin =
        folderMade ? timeColdLogin(programFolder.path(), stage, std::max(runs, 3)) : ColdLogin();
    modCommonDB::ConnectionOpen(conn, path, db::currentFormatPassword());

    auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    std::printf("load average now %s\n", qPrintable(loadNow()));
    std::printf(
        "goal at %d stamps (%s): all stamps, whole list within %.1fx the engine alone (cold with cold, warm with "
        "warm): %s (cold %.2f, warm %.2f)\n",
        rows, namesLabel(names), kAllWithinEngine, verdict(allMet), allRatio[0], allRatio[1]);
    std::printf(
        "goal at %d stamps (%s): every list, cold and warm, the window never frozen over 100 ms: %s (longest %.0f ms, "
        "%s)\n",
        rows, namesLabel(names), verdict(frozenMet), worstFrozen, qPrintable(worstFrozenCase));
    std::printf("goal at %d stamps (%s): class switch (1,000 stamps), warm, within %.0fx the engine alone: %s (%.2f)\n",
                rows, namesLabel(names), kClassWithinEngine, verdict(classMet), classRatio);
    std::printf(
        "goal at %d stamps (%s): start to login window (without the splash's wait) under 400 ms: %s (%.0f ms)\n", rows,
        namesLabel(names), verdict(startToLogin > 0 && startToLogin < 400), startToLogin);
    std::printf(
        "goal at %d stamps (%s): statistics after login, nothing over 100 ms on the window's thread: %s (%.0f ms)\n",
        rows, namesLabel(names), verdict(statisticsFrozen <= 100), statisticsFrozen);
    printColdLoginGoals(coldLogin, rows, names);
    std::printf("goal at %d stamps (%s): first rows of all stamps painted under 150 ms: %s\n", rows, namesLabel(names),
                verdict(firstMet));
    std::printf("goal at %d stamps (%s): at most 0.3 KiB per listed stamp: %s\n", rows, namesLabel(names),
                verdict(perStamp <= 0.3));
    Msg::setService(nullptr);
    return 0;
}
