// The main window: a multiple-document window whose menu bar, tool bar and status band belong
// to one tool-bar control, abMain; every command arrives as one tool click with the tool's key.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class ActionBar;
class AppEvents;
class QMdiArea;
class QMdiSubWindow;
class QPrinter;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    ActionBar* abMain = nullptr;
    QMdiArea* mdiArea() const { return m_mdi; }

    // Runs the command of a key; a key without a command does nothing. Answers whether the key
    // has a command.
    bool dispatch(const QString& key);
    // The keys that have a command (for the dispatch table's test).
    QStringList dispatchKeys() const;

    // Checks, once the window is shown, whether the figures the query planner reads still
    // describe the data file, and refreshes them when not: on a connection and a thread of their
    // own (modCommonDB::startQueryStatisticsRefresh), the window only looking now and then whether
    // the refresh has ended, so neither the login nor the window waits for them.
    void refreshQueryStatisticsLater();

    // Fills the status band: the user and the current quotation.
    void initStatusBar();
    // Loads again what the window holds from the data file, after a restore or a reset replaced
    // it: the current quotation, the class arrays, the column settings, the administrator's
    // tool and the status band.
    void reloadDataState();
    // After a file operation: when the connection is closed or the logged-in user is gone, says
    // why and returns to the login window. Answers whether the session goes on.
    bool keepSessionOrReturnToLogin();
    // The shut-down writes: changed orderings, the picture folder, the navigator widths; then
    // the connection is closed.
    void saveOnExit();

    // The one main window of the run, or nullptr before the login.
    static frmMain* instance();
    // The notices of the run, handed to every window the main window makes.
    AppEvents* events() const { return m_events; }
    // A feature window made with args, handed the notices of the run.
    template <class W, class... Args> W* makeFollowing(Args... args) const {
        auto* w = new W(args...);
        w->setAppEvents(m_events);
        return w;
    }

    // The child-window registry: each kind of child window (its key) is open at most once.
    // showChild brings the open one to the front, or makes one with make() and shows it
    // maximised in the child area; while it is the active child, the main tool toolKey (when
    // given) is ticked. Answers the window (nullptr when make gave none).
    QWidget* showChild(const QString& key, const std::function<QWidget*()>& make, const QString& toolKey = QString());
    // The open child window of the key, or nullptr; a window that has closed is no longer open.
    QWidget* child(const QString& key) const;
    bool isChildOpen(const QString& key) const { return child(key) != nullptr; }

    // The open list that shows a column-settings group rebuilds its columns from the group's
    // shared array; a closed one builds them when it next opens.
    void refreshListColumns(int group);
    // The open browse windows apply the appearance settings again.
    void restyleOpenWindows();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildBars();
    // The main tools' commands, by the tool's key, in groups.
    void buildDispatch();
    void dispatchRecordWindows();
    void dispatchReportsAndSettings();
    void dispatchDataFileTools();
    void dispatchWindowsAndHelp();
    void MDIForm_Load();
    void showMainWindow();
    void startCalculator();
    // Arranges the child windows one above the other (Qt::Vertical) or side by side.
    void tileSubWindows(Qt::Orientation stacking);
    void wireOrderWindow();
    // Gives the frame of a new child window its close keys.
    void shareCloseKey(QMdiSubWindow* sub);
    void showHelp();

    QMdiArea* m_mdi = nullptr;
    AppEvents* m_events = nullptr;
    QHash<QString, QPointer<QWidget>> m_children;
    QHash<QString, std::function<void()>> m_commands;
    std::unique_ptr<QPrinter> m_pageSetup; // kept for the run, so the choices carry over
    bool m_saved = false;
};

// Creates and shows the main window maximised (the login's last step); not the main window's
// own showMainWindow, which brings the window back from the system tray.
void openMainWindow();
// Opens the stamp window "邮品管理" in the main window, or brings the open one to the front.
void showStampWindow();
// Opens the contact window "联系人" in the main window, or brings the open one to the front.
void showContactWindow();

namespace modCommonDB {
// True when no child window of the main window is open any more: with windows open, asks
// whether to close them all and closes them on Yes.
bool canOperateDatabase();
} // namespace modCommonDB
