#include "maintenance/frmupgrade.h"

#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/longjob.h"
#include "app/db/modcommondb.h"
#include "app/db/querystatistics.h"
#include "app/ui/jobwait.h"
#include "maintenance/core/upgradechoice.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

frmUpgrade::ImportRunner& runner() {
    static frmUpgrade::ImportRunner r;
    return r;
}

// On the import's thread: the step as the window shows it, and whether the import goes on. The
// import asks no more once its commit has begun, so a stop asked at that moment is not promised.
bool tellStep(db::JobControl& control, const upgrade::ImportStep& step) {
    if (!step.cancellable) {
        if (control.state().cancellable)
            control.enterFinalStep(step.name + QStringLiteral("…（正在写入数据文件，已无法取消，请稍候）"));
    } else {
        control.setStep(step.rows > 0 ? QStringLiteral("%1…（%2 行）").arg(step.name).arg(step.rows)
                                      : step.name + QStringLiteral("…"));
    }
    control.setProgress(step.index + (step.finished ? 1 : 0), step.count);
    return !control.stopWanted();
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
        // Styles that open the list as a menu ignore the row count; the plain list keeps it.
        cboVersion->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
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

        lblStep = new QLabel(this);
        lblStep->setObjectName(QStringLiteral("lblStep"));
        pbImport = new QProgressBar(this);
        pbImport->setObjectName(QStringLiteral("pbImport"));
        pbImport->setTextVisible(true);
        pbImport->setFormat(QStringLiteral("%v/%m"));
        frameLayout->addWidget(lblStep);
        frameLayout->addWidget(pbImport);
        // The bar keeps its place while hidden, so the window does not jump when an import starts.
        for (QWidget* w : {static_cast<QWidget*>(lblStep), static_cast<QWidget*>(pbImport)}) {
            QSizePolicy keep = w->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            w->setSizePolicy(keep);
            w->hide();
        }
        setFixedSize(480, 330);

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
    // The path typed stays: a wrong version is corrected without typing the path again.
    lblTips->setText(upgrade::versionHint(index));
    const bool chosen = upgrade::versionAt(index).has_value();
    txtPath->setEnabled(chosen);
    if (chosen) txtPath->setFocus();
}

void frmUpgrade::cmdOK_Click() {
    const QString ctx = QStringLiteral("frmUpgrade.cmdOk_Click()");
    try {
        const QString oldFile = takenPath();
        const upgrade::ChoiceVerdict verdict =
            upgrade::checkChoice(cboVersion->currentIndex(), oldFile, gAppInfo().MainDataFile);
        if (verdict.check != upgrade::ChoiceCheck::Ok) {
            modCommon::msgWarning(verdict.message);
            if (verdict.focusVersion)
                cboVersion->setFocus();
            else
                txtPath->setFocus();
            return;
        }
        if (Msg::question(upgrade::importQuestion(), Msg::Buttons::YesNoDefaultNo) != Msg::Answer::Yes) return;
        upgrade::ImportOutcome outcome;
        {
            setImporting(true);
            struct Done {
                frmUpgrade* w;
                ~Done() { w->setImporting(false); }
            } done{this};
            outcome = runBeside(*upgrade::versionAt(cboVersion->currentIndex()), oldFile);
        }
        if (outcome.cancelled) {
            modCommon::msgInfo(outcome.message);
            return;
        }
        if (!outcome.ok) {
            // Nothing was changed: the user may choose another file or version.
            modCommon::msgWarning(outcome.message);
            txtPath->setFocus();
            return;
        }
        modCommon::logInfo(ctx, outcome.message);
        m_imported = true;
        modCommon::msgInfo(upgrade::importSucceeded(outcome.message));
        accept();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

upgrade::ImportOutcome frmUpgrade::runBeside(upgrade::OldVersion version, const QString& path) {
    // The import runs beside this window, which answers throughout (Cancel above all) however long
    // one statement of it takes, on a connection of its own: the shared one stays with this
    // thread, unused meanwhile (the window is modal and the menu closed every other window first).
    // What the import writes is told to no window: the shell reloads everything after it.
    // The refresh of the planner's figures is ended first: its worker's writes would keep the
    // import waiting on a busy file, and its end would take figures into use meanwhile.
    modCommonDB::stopQueryStatisticsRefresh();
    const ImportRunner run = runner() ? runner() : ImportRunner(upgrade::runImport);
    const QString dataFile = gAppInfo().MainDataFile;
    const QString password = db::currentFormatPassword();
    upgrade::ImportOutcome outcome;
    const db::LongJob::Outcome ended = JobWait::runShown(
        this,
        [&](db::JobControl& control) {
            // Its waits for another's write and its long statements end on 取消, as every job's do.
            db::Connection conn;
            db::openForJob(conn, dataFile, password, control, modCommonDB::kSharedBusyWaitMs);
            const db::EngineWatch watch(conn, control);
            outcome = run(version, conn, path,
                          [&control](const upgrade::ImportStep& step) { return tellStep(control, step); });
        },
        [this](db::JobControl& job) { showJob(job); });
    m_job = nullptr;
    // Stopped before the import began (its connection not yet open): nothing was written.
    if (ended == db::LongJob::Outcome::Cancelled)
        return {false, true, QStringLiteral("导入已取消，当前数据未作任何改动。")};
    // The import refreshed the planner's figures on its own connection; this one reads them anew.
    if (outcome.ok) {
        try {
            db::reloadQueryStatistics(modCommonDB::gConn());
        } catch (const std::exception& e) {
            modCommon::logError(QStringLiteral("frmUpgrade.runBeside()"), e);
        }
    }
    return outcome;
}

void frmUpgrade::setImporting(bool on) {
    m_importing = on;
    m_cancelRequested = false;
    m_committing = false;
    cboVersion->setEnabled(!on);
    txtPath->setEnabled(!on && upgrade::versionAt(cboVersion->currentIndex()).has_value());
    cmdOK->setEnabled(!on);
    cmdCancel->setEnabled(true);
    lblStep->setVisible(on);
    pbImport->setVisible(on);
    if (on) {
        lblStep->setText(QString());
        pbImport->setRange(0, 1);
        pbImport->setValue(0);
        cmdCancel->setFocus();
    }
}

void frmUpgrade::showJob(db::JobControl& job) {
    m_job = &job;
    const db::JobControl::State s = job.state();
    if (s.total > 0) {
        pbImport->setRange(0, int(s.total));
        pbImport->setValue(int(s.done));
    }
    if (!s.cancellable) {
        // From here the import completes whatever is asked: Cancel would promise what it cannot do.
        m_committing = true;
        cmdCancel->setEnabled(false);
    }
    if ((!s.cancellable || !m_cancelRequested) && !s.step.isEmpty() && lblStep->text() != s.step)
        lblStep->setText(s.step);
}

void frmUpgrade::reject() {
    if (m_importing) {
        if (!m_cancelRequested && !m_committing) {
            // Refused once the commit has begun; the next refresh then says so.
            if (m_job && !m_job->requestCancel()) return;
            m_cancelRequested = true;
            lblStep->setText(QStringLiteral("正在取消，已写入的数据将全部撤销…"));
            cmdCancel->setEnabled(false);
        }
        return;
    }
    DataFileWindow::reject();
}
