#include "app/core/modcommon.h"

#include "app/core/domainfacts.h"
#include "app/core/moneyrange.h"

#include "app/core/apperror.h"
#include "app/core/boxtext.h"
#include "app/core/clslangchs.h"
#include "app/core/messageservice.h"

#include <QLocale>
#include <QMetaType>
#include <cmath>

namespace modCommon {

namespace {

// The build's region picks the edition word of the name and version texts.
const char* const kRegion = "CN";

QString editionWord() {
    const QLatin1String region(kRegion);
    if (region == QLatin1String("HK")) return QStringLiteral("港澳台");
    if (region == QLatin1String("GW")) return QStringLiteral("外国");
    return QStringLiteral("大陆");
}

QString valueText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    return value.toString();
}

// A number as the value holds it, or as its text spells it in the C locale with optional
// surrounding blanks. Infinities and NaN are not numbers here.
bool toNumber(const QVariant& value, double* out) {
    bool ok = false;
    double d = 0;
    if (isNumberValue(value)) {
        d = value.toDouble(&ok);
    } else {
        const QString text = valueText(value).trimmed();
        if (text.isEmpty()) return false;
        d = text.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d)) return false;
    if (out) *out = d;
    return true;
}

// A part of a date code as a whole number; rounding is to the even neighbour as the masked
// boxes' old conversion did, though the boxes deliver digits only.
int datePartToInt(const QString& part) {
    double d = 0;
    if (!toNumber(part, &d)) throw AppError::typeMismatch();
    if (d < -32768.5 || d > 32767.5) throw AppError::overflow();
    return static_cast<int>(std::nearbyint(d));
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatDateTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDate getFirstDayOfYear(const QDate& today) {
    return QDate(today.year(), 1, 1);
}

QDate getFirstDayOfMonth(const QDate& today) {
    return QDate(today.year(), today.month(), 1);
}

QDate getLastDayOfMonth(const QDate& today) {
    return QDate(today.year(), today.month(), today.daysInMonth());
}

QString formatDate(const QDate& date, const QString& separator) {
    if (!date.isValid()) return QString();
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + separator + twoDigits(date.month()) +
           separator + twoDigits(date.day());
}

QString dateToCode(const QString& dateText) {
    return dateText.mid(0, 4) + dateText.mid(5, 2) + dateText.mid(8, 2);
}

QString normalizeDateCode(const QString& typed) {
    const qsizetype n = typed.size();
    if (n < 4) return QString();

    const QString year = typed.left(4);
    double yearNumber = 0;
    if (!toNumber(year, &yearNumber) || yearNumber < 1000) return year;

    QString month;
    if (n >= 5) {
        const int m = datePartToInt(typed.mid(4, 2));
        if (m < 1 || m > 12) return year;
        month = twoDigits(m);
    }
    QString day;
    if (n >= 7) {
        // No calendar check: the 31st passes in every month, as stored codes always have.
        const int d = datePartToInt(typed.mid(6, 2));
        if (d >= 1 && d <= 31) day = twoDigits(d);
    }
    return year + month + day;
}

QString codeToDate(const QString& code) {
    switch (code.size()) {
    case 0:
        return QString();
    case 4:
        return code;
    case 6:
        return code.left(4) + QLatin1Char('-') + code.mid(4, 2);
    case 8:
        return code.left(4) + QLatin1Char('-') + code.mid(4, 2) + QLatin1Char('-') + code.mid(6, 2);
    default:
        return QString();
    }
}

QString formatZeroPad(const QVariant& value, qint16 width) {
    QString text = valueText(value);
    if (text.isEmpty()) text = QStringLiteral("0");
    if (width <= 0) return text;
    double d = 0;
    if (!toNumber(text, &d)) return text;
    const double rounded = std::round(d); // halves away from zero, as a zero pattern rounds
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    if (digits.size() < width) digits = QString(width - digits.size(), QLatin1Char('0')) + digits;
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}

QString formatMoney(const QVariant& value) {
    if (valueText(value).isEmpty()) return QStringLiteral("0.00");
    double d = 0;
    if (!toNumber(value, &d)) {
        // An amount no window takes can still be in the file (an older file's, an older build's);
        // it is shown for what it is rather than stopping the list, the pane or the total.
        bool ok = false;
        const double spelled = isNumberValue(value) ? value.toDouble(&ok) : valueText(value).trimmed().toDouble(&ok);
        if (!ok) throw AppError::typeMismatch();
        if (std::isnan(spelled)) return QStringLiteral("非数值");
        return spelled > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    }
    // Beyond what any sum of stored amounts reaches, the digits would fill a column: the
    // magnitude alone says it.
    if (std::fabs(d) >= 1e15) return QString::number(d, 'g', 6);
    QLocale grouped = QLocale::c();
    grouped.setNumberOptions(QLocale::NumberOptions());
    QString text = grouped.toString(d, 'f', 2);
    // An amount that rounds to nothing is no debt.
    if (text == QLatin1String("-0.00")) text = QStringLiteral("0.00");
    return text;
}

QString formatCurrency(const QVariant& value) {
    return gLang().CURRENCY_FLAG + formatMoney(value);
}

QString foldWidth(const QString& text) {
    QString folded = text;
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        else if (u > 0x7F && c.category() == QChar::Number_DecimalDigit && c.digitValue() >= 0)
            c = QChar(char16_t(u'0' + c.digitValue()));
    }
    return folded;
}

