// A print-out as a description: the paper, five bands (report header, page header, detail, page
// footer, report footer) and the controls on them, with positions in twips from the left margin
// and the band's top. Every print-out of the program (stamps, holdings, contacts, orders) is one
// of these plus a query; none has code paths of its own.
//
// A control shows a fixed text, a field of the current row or an expression over the row, with an
// optional number format. Fixed texts may hold the place-holders %d (the print date), %p (the page
// number) and %P (the number of pages), replaced when the page is drawn.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {
class Recordset;
}

namespace report {

// The font the print-outs use, installed with the program's dependencies: every Chinese text of a
// print-out has glyphs in it, so a PDF embeds one font and reads the same on any machine.
inline const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei");

enum class Align { Left, Center, Right };

// A value computed from one row, for a control that shows more than a single field.
using Expression = std::function<QVariant(const db::Recordset& rows, int row)>;

struct Control {
    QString name;
    int left = 0; // twips from the left margin
    int top = 0;  // twips from the band's top
    int width = 0;
    int height = 300;
    QString text;  // a fixed text (labels), with %d, %p, %P
    QString field; // the bound field (detail controls)
    Expression expression;
    QString format; // "#,##0.00", "#,##0.000", "0" ...; empty: the value as the query gives it
    Align align = Align::Left;
    bool bold = false;
    double pointSize = 0; // 0: the report's size

    bool isBound() const { return !field.isEmpty() || bool(expression); }
};

// A horizontal rule across a band.
struct Rule {
    int top = 0;
    int left = 0;
    int width = 0;
};

struct Band {
    int height = 0;
    QList<Control> controls;
    QList<Rule> rules;
};

enum class BandKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

struct Definition {
    QString name; // the print-out's name, for error lines: "rptStampList"
    // Landscape A4 with one inch all round, the page of every print-out of the program.
    int paperWidth = 16838;
    int paperHeight = 11906;
    int marginLeft = 1440;
    int marginTop = 1440;
    int marginRight = 1440;
    int marginBottom = 1440;
    QString fontFamily = kFontFamily;
    double pointSize = 9;

    Band reportHeader, pageHeader, detail, pageFooter, reportFooter;

    const Band& band(BandKind kind) const;
    Band& band(BandKind kind);
    // The control of that name in any band; nullptr when there is none.
    Control* control(const QString& name);
    const Control* control(const QString& name) const;
    // Sets a control's fixed text; an unknown name throws AppError 91, since a print-out whose
    // caller sets a text nowhere would print without it unnoticed.
    void setText(const QString& name, const QString& text);

    int contentWidth() const { return paperWidth - marginLeft - marginRight; }
    // How far right of the left margin the controls and rules reach: the least content width
    // the print-out fits.
    int usedWidth() const;
    // The title the print-out shows over its first page ("现款采购"); its name when it has none.
    QString title() const;
};

// The value as a number format of the print-outs writes it: "#,##0.00" groups thousands with ","
// and keeps two decimals, "0.000" three decimals without groups, "0" a whole number. The grouping
// is the program's fixed one, the same as its money texts, not the desktop's. Null prints as
// nothing; a text that is not a number prints as it stands; an empty format gives the value's
// plain text.
QString formatValue(const QVariant& value, const QString& format);
// What formatValue takes from a number format: its decimals and whether it groups thousands.
struct NumberFormat {
    int decimals = 0;
    bool grouped = false;
};
NumberFormat numberFormat(const QString& format);
// At most how many characters formatValue writes for a number of that size in that format (any
// rounding and sign included); -1 for a size it gives no bound for.
int numberTextLength(double value, const NumberFormat& format);

// A fixed text with %d, %p and %P replaced: the print date as "yyyy-mm-dd", the page number and
// the number of pages (both from 1).
QString expandPlaceholders(const QString& text, const QString& printDate, int page, int pageCount);

} // namespace report
