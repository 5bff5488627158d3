/*
 * Reads every stamp with its unit's class name into two parallel vectors, a StampRef and a
 * case-folded "code\nname" text per row, and answers a typed text with the indexes of the rows
 * whose text contains it; filter reads only the folded texts, so it finds nothing before load has
 * run.
 */
#include "orders/stampchoices.h"

#include "app/db/connection.h"

#include <QStringMatcher>

void StampChoices::load(db::Connection& conn) {
    const db::Recordset rs = conn.query(QStringLiteral(
        "SELECT s.stamp_id, s.stamp_code, s.stamp_name, "
        "(SELECT class_name FROM tUnitClass u WHERE u.class_code = s.unit_code) AS unit_name "
        "FROM tStamp s ORDER BY s.stamp_code"));
    std::vector<StampRef> rows;
    std::vector<QString> folded;
    rows.reserve(size_t(rs.rowCount()));
    folded.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r) {
        rows.push_back(StampRef{rs.value(r, 0).toLongLong(), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3)});
        // A newline cannot be typed into the one-line box, so no match spans code and name.
        folded.push_back((rows.back().stampCode + QLatin1Char('\n') + rows.back().stampName).toCaseFolded());
    }
    // Swapped in only after every row was read, so a query that throws keeps the earlier rows.
    m_rows.swap(rows);
    m_folded.swap(folded);
}

std::vector<int> StampChoices::filter(const QString& text) const {
    std::vector<int> hits;
    if (text.isEmpty()) return hits;
    const QStringMatcher matcher(text.toCaseFolded(), Qt::CaseSensitive);
    for (size_t r = 0; r < m_folded.size(); ++r)
        if (matcher.indexIn(m_folded[r]) >= 0) hits.push_back(int(r));
    return hits;
}
