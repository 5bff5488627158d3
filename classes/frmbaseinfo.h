// The reference-list dialog: one flat list (units, stamp types, themes or face-value currencies)
// listed in its stored order, with new, insert, move, rename and delete, and in pick mode the
// hand-over of the chosen row to the text box that opened it. The row editor and the row mover
// open over it and tell it what changed through CurrCode, ActionMode, DataChanged and
// RefreshList. When it closes after a change, the list's class array is reloaded.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/domainfacts.h"
#include "app/db/recordset.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class ActionBar;
class ListGrid;
class QCheckBox;

class frmBaseInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmBaseInfo(QWidget* parent = nullptr);
    ~frmBaseInfo() override;

    // New at opening; Modify after the modify tool; Saved after the editor or mover stored a row;
    // Deleted after the delete tool. In Saved and Deleted a re-read stands on the row CurrCode.
    ::ActionMode ActionMode = ::ActionMode::New;
    bool DataChanged = false;
    // class_code of the row the user is on; -1 when the list is empty.
    qint32 CurrCode = 0;

    QString tableName() const { return m_tableName; }
    // class_code of the current row as text; "-1" without a current row.
    QString classCode() const;
    // class_name of the current row; "" without a current row.
    QString ClassName() const;
    // important of the current row; -1 without a current row.
    qint32 ClassImportant() const;
    // Rows at the last re-read.
    int rowCount() const { return m_rowCount; }
    bool isSelect() const { return m_isSelect; }

    // Binds the dialog before it is shown: the table, pick mode, and the text box that receives a
    // pick (its tag, a code, becomes CurrCode, and the list opens on that row).
    void setTableName(const QString& tableName, bool isSelect, QWidget* ctr);
    // Re-reads the list: blnReGet runs the query anew, otherwise the recordset runs its own query
    // again. Stands on CurrCode in ActionMode 2 and 3, else on the first row; sets the tools.
    void RefreshList(bool blnReGet);

    // The tools, also reachable by the tool bar and menus.
    void toolClick(const QString& key);
    void itemNew();
    void itemInsert();
    void itemMove();
    void itemModify();
    void itemDelete();
    void itemSelect();

    ActionBar* abMain = nullptr;
    ListGrid* tdgList = nullptr;
    QCheckBox* chkHoldData = nullptr;
    std::shared_ptr<db::Recordset> mrs;
    XArrayPtr mxListCols;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load();
    void setToolStates();
    // After a failed read: no rows, no row tools, and a caption that says the read failed.
    void holdNoRows();
    void onRowChanged(int row);

    QString m_tableName;
    bool m_isSelect = false;
    QPointer<QWidget> m_target;
    int m_rowCount = 0;
    bool m_loaded = false;
    bool m_closed = false;
};

// Opens the reference-list dialog of a table (tUnitClass, tTypeClass, tTheme, tMoneyClass) in
// edit mode, modal over owner; the main window's tools miBaseInfoStampUnit, miBaseInfoStampType,
// miBaseInfoTheme and miBaseInfoMoney call it.
void openBaseInfo(const QString& tableName, QWidget* owner);
// The table of one of those four tool keys; "" for any other key.
QString baseInfoTableForTool(const QString& toolKey);
