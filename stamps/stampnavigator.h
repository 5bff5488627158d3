// The stamp navigator: the left pane of the stamp window, the stamp picker, the batch price window
// and the opening-stock window. Three tabs: the class tab (all stamps, the class tree, stamp
// types, themes), the issue-date tree and the search face. It owns its host's list query (see
// StampListQuery) and asks the host's list pane to run it again after every choice.
#pragma once

#include "app/browse/classnavigator.h"
#include "stamps/core/stampquery.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class NumberFilterBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class StampNavigator : public ClassNavigator {
    Q_OBJECT
public:
    explicit StampNavigator(QWidget* parent = nullptr);

    // --- Interface of the hosts, the list panes and the tool-state routines -------------------
    // Once, from the host's load; errors reach the host.
    void Init(NavigatorHost* frm, const QString& functionCode);
    void RefreshStampClass();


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

    // With a text: the class root, the search tab and that keyword first. Then the search runs.
    void Search(const QString& searchString);
    QString GetOrderBy();

    void ClassDelete() override;

    // --- Controls ------------------------------------------------------------------------------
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

    // The handlers, public so that tests drive them as a click would.
    void treClass_NodeClick(QTreeWidgetItem* node);
    void trePublishDate_NodeClick(QTreeWidgetItem* node);
    void cmdSearch_Click() override;

private:
    void buildSearchFace();
    void initSearchFace();
    void initCombo();
    void changeNode(QTreeWidgetItem* node);
    void chkPanel_Click(QCheckBox* box, QWidget* panel, const char* context);
    void openClassDialog(ActionMode mode, const char* context) override;
    QString classTable() const override;
    void buildClassTrees() override { RefreshStampClass(); }
    QTreeWidget* searchRangeTree() const override { return treSearchRange; }
    QString nodeKey(const QTreeWidgetItem* node) const override;
    QVariant nodeTag(const QTreeWidgetItem* node) const override;

    NumberFilterBox* m_price = nullptr;
    NumberFilterBox* m_count = nullptr;
    StampListQuery m_query;
    int m_optionSource = 0; // 0 class tab, 1 issue-date tree, 2 search
    QString m_lastDateNodeId;
    QString m_orderField;
    int m_sortIndex = 0;
    QList<StampQuery::FieldChoice> m_priceChoices, m_countChoices;
};
