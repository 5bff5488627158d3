/*
 * Implements XArray as one flat vector of cells stored row after row, with checked access that
 * throws AppError::subscriptOutOfRange. It also defines the shared column-settings arrays and the
 * cached stamp-column rows. The arrays start with zero rows and columns, so getFieldList gives ""
 * and findRow gives -1 until they are filled in place. The gColIdx values change only in
 * initStampColumnIndexes, so it must run after gxListColsStamp is filled or refilled.
 */
#include "app/core/columnsettings.h"

#include "app/core/modcommon.h"

#include "app/core/apperror.h"

#include <QStringList>

// Each pointer is made during static initialisation, so it is never null. Holders share the
// object, so refilling must change it in place, as copyXArray does. Assigning a new pointer would
// leave existing holders on the old array.
XArrayPtr gxListColsStamp = std::make_shared<XArray>();
XArrayPtr gxListColsStockInit = std::make_shared<XArray>();
XArrayPtr gxListColsStampHistory = std::make_shared<XArray>();
XArrayPtr gxListColsStampQuotation = std::make_shared<XArray>();
XArrayPtr gxListColsStampItemStat = std::make_shared<XArray>();
XArrayPtr gxListColsStampListStat = std::make_shared<XArray>();
XArrayPtr gxListColsQuotation = std::make_shared<XArray>();
XArrayPtr gxListColsContact = std::make_shared<XArray>();
XArrayPtr gxListColsOrder = std::make_shared<XArray>();
XArrayPtr gxListColsOrderWare = std::make_shared<XArray>();
XArrayPtr gxListColsContactOrder = std::make_shared<XArray>();

// -1 is findRow's "not found" value. A row still at -1 must not reach XArray::value, which would
// throw.
int gColIdxPriceOri = -1;
int gColIdxPriceMarketNew = -1;
int gColIdxPriceMarketCancel = -1;
int gColIdxCountNew = -1;
int gColIdxCountCancel = -1;

// --- XArray ----------------------------------------------------------------------------------

void XArray::redim(int rows, int columns) {
    // Bad bounds throw before any cell changes.
    if (rows < 0 || columns < 0) throw AppError::subscriptOutOfRange();
    // The product is taken in size_t so large bounds cannot overflow int. For example, redim(3,
    // 13) gives 39 invalid QVariants.
    m_cells.assign(size_t(rows) * size_t(columns), QVariant());
    m_rows = rows;
    m_columns = columns;
}

void XArray::check(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) throw AppError::subscriptOutOfRange();
}

const QVariant& XArray::value(int row, int column) const {
    check(row, column);
    // Row-major indexing: in a 13-column array, cell (2, 4) sits at 2*13+4 = 30.
    return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
}

void XArray::setValue(int row, int column, const QVariant& value) {
    check(row, column);
    m_cells[size_t(row) * size_t(m_columns) + size_t(column)] = value;
}

// Uses the same bounds test as check, but returns an invalid QVariant by value instead of
// throwing.
QVariant XArray::valueOr(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns) return QVariant();
    return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
}

void XArray::insertRows(int at, int count) {
    // at == m_rows is allowed so that rows can be appended, and count 0 changes nothing.
    if (at < 0 || at > m_rows || count < 0) throw AppError::subscriptOutOfRange();
    const auto pos = m_cells.begin() + ptrdiff_t(at) * m_columns;
    // Inserts count*columns empty cells. For example, in a 2x13 array, insertRows(1, 2) puts 26
    // cells at index 13 and the old row 1 becomes row 3. With zero columns, no cells are added but
    // the row count still grows.
    m_cells.insert(pos, size_t(count) * size_t(m_columns), QVariant());
    m_rows += count;
}

void XArray::deleteRows(int at, int count) {
    // In a 5-row array, deleteRows(3, 2) removes rows 3 and 4, while deleteRows(4, 2) throws.
    if (at < 0 || count < 0 || at + count > m_rows) throw AppError::subscriptOutOfRange();
    const auto first = m_cells.begin() + ptrdiff_t(at) * m_columns;
    m_cells.erase(first, first + ptrdiff_t(count) * m_columns);
    m_rows -= count;
}

// --- modXArrayDB -----------------------------------------------------------------------------

namespace modXArrayDB {

QString getFieldList(const XArray& columns) {
    QStringList fields;
    fields.reserve(columns.rowCount());
    for (int r = 0; r < columns.rowCount(); ++r)
        fields << columns.value(r, kColDataField).toString();
    return fields.join(QLatin1Char(','));
}

int findRow(const XArray& array, const QVariant& value, int column) {
    // The number test is decided once, from the value being sought. A numeric value then matches
    // only numeric cells, compared as doubles, so 2 matches 2.0. Text must match exactly, case
    // included.
    const bool number = modCommon::isNumberValue(value);
    const double wanted = number ? value.toDouble() : 0;
    const QString text = number ? QString() : value.toString();
    for (int r = 0; r < array.rowCount(); ++r) {
        const QVariant& cell = array.value(r, column);
        if (number ? modCommon::isNumberValue(cell) && cell.toDouble() == wanted
                   : !modCommon::isNumberValue(cell) && cell.toString() == text)
            return r;
    }
    return -1;
}

void initStampColumnIndexes() {
    const XArray empty;
    // A null pointer falls back to an empty array, so every cached row becomes -1 instead of
    // dereferencing null.
    const XArray& cols = gxListColsStamp ? *gxListColsStamp : empty;
    gColIdxPriceOri = findRow(cols, QStringLiteral("price_ori"), kColDataField);
    gColIdxPriceMarketNew = findRow(cols, QStringLiteral("price_market_new"), kColDataField);
    gColIdxPriceMarketCancel = findRow(cols, QStringLiteral("price_market_cancel"), kColDataField);
    gColIdxCountNew = findRow(cols, QStringLiteral("count_new"), kColDataField);
    gColIdxCountCancel = findRow(cols, QStringLiteral("count_cancel"), kColDataField);
}

void copyXArray(const XArray& source, XArray& target) {
    // Copying an array onto itself returns at once. Otherwise target keeps its identity and only
    // its contents change, so shared holders see the new bounds and cells.
    if (&source == &target) return;
    target = source;
}

} // namespace modXArrayDB
