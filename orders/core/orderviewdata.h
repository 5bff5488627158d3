// What the order view pane reads, free of widgets: one order's header as vOrder gives it and its
// lines in the order they were entered. Order numbers reach SQL only as bound values. Everything
// runs on the shared connection and throws on failure for the pane's error tail.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/recordid.h"
#include "app/db/recordset.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace db {
class Connection;
}

namespace orderView {

// One order as vOrder gives it. Texts take "" for Null; the amounts of a placeholder that was
// never saved read as 0.
struct OrderHeader {
    QString orderNo;
    QString orderClassCode;
    QString orderDate;
    RecordId contactId = kNoRecord; // kNoRecord for an order without a contact
    QString contactName;
    QString status;
    QString statusName;
    QString remark;
    double priceTotal = 0;
    double priceAct = 0;
};

// The order with that number; nothing when vOrder holds none (or for "").
std::optional<OrderHeader> loadOrder(db::Connection& conn, const QString& orderNo);
// The reads that fill the pane (the order and its lines), as texts whose tables the engine can name.
QStringList paneReads();

// The order's lines with the fields of the lines' column settings, by id, whatever the columns'
// order; no rows for "". A column setting whose field is no plain name throws 3265.
std::shared_ptr<db::Recordset> queryLines(db::Connection& conn, const XArray& columns, const QString& orderNo);

// The order and its lines as one read of the file (loadOrder and queryLines): a write of another
// copy of the program never lands between the two, so the header and the lines shown are of one
// state of the order. No header: no order of that number, and no lines.
struct OrderRead {
    std::optional<OrderHeader> header;
    std::shared_ptr<db::Recordset> lines;
};
OrderRead readOrder(db::Connection& conn, const XArray& columns, const QString& orderNo);

// The caption of the order date: the date an order of that class was bought or sold on.
QString dateCaption(qint32 orderClass);

} // namespace orderView
