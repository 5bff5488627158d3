/*
 * Keeps named bands (menu bars, tool bars, pop-up menus, status bars) and named tools, and lets
 * one tool sit in several bands as QActions or status-bar labels. A tool's state (enabled,
 * visible, checked, caption, hint, icon, key) is stored once in its Tool and pushed to every
 * placement whenever it changes. Bands are built first; installInto() then hands the unparented
 * ones to a main window or a child widget's box layout and calls applyLooks(), which fetches icons
 * and keys from toolLooks for that kind of window. Every click, window key and list-row key passes
 * through onTriggered() and comes out as toolClick(key).
 */
#include "app/ui/actionbar.h"

#include "app/ui/contextkeys.h"

#include "app/ui/themeicons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPoint>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>

#include <utility>

namespace {

// Menu captions carry their access key as "(&F)"; on a tool button that suffix is noise, and Qt
// would otherwise show it as a bare "(F)".
QString buttonText(const QString& caption) {
    // Matches an access-key suffix with exactly one non-ampersand character, so "文件(&F)" becomes
    // "文件".
    static const QRegularExpression accessKey(QStringLiteral("\\(&[^&]\\)"));
    QString text = caption;
    text.remove(accessKey);
    // A literal "&&" is parked as \x01 so the next step, which drops single access markers, cannot
    // eat it: "A&&B &C" becomes "A\x01B C" and then "A&B C".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A menu bar shows an item's icon instead of its caption.
bool takesIcon(const QAction* action) {
    // place() parents each action to its band widget, so the parent shows whether this placement
    // is a menu-bar item.
    return !qobject_cast<QMenuBar*>(action->parent());
}

// A menu item carries its key after a tab, where the menu lines keys up; the tool itself is run
// by one key action of the window, so several placements of a tool never compete for its key.
QString placementCaption(const QAction* action) {
    // Only the text before the first tab is kept, so "Open\tCtrl+O" gives "Open" and a caption
    // without a tab is returned whole; showTexts() can therefore add the key again without
    // stacking it.
    return action->text().section(QLatin1Char('\t'), 0, 0);
}

QString windowTitleOf(const QMdiSubWindow* sub) {
    QString title = sub->windowTitle();
    // Removes the "[*]" placeholder that a window title carries for its modified mark.
    title.remove(QLatin1String("[*]"));
    return title;
}

} // namespace

ActionBar::ActionBar(QObject* parent) : QObject(parent) {}

ActionBar::~ActionBar() {
    // Bands that no window took over are ours. Bars go before pop-ups because their drop-down
    // items point at the pop-up menus.
    for (BandKind pass : {BandKind::MenuBar, BandKind::ToolBar, BandKind::StatusBand, BandKind::Popup}) {
        // Names come from m_bandOrder, so every lookup finds its band. A widget that has a parent
        // belongs to the window it was installed into and is left to it.
        for (const QString& name : std::as_const(m_bandOrder)) {
            const Band& band = m_bands[name];
            if (band.kind == pass && band.widget && !band.widget->parent()) delete band.widget;
        }
    }
}

// Takes ownership of widget in every case: a rejected widget (empty or duplicate name) is deleted,
// so the caller must not use it after false.
bool ActionBar::addBand(const QString& name, BandKind kind, QWidget* widget) {
    if (name.isEmpty() || m_bands.contains(name)) {
        delete widget;
        return false;
    }
    widget->setObjectName(name);
    m_bands.insert(name, Band{kind, widget});
    m_bandOrder.append(name);
    return true;
}

bool ActionBar::addMenuBar(const QString& name) {
    return addBand(name, BandKind::MenuBar, new QMenuBar);
}

bool ActionBar::addToolBar(const QString& name, const QString& caption) {
    auto* bar = new QToolBar(caption);
    // Without icons the buttons would be blank; with icons they keep their captions beside them.
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Small icons: a browse window's fifteen tools still fit a 1024-pixel screen beside their
    // captions.
    bar->setIconSize(QSize(16, 16));
    bar->setFloatable(false);
    return addBand(name, BandKind::ToolBar, bar);
}

bool ActionBar::addPopup(const QString& name, const QString& caption) {
    return addBand(name, BandKind::Popup, new QMenu(caption));
}

bool ActionBar::addStatusBand(const QString& name) {
    return addBand(name, BandKind::StatusBand, new QStatusBar);
}

QWidget* ActionBar::bandWidget(const QString& name, BandKind kind) const {
    const auto it = m_bands.constFind(name);
    if (it == m_bands.constEnd() || it->kind != kind) return nullptr;
    return it->widget;
}

// The first call creates the tool, keeps this caption, records its order and applies its look at
// once, so a tool placed after installInto() still gets its icon and key; later calls return it
// unchanged and ignore caption.
ActionBar::Tool& ActionBar::toolFor(const QString& key, const QString& caption) {
    auto it = m_tools.find(key);
    if (it == m_tools.end()) {
        it = m_tools.insert(key, Tool{});
        it->caption = caption;
        m_toolOrder.append(key);
        applyLook(key, *it);
    }
    return *it;
}

// Without a key the tip is just the hint, which may be empty. With caption "保存(&S)", no hint and a
// key, the tip is "保存 (" + keyText + ")".
QString ActionBar::tipOf(const Tool& tool) const {
    if (tool.key.isEmpty()) return tool.hint;
    const QString base = tool.hint.isEmpty() ? buttonText(tool.caption) : tool.hint;
    return base + QStringLiteral(" (") + toolLooks::keyText(tool.key) + QLatin1Char(')');
}

void ActionBar::showTexts(QAction* action, const Tool& tool) const {
    const QString tip = tipOf(tool);
    action->setToolTip(tip);
    action->setStatusTip(tool.hint);
    // Only menu items that do not open a sub-menu show their key after a tab; tool buttons show it
    // in the tip instead.
    if (qobject_cast<QMenu*>(action->parent()) && !action->menu()) {
        QString text = placementCaption(action);
        if (!tool.key.isEmpty()) text += QLatin1Char('\t') + toolLooks::keyText(tool.key);
        action->setText(text);
    }
}

void ActionBar::applyLook(const QString& key, Tool& tool) {
    // An icon marked as the tool's own is kept; otherwise the icon follows toolLooks for the
    // current kind of window, or is empty when it names none.
    if (!tool.ownIcon) {
        const char* name = toolLooks::iconName(key, m_kind);
        tool.icon = name ? themeIcons::icon(name) : QIcon();
    }
    const toolLooks::ToolKey look = toolLooks::toolKey(key, m_kind);
    tool.key = look.key;
    tool.reach = look.reach;
    // m_host is null until applyLooks() runs, so no key action exists before installation; the
    // later applyLooks() call over m_toolOrder adds them. One key action per tool is created and
    // then reused, so a second install only updates it.
    if (look.reach == toolLooks::Reach::Window && m_host) {
        if (!tool.keyAction) {
            auto* action = new QAction(m_host);
            action->setObjectName(key + QStringLiteral("Key"));
            m_host->addAction(action);
            connect(action, &QAction::triggered, this, [this, key, action] { onTriggered(key, action); });
            tool.keyAction = action;
        }
        tool.keyAction->setShortcut(look.key);
        // A child window shares its top-level window with the main window and the other child
        // windows; its keys work only while the focus is inside it.
        tool.keyAction->setShortcutContext(m_kind == toolLooks::WindowKind::Main ? Qt::WindowShortcut
                                                                                 : Qt::WidgetWithChildrenShortcut);
        // The key action follows the tool's state, so a disabled or hidden tool cannot be run by
        // its key.
        tool.keyAction->setEnabled(tool.enabled);
        tool.keyAction->setVisible(tool.visible);
    } else if (tool.keyAction) {
        // A tool whose key no longer reaches the whole window loses its key action; the QPointer
        // then reads null.
        delete tool.keyAction.data();
    }
    for (const QPointer<QAction>& a : std::as_const(tool.actions)) {
        if (!a) continue;
        if (takesIcon(a)) a->setIcon(tool.icon);
        showTexts(a, tool);
    }
}

// Stores host and kind for applyLook() and reapplies them in creation order; each key in
// m_toolOrder has an entry in m_tools.
void ActionBar::applyLooks(QWidget* host, toolLooks::WindowKind kind) {
    m_host = host;
    m_kind = kind;
    for (const QString& key : std::as_const(m_toolOrder))
        applyLook(key, m_tools[key]);
}

void ActionBar::applyState(QAction* action, const Tool& tool) const {
    action->setEnabled(tool.enabled);
    action->setVisible(tool.visible);
    // A plain action turns checkable only once the tool is checked; an action that is already
    // checkable just gets the tool's checked state.
    if (tool.checked || action->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(tool.checked);
    }
    if (takesIcon(action)) action->setIcon(tool.icon);
    showTexts(action, tool);
}

QAction* ActionBar::place(const QString& bandName, const QString& key, const QString& caption) {
    const auto it = m_bands.constFind(bandName);
    // Gives null for an empty key, an unknown band, a band whose widget is gone, or a status band,
    // which takes panes rather than actions.
    if (key.isEmpty() || it == m_bands.constEnd() || !it->widget || it->kind == BandKind::StatusBand) return nullptr;
    QWidget* host = it->widget;
    // The host widget owns the action. The caption given here becomes its text even when the tool
    // already existed under another caption.
    auto* action = new QAction(caption, host);
    action->setObjectName(key);
    action->setIconText(buttonText(caption));
    Tool& tool = toolFor(key, caption);
    tool.actions.append(action);
    applyState(action, tool);
    host->addAction(action);
    return action;
}

bool ActionBar::addTool(const QString& band, const QString& key, const QString& caption, const QString& hint) {
    QAction* action = place(band, key, caption);
    if (!action) return false;
    connect(action, &QAction::triggered, this, [this, key, action] { onTriggered(key, action); });
    // The hint is set after place(), so setToolHint() reaches this new action together with the
    // earlier ones.
    if (!hint.isEmpty()) setToolHint(key, hint);
    return true;
}

bool ActionBar::addSubBand(const QString& band, const QString& key, const QString& caption, const QString& popup) {
    auto* menu = qobject_cast<QMenu*>(bandWidget(popup, BandKind::Popup));
    // A pop-up cannot be placed inside itself.
    if (!menu || popup == band) return false;
    QAction* action = place(band, key, caption);
    if (!action) return false;
    action->setMenu(menu);
    return true;
}

bool ActionBar::addSeparator(const QString& band) {
    if (auto* menu = qobject_cast<QMenu*>(bandWidget(band, BandKind::Popup))) {
        menu->addSeparator();
        return true;
    }
    if (auto* bar = qobject_cast<QToolBar*>(bandWidget(band, BandKind::ToolBar))) {
        bar->addSeparator();
        return true;
    }
    return false;
}

bool ActionBar::addWindowList(const QString& band, const QString& key) {
    auto* menu = qobject_cast<QMenu*>(bandWidget(band, BandKind::Popup));
    if (!menu || key.isEmpty()) return false;
    Tool& tool = toolFor(key, QString());
    tool.windowList = true;
    // The entries are made each time the menu opens, in front of this hidden marker, so the list
    // keeps its place among the menu's other items.
    auto* marker = new QAction(menu);
    marker->setVisible(false);
    menu->addAction(marker);
    // The slot is captured by index, because m_windowLists may reallocate as more lists are
    // appended; no slot is removed, so the index stays valid.
    const qsizetype index = m_windowLists.size();
    m_windowLists.append(WindowListSlot{key, menu, marker, {}});
    connect(menu, &QMenu::aboutToShow, this, [this, index] { rebuildWindowList(m_windowLists[index]); });
    return true;
}

bool ActionBar::addPane(const QString& band, const QString& key, const QString& caption, int minimumWidth,
                        bool permanent) {
    auto* bar = qobject_cast<QStatusBar*>(bandWidget(band, BandKind::StatusBand));
    if (!bar || key.isEmpty()) return false;
    auto* label = new QLabel(caption);
    label->setObjectName(key);
    if (minimumWidth > 0) label->setMinimumWidth(minimumWidth);
    Tool& tool = toolFor(key, caption);
    tool.panes.append(label);
    // A new pane copies the tool's current enabled state and hint, like a new action does through
    // applyState().
    label->setEnabled(tool.enabled);
    label->setToolTip(tool.hint);
    if (permanent)
        bar->addPermanentWidget(label);
    else
        bar->addWidget(label);
    // Hidden only after the status bar has taken it, since adding a widget shows it.
    if (!tool.visible) label->setVisible(false);
    return true;
}

void ActionBar::rebuildWindowList(WindowListSlot& slot) {
    // The entries of the previous opening are deleted first. When no MDI area is set, or the menu
    // or marker is gone, the list then stays empty.
    for (const QPointer<QAction>& entry : std::as_const(slot.entries))
        delete entry.data();
    slot.entries.clear();
    if (!m_mdiArea || !slot.menu || !slot.marker) return;
    const Tool& tool = m_tools[slot.key];
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    int number = 0;
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* sub : windows) {
        // A child window closed without being deleted stays in the area's list, hidden.
        if (sub->isHidden() && sub->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        ++number;
        // The first nine windows get an access digit, so the third reads "&3 Title"; the tenth and
        // later get only "10 ".
        const QString prefix = number < 10 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number);
        auto* entry = new QAction(prefix + windowTitleOf(sub), slot.menu);
        entry->setCheckable(true);
        // The active child window shows as checked.
        entry->setChecked(sub == current);
        entry->setEnabled(tool.enabled);
        entry->setVisible(tool.visible);
        // Guarded pointers make a click on a stale entry do nothing once its window or the area
        // has been deleted.
        const QPointer<QMdiSubWindow> target = sub;
        const QPointer<QMdiArea> area = m_mdiArea;
        connect(entry, &QAction::triggered, this, [target, area] {
            if (!target || !area) return;
            if (target->isMinimized()) target->showNormal();
            area->setActiveSubWindow(target);
        });
        slot.menu->insertAction(slot.marker, entry);
        slot.entries.append(entry);
    }
}

