/*
 * Builds the shared frame of record dialogs: an action bar, and for panes a picture menu, around a
 * pane or editor. Tool clicks go to save, save-and-new, cancel, or the subclass's paneTool.
 * Closing is guarded by an unsaved-changes question. A save commits open grid editors, then calls
 * the subclass's savePane and reportSaved, and closes unless in save-and-new mode; m_closing marks
 * a dialog already leaving, so later close checks pass without asking. Helpers also build list
 * dialogs' clients and dispatch their tool keys to optional steps.
 */
#include "app/browse/itemdialog.h"

#include "app/browse/itempanebase.h"
#include "app/core/errortail.h"
#include "app/ui/actionbar.h"
#include "app/ui/closequestion.h"
#include "app/ui/frmpictureimport.h"
#include "app/ui/listgrid.h"
#include "app/ui/telvonpicturebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

const QString kCloseQuestion = QStringLiteral("您还未保存当前记录。确认保存吗？");

const ToolEntry kBarTools[] = {
    {"miItemSave", "保存", ""},      {"miItemSaveNew", "保存并新建", ""}, {"-", nullptr, nullptr},
    {"miPicImport", "导入图片", ""}, {"miPicDelete", "删除图片", ""},     {"miPicView", "欣赏原图", ""},
    {"-", nullptr, nullptr},         {"miItemCancel", "取消", ""},
};

const ToolEntry kEditorTools[] = {
    {"miItemSave", "保存", ""},
    {"miItemSaveNew", "保存并新建", ""},
    {"-", nullptr, nullptr},
    {"miItemCancel", "取消", ""},
};

} // namespace

ItemDialog::ItemDialog(QWidget* parent, const QString& objectName, const QString& caption)
    : QDialog(parent), m_caption(caption) {
    setObjectName(objectName);
    setWindowTitle(caption);
    // Removes the context-help button from the dialog's title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

ItemDialog::~ItemDialog() = default;

void ItemDialog::setUpPane(QWidget* pane, const ToolEntry* picMenu, std::size_t count) {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ceMain"));
    auto* layout = new QVBoxLayout(m_client);
    layout->setContentsMargins(6, 6, 6, 6);
    // Reparented into the client so the layout below can hold it above the tick box.
    pane->setParent(m_client);
    chkHoldData = new QCheckBox(QStringLiteral("新建时沿用当前数据"), m_client);
    chkHoldData->setObjectName(QStringLiteral("chkHoldData"));
    layout->addWidget(pane, 1);
    layout->addWidget(chkHoldData);

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kBarTools);
    m_abMain->addPopup(QStringLiteral("mnuPic"));
    addToolTable(m_abMain, QStringLiteral("mnuPic"), picMenu, count);
    m_abMain->installInto(this, m_client);
    connect(m_abMain, &ActionBar::toolClick, this, &ItemDialog::abMain_ToolClick);
    // The pane's picture boxes carry the picture menu: each is a Tab stop that opens it by keys.
    for (TelvonPictureBox* box : pane->findChildren<TelvonPictureBox*>())
        box->setMenuByKeys(true);
}

void ItemDialog::setUpEditor(QWidget* client) {
    m_client = client;
    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"), QStringLiteral("工具栏"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kEditorTools);
    m_abMain->installInto(this, m_client);
    connect(m_abMain, &ActionBar::toolClick, this, &ItemDialog::abMain_ToolClick);
}

// New and copy modes use chkHoldData, which setUpPane creates, so it must exist before this is
// called.
void ItemDialog::setMode(ActionMode mode) {
    m_mode = mode;
    switch (mode) {
    case kModeNew:
    case kModeNewCopy:
        setWindowTitle(m_caption + QStringLiteral(" - 新建"));
        // A copy starts with the box ticked, so 保存并新建 carries the copied values into the next
        // record.
        chkHoldData->setChecked(mode == kModeNewCopy);
        chkHoldData->setEnabled(true);
        break;
    case kModeModify:
        setWindowTitle(m_caption + QStringLiteral(" - 修改"));
        m_abMain->setToolEnabled(QStringLiteral("miItemSaveNew"), false);
        chkHoldData->setEnabled(false);
        break;
    default:
        break;
    }
}

void ItemDialog::paneMouseUp(int button) {
    // Only button 2, the right click, opens the picture menu.
    if (button != 2) return;
    // By the Menu key or Shift+F10 the menu opens on the picture box, not where the mouse is.
    auto* box = qobject_cast<TelvonPictureBox*>(QApplication::focusWidget());
    const bool byKey = box && box->menuByKey();
    m_abMain->popup(QStringLiteral("mnuPic"), byKey ? box->mapToGlobal(box->rect().center()) : QCursor::pos());
}

void ItemDialog::panePictureChange(const QString& status) {
    modStamp::setPicToolStatus(this, status);
}

