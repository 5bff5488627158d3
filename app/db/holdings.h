// The one place where the stamps' holdings (tStamp.count_new and count_cancel) and their opening
// counts (count_new_init and count_cancel_init) are written: by the orders on their save and their
// deletion, and by the opening-stock grid; and, as absolute values, by the import and the data
// reset (see Copy below). A change made while the collector works may lose or double no copy:
//  - every change is a bound signed delta (count_new = count_new + ?), never a count pasted into
//    the statement text and never an absolute value taken from a list read earlier, so a change
//    another window wrote in between is kept;
//  - a change that would take a count below 0, or lower one that is below 0 already (older files
//    may hold such values), or take it out of the 16-bit range the counts are kept in, is refused
//    before anything is written, naming the stamps and the counts held;
//  - the stored counts are read inside the same transaction as the write;
//  - every update must change exactly one stamp; otherwise the whole change fails;
//  - the routines join the caller's transaction (app/db/transactionguard.h), so the holdings go
//    with the order's lines and header or not at all.
#pragma once

#include "app/core/domainfacts.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace db {
class Connection;
class PreparedStatement;
} // namespace db

namespace holdings {

// The 16-bit range the counts are kept in.
using domain::kCountMax;
using domain::kCountMin;

// A refusal or failure, with the text to show.
struct Result {
    bool ok = true;
    QString message;
    static Result failed(const QString& text) { return Result{false, text}; }
};

// What a change of counts is part of; it names the refusal ("不能保存" / "不能删除").
enum class Purpose { Save, Delete, OpeningStock };

// The change of one stamp's counts: what is added to its mint and used holdings and to its
// mint and used opening counts.
struct Delta {
    qint64 stampId = 0;
    qint64 countNew = 0;
    qint64 countCancel = 0;
    qint64 countNewInit = 0;
    qint64 countCancelInit = 0;
    bool isZero() const { return !countNew && !countCancel && !countNewInit && !countCancelInit; }
};

// The counts of a stamp as the data file holds them.
struct Counts {
    qint64 countNew = 0;
    qint64 countCancel = 0;
    qint64 countNewInit = 0;
    qint64 countCancelInit = 0;
};

// Refuses when one of the deltas would take a count below 0, lower one already below 0 or leave
// the 16-bit range; the message names each such stamp's code with the counts it holds. A stamp
// that does not exist is refused too. Reads only.
Result checkDeltas(db::Connection& conn, const QList<Delta>& deltas, Purpose purpose = Purpose::Save);

// Checks the deltas, then applies them, each update changing exactly one stamp (deltas of the same
// stamp are added up first). Joins the caller's transaction or runs its own. A refusal writes
// nothing; a failure of the data file throws (DbError, or AppError when a stamp was not changed
// exactly once) and leaves the caller's transaction to roll back.
Result apply(db::Connection& conn, const QList<Delta>& deltas, Purpose purpose = Purpose::Save);

// Sets a stamp's opening counts (a value not given stays): the difference to the opening count
// stored now, read in the same transaction, moves the opening count and the holding beside it
// alike, so purchases and sales saved meanwhile stay in the holding. Refused as apply refuses;
// the typed count itself must lie in 0..kCountMax.
Result setOpening(db::Connection& conn, qint64 stampId, const qint64* countNewInit, const qint64* countCancelInit);

// The stored counts of a stamp; false when there is no such stamp.
bool readCounts(db::Connection& conn, qint64 stampId, Counts* counts);

// Absolute counts, for the two writers that keep no earlier count: the import, which copies an
// older file's holdings onto its stamps, and the data reset, which empties the collector's. Both
// run in their own transaction with every window closed, and tell the windows afterwards that
// everything changed. Opening counts and the scattered flag are written only when given.
struct Copy {
    qint64 stampId = 0;
    qint64 countNew = 0, countCancel = 0;
    std::optional<qint64> countNewInit, countCancelInit, hasScattered;
    QString memo; // a null text is stored as Null
};

// Writes copies one stamp after another with statements prepared once (an import writes
// thousands); must be destroyed before its connection is closed.
class CopyWriter {
public:
    explicit CopyWriter(db::Connection& conn);
    ~CopyWriter();
    // False when no stamp has the id.
    bool write(const Copy& copy);

private:
    db::Connection& m_conn;
    std::unique_ptr<db::PreparedStatement> m_withOpening, m_holdingsOnly;
};

// The data reset: every shipped stamp (id below firstUserId) with any holdings field set
// (holdings, negative ones included, opening counts, the scattered flag, a memo) is set back to
// none in all of them. With the orders gone, a field left standing would break the holdings rule
// (an opening stock above a holding of 0) and reach the next import.
void clearShippedCopies(db::Connection& conn, qint64 firstUserId);

} // namespace holdings
