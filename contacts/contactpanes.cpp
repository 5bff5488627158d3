/*
 * Runs the contact browse window's panes: it builds the frame with the class tools, the contact
 * item tools and refresh/close, loads the panes in a fixed order, routes tool keys and makes the
 * list follow commits announced through AppEvents.
 */
#include "contacts/contactpanes.h"
#include "app/core/appevents.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/tablechanges.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "app/ui/toolstates.h"
#include "contacts/rptcontactlist.h"

namespace {

// Each entry is key, caption and an empty third field; "-" marks a separator. Both print keys lead
// to printList.
const ToolEntry kItemTools[] = {
    {"miItemNew", "新建", ""},
    {"miItemNewCopy", "类似新建", ""},
    {"miItemModify", "修改", ""},
    {"miItemDelete", "删除", ""},
    {"miItemSelect", "选择", ""},
    {"-", nullptr, nullptr},
    {"miFilePrintPreview", "打印预览", ""},
    {"miFilePrint", "预览/打印", ""},
};

} // namespace

void ContactPanes::setAppEvents(AppEvents* events) {
    keepNotices(events);
    mixItem->setAppEvents(events);
    mixNav->setAppEvents(events);
    // With no events only the item pane and navigator are told; the list then follows no commits
    // made elsewhere.
    if (!events) return;
    // Contacts written anywhere (the picker over an order window, an import): the list follows the
    // rows written and keeps its place; orders written: the pane's trades.
    QObject::connect(events, &AppEvents::tablesChanged, mixList, [list = mixList](const TableChanges& c) {
        try {
            list->followTables(c);
        } catch (const std::exception& e) {
            modCommon::logError(QStringLiteral("ContactPanes.tablesChanged()"), e);
        }
    });
}

void ContactPanes::buildPanes(QWidget* window) {
    buildFrame(window, {classTools::kTools, kItemTools, browseTools::kRefreshClose});
    listFollowsItem();
}

void ContactPanes::loadPanes() {
    loadFrame(gAppStyle().ContactNavWidth, [this] {
        m_abMain->setToolVisible(QStringLiteral("miItemSelect"), false);
        window()->setWindowTitle(QStringLiteral("联系人"));
        modStamp::setClassToolStatus(this, QStringLiteral("New"));
        modStamp::setItemToolStatus(this, QStringLiteral("Disabled"));
        // The navigator's Init sets the list query's column settings before the list pane and the
        // item pane are started.
        mixNav->Init(this);
        mixList->Init(this);
        mixItem->Init(true);
    });
}

void ContactPanes::storeNavWidth() {
    BrowseWindow::storeNavWidth(gAppStyle().ContactNavWidth);
}

void ContactPanes::printList() {
    // An empty list stops here without building a report.
    if (!hasRecordToPrint()) return;
    // The navigator's query runs anew, so the print-out shows what the data file holds now.
    if (auto doc = rptContactList::Init(mixNav->QuerySql())) report::showPreview(doc, window());
}

bool ContactPanes::runContactTool(const QString& key) {
    // Print keys are tested first, then the frame's tools; the empty branch means runFrameTool
    // already ran the key.
    if (key == QLatin1String("miFilePrintPreview") || key == QLatin1String("miFilePrint")) {
        printList();
    } else if (runFrameTool(key)) {
    } else if (key == QLatin1String("miItemNew")) {
        showContactDialog(this, window(), ItemDialog::kModeNew, context("ItemNew()"));
    } else if (key == QLatin1String("miItemNewCopy")) {
        showContactDialog(this, window(), ItemDialog::kModeNewCopy, context("ItemNewCopy()"));
    } else if (key == QLatin1String("miItemModify")) {
        showContactDialog(this, window(), ItemDialog::kModeModify, context("ItemModify()"));
    } else if (key == QLatin1String("miItemDelete")) {
        mixItem->ItemDelete();
    } else {
        // Any key not matched above returns false for the window to handle.
        return false;
    }
    return true;
}
