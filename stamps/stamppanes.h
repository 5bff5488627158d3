// The three stamp panes of a browse window and its tools: the stamp navigator on the left, the
// stamp list above the read-only stamp pane on the right, built, loaded and run the one way the
// stamp window and the stamp picker share.
#pragma once

#include "app/browse/browsewindow.h"
#include "stamps/stampitemtab.h"
#include "stamps/stamplisttab.h"
#include "stamps/stampnavigator.h"

class AppEvents;

class StampPanes : public BrowseWindow<StampNavigator, StampListTab, StampItemTab> {
public:
    // The notices of the run: the list follows other windows' writes, the navigator their class
    // changes and tells of its own.
    void setAppEvents(AppEvents* events);

    // The item tools: the stamp dialog over the window in its three modes, and the delete of the
    // stamp shown (the pane refreshes the list through its change event once the stamp is gone).
    void ItemNew();
    void ItemNewCopy();
    void ItemModify();
    void ItemDelete();

protected:
    // Builds the panes and the tool bar in window: the class tools, the item tools (选择 among
    // them), with printTools the three print tools, then 刷新 and 关闭. A save or delete in the
    // stamp pane refreshes the list.
    void buildStampPanes(QWidget* window, bool printTools);
    // The window's load: 选择 hidden unless selectShown, the caption "邮品管理", the class and item
    // tools off but 新建类别, the panes started and styled, the navigator at the stamp window's
    // width.
    void loadStampPanes(bool selectShown);
    // The frame's tools and the item tools; false for any other key, which the window runs.
    bool runStampTool(const QString& key);
};
