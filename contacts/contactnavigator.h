// The contact navigator: the left pane of the contact window and the contact picker. Two tabs:
// 分类, the contact class tree (all contacts, the class root, each class), and 搜索, the search
// face (keyword, class range, birthday range, ordering). It owns its host's list query (see
// ContactListQuery) and asks the host's list pane to run it again after every choice.
#pragma once

#include "app/browse/classnavigator.h"
#include "contacts/contactquery.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QTreeWidgetItem;

class ContactNavigator : public ClassNavigator {
    Q_OBJECT
public:
    explicit ContactNavigator(QWidget* parent = nullptr);

    // Once, from the host's load; errors reach the host.
    void Init(NavigatorHost* frm);
    void SetStyle();
    // Refills both trees from the contact class array.
    void RefreshContactClass();

    // 0 the class tree, 1 the search face.
    int CurrTab() const;
    void setCurrTab(int tab);
    QString NodeKey() const { return m_nodeKey; }
    void setNodeKey(const QString& key) { m_nodeKey = key; }
    // The class-tab node in force: only while the class tab is current and a "G" node is selected.
    QString classCode() const override;
    QString ClassName() const;
    QString ClassLevel() const;
    bool IsClassNode(bool includeRootClass = false) const override;

    QString QuerySqlBody() const { return m_query.QuerySqlBody; }
    QString QuerySqlWhereFix() const { return ContactListQuery::QuerySqlWhereFix(); }
    SqlText QuerySqlWhereOption() const { return m_query.QuerySqlWhereOption; }
    void setQuerySqlWhereOption(const SqlText& option) { m_query.QuerySqlWhereOption = option; }
    SqlText QuerySqlWhere() const { return m_query.QuerySqlWhere(); }
    // The list query with the ordering of the sort lists; reading it stores that ordering in the
    // settings object.
    SqlText QuerySql();
    SqlText QuerySqlSum() const { return m_query.QuerySqlSum(); }
    bool searchApplied() const { return m_searchApplied; }

    // With a text: the class root, the search tab and that keyword first. Then the search runs.
    void Search(const QString& searchString);
    // The sort clause of the lists; a field the column settings no longer offer orders by the key.
    QString GetOrderBy();

    void ClassDelete() override;

    // --- Controls ------------------------------------------------------------------------------
    QTabWidget* tabMain = nullptr;
    QScrollArea* ceSearch = nullptr;
    QLabel* lblSearchCaption = nullptr;
    QCheckBox* chkText = nullptr;
    QLineEdit* txtText = nullptr;
    QCheckBox* chkIncludeChildren = nullptr;
    QTreeWidget* treSearchRange = nullptr;
    QCheckBox* chkBirthday = nullptr;
    QWidget* picSearchBirthday = nullptr;
    QDateEdit* dtpBirthdayBegin = nullptr;
    QDateEdit* dtpBirthdayEnd = nullptr;

    // The handlers, public so that tests drive them as a click would.
    void treClass_NodeClick(QTreeWidgetItem* node);
    void cmdSearch_Click() override;
    void chkBirthday_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSearchFace();
    void initSearchFace();
    void initCombo();
    void changeNode(QTreeWidgetItem* node);
    void setStyleColor(qint32 colour);
    void openClassDialog(ActionMode mode, const char* context) override;
    QTreeWidgetItem* selectedClassNode() const;

    ContactListQuery m_query;
    QString m_nodeKey;
    bool m_searchApplied = false;
};
