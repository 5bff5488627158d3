#include "app/ui/showntext.h"

#include <QFontMetricsF>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace shownText {

namespace {

// The narrowest advance of the font's printable Latin characters (its blank, "i", "." ...), the
// narrowest a text of it usually has; a text of narrower ones (marks that take no room) is caught
// by the test that a cut text still overflows.
double narrowest(const QFont& font) {
    static QHash<QString, double> known;
    const QString key = font.key();
    const auto it = known.constFind(key);
    if (it != known.constEnd()) return *it;
    const QFontMetricsF metrics(font);
    double least = std::numeric_limits<double>::max();
    for (char16_t u = 0x20; u < 0x7F; ++u)
        least = std::min(least, metrics.horizontalAdvance(QChar(u)));
    least = std::max(1.0, least);
    if (known.size() > 64) known.clear();
    known.insert(key, least);
    return least;
}

// Not between the two halves of a surrogate pair.
qsizetype startOk(const QString& text, qsizetype n) {
    return n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate() ? n + 1 : n;
}

QString part(const QString& text, qsizetype n, Qt::TextElideMode keep) {
    switch (keep) {
    case Qt::ElideLeft: {
        qsizetype from = text.size() - n;
        if (from > 0 && text.at(from).isLowSurrogate()) --from;
        return text.mid(from);
    }
    case Qt::ElideMiddle: {
        qsizetype from = text.size() - n;
        if (from > 0 && text.at(from).isLowSurrogate()) --from;
        return text.left(startOk(text, n)) + text.mid(from);
    }
    default:
        return text.left(startOk(text, n));
    }
}

} // namespace

int mostShown(const QFont& font, int width) {
    return int(std::ceil(std::max(0, width) / narrowest(font))) + 1;
}

namespace {

bool breaksLine(QChar ch) {
    return ch == u'\n' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
}

QString cutLine(const QString& line, const QFont& font, int width, Qt::TextElideMode keep) {
    qsizetype n = mostShown(font, width) + 1;
    auto whole = [&] { return line.size() <= (keep == Qt::ElideMiddle ? 2 * n : n); };
    if (whole()) return line;
    QString shown = part(line, n, keep);
    // Characters narrower than the narrowest measured (marks, joiners) could let the part fit the
    // box while the rest of the text still had something to show: then more is taken.
    const QFontMetricsF metrics(font);
    while (metrics.horizontalAdvance(keep == Qt::ElideMiddle ? shown.left(n) : shown) <= width) {
        n *= 2;
        if (whole()) return line;
        shown = part(line, n, keep);
    }
    return shown;
}

} // namespace

QString cut(const QString& text, const QFont& font, int width, Qt::TextElideMode keep) {
    const qsizetype most = mostShown(font, width) + 1;
    if (text.size() <= (keep == Qt::ElideMiddle ? 2 * most : most)) return text;
    // Each line of a text that breaks its lines is shown (and elided) on its own.
    QString shown;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!breaksLine(text.at(i))) continue;
        if (start == 0 && shown.isNull()) shown.reserve(std::min<qsizetype>(text.size(), 4 * most));
        shown += cutLine(text.mid(start, i - start), font, width, keep);
        shown += text.at(i);
        start = i + 1;
    }
    if (start == 0) return cutLine(text, font, width, keep);
    return shown + cutLine(text.mid(start), font, width, keep);
}

} // namespace shownText
