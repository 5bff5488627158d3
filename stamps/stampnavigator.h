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

class StampNavigator : public QueryNavigator<StampListQuery> {
    Q_OBJECT
public:
    explicit StampNavigator(QWidget* parent = nullptr);

    // --- Interface of the hosts, the list panes and the tool-state routines -------------------
    // Once, from the host's load; errors reach the host.
    void Init(NavigatorHost* frm, const QString& functionCode);
    void RefreshStampClass();

    SqlText QuerySqlWhereFix() const { return m_query.QuerySqlWhereFix(); }
    const StampListQuery& query() const { return m_query; }

    QString GetOrderBy() override;

    // --- Controls ------------------------------------------------------------------------------
    QTreeWidget* trePublishDate = nullptr;
    QScrollArea* searchFace = nullptr;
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
    void changeNode(QTreeWidgetItem* node) override;
    void chkPanel_Click(QCheckBox* box, QWidget* panel, const char* context);
    bool execClassDialog(ActionMode mode) override;
    ClassDeleteWork classDelete(qint32 code, qint32 parent) override;
    void reloadClassArray() override;
    QStringList treeReads() const override;
    void buildClassTrees() override { RefreshStampClass(); }
    QString nodeKey(const QTreeWidgetItem* node) const override;
    QVariant nodeTag(const QTreeWidgetItem* node) const override;

    NumberFilterBox* m_price = nullptr;
    NumberFilterBox* m_count = nullptr;
    int m_optionSource = 0; // 0 class tab, 1 issue-date tree, 2 search
    QString m_lastDateNodeId;
    QString m_orderField;
    int m_sortIndex = 0;
    QList<StampQuery::FieldChoice> m_priceChoices, m_countChoices;
};
