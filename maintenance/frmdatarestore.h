// The restore window "数据恢复": replaces the data file with a backup the user chooses, after
// checking that the backup is a sound data file of this program (maintenance/core/datarestore.h).
#pragma once

#include "maintenance/core/datarestore.h"
#include "maintenance/datafilewindow.h"

class frmDataRestore : public DataFileWindow {
    Q_OBJECT
public:
    explicit frmDataRestore(QWidget* parent = nullptr);

    // Names the safety copies an unfinished restore left beside the data file; hidden when none.
    QLabel* lblStatus = nullptr;

    // Asks, checks, restores and reports. The window closes after every run that got past the
    // question and the checks; a refused file keeps it open.
    void cmdOK_Click() override;

    // The outcome of the last restore run (Refused before any).
    const maintenance::RestoreOutcome& outcome() const { return m_outcome; }
    // True when the data file was replaced: what the program holds in memory is stale.
    bool restored() const { return m_outcome.result == maintenance::RestoreResult::Restored; }

    // Replaces the reopening step (tests).
    static void setReopen(maintenance::ReopenFn reopen);

protected:
    QString pickerTitle() const override { return QStringLiteral("请选择备份文件"); }
    // The data folder, where the backup window writes its files.
    QString pickerPreset() const override { return QString(); }
    QString pickerStart() const override;
    bool pickerSaves() const override { return false; }
    // The backup chosen before stays when the picker is closed without one.
    bool pickerCancelKeepsPath() const override { return true; }

private:
    maintenance::RestoreOutcome m_outcome;
};
