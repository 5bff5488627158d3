#include "maintenance/frmupgrade.h"

#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"
#include "app/db/modcommondb.h"
#include "maintenance/core/upgradechoice.h"

#include <QComboBox>
#include <QCursor>
#include <QEventLoop>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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
            // The busy pointer, not the hourglass: Cancel stays clickable.
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
            setImporting(true);
            struct Done {
                frmUpgrade* w;
                ~Done() {
                    w->setImporting(false);
                    QGuiApplication::restoreOverrideCursor();
                }
            } done{this};
            outcome = runOffThread(*upgrade::versionAt(cboVersion->currentIndex()), modCommonDB::gConn(), oldFile);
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

upgrade::ImportOutcome frmUpgrade::runOffThread(upgrade::OldVersion version, db::Connection& conn,
                                                const QString& path) {
    // The import runs on a thread of its own, so that this window answers throughout (Cancel
    // above all) however long one statement of it takes. The data file's connection is handed
    // over whole: while the import runs, nothing on this thread uses it (the window is modal and
    // the menu closed every other window first), and it comes back once the thread has ended.
    // What the import writes is told to no window: the shell reloads everything after it.
    struct Shared {
        std::mutex mutex;
        std::optional<upgrade::ImportStep> latest; // told by the import, not yet shown
        upgrade::ImportOutcome outcome;
        std::exception_ptr failure;
    };
    auto shared = std::make_shared<Shared>();
    m_cancelFlag.store(false);
    QEventLoop loop;
    const auto showLatest = [this, shared] {
        std::optional<upgrade::ImportStep> step;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            step.swap(shared->latest);
        }
        if (step) showStep(*step);
    };
    const upgrade::ImportListener listener = [this, shared, showLatest](const upgrade::ImportStep& step) {
        bool post = false;
        {
            // Steps told faster than the window shows them are shown by their latest only.
            std::lock_guard<std::mutex> lock(shared->mutex);
            post = !shared->latest;
            shared->latest = step;
        }
        if (post) QMetaObject::invokeMethod(this, showLatest, Qt::QueuedConnection);
        return !m_cancelFlag.load();
    };
    // Nor does the main window's watch of the figures' refresh, which takes them into use on the
    // shared connection once the refresh ends: the refresh is ended first (its worker's writes
    // would also keep the import waiting on a busy file).
    modCommonDB::stopQueryStatisticsRefresh();
    const ImportRunner run = runner() ? runner() : ImportRunner(upgrade::runImport);
    db::QuietWrites quiet(conn);
    std::thread worker([&] {
        try {
            shared->outcome = run(version, conn, path, listener);
        } catch (...) {
            shared->failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // A step told last, after the window last turned.
    showLatest();
    if (shared->failure) std::rethrow_exception(shared->failure);
    return shared->outcome;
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

bool frmUpgrade::showStep(const upgrade::ImportStep& step) {
    pbImport->setRange(0, step.count);
    pbImport->setValue(step.index + (step.finished ? 1 : 0));
    if (!step.cancellable) {
        // From here the import completes whatever is asked: Cancel would promise what it cannot do.
        m_committing = true;
        cmdCancel->setEnabled(false);
        lblStep->setText(step.name + QStringLiteral("…（正在写入数据文件，已无法取消，请稍候）"));
    } else if (!m_cancelRequested) {
        lblStep->setText(step.rows > 0 ? QStringLiteral("%1…（%2 行）").arg(step.name).arg(step.rows)
                                       : step.name + QStringLiteral("…"));
    }
    return !m_cancelRequested;
}

void frmUpgrade::reject() {
    if (m_importing) {
        if (!m_cancelRequested && !m_committing) {
            m_cancelRequested = true;
            m_cancelFlag.store(true);
            lblStep->setText(QStringLiteral("正在取消，已写入的数据将全部撤销…"));
            cmdCancel->setEnabled(false);
        }
        return;
    }
    DataFileWindow::reject();
}
