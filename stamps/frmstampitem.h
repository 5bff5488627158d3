// The stamp dialog: one stamp entered, copied or changed in an editable stamp pane, with its
// picture tools and the tick box "新建时沿用当前数据". A stamp browse window (the stamp window or
// the picker) creates one for each use, calls Init with itself and a mode, and shows it modal;
// after each save the dialog makes the saved stamp the host's current one and refreshes the
// host's list.
#pragma once

#include "app/browse/itemdialog.h"

class StampItemTab;
class StampNavigator;

// A window that holds the three stamp panes: the stamp window and the stamp picker.
using StampBrowseHost = BrowseHostOf<StampNavigator, StampItemTab>;

class frmStampItem : public ItemDialog {
    Q_OBJECT
public:
    explicit frmStampItem(QWidget* parent = nullptr);
    ~frmStampItem() override;

    // Keeps the host and the mode and starts the pane: 0 a new stamp in the host navigator's
    // class, 8 a copy of the host's current stamp, 1 a change of it. Errors reach the caller,
    // which then does not show the dialog.
    void Init(StampBrowseHost* host, ActionMode actionMode);

    StampItemTab* mixItem = nullptr;

protected:
    bool savePane() override;
    void reportSaved() override;
    void newInPane(bool hold) override;
    void paneTool(const QString& key) override;

private:
    void importPicture();

    StampBrowseHost* m_host = nullptr;
};

// The item commands of a stamp browse window: a new stamp dialog over the host in the mode
// (new, copy or change), shown modal over parent and released when it closes. A failure of its
// set-up is reported under context and no dialog is shown.
void showStampDialog(StampBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context);
