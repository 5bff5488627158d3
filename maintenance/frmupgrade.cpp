#include "maintenance/frmupgrade.h"

#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/waitcursor.h"
#include "maintenance/upgradechoice.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

frmUpgrade::ImportRunner& runner() {
    static frmUpgrade::ImportRunner r;
    return r;
}

} // namespace

void frmUpgrade::setImportRunner(ImportRunner r) {
    runner() = std::move(r);
}

frmUpgrade::frmUpgrade(QWidget* parent)
    : DataFileWindow(QStringLiteral("frmUpgrade"), QStringLiteral("数据导入"),
                     QStringLiteral("支持导入3.5~5.5版本的数据库"), QStringLiteral("请选择版本和数据库："),
                     QStringLiteral("导入"), parent) {
    const QString ctx = QStringLiteral("frmUpgrade.Form_Load()");
    try {
        cboVersion = new QComboBox(this);
        cboVersion->setObjectName(QStringLiteral("cboVersion"));
        cboVersion->setEditable(false);
        cboVersion->setMaxVisibleItems(5);
        cboVersion->addItems(upgrade::versionItems());
        cboVersion->setCurrentIndex(0);
        lblTips = new QLabel(upgrade::versionHint(0), this);
        lblTips->setObjectName(QStringLiteral("lblTips"));
        lblTips->setWordWrap(true);
        lblTips->setMinimumHeight(lblTips->fontMetrics().height() * 3);

        // The version list sits beside the frame's label, the hint under the path box.
        auto* frameLayout = qobject_cast<QVBoxLayout*>(lblPath->parentWidget()->layout());
        auto* versionRow = new QHBoxLayout;
        frameLayout->removeWidget(lblPath);
        versionRow->addWidget(lblPath);
        versionRow->addWidget(cboVersion, 1);
        frameLayout->insertLayout(0, versionRow);
        frameLayout->addWidget(lblTips);
        setFixedSize(480, 270);

        setPath(QString());
        txtPath->setEnabled(false);
        connect(cboVersion, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this](int index) { cboVersion_Click(index); });
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void frmUpgrade::showEvent(QShowEvent* e) {
    DataFileWindow::showEvent(e);
    cboVersion->setFocus();
}

QString frmUpgrade::pickerTitle() const {
    return upgrade::pickerTitle(cboVersion->currentText());
}

QString frmUpgrade::pickerFilter() const {
    return upgrade::pickerFilter();
}

void frmUpgrade::cboVersion_Click(int index) {
    setPath(QString());
    lblTips->setText(upgrade::versionHint(index));
    const bool chosen = upgrade::versionAt(index).has_value();
    txtPath->setEnabled(chosen);
    if (chosen) txtPath->setFocus();
}

void frmUpgrade::cmdOK_Click() {
    const QString ctx = QStringLiteral("frmUpgrade.cmdOk_Click()");
    try {
        const upgrade::ChoiceVerdict verdict =
            upgrade::checkChoice(cboVersion->currentIndex(), txtPath->text(), gAppInfo().MainDataFile);
        if (verdict.check != upgrade::ChoiceCheck::Ok) {
            modCommon::msgWarning(verdict.message);
            if (verdict.focusVersion)
                cboVersion->setFocus();
            else
                txtPath->setFocus();
            return;
        }
        if (Msg::question(upgrade::importQuestion(), Msg::Buttons::YesNo) != Msg::Answer::Yes) return;
        upgrade::ImportOutcome outcome;
        {
            WaitCursor wait;
            const ImportRunner& run = runner();
            outcome = (run ? run : ImportRunner(upgrade::runImport))(*upgrade::versionAt(cboVersion->currentIndex()),
                                                                     modCommonDB::gConn(), txtPath->text());
        }
        if (!outcome.ok) {
            // Nothing was changed: the user may choose another file or version.
            modCommon::msgWarning(outcome.message);
            txtPath->setFocus();
            return;
        }
        modCommon::logInfo(ctx, outcome.message);
        m_imported = true;
        modCommon::msgInfo(upgrade::importSucceeded());
        accept();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}
