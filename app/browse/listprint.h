// The list print-out of a browse window (the stamp list, the contact list), prepared with the
// hourglass showing.
#pragma once

#include "app/db/sqltext.h"
#include "app/print/reportdocument.h"

#include <memory>

namespace report {

// Starts the list query (the navigator's, with its bound values) on the shared connection, or
// takes the rows the window's list has read of it (see prepareList), and makes the document of
// definition def with the company line and "N条记录". A failure shows the error window, writes
// def.name + ".Init()" to the log and answers nullptr, so no preview opens on a print-out that
// could not be prepared.
std::shared_ptr<Document> prepareListPrint(Definition def, const SqlText& sql, const QDate& printDate,
                                           std::shared_ptr<db::Recordset> listed = {});

} // namespace report
