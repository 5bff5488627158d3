// The search range's date edit (a QDateEdit) takes a date typed or pasted whole, with or without
// separators, or a part typed on its own in the part that is current (End, 15, Tab: the 15th of
// the shown month); what is no date is refused with a word and the box keeps its date.
#pragma once

#include <QString>

class QDateEdit;

namespace dateBox {

// The date edit takes a date typed as its eight digits.
void takeWholeDates(QDateEdit* box);
// The word that refuses typed digits that make no date ("20250230" as "2025-02-30").
QString notADateMessage(const QString& typed);

} // namespace dateBox
