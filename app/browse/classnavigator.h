// The part every class navigator shares (stamps, contacts, orders, batch prices, opening stock):
// the class tree, the class tools, the ordering of the list and the search button, and the host
// whose list pane it refreshes. The feature's navigator builds its tabs around these controls and
// supplies what only it knows: the class dialog, the delete with its own usage check, the query.
#pragma once

#include "app/browse/browsehost.h"
#include "app/db/listordering.h"
#include "app/db/longjob.h"
#include "app/db/sqltext.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class AppEvents;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Where a list keeps its ordering in the settings, and the ORDER BY clause it makes of one.
struct KeptOrdering {
    void (*read)(QString& field, int& sortIndex);
    void (*store)(const QString& field, int sortIndex);
    QString (*clause)(const QString& field, int sortIndex);
};

class ClassNavigator : public QWidget, public NavigatorPane {
    Q_OBJECT
public:
    explicit ClassNavigator(QWidget* parent = nullptr);

    // The class tools of the host's tool bar.
    void ClassNew();
    void ClassModify();
    void ClassMove();
    // Deletes the class node chosen in the class tree after the question: the feature's delete
    // (deleteClass) answers, a refusal is shown, and after a delete the node leaves both trees,
    // the list shows the node the tree then stands on and the feature's class array is read again.
    virtual void ClassDelete();

    // The tab style and the style colour of the search face.
    void SetStyle();

    // The notices of the run: the navigator tells of the classes its tools change, and reads its
    // class trees again when another window changed a class of its table.
    void setAppEvents(AppEvents* events);

    int CurrTab() const;
    void setCurrTab(int tab);

    // The class node in force on the class tab: its code, text and level ("" when none).
    QString classCode() const override;
    QString ClassName() const;
    bool IsClassNode(bool includeRootClass = false) const override;
    // The key of the node the list shows.
    QString NodeKey() const { return m_nodeKey; }

    // With a text: the class root, the search tab and that keyword first. Then the search runs.
    void Search(const QString& searchString);

    // Made by the feature's navigator: its tabs (the class tree on the first) and the scroll
    // area of its search face.
    QTabWidget* tabMain = nullptr;

    // Made by the search face's head and its class range (buildSearchHead, addClassRange).
    QLabel* lblSearchCaption = nullptr;
    QCheckBox* chkText = nullptr;
    QLineEdit* txtText = nullptr;
    QCheckBox* chkIncludeChildren = nullptr;
    QTreeWidget* treSearchRange = nullptr;

    // Made here, placed by the feature's navigator.
    QTreeWidget* treClass = nullptr;
    QComboBox* cboOrderByField = nullptr;
    QComboBox* cboOrderBySort = nullptr;
    QPushButton* cmdSearch = nullptr;

    virtual void cmdSearch_Click() = 0;

    // The sort lists of the search face: the columns offered, and the direction "升序" / "降序".
    const QList<listOrdering::FieldChoice>& orderChoices() const { return m_orderChoices; }
    // The field chosen, "" when none is.
    QString chosenOrderField() const;
    // 0 ascending, 1 descending, -1 when no direction is chosen.
    int chosenOrderSort() const;

protected:
    // The key and the tag of a node of the feature's trees ("G_…" keys mark class nodes).
    virtual QString nodeKey(const QTreeWidgetItem* node) const = 0;
    virtual QVariant nodeTag(const QTreeWidgetItem* node) const = 0;
    void setStyleColor(qint32 colour);
    // The selected node of the class tree while the class tab is shown and it is a class node.
    QTreeWidgetItem* selectedClassNode() const;
    // Where the feature's errors are logged from: "<objectName>.<procedure>".
    QString errorContext(const char* procedure) const;

    QScrollArea* m_searchArea = nullptr;
    QString m_nodeKey;

    // Fills both sort lists: the choices with the saved field chosen (when it is none of them, the
    // first one with firstWhenMissing, else none), the direction at sortIndex (none for a value
    // that is neither 0 nor 1).
    void fillOrderLists(const QList<listOrdering::FieldChoice>& choices, const QString& field, int sortIndex,
                        bool firstWhenMissing);
    // Fills both sort lists with the sort columns of columns, standing on the ordering kept. A kept
    // field that no sort column bears leaves the field list without a choice.
    void fillKeptOrderLists(const XArray& columns, const KeptOrdering& kept);
    // The ORDER BY clause of the ordering chosen, which is kept. Without a sort column (the kept
    // field is offered no more) the list keeps a stable order by its key, and the kept field stays
    // for when its column comes back.
    QString keptOrderBy(const KeptOrdering& kept);

public:
    // How long the keys must rest on a node before its list is queried. Each query of a large
    // catalogue costs a noticeable moment, and a run of arrow presses must not queue one per step.
    static constexpr int kKeyboardSettleMs = 300;

signals:
    // A tree node was applied to the list (after the keys settled, or at once for the mouse).
    void treeNodeApplied();

protected:
    // Applies the nodes chosen in tree through apply: a mouse choice or one the program makes at
    // once, a step with the keys once the keys have rested kKeyboardSettleMs.
    void wireTree(QTreeWidget* tree, const std::function<void(QTreeWidgetItem*)>& apply);
    bool eventFilter(QObject* watched, QEvent* e) override;

