// The small data layer behind quotation sets and stamp themes: a stamp's market prices in one
// set (tStampQuotation), the links between stamps and themes (tStampTheme), and the current
// set, which every stamp query filters by.
//
// Ids come as text, as the windows hold them, and reach SQL only as bound numbers; a text that
// is not a whole number throws 13 "Type mismatch". An empty quotation id means "no current set":
// nothing is read or written for it, and no error is raised.
//
// The writes run inside the caller's transaction when it holds one and throw on failure
// (AppError/DbError), so that transaction is rolled back rather than committed without the
// row; a caller without a transaction reports the failure through its own error tail.
#pragma once

#include <QString>

// The current quotation set: its id and date as text, "" when no set is current. Written by
// modQuotation::getCurrQuotation and by the quotation-set window when it makes a set current.
extern QString gCurrQuotationId;
extern QString gCurrQuotationDate;

namespace modQuotation {

// Loads the set whose active_status is 1 (the lowest id, should there ever be two) into
// gCurrQuotationId and gCurrQuotationDate; both "" when none is current. On failure the two
// keep what they held, the failure is logged under "modQuotation.getCurrQuotation()" and the
// answer is false.
bool getCurrQuotation();
// True when a set is current.
bool hasCurrQuotation();

// Inserts the stamp's prices in the set. Does not look for an existing row: a second one for
// the same pair fails. Throws.
void createStampQuotation(const QString& stampId, const QString& quotationId, double priceNew,
                          double priceCancel);
// Sets the stamp's prices in the set; a pair without a row changes nothing. Throws.
void updateStampQuotation(const QString& stampId, const QString& quotationId, double priceNew,
                          double priceCancel);
// Links the stamp to the theme (a tTheme class_code). Throws, also for a link that exists.
void createStampTheme(const QString& stampId, const QString& themeId);
// Removes the link; a link that does not exist changes nothing. Throws.
void deleteStampTheme(const QString& stampId, const QString& themeId);

} // namespace modQuotation

namespace modClass {

// True when the stamp has a price row in the set; false for an empty quotation id. The stamp
// save asks it before choosing between update and create. Throws.
bool checkStampQuotationExist(const QString& stampId, const QString& quotationId);

} // namespace modClass
