// The import of 3.5 data files: users, the units, currencies, stamp types and stamp classes a
// user added, the user's stamps with their pictures, the holdings of every stamp, the prices of
// the two quotation sets the current catalogue also has, and one purchase and one sale order per
// date of the 3.5 holding history.
//
// The older file is read whole and checked first (its password, the tables and columns read
// below, every code mapped or importable, every stamp id numbered, no user clashing with one the
// current file keeps); only then is the current file changed, in one transaction that also holds
// the data reset: any failure leaves the current data as it was.
//
// The 3.5 views the import reads are computed from the base tables, since the reader sees tables
// only; a file that holds a table of a view's name is read through that table instead:
//  - vStampHistory: tStampHistory joined with tStamp for stamp_code and stamp_name;
//  - vStamp: tStamp joined with tStampQuotation and tUnitClass, for unit_name per stamp and set;
//
// The holdings are the counts bought ("1010") less the counts sold ("1020") over the saved
// history records ("2010"), the very lines the rebuilt orders hold, so holdings and orders agree;
// records of any other status (作废 and the like) stand for no copies.
#pragma once

#include "maintenance/core/import/upgrade.h"

#include <QDateTime>

namespace upgrade {

// current: the open current data file, outside any transaction. oldPath: the 3.5 file.
// importTime: the moment the rebuilt orders are stamped with (runImport gives the present one).
ImportOutcome importV35(db::Connection& current, const QString& oldPath, const QDateTime& importTime,
                        const ImportListener& listener = ImportListener());

} // namespace upgrade
