/*
 * Builds, loads and runs the three stamp panes of a browse window: the navigator, the list and the
 * read-only stamp pane. They are driven in the same way for every window that uses them.
 * buildStampPanes sets up the tool bar, loadStampPanes starts each pane inside the frame's load,
 * and runStampTool sends tool keys to the frame first and then to the item commands.
 */
#include "stamps/stamppanes.h"

#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/ui/actionbar.h"
#include "app/ui/toolstates.h"
#include "stamps/frmstampitem.h"

namespace {

// Each entry holds a tool key and two texts; these keys are the ones runStampTool tests.
const ToolEntry kItemTools[] = {
    {"miItemNew", "新建", ""},    {"miItemNewCopy", "类似新建", "类似创建"}, {"miItemModify", "修改", ""},
    {"miItemDelete", "删除", ""}, {"miItemSelect", "选择", "选择当前邮品"},
};

const ToolEntry kPrintTools[] = {
    {"-", nullptr, nullptr},
    {"miFilePrintPreview", "打印预览", "打印预览"},
    {"miFilePrint", "邮品资料", "打印/预览邮品资料信息"},
    {"miFileMyPrint", "收藏信息", "打印/预览收藏信息"},
};

} // namespace

// The print tools, when wanted, go between the item tools and the refresh and close tools.
void StampPanes::buildStampPanes(QWidget* window, bool printTools) {
    if (printTools)
        buildFrame(window, {classTools::kTools, kItemTools, kPrintTools, browseTools::kRefreshClose});
    else
        buildFrame(window, {classTools::kTools, kItemTools, browseTools::kRefreshClose});
    listFollowsItem();
}

void StampPanes::loadStampPanes(bool selectShown) {
    loadFrame(gAppStyle().StampNavWidth, [this, selectShown] {
        // Only the select tool depends on the flag; the other item tools stay in the bar.
        if (!selectShown) m_abMain->setToolVisible(QStringLiteral("miItemSelect"), false);
        window()->setWindowTitle(QStringLiteral("邮品管理"));
        modStamp::setClassToolStatus(this, QStringLiteral("New"));
        modStamp::setItemToolStatus(this, QStringLiteral("Disabled"));
        // The navigator gets the stamp function code, which it passes to its query's Init.
        mixNav->Init(this, StampQuery::kFunctionStamp);
        mixList->Init(this);
        mixItem->Init(true);
    });
}

void StampPanes::setAppEvents(AppEvents* events) {
    keepNotices(events);
    mixItem->setAppEvents(events);
    mixNav->setAppEvents(events);
    mixList->followStamps(events);
}

void StampPanes::ItemNew() {
    showStampDialog(this, window(), frmStampItem::kModeNew, context("ItemNew()"));
}

void StampPanes::ItemNewCopy() {
    showStampDialog(this, window(), frmStampItem::kModeNewCopy, context("ItemNewCopy()"));
}

void StampPanes::ItemModify() {
    showStampDialog(this, window(), frmStampItem::kModeModify, context("ItemModify()"));
}

void StampPanes::ItemDelete() {
    try {
        mixItem->ItemDelete();
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemDelete()"), e);
    }
}

bool StampPanes::runStampTool(const QString& key) {
    // The empty branch means the frame already handled the key; it still returns true.
    if (runFrameTool(key)) {
    } else if (key == QLatin1String("miItemNew")) {
        ItemNew();
    } else if (key == QLatin1String("miItemNewCopy")) {
        ItemNewCopy();
    } else if (key == QLatin1String("miItemModify")) {
        ItemModify();
    } else if (key == QLatin1String("miItemDelete")) {
        ItemDelete();
    } else {
        return false;
    }
    return true;
}
