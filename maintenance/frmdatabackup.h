// The backup window "数据备份": writes a checked copy of the data file under the name in its
// path box, by default "QuorvelBak(yyyy-mm-dd).zid" in the data folder.
#pragma once

#include "maintenance/datafilewindow.h"

class frmDataBackup : public DataFileWindow {
    Q_OBJECT
public:
    explicit frmDataBackup(QWidget* parent = nullptr);

    // Asks before replacing a file, writes the backup, confirms it and closes; a failure is shown
    // in the error window, after which the window closes.
    void cmdOK_Click() override;

protected:
    QString pickerTitle() const override;
    QString pickerPreset() const override;
    bool pickerSaves() const override { return true; }
};
