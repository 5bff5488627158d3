#include "maintenance/frmdatabackup.h"

#include "app/core/apperror.h"
#include "app/core/boxtext.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/jobwait.h"
#include "maintenance/core/databackup.h"

#include <QFileInfo>
#include <QLineEdit>

frmDataBackup::frmDataBackup(QWidget* parent)
    : DataFileWindow(QStringLiteral("frmDataBackup"), QStringLiteral("数据备份"), QStringLiteral("备份当前的数据"),
                     QStringLiteral("请输入备份文件名："), QStringLiteral("备份(&S)"), parent) {
    setPath(maintenance::defaultBackupFileName(gAppInfo().MainDataFilePath));
}

QString frmDataBackup::pickerTitle() const {
    return QStringLiteral("请选择备份的目标文件");
}

QString frmDataBackup::pickerPreset() const {
    // Built anew each time, so a window left open past midnight proposes the new day.
    return maintenance::defaultBackupFileName(gAppInfo().MainDataFilePath);
}

void frmDataBackup::cmdOK_Click() {
    const QString ctx = QStringLiteral("frmDataBackup.cmdOk_Click()");
    const QString target = takenPath();
    try {
        const QString dataFile = gAppInfo().MainDataFile;
        if (target.isEmpty()) {
            modCommon::msgWarning(QStringLiteral("请输入备份文件名！"));
            txtPath->setFocus();
            return;
        }
        // A folder, or a folder that is not there, is said before anything is written, with the
        // path: the write's own failure would reach the user in the engine's words.
        if (const QString problem = boxText::pathWriteProblem(target); !problem.isEmpty()) {
            modCommon::msgWarning(problem);
            txtPath->setFocus();
            return;
        }
        if (maintenance::isSameFile(target, dataFile)) {
            modCommon::msgWarning(QStringLiteral("备份文件不能是当前的数据文件本身，请另选文件名。"));
            txtPath->setFocus();
            return;
        }
        if (QFileInfo(target).isFile() &&
            Msg::question(target + gLang().Q_REPLACE_FILE, Msg::Buttons::YesNoDefaultNo) != Msg::Answer::Yes)
            return;
        db::Connection& conn = modCommonDB::gConn();
        if (!conn.isOpen()) throw AppError(3704, QStringLiteral("The data file is not open."));
        // The copy is made on connections of its own beside this window, which goes on answering.
        const QString password = db::currentFormatPassword();
        if (JobWait::run(this, windowTitle(), [=](db::JobControl& control) {
                maintenance::backupDataFile(control, dataFile, target, password);
            }) == db::LongJob::Outcome::Cancelled) {
            modCommon::msgInfo(QStringLiteral("备份已取消，数据文件和已有的备份都没有改动。"));
            return;
        }
        modCommon::msgInfo(gLang().BACKUP_OK);
        accept();
    } catch (const maintenance::DamagedDataFileError& e) {
        modCommon::logError(ctx, e);
        modCommon::msgWarning(modCommonDB::damagedDataFileRefusalText(
            QStringLiteral("没有备份，数据文件和已有的备份都没有改动"), gAppInfo().MainDataFile, e.damage(),
            QStringLiteral("请用“数据恢复”从损坏之前的备份恢复数据文件。")));
        reject();
    } catch (const std::exception& e) {
        // Nothing under the backup's name has changed; the error window says why, and the window
        // closes as after any other run that got past its checks.
        modCommon::reportError(ctx, e, maintenance::backupFailureExplanation(e, target));
        reject();
    }
}
