#include "stamps/core/batchedits.h"

#include "app/core/boxtext.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/core/recordid.h"
#include "app/db/connection.h"
#include "app/db/holdings.h"
#include "app/db/rowsnapshot.h"
#include "app/db/transactionguard.h"

namespace {

using holdings::kCountMax;
using holdings::kCountMin;

QString lower(const QString& field) {
    return field.trimmed().toLower();
}

} // namespace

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

QString BatchEdits::carriedField(const QString& field) const {
    const QString f = lower(field);
    if (f == QLatin1String("count_new_init")) return QStringLiteral("count_new");
    if (f == QLatin1String("count_cancel_init")) return QStringLiteral("count_cancel");
    return QString();
}

void BatchEdits::setRows(std::shared_ptr<const db::Recordset> rows) {
    m_rows = std::move(rows);
    m_pendingRow = -1;
    m_pending.clear();
    m_written.clear();
}

int BatchEdits::fieldOf(const QString& field) const {
    return m_rows ? m_rows->fieldIndex(field) : -1;
}

QVariant BatchEdits::storedValue(int row, const QString& field) const {
    const QString f = lower(field);
    auto it = m_written.constFind(row);
    if (it != m_written.constEnd() && it->contains(f)) return it->value(f);
    return m_rows ? m_rows->value(row, fieldOf(field)) : QVariant();
}

QString BatchEdits::openingFieldOf(const QString& holdingField) const {
    if (m_target != Target::StockInit) return QString();
    const QString f = lower(holdingField);
    if (f == QLatin1String("count_new")) return QStringLiteral("count_new_init");
    if (f == QLatin1String("count_cancel")) return QStringLiteral("count_cancel_init");
    return QString();
}

QVariant BatchEdits::value(int row, const QString& field) const {
    const QString f = lower(field);
    if (row == m_pendingRow && m_pending.contains(f)) return m_pending.value(f);
    // A holding beside a typed opening count shows the change the count will carry into it,
    // counted from the holding stored now, so orders saved meanwhile stay in it.
    const QString opening = openingFieldOf(f);
    if (row == m_pendingRow && !opening.isEmpty() && m_pending.contains(opening))
        return storedValue(row, f).toLongLong() + m_pending.value(opening).toLongLong() -
               storedValue(row, opening).toLongLong();
    return storedValue(row, field);
}

bool BatchEdits::isChanged(int row, const QString& field) const {
    const QString f = lower(field);
    const QString opening = openingFieldOf(f);
    return (row == m_pendingRow && (m_pending.contains(f) || (!opening.isEmpty() && m_pending.contains(opening)))) ||
           m_written.value(row).contains(f);
}

void BatchEdits::rowsReread(const QList<int>& rows) {
    for (int row : rows)
        m_written.remove(row);
}

void BatchEdits::rowRemoved(int row) {
    if (m_pendingRow == row) discardPending();
    if (m_pendingRow > row) --m_pendingRow;
    QHash<int, QVariantMap> moved;
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it)
        if (it.key() != row) moved.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
    m_written = std::move(moved);
}

void BatchEdits::rowMoved(int from, int to) {
    const bool typing = m_pendingRow == from;
    const QVariantMap pending = m_pending;
    rowRemoved(from);
    rowInserted(to);
    if (!typing) return;
    // What is being typed into the row goes with it.
    m_pendingRow = to;
    m_pending = pending;
}

void BatchEdits::rowInserted(int at) {
    if (m_pendingRow >= at) ++m_pendingRow;
    QHash<int, QVariantMap> moved;
    for (auto it = m_written.cbegin(); it != m_written.cend(); ++it)
        moved.insert(it.key() >= at ? it.key() + 1 : it.key(), it.value());
    m_written = std::move(moved);
}

BatchEdits::Verdict BatchEdits::check(int row, const QString& field, const QString& text) const {
    Verdict v;
    const Kind kind = kindOf(field);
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
        if (d < 0) {
            v.message = gLang().ERR_PRICE_MARKET_INVALID;
            return v;
        }
        // Kept as the cell shows it, to the cent, as the stamp dialog's price boxes keep it: the
        // list, the print-out and the totals then agree with what the user read.
        d = modCommon::formatMoney(d).remove(QLatin1Char(',')).toDouble();
        if (modCommon::isMoneyTooLarge(d)) {
            v.message = modCommon::moneyTooLargeText(QStringLiteral("行情价格"));
            return v;
        }
        v.accepted = true;
        v.changes.insert(f, d);
        return v;
    }

    // Opening counts: whole numbers as the counts are kept, 16 bits, read as the order line reads
    // its count ("1,000", "1e2", "12.0", full-width digits).
    qint64 typed = 0;
    if (!boxText::readTypedCount(text, &typed)) {
        v.message = gLang().ERR_INVALID_INT;
        return v;
    }
    if (typed < 0 || typed > kCountMax) {
        v.message = QStringLiteral("期初数量必须是 0 到 %1 之间的整数!").arg(kCountMax);
        return v;
    }
    v.changes.insert(f, typed);
    const QString target = carriedField(field);
    if (fieldOf(target) >= 0) {
        const qint64 previous = value(row, field).toLongLong();
        const qint64 holding = value(row, target).toLongLong();
        const qint64 moved = holding + (typed - previous);
        if (moved < kCountMin || moved > kCountMax) {
            v.message = QStringLiteral("此修改会使库存数量变为 %1，超出 %2 到 %3 的范围，未予接受。")
                            .arg(moved)
                            .arg(kCountMin)
                            .arg(kCountMax);
            return v;
        }
        if (holding >= 0 && moved < 0) {
            v.message = QStringLiteral("此修改会使库存数量由 %1 变为 %2，库存数量不能小于0，未予接受。")
                            .arg(holding)
                            .arg(moved);
            return v;
        }
        v.changes.insert(target, moved);
    }
    // The data file's counts decide again when the row is written.
    v.accepted = true;
    return v;
}