void ItemDialog::pictureTool(ItemPaneBase* pane, const QString& key, int pictureTab) {
    if (key == QLatin1String("miPicImport")) {
        frmPictureImport dialog(this);
        // The import dialog is modal and local, so the captured pane outlives every callback.
        dialog.Init([pane](const QString& action, const QString& file) { pane->setImage(action, file); });
        dialog.exec();
    } else if (key == QLatin1String("miPicDelete")) {
        pane->setImage(QStringLiteral("delete"));
    } else if (key == QLatin1String("miPicView")) {
        pane->setCurrTab(pictureTab);
        // The keys go with the page shown: to its picture, whose menu the Menu key opens, else to
        // the tab bar, from where Ctrl+PageUp leads back.
        QWidget* page = pane->tabMain->currentWidget();
        // A page that cannot take Tab focus would swallow the keys, so focus falls back to the tab
        // bar.
        if (page && (page->focusPolicy() & Qt::TabFocus))
            page->setFocus(Qt::ShortcutFocusReason);
        else
            pane->tabMain->tabBar()->setFocus(Qt::ShortcutFocusReason);
    }
}

QString ItemDialog::context(const char* procedure) const {
    // For example "frmStampItem" and "ItemSave()" give "frmStampItem.ItemSave()".
    return objectName() + QLatin1Char('.') + QLatin1String(procedure);
}

void ItemDialog::abMain_ToolClick(const QString& key) {
    try {
        if (key == QLatin1String("miItemSave")) {
            ItemSave();
        } else if (key == QLatin1String("miItemSaveNew")) {
            ItemSaveNew();
        } else if (key == QLatin1String("miItemCancel")) {
            // Cancel discards without asking: QDialog::reject bypasses the override, and m_closing
            // makes any later close check pass.
            m_closing = true;
            QDialog::reject();
        } else {
            paneTool(key);
        }
    } catch (const std::exception& e) {
        // Only logged here; the save paths report their own errors to the user.
        modCommon::logError(context("abMain_ToolClick()"), e);
    }
}

void ItemDialog::commitOpenEditors() {
    // A tool takes no focus: a cell editor still open in one of the pane's grids has not handed
    // its text over yet.
    for (ListGrid* grid : findChildren<ListGrid*>())
        grid->commitOpenEditor();
}

bool ItemDialog::ItemSave() {
    try {
        // Must come before savePane, or the text still in a cell editor would be missing from the
        // save.
        commitOpenEditors();
        if (!savePane()) return false;
        reportSaved();
        // In save-and-new mode the dialog stays open for the next record.
        if (m_mode != kModeSaveNew) {
            m_closing = true;
            QDialog::accept();
        }
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemSave()"), e);
        return false;
    }
}

bool ItemDialog::ItemSaveNew() {
    bool saved = false;
    try {
        // Set so ItemSave keeps the dialog open; reset to New afterwards whether the save
        // succeeded, failed or threw, so a later plain save closes again.
        m_mode = kModeSaveNew;
        saved = ItemSave();
        // The pane is reset only after a successful save, so a failed save leaves the typing in
        // place.
        if (saved) newInPane(chkHoldData->isChecked());
    } catch (const std::exception& e) {
        modCommon::reportError(context("ItemSaveNew()"), e);
    }
    m_mode = kModeNew;
    return saved;
}

bool ItemDialog::confirmClose() {
    // Already closing by save or cancel: no question is asked.
    if (m_closing) return true;
    if (!hasChanges()) {
        m_closing = true;
        return true;
    }
    try {
        // A successful save has closed the dialog already.
        if (!askSaveBeforeClose(kCloseQuestion, [this] { return !ItemSave() && closesAfterFailedSave(); }))
            return false;
        m_closing = true;
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(context("Form_QueryUnload()"), e);
        return false;
    }
}

void ItemDialog::reject() {
    if (confirmClose()) QDialog::reject();
}

void ItemDialog::closeEvent(QCloseEvent* e) {
    // After Yes, a successful save makes confirmClose return false but has set m_closing through
    // ItemSave, so the event is still accepted.
    if (confirmClose() || m_closing)
        e->accept();
    else
        e->ignore();
}

ListDialogClient addListDialogClient(QDialog* dialog, ActionBar* bar, const QString& holdCaption) {
    // The client and its children are owned by the dialog through Qt parenting.
    auto* client = new QWidget(dialog);
    ListDialogClient made;
    made.list = new ListGrid(client);
    made.list->setObjectName(QStringLiteral("tdgList"));
    made.holdData = new QCheckBox(holdCaption, client);
    made.holdData->setObjectName(QStringLiteral("chkHoldData"));
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(made.list, 1);
    layout->addWidget(made.holdData);
    bar->installInto(dialog, client);
    // Attached so the list's keys reach the bar's tools.
    bar->attachList(made.list);
    return made;
}

void listDialogToolClick(QDialog* dialog, const QString& key, const ListDialogTools& tools) {
    // Both miSelect and miItemSelect map to the same selection step.
    const std::pair<const char*, const std::function<void()>*> steps[] = {
        {"miItemNew", &tools.itemNew},       {"miItemInsert", &tools.itemInsert}, {"miItemMove", &tools.itemMove},
        {"miItemModify", &tools.itemModify}, {"miItemDelete", &tools.itemDelete}, {"miSelect", &tools.itemSelect},
        {"miItemSelect", &tools.itemSelect},
    };
    for (const auto& [toolKey, step] : steps) {
        if (key != QLatin1String(toolKey)) continue;
        // An empty step does nothing, and the return also keeps the key from reaching the
        // miFileExit check.
        if (*step) (*step)();
        return;
    }
    // close() goes through closeEvent, so a dialog that overrides it can still refuse.
    if (key == QLatin1String("miFileExit")) dialog->close();
}
