// The row editor of the reference-list dialog: a new row at the end of the list, a new row before
// the selected one, or a new name for the selected one, through one name box.
#pragma once

#include "app/browse/itemdialog.h"

#include <QPointer>

class QLineEdit;
class frmBaseInfo;

class frmBaseInfoItem : public ItemDialog {
    Q_OBJECT
public:
    // The dialog's modes, with a new row before the selected one (6) beside the frame's own.
    enum Mode { ModeNew = 0, ModeRename = 1, ModeInsert = 6, ModeSaveNew = 7 };

    explicit frmBaseInfoItem(QWidget* parent = nullptr);

    // frm is the list dialog that opens the editor, standing on its current row; mode 0, 1 or 6.
    void Init(frmBaseInfo* frm, int ActionMode);

    // Validates and stores; true on success. Closes the editor unless in mode 7.
    bool Save() { return ItemSave(); }
    // Stores and starts the next new row.
    bool SaveNew() { return ItemSaveNew(); }
    int actionMode() const { return int(ItemDialog::actionMode()); }
    // The name differs from the value it was loaded with.
    bool nameChanged() const;

    QLineEdit* txtClassName = nullptr;

protected:
    bool savePane() override;
    void reportSaved() override;
    void newInPane(bool hold) override;
    bool hasChanges() const override { return nameChanged(); }
    // Yes to the close question with a name that passed the checks but was not stored closes the
    // editor all the same.
    bool closesAfterFailedSave() const override { return m_lastValidation; }

private:
    bool validate();

    QPointer<frmBaseInfo> m_frm;
    QString m_table;
    bool m_lastValidation = false;
};
