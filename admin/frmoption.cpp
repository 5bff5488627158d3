/*
 * Builds a fixed-size options dialog with one tab holding a single check box for showing tips at
 * start. The constructor reads the box's state from the application's configuration file through
 * TipOption, and the OK handler writes it back before closing; Cancel closes without writing
 * anything.
 */
#include "admin/frmoption.h"

#include "admin/core/tipoption.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/ui/gridlooks.h"
#include "app/ui/okcancelrow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

frmOption::frmOption(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("选项"));

    tabMain = new QTabWidget(this);
    tabMain->setObjectName(QStringLiteral("tabMain"));
    auto* page = new QWidget(tabMain);
    auto* frame = new QGroupBox(QStringLiteral("启动"), page);
    chkTipShow = new QCheckBox(QStringLiteral("启动时显示Tips"), frame);
    chkTipShow->setObjectName(QStringLiteral("chkTipShow"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(chkTipShow);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(frame);
    pageLayout->addStretch();
    tabMain->addTab(page, QStringLiteral("通用"));

    const OkCancelRow buttons = okCancelRow(this, gLang().CMD_OK, gLang().CMD_CANCEL);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabMain, 1);
    layout->addLayout(buttons.layout);
    setFixedSize(360, 240);

    connect(cmdOK, &QPushButton::clicked, this, &frmOption::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    try {
        modCommon::setTabStyle(tabMain);
        // If reading the configuration throws, the box is shown unchecked and the error is
        // reported, so the dialog still opens.
        chkTipShow->setChecked(TipOption::load(gAppInfo().ConfigFileName));
    } catch (const std::exception& e) {
        chkTipShow->setChecked(false);
        modCommon::reportError(QStringLiteral("frmOption.Form_Load()"), e);
    }
}

// Saves the box's state whether or not it was touched; accept() runs only after the write returns,
// so a failed write reports the error and leaves the dialog open with the choice intact.
void frmOption::cmdOK_Click() {
    try {
        TipOption::save(gAppInfo().ConfigFileName, chkTipShow->isChecked());
        accept();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOption.cmdOk_Click()"), e);
    }
}
