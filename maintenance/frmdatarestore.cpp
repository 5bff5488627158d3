#include "maintenance/frmdatarestore.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/waitcursor.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>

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
        // A file that would be refused (the data file itself, a missing or foreign file) is
        // refused before the question: nobody confirms a restore that cannot happen. The restore
        // checks again, for the file may change while the question waits.
        {
            WaitCursor wait;
            m_outcome = maintenance::checkBackupFile(source, gAppInfo().MainDataFile, db::currentFormatPassword(),
                                                     &modCommonDB::gConn());
        }
        if (m_outcome.refusal != maintenance::RestoreRefusal::None) {
            modCommon::msgWarning(maintenance::restoreOutcomeText(m_outcome));
            txtPath->setFocus();
            return;
        }
        m_outcome = maintenance::RestoreOutcome();
        if (Msg::question(gLang().Q_RESTORE, Msg::Buttons::YesNoDefaultNo) != Msg::Answer::Yes) return;
        {
            WaitCursor wait;
            m_outcome = maintenance::restoreDataFile(modCommonDB::gConn(), gAppInfo().MainDataFile, source,
                                                     db::currentFormatPassword(), reopenStep());
        }
        const QString text = maintenance::restoreOutcomeText(m_outcome);
        switch (m_outcome.result) {
        case RestoreResult::Restored:
            modCommon::msgInfo(text);
            accept();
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
