// The contact list print-out "联系人": the contacts the contact window or the picker lists, one
// line each with id, class, name, the telephones, e-mail and the business post code, address and
// telephone, and the number of contacts at the end. A description for the report engine plus the
// navigator's bound list query.
#pragma once

#include "app/db/sqltext.h"
#include "app/print/reportdocument.h"

#include <memory>

namespace rptContactList {

// The layout: landscape, the controls at their places in twips.
report::Definition definition();

// Runs the list query (the navigator's, with its bound values) and fills in the company line
// and "N条记录". A failure shows the error window, writes "rptContactList.Init()" to the log and
// answers nullptr, so no preview opens on a print-out that could not be prepared.
std::shared_ptr<report::Document> Init(const SqlText& sql, const QDate& printDate = QDate::currentDate());

} // namespace rptContactList
