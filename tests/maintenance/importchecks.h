// What every import must leave for the stamp windows: each stamp listed under 全部邮品 (the
// lists read the stamps with a price row in the current quotation set), and every class, unit,
// type and currency code of a stamp naming a row of its list.
#pragma once

#include "app/db/connection.h"

#include <QString>
#include <QStringList>

namespace importchecks {

// The stamps 全部邮品 lists: the stamp window's query, on the current set.
inline qint64 listedStamps(db::Connection& conn) {
    return conn
        .scalar(QStringLiteral("SELECT count(*) FROM vStamp WHERE quotation_id="
                               "(SELECT quotation_id FROM tQuotation WHERE active_status=1)"))
        .toLongLong();
}

// "stamp 100002: unit_code 0" for every code of a stamp that names no row; empty when sound.
inline QStringList danglingCodes(db::Connection& conn) {
    QStringList out;
    const struct {
        const char* column;
        const char* table;
    } refs[] = {{"stamp_class_code", "tStampClass"},
                {"unit_code", "tUnitClass"},
                {"type_code", "tTypeClass"},
                {"value_money_code", "tMoneyClass"}};
    for (const auto& r : refs) {
        const QString column = QString::fromLatin1(r.column);
        const db::Recordset rs =
            conn.query(QStringLiteral("SELECT s.stamp_id,s.%1 FROM tStamp s WHERE s.%1 IS NULL OR NOT EXISTS "
                                      "(SELECT 1 FROM %2 c WHERE c.class_code=s.%1) ORDER BY s.stamp_id")
                           .arg(column, QString::fromLatin1(r.table)));
        for (int i = 0; i < rs.rowCount(); ++i)
            out << QStringLiteral("stamp %1: %2 %3").arg(rs.text(i, 0), column, rs.text(i, 1));
    }
    return out;
}

} // namespace importchecks
