// The ordering of a browse list and the search-face conditions every navigator builds the same way:
// which columns the sort list offers, the ORDER BY clause of a choice, and a date range over
// dates kept as "yyyy", "yyyy-mm" or "yyyy-mm-dd".
#pragma once

#include "app/core/columnsettings.h"
#include "app/db/sqltext.h"

#include <QDate>
#include <QList>
#include <QString>

namespace listOrdering {

// A row of the column array offered in a field list of the search face.
struct FieldChoice {
    QString field;
    QString caption;
};

// Rows whose col_order_by is 1, in array order. Only plain identifiers qualify, since the field
// goes into the text of the query.
QList<FieldChoice> orderChoices(const XArray& columns);
// The index of the saved field among the choices; -1 when it is none of them.
int indexOfField(const QList<FieldChoice>& choices, const QString& field);
// " ORDER BY " + field + " ASC" (sortIndex 0) or " DESC" (1); no direction for any other index;
// "" for an empty field. The field must be a plain identifier (AppError 5 otherwise).
QString orderByClause(const QString& field, int sortIndex);

// The dates of column inside begin..end, as dates and not as free text. Full dates compare as
// text. A date kept as "yyyy" or "yyyy-mm" stands for its whole year or month and is found when
// all of it falls inside the range: its first day on or after the beginning, its last day on or
// before the end. Starts with " AND ". column must be a plain identifier (AppError 5 otherwise).
SqlText partialDateInRange(const QString& column, const QDate& begin, const QDate& end);

} // namespace listOrdering
