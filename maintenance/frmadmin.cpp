#include "maintenance/frmadmin.h"

#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/datafilekeys.h"
#include "app/db/datareset.h"
#include "app/db/modcommondb.h"
#include "app/db/moduser.h"
#include "app/ui/jobwait.h"
#include "app/ui/waitcursor.h"
#include "maintenance/core/admincommands.h"

#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

frmAdmin::frmAdmin(Host host, QWidget* parent) : QDialog(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("frmAdmin"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(QStringLiteral("系统管理"));

    auto* ceMain = new QVBoxLayout(this);
    ceMain->setContentsMargins(16, 16, 16, 16);
    ceMain->setSpacing(10);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setAutoDefault(false);
        ceMain->addWidget(b, 1);
        return b;
    };
    cmdInitData = button("cmdInitData", "初始化全部数据");
    cmdInitOrder = button("cmdInitOrder", "初始化(删除)单据");
    cmdUpdateQuotation = button("cmdUpdateQuotation", "复制老行情");
    cmdExportPic = button("cmdExportPic", "Export Pic");
    setFixedSize(260, 260);
    // Three of the four buttons destroy data: the window opens with the focus on itself, so an
    // Enter pressed to get past it presses nothing; Tab reaches the buttons from the top.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();

    connect(cmdInitData, &QPushButton::clicked, this, &frmAdmin::cmdInitData_Click);
    connect(cmdInitOrder, &QPushButton::clicked, this, &frmAdmin::cmdInitOrder_Click);
    connect(cmdUpdateQuotation, &QPushButton::clicked, this, &frmAdmin::cmdUpdateQuotation_Click);
    connect(cmdExportPic, &QPushButton::clicked, this, &frmAdmin::cmdExportPic_Click);
}

QString frmAdmin::programFolder() {
    // The data folder is "data" under the program folder.
    return QFileInfo(gAppInfo().MainDataFilePath).absolutePath();
}

void frmAdmin::cmdInitData_Click() {
    try {
        if (Msg::question(QStringLiteral("确认初始化全部数据吗？"), Msg::Buttons::YesNoDefaultNo) != Msg::Answer::Yes)
            return;
        // The open windows show data that is about to go.
        if (m_host.closeChildWindows && !m_host.closeChildWindows()) return;
        bool done = false;
        // One transaction on a connection of its own beside this window; 取消 or a failure rolls
        // it back, and a failure is shown once it is rolled back.
        try {
            done = runJob([dataFile = gAppInfo().MainDataFile, password = db::currentFormatPassword()](
                              db::JobControl& control) { maintenance::resetAllData(control, dataFile, password); });
        } catch (const std::exception& e) {
            modCommon::reportError(QStringLiteral("modCommonDB.initData()"), e);
        }
        if (done && m_host.reloadData) {
            WaitCursor wait;
            m_host.reloadData();
        }
        if (!done) return;
        modCommon::msgInfo(QStringLiteral("初始化成功!"));
        // The logged-in user went with the reset: the main window returns to the login.
        if (!modUser::checkUserIdExist(gAppInfo().UserId)) reject();
    } catch (const std::exception& e) {
        modCommon::showErrorOnly(e);
    }
}

void frmAdmin::cmdInitOrder_Click() {
    try {
        if (Msg::question(QStringLiteral("确认初始化(删除)单据吗？"), Msg::Buttons::YesNoDefaultNo) != Msg::Answer::Yes)
            return;
        if (!runJob([dataFile = gAppInfo().MainDataFile, password = db::currentFormatPassword()](
                        db::JobControl& control) { maintenance::clearAllOrders(control, dataFile, password); }))
            return;
        if (m_host.dataWritten) {
            // The orders and their lines alone: the windows that show neither read nothing again.
            TableChanges written;
            written.addAllRows(QStringLiteral("tOrderWare"));
            written.addAllRows(QStringLiteral("tOrder"));
            WaitCursor wait;
            m_host.dataWritten(written);
        }
        modCommon::msgInfo(QStringLiteral("单据初始化成功!"));
    } catch (const std::exception& e) {
        modCommon::showErrorOnly(e);
    }
}

bool frmAdmin::runJob(const db::LongJob::Work& work) {
    // The planner's figures are written by a worker of their own, which would keep the job's
    // write waiting.
    modCommonDB::stopQueryStatisticsRefresh();
    if (JobWait::run(this, windowTitle(), work) == db::LongJob::Outcome::Done) return true;
    modCommon::msgInfo(QStringLiteral("已取消，数据没有改动。"));
    return false;
}

void frmAdmin::cmdUpdateQuotation_Click() {
    try {
        if (Msg::question(QStringLiteral("确认将第%1套行情的价格复制到第%2套行情吗？")
                              .arg(maintenance::kOldPriceSourceSet)
                              .arg(maintenance::kOldPriceTargetSet),
                          Msg::Buttons::YesNoDefaultNo) != Msg::Answer::Yes)
            return;
        // Written through the shared connection, whose commit the open windows hear of.
        const int changed = maintenance::copyOldPrices(modCommonDB::gConn());
        modCommon::msgInfo(QStringLiteral("操作成功!\r\n共复制了 %1 条行情。").arg(changed));
    } catch (const std::exception& e) {
        modCommon::showErrorOnly(e);
    }
}

void frmAdmin::cmdExportPic_Click() {
    try {
        maintenance::PictureExport result;
        {
            WaitCursor wait;
            result = maintenance::exportPictures(modCommonDB::gConn(), programFolder());
        }
        if (result.failures.isEmpty()) {
            modCommon::msgInfo(result.written > 0 ? QStringLiteral("导出成功!")
                                                  : QStringLiteral("没有可导出的图片：没有邮票带有图片。"));
            return;
        }
        // The first lines are enough to find the cause; the rest are counted.
        const QStringList shown = result.failures.mid(0, 10);
        QString text = QStringLiteral("已导出 %1 张图片，以下 %2 张未能导出：\r\n")
                           .arg(result.written)
                           .arg(result.failures.size()) +
                       shown.join(QStringLiteral("\r\n"));
        if (result.failures.size() > shown.size()) text += QStringLiteral("\r\n……");
        modCommon::msgWarning(text);
    } catch (const std::exception& e) {
        modCommon::showErrorOnly(e);
    }
}
