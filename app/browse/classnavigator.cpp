/*
 * Implements the shared class navigator. The constructor makes the class tree, the sort boxes and
 * the search button. The feature's navigator must then call buildTabPanel before buildSearchHead,
 * add its own rows, and finish with buildSearchTail, which puts the face into its scroll area.
 * Tree choices reach the list through wireTree: mouse choices apply at once, keyboard steps are
 * deferred, and Quiet (m_quiet) suppresses choices the program makes itself. The class tools run
 * the feature's dialog or delete job, then move the list and the tool states to the node now
 * current, while m_telling keeps the navigator from also rebuilding on the change notices it
 * caused.
 */
#include "app/browse/classnavigator.h"

#include "app/core/apperror.h"
#include "app/core/appevents.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/db/sqltext.h"
#include "app/ui/gridlooks.h"
#include "app/ui/jobwait.h"
#include "app/ui/waitcursor.h"
#include "app/ui/wholedateedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

// The tree, the sort boxes and the button exist from construction so the feature's navigator can
// place them in the tabs it builds; the click reaches the pure virtual cmdSearch_Click only at
// click time, after construction is complete.
ClassNavigator::ClassNavigator(QWidget* parent) : QWidget(parent) {
    treClass = makeTree(this);
    cboOrderByField = new QComboBox(this);
    cboOrderBySort = new QComboBox(this);
    cmdSearch = new QPushButton(QStringLiteral("搜索(&R)"), this);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
}

// Shared by the class tree and the range tree so both look alike: one headerless column, uniform
// rows, one node selected at a time.
QTreeWidget* ClassNavigator::makeTree(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

QString ClassNavigator::errorContext(const char* procedure) const {
    return objectName() + QLatin1Char('.') + QLatin1String(procedure);
}

// Uses the class name rather than objectName, so reports from the shared class tools name the
// navigator's type, while errorContext names the object.
QString ClassNavigator::typeContext(const char* procedure) const {
    return QLatin1String(metaObject()->className()) + QLatin1Char('.') + QLatin1String(procedure);
}

void ClassNavigator::SetStyle() {
    modCommon::setTabStyle(tabMain);
    setStyleColor(gAppStyle().StyleColor);
}

// Returns without change when the colour converts to an invalid QColor or no search face has been
// built, so SetStyle can run on a navigator without a search tab.
void ClassNavigator::setStyleColor(qint32 colour) {
    try {
        const QColor c = modCommon::toQColor(colour);
        if (!c.isValid() || !m_searchArea) return;
        // The boxes and panels of the face draw on the face's own background.
        QWidget* face = m_searchArea->widget();
        QPalette pal = face->palette();
        pal.setColor(QPalette::Window, c);
        face->setPalette(pal);
        m_searchArea->viewport()->setPalette(pal);
    } catch (const std::exception& e) {
        modCommon::reportError(errorContext("setStyleColor()"), e);
    }
}

int ClassNavigator::CurrTab() const {
    return tabMain->currentIndex();
}

void ClassNavigator::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

// Only a node on the first tab whose key starts with 'G' counts; any other tab or node gives null,
// so classCode and ClassName then return empty strings.
QTreeWidgetItem* ClassNavigator::selectedClassNode() const {
    if (tabMain->currentIndex() != 0) return nullptr;
    QTreeWidgetItem* node = treClass->currentItem();
    if (!node || !nodeKey(node).startsWith(QLatin1Char('G'))) return nullptr;
    return node;
}

QString ClassNavigator::classCode() const {
    QTreeWidgetItem* node = selectedClassNode();
    return node ? modCommon::getNodeKeyId(nodeKey(node)) : QString();
}

QString ClassNavigator::ClassName() const {
    QTreeWidgetItem* node = selectedClassNode();
    return node ? node->text(0) : QString();
}

// Example: code "0" (the root) gives true only with includeRootClass; "12" gives true either way;
// an empty code (no class node in force) gives false.
bool ClassNavigator::IsClassNode(bool includeRootClass) const {
    const QString code = classCode();
    return !code.isEmpty() && (includeRootClass || code != QLatin1String("0"));
}

void ClassNavigator::buildTabPanel() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabMain = new QTabWidget(this);
    layout->addWidget(tabMain);
}

