// The small data layer behind quotation sets and stamp themes: a stamp's market prices in one
// set (tStampQuotation), the links between stamps and themes (tStampTheme), and the current
// set, which every stamp query filters by.
//
// Ids reach SQL only as bound numbers. A quotation id of kNoRecord means "no current set":
// nothing is read or written for it, and no error is raised.
//
// The writes run inside the caller's transaction when it holds one and throw on failure
// (AppError/DbError), so that transaction is rolled back rather than committed without the
// row; a caller without a transaction reports the failure through its own error tail.
#pragma once

#include "app/core/recordid.h"

#include <QObject>
#include <QString>

namespace db {
class Connection;
}

// The current quotation set, which every stamp query filters by: its id (kNoRecord when no set is
// current) and its date as text. Written by modQuotation::getCurrQuotation and by the quotation
// sets (QuotationSets::makeCurrent, changeSet); whoever shows prices of the current set follows
// currentQuotationChanged(): the main window's status band, the stamp window's list and the batch
// price window.
class CurrentQuotation : public QObject {
    Q_OBJECT
public:
    RecordId id() const { return m_id; }
    const QString& date() const { return m_date; }
    bool isSet() const { return m_id != kNoRecord; }
    // Both at once, so no reader pairs a new id with the old date. Tells nobody: the writer that
    // changes what the user sees says so through currentQuotationChanged().
    void set(RecordId id, const QString& date);
    void setDate(const QString& date) { m_date = date; }
    void clear() { set(kNoRecord, QString()); }

signals:
    void currentQuotationChanged();

private:
    RecordId m_id = kNoRecord;
    QString m_date;
};
CurrentQuotation& currentQuotation();

namespace modQuotation {

// Loads the set whose active_status is 1 (the lowest id, should there ever be two) into
// currentQuotation(); cleared when none is current. On failure it keeps what it held, the
// failure is logged under "modQuotation.getCurrQuotation()" and the answer is false.
bool getCurrQuotation(db::Connection& conn);
// True when a set is current.
bool hasCurrQuotation();

// Inserts the stamp's prices in the set. Does not look for an existing row: a second one for
// the same pair fails. Throws.
void createStampQuotation(db::Connection& conn, RecordId stampId, RecordId quotationId, double priceNew,
                          double priceCancel);
// Sets the stamp's prices in the set; a pair without a row changes nothing. Throws.
void updateStampQuotation(db::Connection& conn, RecordId stampId, RecordId quotationId, double priceNew,
                          double priceCancel);
// Links the stamp to the theme (a tTheme class_code). Throws, also for a link that exists.
void createStampTheme(db::Connection& conn, RecordId stampId, RecordId themeId);
// Removes the link; a link that does not exist changes nothing. Throws.
void deleteStampTheme(db::Connection& conn, RecordId stampId, RecordId themeId);

} // namespace modQuotation

namespace modClass {

// True when the stamp has a price row in the set; false for kNoRecord as the set. The stamp
// save asks it before choosing between update and create. Throws.
bool checkStampQuotationExist(db::Connection& conn, RecordId stampId, RecordId quotationId);

} // namespace modClass
