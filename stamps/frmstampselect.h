// The stamp picker "邮品管理": the stamp window's three panes in a modal window, with its class and
// item tools, so stamps and classes can be entered, changed and deleted while picking. In pick
// mode the tool "选择" or a double click on the list takes the current stamp and closes the
// picker; the caller reads the pick from picked() and decides where it goes.
//
// The navigator column takes the width the stamp window left; the picker never stores it.
#pragma once

#include "stamps/frmstampitem.h"
#include "stamps/stamplisttab.h"

#include <QDialog>
#include <optional>

class ActionBar;
class AppEvents;
class QSplitter;
class StampItemTab;

// The stamp a pick hands back.
struct StampPick {
    RecordId stampId = kNoRecord;
    QString stampCode;
    QString stampName;
    QString unitName;
};

class frmStampSelect : public QDialog, public StampBrowseHost {
    Q_OBJECT
public:
    explicit frmStampSelect(QWidget* parent = nullptr);
    ~frmStampSelect() override;

    // isSelect: the pick tool shows and picks; otherwise the picker is a plain stamp browser.
    void Init(bool isSelect);
    // The picked stamp; nothing until a pick, and nothing when the picker closed without one.
    std::optional<StampPick> picked() const { return m_pick; }

    // A picker over parent in pick mode, shown modal; the stamp picked, or nothing.
    static std::optional<StampPick> pickStamp(QWidget* parent, AppEvents* events = nullptr);

    // The notices of the run: the list follows other windows' writes, the navigator their class
    // changes and tells of its own.
    void setAppEvents(AppEvents* events);

    StampNavigator* mixNav = nullptr;
    StampListTab* mixList = nullptr;
    StampItemTab* mixItem = nullptr;
    QSplitter* ceMain = nullptr;

    void SetStyle();
    // The tool bar's click, by the tool's key.
    void abMain_ToolClick(const QString& key);
    // Takes the current stamp and closes; does nothing outside pick mode or without a stamp.
    void ItemSelect();

    // BrowseHostOf
    ActionBar* abMain() override { return m_abMain; }
    StampNavigator* browseNav() override { return mixNav; }
    StampItemTab* browseItem() override { return mixItem; }
    ListPane* navigatorList() override { return mixList; }

    // The size the picker closes with is the size it opens with next time.
    void done(int result) override;

private:
    void Form_Load();

    ActionBar* m_abMain = nullptr;
    bool m_isSelect = false;
    std::optional<StampPick> m_pick;
};
