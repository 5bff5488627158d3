#include "app/print/textfit.h"

#include "app/core/twips.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <cmath>
#include <cstdio>

namespace report {

namespace {

// Where the setup script installs the report font, for a font database that was not told.
const char* const kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Sizes step by a quarter point while shrinking.
constexpr double kStep = 0.25;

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
        Face face{f, QFontMetricsF(f)};
        face.other = std::max(face.metrics.maxWidth(), twips::fromPoints(points));
        for (int ch = 0; ch < 128; ++ch)
            face.ascii[ch] = ch < 32 ? float(face.other) : float(face.metrics.horizontalAdvance(QChar(ch)));
        it = m_faces.emplace(key, std::move(face)).first;
    }
    return it->second;
}

double TextFitter::widthBound(const QString& text, double points, bool bold) const {
    const Face& f = face(points, bold);
    double width = 0;
    for (QChar ch : text)
        width += ch.unicode() < 128 ? f.ascii[ch.unicode()] : f.other;
    return width;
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
