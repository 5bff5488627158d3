// The tip of the day: one tip from the tips file per showing, moving on to the next each time,
// and whether the window appears at the next start.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmTip : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(QWidget* parent = nullptr);

    QCheckBox* chkAutoStart = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QLabel* lblTip = nullptr;
    QLabel* lblTipText = nullptr;

    // Shows the stored tip and stores the number of the next one.
    void LoadTip();
    void cmdOK_Click();

    // The rotation on its own: answers the tip stored as [Tips] CurrentTipsNo of the settings
    // file and stores the number of the one after it (back to 1 after the last tip).
    static QString advanceTip(const QString& configFile, const QString& tipsFile);

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool m_done = false;
};
