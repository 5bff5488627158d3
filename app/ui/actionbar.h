// Menu bar, tool bars, pop-up menus and status band of one window, every command addressed by its
// tool key (`miStamp`, `miFileBackup` ...). Windows hold one of these as `abMain`, build their bands
// at load and dispatch on the single toolClick signal.
#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/ui/toollooks.h"

class QAbstractItemView;
class QAction;
class QLabel;
class QMainWindow;
class QMdiArea;
class QMenu;
class QMenuBar;
class QPoint;
class QStatusBar;
class QToolBar;
class QWidget;

// A key placed in several bands (a menu, the tool bar and a pop-up) is still one tool: its state
// lives here and is pushed to every QAction or status pane that shows it, so shared routines that
// switch tools by key never have to know where a window placed them. Each placement keeps the
// caption it was added with, because the same command is often worded differently in a menu and
// on a tool button; setToolCaption() later overwrites them all.
//
// A command's icon and its key come from one table (toollooks.h) by tool key, so the same command
// looks and answers the same in every window; a window may still set its own icon. The key is
// shown in the tool's tooltip and beside its menu items, and runs the tool only while the tool is
// enabled and visible, exactly as a click would.
//
// Keys and band names that were never added are harmless everywhere: setters do nothing and
// getters answer false or an empty text, so a window may share a routine that touches tools it
// does not carry.
class ActionBar : public QObject {
    Q_OBJECT
public:
    enum class BandKind { MenuBar, ToolBar, Popup, StatusBand };

    explicit ActionBar(QObject* parent = nullptr);
    ~ActionBar() override;

    // Bands by name; a name already taken is refused (false). A pop-up band also serves as the
    // drop-down band of a menu item (addSubBand).
    bool addMenuBar(const QString& name);
    bool addToolBar(const QString& name, const QString& caption = QString());
    bool addPopup(const QString& name, const QString& caption = QString());
    bool addStatusBand(const QString& name);

    // Placements, appended to the band in order; false when the band is unknown or of the wrong
    // kind. A non-empty hint becomes the tool's hint everywhere.
    bool addTool(const QString& band, const QString& key, const QString& caption, const QString& hint = QString());
    // A menu item that opens the pop-up band `popup` ("文件(&F)" `miFile` opens `mnuFile`). Opening
    // a drop-down is not a command, so these items raise no toolClick.
    bool addSubBand(const QString& band, const QString& key, const QString& caption, const QString& popup);
    bool addSeparator(const QString& band);
    // The list of the open child windows of the MDI area given to setMdiArea(), rebuilt each time
    // its menu opens; choosing an entry activates that window (no toolClick).
    bool addWindowList(const QString& band, const QString& key = QStringLiteral("miWindowList"));
    // A text pane of a status band; its caption is the pane's text. A permanent pane stays
    // visible while the band shows a tool's hint.
    bool addPane(const QString& band, const QString& key, const QString& caption = QString(), int minimumWidth = 0,
                 bool permanent = false);

    bool hasTool(const QString& key) const;
    void setToolEnabled(const QString& key, bool enabled);
    void setToolVisible(const QString& key, bool visible);
    // Pressed is a display state the program sets (the active browse window's tool); a click on
    // the tool does not change it.
    void setToolChecked(const QString& key, bool checked);
    void setToolCaption(const QString& key, const QString& caption);
    // Tooltip and status tip.
    void setToolHint(const QString& key, const QString& hint);
    bool toolEnabled(const QString& key) const;
    bool toolVisible(const QString& key) const;
    bool toolChecked(const QString& key) const;
    QString toolCaption(const QString& key) const;

    // Runs the tool as a click would, when it is placed, enabled and visible; answers whether it
    // ran. For the keys a window gives a tool beyond the common ones (Enter in a one-box editor).
    bool runTool(const QString& key);

    void setMdiArea(QMdiArea* area);
    // Shows a pop-up band at a global position and returns at once.
    void popup(const QString& name, const QPoint& globalPos);

    // Main window: the first menu bar becomes its menu bar, the tool bars line up at the top, the
    // first status band becomes its status bar.
    void installInto(QMainWindow* window);
    // Any other window or dialog: bars on top of the client area, the status band below it, in
    // the host's vertical box layout (one is made when the host has no layout).
    void installInto(QWidget* host, QWidget* clientArea = nullptr);

    // A list whose rows the item tools act on: Enter runs the row's command (选择 where the
    // window picks, else 修改, else 查看, the first of them enabled), Del runs 删除, and a right
    // click, the Menu key or Shift+F10 opens a menu of the bar's item tools. Keys of tools that
    // are off do nothing.
    void attachList(QAbstractItemView* list);
    // A menu of the bar's tools keys (those the bar has, in this order) on view: a right click,
    // the Menu key or Shift+F10 opens it.
    void attachMenu(QAbstractItemView* view, const QStringList& keys);

    QMenuBar* menuBar(const QString& name) const;
    QToolBar* toolBar(const QString& name) const;
    QMenu* popupMenu(const QString& name) const;
    QStatusBar* statusBand(const QString& name) const;
    QList<QAction*> toolActions(const QString& key) const;
    QList<QLabel*> toolPanes(const QString& key) const;

signals:
    void toolClick(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Band {
        BandKind kind = BandKind::ToolBar;
        QPointer<QWidget> widget;
    };
    struct Tool {
        QString caption;
        QString hint;
        QIcon icon;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        bool windowList = false;
        bool ownIcon = false; // set by the window, not from the common table
        QKeySequence key;
        toolLooks::Reach reach = toolLooks::Reach::None;
        QPointer<QAction> keyAction; // carries a window-wide key, in no band
        QList<QPointer<QAction>> actions;
        QList<QPointer<QLabel>> panes;
    };
    struct WindowListSlot {
        QString key;
        QPointer<QMenu> menu;
        QPointer<QAction> marker;
        QList<QPointer<QAction>> entries;
    };

    bool addBand(const QString& name, BandKind kind, QWidget* widget);
    QWidget* bandWidget(const QString& name, BandKind kind) const;
    Tool& toolFor(const QString& key, const QString& caption);
    QAction* place(const QString& band, const QString& key, const QString& caption);
    void applyState(QAction* action, const Tool& tool) const;
    void applyLook(const QString& key, Tool& tool);
    void applyLooks(QWidget* host, toolLooks::WindowKind kind);
    void showTexts(QAction* action, const Tool& tool) const;
    QString tipOf(const Tool& tool) const;
    void onTriggered(const QString& key, QAction* action);
    void rebuildWindowList(WindowListSlot& slot);
    void adoptPopups(QWidget* owner);

    QHash<QString, Band> m_bands;
    QStringList m_bandOrder;
    QHash<QString, Tool> m_tools;
    QStringList m_toolOrder;
    toolLooks::WindowKind m_kind = toolLooks::WindowKind::Child;
    QPointer<QWidget> m_host; // the window the bar was installed into
    QList<QPointer<QAbstractItemView>> m_lists;
    int m_contextMenus = 0;
    QList<WindowListSlot> m_windowLists;
    QPointer<QMdiArea> m_mdiArea;
};
