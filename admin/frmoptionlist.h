// The column-settings editor "列表自定义": lays out the columns of one list (place, caption,
// alignments, visibility, width) on a working copy of the group's shared column-settings array;
// Apply and OK write the changed rows and let the open list rebuild its columns.
#pragma once

#include "admin/core/optionlistdata.h"

#include <QDialog>
#include <functional>
#include <memory>

class ActionBar;
class ListGrid;
class QLabel;

class frmOptionList : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionList(QWidget* parent = nullptr);
    ~frmOptionList() override;

    ActionBar* abMain = nullptr;
    QLabel* Label1 = nullptr;
    ListGrid* tdgList = nullptr;

    // Loads the dialog on a group (its number) and the group's shared array, which Apply
    // replaces in place.
    void setGroupId(int groupId, XArrayPtr xCols);
    // Asked after each Apply with the group's number, to rebuild the columns of the open list
    // that shows the group.
    void setListRefresher(std::function<void(int group)> refresher) { m_refresher = std::move(refresher); }

    int groupId() const { return m_groupId; }
    const OptionList::ColumnLayoutEdit* edit() const { return m_edit.get(); }

    // The tool bar's click, by the tool's key.
    void toolClick(const QString& key);
    // "FIRST", "UP", "DOWN" or "LAST", any letter case, on the current row.
    void MoveItem(const QString& direction);
    // Writes the changed settings, copies them into the shared array and refreshes the open list;
    // a failure is shown and leaves everything as it was. A setting another copy of the program
    // changed since it was read is not written over: the standard question offers to load what the
    // file holds (否 keeps what was typed). Answers whether it wrote.
    bool ApplySettings();

private:
    void initColumns();
    void RefreshList();
    void setItemToolStatus(bool editing);
    void setMoveToolStatus();
    void commitPendingEdit();
    // After 是 to the question of a setting another copy changed: the group as the file holds it,
    // in the editor and in the open list; what was typed goes.
    void loadStored();
    void onCellEdited(int row, int column);

    int m_groupId = 0;
    std::unique_ptr<OptionList::ColumnLayoutEdit> m_edit;
    std::function<void(int)> m_refresher;
};
