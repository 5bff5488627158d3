#include "maintenance/frmdatarestore.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/datafilekeys.h"
#include "app/db/fileswap.h"
#include "app/db/modcommondb.h"
#include "app/ui/jobwait.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <optional>

namespace {

maintenance::ReopenFn& reopenStep() {
    static maintenance::ReopenFn fn;
    return fn;
}

} // namespace

void frmDataRestore::setReopen(maintenance::ReopenFn reopen) {
    reopenStep() = std::move(reopen);
}

frmDataRestore::frmDataRestore(QWidget* parent)
    : DataFileWindow(QStringLiteral("frmDataRestore"), QStringLiteral("数据恢复"), QStringLiteral("用备份数据进行恢复"),
                     QStringLiteral("请选择备份数据文件："), QStringLiteral("恢复(&R)"), parent) {
    setPath(QString());
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->setText(maintenance::safetyCopiesNote(maintenance::leftoverSafetyCopies(gAppInfo().MainDataFile)));
    lblPath->parentWidget()->layout()->addWidget(lblStatus);
    if (lblStatus->text().isEmpty())
        lblStatus->hide();
    else
        setFixedSize(width(), height() + lblStatus->heightForWidth(width() - 40) + 8);
}

// Backups are written beside the data file, so the picker opens there.
QString frmDataRestore::pickerStart() const {
    return gAppInfo().MainDataFilePath + QLatin1Char('/');
}

void frmDataRestore::cmdOK_Click() {
    using maintenance::RestoreResult;
    const QString ctx = QStringLiteral("frmDataRestore.cmdOk_Click()");
    const QString source = takenPath();
    try {
        // The chosen file is copied beside the data file and the copy checked before the question,
        // beside this window: nobody confirms a restore that cannot happen, and the bytes checked
        // are the very bytes the swap puts in place, checked once.
        const QString dataFile = gAppInfo().MainDataFile;
        const QString password = db::currentFormatPassword();
        const QString candidate = source;
        const bool open = modCommonDB::gConn().isOpen();
        const maintenance::SchemaColumns columns =
            open ? maintenance::schemaColumns(modCommonDB::gConn()) : maintenance::SchemaColumns();
        maintenance::RestoreOutcome staged;
        // From the copy to the swap (or its removal, at 否), the copy waiting beside the data file is
        // this job's, however long the question stays open. Taken beside the window: it may wait
        // for another copy of the program clearing its leftovers.
        std::optional<db::JobClaim> claim;
        if (JobWait::run(this, windowTitle(), [&](db::JobControl& control) {
                claim.emplace(dataFile);
                staged =
                    maintenance::stageBackupFile(candidate, dataFile, password, open ? &columns : nullptr, &control);
            }) == db::LongJob::Outcome::Cancelled) {
            modCommon::msgInfo(QStringLiteral("已取消，数据文件未被改动。"));
            return;
        }
        maintenance::logStatisticsFailure(staged);
        if (staged.result != RestoreResult::Restored) {
            m_outcome = staged;
            modCommon::msgWarning(maintenance::restoreOutcomeText(m_outcome));
            txtPath->setFocus();
            return;
        }
        m_outcome = maintenance::RestoreOutcome();
        if (Msg::question(gLang().Q_RESTORE, Msg::Buttons::YesNoDefaultNo) != Msg::Answer::Yes) {
            maintenance::removeStagedCopy(staged.staged);
            return;
        }
        // The restored file was checked in full as the staged copy, its figures written before: the
        // very file, once in the data file's place, opens without a second check of the same bytes.
        // Any other there (the data file as it was, put back) is checked on opening, beside the
        // window too.
        const db::FileId checked = db::fileIdOf(staged.staged);
        const maintenance::ReopenFn reopen =
            reopenStep() ? reopenStep()
                         : [this, checked](db::Connection& conn, const QString& file, const QString& key) {
                               return JobWait::openChecked(this, conn, file, key, nullptr, checked);
                           };
        m_outcome = maintenance::restoreStaged(
            modCommonDB::gConn(), dataFile, staged.staged, password, reopen, {}, [this](const db::LongJob::Work& swap) {
                return JobWait::run(this, windowTitle(), swap) == db::LongJob::Outcome::Done;
            });
        const QString text = maintenance::restoreOutcomeText(m_outcome);
        switch (m_outcome.result) {
        case RestoreResult::Restored:
            modCommon::msgInfo(text);
            accept();
            return;
        case RestoreResult::Cancelled:
            modCommon::msgInfo(text);
            return;
        case RestoreResult::Refused:
            modCommon::msgWarning(text);
            txtPath->setFocus();
            return;
        case RestoreResult::FailedUnchanged:
        case RestoreResult::FailedSafetyBack:
        case RestoreResult::FailedNoConnection:
            modCommon::logError(ctx, AppError(3704, m_outcome.detail));
            modCommon::msgWarning(text);
            reject();
            return;
        }
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
        reject();
    }
}