// Needs tabMain from buildTabPanel, which becomes the scroll area's parent. Besides returning the
// widgets, it stores the area in m_searchArea and the caption, fuzzy box and keyword box in the
// public members the feature reads.
ClassNavigator::SearchHead ClassNavigator::buildSearchHead() {
    SearchHead h{};
    h.area = new QScrollArea(tabMain);
    m_searchArea = h.area;
    h.area->setObjectName(QStringLiteral("ceSearch"));
    h.area->setWidgetResizable(true);
    h.area->setFrameShape(QFrame::NoFrame);
    h.face = new QWidget(h.area);
    h.face->setObjectName(QStringLiteral("searchFaceBody"));
    h.face->setAutoFillBackground(true);
    h.layout = new QVBoxLayout(h.face);
    h.layout->setContentsMargins(6, 6, 6, 6);
    h.layout->setSpacing(4);

    h.caption = new QLabel(QStringLiteral("搜索条件："), h.face);
    QFont bold = h.caption->font();
    bold.setBold(true);
    h.caption->setFont(bold);
    h.layout->addWidget(h.caption);

    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel(QStringLiteral("关键字:"), h.face));
    keyRow->addStretch(1);
    h.fuzzy = new QCheckBox(QStringLiteral("模糊查询"), h.face);
    h.fuzzy->setChecked(true);
    keyRow->addWidget(h.fuzzy);
    h.layout->addLayout(keyRow);
    h.keyword = new QLineEdit(h.face);
    h.keyword->setObjectName(QStringLiteral("txtText"));
    h.keyword->setMaxLength(db::kMaxSearchText);
    // The filter lets Enter or Return in the keyword box run the search (see eventFilter).
    h.keyword->installEventFilter(this);
    lblSearchCaption = h.caption;
    chkText = h.fuzzy;
    txtText = h.keyword;
    h.layout->addWidget(h.keyword);
    return h;
}

namespace {

// The widgets of a layout that Tab stops at, in the order the layout shows them, those of a
// panel in it included.
void collectStops(const QLayout* layout, QList<QWidget*>& stops) {
    // The recursion covers nested layouts and a widget's own layout, such as a date range panel,
    // so the panel's boxes take their place in reading order; the panel itself is skipped unless
    // its focus policy accepts Tab.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QLayout* inner = item->layout()) {
            collectStops(inner, stops);
        } else if (QWidget* w = item->widget()) {
            if (w->focusPolicy() & Qt::TabFocus) stops.append(w);
            if (const QLayout* own = w->layout()) collectStops(own, stops);
        }
    }
}

} // namespace

// The check box and the panel go one after the other into the face's layout; the panel's two date
// boxes come back through begin and end.
QCheckBox* ClassNavigator::addDateCriterion(const SearchHead& head, const QString& caption, QWidget*& panel,
                                            QDateEdit*& begin, QDateEdit*& end) {
    auto* chk = new QCheckBox(caption, head.face);
    head.layout->addWidget(chk);
    panel = makeDateRange(head.face, begin, end);
    head.layout->addWidget(panel);
    return chk;
}

void ClassNavigator::addClassRange(const SearchHead& head) {
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(QStringLiteral("范围:"), head.face));
    rangeRow->addStretch(1);
    chkIncludeChildren = new QCheckBox(QStringLiteral("包含子类"), head.face);
    chkIncludeChildren->setChecked(true);
    rangeRow->addWidget(chkIncludeChildren);
    head.layout->addLayout(rangeRow);
    treSearchRange = makeTree(head.face);
    treSearchRange->setMinimumHeight(140);
    head.layout->addWidget(treSearchRange, 1);
}

// Example: no range tree, no current node, or a node tagged "0" gives 0; a node whose key id trims
// to "35" gives 35; a key id that does not parse as a number throws a type mismatch.
qint64 ClassNavigator::rangeClass() const {
    QTreeWidgetItem* range = treSearchRange ? treSearchRange->currentItem() : nullptr;
    if (!range || nodeTag(range).toString() == QLatin1String("0")) return 0;
    bool ok = false;
    const qint64 code = modCommon::getNodeKeyId(nodeKey(range)).trimmed().toLongLong(&ok);
    if (!ok) throw AppError::typeMismatch();
    return code;
}

