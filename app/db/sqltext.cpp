#include "app/db/sqltext.h"

namespace db {

QString likeContains(const QString& keyword) {
    QString pattern;
    pattern.reserve(keyword.size() * 2 + 2);
    pattern += QLatin1Char('%');
    for (const QChar c : keyword) {
        if (c == QChar(kLikeEscape) || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QChar(kLikeEscape);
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
        const bool ok = ascii && (c.isLetter() || c == QLatin1Char('_') || (i > 0 && c.isDigit()));
        if (!ok) return false;
    }
    return true;
}

} // namespace db
