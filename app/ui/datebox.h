// A date typed into a masked text box ("yyyy-mm-dd" with the digits free): the stamp's issue date
// and the contact's birthday.
#pragma once

#include <QString>

class QLineEdit;

namespace dateBox {

// The box's date as the records keep it; "" when the digits make no date.
QString read(const QLineEdit* box);
// Rewrites what was typed as a full date in the box (modCommon::normalizeDateCode). Should
// anything but digits get in, the box keeps it and the date reads as empty.
void normalize(QLineEdit* box);

// True when the box holds a date the records can keep whole: nothing, a year, a year and month,
// or a full date, each part a real one. A box left half filled ("1987-0", "1987-  -12", a 13th
// month) is not, and is refused rather than stored cut.
bool isWhole(const QLineEdit* box);
// The message that refuses a half-filled box, naming its field ("发行日期").
QString halfFilledMessage(const QString& field);
// After a click into the box the caret goes to its first empty place when the click landed past
// it, so digits typed then fill the date from the start; a click on a digit keeps its place.
void caretToFirstEmpty(QLineEdit* box);

} // namespace dateBox
