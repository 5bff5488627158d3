// The frame of an item dialog: one record entered, copied or changed, with the tools 保存,
// 保存并新建 and 取消 (and the picture tools of a record with a picture), a tick box "新建时沿用当前
// 数据…", and the question before an unsaved close. The stamp and contact dialogs are this frame
// around their own pane; the quotation-set and reference-row editors around a few boxes.
//
// The frame runs the flow; the save, the next new record, the report back to the window that
// opened the dialog and the picture tools are the dialog's own.
#pragma once

#include "app/browse/browsehost.h"
#include "app/core/errortail.h"
#include "app/core/recordid.h"
#include "app/ui/toolstates.h"
#include "app/ui/tooltable.h"

#include <QDialog>
#include <cstddef>
#include <functional>

class ActionBar;
class ItemPaneBase;
class ListGrid;
class QCheckBox;

class ItemDialog : public QDialog, public ToolHost {
    Q_OBJECT
public:
    // The dialog's modes.
    static constexpr ActionMode kModeNew = ActionMode::New;
    static constexpr ActionMode kModeModify = ActionMode::Modify;
    static constexpr ActionMode kModeSaveNew = ActionMode::SaveNew;
    static constexpr ActionMode kModeNewCopy = ActionMode::NewCopy;

    ~ItemDialog() override;

    QCheckBox* chkHoldData = nullptr;
    ActionMode actionMode() const { return m_mode; }

    // 保存: true when stored (the dialog then closes, except after 保存并新建).
    bool ItemSave();
    // 保存并新建: stores, then the next new record in the same dialog; true when stored.
    bool ItemSaveNew();

    // The tool bar's and the picture menu's click, by the tool's key.
    void abMain_ToolClick(const QString& key);

    // ToolHost (the picture tools).
    ActionBar* abMain() override { return m_abMain; }
    QString navClassCode() override { return QString(); }
    bool navIsClassNode() override { return false; }
    bool itemHasRecord() override { return true; }

    // Esc asks as the close box does.
    void reject() override;

protected:
    // caption: the record's word ("邮品", "联系人"); the dialog's title until a mode is set.
    ItemDialog(QWidget* parent, const QString& objectName, const QString& caption);

    // Puts the pane above the tick box and builds the tool bar and the picture menu (its tools
    // from picMenu).
    void setUpPane(QWidget* pane, const ToolEntry* picMenu, std::size_t count);
    template <std::size_t N> void setUpPane(QWidget* pane, const ToolEntry (&picMenu)[N]) {
        setUpPane(pane, picMenu, N);
    }
    // A dialog without pictures: the tool bar "工具栏" (保存, 保存并新建, 取消) above client, which
    // holds the boxes and the tick box chkHoldData.
    void setUpEditor(QWidget* client);
    // The frame's part of a mode: the caption, the tick box, save-and-new. New and copy start
    // with a caption "… - 新建" (a copy with the box ticked), a change with "… - 修改", the box
    // and save-and-new off.
    void setMode(ActionMode mode);
    // The mode alone, for a dialog with captions of its own.
    void setActionMode(ActionMode mode) { m_mode = mode; }
    // The pane's events the frame answers: its picture status switches the picture tools; a
    // right click on a picture opens the picture menu.
    void paneMouseUp(int button);
    void panePictureChange(const QString& status);
    // The picture tools of a pane: 导入图片 through the picture-import dialog, 删除图片, and
    // 查看原图 on the pane's big-picture tab.
    void pictureTool(ItemPaneBase* pane, const QString& key, int pictureTab);

    // The pane validates and writes; false keeps the dialog open.
    virtual bool savePane() = 0;
    // After a save: the host window takes the saved record as its current one.
    virtual void reportSaved() = 0;
    // Save-and-new: the next record in the same dialog, from the values just saved when hold.
    virtual void newInPane(bool hold) = 0;
    // A tool the frame does not run itself (the picture tools).
    virtual void paneTool(const QString&) {}
    // Something was typed that a close would lose: the close question is asked only then.
    virtual bool hasChanges() const { return true; }
    // Yes to the close question saved nothing: true when the dialog closes all the same.
    virtual bool closesAfterFailedSave() const { return false; }
    // The context the dialog's errors are reported under: "frmStampItem".
    QString context(const char* procedure) const;

    void closeEvent(QCloseEvent* e) override;

private:
    void commitOpenEditors();
    // The question before the dialog closes unsaved: true when the caller closes it now (No),
    // false when it stays open or a successful save (Yes) has closed it already.
    bool confirmClose();