QString oneLineText(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            // A Windows line break is one break, one blank.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            line += QLatin1Char(' ');
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar(0x2028) || c == QChar(0x2029) ||
                   c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85)) {
            line += QLatin1Char(' ');
        } else if (c.category() != QChar::Other_Control) {
            line += c;
        }
    }
    return line;
}

bool readTypedNumber(const QString& text, double* number) {
    // What shows nothing is no part of the number: a "12" pasted with a zero-width character or a
    // soft hyphen is the 12 the box shows, never a text said to be no number.
    QString t;
    for (const QChar c : foldWidth(text))
        if (!boxText::isInvisible(c)) t += c;
    t = t.trimmed();
    if (t.isEmpty()) return false;
    // A "," only groups thousands, as the C form reads it: "1,000" is 1000, while "12,50" (a
    // decimal comma) or "1,2,3" is no number rather than 1250 or 123 stored without a word.
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d)) return false;
    if (number) *number = d;
    return true;
}

QString amountText(double amount) {
    if (std::isfinite(amount) && std::fabs(amount) < 1e15) {
        const QString text = QString::number(amount, 'f', 2);
        return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
    }
    return formatMoney(amount);
}

bool isMoneyInRange(double amount) {
    return amount >= domain::kMoneyMin && amount <= domain::kMoneyMax;
}

bool isMoneyTooLarge(double amount) {
    // NaN and the infinities are beyond it too.
    return !(amount <= domain::kMoneyMax);
}

QString moneyTooLargeText(const QString& what) {
    return what + QStringLiteral("不能大于 ") + formatMoney(domain::kMoneyMax) + QLatin1Char('!');
}

qint64 toWholeNumber(const QVariant& value) {
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    if (!ok) throw AppError::typeMismatch();
    return n;
}

bool isNumberValue(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isInteger(const QVariant& value) {
    return toNumber(value, nullptr) && !valueText(value).contains(QLatin1Char('.'));
}

bool isBlank(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

bool hasText(const QString& text) {
    return !isBlank(text);
}

QString addColon(const QVariant& value) {
    return valueText(value) + QLatin1Char(':');
}

QString sqlQuote(const QVariant& value) {
    QString text = valueText(value);
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return text;
}

QString makeNodeKey(const QString& code, const QString& kind) {
    return kind + QLatin1Char('_') + code;
}

QString getNodeKeyId(const QString& nodeKey) {
    if (nodeKey.size() < 2) throw AppError::invalidArgument();
    return nodeKey.mid(2);
}

QString getParentPath(const QString& filePath) {
    if (filePath.size() < 2) return QString();
    const qsizetype slash = filePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) throw AppError::invalidArgument();
    return filePath.left(slash);
}

void msgWarning(const QString& text) {
    Msg::warning(text, Msg::Buttons::Ok);
}

void msgInfo(const QString& text) {
    Msg::information(text);
}

QString getAppName() {
    return QStringLiteral("Quorvel - ") + editionWord() + QStringLiteral("目录版");
}

QString getAppVersion() {
    return QStringLiteral("版本：5.6 ") + editionWord() + QStringLiteral("目录版 Build 110211");
}

} // namespace modCommon
