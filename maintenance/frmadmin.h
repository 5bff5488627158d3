// The administration window "系统管理": the built-in administrator's four maintenance commands.
// The main window opens it for that user only; what the commands mean for the rest of the
// program (closing its child windows, reloading what it holds in memory) the main window hands
// in as a host.
#pragma once

#include "app/core/tablechanges.h"
#include "app/db/longjob.h"

#include <QDialog>
#include <functional>

class QPushButton;

class frmAdmin : public QDialog {
    Q_OBJECT
public:
    struct Host {
        // Closes every child window (asking first); false when they stay open.
        std::function<bool()> closeChildWindows;
        // Reloads what the program holds from the data file: current quotation, class arrays,
        // column settings.
        std::function<void()> reloadData;
        // Told what the clearing of the orders wrote beside the window, on a connection of its own
        // whose commit no window hears of; the child windows stay open.
        std::function<void(const TableChanges&)> dataWritten;
    };

    explicit frmAdmin(Host host, QWidget* parent = nullptr);

    QPushButton* cmdInitData = nullptr;
    QPushButton* cmdInitOrder = nullptr;
    QPushButton* cmdUpdateQuotation = nullptr;
    QPushButton* cmdExportPic = nullptr;

    void cmdInitData_Click();
    void cmdInitOrder_Click();
    void cmdUpdateQuotation_Click();
    void cmdExportPic_Click();

    // The folder the program runs from, under which the pictures go to "pic/新中国".
    static QString programFolder();

private:
    // Runs one clear beside the window with its progress window; false (and said) when 取消 stopped
    // it with nothing changed. A failure is thrown.
    bool runJob(const db::LongJob::Work& work);

    Host m_host;
};
