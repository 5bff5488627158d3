// The numeric id of a stored record (a stamp, a contact, a quotation set, a class or reference
// code) as it travels from a picker or a list cell to a bound parameter. Every stored id is above
// 0, so 0 stands for "no record". What the data file keeps as text (user ids, order numbers,
// stamp codes, tree-node keys) stays QString.
#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

using RecordId = qint64;

// "No record": an empty pane, a list without a current row, a picker closed without a pick.
inline constexpr RecordId kNoRecord = 0;

// The id a cell, variant or text holds (blanks around it allowed). Anything else, an empty text
// among it, throws AppError 13 "Type mismatch", so a wrong cell fails where it is read rather
// than at the bind.
RecordId toRecordId(const QVariant& value);
// As toRecordId, but a null, empty or blank value is kNoRecord: a cell or box that may hold
// nothing.
RecordId toRecordIdOrNone(const QVariant& value);
// The id itself; kNoRecord throws AppError 13 "Type mismatch", as an empty text did: a question
// about no record has no answer, and the checks that ask it count that as a failure.
RecordId requireRecordId(RecordId id);
// The id as lists and captions show it; "" for kNoRecord.
QString recordIdText(RecordId id);
