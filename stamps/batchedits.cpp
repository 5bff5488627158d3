/*
 * Keeps grid edits over a recordset of stamps or of quotation rows. One row at a time holds
 * pending changes; check validates typed text by column kind, edit stores an accepted verdict as
 * pending, and writePending turns the pending values into a single UPDATE and then keeps them in
 * m_written for that row. value reads pending first, then written, then the recordset, so the grid
 * shows saved values without reloading. Field names are trimmed and lowercased as map keys;
 * setRows clears all edits.
 */
#include "stamps/batchedits.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"


namespace {

// The signed 16-bit range in which counts are kept.
constexpr qint64 kCountMin = -32768;
constexpr qint64 kCountMax = 32767;

// " Count_New_Init " and "count_new_init" give the same key.
QString lower(const QString& field) {
    return field.trimmed().toLower();
}

} // namespace

// For the quotation target only the two price columns are editable; for the other target only the
// two opening counts.
BatchEdits::Kind BatchEdits::kindOf(const QString& field) const {
    const QString f = lower(field);
    if (m_target == Target::Quotation) {
        // Only the set's own prices: face value and holdings belong to the stamp, and change
        // through the stamp dialog, the orders and the opening stock.
        if (f == QLatin1String("price_market_new_ori") || f == QLatin1String("price_market_cancel_ori"))
            return Kind::Price;
        return Kind::ReadOnly;
    }
    if (f == QLatin1String("count_new_init") || f == QLatin1String("count_cancel_init")) return Kind::OpeningCount;
    return Kind::ReadOnly;
}

// A change to an opening count is carried into the matching holding count.
QString BatchEdits::carriedField(const QString& field) const {
    const QString f = lower(field);
    if (f == QLatin1String("count_new_init")) return QStringLiteral("count_new");
    if (f == QLatin1String("count_cancel_init")) return QStringLiteral("count_cancel");
    return QString();
}

// Row numbers refer to the recordset, so pending and written edits of the old one are dropped.
void BatchEdits::setRows(std::shared_ptr<const db::Recordset> rows) {
    m_rows = std::move(rows);
    m_pendingRow = -1;
    m_pending.clear();
    m_written.clear();
}

// -1 when no rows are set or the recordset has no such column.
int BatchEdits::fieldOf(const QString& field) const {
    return m_rows ? m_rows->fieldIndex(field) : -1;
}

QVariant BatchEdits::storedValue(int row, const QString& field) const {
    const QString f = lower(field);
    auto it = m_written.constFind(row);
    // Values written this session override the recordset's older ones.
    if (it != m_written.constEnd() && it->contains(f)) return it->value(f);
    return m_rows ? m_rows->value(row, fieldOf(field)) : QVariant();
}

QVariant BatchEdits::value(int row, const QString& field) const {
    const QString f = lower(field);
    if (row == m_pendingRow && m_pending.contains(f)) return m_pending.value(f);
    return storedValue(row, field);
}

bool BatchEdits::isChanged(int row, const QString& field) const {
    const QString f = lower(field);
    return (row == m_pendingRow && m_pending.contains(f)) || m_written.value(row).contains(f);
}

