// The login window: opens the data file, offers the users of the login list and lets one in.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    QLabel* lblWelcome = nullptr;
    QLabel* lblUserId = nullptr;
    QLabel* lblPassword = nullptr;
    QComboBox* cboUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLabel* C1Elastic2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // True when the login succeeded and the main window was shown.
    bool cmdOK_Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load();
    // The data file could not be opened: say so and leave only Cancel of use.
    void refuseLogin(const QString& why);
};
