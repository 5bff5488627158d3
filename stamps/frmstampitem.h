// The stamp dialog: one stamp entered, copied or changed in an editable stamp pane, with its
// picture tools and the tick box "新建时沿用当前数据". A stamp browse window (the stamp window or
// the picker) creates one for each use, calls Init with itself and a mode, and shows it modal;
// after each save the dialog makes the saved stamp the host's current one and refreshes the
// host's list. Closing it other than by 取消 or a save asks whether to save, whether or not anything
// was changed; a save of what was loaded writes nothing.
#pragma once

#include "app/browse/itemdialog.h"

class StampItemTab;
class StampNavigator;

// A window that holds the three stamp panes: the stamp window and the stamp picker.
using StampBrowseHost = BrowseHostOf<StampNavigator, StampItemTab>;

class frmStampItem : public PaneDialog<StampNavigator, StampItemTab> {
    Q_OBJECT
public:
    explicit frmStampItem(QWidget* parent = nullptr);
    ~frmStampItem() override;

protected:
    void initPane() override;
    void paneReady() override;
    void paneTool(const QString& key) override;
};

// The item commands of a stamp browse window: a new stamp dialog over the host in the mode
// (new, copy or change), shown modal over parent and released when it closes. A failure of its
// set-up is reported under context and no dialog is shown.
void showStampDialog(StampBrowseHost* host, QWidget* parent, ActionMode actionMode, const QString& context);
