// The stamp list print-out "邮品资料": the stamps the stamp window lists, one line each with id,
// class, code, name, issue date, face value, unit, type and the two market prices of the current
// quotation set, and the number of stamps at the end. A description for the report engine plus
// the navigator's bound list query.
#pragma once

#include "app/print/reportdocument.h"
#include "stamps/core/stampquery.h"

#include <memory>

namespace rptStampList {

// The layout: landscape, the controls at their places in twips.
report::Definition definition();

// Starts the list query (the navigator's, with its bound values), or takes the rows the stamp
// window's list has read of it (listed), and fills in the company line and "N条记录". A failure
// shows the error window, writes "rptStampList.Init()" to the log and answers nullptr, so no
// preview opens on a print-out that could not be prepared.
std::shared_ptr<report::Document> Init(const SqlText& sql, const QDate& printDate = QDate::currentDate(),
                                       std::shared_ptr<db::Recordset> listed = {});

} // namespace rptStampList