void ActionBar::onTriggered(const QString& key, QAction* action) {
    // A click toggles a checkable QAction by itself; pressed is the program's to set, so undo that
    // before anyone hears of the click.
    const auto it = m_tools.constFind(key);
    // runTool() passes a null action, so nothing is reset and only toolClick is emitted.
    if (it != m_tools.constEnd() && action && action->isCheckable()) action->setChecked(it->checked);
    emit toolClick(key);
}

bool ActionBar::hasTool(const QString& key) const {
    return m_tools.contains(key);
}

void ActionBar::setToolEnabled(const QString& key, bool enabled) {
    const auto it = m_tools.find(key);
    if (it == m_tools.end()) return;
    it->enabled = enabled;
    if (it->keyAction) it->keyAction->setEnabled(enabled);
    for (const QPointer<QAction>& a : std::as_const(it->actions))
        if (a) a->setEnabled(enabled);
    for (const QPointer<QLabel>& p : std::as_const(it->panes))
        if (p) p->setEnabled(enabled);
    // Entries of an open window list follow the change too; entries built later copy the tool's
    // state when the menu opens.
    for (const WindowListSlot& slot : std::as_const(m_windowLists))
        if (slot.key == key)
            for (const QPointer<QAction>& a : slot.entries)
                if (a) a->setEnabled(enabled);
}

