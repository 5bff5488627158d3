/*
 * Sets up the stamp dialog on the shared pane dialog with its picture menu and big-picture tab,
 * and handles picture export itself, showing that tool only to admin users.
 */
#include "stamps/frmstampitem.h"

#include "app/core/errortail.h"
#include "app/db/moduser.h"
#include "app/ui/actionbar.h"
#include "stamps/stampitemtab.h"
#include "stamps/stampnavigator.h"

#include <iterator>

namespace {

const ToolEntry kPicMenu[] = {
    {"miPicImport", "导入图片", ""}, {"miPicExport", "导出图片", ""}, {"miPicDelete", "删除图片", ""},
    {"-", nullptr, nullptr},         {"miPicView", "查看原图", ""},
};

// The pane's big-picture tab.
constexpr int kPictureTab = 1;

} // namespace

frmStampItem::frmStampItem(QWidget* parent)
    : PaneDialog(parent, QStringLiteral("frmStampItem"), QStringLiteral("邮品"), kPicMenu, std::size(kPicMenu),
                 kPictureTab) {
    resize(780, 580);
}

frmStampItem::~frmStampItem() = default;

void frmStampItem::initPane() {
    mixItem->SetStyle();
}

void frmStampItem::paneReady() {
    // Only export depends on the user; the other picture tools keep the visibility the base dialog
    // gives them.
    abMain()->setToolVisible(QStringLiteral("miPicExport"), modUser::isAdminUser());
}

void frmStampItem::paneTool(const QString& key) {
    // Every key except export, import, delete and view included, goes on to the base dialog.
    if (key == QLatin1String("miPicExport"))
        mixItem->ImageExport();
    else
        PaneDialog::paneTool(key);
}

void showStampDialog(StampBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context) {
    showItemDialog<frmStampItem>(host, parent, actionMode, context);
}
