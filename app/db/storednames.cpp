#include "app/db/storednames.h"

#include "app/core/boxtext.h"
#include "app/db/connection.h"
#include "app/db/recordset.h"
#include "app/db/sqltext.h"

namespace db {

namespace {

bool isBlankOrInvisible(QChar c) {
    return c == QLatin1Char(' ') || c == QChar(0x3000) || c == QChar(0xA0) || boxText::isInvisible(c);
}

// A pattern every stored text that folds to wanted matches: its characters in order, anything
// between them. The engine narrows the rows; each is then read as names are stored.
QString foldedPattern(const QString& wanted) {
    QString pattern(QLatin1Char('%'));
    for (const QChar c : wanted) {
        if (isBlankOrInvisible(c)) continue;
        if (c == QChar(kLikeEscape) || c == QLatin1Char('%') || c == QLatin1Char('_')) pattern += QChar(kLikeEscape);
        pattern += c;
        pattern += QLatin1Char('%');
    }
    return pattern;
}

} // namespace

QList<qint64> rowsNamed(Connection& conn, const QString& table, const QString& idColumn, const QString& nameColumn,
                        const QString& name, int most) {
    QList<qint64> ids;
    const QString wanted = boxText::storedName(name);
    if (wanted.isEmpty()) return ids;
    const Recordset rs =
        conn.query(QStringLiteral("SELECT ") + quoteIdentifier(idColumn) + QLatin1Char(',') +
                       quoteIdentifier(nameColumn) + QStringLiteral(" FROM ") + quoteIdentifier(table) +
                       QStringLiteral(" WHERE ") + quoteIdentifier(nameColumn) + QStringLiteral(" LIKE ? ESCAPE '\\'"),
                   {foldedPattern(wanted)});
    for (int row = 0; row < rs.rowCount() && (most < 0 || ids.size() < most); ++row)
        if (boxText::storedName(rs.text(row, 1)).compare(wanted, Qt::CaseInsensitive) == 0)
            ids << rs.value(row, 0).toLongLong();
    return ids;
}

QString trimmedNameSql(const QString& column) {
    QString around = QStringLiteral(" \t\r\n");
    around += QChar(0x3000);
    around += QChar(0xA0);
    for (char16_t u = 0x200B; u <= 0x200F; ++u)
        around += QChar(u);
    for (char16_t u = 0x202A; u <= 0x202E; ++u)
        around += QChar(u);
    for (char16_t u = 0x2066; u <= 0x2069; ++u)
        around += QChar(u);
    around += QChar(0x2060);
    around += QChar(0xFEFF);
    // A function's value has no collation of its own: the column's is named again.
    return QStringLiteral("trim(") + quoteIdentifier(column) + QStringLiteral(",'") + around +
           QStringLiteral("') COLLATE NOCASE");
}

} // namespace db
