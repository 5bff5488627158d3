#include "app/print/textfit.h"

#include "app/core/twips.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace report {

namespace {

// Where the setup script installs the report font, for a font database that was not told.
const char* const kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Sizes step by a quarter point while shrinking.
constexpr double kStep = 0.25;
// The part of a box a text's summed advances leave free before it counts as surely fitting.
constexpr double kBoundMargin = 0.005;
// A text whose characters' advances sum to this much more than its box is taken to need lines.
constexpr double kSurelyWider = 1.05;
// The part of a text's width that shaping at another size, or breaking it into lines, may take
// off the proportion of its one measurement.
constexpr double kWrapMargin = 0.02;

void ensureFont(const QString& family) {
    static bool tried = false;
    if (tried || QFontDatabase::families().contains(family)) return;
    tried = true;
    if (QFontDatabase::addApplicationFont(QString::fromUtf8(kFontFile)) < 0)
        std::fprintf(stderr, "report font %s not found\n", qPrintable(family));
}

int faceKey(double points, bool bold) {
    return int(std::lround(points / kStep)) * 2 + (bold ? 1 : 0);
}

} // namespace

TextBox textBox(const Control& c) {
    const double right = c.align == Align::Right ? kRightGap : kPadding;
    return {c.left + kPadding, std::max(0.0, c.width - kPadding - right)};
}

QFont reportFont(const QString& family, double points, bool bold) {
    ensureFont(family);
    QFont f(family);
    f.setPixelSize(qRound(twips::fromPoints(points)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextFitter::TextFitter(QString family) : m_family(std::move(family)) {}

const TextFitter::Face& TextFitter::face(double points, bool bold) const {
    const int key = faceKey(points, bold);
    auto it = m_faces.find(key);
    if (it == m_faces.end()) {
        const QFont f = reportFont(m_family, points, bold);
        Face face{f, QFontMetricsF(f), 0, {}};
        face.other = std::max(face.metrics.maxWidth(), twips::fromPoints(points));
        it = m_faces.emplace(key, std::move(face)).first;
    }
    return it->second;
}

double TextFitter::advanceSum(const QString& text, double points, bool bold) const {
    const Face& f = face(points, bold);
    if (f.advances.empty()) f.advances.assign(0x10000, -1.0f);
    double width = 0;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 32 || ch.isSurrogate()) {
            width += f.other;
            continue;
        }
        float& advance = f.advances[u];
        // A list of a few hundred thousand names uses a few thousand characters: each is shaped
        // once, in the font that draws it (a fallback font for what the report font lacks).
        if (advance < 0) advance = float(f.metrics.horizontalAdvance(ch));
        width += advance;
    }
    return width;
}

namespace {

// Kerning could in principle widen a pair; the margin keeps the answer on the safe side, and a
// text this close to its box is simply fitted.
bool sumsFitOneLine(double atBase, double basePoints, double atMin, double width) {
    const double room = width * (1 - kBoundMargin);
    if (atBase <= room) return true;
    // fit() starts shrinking at the size the base advance proportions to; that start, and the
    // text at kMinPoints itself, must both fit for the text to end on one line.
    return atBase * kMinPoints / basePoints <= room && atMin <= room;
}

} // namespace

bool TextFitter::surelyOneLine(const QString& text, double basePoints, bool bold, double width) const {
    if (width <= 0 || text.isEmpty()) return true;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) return false;
    const double atBase = advanceSum(text, basePoints, bold);
    return atBase <= width * (1 - kBoundMargin) ||
           sumsFitOneLine(atBase, basePoints, advanceSum(text, kMinPoints, bold), width);
}

int TextFitter::surelyOneLineChars(const QString& chars, double basePoints, bool bold, double width) const {
    if (width <= 0) return 0;
    double widestBase = 0, widestMin = 0;
    for (QChar ch : chars) {
        widestBase = std::max(widestBase, advanceSum(QString(ch), basePoints, bold));
        widestMin = std::max(widestMin, advanceSum(QString(ch), kMinPoints, bold));
    }
    // A line's worth is far fewer.
    constexpr int kMost = 256;
    int n = 0;
    while (n < kMost && sumsFitOneLine((n + 1) * widestBase, basePoints, (n + 1) * widestMin, width))
        ++n;
    return n;
}

const QFont& TextFitter::font(double points, bool bold) const {
    return face(points, bold).font;
}

const QFontMetricsF& TextFitter::metrics(double points, bool bold) const {
    return face(points, bold).metrics;
}

QStringList TextFitter::wrap(const QString& text, double points, bool bold, double width) const {
    ++m_measurements;
    if (text.contains(QLatin1Char('\n'))) {
        // Each line the text breaks itself is wrapped on its own.
        QStringList lines;
        for (const QString& paragraph : text.split(QLatin1Char('\n')))
            lines += paragraph.isEmpty() ? QStringList{QString()} : wrapParagraph(paragraph, points, bold, width);
        return lines;
    }
    return wrapParagraph(text, points, bold, width);
}

QStringList TextFitter::wrapParagraph(const QString& text, double points, bool bold, double width) const {
    QStringList lines;
    QTextLayout layout(text, font(points, bold));
    QTextOption option;
    // Chinese breaks between any two characters, other scripts at blanks, and a word longer
    // than the line anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        lines.append(part);
    }
    layout.endLayout();
    if (lines.isEmpty()) lines.append(text);
    return lines;
}

