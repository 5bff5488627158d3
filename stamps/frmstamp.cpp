/*
 * Builds the stamp window's panes, routes its tool bar clicks and stores the navigator column
 * width when the window goes. The print tools build one of two list reports over the navigator's
 * query and show a preview, the exit tool closes the child window, and every other key goes to the
 * shared stamp tools.
 */
#include "stamps/frmstamp.h"

#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "stamps/rptstamplist.h"
#include "stamps/rptstampmylist.h"

#include <QCloseEvent>

frmStamp::frmStamp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmStamp"));
    // The window is deleted once closed, so its destructor follows closeEvent; both store the
    // width, and the destructor alone covers a deletion without a close event.
    setAttribute(Qt::WA_DeleteOnClose);
    buildStampPanes(this, true);
    // Narrower, the class names in the tree all end in "…".
    mixNav->setMinimumWidth(170);
    connect(m_abMain, &ActionBar::toolClick, this, &frmStamp::abMain_ToolClick);
    loadStampPanes(false);
}

frmStamp::~frmStamp() {
    storeNavWidth(gAppStyle().StampNavWidth);
}

void frmStamp::closeEvent(QCloseEvent* e) {
    storeNavWidth(gAppStyle().StampNavWidth);
    forgetNotices();
    e->accept();
}

void frmStamp::abMain_ToolClick(const QString& key) {
    try {
        if (key == QLatin1String("miFilePrintPreview") || key == QLatin1String("miFilePrint") ||
            key == QLatin1String("miFileMyPrint")) {
            // Neither report is built when the list has nothing to print.
            if (!hasRecordToPrint()) return;
            if (key == QLatin1String("miFileMyPrint"))
                report::showPreview(
                    rptStampMyList::Init(QStringLiteral("邮品收藏信息"), mixNav->QuerySql(), mixNav->QuerySqlSum()),
                    this);
            else
                // The list's rows, read or still coming: the print-out takes them as they are.
                report::showPreview(
                    rptStampList::Init(mixNav->QuerySql(), QDate::currentDate(), mixList->tdgList->recordset()), this);
        } else if (key == QLatin1String("miFileExit")) {
            browseWindow::closeChild(this);
        } else {
            runStampTool(key);
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmStamp.abMain_ToolClick()"), e);
    }
}
