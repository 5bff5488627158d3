// What each kind of box makes of the text that reaches it, without a widget: the one-line box
// keeps its text by these rules at every edit, and the windows read their boxes by them before
// they compare, store or use what was typed.
//
// - A name (a class, a user, a stamp, a contact) is one line without control or invisible format
//   characters (bidi marks, zero-width characters, the byte-order mark), trimmed and with its runs
//   of blanks folded to one: two names that look alike are one name.
// - A path is one line, its line end dropped rather than made a blank, and the blanks around it
//   are no part of the file's name.
// - A password is the text without its line end or any other control character: nothing is
//   added that the dots would hide.
// - A number reads as every number box reads it (modCommon::readTypedNumber), and what it did not
//   take is said in words naming the text.
#pragma once

#include <QString>

namespace boxText {

// True for the characters a text shows nothing of: bidi marks and embeddings (U+200E/F,
// U+202A–E, U+2066–9), zero-width characters (U+200B–D, U+2060) and the byte-order mark.
bool isInvisible(QChar c);

// The text as a name box holds it while it is typed: one line (modCommon::oneLineText), the
// invisible characters left out. Blanks stay as typed: a blank typed between two words is not
// taken away before the second word comes.
QString nameLine(const QString& text);
// The name the text is stored as: nameLine, trimmed, its runs of blanks (the ideographic blank
// too) one blank. " 纪念邮票 " and "纪念\u200B邮票" are 纪念邮票.
QString storedName(const QString& text);

// The text as a path box holds it while it is typed: line ends and other control characters left
// out (a pasted "…/bk1.zid⏎" is "…/bk1.zid"), invisible characters too.
QString pathLine(const QString& text);
// The path a path box's text names: pathLine without the blanks around it.
QString storedPath(const QString& text);
// The word that a path will be used otherwise than the box shows it ("" when the same).
QString pathTakenText(const QString& shown);
// Why a file cannot be written at path, in words naming it: the path is a folder, its folder is
// missing or is no folder; "" when nothing stands in the way.
QString pathWriteProblem(const QString& path);

// The text as a password box holds it: without line ends and other control characters.
QString passwordLine(const QString& text);

// The word refusing a text a number box did not take: "面值“inf”不是有效的数值，未收下。".
QString notANumberText(const QString& caption, const QString& typed);
// The word that a number typed with more decimals than kept is stored rounded:
// "面值只保留 2 位小数，“0.0012”记为 0.00。"; "" when typed is stored as it reads.
QString roundedText(const QString& caption, const QString& typed, int decimals);
// The whole number a count box's text spells as the order line reads it ("1,000", "1e2", "12.0",
// full-width digits); false for anything else, a fraction too.
bool readTypedCount(const QString& text, qint64* count);

} // namespace boxText
