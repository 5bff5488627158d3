/*
 * The contact dialog: a PaneDialog set up with the picture menu and the photo tab index.
 * showContactDialog hands the host, mode and context to the showItemDialog template.
 */
#include "contacts/frmcontactitem.h"

#include "app/core/errortail.h"
#include "contacts/contactitemtab.h"
#include "contacts/contactnavigator.h"

#include <iterator>

namespace {

// Each entry gives a key and a caption; the "-" entry has no texts.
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
    : PaneDialog(parent, QStringLiteral("frmContactItem"), QStringLiteral("联系人"), kPicMenu, std::size(kPicMenu),
                 kPhotoTab) {
    resize(760, 460);
    // The dialog is centred over the parent's top-level window: its centre minus the dialog's own
    // centre gives the position. Without a parent, the position is left alone.
    if (parent) move(parent->window()->geometry().center() - rect().center());
}

frmContactItem::~frmContactItem() = default;

void showContactDialog(ContactBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context) {
    showItemDialog<frmContactItem>(host, parent, actionMode, context);
}
