// The import window "数据导入": the user chooses the older version and its data file; OK checks
// the choice, asks, and runs that version's import on the current data file. The import either
// completes or changes nothing, and the window reports which.
#pragma once

#include "maintenance/datafilewindow.h"
#include "maintenance/import/upgrade.h"

#include <functional>

class QComboBox;

class frmUpgrade : public DataFileWindow {
    Q_OBJECT
public:
    explicit frmUpgrade(QWidget* parent = nullptr);

    QComboBox* cboVersion = nullptr;
    QLabel* lblTips = nullptr;

    // Checks, asks, imports and reports. A completed import closes the window; a refused choice
    // or a failed import keeps it open with the data file unchanged.
    void cmdOK_Click() override;

    // True when an import completed: what the program holds in memory is stale.
    bool imported() const { return m_imported; }

    // Replaces the import itself (tests); nullptr puts upgrade::runImport back.
    using ImportRunner =
        std::function<upgrade::ImportOutcome(upgrade::OldVersion, db::Connection&, const QString&)>;
    static void setImportRunner(ImportRunner runner);

protected:
    void showEvent(QShowEvent* e) override;
    QString pickerTitle() const override;
    QString pickerPreset() const override { return QString(); }
    bool pickerSaves() const override { return false; }
    QString pickerFilter() const override;

private:
    void cboVersion_Click(int index);

    bool m_imported = false;
};
