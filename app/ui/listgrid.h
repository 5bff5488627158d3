// The list grid: a table view whose columns come from a column-settings array and whose cells are
// read straight from a bound recordset or row array.
//
// Lists run to 100,000 stamps, so nothing here is per row: no widgets in cells, no sizing to
// contents, fixed row heights, and no sorting in the view (the list's query orders the rows).
// The model answers every cell from the recordset's compact cells when the view asks for it.
//
// Binding:
//  - setRecordset: a recordset still reading its rows (Connection::openQuery) shows its first
//    screen at once; the rest is read on the event loop in slices of a few milliseconds and
//    shown a few times a second, so the window stays live. Binding other rows drops the reading
//    ones.
//  - setRecordset: grid columns show the recordset's fields by data-field name (without regard to
//    case); a column whose field the recordset lacks, or whose data field is empty, stays empty.
//    The recordset's cursor follows the grid's current row, so code that reads fields of "the
//    current record" reads the row the user chose.
//  - setArray: grid column i shows array column i (row arrays have no field names); a column
//    with an empty data field stays empty.
//
// Editing (setEditable): columns that are not locked take input. A typed value is stored into a
// bound array and announced with cellEdited in both modes; a recordset cannot be written through,
// so a grid bound to one leaves the write to its owner, who saves the row and requeries.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/twips.h"
#include "app/db/recordset.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class ListGridModel;
class QTimer;

// The looks a list gives one row or cell; an invalid colour leaves the grid's own.
struct CellStyle {
    QColor background;
    QColor foreground;
};

// One grid column as the column settings describe it.
struct GridColumn {
    enum class Format { None, Standard, CheckBox };

    QString dataField; // "" gives an unbound column
    QString caption;
    int alignment = 0; // cells: 0 left, 1 right, 2 centre
    int headerAlignment = 0;
    bool sex = false; // "0" shows as 女, "1" as 男
    Format format = Format::None;
    bool visible = true;
    int widthTwips = 0;
    bool fetchStyle = false; // the cell styler is asked for this column's cells
    bool locked = false;     // takes no input even in an editable grid

    static Qt::Alignment toQtAlignment(int alignment);
    static int twipsToPixels(int width) { return twips::toPixels(width); }
};

// A view holding the focus without a current cell to show it on (an empty list) gets a focus
// frame just inside its viewport; called last in the viewport's paint, over everything else.
void paintFocusWithoutCurrent(QAbstractItemView* view);

class ListGrid : public QTableView {
    Q_OBJECT
public:
    // Asked for each painted row; answers false to leave the row as the grid draws it.
    using RowStyler = std::function<bool(int row, CellStyle& style)>;
    // Asked for each painted cell of a fetch-style column, after the row styler; the column is the
    // grid column.
    using CellStyler = std::function<bool(int row, int column, CellStyle& style)>;

    explicit ListGrid(QWidget* parent = nullptr);
    ~ListGrid() override;

    // --- Columns ---------------------------------------------------------------------------------
    // Removes every column; the rows stay bound.
    void clearColumns();
    // Replaces every column at once.
    void setGridColumns(std::vector<GridColumn> columns);
    int gridColumnCount() const { return int(m_columns.size()); }
    const GridColumn& gridColumn(int column) const;
    // The grid column showing field (without regard to case); -1 when none does.
    int columnOfField(const QString& field) const;

    // --- Rows ------------------------------------------------------------------------------------
    void setRecordset(std::shared_ptr<db::Recordset> recordset);
    std::shared_ptr<db::Recordset> recordset() const { return m_recordset; }
    void setArray(XArrayPtr array);
    XArrayPtr array() const { return m_array; }
    void unbind();
    // Runs the bound recordset's query again and shows its rows from the first. Throws what the
    // recordset throws; the grid shows no rows then.
    void requery();
    // Runs read (an owner's reading of its list anew) at a later turn of the event loop, one of its
    // own, in turn with the slices of the lists still reading: a notice that has every open list
    // read anew keeps the window's thread no longer than one list's first rows in any turn. Asked
    // again for the same owner before it ran, it runs once, as last asked; not after owner is gone.
    static void readAnewInTurn(QObject* owner, std::function<void()> read);
    // Whether a list is still to be read anew so.
    static bool anyToReadAnew();
    // Shows the bound rows again after they changed in place (rows added to the array ...).
    void refresh();

    // The bound recordset's rows changed one by one, among the rows shown (while the list still
    // reads too: the rows still to come arrive after them): the view keeps its scroll position and
    // its current record. The current row is announced not at all: removeBoundRow answers whether
    // the current row left, and the caller then announceCurrent()s once what it keeps per row has
    // followed.
    bool removeBoundRow(int row);
    void announceCurrent();
    void insertBoundRow(int at, const db::Recordset& from, int fromRow);
    void replaceBoundRow(int row, const db::Recordset& from, int fromRow);

