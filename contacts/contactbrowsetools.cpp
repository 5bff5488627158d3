/*
 * Supplies the tools shared by the contact browse windows: the tool band's entries and the
 * dispatch of a tool key to printing, list refresh, the class tools, the contact dialog or delete.
 * run tries the keys in a fixed order and answers whether it ran one, so the window handles
 * whatever remains.
 */
#include "contacts/contactbrowsetools.h"

#include "app/browse/classtools.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "app/ui/tooltable.h"
#include "contacts/contactitemtab.h"
#include "contacts/contactnavigator.h"
#include "contacts/rptcontactlist.h"

#include <QWidget>

namespace contactTools {

namespace {

// Entries appear in band order; each "-" entry with null texts stands for a separator.
const ToolEntry kTools[] = {
    {"miClassNew", "新建类别", ""},
    {"miClassModify", "更改类名", ""},
    {"miClassMove", "移动类别", ""},
    {"miClassDelete", "删除类别", ""},
    {"-", nullptr, nullptr},
    {"miItemNew", "新建", ""},
    {"miItemNewCopy", "类似新建", ""},
    {"miItemModify", "修改", ""},
    {"miItemDelete", "删除", ""},
    {"miItemSelect", "选择", ""},
    {"-", nullptr, nullptr},
    {"miFilePrintPreview", "打印预览", ""},
    {"miFilePrint", "预览/打印", ""},
    {"-", nullptr, nullptr},
    {"miFind", "刷新", ""},
    {"-", nullptr, nullptr},
    {"miFileExit", "关闭", ""},
};

} // namespace

void addTools(ActionBar* bar) {
    // The band must exist before addToolTable fills it by the same name.
    bar->addToolBar(QStringLiteral("barMain"));
    addToolTable(bar, QStringLiteral("barMain"), kTools);
}

void printList(ContactBrowseHost* host, QWidget* parent) {
    // An empty list warns instead of building a report with no rows.
    if (!host->browseItem()->HasRecord) {
        modCommon::msgWarning(gLang().ERR_NO_RECORD_TO_PRINT);
        return;
    }
    // The navigator's query runs anew, so the print-out shows what the data file holds now.
    if (auto doc = rptContactList::Init(host->browseNav()->QuerySql())) report::showPreview(doc, parent);
}

bool run(ContactBrowseHost* host, QWidget* window, const QString& key) {
    ContactNavigator* nav = host->browseNav();
    const QString name = window->objectName();
    // Both print keys open the same preview, from which printing is done.
    if (key == QLatin1String("miFilePrintPreview") || key == QLatin1String("miFilePrint")) {
        printList(host, window);
    } else if (key == QLatin1String("miFind")) {
        // Re-runs the navigator list in view mode.
        host->navigatorList()->RefreshList(true, ActionMode::View);
    } else if (classTools::run(nav, key)) {
    } else if (key == QLatin1String("miItemNew")) {
        // Reaching here means classTools::run declined the key; class tools are tried first, so an
        // item key is only matched after them. The error context is the window's object name plus
        // the action.
        showContactDialog(host, window, ItemDialog::kModeNew, name + QStringLiteral(".ItemNew()"));
    } else if (key == QLatin1String("miItemNewCopy")) {
        showContactDialog(host, window, ItemDialog::kModeNewCopy, name + QStringLiteral(".ItemNewCopy()"));
    } else if (key == QLatin1String("miItemModify")) {
        showContactDialog(host, window, ItemDialog::kModeModify, name + QStringLiteral(".ItemModify()"));
    } else if (key == QLatin1String("miItemDelete")) {
        host->browseItem()->ItemDelete();
    } else {
        // Keys such as miItemSelect and miFileExit fall through here for the window to run.
        return false;
    }
    return true;
}

} // namespace contactTools