// Changes no state: the verdict carries a refusal message, or the values to store, which for an
// opening count may include the carried holding.
BatchEdits::Verdict BatchEdits::check(int row, const QString& field, const QString& text) const {
    Verdict v;
    const Kind kind = kindOf(field);
    // A row out of range or a column missing from the recordset is refused like a read-only
    // column.
    if (kind == Kind::ReadOnly || !m_rows || row < 0 || row >= m_rows->rowCount() || fieldOf(field) < 0) {
        v.message = QStringLiteral("此列不能修改。");
        return v;
    }
    const QString f = lower(field);
    if (kind == Kind::Price) {
        // Read and bounded as the stamp dialog reads its price boxes.
        double d = 0;
        if (!modCommon::readTypedNumber(text, &d)) {
            v.message = gLang().ERR_INVALID_NUMERIC;
            return v;
        }
        // Zero is accepted; only negative prices are refused.
        if (d < 0) {
            v.message = gLang().ERR_PRICE_MARKET_INVALID;
            return v;
        }
        v.accepted = true;
        v.changes.insert(f, d);
        return v;
    }

    // Opening counts: whole numbers as the counts are kept, 16 bits.
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 typed = t.toLongLong(&ok);
    // The text must pass both the integer check and the 64-bit parse; " 12 " gives 12.
    if (!modCommon::isInteger(QVariant(t)) || !ok) {
        v.message = gLang().ERR_INVALID_INT;
        return v;
    }
    // Negative opening counts are refused, as is anything above 32767.
    if (typed < 0 || typed > kCountMax) {
        v.message = QStringLiteral("期初数量必须是 0 到 %1 之间的整数!").arg(kCountMax);
        return v;
    }
    v.changes.insert(f, typed);
    const QString target = carriedField(field);
    if (fieldOf(target) >= 0) {
        // previous is the count as now shown, pending edits included, so repeated edits of one row
        // move the holding only by the difference.
        const qint64 previous = value(row, field).toLongLong();
        const qint64 holding = value(row, target).toLongLong();
        // Opening 10 and holding 4, typed 15: the holding becomes 4 + (15 - 10) = 9.
        const qint64 moved = holding + (typed - previous);
        if (moved < kCountMin || moved > kCountMax) {
            v.message = QStringLiteral("此修改会使库存数量变为 %1，超出 %2 到 %3 的范围，未予接受。")
                            .arg(moved)
                            .arg(kCountMin)
                            .arg(kCountMax);
            return v;
        }
        // Typed 3 in the same row gives -3 and is refused; a holding already below zero may fall
        // further, within the range.
        if (holding >= 0 && moved < 0) {
            v.message = QStringLiteral("此修改会使库存数量由 %1 变为 %2，库存数量不能小于0，未予接受。")
                            .arg(holding)
                            .arg(moved);
            return v;
        }
        v.changes.insert(target, moved);
    }
    v.accepted = true;
    return v;
}

BatchEdits::Verdict BatchEdits::edit(int row, const QString& field, const QString& text) {
    // Only one row may be pending: edits to another row throw until the pending one is written or
    // discarded.
    if (m_pendingRow >= 0 && m_pendingRow != row)
        throw AppError(5, QStringLiteral("The edited row must be written before another row is edited."));
    Verdict v = check(row, field, text);
    if (!v.accepted) return v;
    m_pendingRow = row;
    // Later edits of the same field override earlier pending ones.
    for (auto it = v.changes.constBegin(); it != v.changes.constEnd(); ++it)
        m_pending.insert(it.key(), it.value());
    return v;
}

void BatchEdits::discardPending() {
    m_pendingRow = -1;
    m_pending.clear();
}

void BatchEdits::writePending(db::Connection& conn) {
    if (m_pendingRow < 0) return;
    const int row = m_pendingRow;
    // Copied before discardPending clears the pending map.
    const QVariantMap values = m_pending;
    // Whatever happens below, the row is no longer pending: a refused row shows its stored values.
    discardPending();
    if (!m_rows) throw AppError(91, QStringLiteral("Object variable or With block variable not set"));

    QString set;
    QVariantList params;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // The names are the fixed ones of kindOf and carriedField, never typed text.
        const bool carried = m_target == Target::StockInit && (it.key() == QLatin1String("count_new") ||
                                                               it.key() == QLatin1String("count_cancel"));
        if (kindOf(it.key()) == Kind::ReadOnly && !carried)
            throw AppError(5, QStringLiteral("The column %1 cannot be written.").arg(it.key()));
        // Builds "a=?,b=?" in the map's key order, and params follow the same order, so each value
        // lines up with its placeholder.
        if (!set.isEmpty()) set += QLatin1Char(',');
        set += it.key() + QStringLiteral("=?");
        params.append(it.value());
    }
    QString sql;
    const QVariant stampId = m_rows->value(row, m_rows->fieldIndex(QStringLiteral("stamp_id")));
    if (m_target == Target::Quotation) {
        const QVariant setId = m_rows->value(row, m_rows->fieldIndex(QStringLiteral("quotation_id")));
        sql = QStringLiteral("UPDATE tStampQuotation SET ") + set +
              QStringLiteral(" WHERE stamp_id=? AND quotation_id=?");
        // The key values come after the SET values, matching the order of the placeholders.
        params << modCommon::toWholeNumber(stampId) << modCommon::toWholeNumber(setId);
    } else {
        sql = QStringLiteral("UPDATE tStamp SET ") + set + QStringLiteral(" WHERE stamp_id=?");
        params << modCommon::toWholeNumber(stampId);
    }
    // Any count of changed rows other than 1 is taken as the stamp being gone; nothing is added to
    // written, so the grid shows the stored values.
    if (conn.execute(sql, params) != 1)
        throw AppError(3021, gLang().ERR_STAMP_GONE.arg(stampId.toString()));
    // Merged only after the UPDATE succeeds.
    QVariantMap& written = m_written[row];
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        written.insert(it.key(), it.value());
}
