// The login window: opens the data file, offers the users of the login list and lets one in.
#pragma once

#include "app/db/login.h"

#include <QDialog>
#include <memory>

namespace db {
class DataFileCheck;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);
    ~frmLogin() override;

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

    // Starts the check of the data file's pages as the program starts, before the splash and the
    // tip: on a large file with a cold disk it takes seconds, which the splash and the typing of
    // the password then cover instead of 确定 waiting for them. The login window takes the check
    // over for that file; one never taken over ends with the program.
    static void startDataFileCheck(const QString& file);

    // Closes the window; during the password's check it goes from the screen at once and is
    // closed once the check is over.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Form_Load();
    // The data file could not be opened: say so and leave only Cancel of use.
    void refuseLogin(const QString& why);
    // The check of the data file's pages runs from the window's opening on; nothing is written
    // into the file before its verdict. Waits for it with the window painting, then runs the
    // schema step on a sound file or refuses a damaged one. True when the file may be used.
    bool awaitDataFileCheck();

    // The check started with the program for that file, or none.
    static std::unique_ptr<db::DataFileCheck> takeStartedCheck(const QString& file);

    // Matches the typed password against the users' hashes beside the window's thread; false
    // when 取消 came meanwhile (or the window is gone), else the matched id (empty for none).
    bool checkPassword(const QList<Login::StoredUser>& users, QString* userId);
    void restoreAfterCheck(const QString& hint);

    std::unique_ptr<db::DataFileCheck> m_check;
    bool m_checking = false;
    bool m_cancelled = false;
};
