// The stamp navigator: the left pane of the stamp window, the stamp picker, the batch price window
// and the opening-stock window. Three tabs: the class tab (all stamps, the class tree, stamp
// types, themes), the issue-date tree and the search face. It owns its host's list query (see
// StampListQuery) and asks the host's list pane to run it again after every choice.
#pragma once

#include "stamps/stampquery.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// A list pane the navigator refreshes: the stamp list, the batch price list, the opening-stock
// list.
class ListPane {
public:
    virtual ~ListPane() = default;
    // blnReGet true runs the navigator's query anew; ActionMode 4 a new query, 2 after a save,
    // 3 after a delete.
    virtual void RefreshList(bool blnReGet, qint16 ActionMode) = 0;
};

// The window that holds a navigator: it gives the navigator its list pane (its mixList).
class StampNavigatorHost {
public:
    virtual ~StampNavigatorHost() = default;
    virtual ListPane* navigatorList() = 0;
};

class StampNavigator : public QWidget {
    Q_OBJECT
public:
    explicit StampNavigator(QWidget* parent = nullptr);

    // --- Interface of the hosts, the list panes and the tool-state routines -------------------
    // Once, from the host's load; errors reach the host.
    void Init(StampNavigatorHost* frm, const QString& functionCode);
    void SetStyle();
    void RefreshStampClass();

    int CurrTab() const;
    void setCurrTab(int tab);
    QString NodeKey() const { return m_nodeKey; }
    void setNodeKey(const QString& key) { m_nodeKey = key; }
    // The class-tab node in force: only while the class tab is current and a "G" node is selected.
    QString classCode() const;
    QString ClassName() const;
    QString ClassLevel() const;
    bool IsClassNode(bool includeRootClass = false) const;

    QString QuerySqlBody() const { return m_query.QuerySqlBody; }
    void setQuerySqlBody(const QString& body) { m_query.QuerySqlBody = body; }
    SqlText QuerySqlWhereFix() const { return m_query.QuerySqlWhereFix(); }
    SqlText QuerySqlWhereOption() const { return m_query.QuerySqlWhereOption; }
    void setQuerySqlWhereOption(const SqlText& option) { m_query.QuerySqlWhereOption = option; }
    SqlText QuerySqlWhere() const { return m_query.QuerySqlWhere(); }
    // The list query with the ordering of the order lists; reading it stores that ordering in
    // the settings object.
    SqlText QuerySql();
    SqlText QuerySqlSum() const { return m_query.QuerySqlSum(); }
    const StampListQuery& query() const { return m_query; }

    int CboOrderByFieldListIndex() const;
    void setCboOrderByFieldListIndex(int index);
    int CboOrderBySortListIndex() const;
    void setCboOrderBySortListIndex(int index);

    // With a text: the class root, the search tab and that keyword first. Then the search runs.
    void Search(const QString& searchString);
    QString GetOrderBy();

    void ClassNew();
    void ClassModify();
    void ClassDelete();
    void ClassMove();

    // --- Controls ------------------------------------------------------------------------------
    QTabWidget* tabMain = nullptr;
    QTreeWidget* treClass = nullptr;
    QTreeWidget* trePublishDate = nullptr;
    QScrollArea* searchFace = nullptr;
    QLabel* lblSearchCaption = nullptr;
    QCheckBox* chkText = nullptr;
    QLineEdit* txtText = nullptr;
    QCheckBox* chkIncludeChildren = nullptr;
    QTreeWidget* treSearchRange = nullptr;
    QCheckBox* chkPublishDate = nullptr;
    QWidget* picSearchPublishDate = nullptr;
    QDateEdit* dtpPublishDateBegin = nullptr;
    QDateEdit* dtpPublishDateEnd = nullptr;
    QCheckBox* chkPrice = nullptr;
    QComboBox* cboPrice = nullptr;
    QWidget* picSearchPrice = nullptr;
    QRadioButton* optPrice[2] = {nullptr, nullptr};
    QComboBox* cboPriceOne = nullptr;
    QLineEdit* txtPriceOne = nullptr;
    QLineEdit* txtPriceBegin = nullptr;
    QLineEdit* txtPriceEnd = nullptr;
    QCheckBox* chkCount = nullptr;
    QComboBox* cboCount = nullptr;
    QWidget* picSearchCount = nullptr;
    QRadioButton* optCount[2] = {nullptr, nullptr};
    QComboBox* cboCountOne = nullptr;
    QLineEdit* txtCountOne = nullptr;
    QLineEdit* txtCountBegin = nullptr;
    QLineEdit* txtCountEnd = nullptr;
    QComboBox* cboOrderByField = nullptr;
    QComboBox* cboOrderBySort = nullptr;
    QPushButton* cmdSearch = nullptr;

    // The handlers, public so that tests drive them as a click would.
    void treClass_NodeClick(QTreeWidgetItem* node);
    void trePublishDate_NodeClick(QTreeWidgetItem* node);
    void cmdSearch_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSearchFace();
    void initSearchFace();
    void initCombo();
    void changeNode(QTreeWidgetItem* node);
    void chkPanel_Click(QCheckBox* box, QWidget* panel, const char* context);
    void optNumber_Click(bool price, int index);
    void setStyleColor(qint32 colour);
    void refreshHostList();
    void openClassDialog(int mode, const char* context);
    QTreeWidgetItem* selectedClassNode() const;

    StampNavigatorHost* m_host = nullptr;
    StampListQuery m_query;
    QString m_nodeKey;
    int m_optionSource = 0; // 0 class tab, 1 issue-date tree, 2 search
    QString m_lastDateNodeId;
    QString m_orderField;
    int m_sortIndex = 0;
    QList<StampQuery::FieldChoice> m_orderChoices, m_priceChoices, m_countChoices;
    // Selections the program makes (tree fills, the class dialog, a delete) apply nothing.
    bool m_quiet = false;
};
