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
// The warning for getNewId's -1: "ID已达到上限(99999)！".
QString idLimitText();

} // namespace modStamp