void ClassNavigator::buildSearchTail(const SearchHead& head, bool stretch) {
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(new QLabel(QStringLiteral("排序:"), head.face));
    orderRow->addWidget(cboOrderByField, 1);
    orderRow->addWidget(cboOrderBySort);
    head.layout->addLayout(orderRow);
    head.layout->addWidget(cmdSearch);
    // With stretch, an empty stretch item takes spare height below the button rather than leaving
    // it to the rows above.
    if (stretch) head.layout->addStretch(1);
    head.area->setWidget(head.face);
    // Tab walks the face as it reads, top to bottom: the sort boxes and 搜索, made with the
    // navigator, come after the criteria.
    QList<QWidget*> stops;
    collectStops(head.layout, stops);
    // Each stop is chained to the next; with fewer than two stops no order is set.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// Both boxes get the calendar popup, the yyyy-MM-dd display and dateBox::takeWholeDates; the left
// margin indents the pair under its check box.
QWidget* ClassNavigator::makeDateRange(QWidget* parent, QDateEdit*& begin, QDateEdit*& end) {
    auto* panel = new QWidget(parent);
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(16, 0, 0, 0);
    g->setVerticalSpacing(2);
    begin = new QDateEdit(panel);
    end = new QDateEdit(panel);
    for (QDateEdit* d : {begin, end}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        dateBox::takeWholeDates(d);
    }
    g->addWidget(new QLabel(QStringLiteral("从"), panel), 0, 0);
    g->addWidget(begin, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), panel), 1, 0);
    g->addWidget(end, 1, 1);
    g->setColumnStretch(1, 1);
    return panel;
}

void ClassNavigator::ClassNew() {
    openClassDialog(ActionMode::New, "ClassNew()");
}

void ClassNavigator::ClassModify() {
    openClassDialog(ActionMode::Modify, "ClassModify()");
}

void ClassNavigator::ClassMove() {
    openClassDialog(ActionMode::Move, "ClassMove()");
}

// Quiet stops the tree signals from applying the dialog's own selections, and m_telling makes
// otherClassesWritten ignore the notices this write sends. Both end when the inner block closes,
// before changeNode, so the final node is applied once. A dialog that changed nothing returns
// without touching the list or the tools.
void ClassNavigator::openClassDialog(ActionMode mode, const char* procedure) {
    try {
        // The dialog changes the table, the class array and both trees itself; what it selects
        // there is not applied to the list.
        {
            const Quiet quiet(this);
            const QScopedValueRollback<bool> writing(m_telling, true);
            if (!execClassDialog(mode)) return;
        }
        // The list shows the class the tree now highlights (the new one, the renamed or moved one).
        if (QTreeWidgetItem* now = treClass->currentItem()) changeNode(now);
        toolsFollowSelection();
    } catch (const std::exception& e) {
        modCommon::reportError(typeContext(procedure), e);
    }
}

void ClassNavigator::ClassDelete() {
    try {
        QTreeWidgetItem* node = treClass->currentItem();
        // Nothing happens without a current class node; unlike selectedClassNode, this does not
        // check which tab is shown.
        if (!node || !nodeKey(node).startsWith(QLatin1Char('G'))) return;
        if (Msg::question(gLang().Q_CLASS_DELETE_CONFIRM, Msg::Buttons::OkCancelDefaultCancel) != Msg::Answer::Ok)
            return;
        const QString key = nodeKey(node);
        bool ok = false;
        // Both codes are parsed before the feature is asked, so a key whose id is not a number
        // throws a type mismatch that the catch below reports; a node without a parent item gets
        // parent 0.
        const qint32 code = modCommon::getNodeKeyId(key).toInt(&ok);
        if (!ok) throw AppError::typeMismatch();
        qint32 parent = 0;
        if (QTreeWidgetItem* up = node->parent()) {
            parent = modCommon::getNodeKeyId(nodeKey(up)).toInt(&ok);
            if (!ok) throw AppError::typeMismatch();
        }
        const ClassDeleteWork work = classDelete(code, parent);
        // An empty work means the feature deletes no class: the question has been answered, but
        // nothing runs.
        if (!work) return;
        // Refused (a shipped class, a class in use), failed or cancelled: both trees stay as they are.
        QString refusal;
        bool deleted = false;
        {
            const QScopedValueRollback<bool> writing(m_telling, true);
            // A class of thousands of stamps with their price rows takes seconds: beside the window,
            // which paints and offers 取消 meanwhile; 取消 rolls the whole delete back. The commit is
            // told to the open windows before this navigator follows it below.
            const db::LongJob::Outcome ended =
                JobWait::runWrite(this, window()->windowTitle(), [&](db::JobControl& control, db::Connection& conn) {
                    control.setStep(QStringLiteral("正在删除类别"));
                    // The job body only sets deleted and refusal through the captured references;
                    // both are read below, after the job has ended, on the window's thread.
                    deleted = work(conn, control.stepListener(), refusal);
                });
            // Any outcome but Done returns here; leaving the block restores m_telling either way.
            if (ended != db::LongJob::Outcome::Done) return;
        }
        if (!deleted) {
            if (!refusal.isEmpty()) Msg::warning(refusal);
            return;
        }
        // The trees and the class array follow the delete.
        WaitCursor busy;
        {
            // Removing the current node moves the tree's current item; Quiet keeps that move from
            // applying, and changeNode below applies the node the tree lands on exactly once.
            const Quiet quiet(this);
            removeNode(treSearchRange, key);
            removeNode(treClass, key);
        }
        if (QTreeWidgetItem* now = treClass->currentItem()) changeNode(now);
        toolsFollowSelection();
        treClass->setFocus();
        reloadClassArray();
    } catch (const std::exception& e) {
        modCommon::reportError(typeContext("ClassDelete()"), e);
    }
}

