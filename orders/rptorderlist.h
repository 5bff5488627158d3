// The order list print-out: the orders an order management window lists, one line each with
// class, number, date, contact, the two amounts, status and remark, under the class name as
// title and with the number of orders at the end. A description for the report engine plus the
// navigator's bound list query.
#pragma once

#include "app/db/sqltext.h"
#include "app/print/reportdocument.h"

#include <QDate>
#include <memory>

namespace rptOrderList {

// The layout: landscape, the controls at their places in twips; title "单据" until Init sets one.
report::Definition definition();

// Runs the list query and fills in the title, the company line and "N条记录". A failure shows
// the error window, writes "rptOrderList.Init()" to the log and answers nullptr, so no preview
// opens on a print-out that could not be prepared.
std::shared_ptr<report::Document> Init(const QString& title, const SqlText& sql,
                                       const QDate& printDate = QDate::currentDate());

} // namespace rptOrderList
