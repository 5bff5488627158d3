// The list pane of a browse window (the stamp, contact and order lists): a tab panel whose first
// tab is the list grid "tdgList" of the rows the navigator's query finds, read once per refresh
// into a client-side recordset the grid reads its cells from. Beside it, the pieces the lists keyed
// by one field share: the caption "查询结果(N)", the row to stand on after a save, and the item pane
// following the current row.
#pragma once

#include "app/browse/browsehost.h"
#include "app/browse/itempanebase.h"
#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/recordid.h"
#include "app/db/recordset.h"
#include "app/ui/listgrid.h"
#include "app/ui/listtdg.h"
#include "app/ui/waitcursor.h"

#include <QString>
#include <QWidget>
#include <QtGlobal>
#include <memory>
#include <type_traits>

class QTabWidget;

namespace resultList {

// "查询结果(N)"; with cut, "查询结果(N（读取未完成）)": the list holds N rows and its reading failed
// before the query's last one.
QString caption(qint32 count, bool cut = false);
// The count as a caption shows it: N, or "N（读取未完成）" for a list cut short.
QString countText(qint32 count, bool cut);

// The row whose field holds key; the first row when key is empty, the field missing or the key
// not listed.
int rowOfKey(const db::Recordset& rows, int field, const QString& key, Qt::CaseSensitivity cs);

// The row whose whole-number field holds id; -1 when no row does (or the field is missing).
int rowOfId(const db::Recordset& rows, int field, qint64 id);

// The key the item pane shows, so that a move onto a row of the same key loads nothing.
struct ShownKey {
    QString key;
    bool valid = false;
};

// Loads the host's item pane with the key at row unless it shows that key already. A row outside
// the rows, a missing field or host loads nothing; a missing item pane throws AppError 91.
template <class Host> void showRowItem(ShownKey& shown, Host* host, const db::Recordset* rows, int field, int row) {
    if (row < 0 || !host || !rows || field < 0 || row >= rows->rowCount()) return;
    const QString key = rows->text(row, field);
    if (shown.valid && key == shown.key) return;
    auto* item = host->browseItem();
    if (!item) throw AppError::objectNotSet();
    const WaitCursor wait;
    shown.key = key;
    shown.valid = true;
    // The contact pane takes the record id the cell holds, the order pane the order number as text.
    if constexpr (std::is_same_v<std::decay_t<decltype(item->IDCurr)>, RecordId>)
        item->setItem(toRecordIdOrNone(key));
    else
        item->setItem(key);
}

} // namespace resultList

class ResultList : public QWidget, public ListPane, protected ListHost {
    Q_OBJECT
public:
    int CurrTab() const;
    void setCurrTab(int tab);

    // The rows of the last refresh and their count.
    qint32 RecordCount() const { return m_count; }
    std::shared_ptr<db::Recordset> rows() const { return m_rows; }
    // The reading of the last refresh failed: its query (the list then holds no rows), or before
    // its last row (the list holds those read).
    bool readFailed() const { return m_queryFailed || (m_rows && m_rows->isCut()); }

    QTabWidget* tabMain = nullptr;
    ListGrid* tdgList = nullptr;

signals:
    void ListDblClick();

protected:
    // The tab panel filling the pane, its first tab the list grid captioned caption. A move to
    // another row of the grid comes to tdgList_RowColChange, a double click is ListDblClick.
    ResultList(QWidget* parent, const QString& caption);
    virtual void tdgList_RowColChange(int row) = 0;
    // The item pane holds no record (its read failed, or the record was gone).
    virtual bool itemPaneEmpty() const = 0;
    // A click, Enter or space on the current row of an emptied pane reads that row again: the grid
    // announces only a move to another row, so once the file was free again the row whose read had
    // failed stayed unread until the user went elsewhere and came back.
    bool eventFilter(QObject* watched, QEvent* e) override;
    // After the list's query ran (reGet: a new one; before: the rows held until then): a new
    // query that failed has left the rows of the choice before, which the list drops, so that it
    // holds no rows, and no current row, of a choice other than the one made. True then.
    bool dropRowsOfFailedQuery(bool reGet, const db::Recordset* before);

    std::shared_ptr<db::Recordset> m_rows;
    bool m_queryFailed = false;
    qint32 m_count = 0;
    // The key shown in the item pane, for the lists that load it only when the key changes.
    resultList::ShownKey m_shown;

private:
    void readCurrentRowAgain();
    // The mouse went down on the current row while the pane was empty.
    bool m_pressOnEmptied = false;
};

// A list pane whose host holds a navigator and an item pane of known kinds; what the reading of
// the rows tells the host (a current record or none) goes on to the item pane.
template <class Nav, class Item> class ResultListOf : public ResultList {
public:
    using Host = BrowseHostOf<Nav, Item>;

    // The item pane came to hold a record or none (its read failed): the item tools follow, and
    // a row whose read failed is read again when it is chosen again.
    void itemShownChange() {
        Item* item = hostItem();
        if (!item) return;
        if (item->IDCurr == decltype(item->IDCurr){}) m_shown.valid = false;
        try {
            setItemTools();
        } catch (const std::exception& e) {
            modCommon::logError(QStringLiteral("ResultList.itemShownChange()"), e);
        }
    }

protected:
    using ResultList::ResultList;

    // The host's item pane; nullptr before Init or when the host has none.
    Item* hostItem() const { return m_host ? m_host->browseItem() : nullptr; }
    // The host's tools as the list and its item pane now stand.
    virtual void setItemTools() = 0;

    // After a refresh read the rows: no rows empty the item pane; with standOnWanted the list
    // stands on the row whose field holds wanted (the first row when none does).
    // wanted is the item pane's own kind of id: a record id or an order number.
    template <class Id>
    void standAfterRefresh(Item* item, bool standOnWanted, int field, const Id& wanted, Qt::CaseSensitivity cs) {
        if (!m_rows || m_rows->rowCount() == 0) {
            // No record: kNoRecord for the panes keyed by record id, "" for the order pane. After
            // a failed query (said already) the pane is emptied without reading the file again.
            if constexpr (std::is_base_of_v<ItemPaneBase, Item>) {
                if (m_queryFailed)
                    item->emptyUnread();
                else
                    item->setItem(decltype(item->IDCurr){});
            } else {
                item->setItem(decltype(item->IDCurr){});
            }
            m_shown.valid = false;
        } else if (standOnWanted) {
            if constexpr (std::is_same_v<Id, RecordId>)
                tdgList->setCurrentRow(resultList::rowOfKey(*m_rows, field, recordIdText(wanted), cs));
            else
                tdgList->setCurrentRow(resultList::rowOfKey(*m_rows, field, wanted, cs));
        }
    }

    Host* m_host = nullptr;

    bool itemPaneEmpty() const override {
        const Item* item = hostItem();
        return item && item->IDCurr == decltype(item->IDCurr){};
    }

private:
    void setItemHasRecord(bool hasRecord) override {
        if (Item* item = hostItem()) item->HasRecord = hasRecord;
    }
    void clearItemIdCurr() override {
        if (Item* item = hostItem()) item->IDCurr = {};
    }
};
