/*
 * Adds up held counts and their market values over a recordset's rows, either in one pass or as
 * rows arrive, and moves the figures between the statistics query's row and the list's statistics
 * array. RunningTotals::restart resolves the four field indexes; until it succeeds, m_rows is null
 * and addRead, takeOut and putIn do nothing. Each row goes through add with sign +1 or -1, feeding
 * two whole-number count sums and two ValueSum accumulators of count × price. A ValueSum keeps its
 * finite terms as exact fixed-point limbs and counts its infinities apart, so taking a row out
 * cancels its earlier add exactly; only reading the value rounds.
 */
#include "stamps/core/holdingstotals.h"

#include "app/core/columnsettings.h"
#include "app/db/recordset.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace stampHoldings {

// A fresh RunningTotals over the rows already read; totals is left untouched when a field is
// missing.
bool fromRows(const db::Recordset& rows, Totals& totals) {
    RunningTotals running;
    if (!running.restart(&rows)) return false;
    running.addRead();
    totals = running.totals();
    return true;
}

// Everything is reset before rows is checked, so a failed restart leaves empty totals, not those
// of the previous rows.
bool RunningTotals::restart(const db::Recordset* rows) {
    m_rows = nullptr;
    m_added = 0;
    m_rowsIn = 0;
    m_sumNew = m_sumCancel = 0;
    m_valueNew = m_valueCancel = ValueSum();
    if (!rows) return false;
    static const char* const names[4] = {"count_new", "count_cancel", "price_market_new", "price_market_cancel"};
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = rows->fieldIndex(QLatin1String(names[i]));
        // m_rows stays null here, so usable() is false and every later add is skipped.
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

// A stored text read as a number as the engine reads it in arithmetic: its leading number, 0
// when it has none.
double engineNumber(const QVariant& cell) {
    // A Null or missing cell becomes NaN, which ValueSum::add leaves out as the engine leaves out
    // a Null term.
    if (!cell.isValid() || cell.isNull()) return std::numeric_limits<double>::quiet_NaN();
    if (cell.typeId() != QMetaType::QString && cell.typeId() != QMetaType::QByteArray) return cell.toDouble();
    // For example " 12.5kg" reads as 12.5 and "abc" as 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = leading.match(cell.toString());
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

double engineProduct(double count, double price) {
    // NaN stands for the engine's Null: a Null factor, or 0 × ∞.
    return count * price;
}

void RunningTotals::ValueSum::add(double term, int sign) {
    // NaN terms are not counted in terms at all; a zero term is counted but adds no bits.
    if (std::isnan(term)) return;
    terms += sign;
    if (std::isinf(term)) {
        (term > 0 ? plusInfinite : minusInfinite) += sign;
        return;
    }
    if (term == 0) return;
    int exponent = 0;
    const double fraction = std::frexp(term, &exponent); // term = fraction * 2^exponent, 0.5 <= |fraction| < 1
    // The 53 bits of the term as a whole number times 2^(exponent - 53), from bit 0 = 2^-1074.
    const qint64 whole = qint64(std::ldexp(fraction, 53));
    const bool negative = (whole < 0) != (sign < 0);
    quint64 magnitude = quint64(whole < 0 ? -whole : whole);
    int bit = exponent - 53 + 1074;
    if (bit < 0) { // a subnormal: the bits shifted out are zero
        magnitude >>= -bit;
        bit = 0;
    }
    // The shift is under 32, so the 53 bits end below bit 85 of the 128 and fall into at most
    // three limbs starting at limb bit / 32.
    const unsigned __int128 shifted = static_cast<unsigned __int128>(magnitude) << (bit % 32);
    const int at = bit / 32;
    for (int i = 0; i < 3 && at + i < kLimbs; ++i) {
        const qint64 part = qint64((shifted >> (32 * i)) & 0xffffffffu);
        limbs[at + i] += negative ? -part : part;
    }
    // Each limb takes less than 2^32 per add: settled long before it could overflow.
    if (++unsettled >= (1 << 28)) settle();
}

void RunningTotals::ValueSum::settle() {
    for (int i = 0; i + 1 < kLimbs; ++i) {
        // Floor division, so that every limb but the last ends in [0, 2^32).
        const qint64 carry = limbs[i] >> 32;
        limbs[i] -= carry * (qint64(1) << 32);
        limbs[i + 1] += carry;
    }
    unsettled = 0;
}

double RunningTotals::ValueSum::finiteValue() {
    settle();
    // The sign is the top limb's; a negative sum is read as its magnitude.
    qint64 magnitude[kLimbs];
    // After settle only the top limb can be negative, so its sign is the sum's.
    const bool negative = limbs[kLimbs - 1] < 0;
    std::copy(limbs, limbs + kLimbs, magnitude);
    if (negative) {
        for (qint64& l : magnitude)
            l = -l;
        // Negating every limb makes the lower ones negative or zero; this pass brings them back
        // into [0, 2^32).
        for (int i = 0; i + 1 < kLimbs; ++i) {
            const qint64 carry = magnitude[i] >> 32;
            magnitude[i] -= carry * (qint64(1) << 32);
            magnitude[i + 1] += carry;
        }
    }
    int top = kLimbs - 1;
    while (top >= 0 && magnitude[top] == 0)
        --top;
    if (top < 0) return 0;
    // The three highest limbs hold 65 bits or more, beyond a double's 53.
    long double value = 0;
    // Only the top three non-zero limbs are read, scaled back by 2^(32i - 1074), then rounded once
    // to double.
    for (int i = top; i >= 0 && i > top - 3; --i)
        value += std::ldexp(static_cast<long double>(magnitude[i]), 32 * i - 1074);
    const double rounded = static_cast<double>(value);
    return negative ? -rounded : rounded;
}

QVariant RunningTotals::ValueSum::value() {
    // Null over no terms, and over +∞ and -∞ held together; one kind of infinity wins over any
    // finite part.
    if (terms <= 0 || (plusInfinite > 0 && minusInfinite > 0)) return QVariant();
    if (plusInfinite > 0) return std::numeric_limits<double>::infinity();
    if (minusInfinite > 0) return -std::numeric_limits<double>::infinity();
    return finiteValue();
}

QVariant addedSums(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull()) return QVariant();
    // Two whole sums, such as the counts, stay whole; any double makes the result a double.
    if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) return a.toLongLong() + b.toLongLong();
    const double sum = a.toDouble() + b.toDouble();
    // ∞ + (-∞) gives NaN, returned as Null.
    if (std::isnan(sum)) return QVariant();
    return sum;
}

