// Pieces for building SQL text safely. Values never go into the text: they are bound to "?"
// placeholders. What remains in the text is fixed SQL, identifiers checked against the schema
// and quoted here, and literals quoted with modCommon::sqlQuote.
//
// Jet habits and their SQLite forms, for code that carries old statements over:
//   DELETE * FROM t          -> DELETE FROM t
//   SELECT TOP 1 ...         -> SELECT ... LIMIT 1
//   WHERE true / WHERE 1     -> WHERE 1=1
//   IsNull(x), Not IsNull(x) -> x IS NULL, x IS NOT NULL
//   Nz(x, 0), IIf(c, a, b)   -> ifnull(x, 0), CASE WHEN c THEN a ELSE b END
//   LIKE '*abc*'             -> LIKE ? ESCAPE '\' bound to db::likeContains("abc")
//   #2011-02-11#             -> '2011-02-11' (dates are text)
// Text columns that Jet compared without regard to case are declared COLLATE NOCASE in the
// schema, so "=" and ORDER BY behave as before without anything in the statements.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// A piece of SQL and the values of its placeholders, in order.
struct SqlText {
    QString text;
    QVariantList params;

    SqlText() = default;
    SqlText(QString t, QVariantList p = {}) : text(std::move(t)), params(std::move(p)) {}
    // Blank as the rest of the program counts it: nothing but spaces.
    bool isBlank() const;
    bool operator==(const SqlText& other) const { return text == other.text && params == other.params; }
};

namespace db {

// The escape character likeContains uses; statements say LIKE ? ESCAPE '\'.
constexpr char16_t kLikeEscape = u'\\';

// The most characters a search keyword holds: the longest name or code field of the older data
// files the catalogue comes from. Longer texts are no search anyone means, and the engine refuses
// patterns of tens of thousands of bytes ("LIKE or GLOB pattern too complex"), so the search boxes
// take no more and likeContains cuts what reaches it by another way.
constexpr int kMaxSearchText = 255;

// A LIKE pattern that matches any text containing keyword (its first kMaxSearchText characters)
// as it stands: "%", "_" and the escape character inside the keyword match only themselves.
QString likeContains(const QString& keyword);

// An identifier between double quotes, inner double quotes doubled. Only for names the program
// itself holds or has checked against the schema.
QString quoteIdentifier(const QString& name);

// True when name is a plain SQL identifier: a letter or "_" first, then letters, digits, "_".
bool isPlainIdentifier(const QString& name);

// "IN (?,?,…)" with one placeholder a value and the values bound, for lists of ids and codes
// ("stamp_id " + inList(ids).text). An empty list gives "IN (NULL)", which matches no row.
SqlText inList(const QVariantList& values);
SqlText inList(const QList<qint64>& values);

} // namespace db
