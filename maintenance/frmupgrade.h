// The import window "数据导入": the user chooses the older version and its data file; OK checks
// the choice, asks, and runs that version's import on the current data file. The import either
// completes or changes nothing, and the window reports which.
#pragma once

#include "maintenance/core/import/upgrade.h"
#include "maintenance/datafilewindow.h"

#include <functional>

namespace db {
class JobControl;
}

class QComboBox;
class QProgressBar;

class frmUpgrade : public DataFileWindow {
    Q_OBJECT
public:
    explicit frmUpgrade(QWidget* parent = nullptr);

    QComboBox* cboVersion = nullptr;
    QLabel* lblTips = nullptr;
    // Shown while an import runs: the step's name and rows, and the steps done.
    QLabel* lblStep = nullptr;
    QProgressBar* pbImport = nullptr;

    // Checks, asks, imports and reports. A completed import closes the window; a refused choice,
    // a cancelled or a failed import keeps it open with the data file unchanged.
    void cmdOK_Click() override;

    // While an import runs, Cancel (its button, Esc or the close box) stops it instead of closing
    // the window; the import then rolls back. Once the last step (the commit) has begun, Cancel is
    // disabled and Esc and the close box do nothing until the import ends.
    void reject() override;
    bool importing() const { return m_importing; }

    // True when an import completed: what the program holds in memory is stale.
    bool imported() const { return m_imported; }

    // Replaces the import itself (tests); nullptr puts upgrade::runImport back. It runs on the
    // import's own thread, as the import does, and its listener may be called there.
    using ImportRunner = std::function<upgrade::ImportOutcome(upgrade::OldVersion, db::Connection&, const QString&,
                                                              const upgrade::ImportListener&)>;
    static void setImportRunner(ImportRunner runner);

protected:
    void showEvent(QShowEvent* e) override;
    QString pickerTitle() const override;
    QString pickerPreset() const override { return QString(); }
    bool pickerSaves() const override { return false; }
    QString pickerFilter() const override;
    bool pickerCancelKeepsPath() const override { return true; }

private:
    void cboVersion_Click(int index);
    // Runs the import beside this window (JobWait) on a connection of its own to the data file;
    // returns its outcome once it has ended (a failure of the import is thrown here).
    upgrade::ImportOutcome runBeside(upgrade::OldVersion version, const QString& path);
    // Shows where the import stands, as its job tells it.
    void showJob(db::JobControl& job);
    void setImporting(bool on);

    bool m_imported = false;
    bool m_importing = false;
    bool m_cancelRequested = false;
    // The last step has begun: it can no longer be stopped.
    bool m_committing = false;
    // The running import's job, which Cancel asks to stop; null when none runs.
    db::JobControl* m_job = nullptr;
};
