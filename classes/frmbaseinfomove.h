// The row mover of the reference-list dialog: moves the list dialog's current row before or after
// another row of the same list.
#pragma once

#include "app/db/recordset.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class ListGrid;
class QComboBox;
class QLabel;
class QPushButton;
class frmBaseInfo;

class frmBaseInfoMove : public QDialog {
    Q_OBJECT
public:
    explicit frmBaseInfoMove(QWidget* parent = nullptr);

    // frm is the list dialog, standing on the row to move.
    void Init(frmBaseInfo* frm);
    // Moves the row; true when it moved and the mover closed.
    bool cmdOk_Click();

    QLabel* lblAction = nullptr;
    QComboBox* cboPosition = nullptr;
    ListGrid* tdgList = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void updateOk();
    qint32 targetValue(const QString& field) const;

    QPointer<frmBaseInfo> m_frm;
    QString m_table;
    qint32 m_sourceCode = 0;
    qint32 m_sourceImportant = 0;
    // The target: the list's rows read again, with a current row of its own.
    std::shared_ptr<db::Recordset> m_target;
};
