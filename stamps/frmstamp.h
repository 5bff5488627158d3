// The stamp window "邮品管理": a child window of the main window with the stamp navigator on the
// left, the stamp list above and the read-only stamp pane below on the right, and a tool bar of
// class, item, print, refresh and close tools. The main window opens it at most once.
#pragma once

#include "stamps/stamplisttab.h"

#include <QWidget>

class ActionBar;
class AppEvents;
class QSplitter;
class StampItemTab;

class frmStamp : public QWidget, public BrowseHostOf<StampNavigator, StampItemTab> {
    Q_OBJECT
public:
    explicit frmStamp(QWidget* parent = nullptr);
    ~frmStamp() override;

    // The notices of the run: the list follows other windows' writes, the navigator their class
    // changes and tells of its own.
    void setAppEvents(AppEvents* events);

    StampNavigator* mixNav = nullptr;
    StampListTab* mixList = nullptr;
    StampItemTab* mixItem = nullptr;
    QSplitter* ceMain = nullptr;

    // The navigator's, the list's and the item pane's looks, in this order; also called by the
    // appearance editor while the window is open.
    void SetStyle();

    void ItemNew();
    void ItemNewCopy();
    void ItemModify();
    void ItemDelete();

    // The tool bar's click, by the tool's key.
    void abMain_ToolClick(const QString& key);

    // BrowseHostOf
    ActionBar* abMain() override { return m_abMain; }
    StampNavigator* browseNav() override { return mixNav; }
    StampItemTab* browseItem() override { return mixItem; }
    ListPane* navigatorList() override { return mixList; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();

    ActionBar* m_abMain = nullptr;
    bool m_unloaded = false;
};
