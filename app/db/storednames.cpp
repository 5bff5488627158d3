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

namespace {

// The column as boxText::storedName folds a name: the characters that show nothing that pastes bring
// in left out (zero-width ones, the direction marks, the byte-order mark), tabs, line ends and the
// wide blanks as blanks, every run of blanks one blank, none around. The engine's parser holds only
// so many calls one inside another (some twenty-five, fewer inside a list's query), so the rarer
// invisible characters (the embeddings and isolates) are left to the boxes, which drop them as
// they are typed. A run is folded whatever its length: each blank becomes a pair of markers, the
// pairs' joins go, and the pair left of each run is one blank again; the markers are control
// characters a name never keeps, taken out first.
QString storedNameSql(const QString& column, Qt::CaseSensitivity cs = Qt::CaseInsensitive) {
    QString e = quoteIdentifier(column);
    const auto replaced = [&e](char16_t from, const QString& to) {
        e = QStringLiteral("replace(%1,char(%2),%3)").arg(e, QString::number(int(from)), to);
    };
    for (char16_t u : {char16_t(0x200B), char16_t(0x200C), char16_t(0x200D), char16_t(0x200E), char16_t(0x200F),
                       char16_t(0xFEFF), char16_t(1), char16_t(2)})
        replaced(u, QStringLiteral("''"));
    for (char16_t u : {u'\t', u'\n', char16_t(0x3000), char16_t(0xA0)})
        replaced(u, QStringLiteral("' '"));
    e = QStringLiteral("replace(replace(replace(%1,' ',char(1,2)),char(2,1),''),char(1,2),' ')").arg(e);
    // A function's value has no collation of its own: the column's is named again.
    return QStringLiteral("trim(%1,' ') COLLATE %2")
        .arg(e, cs == Qt::CaseSensitive ? QStringLiteral("BINARY") : QStringLiteral("NOCASE"));
}

} // namespace

SqlText storedNameIs(const QString& column, const QString& typed, Qt::CaseSensitivity cs) {
    const QString wanted = boxText::storedName(typed);
    if (wanted.isEmpty()) return SqlText(QStringLiteral("0=1"));
    // The pattern narrows the rows cheaply before each is folded.
    return SqlText(QStringLiteral("(") + quoteIdentifier(column) + QStringLiteral(" LIKE ? ESCAPE '\\' AND ") +
                       storedNameSql(column, cs) + QStringLiteral("=?)"),
                   {foldedPattern(wanted), wanted});
}

SqlText storedNameContains(const QString& column, const QString& typed) {
    const QString wanted = boxText::storedName(typed);
    if (wanted.isEmpty()) return SqlText(QStringLiteral("0=1"));
    return SqlText(QStringLiteral("(") + quoteIdentifier(column) + QStringLiteral(" LIKE ? ESCAPE '\\' AND ") +
                       storedNameSql(column) + QStringLiteral(" LIKE ? ESCAPE '\\')"),
                   {foldedPattern(wanted), likeContains(wanted)});
}

} // namespace db
