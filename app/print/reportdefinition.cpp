/*
 * Looks up a print-out's bands and controls by kind or name, measures how far right they reach,
 * and turns values into the texts controls print. Numbers are written in a format's decimals and
 * grouping through one fixed C locale, and numberTextLength bounds their length from the same
 * numberFormat reading, so the bound follows what formatValue writes. Fixed texts get %d, %p and
 * %P replaced. The non-const lookups call the const ones and cast the result back, so each search
 * exists once.
 */
#include "app/print/reportdefinition.h"

#include "app/core/apperror.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace report {

const Band& Definition::band(BandKind kind) const {
    switch (kind) {
    case BandKind::ReportHeader:
        return reportHeader;
    case BandKind::PageHeader:
        return pageHeader;
    case BandKind::Detail:
        return detail;
    case BandKind::PageFooter:
        return pageFooter;
    // ReportFooter, like any value outside the enum, falls through to the return after the switch.
    case BandKind::ReportFooter:
        break;
    }
    return reportFooter;
}

Band& Definition::band(BandKind kind) {
    // Casting away const is sound here because this overload only runs on a non-const Definition.
    return const_cast<Band&>(static_cast<const Definition*>(this)->band(kind));
}

const Control* Definition::control(const QString& name) const {
    // Bands are searched top to bottom; when two controls share a name, the first found wins.
    for (const Band* b : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter})
        for (const Control& c : b->controls)
            if (c.name == name) return &c;
    return nullptr;
}

Control* Definition::control(const QString& name) {
    return const_cast<Control*>(static_cast<const Definition*>(this)->control(name));
}

int Definition::usedWidth() const {
    // Starts at 0, so a definition without controls or rules uses no width.
    int right = 0;
    for (const Band* b : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter}) {
        for (const Control& c : b->controls)
            right = std::max(right, c.left + c.width);
        for (const Rule& r : b->rules)
            right = std::max(right, r.left + r.width);
    }
    return right;
}

QString Definition::title() const {
    const Control* c = control(QStringLiteral("lblTitle"));
    // A label of only spaces counts as no title and gives the print-out's name.
    return c && !c->text.trimmed().isEmpty() ? c->text.trimmed() : name;
}

void Definition::setText(const QString& name, const QString& text) {
    Control* c = control(name);
    if (!c) throw AppError(91, QStringLiteral("Object variable or With block variable not set: ") + name);
    c->text = text;
}

namespace {

// Numeric variants are taken directly; anything else is parsed from its trimmed text, so " 12.5 "
// gives 12.5 and true, while "abc" gives false.
bool toNumber(const QVariant& value, double* out) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        *out = value.toDouble();
        return true;
    default:
        break;
    }
    bool ok = false;
    *out = value.toString().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

QString formatValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) return QString();
    if (format.isEmpty()) {
        // Reals print in their shortest form, as the query gives them: 0.8, not 0.80000000000000004.
        if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
    double d = 0;
    // A value that is not a number, such as a text, prints as it stands whatever the format.
    if (!toNumber(value, &d)) return value.toString();
    const NumberFormat number = numberFormat(format);
    // QLocale::c() with its number options set either way, made once: a long list formats a few
    // numbers on every row it measures.
    auto cLocale = [](QLocale::NumberOptions options) {
        QLocale l = QLocale::c();
        l.setNumberOptions(options);
        return l;
    };
    static const QLocale grouped = cLocale(QLocale::NumberOptions());
    static const QLocale plain = cLocale(QLocale::OmitGroupSeparator);
    // For example, 1234.5 with "#,##0.00" gives 2 decimals, grouped: "1,234.50".
    QString text = (number.grouped ? grouped : plain).toString(d, 'f', number.decimals);
    // A value that rounds to nothing prints without a sign.
    bool allZero = true;
    // For example, -0.004 in "0.00" is written "-0.00" and leaves here as "0.00".
    for (QChar ch : text)
        if (ch.isDigit() && ch != QLatin1Char('0')) allZero = false;
    if (allZero && text.startsWith(QLatin1Char('-'))) text.remove(0, 1);
    return text;
}

NumberFormat numberFormat(const QString& format) {
    NumberFormat f;
    const int point = format.indexOf(QLatin1Char('.'));
    // Decimals are the characters after the first point: "#,##0.000" has its point at 5 of 9
    // characters, so 3; no point gives 0.
    f.decimals = point < 0 ? 0 : int(format.size() - point - 1);
    f.grouped = format.contains(QLatin1Char(','));
    return f;
}

int numberTextLength(double value, const NumberFormat& format) {
    const double size = std::fabs(value);
    // NaN fails the comparison too, so it also gets no bound.
    if (!(size < 1e15) || format.decimals > 15) return -1;
    int digits = 1;
    // Counts the integer digits: 999 passes 10 and 100, giving 3; anything under 10, including
    // 0.5, gives 1.
    for (double next = 10; next <= size; next *= 10)
        ++digits;
    ++digits; // rounding may carry into one digit more: 9.995 gives 10.00
    // One character for a sign. For example, 1234.5 in "#,##0.00" gives digits 5, 1 + 5 + 1 group
    // comma + 3 = 10, against the 8 of "1,234.50".
    return 1 + digits + (format.grouped ? (digits - 1) / 3 : 0) + (format.decimals > 0 ? format.decimals + 1 : 0);
}

QString expandPlaceholders(const QString& text, const QString& printDate, int page, int pageCount) {
    if (!text.contains(QLatin1Char('%'))) return text;
    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A '%' at the end or before any other letter is copied unchanged by the line below.
        if (ch == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar code = text.at(i + 1);
            if (code == QLatin1Char('d')) {
                out += printDate;
                ++i;
                continue;
            }
            if (code == QLatin1Char('p')) {
                out += QString::number(page);
                ++i;
                continue;
            }
            if (code == QLatin1Char('P')) {
                out += QString::number(pageCount);
                ++i;
                continue;
            }
        }
        out += ch;
    }
    return out;
}

} // namespace report
