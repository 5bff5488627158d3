// The password change of the logged-in user.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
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

    // Closes the dialog; while a password is hashed it goes from the screen at once and is closed
    // once the hash is over, nothing written.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Runs a hash beside the window's thread, the dialog saying so and taking no 确定 and no typing
    // meanwhile; false when 取消 came meanwhile (the dialog is closed then).
    bool hashBeside(const std::function<void()>& work);

    QLabel* m_banner = nullptr;
    bool m_hashing = false;
    bool m_cancelled = false;
};