void RunningTotals::addRead() {
    if (!m_rows) return;
    const int n = m_rows->rowCount();
    for (int r = m_added; r < n; ++r)
        add(r, 1);
    // When the rows shrank below m_added, nothing is added and m_added stays where it was.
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

// Nothing is added here: rows changed since the last addRead must already have gone through
// takeOut and putIn.
void RunningTotals::rowsFollowed() {
    if (m_rows) m_added = m_rows->rowCount();
}

void RunningTotals::add(int row, int sign) {
    db::NumberCell numbers[4];
    // A row counts as in even when all its cells are Null, so totals() then gives cells rather
    // than nothing.
    m_rowsIn += sign;
    // Counts are whole numbers and prices numbers, nearly always: summed as they are stored.
    m_rows->numbers(row, m_fields, 4, numbers);
    // The fast path needs counts that are Integer or Null and prices whose CellType does not come
    // after Real; any other cell sends the row through QVariants.
    const bool plain = wholeOrNull(numbers[0]) && wholeOrNull(numbers[1]) && numbers[2].type <= db::CellType::Real &&
                       numbers[3].type <= db::CellType::Real;
    if (plain) {
        const auto factor = [](const db::NumberCell& c) {
            return c.type == db::CellType::Null ? std::numeric_limits<double>::quiet_NaN() : asDouble(c);
        };
        m_sumNew += sign * numbers[0].whole;
        m_sumCancel += sign * numbers[1].whole;
        m_valueNew.add(engineProduct(factor(numbers[0]), factor(numbers[2])), sign);
        m_valueCancel.add(engineProduct(factor(numbers[1]), factor(numbers[3])), sign);
        return;
    }
    QVariant cells[4];
    m_rows->values(row, m_fields, 4, cells);
    // Counts are taken by toLongLong and texts are read as leading numbers through engineNumber.
    m_sumNew += sign * cells[0].toLongLong();
    m_sumCancel += sign * cells[1].toLongLong();
    m_valueNew.add(engineProduct(engineNumber(cells[0]), engineNumber(cells[2])), sign);
    m_valueCancel.add(engineProduct(engineNumber(cells[1]), engineNumber(cells[3])), sign);
}

Totals RunningTotals::totals() const {
    Totals totals;
    totals.found = true;
    // Sums over no rows are Null in the statistics query; the same here.
    if (m_rowsIn > 0) {
        // Read from copies: reading settles the carries.
        ValueSum valueNewSum = m_valueNew, valueCancelSum = m_valueCancel;
        const QVariant valueNew = valueNewSum.value(), valueCancel = valueCancelSum.value();
        const QVariant value = addedSums(valueNew, valueCancel);
        const QVariant cells[6] = {m_sumNew, valueNew, m_sumCancel, valueCancel, m_sumNew + m_sumCancel, value};
        for (int c = 0; c < 6; ++c)
            totals.cells[c] = cells[c];
        // A Null value sum, such as both infinities held, gives 0.
        totals.marketValue = value.isValid() ? value.toDouble() : 0.0;
    }
    return totals;
}

Totals fromStatRow(const db::Recordset& stat) {
    Totals totals;
    // No row: found stays false, which writeStatRow then ignores.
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
    // The array needs a first row and seven columns: the label in column 0 and the six cells after
    // it.
    if (!totals.found || stat.rowCount() < 1 || stat.columnCount() < 7) return;
    stat.setValue(0, 0, QStringLiteral("市值"));
    for (int c = 0; c < 6; ++c)
        stat.setValue(0, c + 1, totals.cells[c]);
}

} // namespace stampHoldings
