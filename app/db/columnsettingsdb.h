// The column settings of the lists, read from table tColumnSettings into the arrays of
// app/core/columnsettings.h.
#pragma once

#include "app/core/columnsettings.h"

namespace modXArrayDB {

// Loads the start-up groups 0, 14, 1, 2, 4, 3, 8, 10, 11, 12, 13, in this order, into the
// global arrays below, replacing their content in place. Runs on the shared connection (this and
// loadGroupInto are defined in qv_conn, which no core links). Every
// one of these groups must have rows: an empty group throws AppError (3021) for the caller's
// error tail, and the groups after it stay as they were.
void loadColumnSettings();
// The rows of one group in col_idx order into target (replacing its content in place); throws
// AppError 3021 when the group has no rows. Used for the groups the quotation-set window (5), the
// reference-list dialog (6) and the user window (7) read when they open.
void loadGroupInto(int group, XArray& target);

// The select list of a grid's columns. Field names come from the column settings in the data
// file; only plain names reach a statement, anything else throws AppError 3265.
QString checkedFieldList(const XArray& columns);

} // namespace modXArrayDB
