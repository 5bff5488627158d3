// The user window "用户管理": the users who may log in, listed without the built-in
// administrator and without any password; new, modify, save, save and new, cancel and delete,
// under the rules of admin/core/useradmin.h. The password box is masked and empty whenever a user is
// shown: typed into while modifying, it replaces the password; left empty, it keeps it.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/domainfacts.h"
#include "app/db/recordset.h"
#include "app/db/rowsnapshot.h"
#include "app/ui/recordform.h"

#include <QDialog>
#include <memory>

class ActionBar;
class ListGrid;
class QCheckBox;
class QLineEdit;

class frmUser : public QDialog {
    Q_OBJECT
public:
    explicit frmUser(QWidget* parent = nullptr);
    ~frmUser() override;

    ActionBar* abMain = nullptr;
    QLineEdit* txtUserId = nullptr;
    QLineEdit* txtUserPwd = nullptr;
    QCheckBox* chkShow = nullptr;
    ListGrid* tdgList = nullptr;

    // New, Modify, Saved while a save finishes, Idle after a save.
    ActionMode actionMode() const { return m_actionMode; }
    // The id of the user last loaded into the fields; "" when the list is empty.
    QString currentId() const { return m_currId; }
    bool isEditing() const { return m_editing; }

    void toolClick(const QString& key);
    void ItemNew();
    void ItemModify();
    // True when the record was valid and saved (or had nothing to save). A user another copy of
    // the program changed since the window read him is not saved over: the boxes keep what was
    // typed, and the window asks whether to load the stored user instead (No by default).
    bool ItemSave();
    void ItemSaveNew();
    void ItemCancel();
    void ItemDelete();
    // "txtUserId", "txtUserPwd", "chkShow" or "ALL".
    bool ItemChanged(const QString& fieldName) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Form_Load();
    // The password's hash, made beside the window's thread with the window saying so and taking
    // no tool, typing or close meanwhile. Throws what the hash throws.
    QString hashBeside(const QString& password);
    void RefreshList(ActionMode actionMode);
    void setItemReadOnly(bool readOnly);
    void setItemToolStatus(const QString& status);
    void setItem(const QString& userId);
    // The user's id and flag as the data file holds them now, read with what a save compares;
    // the password box keeps what it holds. A read that fails or finds no user leaves the boxes
    // empty and no current user.
    void loadStored(const QString& wanted);
    void onRowChanged(int row);

    // The id box and the login-list flag; the password box is outside it: it is never loaded, so
    // anything typed into it is a change.
    RecordForm m_form;
    std::shared_ptr<db::Recordset> m_list;
    XArrayPtr m_listCols;
    ActionMode m_actionMode = ActionMode::Idle;
    QString m_currId;
    // The user shown as he was read (UserAdmin::readStored); empty when none is shown.
    db::RowSnapshot m_stored;
    bool m_editing = false;
    bool m_hashing = false;
};
