/*
 * Builds parts of a browse list's query from the column array and the search face: the fields
 * offered for sorting, the ORDER BY text of a choice, and a date-range condition with its
 * parameters. Every field or column name is checked as a plain identifier before it is pasted into
 * query text, while the dates always go in as bound parameters.
 */
#include "app/db/listordering.h"

#include "app/core/apperror.h"
#include "app/core/modcommon.h"

namespace listOrdering {

namespace {

void requirePlain(const QString& name) {
    if (!db::isPlainIdentifier(name)) throw AppError::invalidArgument();
}

} // namespace

QList<FieldChoice> orderChoices(const XArray& columns) {
    QList<FieldChoice> out;
    for (int r = 0; r < columns.rowCount(); ++r) {
        if (columns.value(r, modXArrayDB::kColOrderBy).toInt() != 1) continue;
        const QString field = columns.value(r, modXArrayDB::kColDataField).toString();
        if (!db::isPlainIdentifier(field)) continue;
        out.append({field, columns.value(r, modXArrayDB::kColCaption).toString()});
    }
    return out;
}

int indexOfField(const QList<FieldChoice>& choices, const QString& field) {
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).field == field) return i;
    return -1;
}

QString orderByClause(const QString& field, int sortIndex) {
    if (field.isEmpty()) return QString();
    requirePlain(field);
    QString clause = QStringLiteral(" ORDER BY ") + field;
    if (sortIndex == 0)
        clause += QStringLiteral(" ASC");
    else if (sortIndex == 1)
        clause += QStringLiteral(" DESC");
    return clause;
}

SqlText partialDateInRange(const QString& column, const QDate& begin, const QDate& end) {
    requirePlain(column);
    const QString b = modCommon::formatDate(begin, QStringLiteral("-"));
    const QString e = modCommon::formatDate(end, QStringLiteral("-"));
    // The end's own month counts only when the end is its last day; otherwise the last whole month
    // is the one before, so with end 2024-03-15 this is 2024-02-29, "2024-02" passes and "2024-03"
    // does not.
    const QDate lastWholeMonth = end.addDays(1).day() == 1 ? end : QDate(end.year(), end.month(), 1).addDays(-1);
    // Likewise for years: end 2024-12-31 keeps 2024, any other end in 2024 gives 2023-12-31, bound
    // as "2023".
    const QDate lastWholeYear = end.addDays(1).dayOfYear() == 1 ? end : QDate(end.year() - 1, 12, 31);
    const QString& c = column;
    // Appending '-01' or '-01-01' turns a month or year into its first day, compared with the
    // beginning as text.
    SqlText t(QStringLiteral(" AND ((length(%1)=10 AND %1>=? AND %1<=?)"
                             " OR (length(%1)=7 AND %1||'-01'>=? AND %1<=?)"
                             " OR (length(%1)=4 AND %1||'-01-01'>=? AND %1<=?))")
                  .arg(c));
    t.params << b << e << b << modCommon::formatDate(lastWholeMonth, QStringLiteral("-")).left(7) << b
             << QString::number(lastWholeYear.year());
    return t;
}

} // namespace listOrdering
