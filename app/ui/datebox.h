// The masked date box.
//
// A masked date ("yyyy-mm-dd" with the digits free) is a line edit made a date box by `keep`: the
// stamp's issue date, the contact's birthday, the order's date. Every digit typed reaches the box,
// wherever the caret stood: typed over the digits from the caret on, and, once they run past the
// box's end, taken as a date typed whole from its start. A click past the digits puts the caret on
// the first empty place. Digits of any width count (an input method's full-width ones too). Digits
// that run past the end short of a year's four are not taken: the date typed earlier stays and the
// box says what it left out when the run ends.
//
// A text that arrives at once (pasted by Ctrl+V, Shift+Insert, the menu or the middle button,
// dropped, or committed by an input method) is read as a date: its digits of any width, blanks
// and separators ("-", "/", ".", 年月日) between its parts, blanks around it ignored. A whole date
// (a year first) replaces the box's date; a part of one is typed at the caret as keys type it;
// anything else is refused with a word and the box stays as it was.
#pragma once

#include <QString>

class QLineEdit;

namespace dateBox {

// What leaving the box does.
enum class OnLeave {
    // The digits become the date they make (modCommon::normalizeDateCode); never refused.
    Normalize,
    // Nothing here: the window checks the date itself (the order's date must be whole).
    Owner,
};

// Gives the box the date mask and the typing described above.
void keep(QLineEdit* box, OnLeave onLeave);

// The digits of the box as a date code: the year's digits, then the month and the day as two
// digits each (a one-digit part padded), up to the first empty part.
QString code(const QLineEdit* box);
// The box's date as the records keep it; "" when the digits make no date.
QString read(const QLineEdit* box);
// Rewrites the box as the date its digits make (modCommon::normalizeDateCode): a bad month drops
// month and day, a bad day drops the day. Should anything but digits get in, the box keeps it.
void normalize(QLineEdit* box);

} // namespace dateBox
