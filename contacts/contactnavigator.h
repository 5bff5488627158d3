// The contact navigator: the left pane of the contact window and the contact picker. Two tabs:
// 分类, the contact class tree (all contacts, the class root, each class), and 搜索, the search
// face (keyword, class range, birthday range, ordering). It owns its host's list query (see
// ContactListQuery) and asks the host's list pane to run it again after every choice.
#pragma once

#include "app/browse/classnavigator.h"
#include "contacts/core/contactquery.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QTreeWidgetItem;

class ContactNavigator : public QueryNavigator<ContactListQuery> {
    Q_OBJECT
public:
    explicit ContactNavigator(QWidget* parent = nullptr);

    // Once, from the host's load; errors reach the host.
    void Init(NavigatorHost* frm);
    // Refills both trees from the contact class array.
    void RefreshContactClass();

    QString QuerySqlWhereFix() const { return ContactListQuery::QuerySqlWhereFix(); }

    // The sort clause of the lists; a field the column settings no longer offer orders by the key.
    QString GetOrderBy() override;

    // --- Controls ------------------------------------------------------------------------------
    QScrollArea* ceSearch = nullptr;
    QCheckBox* chkBirthday = nullptr;
    QWidget* picSearchBirthday = nullptr;
    QDateEdit* dtpBirthdayBegin = nullptr;
    QDateEdit* dtpBirthdayEnd = nullptr;

    // The handlers, public so that tests drive them as a click would.
    void treClass_NodeClick(QTreeWidgetItem* node);
    void cmdSearch_Click() override;
    void chkBirthday_Click();

private:
    void buildSearchFace();
    void initSearchFace();
    void initCombo();
    void changeNode(QTreeWidgetItem* node) override;
    bool execClassDialog(ActionMode mode) override;
    ClassDeleteWork classDelete(qint32 code, qint32 parent) override;
    void reloadClassArray() override;
    QStringList treeReads() const override;
    void buildClassTrees() override { RefreshContactClass(); }
    QString nodeKey(const QTreeWidgetItem* node) const override;
    QVariant nodeTag(const QTreeWidgetItem* node) const override;

    bool m_searchApplied = false;
};
