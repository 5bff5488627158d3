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

} // namespace dateBox
