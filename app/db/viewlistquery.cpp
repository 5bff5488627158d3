/*
 * Builds the list query of one view and its count query, with their bound values. Both share one
 * WHERE clause: the fixed " WHERE 1=1" followed by the option pieces. Init must run first, since
 * QuerySqlBody stays empty until it does.
 */
#include "app/db/viewlistquery.h"

#include "app/db/columnsettingsdb.h"

ViewListQuery::ViewListQuery(QString view, QString countExpression)
    : m_view(std::move(view)), m_countExpression(std::move(countExpression)) {}

void ViewListQuery::Init(const XArray& columns) {
    QuerySqlBody =
        QStringLiteral("SELECT ") + modXArrayDB::checkedFieldList(columns) + QStringLiteral(" FROM ") + m_view;
    QuerySqlWhereOption = SqlText(QStringLiteral(" AND 1=0"));
}

SqlText ViewListQuery::QuerySqlWhere() const {
    // Example: the option " AND a=?" bound to 5 gives " WHERE 1=1 AND a=?" with [5].
    return SqlText(QuerySqlWhereFix() + QuerySqlWhereOption.text, QuerySqlWhereOption.params);
}

SqlText ViewListQuery::QuerySql(const QString& orderBy) const {
    const SqlText where = QuerySqlWhere();
    return SqlText(QuerySqlBody + QLatin1Char(' ') + where.text + orderBy, where.params);
}

SqlText ViewListQuery::QuerySqlSum() const {
    const SqlText where = QuerySqlWhere();
    // The count takes no ordering, and the WHERE text brings its own leading blank.
    return SqlText(QStringLiteral("SELECT ") + m_countExpression + QStringLiteral(" as rs_count FROM ") + m_view +
                       where.text,
                   where.params);
}
