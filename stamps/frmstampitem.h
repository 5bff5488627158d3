// The stamp dialog: one stamp entered, copied or changed in an editable stamp pane, with its
// picture tools and the tick box "新建时沿用当前数据". A stamp browse window (the stamp window or
// the picker) creates one for each use, calls Init with itself and a mode, and shows it modal;
// after each save the dialog makes the saved stamp the host's current one and refreshes the
// host's list.
#pragma once

#include "app/browse/browsehost.h"
#include "app/ui/toolstates.h"

#include <QDialog>

class ActionBar;
class QCheckBox;
class StampItemTab;
class StampNavigator;

// A window that holds the three stamp panes: the stamp window and the stamp picker.
using StampBrowseHost = BrowseHostOf<StampNavigator, StampItemTab>;

class frmStampItem : public QDialog, public ToolHost {
    Q_OBJECT
public:
    // The dialog's modes.
    static constexpr ActionMode kModeNew = ActionMode::New;
    static constexpr ActionMode kModeModify = ActionMode::Modify;
    static constexpr ActionMode kModeSaveNew = ActionMode::SaveNew;
    static constexpr ActionMode kModeNewCopy = ActionMode::NewCopy;

    explicit frmStampItem(QWidget* parent = nullptr);
    ~frmStampItem() override;

    // Keeps the host and the mode and starts the pane: 0 a new stamp in the host navigator's
    // class, 8 a copy of the host's current stamp, 1 a change of it. Errors reach the caller,
    // which then does not show the dialog.
    void Init(StampBrowseHost* host, ActionMode actionMode);

    StampItemTab* mixItem = nullptr;
    QCheckBox* chkHoldData = nullptr;
    ActionMode actionMode() const { return m_mode; }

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
    void closeEvent(QCloseEvent* e) override;

private:
    bool ItemSave();
    void ItemSaveNew();
    void importPicture();
    // The question before the dialog closes unsaved: true when the caller closes it now (No),
    // false when it stays open or a successful save (Yes) has closed it already.
    bool confirmClose();

    ActionBar* m_abMain = nullptr;
    StampBrowseHost* m_host = nullptr;
    ActionMode m_mode = kModeNew;
    bool m_closing = false;
};

// The item commands of a stamp browse window: a new stamp dialog over the host in the mode
// (new, copy or change), shown modal over parent and released when it closes. A failure of its
// set-up is reported under context and no dialog is shown.
void showStampDialog(StampBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context);