void ActionBar::setToolVisible(const QString& key, bool visible) {
    const auto it = m_tools.find(key);
    if (it == m_tools.end()) return;
    it->visible = visible;
    if (it->keyAction) it->keyAction->setVisible(visible);
    for (const QPointer<QAction>& a : std::as_const(it->actions))
        if (a) a->setVisible(visible);
    for (const QPointer<QLabel>& p : std::as_const(it->panes))
        if (p) p->setVisible(visible);
    for (const WindowListSlot& slot : std::as_const(m_windowLists))
        if (slot.key == key)
            for (const QPointer<QAction>& a : slot.entries)
                if (a) a->setVisible(visible);
}

void ActionBar::setToolChecked(const QString& key, bool checked) {
    const auto it = m_tools.find(key);
    if (it == m_tools.end()) return;
    it->checked = checked;
    for (const QPointer<QAction>& a : std::as_const(it->actions)) {
        if (!a) continue;
        // Every placement becomes checkable; the key action and the panes are left unchanged.
        a->setCheckable(true);
        a->setChecked(checked);
    }
}

void ActionBar::setToolCaption(const QString& key, const QString& caption) {
    const auto it = m_tools.find(key);
    if (it == m_tools.end()) return;
    it->caption = caption;
    for (const QPointer<QAction>& a : std::as_const(it->actions)) {
        if (!a) continue;
        // The full caption goes in first; showTexts() then trims it and adds the key back for menu
        // items.
        a->setText(caption);
        a->setIconText(buttonText(caption));
        showTexts(a, *it);
    }
    for (const QPointer<QLabel>& p : std::as_const(it->panes))
        if (p) p->setText(caption);
}

