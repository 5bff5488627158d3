#include "stamps/frmstampitem.h"

#include "app/core/errortail.h"
#include "app/db/moduser.h"
#include "app/ui/actionbar.h"
#include "app/ui/frmpictureimport.h"
#include "stamps/stampitemtab.h"
#include "stamps/stampnavigator.h"

#include <iterator>

namespace {

const ToolEntry kPicMenu[] = {
    {"miPicImport", "导入图片", ""}, {"miPicExport", "导出图片", ""}, {"miPicDelete", "删除图片", ""},
    {"-", nullptr, nullptr},         {"miPicView", "查看原图", ""},
};

} // namespace

frmStampItem::frmStampItem(QWidget* parent)
    : PaneDialog(parent, QStringLiteral("frmStampItem"), QStringLiteral("邮品"), kPicMenu, std::size(kPicMenu)) {
    resize(780, 580);
}

frmStampItem::~frmStampItem() = default;

void frmStampItem::initPane() {
    mixItem->SetStyle();
}

void frmStampItem::paneReady() {
    abMain()->setToolVisible(QStringLiteral("miPicExport"), modUser::isAdminUser());
}

void frmStampItem::paneTool(const QString& key) {
    if (key == QLatin1String("miPicImport")) {
        importPicture();
    } else if (key == QLatin1String("miPicDelete")) {
        mixItem->setImage(QStringLiteral("delete"), QString());
    } else if (key == QLatin1String("miPicView")) {
        mixItem->setCurrTab(1);
    } else if (key == QLatin1String("miPicExport")) {
        mixItem->ImageExport();
    }
}

void frmStampItem::importPicture() {
    frmPictureImport dialog(this);
    dialog.Init([this](const QString& action, const QString& file) { mixItem->setImage(action, file); });
    dialog.exec();
}

void showStampDialog(StampBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context) {
    showItemDialog<frmStampItem>(host, parent, actionMode, context);
}
