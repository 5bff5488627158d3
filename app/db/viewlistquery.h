// The list query of a navigator that lists one view: the select body from the list's column
// settings, the fixed " WHERE 1=1", the option condition the navigator writes (pieces each
// starting " AND ", values bound to "?") and the ordering the user chose.
#pragma once

#include "app/core/columnsettings.h"
#include "app/db/sqltext.h"

#include <QString>

class ViewListQuery {
public:
    // countExpression is what the count query counts ("count(*)", "count(1)").
    ViewListQuery(QString view, QString countExpression);

    // Builds the body from the list's column settings; the option becomes " AND 1=0", so the
    // list stays empty until the first choice. A column setting whose field is no plain name
    // throws 3265.
    void Init(const XArray& columns);

    QString QuerySqlBody;
    // Pieces starting " AND ", or "" for every row of the view.
    SqlText QuerySqlWhereOption;

    static QString QuerySqlWhereFix() { return QStringLiteral(" WHERE 1=1"); }
    SqlText QuerySqlWhere() const;
    // Body, " ", WHERE clause, orderBy (which starts with its own blank).
    SqlText QuerySql(const QString& orderBy) const;
    // The number of rows the choice finds.
    SqlText QuerySqlSum() const;

private:
    QString m_view;
    QString m_countExpression;
};
