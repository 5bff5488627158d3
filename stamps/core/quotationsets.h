// Quotation sets without a window: the list of sets, newest first; a new set with its price rows;
// a change of date and remark; the delete; and making a set current, which every stamp query
// follows. The quotation-set window and its editor stay thin on top of these.
//
// Every routine takes the connection it works on and throws AppError/DbError on failure; the
// writes that touch more than one row run in one transaction (joining the caller's when one is
// open), so a failure leaves the data file as it was.
#pragma once

#include "app/core/recordid.h"
#include "app/db/longjob.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace db {
class Connection;
}

namespace QuotationSets {

struct QuotationSet {
    RecordId id = kNoRecord;
    QString date;
    int activeStatus = 0;
    QString remark;
};

// Compares two set dates as the dates they spell (stampItem::quotationDateKey): "2009-9" is older
// than "2009-10", "2009" older than "2009-1", a text that spells no date older than any date;
// two spellings of one date compare as text, so the order is total. Negative: a is older.
int compareDates(const QString& a, const QString& b);

// Every set, newest date first (ties: the higher id first).
QList<QuotationSet> listSets(db::Connection& conn);

// The price rows of a whole set are written or deleted in steps of one transaction, so that the
// long job that runs the write (JobControl::stepListener) shows how far it has come and sees a stop
// between them. The listener is told the price rows written (or deleted) so far and those the write has to do, as
// counted at its start, after every step; it answers false to stop: the write then rolls back and
// throws PriceRowsStopped. Whatever it does, it must not write through the connection (the write
// would join the set's transaction).
struct PriceRowsSteps {
    db::StepListener listener;
    // Rows per step; 0: as many as take about kPriceRowsStepMs, learnt from the steps before.
    int rows = 0;
};
inline constexpr int kPriceRowsStepMs = 25;

// The listener asked to stop; nothing was written.
class PriceRowsStopped : public std::exception {
public:
    const char* what() const noexcept override { return "price rows stopped"; }
};

// A new set with the date and remark exactly as typed and one price row per stamp: a copy of
// every price row of copyFrom (> 0), or 0 and 0 for every stamp of tStamp (copyFrom 0). All or
// nothing: one transaction, the price rows written in steps of it. Answers the new id; -1 when
// the user's id range is used up (the window warns with modStamp::idLimitText()) and 0 when no id
// could be read (logged); nothing is written then. The date must not be empty (AppError 5).
qint32 createSet(db::Connection& conn, const QString& date, const QString& remark, RecordId copyFrom,
                 const PriceRowsSteps& steps = {});

// Changes date and remark of a set; AppError 3021 when the set no longer exists. A new date of the
// current set goes into currentQuotation() and is told through its currentQuotationChanged().
// loaded: the date and remark the dialog showed; a set that holds others now (another copy of the
// program changed it meanwhile) is left as it is, and the answer is false.
bool changeSet(db::Connection& conn, RecordId id, const QString& date, const QString& remark,
               const std::optional<std::pair<QString, QString>>& loaded = std::nullopt);

enum class DeleteVerdict { Allowed, Protected, Current };
// Shipped sets are protected from everyone but the built-in administrator; the current set
// cannot be deleted, since every stamp query reads its prices.
DeleteVerdict checkDelete(RecordId id, RecordId currentId);
// Deletes the set and its price rows, in steps of one transaction as createSet writes them;
// refuses what checkDelete refuses (AppError 5).
void deleteSet(db::Connection& conn, RecordId id, const PriceRowsSteps& steps = {});

// Makes the set current in one transaction (every other set loses the flag), then sets
// currentQuotation() and tells its currentQuotationChanged(). Whether the set is current already
// is the data file's to say (another copy may have made another one current meanwhile): a set
// current in the file and in currentQuotation() changes nothing and tells nobody. AppError 3021
// when the set no longer exists; the flags and the values stay as they were on any failure.
void makeCurrent(db::Connection& conn, RecordId id);

} // namespace QuotationSets