    // The class dialog in mode New, Modify or Move on the navigator's class trees, shown modal;
    // true when it changed a class. What the dialog selects in the trees is not applied to the list.
    virtual bool execClassDialog(ActionMode mode) {
        Q_UNUSED(mode);
        return false;
    }
    // The feature's delete of a class, with its own refusals, as a long job runs it beside the
    // window: on the job's connection, the filed rows in steps told to steps; true when the class
    // went, otherwise refusal holds the text to show ("" for none). A stop asked through steps
    // throws db::JobCancelled, and the delete is then rolled back. It must not touch the window
    // nor the shared connection (it runs on another thread).
    using ClassDeleteWork = std::function<bool(db::Connection& conn, const db::StepListener& steps, QString& refusal)>;
    // The feature's delete of class code under parent, made on the window's thread (with what it
    // needs of the window's state, the class array copied); none where the feature deletes no class.
    virtual ClassDeleteWork classDelete(qint32 code, qint32 parent) {
        Q_UNUSED(code);
        Q_UNUSED(parent);
        return {};
    }
    // The list shows the class tree's node; the node already in force again only after a choice
    // elsewhere (a search, another tree).
    virtual void changeNode(QTreeWidgetItem* node) { Q_UNUSED(node); }
    // The feature's class array read again from its table.
    virtual void reloadClassArray() {}
    // The reads the trees are built from (the class array's, the reference lists'), and the
    // building of the trees. A write to a table one of them reads (another window changed the
    // classes): the trees are built again and stand on the nodes they stood on while these remain.
    virtual QStringList treeReads() const { return {}; }
    virtual void buildClassTrees() {}
    // Asks the host's list pane for a new query.
    void refreshHostList();
    static QTreeWidget* makeTree(QWidget* parent);
    // The head every search face starts with: a scroll area (kept as the search area) holding a
    // face with the caption "搜索条件：" and the keyword row, 模糊查询 ticked and the keyword
    // box watched by this navigator (Enter runs cmdSearch_Click). The feature adds its rows to layout.
    struct SearchHead {
        QScrollArea* area;
        QWidget* face;
        QVBoxLayout* layout;
        QLabel* caption;
        QCheckBox* fuzzy;
        QLineEdit* keyword;
    };
    SearchHead buildSearchHead();
    // The tab panel tabMain, filling the navigator; the feature adds its tabs.
    void buildTabPanel();
    // A date criterion of a search face: the check box captioned caption and under it the date
    // range, in panel.
    QCheckBox* addDateCriterion(const SearchHead& head, const QString& caption, QWidget*& panel, QDateEdit*& begin,
                                QDateEdit*& end);
    // The class range of a search face: the row "范围:" with 包含子类 ticked, and the range tree
    // below it.
    void addClassRange(const SearchHead& head);
    // The class chosen in the range tree; 0 for none or the range root (every class).
    qint64 rangeClass() const;
    // The tail every search face ends with: the "排序:" row, the search button and, with stretch,
    // the room left below them. The face then goes into the search area.
    void buildSearchTail(const SearchHead& head, bool stretch = false);
    // The ORDER BY clause keptOrderBy makes; a failure is reported and orders nothing.
    QString keptOrderByOrNone(const KeptOrdering& kept);
    // The indented "从" / "至" pair of date boxes of a search face.
    static QWidget* makeDateRange(QWidget* parent, QDateEdit*& begin, QDateEdit*& end);

    // While one lives, selections the program makes (tree fills, the class dialog, a delete)
    // apply nothing.
    class Quiet {
    public:
        explicit Quiet(ClassNavigator* nav) : m_nav(nav) { m_nav->m_quiet = true; }
        ~Quiet() { m_nav->m_quiet = false; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        ClassNavigator* m_nav;
    };

    NavigatorHost* m_host = nullptr;
    bool m_quiet = false;
    QList<listOrdering::FieldChoice> m_orderChoices;

private:
    void openClassDialog(ActionMode mode, const char* procedure);
    // Where the shared class tools report from: "<navigator class>.<procedure>".
    QString typeContext(const char* procedure) const;
    // The host's class and item tools switched for the class now selected in the class tree.
    void toolsFollowSelection();
    // Removes the node of key with its subtree from tree, when it is there.
    void removeNode(QTreeWidget* tree, const QString& key);
    void otherClassesWritten();
    void reloadClassTrees();

    QPointer<AppEvents> m_events;
    bool m_telling = false; // this navigator writes its classes (and rebuilds its trees itself)
    bool m_keyStep = false;
};

// A class navigator that owns its host's list query (the feature's list query class) and
// offers its pieces to the host's list pane and print-outs.
template <class Query> class QueryNavigator : public ClassNavigator {
public:
    using ClassNavigator::ClassNavigator;

    QString QuerySqlBody() const { return m_query.QuerySqlBody; }
    SqlText QuerySqlWhereOption() const { return m_query.QuerySqlWhereOption; }
    void setQuerySqlWhereOption(const SqlText& option) { m_query.QuerySqlWhereOption = option; }
    SqlText QuerySqlWhere() const { return m_query.QuerySqlWhere(); }
    // The list query with the ordering of the sort lists; reading it stores that ordering in the
    // settings object.
    SqlText QuerySql() { return m_query.QuerySql(GetOrderBy()); }
    SqlText QuerySqlSum() const { return m_query.QuerySqlSum(); }
    // The sort clause of the lists.
    virtual QString GetOrderBy() = 0;

protected:
    Query m_query;
};
