// In-memory row arrays and the column settings of every list grid.
//
// XArray is a rectangle of cells (rows x columns of QVariant) with checked bounds: it holds the
// rows of one tColumnSettings group, and serves editable grids as their data. The eleven
// column-settings arrays loaded at start are shared objects: every window that lays out a grid
// from one holds the same array, so the column-settings editor's in-place changes are seen by all
// of them.
#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class XArray {
public:
    XArray() = default;
    XArray(int rows, int columns) { redim(rows, columns); }

    // Drops every cell and gives the array new bounds, all cells empty.
    void redim(int rows, int columns);
    void clear() { redim(0, 0); }

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // A cell outside the bounds throws AppError 9 "Subscript out of range".
    const QVariant& value(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);
    // The cell or an invalid QVariant outside the bounds, for grid models that must never throw.
    QVariant valueOr(int row, int column) const;

    // Empty rows inserted before row `at` (at == rowCount() appends); rows after move down.
    void insertRows(int at, int count = 1);
    void deleteRows(int at, int count = 1);

    bool operator==(const XArray& other) const {
        return m_rows == other.m_rows && m_columns == other.m_columns && m_cells == other.m_cells;
    }

private:
    void check(int row, int column) const;

    int m_rows = 0;
    int m_columns = 0;
    std::vector<QVariant> m_cells; // row after row
};

using XArrayPtr = std::shared_ptr<XArray>;

namespace modXArrayDB {

// Columns of a column-settings array: the columns of tColumnSettings in table order.
enum ColumnSettingsColumn : int {
    kColGroupId = 0,
    kColIdx = 1,
    kColDataField = 2,
    kColCaption = 3,
    kColAlignment = 4,
    kColHeaderAlignment = 5,
    kColFetchStyle = 6,
    kColNumberFormat = 7,
    kColVisible = 8,
    kColWidth = 9,
    kColDataType = 10,
    kColOrderBy = 11,
    kColLocked = 12,
    kColumnSettingsColumns = 13
};

// Loading the groups from the data file: app/db/columnsettingsdb.h.

// The col_data_field values of all rows joined by "," without blanks: the select list of the
// list's query. "" for an array without rows.
QString getFieldList(const XArray& columns);
// The first row whose cell in `column` equals value (numbers compare as numbers, anything else
// as exact text); -1 when no row does.
int findRow(const XArray& array, const QVariant& value, int column);
// Caches the rows of price_ori, price_market_new, price_market_cancel, count_new and count_cancel
// in gxListColsStamp for the stamp list's cell styling (-1 for a field the group lacks).
void initStampColumnIndexes();
// target takes the source's bounds and every cell; target keeps its identity, so holders of it
// see the copy.
void copyXArray(const XArray& source, XArray& target);

} // namespace modXArrayDB

// The start-up arrays: never null, alive for the whole run.
extern XArrayPtr gxListColsStamp;
extern XArrayPtr gxListColsStockInit;
extern XArrayPtr gxListColsStampHistory;
extern XArrayPtr gxListColsStampQuotation;
extern XArrayPtr gxListColsStampItemStat;
extern XArrayPtr gxListColsStampListStat;
extern XArrayPtr gxListColsQuotation;
extern XArrayPtr gxListColsContact;
extern XArrayPtr gxListColsOrder;
extern XArrayPtr gxListColsOrderWare;
extern XArrayPtr gxListColsContactOrder;

// Rows of gxListColsStamp, set by modXArrayDB::initStampColumnIndexes.
extern int gColIdxPriceOri;
extern int gColIdxPriceMarketNew;
extern int gColIdxPriceMarketCancel;
extern int gColIdxCountNew;
extern int gColIdxCountCancel;