    QString m_caption;
    ActionBar* m_abMain = nullptr;
    QWidget* m_client = nullptr;
    ActionMode m_mode = kModeNew;
    bool m_closing = false;
};

// An item dialog around a Pane of a browse window whose navigator is a Navigator: the stamp and
// contact dialogs. The pane does the loading, checking and writing; after each save the host
// window takes the saved record as its current one and refreshes its list.
template <class Navigator, class Pane> class PaneDialog : public ItemDialog {
public:
    using Host = BrowseHostOf<Navigator, Pane>;

    // Keeps the host and the mode and starts the pane: 0 a new record in the host navigator's
    // class, 8 a copy of the host's current record, 1 a change of it. Errors reach the caller,
    // which then does not show the dialog; so does false, for a record to copy or change that
    // could not be read or is gone (said already): no form opens on nothing.
    bool Init(Host* host, ActionMode actionMode) {
        m_host = host;
        mixItem->Init(false);
        if (host && host->browseItem()) mixItem->setAppEvents(host->browseItem()->appEvents());
        initPane();
        setMode(actionMode);
        const RecordId hostRecord = host && host->browseItem() ? host->browseItem()->IDCurr : kNoRecord;
        switch (actionMode) {
        case kModeNew:
            mixItem->ActionMode = ActionMode::New;
            mixItem->setClassCode(host && host->browseNav() ? host->browseNav()->classCode() : QString(), true);
            mixItem->setItem(kNoRecord);
            break;
        case kModeNewCopy:
            if (!mixItem->ItemNewCopy(hostRecord)) return false;
            break;
        case kModeModify:
            if (!mixItem->ItemModify(hostRecord)) return false;
            break;
        default:
            break;
        }
        paneReady();
        // The first keystrokes go into the record's first box, not nowhere.
        mixItem->focusFirstField();
        return true;
    }

    Pane* mixItem = nullptr;

protected:
    // pictureTab: the pane's tab with the big picture.
    PaneDialog(QWidget* parent, const QString& objectName, const QString& caption, const ToolEntry* picMenu,
               std::size_t count, int pictureTab)
        : ItemDialog(parent, objectName, caption), m_pictureTab(pictureTab) {
        mixItem = new Pane(this);
        mixItem->setObjectName(QStringLiteral("mixItem"));
        setUpPane(mixItem, picMenu, count);
        QObject::connect(mixItem, &Pane::PictureChange, this, [this](const QString& s) { panePictureChange(s); });
        QObject::connect(mixItem, &Pane::MouseUp, this, [this](int button, int, float, float) { paneMouseUp(button); });
    }

    // The dialog's own steps before and after the pane is started.
    virtual void initPane() {}
    virtual void paneReady() {}

    bool savePane() override { return mixItem->ItemSave(); }
    void reportSaved() override {
        if (!m_host) return;
        if (Pane* hostItem = m_host->browseItem()) hostItem->IDCurr = mixItem->IDCurr;
        if (ListPane* list = m_host->navigatorList()) list->RefreshList(false, ActionMode::Saved);
    }
    void newInPane(bool hold) override { mixItem->ItemNew(hold); }
    void paneTool(const QString& key) override { pictureTool(mixItem, key, m_pictureTab); }

private:
    Host* m_host = nullptr;
    int m_pictureTab;
};

// An item command of a browse window: a new Dialog over the host in the mode (new, copy or
// change), shown modal over parent and released when it closes. A failure of its set-up is
// reported under context and no dialog is shown; nor is one on a record it could not read.
template <class Dialog, class Host>
void showItemDialog(Host* host, QWidget* parent, ActionMode actionMode, const QString& context) {
    try {
        Dialog dialog(parent);
        if (!dialog.Init(host, actionMode)) return;
        dialog.exec();
    } catch (const std::exception& e) {
        modCommon::reportError(context, e);
    }
}

// The client of a list dialog whose rows an item dialog edits (the quotation sets, a reference
// list): the list "tdgList" above the tick box "chkHoldData" (its caption holdCaption), under
// bar's bands, the list's keys going to the bar.
struct ListDialogClient {
    ListGrid* list = nullptr;
    QCheckBox* holdData = nullptr;
};
ListDialogClient addListDialogClient(QDialog* dialog, ActionBar* bar, const QString& holdCaption);

// The steps behind a list dialog's tools; a tool without a step does nothing.
struct ListDialogTools {
    std::function<void()> itemNew, itemInsert, itemMove, itemModify, itemDelete, itemSelect;
};
// A tool click of a list dialog: runs the step of the tool key names; miFileExit closes dialog.
void listDialogToolClick(QDialog* dialog, const QString& key, const ListDialogTools& tools);
