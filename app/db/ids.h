// Next ids of the number-keyed tables. Ids are split in two ranges so that a user's rows never
// collide with the shipped catalogue's when a newer catalogue is installed over a used file.
#pragma once

#include "app/core/domainfacts.h"

#include <QString>
#include <QtGlobal>

namespace db {
class Connection;
}

namespace modStamp {

// The two ranges: 1..kAdminIdLimit for the shipped catalogue, kFirstUserId and up for the rest.
using domain::kAdminIdLimit;
using domain::kFirstUserId;

// The next id of field in table for the logged-in user's range: 1..99999 for the built-in
// administrator (the shipped catalogue), 100001 and up for everyone else; 100000 is never given.
// A number is given once in a data file's life: above the last one given in that table and range
// (kept in the file's tIdMark) and above every row there, so a deleted row's number never comes
// back for another row. Table and field must be a table and its column in the schema. Joins the
// caller's transaction (or runs its own): rolled back, the number is not taken.
//
// Callers must go on only with an answer above 0, and insert their row at once:
//  -1  the administrator's range is full. Nothing is shown here: the caller is inside its write
//      transaction, so it rolls back and hands idLimitText() to the window that shows it.
//   0  the id could not be read (unknown table or field, database failure); logged under
//      "modStamp.getNewId()", nothing shown. No row may ever be written with id 0.
qint32 getNewId(db::Connection& conn, const QString& table, const QString& field);
// The same on the program's shared connection (defined in qv_conn, which no core links).
qint32 getNewId(const QString& table, const QString& field);
// The next number of a series that is not a table's id column (the sequence of one prefix's
// order numbers of one day, under the series name "DIDA-20240105-"): given once in the data
// file's life as ids are, one above the higher of the series' mark and highest (the highest the
// rows hold now). Joins the caller's transaction, which writes the row under the number: rolled
// back, the number is not taken. Throws what the engine throws.
qint64 takeSeriesNumber(db::Connection& conn, const QString& series, qint64 highest);
// The last id given in table's user range (100001 and up), or the last number given in a series;
// 0 when none was given yet. Rows written with their own numbers (an import) go above it, so that
// none of them takes a number given before and freed. Throws what the engine throws.
qint64 lastGivenUserId(db::Connection& conn, const QString& table);
qint64 lastSeriesNumber(db::Connection& conn, const QString& series);
// The warning for getNewId's -1: "ID已达到上限(99999)！".
QString idLimitText();

} // namespace modStamp
