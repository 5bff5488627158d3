// How a text goes into its box on paper without losing a character: whole at the report's size
// when it fits; else on one line at a smaller size, down to kMinPoints (an amount further down,
// as far as it needs: it never wraps); else wrapped over lines at
// the largest size whose lines fit the room below the box's top; else wrapped at kMinPoints over
// as many lines as it takes, and the detail row grows to hold them. Nothing is cut off or ends in
// "…": a name on paper must read as it was typed.
//
// Sizes and lengths are in twips (see PagePainter): a font of n points is 20n pixels high.
#pragma once

#include "app/print/reportdefinition.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>
#include <map>
#include <vector>

namespace report {

// The smallest size a text shrinks to before it wraps.
constexpr double kMinPoints = 7;

// Texts keep this distance from the edges of their box.
constexpr double kPadding = 40;
// A right-aligned text (an amount, a count) keeps a wider gap to its right edge: the next column's
// text starts at its left edge, and without the gap "面值" and "单位" read as one word.
constexpr double kRightGap = 140;

// The part of a control's box its text may take, in twips from the left margin.
struct TextBox {
    double left = 0;
    double width = 0;
};
TextBox textBox(const Control& c);

struct FittedText {
    double points = 0;
    QStringList lines;
    double lineHeight = 0; // twips
    double advance = -1;   // a single line's width when it was measured
    double height() const { return lines.size() * lineHeight; }
};

// The report font (installed with the program; loaded from its file when the font database does not
// know it) at a size in points, sized in twips. Unhinted outlines measure the same at every scale,
// so a text that fits in the preview fits on paper.
QFont reportFont(const QString& family, double points, bool bold);

class TextFitter {
public:
    explicit TextFitter(QString family);

    // The text in a box width twips wide with room twips below its top, at basePoints. A tab (and
    // any other control character) prints as a blank, a line break breaks the line.
    FittedText fit(const QString& text, double basePoints, bool bold, double width, double room) const;

    // True only where fit() gives the text one line in a box width twips wide, told without
    // shaping it: from the sum of its characters' advances (each measured once per size), which
    // is at least its shaped width, at the report's size and at kMinPoints. False says nothing:
    // the text must be fitted to know.
    bool surelyOneLine(const QString& text, double basePoints, bool bold, double width) const;
    // The most characters a text may have that surelyOneLine() answers true for whatever it is
    // made of chars (a number's digits, sign and separators): as many of the widest of them.
    int surelyOneLineChars(const QString& chars, double basePoints, bool bold, double width) const;

    const QFont& font(double points, bool bold) const;
    const QFontMetricsF& metrics(double points, bool bold) const;

    // How many times fit() has shaped a whole text (measured or wrapped it) so far.
    int measurements() const { return m_measurements; }

private:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        double other = 0; // the widest glyph: a control character or half a surrogate pair
        // The advance of each character of the basic plane, measured when first met (< 0: not yet).
        mutable std::vector<float> advances;
    };
    const Face& face(double points, bool bold) const;
    // The sum of the characters' advances at that size.
    double advanceSum(const QString& text, double points, bool bold) const;
    QStringList wrap(const QString& text, double points, bool bold, double width) const;
    QStringList wrapParagraph(const QString& text, double points, bool bold, double width) const;
    // The text on more than one line: at the largest size whose lines fit the room, else at
    // kMinPoints over as many lines as it takes. advance: its width on one line at basePoints;
    // fewest: the lines it has at the least (its own line breaks).
    FittedText fitWrapped(const QString& text, double basePoints, bool bold, double width, double room, double advance,
                          int fewest) const;

    QString m_family;
    // Sizes in quarter points, bold or not; a print-out uses a handful.
    mutable std::map<int, Face> m_faces;
    mutable int m_measurements = 0;
};

} // namespace report
