// The row editor of the reference-list dialog: a new row at the end of the list, a new row before
// the selected one, or a new name for the selected one, through one name box.
#pragma once

#include <QDialog>
#include <QPointer>

class ActionBar;
class QCheckBox;
class QLineEdit;
class frmBaseInfo;

class frmBaseInfoItem : public QDialog {
    Q_OBJECT
public:
    enum Mode { ModeNew = 0, ModeRename = 1, ModeInsert = 6, ModeSaveNew = 7 };

    explicit frmBaseInfoItem(QWidget* parent = nullptr);

    // frm is the list dialog that opens the editor, standing on its current row; mode 0, 1 or 6.
    void Init(frmBaseInfo* frm, int ActionMode);

    // Validates and stores; true on success. Closes the editor unless in mode 7.
    bool Save();
    // Stores and starts the next new row.
    bool SaveNew();
    int actionMode() const { return m_mode; }
    bool lastValidation() const { return m_lastValidation; }
    // The name differs from the value it was loaded with.
    bool nameChanged() const;

    ActionBar* abMain = nullptr;
    QLineEdit* txtClassName = nullptr;
    QCheckBox* chkHoldData = nullptr;

public slots:
    // The close box and Escape: asks to save a changed name unless the editor closes itself.
    void reject() override;

private:
    bool validate();
    void closeSelf();

    QPointer<frmBaseInfo> m_frm;
    QString m_table;
    int m_mode = ModeNew;
    bool m_lastValidation = false;
    bool m_closing = false;
};
