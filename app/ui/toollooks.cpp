#include "app/ui/toollooks.h"

namespace toolLooks {

namespace {

struct Look {
    const char* key;
    const char* icon;
    QKeyCombination shortcut;
    Reach reach;
};

constexpr QKeyCombination kNone = QKeyCombination(Qt::Key_unknown);

// A command keeps its icon in every window and menu (取消 is one command wherever a dialog has
// it, as is help); two different commands never share one.
const Look kLooks[] = {
    // Items of a list.
    {"miItemNew", "document-new", Qt::CTRL | Qt::Key_N, Reach::Window},
    {"miItemNewCopy", "edit-copy", kNone, Reach::None},
    {"miItemSelect", "object-select", QKeyCombination(Qt::Key_Return), Reach::ListRow},
    {"miItemModify", "document-edit", QKeyCombination(Qt::Key_Return), Reach::ListRow},
    {"miItemView", "document-open", QKeyCombination(Qt::Key_Return), Reach::ListRow},
    {"miItemDelete", "edit-delete", QKeyCombination(Qt::Key_Delete), Reach::ListRow},
    {"miItemInsert", "list-add", kNone, Reach::None},
    {"miItemMove", "go-jump", kNone, Reach::None},
    {"miWareDelete", "list-remove", QKeyCombination(Qt::Key_Delete), Reach::ListRow},
    {"miSelect", "emblem-default", kNone, Reach::None},
    // Editing one record.
    {"miItemSave", "document-save", Qt::CTRL | Qt::Key_S, Reach::Window},
    {"miItemSaveNew", "document-save-as", Qt::CTRL | Qt::SHIFT | Qt::Key_S, Reach::Window},
    {"miItemCancel", "edit-undo", kNone, Reach::None},
    {"miOk", "emblem-ok", kNone, Reach::None},
    {"miCancel", "edit-undo", kNone, Reach::None},
    {"miApply", "checkbox-checked", kNone, Reach::None},
    {"miMoveFirst", "go-top", Qt::CTRL | Qt::Key_Home, Reach::Window},
    {"miMoveUp", "go-up", Qt::CTRL | Qt::Key_Up, Reach::Window},
    {"miMoveDown", "go-down", Qt::CTRL | Qt::Key_Down, Reach::Window},
    {"miMoveLast", "go-bottom", Qt::CTRL | Qt::Key_End, Reach::Window},
    // Classes of a navigator.
    {"miClassNew", "folder-new", kNone, Reach::None},
    {"miClassModify", "document-properties", kNone, Reach::None},
    {"miClassMove", "go-next", kNone, Reach::None},
    {"miClassDelete", "user-trash", kNone, Reach::None},
    // Pictures. The keys leave the boxes of a record their editing keys (Del, Ctrl+Del and the
    // rest), so they work wherever the focus is in the dialog.
    {"miPicImport", "insert-image", Qt::CTRL | Qt::Key_I, Reach::Window},
    {"miPicExport", "document-send", kNone, Reach::None},
    {"miPicDelete", "edit-clear", Qt::CTRL | Qt::SHIFT | Qt::Key_Delete, Reach::Window},
    {"miPicView", "zoom-in", QKeyCombination(Qt::Key_F3), Reach::Window},
    // Print-outs, refresh, help, close.
    {"miFilePrintPreview", "document-print-preview", Qt::CTRL | Qt::Key_P, Reach::Window},
    {"miFilePrint", "document-print", kNone, Reach::None},
    {"miFileMyPrint", "emblem-documents", kNone, Reach::None},
    {"miFind", "view-refresh", QKeyCombination(Qt::Key_F5), Reach::Window},
    {"miHelp", "help-browser", QKeyCombination(Qt::Key_F1), Reach::Window},
    {"miHelpContent", "help-browser", QKeyCombination(Qt::Key_F1), Reach::Window},
    // The child-window frame's own close key is the platform's (Ctrl+W here, Ctrl+F4 elsewhere):
    // 关闭 carries Ctrl+F4 itself, so the key it shows works everywhere.
    {"miFileExit", "window-close", Qt::CTRL | Qt::Key_F4, Reach::Window},
    // The main window's windows and pages.
    {"miStamp", "emblem-photos", kNone, Reach::None},
    {"miQuotation", "x-office-spreadsheet", kNone, Reach::None},
    {"miContact", "x-office-address-book", kNone, Reach::None},
    {"miHelpForum", "mail-message-new", kNone, Reach::None},
    {"miStampWebPudong", "web-browser", kNone, Reach::None},
    {"miHelpAbout", "help-about", kNone, Reach::None},
};

const Look* lookOf(const QString& key) {
    for (const Look& look : kLooks)
        if (key == QLatin1String(look.key)) return &look;
    return nullptr;
}

} // namespace

const char* iconName(const QString& key, WindowKind kind) {
    // In the main window 退出 ends the program rather than closing one window.
    if (kind == WindowKind::Main && key == QLatin1String("miFileExit")) return "application-exit";
    const Look* look = lookOf(key);
    return look ? look->icon : nullptr;
}

ToolKey toolKey(const QString& key, WindowKind kind) {
    const Look* look = lookOf(key);
    if (!look || look->reach == Reach::None) return {};
    if (key == QLatin1String("miFileExit") && kind != WindowKind::Child) return {};
    // The main window's keys would collide with those of its child windows, which sit in the same
    // top-level window; it keeps only its help.
    if (kind == WindowKind::Main && key != QLatin1String("miHelpContent")) return {};
    return {QKeySequence(look->shortcut), look->reach};
}

QList<const char*> listRowKeys() {
    QList<const char*> keys;
    for (const Look& look : kLooks)
        if (look.reach == Reach::ListRow) keys.append(look.key);
    return keys;
}

bool isItemTool(const QString& key) {
    // 删除明细 acts on the current line of an order's lines grid.
    if (key == QLatin1String("miSelect") || key == QLatin1String("miWareDelete")) return true;
    if (!key.startsWith(QLatin1String("miItem"))) return false;
    // Saving and cancelling belong to the record being edited, not to a row of the list.
    return key != QLatin1String("miItemSave") && key != QLatin1String("miItemSaveNew") &&
           key != QLatin1String("miItemCancel");
}

QString keyText(const QKeySequence& key) {
    // Qt names the main Enter key "Return"; the key cap says Enter.
    if (key == QKeySequence(Qt::Key_Return)) return QStringLiteral("Enter");
    return key.toString(QKeySequence::PortableText);
}

} // namespace toolLooks
