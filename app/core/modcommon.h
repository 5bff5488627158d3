// Small routines every window and module calls: date and date-code texts, money and number texts,
// blank tests, SQL quoting, tree-node keys, the two standard message boxes, and the application
// name and version texts. None keeps state and
// none opens the database. The error routines live in errortail.h; the tag-and-value setters of
// edit controls in app/ui/widgethelpers.h, the tab and grid looks in app/ui/gridlooks.h.
//
// "Value" arguments are variants holding a number, a text or nothing; the text of a null or
// invalid variant is "". Routines whose input can be wrong throw AppError for the caller's error
// tail: 13 "Type mismatch" for a text that should be a number, 5 "Invalid procedure call or
// argument" for a path or key of the wrong shape.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace modCommon {

// --- Dates and date codes --------------------------------------------------------------------
// "yyyy-mm-dd hh:mm:ss", 24-hour clock: the form of audit columns and login times.
QString formatDateTime(const QDateTime& moment);
// The day routines take today's date as an argument so callers and tests can fix it.
QDate getFirstDayOfYear(const QDate& today = QDate::currentDate());
QDate getFirstDayOfMonth(const QDate& today = QDate::currentDate());
QDate getLastDayOfMonth(const QDate& today = QDate::currentDate());
// "yyyy" + separator + "mm" + separator + "dd"; "" for an invalid date.
QString formatDate(const QDate& date, const QString& separator);
// "2011-02-11" -> "20110211".
QString dateToCode(const QString& dateText);
// Cleans a date code as typed into a masked date box: a year, a year and month, or a full date,
// dropping a month or day out of range. Letters in the month or day throw 13.
QString normalizeDateCode(const QString& typed);
// "2011" -> "2011", "201102" -> "2011-02", "20110211" -> "2011-02-11"; "" for any other length.
QString codeToDate(const QString& code);

// --- Numbers ---------------------------------------------------------------------------------
// The value's text ("0" when empty); with width > 0 a number is rounded to a whole number and
// given leading zeros up to width digits (7, 3 -> "007"). A text that is not a number stays as
// it is.
QString formatZeroPad(const QVariant& value, qint16 width);
// Two decimals, a leading zero, "," between groups of three digits and a leading "-" for
// negatives ("1,234.50", "-0.50"); "0.00" for an empty value. The grouping is fixed rather than
// taken from the desktop's locale so that money reads the same on every machine. A text that is
// not a number throws 13.
QString formatMoney(const QVariant& value);
// The currency sign of the catalogue followed by formatMoney.
QString formatCurrency(const QVariant& value);
// The whole number a value holds or its text spells (blanks around it allowed); anything else
// throws 13 "Type mismatch". Ids and codes pass through it before they are bound.
qint64 toWholeNumber(const QVariant& value);
// A number as a user types, pastes or commits it into a money or count box, the one reading of
// every such box: full-width characters as their ASCII twins (foldWidth), blanks around it and ","
// between groups of three digits allowed, characters that show nothing (boxText::isInvisible) left
// out, always "." for decimals, an exponent as C reads it ("1e5" is 100000); false for an empty
// text, anything else ("12,50" too), infinities and NaN.
bool readTypedNumber(const QString& text, double* number);
// The text with the full-width forms of ASCII (an input method's "１２", "，", "－") and the
// ideographic space as their ASCII twins, and every other decimal digit as its ASCII digit.
QString foldWidth(const QString& text);
// A text as one line holds it: line breaks and tabs become blanks, other control characters are
// left out; everything else, text after a NUL too, stays.
QString oneLineText(const QString& text);
// An amount as a box shows it: two decimals without groups, as it is typed ("1234.50"); an
// amount no box takes as the lists show it ("∞", "-∞", "非数值", "1e+308").
QString amountText(double amount);
// True when an amount is beyond what a money box takes (domain::kMoneyMax).
bool isMoneyTooLarge(double amount);
// The refusal of such an amount, naming what was typed: "单价不能大于 999,999,999.99!".
QString moneyTooLargeText(const QString& what);
// True when the value holds a number (not a text that spells one).
bool isNumberValue(const QVariant& value);
// True when the value is a number and its text holds no ".".
bool isInteger(const QVariant& value);

// --- Texts -----------------------------------------------------------------------------------
// Only the space character counts as blank; a tab is text.
bool isBlank(const QString& text);
bool hasText(const QString& text);
QString addColon(const QVariant& value);
// The value's text with every apostrophe doubled, for use between single quotes in SQL.
QString sqlQuote(const QVariant& value);
// kind + "_" + code: "G_1203", "A_all".
QString makeNodeKey(const QString& code, const QString& kind);
// The key without its kind letter and "_"; a key shorter than two characters throws 5.
QString getNodeKeyId(const QString& nodeKey);
// The text before the last "/" ("/home/a/pics/a.jpg" and "/home/a/pics/" both give
// "/home/a/pics"); "" for a path shorter than two characters. A longer path without "/" throws 5.
QString getParentPath(const QString& filePath);

// --- Message boxes ---------------------------------------------------------------------------
// Exclamation icon, OK button, application title.
void msgWarning(const QString& text);
// Information icon, OK button, application title.
void msgInfo(const QString& text);

// --- Application texts -----------------------------------------------------------------------
// "Quorvel - 大陆目录版" in this build.
QString getAppName();
// "版本：5.6 大陆目录版 Build 110211" in this build.
QString getAppVersion();

} // namespace modCommon