void ClassNavigator::toolsFollowSelection() {
    // The tools read the class tree, which the dialog or the delete moved without the list
    // following; the window's tool bar is the host's when it is a browse window's.
    if (auto* tools = dynamic_cast<ToolHost*>(m_host)) modStamp::setToolStatus(tools);
}

// Deleting the item also deletes its subtree; the loop stops at the first match because the
// iterator would otherwise go on through freed items.
void ClassNavigator::removeNode(QTreeWidget* tree, const QString& key) {
    if (!tree) return;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (nodeKey(*it) == key) {
            delete *it;
            return;
        }
}

// An empty string keeps the current tab and keyword and only reruns the search; a new keyword also
// resets m_nodeKey to the root key G_0 and shows the search tab.
void ClassNavigator::Search(const QString& searchString) {
    if (!searchString.isEmpty()) {
        m_nodeKey = QStringLiteral("G_0");
        setCurrTab(tabMain->indexOf(m_searchArea));
        txtText->setText(searchString);
    }
    cmdSearch_Click();
}

// The single-shot timer, owned by the tree, restarts on every keyboard step, so only the node the
// keys rest on for kKeyboardSettleMs is applied; a click or a change the program makes stops any
// pending timer and applies at once. Example: three arrow presses 100 ms apart apply one node, 300
// ms after the last press.
void ClassNavigator::wireTree(QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& apply) {
    auto* settle = new QTimer(tree);
    settle->setSingleShot(true);
    settle->setInterval(kKeyboardSettleMs);
    const auto applyNow = [this, apply](QTreeWidgetItem* item) {
        apply(item);
        emit treeNodeApplied();
    };
    connect(settle, &QTimer::timeout, this, [this, tree, applyNow] {
        // The timer reads currentItem when it fires, so it applies wherever the keys stopped, and
        // applies nothing if a Quiet is alive at that moment.
        if (!m_quiet && tree->currentItem()) applyNow(tree->currentItem());
    });
    connect(tree, &QTreeWidget::currentItemChanged, this, [this, settle, applyNow](QTreeWidgetItem* current) {
        if (m_quiet || !current) return;
        if (m_keyStep) {
            settle->start();
            return;
        }
        settle->stop();
        applyNow(current);
    });
    // itemClicked also fires on the node that is already current, which currentItemChanged would
    // not report, so clicking it again re-applies it.
    connect(tree, &QTreeWidget::itemClicked, this, [this, settle, applyNow](QTreeWidgetItem* item) {
        if (m_quiet || !item) return;
        settle->stop();
        applyNow(item);
    });
    tree->installEventFilter(this);
}

bool ClassNavigator::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtText && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdSearch_Click();
            return true;
        }
    }
    // A key press is handed to the tree here, so that the node changes it causes are known to
    // come from the keys.
    if (e->type() == QEvent::KeyPress && qobject_cast<QTreeWidget*>(watched) && !m_keyStep) {
        // Calling the tree's event directly inside m_keyStep marks any currentItemChanged the key
        // causes as a keyboard step. The !m_keyStep test prevents re-entry, and returning the
        // handled flag keeps the same key from reaching the tree a second time.
        m_keyStep = true;
        const bool handled = static_cast<QObject*>(watched)->event(e);
        m_keyStep = false;
        return handled;
    }
    return QWidget::eventFilter(watched, e);
}

void ClassNavigator::setAppEvents(AppEvents* events) {
    // Dropping the old source's connections first means a second call leaves exactly one
    // tablesChanged connection.
    if (m_events) disconnect(m_events, nullptr, this, nullptr);
    m_events = events;
    // Classes written anywhere else (another window, a picker, an import): the trees are built
    // again and stand where they stood. This navigator's own writes rebuild them themselves.
    if (m_events)
        connect(m_events, &AppEvents::tablesChanged, this, [this](const TableChanges& changes) {
            // A notice matters when it touches a table read by any of the feature's tree reads;
            // the first match rebuilds and ends the scan. A failure here is only logged, not
            // shown.
            try {
                for (const QString& read : treeReads())
                    for (const QString& table : modCommonDB::gConn().tablesRead(read))
                        if (changes.touches(table)) {
                            otherClassesWritten();
                            return;
                        }
            } catch (const std::exception& e) {
                modCommon::logError(errorContext("treeReads()"), e);
            }
        });
}