void ActionBar::setToolHint(const QString& key, const QString& hint) {
    const auto it = m_tools.find(key);
    if (it == m_tools.end()) return;
    it->hint = hint;
    for (const QPointer<QAction>& a : std::as_const(it->actions))
        if (a) showTexts(a, *it);
    for (const QPointer<QLabel>& p : std::as_const(it->panes))
        if (p) p->setToolTip(hint);
}

bool ActionBar::toolEnabled(const QString& key) const {
    const auto it = m_tools.constFind(key);
    return it != m_tools.constEnd() && it->enabled;
}

bool ActionBar::toolVisible(const QString& key) const {
    const auto it = m_tools.constFind(key);
    return it != m_tools.constEnd() && it->visible;
}

bool ActionBar::toolChecked(const QString& key) const {
    const auto it = m_tools.constFind(key);
    return it != m_tools.constEnd() && it->checked;
}

QString ActionBar::toolCaption(const QString& key) const {
    const auto it = m_tools.constFind(key);
    return it == m_tools.constEnd() ? QString() : it->caption;
}

bool ActionBar::runTool(const QString& key) {
    const auto it = m_tools.constFind(key);
    // A tool needs at least one action placement, so a tool that exists only as panes or as a
    // window list cannot be run; a disabled or hidden tool cannot either.
    if (it == m_tools.constEnd() || it->actions.isEmpty() || !it->enabled || !it->visible) return false;
    onTriggered(key, nullptr);
    return true;
}

