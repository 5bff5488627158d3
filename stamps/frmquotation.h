// The quotation sets window "行情管理": the sets newest first, new and changed through the set
// editor, deleted, and one made current, whose prices every stamp query then shows. The set editor
// tells it about a stored set through CurrCode and RefreshList.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/domainfacts.h"
#include "stamps/core/quotationsets.h"

#include <QDialog>
#include <QList>

class ActionBar;
class ListGrid;
class QCheckBox;

class frmQuotation : public QDialog {
    Q_OBJECT
public:
    explicit frmQuotation(QWidget* parent = nullptr);
    ~frmQuotation() override;

    // The set the list stands on at the next re-read; -1 after a re-read of an empty list.
    qint64 CurrCode = 0;
    QString tableName() const { return QStringLiteral("tQuotation"); }

    // Reads the sets again (both ways read the few rows afresh) and stands on CurrCode, else on
    // the first, newest set; sets the tools.
    void RefreshList(bool blnReGet = true);
    // miSelect is enabled on a set that is not the current one.
    void setSelect();

    // The highlighted set; nullptr without one.
    const QuotationSets::QuotationSet* currentSet() const;
    int rowCount() const { return m_sets.size(); }
    const QList<QuotationSets::QuotationSet>& sets() const { return m_sets; }

    void toolClick(const QString& key);
    void itemNew();
    void itemModify();
    void itemDelete();
    void itemSelect();

    ActionBar* abMain = nullptr;
    ListGrid* tdgList = nullptr;
    QCheckBox* chkHoldData = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void openEditor(ActionMode mode);

    XArrayPtr m_columns;
    XArrayPtr m_rows;
    QList<QuotationSets::QuotationSet> m_sets;
    bool m_loaded = false;
};