namespace {

// A tab prints as a blank, and the other control characters too; a line break (CR, LF or both)
// as one LF, which breaks the line. Answers whether there is a line break.
bool printable(QString& text) {
    bool breaks = false;
    for (QChar& ch : text) {
        if (ch.unicode() >= 32) continue;
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))
            breaks = true;
        else
            ch = QLatin1Char(' ');
    }
    if (breaks) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return breaks;
}

// A number as the print-outs write one: a sign, a currency sign, digits with group and decimal
// separators.
bool isAmount(const QString& text) {
    bool digits = false;
    for (QChar ch : text) {
        if (ch.isDigit())
            digits = true;
        else if (!QStringLiteral(",.-+ ￥¥").contains(ch))
            return false;
    }
    return digits;
}

bool hasControls(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 32; });
}

} // namespace

FittedText TextFitter::fit(const QString& given, double basePoints, bool bold, double width, double room) const {
    QString text = given;
    const bool breaks = hasControls(text) && printable(text);
    // A row with no room for two lines at any size takes a text too wide for one line at the
    // smallest size wrapped at that size, whatever it measures at the others: such a text (its
    // characters' advances say it is one, and wrapping shows it) is shaped once, by the wrap.
    const double minLine = metrics(kMinPoints, bold).height();
    if (!breaks && width > 0 && 2 * minLine > room && advanceSum(text, kMinPoints, bold) > width * kSurelyWider &&
        !isAmount(text)) {
        QStringList lines = wrap(text, kMinPoints, bold, width);
        if (lines.size() > 1) return {kMinPoints, lines, minLine};
    }
    const QFontMetricsF& base = metrics(basePoints, bold);
    ++m_measurements;
    const double advance = base.horizontalAdvance(text);
    if (width <= 0 || text.isEmpty() || (advance <= width && !breaks))
        return {basePoints, {text}, base.height(), advance};
    if (breaks) return fitWrapped(text, basePoints, bold, width, room, advance, text.count(QLatin1Char('\n')) + 1);

    // One line, as large as fits. Unhinted outlines scale with the size, so the size the text's
    // one measurement proportions to nearly always fits at once; a smaller one is measured only
    // where shaping a size differs from the proportion.
    double points = std::floor(basePoints * width / advance / kStep) * kStep;
    for (; points >= kMinPoints; points -= kStep) {
        const QFontMetricsF& m = metrics(points, bold);
        ++m_measurements;
        const double shrunk = m.horizontalAdvance(text);
        if (shrunk <= width) return {points, {text}, m.height(), shrunk};
    }

    // An amount broken over two lines reads as two amounts: it shrinks below the smallest size
    // instead, as far as its box needs.
    if (isAmount(text)) {
        for (points = std::floor(basePoints * width / advance / kStep) * kStep; points > kStep; points -= kStep) {
            const QFontMetricsF& m = metrics(points, bold);
            ++m_measurements;
            const double shrunk = m.horizontalAdvance(text);
            if (shrunk <= width) return {points, {text}, m.height(), shrunk};
        }
        const QFontMetricsF& m = metrics(kStep, bold);
        return {kStep, {text}, m.height(), m.horizontalAdvance(text)};
    }
    return fitWrapped(text, basePoints, bold, width, room, advance, 1);
}

FittedText TextFitter::fitWrapped(const QString& text, double basePoints, bool bold, double width, double room,
                                  double advance, int fewest) const {
    const QFontMetricsF& base = metrics(basePoints, bold);
    double points = basePoints;
    // Wrapped within the room the row has, as large as that allows. Shaping a long text is the
    // dear part, so the sizes are judged from the one measurement first: lines never hold more
    // than their width, so a size whose text cannot go in the lines the room has is passed over
    // unwrapped. Blanks at a break hang past the line and do not count; the margin covers what
    // shaping at another size changes.
    int blanks = 0;
    for (QChar ch : text)
        blanks += ch.isSpace() ? 1 : 0;
    const double blankAdvance = blanks ? blanks * base.horizontalAdvance(QLatin1Char(' ')) : 0;
    const double solid = std::max(0.0, advance - blankAdvance) * (1 - kWrapMargin);
    std::vector<double> candidates;
    for (points = basePoints; points >= kMinPoints; points -= kStep) {
        const double lineHeight = metrics(points, bold).height();
        if (2 * lineHeight > room) continue;
        const double fewestLines = std::max(double(fewest), std::ceil(solid * points / basePoints / width));
        if (fewestLines * lineHeight <= room) candidates.push_back(points);
    }
    // The largest candidate nearly always holds the text; when it does not, the size is found by
    // halving the rest (a smaller size never needs more lines).
    auto fits = [&](double p, QStringList& lines) {
        lines = wrap(text, p, bold, width);
        return lines.size() * metrics(p, bold).height() <= room;
    };
    QStringList lines;
    QStringList smallestLines; // the wrap at the smallest candidate, when made
    if (!candidates.empty()) {
        if (fits(candidates.front(), lines))
            return {candidates.front(), lines, metrics(candidates.front(), bold).height()};
        size_t bad = 0, good = candidates.size(); // [bad] does not fit; [good] fits (none yet)
        QStringList goodLines;
        while (good - bad > 1) {
            const size_t mid = bad + (good - bad) / 2;
            if (fits(candidates[mid], lines)) {
                good = mid;
                goodLines = lines;
            } else {
                bad = mid;
                if (candidates[mid] == kMinPoints) smallestLines = lines;
            }
        }
        if (good < candidates.size()) return {candidates[good], goodLines, metrics(candidates[good], bold).height()};
    }
    // The row grows.
    return {kMinPoints, smallestLines.isEmpty() ? wrap(text, kMinPoints, bold, width) : smallestLines,
            metrics(kMinPoints, bold).height()};
}

} // namespace report
