#include "contacts/frmcontactitem.h"

#include "app/core/errortail.h"
#include "contacts/contactitemtab.h"
#include "contacts/contactlisttab.h"
#include "contacts/contactnavigator.h"
#include "stamps/frmpictureimport.h"

namespace {

const ToolEntry kPicMenu[] = {
    {"miPicImport", "导入图片", ""},
    {"miPicDelete", "删除图片", ""},
    {"-", nullptr, nullptr},
    {"miPicView", "查看原图", ""},
};

// The pane's photo tab.
constexpr int kPhotoTab = 3;

} // namespace

frmContactItem::frmContactItem(QWidget* parent)
    : ItemDialog(parent, QStringLiteral("frmContactItem"), QStringLiteral("联系人")) {
    mixItem = new ContactItemTab(this);
    setUpPane(mixItem, kPicMenu);
    connect(mixItem, &ContactItemTab::PictureChange, this, &frmContactItem::panePictureChange);
    connect(mixItem, &ContactItemTab::MouseUp, this,
            [this](int button, int, float, float) { paneMouseUp(button); });
    resize(760, 460);
    if (parent) move(parent->window()->geometry().center() - rect().center());
}

frmContactItem::~frmContactItem() = default;

void frmContactItem::Init(ContactBrowseHost* host, ActionMode actionMode) {
    m_host = host;
    mixItem->Init(false);
    setMode(actionMode);
    const QString hostContact = host && host->browseItem() ? host->browseItem()->IDCurr : QString();
    switch (actionMode) {
    case kModeNew:
        mixItem->ActionMode = contactEdit::kModeNew;
        mixItem->setClassCode(host && host->browseNav() ? host->browseNav()->classCode() : QString(), true);
        mixItem->setItem(QString());
        break;
    case kModeNewCopy:
        mixItem->ItemNewCopy(hostContact);
        break;
    case kModeModify:
        mixItem->ItemModify(hostContact);
        break;
    default:
        break;
    }
}

void frmContactItem::paneTool(const QString& key) {
    if (key == QLatin1String("miPicImport")) {
        importPicture();
    } else if (key == QLatin1String("miPicDelete")) {
        mixItem->setImage(QStringLiteral("delete"));
    } else if (key == QLatin1String("miPicView")) {
        mixItem->setCurrTab(kPhotoTab);
    }
}

void frmContactItem::importPicture() {
    frmPictureImport dialog(this);
    dialog.Init([this](const QString& action, const QString& file) { mixItem->setImage(action, file); });
    dialog.exec();
}

bool frmContactItem::savePane() {
    return mixItem->ItemSave();
}

void frmContactItem::reportSaved() {
    if (!m_host) return;
    if (ContactItemTab* hostItem = m_host->browseItem()) hostItem->IDCurr = mixItem->IDCurr;
    if (ListPane* list = m_host->navigatorList()) list->RefreshList(false, ActionMode::Saved);
}

void frmContactItem::newInPane(bool hold) {
    mixItem->ItemNew(hold);
}

void showContactDialog(ContactBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context) {
    showItemDialog<frmContactItem>(host, parent, actionMode, context);
}
