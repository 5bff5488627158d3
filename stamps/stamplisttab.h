// The stamp list pane: the stamps the navigator's current choice finds, with one line of totals
// on a second tab. It runs the navigator's queries, writes the row count and the market value of
// the holdings into its tab caption, colours held and not-held rows and implausible prices and
// counts, loads the host's item pane with the current row's stamp and sets the host's tools.
//
// The list is read once per refresh into a client-side recordset; the grid reads its cells and the
// stylers read their fields straight from it by row, so drawing never moves the current row and
// nothing is kept per row. A long list shows its first screen at once and reads the rest on the
// event loop; the count and totals of the caption are added up from the rows as they arrive, so
// the file is read once. Only where the rows are not the whole answer (a list without the count
// and price columns, or one whose reading failed) does the statistics query count them. A new
// refresh drops a list still reading.
#pragma once

#include "app/browse/resultlist.h"
#include "app/ui/listfollow.h"
#include "app/ui/toolstates.h"
#include "stamps/core/holdingstotals.h"
#include "stamps/stampnavigator.h"

class AppEvents;
class StampItemTab;
class TableChanges;

class StampListTab : public ResultListOf<StampNavigator, StampItemTab> {
    Q_OBJECT
public:
    explicit StampListTab(QWidget* parent = nullptr);
    ~StampListTab() override;

    // Once, from the host's load, after the navigator's Init. Errors reach the host.
    // The host: a window with the stamp navigator and item pane (the stamp window, the picker).
    void Init(Host* frm);
    // reGet true lists the navigator's choice anew. A save or a delete of this window's own
    // (reGet false, ActionMode::Saved or Deleted; the item pane's IDCurr holds the stamp saved, or
    // the one deleted) reaches the list as a write made elsewhere does: through the rows it touched,
    // the list not read again, standing on the saved stamp when it is listed (at the same scroll)
    // and otherwise, and after a delete, on its first row.
    void RefreshList(bool blnReGet, ActionMode mode) override;
    // Follows what the run writes: the touched stamps are judged again by the list's own query
    // (read again in place, leaving, coming), a change of every stamp lists anew; either way the
    // current stamp and the scroll position stay. The stamp pane shows its stamp again when it was
    // touched, and its trades when orders or contacts were written.
    void followStamps(AppEvents* events);
    void followTables(const TableChanges& changes);
    // Stamps a write is known to have touched (its notice not heard) followed as above without
    // reading the list again; answers whether any listed row changed.
    bool followWrittenStamps(const QList<qint64>& stampIds);
    // The statistics query: totals and the row count of the current choice.
    void getStat();
    void RefreshColumnHeader();
    void SetStyle();

    // The state of the last refresh. RecordCount() is that of the whole answer (the rows read so
    // far while they are still arriving, or when the statistics query failed).
    // True while the list is still reading rows or its totals have yet to be counted.
    bool isLoading() const;
    double MarketValue() const { return m_marketValue; }
    XArrayPtr statArray() const { return m_stat; }

    // What the grid's stylers give a row and a cell of the list (row of the recordset, grid
    // column); false when they leave it as the grid draws it.
    bool rowStyle(int row, CellStyle& style) const;
    bool cellStyle(int row, int column, CellStyle& style) const;

    ListGrid* tdgStat = nullptr;

private:
    void tdgList_RowColChange(int row) override;
    void setItemTools() override;
    // The caption's market value when the list has none of its own to show.
    static inline const QString kValueNotComputed = QStringLiteral("未能计算");
    static inline const QString kValueCounting = QStringLiteral("计算中");
    // The own save or delete followed as RefreshList says; false when the list has no rows of its
    // own to follow them in (none read yet, the last query failed), which are then listed anew.
    bool followOwnWrite(ActionMode mode);
    // What the one follow of a write is told of this list.
    void setUpFollow();
    // Around the rows of stamps followed: the listed rows of the stamps taken out of the totals
    // before (false: the list has no rows of its own to follow them in), and put back in after as
    // they are listed now, the caption and the item tools then following.
    bool takeOutOfTotals(const QList<qint64>& stampIds);
    void putBackIntoTotals(const listFollow::Outcome& outcome);
    RecordId stampAt(int row) const;
    // The rows listing these stamps, in list order; the row of one stamp, -1 when it is not listed.
    QList<int> rowsOf(const QList<qint64>& stampIds) const;
    int rowOf(RecordId stampId) const { return rowsOf({qint64(stampId)}).value(0, -1); }
    void lookUpFields();
    void clearStat();
    void showCaption();
    void statAfterFirstScreen();
    void ensureFields() const;

    XArrayPtr m_stat;
    qint64 m_statCount = -1;                // rows of the whole answer at the last totals; -1 when they failed
    bool m_statFound = false;               // the last totals were found (m_marketValue is this list's)
    stampHoldings::RunningTotals m_running; // the totals of the rows read so far
    bool m_statPending = false;
    bool m_listFailed = false; // the last new query failed; the rows shown are an older list's
    // The engine's notice of a commit was followed since the last own save or delete: the notice of
    // that write, which comes at its commit, has brought its rows and the pane already.
    bool m_writeFollowed = false;
    QList<int> m_followedRows; // where the stamps last followed are listed
    listFollow::FollowedList m_follow;
    // While stamps are followed: whether the totals follow them row by row, the rows they were
    // listed at before and the rows they are listed at as the follow goes.
    bool m_stepwise = false;
    QList<int> m_listedBefore, m_following;
    quint64 m_generation = 0; // counts refreshes, so a late step of an old one does nothing
    double m_marketValue = 0;

    // Fields of the rows, looked up once per set of rows.
    const db::Recordset* m_fieldsOf = nullptr;
    int m_fieldStampId = -1;
    int m_fieldCountSum = -1;
    struct StyledField {
        int gridColumn;
        int field;
        bool price; // prices are red at <= 0, counts at < 0
    };
    std::vector<StyledField> m_styled;

    CellStyle m_styleRed;
    CellStyle m_styleHasYesBackColor, m_styleHasNoBackColor;
    CellStyle m_styleHasYesText, m_styleHasNoText;
};