BatchEdits::Verdict BatchEdits::edit(int row, const QString& field, const QString& text) {
    if (m_pendingRow >= 0 && m_pendingRow != row)
        throw AppError(5, QStringLiteral("The edited row must be written before another row is edited."));
    Verdict v = check(row, field, text);
    if (!v.accepted) return v;
    m_pendingRow = row;
    // Only what was typed is kept: the holding beside an opening count follows from it.
    m_pending.insert(lower(field), v.changes.value(lower(field)));
    return v;
}

void BatchEdits::discardPending() {
    m_pendingRow = -1;
    m_pending.clear();
}

holdings::Result BatchEdits::writePending(db::Connection& conn) {
    if (m_pendingRow < 0) return {};
    // The grid follows the write only once the row has taken what was written: a row that the
    // write takes out of the grid's search then leaves with its written values.
    const db::HoldChanges hold(conn);
    const int row = m_pendingRow;
    const QVariantMap values = m_pending;
    // Whatever happens below, the row is no longer pending: a refused row shows its stored values.
    discardPending();
    if (!m_rows) throw AppError::objectNotSet();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (kindOf(it.key()) == Kind::ReadOnly)
            throw AppError(5, QStringLiteral("The column %1 cannot be written.").arg(it.key()));
    const QVariant stampId = m_rows->value(row, m_rows->fieldIndex(QStringLiteral("stamp_id")));
    const QVariant setId = m_target == Target::Quotation
                               ? m_rows->value(row, m_rows->fieldIndex(QStringLiteral("quotation_id")))
                               : QVariant();

    // The typed cells are compared with what they showed, inside the write's transaction: a value
    // another copy of the program stored meanwhile is never written over unseen.
    db::TransactionGuard tx(conn);
    QStringList typedFields;
    QVariantList shown;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        typedFields << it.key(); // the fixed names of kindOf, never typed text
        shown << storedValue(row, it.key());
    }
    const QString where = m_target == Target::Quotation ? QStringLiteral(" FROM tStampQuotation WHERE stamp_id=? "
                                                                         "AND quotation_id=?")
                                                        : QStringLiteral(" FROM tStamp WHERE stamp_id=?");
    const QVariantList key = m_target == Target::Quotation ? QVariantList{toRecordId(stampId), toRecordId(setId)}
                                                           : QVariantList{toRecordId(stampId)};
    const QString storedSql = QStringLiteral("SELECT ") + typedFields.join(QLatin1Char(',')) + where;
    db::RowSnapshot read;
    read.keep(storedSql, key, {shown});
    if (read.compare(conn) == db::RowSnapshot::Verdict::Changed) {
        // The row shows what the file holds now, so what is typed next is typed over that.
        const db::Recordset now = conn.query(storedSql, key);
        QVariantMap& written = m_written[row];
        for (int c = 0; c < typedFields.size(); ++c)
            written.insert(typedFields[c], now.value(0, c));
        holdings::Counts counts;
        if (m_target == Target::StockInit && holdings::readCounts(conn, toRecordId(stampId), &counts)) {
            written.insert(QStringLiteral("count_new"), counts.countNew);
            written.insert(QStringLiteral("count_cancel"), counts.countCancel);
        }
        return holdings::Result::failed(kRowChangedElsewhere);
    }

    if (m_target == Target::StockInit) {
        // Opening counts move the holdings: the holdings module writes them as deltas.
        const auto typed = [&values](const char* field, qint64* out) -> const qint64* {
            const auto it = values.constFind(QLatin1String(field));
            if (it == values.constEnd()) return nullptr;
            *out = it->toLongLong();
            return out;
        };
        qint64 mint = 0, used = 0;
        const RecordId id = toRecordId(stampId);
        const holdings::Result r =
            holdings::setOpening(conn, id, typed("count_new_init", &mint), typed("count_cancel_init", &used));
        if (!r.ok) return r;
        holdings::Counts now;
        if (!holdings::readCounts(conn, id, &now))
            throw AppError(3021, QStringLiteral("The row of stamp %1 no longer exists.").arg(id));
        tx.commit();
        QVariantMap& written = m_written[row];
        written.insert(QStringLiteral("count_new_init"), now.countNewInit);
        written.insert(QStringLiteral("count_cancel_init"), now.countCancelInit);
        written.insert(QStringLiteral("count_new"), now.countNew);
        written.insert(QStringLiteral("count_cancel"), now.countCancel);
        return {};
    }

    QString set;
    QVariantList params;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // The names are the fixed ones of kindOf, never typed text.
        if (!set.isEmpty()) set += QLatin1Char(',');
        set += it.key() + QStringLiteral("=?");
        params.append(it.value());
    }
    const QString sql =
        QStringLiteral("UPDATE tStampQuotation SET ") + set + QStringLiteral(" WHERE stamp_id=? AND quotation_id=?");
    params << toRecordId(stampId) << toRecordId(setId);
    if (conn.execute(sql, params) != 1)
        throw AppError(3021, gLang().ERR_STAMP_GONE.arg(stampId.toString()), AppError::Voice::Own);
    tx.commit();
    QVariantMap& written = m_written[row];
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        written.insert(it.key(), it.value());
    return {};
}