    // Rows shown so far; all rows once isLoading() is false.
    int rowCount() const;
    bool isLoading() const;
    // Reads and shows the rest of the rows now.
    void loadAll();
    // Shows the rows read and not yet shown (they are shown a few times a second otherwise).
    void showRowsRead() {
        if (isLoading()) showReadRows();
    }
    // Up to this many rows of a new list are read before it is shown, for as long as they come
    // within a few milliseconds: a list that short then arrives whole and the window is painted
    // once, not once for its first screen and again for the rest. At least the first screen's.
    void setFirstRowsMost(int rows);
    // What a list still reading does with its rows before they are shown: told of rows from..the
    // last read (from being the first not yet shown), it may take rows out of them or put rows in
    // among them; complete when the recordset has read its last row. Dropped with the rows.
    class ReadRowsAdjuster {
    public:
        virtual ~ReadRowsAdjuster() = default;
        virtual void adjust(db::Recordset& rows, int from, bool complete) = 0;
    };
    void setReadRowsAdjuster(std::shared_ptr<ReadRowsAdjuster> adjuster) { m_readRowsAdjuster = std::move(adjuster); }
    const std::shared_ptr<ReadRowsAdjuster>& readRowsAdjuster() const { return m_readRowsAdjuster; }
    // The next rows bound (setRecordset, requery) stand on the row whose field holds key, at this
    // scroll (a negative one: wherever shows the row), once that row is read: the rows read before it come in the
    // slices of any list, and the current record is not announced until then (the owner's pane keeps showing it). A
    // move of the user's first, or rows without it, leave the grid where it is then (announced).
    void standOnKeyInNextRows(const QString& field, const QString& key, int scroll);
    // The same for the rows bound now, whose rows shown do not hold key: the current row stays
    // as it is until then.
    void standOnKeyInBoundRows(const QString& field, const QString& key, int scroll);
    // The rows bound are still to stand where standOnKeyInNextRows asked.
    bool stillToStandOnKey() const { return m_stand.bound; }
    // -1 when there is no current row.
    int currentRow() const;
    void setCurrentRow(int row);
    // The bound value of field in the current row (for a recordset any of its fields, shown or
    // not); an invalid QVariant when there is no current row or no such field.
    QVariant currentValue(const QString& field) const;
    QVariant cellValue(int row, const QString& field) const;
    // The text a cell shows ("" for a check-box cell).
    QString cellText(int row, int column) const;

    // --- Editing and looks -----------------------------------------------------------------------
    void setEditable(bool editable);
    // Hands the text of a cell editor still open to the rows (as leaving the cell would) and
    // closes the editor; a tool or a closing window takes no focus from it. False when none was
    // open.
    bool commitOpenEditor();
    // Opens the cell's editor over its value and puts text in, as a paste there would: through the
    // editor's own rule for what it holds. False when the cell takes no input now (a locked column,
    // a grid not editable, another cell's editor open).
    bool typeIntoCell(const QModelIndex& index, const QString& text);
    bool isEditable() const { return m_editable; }
    void setRowStyler(RowStyler styler);
    void setCellStyler(CellStyler styler);

protected:
    void paintEvent(QPaintEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // A text pasted by the middle button or dropped on a cell not being edited is the cell's new
    // text, as a paste by key is.
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

signals:
    // After every bind of rows (the first row, or -1 for no rows) and whenever the user or code
    // moves to another row. Rebuilding the columns keeps the current row.
    void currentRowChanged(int row);
    // A value typed or checked in an editable grid; column is the grid column.
    void cellEdited(int row, int column, const QVariant& value);
    // More rows of the bound recordset have been read and shown (before rowsComplete for the
    // last of them).
    void rowsRead();
    // The bound recordset's last rows have been read and shown (also when reading failed).
    void rowsComplete();

private:
    friend class ListGridModel;

    void rebind(const std::function<void()>& change, bool keepRow);
    void readFirstRows();
    void keepVerticalBar();
    void startReading();
    // Reads the rest in slices on the event loop, in turn with the other lists still reading.
    void readInSlices();
    void readMoreRows();
    void showReadRows();
    // The rows read and not yet shown go through the read rows' adjuster, when any.
    void adjustReadRows();
    void mapSources();
    void applyLayout();
    void announceCurrentRow(int wanted, int before, bool always);
    // Stands where standOnKeyInNextRows asked when its row has been read; true when it did or gave up.
    bool standOnKeyIfRead();
    void onCurrentChanged(int row);
    int sourceColumn(int column) const;
    // The cell at a point of the viewport when it would take a text now; invalid otherwise.
    QModelIndex cellTakingText(const QPoint& at) const;
    QVariant bareValue(int row, int column) const;

    ListGridModel* m_model = nullptr;
    int m_firstRowsMost = 0;
    bool m_readAfterPaint = false; // the first slice waits for the first screen's paint
    QElapsedTimer m_lastShown;     // since rows read in slices were last shown
    int m_shown = 0;               // rows of the recordset the model has announced
    std::vector<GridColumn> m_columns;
    std::vector<int> m_sources; // per grid column: recordset or array column, -1 unbound
    std::shared_ptr<db::Recordset> m_recordset;
    XArrayPtr m_array;
    bool m_editable = false;
    bool m_quiet = false;
    std::shared_ptr<ReadRowsAdjuster> m_readRowsAdjuster;
    struct Stand {
        QString field, key;
        int scroll = 0;
        int searched = 0; // rows looked at so far
        bool asked = false, bound = false;
    } m_stand;
    RowStyler m_rowStyler;
    CellStyler m_cellStyler;
};

namespace modTrueDBGrid {

// Rebuilds the grid's columns from a column-settings array, row by row: each row's column goes in
// at its col_idx (a position past the columns built so far throws AppError 9), with its caption,
// alignments, field, sex translation, number format ("Standard" and "CheckBox", letter case
// exact), visibility, width, fetch-style switch and lock. The bound rows are shown again in the
// new columns. An array without rows gives a grid without columns.
void setColumns(ListGrid* grid, const XArray& columns);

} // namespace modTrueDBGrid
