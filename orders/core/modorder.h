// What the order windows share, without widgets: the fixed order classes (name, number prefix,
// effect on the holdings), the next order number of a class and day, the dropping of an unsaved
// placeholder order, and the per-stamp difference between an order's stored and new lines.
//
// The holdings themselves move only through app/db/holdings.h (through orders/core/orderholdings.h).
#pragma once

#include "app/core/domainfacts.h"
#include "app/core/recordid.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace db {
class Connection;
}

namespace modOrder {

// The order statuses under the names the order code knows them by.
using domain::kStatusCancelled;
using domain::kStatusPlaceholder;
using domain::kStatusSaved;

// "现款采购" / "现款销售"; empty for any other class.
QString getOrderClassName(qint32 orderClass);
// domain::kOrderPurchasePrefix / kOrderSalePrefix; empty for any other class.
QString getOrderNoPrefix(qint32 orderClass);
// +1 or -1: the factor a saved line's counts take on their way into the holdings; 0 for any
// other class, which no holdings change may use.
int holdingFactor(qint32 orderClass);

// The last number a day can give: the sequence has four digits.
constexpr int kMaxSequence = 9999;

// Takes the next order number of a prefix and an eight-digit date code: the prefix, "-", the
// date code, "-" and four digits. A number is given once in the data file's life: one above the
// last the day gave (kept with the ids' marks) and above the highest sequence the day holds,
// whatever the order's status (placeholders of open or abandoned windows reserve theirs), so a
// number freed by a delete never comes back for another order. The sequence is read as a number
// from the last four digits, so numbers of other shapes (an imported order with a short
// sequence) neither count nor stop the count. Joins the caller's transaction, which writes the
// order under the number: rolled back, the number is not taken.
//
// Empty when no number can be given; refusal then holds the message to show: the day's 9999
// numbers are used, the date code is not eight digits, the prefix is empty, or the data file
// could not be read or written (logged under "modOrder.checkOrderNameExist()").
QString checkOrderNameExist(db::Connection& conn, const QString& prefix, const QString& dateCode,
                            QString* refusal = nullptr);

// Drops the placeholder of an order window left without saving. Only a placeholder goes: a
// saved or cancelled order of that number stays (deleting one is the management window's
// command, which gives its copies back). False on a failure of the data file (logged).
bool deleteOrder(db::Connection& conn, const QString& orderNo);

// The counts of one line that move holdings.
struct LineCounts {
    RecordId stampId = kNoRecord;
    qint64 countNew = 0;
    qint64 countCancel = 0;
};

// One stamp's change: new counts minus old counts.
struct StampDiff {
    RecordId stampId = kNoRecord;
    qint64 countNew = 0;
    qint64 countCancel = 0;
    bool isZero() const { return countNew == 0 && countCancel == 0; }
};

// For each stamp that occurs in either list, the sum of its new counts minus the sum of its old
// counts; stamps in order of first appearance, those of the new lines first. A stamp whose sums
// are equal has a row of zeros.
QList<StampDiff> getOrderWareDiff(const QList<LineCounts>& oldLines, const QList<LineCounts>& newLines);

} // namespace modOrder
