// The grid pane of the batch price window and of the opening-stock window: the rows the stamp
// navigator's choice finds, typed into cell by cell. QuotationList and StockInitList are this
// pane for their table.
//
// A typed cell goes to the pane's edit buffer (BatchEdits), which checks it as its column's kind;
// a refused value leaves the cell as it was and the warning follows once the edit has ended. The
// edited row is written when the user moves to another row, when the list is read again and when
// the window closes. The grid keeps showing the recordset read by the query; the cells the
// buffer changed are drawn and edited from the buffer.
#pragma once

#include "app/browse/browsehost.h"
#include "app/ui/listgrid.h"
#include "stamps/core/batchedits.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class AppEvents;
class TableChanges;
class QTabWidget;
class StampNavigator;

class BatchListPane : public QWidget, public ListPane {
    Q_OBJECT
public:
    BatchListPane(BatchEdits::Target target, XArrayPtr columns, const QString& name, QWidget* parent = nullptr);
    ~BatchListPane() override;

    // Once, from the window's load, after the navigator's Init: the pane reads its query there.
    void Init(StampNavigator* nav);
    // reGet true runs the navigator's query anew, false reads the open one again; the edited row
    // is written first either way. The mode is not used.
    void RefreshList(bool blnReGet, ActionMode mode) override;
    // Writes the edited row, if any. False when it was refused (the warning shown) or the data
    // file failed (shown and logged). A written row is told to the other windows.
    bool save();
    // The notices of the run: the pane tells of the rows it writes, and reads again the rows
    // other windows touched (all: the list anew), the row being edited keeping what was typed.
    void setAppEvents(AppEvents* events);
    // The listed stamps among stampIds read again from the data file.
    void rereadStamps(const QList<qint64>& stampIds);
    // Follows what the run writes, as the stamp list does (see StampListTab::followTables); a row
    // typed into whose stamp is gone leaves with what was typed, quietly.
    void followTables(const TableChanges& changes);
    // True when the pane reads its list again on the notices of the run.
    bool followsNotices() const { return !m_events.isNull(); }
    void SetStyle();
    void RefreshColumnHeader();

    int CurrTab() const;
    void setCurrTab(int tab);
    qint32 RecordCount() const { return m_count; }
    // True while a long list shows its first screen and the rest is still to be read.
    bool isReading() const;

    // A text typed into a cell (row of the list, grid column), as the grid's editor delivers it:
    // kept when its column's check accepts it, else refused with the warning posted. Moving to
    // another row writes the row edited before.
    bool cellTyped(int row, int column, const QString& text);
    // The text a cell shows, edits included.
    QString cellText(int row, int column) const;
    // The red look of a zero face value, price or opening count (stored values only).
    bool cellStyle(int row, int column, CellStyle& style) const;

    const BatchEdits& edits() const { return m_edits; }
    // Takes the text of a cell editor still open (the window closes under it). Typing the same
    // text twice changes nothing, so the grid's own commit afterwards does no harm.
    void commitOpenEditor();
    void editorOpened(QWidget* editor, int row, int column);
    // Opens the cell's editor again with a text it refused.
    void reopenWith(int row, int column, const QString& text);

    QTabWidget* tabMain = nullptr;
    ListGrid* tdgList = nullptr;

private:
    QString ctx(const char* procedure) const;
    void rowChanged(int row);
    void bound();
    void rowsComplete();
    void showCount(bool complete);

    BatchEdits m_edits;
    XArrayPtr m_columns;
    QString m_name;
    StampNavigator* m_nav = nullptr;
    std::shared_ptr<db::Recordset> m_rows;
    qint32 m_count = 0;
    // The last refresh's query failed: the pane holds no rows then.
    bool m_queryFailed = false;
    int m_currentRow = -1;
    QStringList m_redFields;
    QColor m_red;
    QPointer<QWidget> m_editor;
    QPointer<AppEvents> m_events;
    int m_editorRow = -1, m_editorColumn = -1;
};

// The batch price window's pane: prices of the current set.
class QuotationList : public BatchListPane {
    Q_OBJECT
public:
    explicit QuotationList(QWidget* parent = nullptr);
};

// The opening-stock window's pane: opening counts, carried into the holdings.
class StockInitList : public BatchListPane {
    Q_OBJECT
public:
    explicit StockInitList(QWidget* parent = nullptr);
};
