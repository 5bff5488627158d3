/*
 * Builds SQL pieces that carry no values in the text: a LIKE pattern that finds a keyword anywhere
 * in a text, double-quoted identifiers, a check for plain ASCII identifiers, and "IN" lists whose
 * values are bound to placeholders.
 */
#include "app/db/sqltext.h"

#include "app/core/modcommon.h"

bool SqlText::isBlank() const {
    return modCommon::isBlank(text);
}

namespace db {

QString likeContains(const QString& keyword) {
    // Example: "50%_off" gives "%50\%\_off%", where the two escaped signs match only themselves.
    const QString kept = keyword.left(kMaxSearchText);
    QString pattern;
    // Each kept character becomes at most two, plus the two surrounding "%".
    pattern.reserve(kept.size() * 2 + 2);
    pattern += QLatin1Char('%');
    for (const QChar c : kept) {
        if (c == QChar(kLikeEscape) || c == QLatin1Char('%') || c == QLatin1Char('_')) pattern += QChar(kLikeEscape);
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool isPlainIdentifier(const QString& name) {
    if (name.isEmpty()) return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ascii = c.unicode() < 128;
        // The ASCII test comes first because QChar::isLetter and isDigit also accept letters and
        // digits outside ASCII. A digit passes only after the first character, so "1a" is refused.
        const bool ok = ascii && (c.isLetter() || c == QLatin1Char('_') || (i > 0 && c.isDigit()));
        if (!ok) return false;
    }
    return true;
}

SqlText inList(const QVariantList& values) {
    if (values.isEmpty()) return SqlText(QStringLiteral("IN (NULL)"));
    QString text = QStringLiteral("IN (?");
    text.reserve(4 + 2 * values.size());
    for (qsizetype i = 1; i < values.size(); ++i)
        text += QStringLiteral(",?");
    text += QLatin1Char(')');
    return SqlText(text, values);
}

SqlText inList(const QList<qint64>& values) {
    QVariantList bound;
    bound.reserve(values.size());
    // The ids are wrapped as variants so the list overload builds the text: {7, 9} gives "IN
    // (?,?)" bound to 7 and 9.
    for (qint64 v : values)
        bound << v;
    return inList(bound);
}

} // namespace db
