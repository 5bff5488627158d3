#include "stamps/frmstampitem.h"

#include "app/ui/actionbar.h"
#include "app/core/errortail.h"
#include "app/db/moduser.h"
#include "stamps/frmpictureimport.h"
#include "stamps/stampitemtab.h"
#include "stamps/stamplisttab.h"
#include "stamps/stampnavigator.h"

namespace {

const ToolEntry kPicMenu[] = {
    {"miPicImport", "导入图片", ""}, {"miPicExport", "导出图片", ""}, {"miPicDelete", "删除图片", ""},
    {"-", nullptr, nullptr},         {"miPicView", "查看原图", ""},
};

} // namespace

frmStampItem::frmStampItem(QWidget* parent)
    : ItemDialog(parent, QStringLiteral("frmStampItem"), QStringLiteral("邮品")) {
    mixItem = new StampItemTab(this);
    mixItem->setObjectName(QStringLiteral("mixItem"));
    setUpPane(mixItem, kPicMenu);
    connect(mixItem, &StampItemTab::PictureChange, this, &frmStampItem::panePictureChange);
    connect(mixItem, &StampItemTab::MouseUp, this, [this](int button, int, float, float) { paneMouseUp(button); });
    resize(780, 580);
}

frmStampItem::~frmStampItem() = default;

void frmStampItem::Init(StampBrowseHost* host, ActionMode actionMode) {
    m_host = host;
    mixItem->Init(false);
    mixItem->SetStyle();
    setMode(actionMode);
    const QString hostStamp = host && host->browseItem() ? host->browseItem()->IDCurr : QString();
    switch (actionMode) {
    case kModeNew:
        mixItem->ActionMode = stampEdit::kModeNew;
        mixItem->setClassCode(host && host->browseNav() ? host->browseNav()->classCode() : QString(), true);
        mixItem->setItem(QString());
        break;
    case kModeNewCopy:
        mixItem->ItemNewCopy(hostStamp);
        break;
    case kModeModify:
        mixItem->ItemModify(hostStamp);
        break;
    default:
        break;
    }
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

bool frmStampItem::savePane() {
    return mixItem->ItemSave();
}

void frmStampItem::reportSaved() {
    if (!m_host) return;
    if (StampItemTab* hostItem = m_host->browseItem()) hostItem->IDCurr = mixItem->IDCurr;
    if (ListPane* list = m_host->navigatorList()) list->RefreshList(false, ActionMode::Saved);
}

void frmStampItem::newInPane(bool hold) {
    mixItem->ItemNew(hold);
}

void showStampDialog(StampBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context) {
    showItemDialog<frmStampItem>(host, parent, actionMode, context);
}
