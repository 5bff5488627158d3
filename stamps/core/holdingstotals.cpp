#include "stamps/core/holdingstotals.h"

#include "app/core/columnsettings.h"
#include "app/db/recordset.h"

#include <algorithm>

namespace stampHoldings {

bool fromRows(const db::Recordset& rows, Totals& totals) {
    RunningTotals running;
    if (!running.restart(&rows)) return false;
    running.addRead();
    totals = running.totals();
    return true;
}

bool RunningTotals::restart(const db::Recordset* rows) {
    m_rows = nullptr;
    m_added = 0;
    m_sumNew = m_sumCancel = 0;
    m_valueNew = m_valueCancel = 0;
    if (!rows) return false;
    static const char* const names[4] = {"count_new", "count_cancel", "price_market_new", "price_market_cancel"};
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = rows->fieldIndex(QLatin1String(names[i]));
        if (m_fields[i] < 0) return false;
    }
    m_rows = rows;
    return true;
}

namespace {

bool wholeOrNull(const db::NumberCell& c) {
    return c.type == db::CellType::Integer || c.type == db::CellType::Null;
}

double asDouble(const db::NumberCell& c) {
    return c.type == db::CellType::Real ? c.real : double(c.whole);
}

} // namespace

void RunningTotals::addRead() {
    if (!m_rows) return;
    const int n = m_rows->rowCount();
    for (int r = m_added; r < n; ++r)
        add(r, 1);
    m_added = std::max(m_added, n);
}

bool RunningTotals::allAdded() const {
    return m_rows && m_added == m_rows->rowCount();
}

void RunningTotals::takeOut(int row) {
    if (m_rows && row >= 0 && row < m_rows->rowCount()) add(row, -1);
}

void RunningTotals::putIn(int row) {
    if (m_rows && row >= 0 && row < m_rows->rowCount()) add(row, 1);
}

void RunningTotals::rowsFollowed() {
    if (m_rows) m_added = m_rows->rowCount();
}

void RunningTotals::add(int row, int sign) {
    db::NumberCell numbers[4];
    // Counts are whole numbers and prices numbers, nearly always: summed as they are stored.
    m_rows->numbers(row, m_fields, 4, numbers);
    const bool plain = wholeOrNull(numbers[0]) && wholeOrNull(numbers[1]) && numbers[2].type <= db::CellType::Real &&
                       numbers[3].type <= db::CellType::Real;
    if (plain) {
        m_sumNew += sign * numbers[0].whole;
        m_sumCancel += sign * numbers[1].whole;
        m_valueNew += sign * double(numbers[0].whole) * asDouble(numbers[2]);
        m_valueCancel += sign * double(numbers[1].whole) * asDouble(numbers[3]);
        return;
    }
    QVariant cells[4];
    m_rows->values(row, m_fields, 4, cells);
    m_sumNew += sign * cells[0].toLongLong();
    m_sumCancel += sign * cells[1].toLongLong();
    m_valueNew += sign * cells[0].toDouble() * cells[2].toDouble();
    m_valueCancel += sign * cells[1].toDouble() * cells[3].toDouble();
}

Totals RunningTotals::totals() const {
    Totals totals;
    totals.found = true;
    // Sums over no rows are Null in the statistics query; the same here.
    if (m_added > 0) {
        const QVariant cells[6] = {
            m_sumNew, m_valueNew, m_sumCancel, m_valueCancel, m_sumNew + m_sumCancel, m_valueNew + m_valueCancel};
        for (int c = 0; c < 6; ++c)
            totals.cells[c] = cells[c];
        totals.marketValue = m_valueNew + m_valueCancel;
    }
    return totals;
}

Totals fromStatRow(const db::Recordset& stat) {
    Totals totals;
    if (stat.isEOF()) return totals;
    static const char* const fields[] = {"count_new_stat",    "price_market_new_stat",
                                         "count_cancel_stat", "price_market_cancel_stat",
                                         "count_stat",        "price_market_stat"};
    totals.found = true;
    for (int c = 0; c < 6; ++c)
        totals.cells[c] = stat.field(QLatin1String(fields[c]));
    const QVariant value = totals.cells[5];
    totals.marketValue = value.isValid() ? value.toDouble() : 0.0;
    return totals;
}

void writeStatRow(const Totals& totals, XArray& stat) {
    if (!totals.found || stat.rowCount() < 1 || stat.columnCount() < 7) return;
    stat.setValue(0, 0, QStringLiteral("市值"));
    for (int c = 0; c < 6; ++c)
        stat.setValue(0, c + 1, totals.cells[c]);
}

} // namespace stampHoldings