void ActionBar::setMdiArea(QMdiArea* area) {
    m_mdiArea = area;
}

void ActionBar::popup(const QString& name, const QPoint& globalPos) {
    if (auto* menu = qobject_cast<QMenu*>(bandWidget(name, BandKind::Popup))) menu->popup(globalPos);
}

// Gives the unparented pop-ups an owner so they are deleted with it and skipped by the destructor.
void ActionBar::adoptPopups(QWidget* owner) {
    for (const QString& name : std::as_const(m_bandOrder)) {
        const Band& band = m_bands[name];
        // setParent() alone would turn the menu into an ordinary child widget.
        if (band.kind == BandKind::Popup && band.widget && !band.widget->parent())
            band.widget->setParent(owner, band.widget->windowFlags());
    }
}

// Only the first unplaced menu bar and status bar are used; any later ones stay unparented and the
// destructor deletes them. Bands that already have a parent are skipped, so a second call installs
// only bands added since.
void ActionBar::installInto(QMainWindow* window) {
    if (!window) return;
    bool menuPlaced = false;
    bool statusPlaced = false;
    for (const QString& name : std::as_const(m_bandOrder)) {
        const Band& band = m_bands[name];
        if (!band.widget || band.widget->parent()) continue;
        switch (band.kind) {
        case BandKind::MenuBar:
            if (!menuPlaced) window->setMenuBar(static_cast<QMenuBar*>(band.widget.data()));
            menuPlaced = true;
            break;
        case BandKind::ToolBar:
            window->addToolBar(Qt::TopToolBarArea, static_cast<QToolBar*>(band.widget.data()));
            break;
        case BandKind::StatusBand:
            if (!statusPlaced) window->setStatusBar(static_cast<QStatusBar*>(band.widget.data()));
            statusPlaced = true;
            break;
        case BandKind::Popup:
            break;
        }
    }
    adoptPopups(window);
    applyLooks(window, toolLooks::WindowKind::Main);
}

