/*
 * Computes the holdings totals: counts and market values of mint and used stamps and their sums.
 * They are either summed from list rows or read from one statistics query row, and are then
 * written into the first row of a statistics grid with a caption in column 0.
 */
#include "stamps/holdingstotals.h"

#include "app/core/columnsettings.h"
#include "app/db/recordset.h"

namespace stampHoldings {

bool fromRows(const db::Recordset& rows, Totals& totals) {
    const int countNew = rows.fieldIndex(QStringLiteral("count_new"));
    const int countCancel = rows.fieldIndex(QStringLiteral("count_cancel"));
    const int priceNew = rows.fieldIndex(QStringLiteral("price_market_new"));
    const int priceCancel = rows.fieldIndex(QStringLiteral("price_market_cancel"));
    // If any of the four columns is missing, totals stays untouched and false is returned.
    if (countNew < 0 || countCancel < 0 || priceNew < 0 || priceCancel < 0) return false;

    qint64 sumNew = 0, sumCancel = 0;
    double valueNew = 0, valueCancel = 0;
    const int n = rows.rowCount();
    for (int r = 0; r < n; ++r) {
        const QVariant cn = rows.value(r, countNew), cc = rows.value(r, countCancel);
        sumNew += cn.toLongLong();
        sumCancel += cc.toLongLong();
        // Each row's value is its count times its market price; a null cell converts to 0 in both.
        valueNew += cn.toDouble() * rows.value(r, priceNew).toDouble();
        valueCancel += cc.toDouble() * rows.value(r, priceCancel).toDouble();
    }
    totals = Totals();
    totals.found = true;
    // Sums over no rows are Null in the statistics query; the same here.
    if (n > 0) {
        const QVariant cells[6] = {sumNew,      valueNew,           sumCancel,
                                   valueCancel, sumNew + sumCancel, valueNew + valueCancel};
        for (int c = 0; c < 6; ++c)
            totals.cells[c] = cells[c];
        totals.marketValue = valueNew + valueCancel;
    }
    return true;
}

Totals fromStatRow(const db::Recordset& stat) {
    Totals totals;
    // No row leaves found false, so writeStatRow writes nothing.
    if (stat.isEOF()) return totals;
    static const char* const fields[] = {"count_new_stat",    "price_market_new_stat",
                                         "count_cancel_stat", "price_market_cancel_stat",
                                         "count_stat",        "price_market_stat"};
    totals.found = true;
    for (int c = 0; c < 6; ++c)
        totals.cells[c] = stat.field(QLatin1String(fields[c]));
    const QVariant value = totals.cells[5];
    // A null total gives a market value of 0.
    totals.marketValue = value.isValid() ? value.toDouble() : 0.0;
    return totals;
}

void writeStatRow(const Totals& totals, XArray& stat) {
    // Needs at least one row and seven columns: the caption, then the six cells in the order
    // fromRows fills them.
    if (!totals.found || stat.rowCount() < 1 || stat.columnCount() < 7) return;
    stat.setValue(0, 0, QStringLiteral("市值"));
    for (int c = 0; c < 6; ++c)
        stat.setValue(0, c + 1, totals.cells[c]);
}

} // namespace stampHoldings