void ClassNavigator::otherClassesWritten() {
    if (m_telling) return;
    // Errors from either reload are logged, not shown.
    try {
        // The notice comes as the write commits, before its writer has read the classes again.
        reloadClassArray();
        reloadClassTrees();
    } catch (const std::exception& e) {
        modCommon::logError(errorContext("reloadClassTrees()"), e);
    }
}

void ClassNavigator::reloadClassTrees() {
    // Each tree's current node is remembered by key before the rebuild and selected again
    // afterwards; a key no longer present leaves that tree where the rebuild put it. Quiet keeps
    // the reselection from querying the list.
    QList<std::pair<QTreeWidget*, QString>> stood;
    for (QTreeWidget* tree : {treClass, treSearchRange})
        if (tree && tree->currentItem()) stood.append({tree, nodeKey(tree->currentItem())});
    // The feature's build is quiet itself; so is standing on the nodes again.
    buildClassTrees();
    const Quiet quiet(this);
    for (const auto& [tree, key] : stood)
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (nodeKey(*it) == key) {
                tree->setCurrentItem(*it);
                (*it)->setSelected(true);
                break;
            }
}

void ClassNavigator::refreshHostList() {
    // Without a host, or a host without a list pane, this throws objectNotSet for the caller's
    // error handling; otherwise the list runs its query anew in view mode.
    ListPane* list = m_host ? m_host->navigatorList() : nullptr;
    if (!list) throw AppError::objectNotSet();
    list->RefreshList(true, ActionMode::View);
}

void ClassNavigator::fillOrderLists(const QList<listOrdering::FieldChoice>& choices, const QString& field,
                                    int sortIndex, bool firstWhenMissing) {
    // The choices are kept so that chosenOrderField can map a combo row back to its field.
    m_orderChoices = choices;
    cboOrderByField->clear();
    for (const listOrdering::FieldChoice& c : choices)
        cboOrderByField->addItem(c.caption);
    int chosen = listOrdering::indexOfField(choices, field);
    // Example: with choices A and B, field "B" and sortIndex 1, B and 降序 are chosen. For field
    // "Z", which indexOfField does not find, A is chosen only with firstWhenMissing; otherwise
    // index -1 leaves the field box empty.
    if (chosen < 0 && firstWhenMissing && !choices.isEmpty()) chosen = 0;
    cboOrderByField->setCurrentIndex(chosen);
    cboOrderBySort->clear();
    cboOrderBySort->addItems({QStringLiteral("升序"), QStringLiteral("降序")});
    cboOrderBySort->setCurrentIndex(sortIndex == 0 || sortIndex == 1 ? sortIndex : -1);
}

void ClassNavigator::fillKeptOrderLists(const XArray& columns, const KeptOrdering& kept) {
    QString field;
    // sortIndex starts at 0 before kept.read fills it; the field list is not defaulted to its
    // first entry (firstWhenMissing is false).
    int sortIndex = 0;
    kept.read(field, sortIndex);
    fillOrderLists(listOrdering::orderChoices(columns), field, sortIndex, false);
}

QString ClassNavigator::keptOrderBy(const KeptOrdering& kept) {
    const QString field = chosenOrderField();
    const int sort = chosenOrderSort();
    QString stored;
    int storedSort = 0;
    kept.read(stored, storedSort);
    // An empty chosen field stores back the field already kept, so that field is not lost, while
    // the chosen direction (even -1) is stored either way. The clause is built from the chosen
    // field, empty or not.
    kept.store(field.isEmpty() ? stored : field, sort);
    return kept.clause(field, sort);
}

QString ClassNavigator::keptOrderByOrNone(const KeptOrdering& kept) {
    try {
        return keptOrderBy(kept);
    } catch (const std::exception& e) {
        modCommon::reportError(typeContext("GetOrderBy()"), e);
        return QString();
    }
}

QString ClassNavigator::chosenOrderField() const {
    const int row = cboOrderByField->currentIndex();
    // A row of -1, or one past the kept choices, gives an empty field.
    return row >= 0 && row < m_orderChoices.size() ? m_orderChoices.at(row).field : QString();
}

int ClassNavigator::chosenOrderSort() const {
    return cboOrderBySort->currentIndex();
}