// Tool bars are inserted at the top of the host's box in band order, the client area follows with
// stretch 1, and the status bar goes last. A host whose layout is not a box layout gets nothing
// installed and no looks applied; a host without a layout gets a vertical box with no margins or
// spacing.
void ActionBar::installInto(QWidget* host, QWidget* clientArea) {
    if (!host) return;
    auto* box = qobject_cast<QBoxLayout*>(host->layout());
    if (!box) {
        if (host->layout()) return;
        box = new QVBoxLayout(host);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    int at = 0;
    bool menuPlaced = false;
    QStatusBar* status = nullptr;
    for (const QString& name : std::as_const(m_bandOrder)) {
        const Band& band = m_bands[name];
        if (!band.widget || band.widget->parent()) continue;
        switch (band.kind) {
        case BandKind::MenuBar:
            if (!menuPlaced) box->setMenuBar(band.widget);
            menuPlaced = true;
            break;
        case BandKind::ToolBar:
            // A plain layout has no tool-bar areas to drag a bar into, so the bar stays put.
            static_cast<QToolBar*>(band.widget.data())->setMovable(false);
            box->insertWidget(at++, band.widget);
            break;
        case BandKind::StatusBand:
            if (!status) status = static_cast<QStatusBar*>(band.widget.data());
            break;
        case BandKind::Popup:
            break;
        }
    }
    if (clientArea) box->insertWidget(at++, clientArea, 1);
    if (status) {
        // A child window's border is the main window's business; no size grip inside it.
        status->setSizeGripEnabled(false);
        box->addWidget(status);
    }
    adoptPopups(host);
    // The window kind is Dialog when the host's top-level window is a QDialog, and Child
    // otherwise.
    applyLooks(host,
               qobject_cast<QDialog*>(host->window()) ? toolLooks::WindowKind::Dialog : toolLooks::WindowKind::Child);
}

// Each view is filtered at most once; its context menu lists the item tools that exist at this
// moment.
void ActionBar::attachList(QAbstractItemView* list) {
    if (!list || m_lists.contains(list)) return;
    m_lists.append(list);
    list->installEventFilter(this);
    QStringList items;
    for (const QString& key : std::as_const(m_toolOrder))
        if (toolLooks::isItemTool(key)) items.append(key);
    attachMenu(list, items);
}

void ActionBar::attachMenu(QAbstractItemView* view, const QStringList& keys) {
    if (!view) return;
    // The counter gives each context menu its own band name, so addPopup() fails only if that name
    // is already taken.
    const QString band = QStringLiteral("mnuContext%1").arg(++m_contextMenus);
    if (!addPopup(band)) return;
    for (const QString& key : keys) {
        const auto it = m_tools.constFind(key);
        // A tool is copied only if it already has an action placement, and the copy uses the
        // tool's stored caption.
        if (it != m_tools.constEnd() && !it->actions.isEmpty()) addTool(band, key, it->caption);
    }
    QMenu* menu = popupMenu(band);
    // The view owns its menu, so the menu goes with it.
    menu->setParent(view, menu->windowFlags());
    contextKeys::popupOn(view, menu);
}

// Other events go on to QObject's default handling. A key press on a list runs the first tool in
// listRowKeys() whose key matches and which runTool() accepts; a disabled match falls through to
// the next, and no match leaves the key to the list.
bool ActionBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* list = qobject_cast<QAbstractItemView*>(watched);
    if (!list) return false;
    // A key an open cell editor passed on (Enter once it has committed, Delete at its end) is the
    // cell's, not the row's tool.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != list && list->isAncestorOf(focus)) return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    // The number pad's Enter is the same key to the user.
    const int code = press->key() == Qt::Key_Enter ? Qt::Key_Return : press->key();
    // The keypad flag is dropped with the key change, so keypad Enter with no other modifier
    // compares equal to a tool bound to plain Return.
    const QKeySequence pressed(QKeyCombination(press->modifiers() & ~Qt::KeypadModifier, Qt::Key(code)));
    for (const char* name : toolLooks::listRowKeys()) {
        const QString key = QString::fromLatin1(name);
        const auto it = m_tools.constFind(key);
        if (it == m_tools.constEnd() || it->reach != toolLooks::Reach::ListRow || it->key != pressed) continue;
        if (runTool(key)) return true;
    }
    return false;
}

QMenuBar* ActionBar::menuBar(const QString& name) const {
    return qobject_cast<QMenuBar*>(bandWidget(name, BandKind::MenuBar));
}

QToolBar* ActionBar::toolBar(const QString& name) const {
    return qobject_cast<QToolBar*>(bandWidget(name, BandKind::ToolBar));
}

QMenu* ActionBar::popupMenu(const QString& name) const {
    return qobject_cast<QMenu*>(bandWidget(name, BandKind::Popup));
}

QStatusBar* ActionBar::statusBand(const QString& name) const {
    return qobject_cast<QStatusBar*>(bandWidget(name, BandKind::StatusBand));
}

QList<QAction*> ActionBar::toolActions(const QString& key) const {
    QList<QAction*> out;
    const auto it = m_tools.constFind(key);
    if (it == m_tools.constEnd()) return out;
    // Placements whose widgets have been deleted are left out, so the list holds only live
    // actions.
    for (const QPointer<QAction>& a : it->actions)
        if (a) out.append(a);
    return out;
}

QList<QLabel*> ActionBar::toolPanes(const QString& key) const {
    QList<QLabel*> out;
    const auto it = m_tools.constFind(key);
    if (it == m_tools.constEnd()) return out;
    for (const QPointer<QLabel>& p : it->panes)
        if (p) out.append(p);
    return out;
}
