// The options dialog "选项": whether the tip window opens at start.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTabWidget;

class frmOption : public QDialog {
    Q_OBJECT
public:
    explicit frmOption(QWidget* parent = nullptr);

    QTabWidget* tabMain = nullptr;
    QCheckBox* chkTipShow = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Writes the option when it changed, then closes.
    void cmdOK_Click();
};
