/*
 * Keeps each query with the rows it answered, and later runs each query again and checks the new
 * answer cell by cell. read() and keep() append parts in call order, and the first part appended
 * is treated as the record's own row. compare() re-runs every part inside the caller's
 * transaction; reread() builds a fresh snapshot from the same queries for the next save.
 */
#include "app/db/rowsnapshot.h"

#include "app/db/connection.h"

#include <QByteArray>
#include <QMetaType>
#include <cmath>

namespace db {

namespace {

bool isNumber(const QVariant& v) {
    const int id = v.metaType().id();
    // Only these three kinds count as numbers; any other kind, a bool included, falls through to
    // the type-and-value check.
    return id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::Double;
}

// Two cells alike: both Null, or the same value. Numbers are compared by value, whole or not (a
// list's query may give a whole 0 where the table holds 0.0), and exactly, so a price of 1.005
// changed to 1.0049 counts; NaN equals itself. Other kinds compare as they are.
bool sameCell(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid()) return false;
    if (!a.isValid()) return true;
    if (isNumber(a) && isNumber(b)) {
        // Both whole: compared as 64-bit integers, so Int 3 equals LongLong 3.
        if (a.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Double)
            return a.toLongLong() == b.toLongLong();
        // At least one side is Double: both compared as doubles, so Int 0 equals Double 0.0.
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.metaType() != b.metaType()) return false;
    return a == b;
}

} // namespace

QList<QVariantList> RowSnapshot::rowsOf(Connection& conn, const QString& sql, const QVariantList& params) {
    const Recordset rs = conn.query(sql, params);
    QList<QVariantList> rows;
    rows.reserve(rs.rowCount());
    // Rows keep the order the query answered them in, since sameRows compares by position.
    for (int r = 0; r < rs.rowCount(); ++r) {
        QVariantList row;
        row.reserve(rs.columnCount());
        for (int c = 0; c < rs.columnCount(); ++c)
            row.append(rs.value(r, c));
        rows.append(row);
    }
    return rows;
}

bool RowSnapshot::sameRows(const QList<QVariantList>& a, const QList<QVariantList>& b) {
    // Position by position: the same rows in another order count as a change.
    if (a.size() != b.size()) return false;
    for (int r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size()) return false;
        for (int c = 0; c < a[r].size(); ++c)
            if (!sameCell(a[r][c], b[r][c])) return false;
    }
    return true;
}

void RowSnapshot::read(Connection& conn, const QString& sql, const QVariantList& params) {
    m_parts.append({sql, params, rowsOf(conn, sql, params)});
}

void RowSnapshot::keep(const QString& sql, const QVariantList& params, const QList<QVariantList>& rows) {
    m_parts.append({sql, params, rows});
}

RowSnapshot::Verdict RowSnapshot::compare(Connection& conn) const {
    // With no parts the loop never runs, so an empty snapshot answers AsRead.
    Verdict verdict = Verdict::AsRead;
    for (int i = 0; i < m_parts.size(); ++i) {
        const Part& p = m_parts[i];
        const QList<QVariantList> now = rowsOf(conn, p.sql, p.params);
        // Gone returns at once; a Changed part does not stop the loop, so every later query still
        // runs.
        if (i == 0 && now.isEmpty() && !p.rows.isEmpty()) return Verdict::Gone;
        if (!sameRows(p.rows, now)) verdict = Verdict::Changed;
    }
    return verdict;
}

RowSnapshot RowSnapshot::reread(Connection& conn) const {
    RowSnapshot now;
    for (const Part& p : m_parts)
        now.read(conn, p.sql, p.params);
    return now;
}

} // namespace db
