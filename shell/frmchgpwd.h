// The password change of the logged-in user.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class frmChgPwd : public QDialog {
    Q_OBJECT
public:
    explicit frmChgPwd(QWidget* parent = nullptr);

    QLineEdit* txtOldPwd = nullptr;
    QLineEdit* txtNewPwd = nullptr;
    QLineEdit* txtNewPwd1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // True when the new password was stored.
    bool cmdOK_Click();

protected:
    void showEvent(QShowEvent* e) override;
};
