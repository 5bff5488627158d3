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

FittedText TextFitter::fit(const QString& text, double basePoints, bool bold, double width, double room) const {
    const QFontMetricsF& base = metrics(basePoints, bold);
    const double advance = base.horizontalAdvance(text);
    if (advance <= width || width <= 0 || text.isEmpty()) return {basePoints, {text}, base.height(), advance};

    // One line, as large as fits: the advance scales with the size, so the first guess is close.
    double points = std::floor(basePoints * width / advance / kStep) * kStep;
    for (; points >= kMinPoints; points -= kStep) {
        const QFontMetricsF& m = metrics(points, bold);
        const double shrunk = m.horizontalAdvance(text);
        if (shrunk <= width) return {points, {text}, m.height(), shrunk};
    }
    // Wrapped within the room the row has, as large as that allows.
    for (points = basePoints; points >= kMinPoints; points -= kStep) {
        const double lineHeight = metrics(points, bold).height();
        if (2 * lineHeight > room) continue;
        const QStringList lines = wrap(text, points, bold, width);
        if (lines.size() * lineHeight <= room) return {points, lines, lineHeight};
    }
    // The row grows.
    return {kMinPoints, wrap(text, kMinPoints, bold, width), metrics(kMinPoints, bold).height()};
}

} // namespace report
