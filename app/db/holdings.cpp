/*
 * Checks and writes stamp holdings. apply merges the given deltas into one per stamp, drops those
 * that change nothing and opens a transaction guard. checkDeltas then reads the stored counts
 * through readHeld inside that transaction and builds any refusal, and apply writes each stamp as
 * a bound signed delta that must change exactly one row. setOpening turns a typed opening count
 * into such a delta and passes it through apply. CopyWriter and clearShippedCopies write absolute
 * values instead, for the import and the data reset.
 */
#include "app/db/holdings.h"

#include "app/core/apperror.h"
#include "app/db/connection.h"
#include "app/db/preparedstatement.h"
#include "app/db/transactionguard.h"

#include <QHash>
#include <QStringList>

namespace holdings {

namespace {

// Number of the failure when an update did not change exactly one stamp.
constexpr int kErrHoldingRow = 3197;
// The engine takes at most 999 values a statement.
constexpr int kReadChunk = 900;

// A stamp's code and stored counts, keyed by stamp id in readHeld's answer.
struct Held {
    QString code;
    Counts counts;
};

// True only for a negative delta that leaves the count below 0. This also catches lowering a count
// that is already negative: held -2, delta -1 gives -3. A rise such as held -2, delta +1 is let
// through.
bool lowers(qint64 held, qint64 delta) {
    return delta < 0 && held + delta < 0;
}

// A zero delta is never out of range, so an old out-of-range value that this change leaves alone
// refuses nothing. Held at kCountMax with delta +1 is refused.
bool outOfRange(qint64 held, qint64 delta) {
    return delta != 0 && (held + delta < kCountMin || held + delta > kCountMax);
}

QString verb(Purpose purpose) {
    return purpose == Purpose::Delete ? QStringLiteral("不能删除") : QStringLiteral("不能保存");
}

// Ids with no stamp are simply absent from the answer. A stamp listed twice yields two equal rows,
// and the second insert overwrites the first with the same values. For example, 2000 deltas run
// three queries: 0..899, 900..1799 and 1800..1999.
QHash<qint64, Held> readHeld(db::Connection& conn, const QList<Delta>& deltas) {
    // The ids come in as a bound list joined to the table: this engine scans the whole table
    // for a long IN list, but looks each joined id up by its key.
    QHash<qint64, Held> held;
    for (int from = 0; from < deltas.size(); from += kReadChunk) {
        QString ids;
        QVariantList params;
        for (int i = from; i < qMin(from + kReadChunk, int(deltas.size())); ++i) {
            // Only the first SELECT names the column; the UNION ALL rows take the first one's
            // column name.
            ids += ids.isEmpty() ? QStringLiteral("SELECT ? AS id") : QStringLiteral(" UNION ALL SELECT ?");
            params << deltas[i].stampId;
        }
        const db::Recordset rs =
            conn.query(QStringLiteral("SELECT s.stamp_id, s.stamp_code, s.count_new, s.count_cancel, s.count_new_init, "
                                      "s.count_cancel_init FROM (") +
                           ids + QStringLiteral(") AS l JOIN tStamp s ON s.stamp_id = l.id"),
                       params);
        for (int r = 0; r < rs.rowCount(); ++r)
            held.insert(rs.value(r, 0).toLongLong(),
                        Held{rs.text(r, 1), Counts{rs.value(r, 2).toLongLong(), rs.value(r, 3).toLongLong(),
                                                   rs.value(r, 4).toLongLong(), rs.value(r, 5).toLongLong()}});
    }
    return held;
}

// One row per stamp, so that each stamp is changed exactly once.
QList<Delta> merged(const QList<Delta>& given) {
    // Keeps the order of each stamp's first appearance. For example, (7, new +2), (9, ...), (7,
    // new -5) gives two rows, with stamp 7 first at new -3.
    QList<Delta> deltas;
    QHash<qint64, int> rowOf;
    for (const Delta& d : given) {
        const auto it = rowOf.constFind(d.stampId);
        if (it == rowOf.constEnd()) {
            rowOf.insert(d.stampId, int(deltas.size()));
            deltas.append(d);
        } else {
            Delta& m = deltas[*it];
            m.countNew += d.countNew;
            m.countCancel += d.countCancel;
            m.countNewInit += d.countNewInit;
            m.countCancelInit += d.countCancelInit;
        }
    }
    return deltas;
}

} // namespace

// Does not merge deltas; apply merges them before calling. Each stamp lands in at most one list,
// below being tested before beyond. Refusals rank as missing stamps first, then counts below 0,
// then counts out of range.
Result checkDeltas(db::Connection& conn, const QList<Delta>& deltas, Purpose purpose) {
    const QHash<qint64, Held> held = readHeld(conn, deltas);
    QStringList below;
    QStringList beyond;
    QStringList missing;
    QString openingBelow;
    QString openingBeyond;
    for (const Delta& d : deltas) {
        const auto it = held.constFind(d.stampId);
        if (it == held.constEnd()) {
            missing << QString::number(d.stampId);
            continue;
        }
        const Counts& c = it->counts;
        const QString line = QStringLiteral("%1：现有新票%2、盖销票%3，变动新票%4、盖销票%5")
                                 .arg(it->code)
                                 .arg(c.countNew)
                                 .arg(c.countCancel)
                                 .arg(d.countNew)
                                 .arg(d.countCancel);
        if (lowers(c.countNew, d.countNew) || lowers(c.countCancel, d.countCancel) ||
            lowers(c.countNewInit, d.countNewInit) || lowers(c.countCancelInit, d.countCancelInit)) {
            below << line;
            // The opening-stock grid changes one count of one stamp: its message names that count.
            const bool mint = d.countNew != 0;
            if (openingBelow.isEmpty())
                openingBelow = QStringLiteral("此修改会使库存数量由 %1 变为 %2，库存数量不能小于0，未予接受。")
                                   .arg(mint ? c.countNew : c.countCancel)
                                   .arg(mint ? c.countNew + d.countNew : c.countCancel + d.countCancel);
        } else if (outOfRange(c.countNew, d.countNew) || outOfRange(c.countCancel, d.countCancel) ||
                   outOfRange(c.countNewInit, d.countNewInit) || outOfRange(c.countCancelInit, d.countCancelInit)) {
            beyond << line;
            const bool mint = d.countNew != 0;
            if (openingBeyond.isEmpty())
                openingBeyond = QStringLiteral("此修改会使库存数量变为 %1，超出 %2 到 %3 的范围，未予接受。")
                                    .arg(mint ? c.countNew + d.countNew : c.countCancel + d.countCancel)
                                    .arg(kCountMin)
                                    .arg(kCountMax);
        }
    }
    if (!missing.isEmpty())
        return Result::failed(QStringLiteral("以下邮品已不存在(邮品编码)：") + missing.join(QStringLiteral("、")));
    // The opening-stock grid gets the short one-count message rather than the list.
    if (purpose == Purpose::OpeningStock) {
        if (!openingBelow.isEmpty()) return Result::failed(openingBelow);
        if (!openingBeyond.isEmpty()) return Result::failed(openingBeyond);
        return {};
    }
    if (!below.isEmpty())
        return Result::failed(QStringLiteral("以下邮品的库存数量不足，") + verb(purpose) + QStringLiteral("：\r\n") +
                              below.join(QStringLiteral("\r\n")));
    if (!beyond.isEmpty())
        return Result::failed(
            QStringLiteral("以下邮品的库存数量将超出 %1 到 %2 的范围，").arg(kCountMin).arg(kCountMax) + verb(purpose) +
            QStringLiteral("：\r\n") + beyond.join(QStringLiteral("\r\n")));
    return {};
}

Result apply(db::Connection& conn, const QList<Delta>& given, Purpose purpose) {
    // Merging comes before dropping zeros, so +3 and -3 on one stamp write nothing.
    QList<Delta> deltas = merged(given);
    deltas.removeIf([](const Delta& d) { return d.isZero(); });
    // With nothing to change, no transaction is opened and the result is ok.
    if (deltas.isEmpty()) return {};
    // Opened before the check so that the read and the updates share one transaction. A refusal
    // returns before commit, with nothing written yet.
    db::TransactionGuard tx(conn);
    const Result check = checkDeltas(conn, deltas, purpose);
    if (!check.ok) return check;
    for (const Delta& d : deltas) {
        const int changed = conn.execute(
            QStringLiteral("UPDATE tStamp SET count_new = count_new + ?, count_cancel = count_cancel + ?, "
                           "count_new_init = count_new_init + ?, count_cancel_init = count_cancel_init + ? "
                           "WHERE stamp_id = ?"),
            {d.countNew, d.countCancel, d.countNewInit, d.countCancelInit, d.stampId});
        // Throws without committing, so a partial set of updates never becomes final through this
        // guard.
        if (changed != 1)
            throw AppError(kErrHoldingRow,
                           QStringLiteral("邮品%1的库存更新了%2行(应为1行)").arg(d.stampId).arg(changed));
    }
    tx.commit();
    return {};
}

bool readCounts(db::Connection& conn, qint64 stampId, Counts* counts) {
    // The delta carries only the id; readHeld uses nothing else.
    const QHash<qint64, Held> held = readHeld(conn, {Delta{stampId}});
    const auto it = held.constFind(stampId);
    if (it == held.constEnd()) return false;
    *counts = it->counts;
    return true;
}

Result setOpening(db::Connection& conn, qint64 stampId, const qint64* countNewInit, const qint64* countCancelInit) {
    // A null pointer means the value is kept and is not checked.
    for (const qint64* typed : {countNewInit, countCancelInit})
        if (typed && (*typed < 0 || *typed > kCountMax))
            return Result::failed(QStringLiteral("期初数量必须是 0 到 %1 之间的整数!").arg(kCountMax));
    db::TransactionGuard tx(conn);
    Counts now;
    if (!readCounts(conn, stampId, &now))
        return Result::failed(QStringLiteral("以下邮品已不存在(邮品编码)：") + QString::number(stampId));
    Delta d{stampId};
    // The opening count and the holding move by the same difference. For example, stored opening
    // 10 and typed 15 give +5 to both, so a holding of 40 becomes 45.
    if (countNewInit) d.countNewInit = d.countNew = *countNewInit - now.countNewInit;
    if (countCancelInit) d.countCancelInit = d.countCancel = *countCancelInit - now.countCancelInit;
    // apply joins this guard's transaction, so the read above and the update see the same counts.
    const Result applied = apply(conn, {d}, Purpose::OpeningStock);
    if (!applied.ok) return applied;
    tx.commit();
    return {};
}

CopyWriter::CopyWriter(db::Connection& conn) : m_conn(conn) {}

CopyWriter::~CopyWriter() = default;

bool CopyWriter::write(const Copy& c) {
    // A null memo binds as a null QVariant, stored as Null; an empty but non-null text stays empty
    // text.
    const QVariant memo = c.memo.isNull() ? QVariant() : QVariant(c.memo);
    // If any opening count or the scattered flag is given, the full statement runs and missing
    // ones are written as 0. Otherwise only the holdings and memo change, and the opening counts
    // are kept.
    if (c.countNewInit || c.countCancelInit || c.hasScattered) {
        // Each statement is prepared on first use and reused for every later copy.
        if (!m_withOpening)
            m_withOpening = std::make_unique<db::PreparedStatement>(
                m_conn, QStringLiteral("UPDATE tStamp SET count_new=?,count_cancel=?,count_new_init=?,"
                                       "count_cancel_init=?,memo=?,has_scattered=? WHERE stamp_id=?"));
        return m_withOpening->execute({c.countNew, c.countCancel, c.countNewInit.value_or(0),
                                       c.countCancelInit.value_or(0), memo, c.hasScattered.value_or(0), c.stampId}) ==
               1;
    }
    if (!m_holdingsOnly)
        m_holdingsOnly = std::make_unique<db::PreparedStatement>(
            m_conn, QStringLiteral("UPDATE tStamp SET count_new=?,count_cancel=?,memo=? WHERE stamp_id=?"));
    return m_holdingsOnly->execute({c.countNew, c.countCancel, memo, c.stampId}) == 1;
}

// IS NOT also matches NULL fields, so those are reset as well. Shipped rows that are already all
// zero, with a null or empty memo, are left unwritten.
void clearShippedCopies(db::Connection& conn, qint64 firstUserId) {
    conn.execute(QStringLiteral("UPDATE tStamp SET count_new=?,count_new_init=?,count_cancel=?,"
                                "count_cancel_init=?,memo=?,has_scattered=? "
                                "WHERE (count_new IS NOT ? OR count_cancel IS NOT ? OR count_new_init IS NOT ? "
                                "OR count_cancel_init IS NOT ? OR has_scattered IS NOT ? OR "
                                "(memo IS NOT NULL AND memo<>?)) AND stamp_id<?"),
                 {0, 0, 0, 0, QString(""), 0, 0, 0, 0, 0, 0, QString(""), firstUserId});
}

} // namespace holdings
