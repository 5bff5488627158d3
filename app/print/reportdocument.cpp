#include "app/print/reportdocument.h"

#include "app/core/apperror.h"
#include "app/db/connection.h"

namespace report {

Document::Document(Definition def, db::Recordset rows, const QDate& printDate)
    : m_def(std::move(def)), m_rows(std::move(rows)),
      m_printDate(printDate.isValid() ? printDate.toString(QStringLiteral("yyyy-MM-dd")) : QString()),
      m_layout(m_def, m_rows.rowCount()) {
    for (const Control& c : m_def.detail.controls) {
        if (c.field.isEmpty()) continue;
        const int col = m_rows.fieldIndex(c.field);
        if (col < 0)
            throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                "requested name or ordinal: ") +
                                     c.field);
        m_columns.insert(&c, col);
    }
}

QString Document::text(const Control& c, int row, int page) const {
    if (c.expression) return formatValue(c.expression(m_rows, row), c.format);
    if (!c.field.isEmpty()) {
        const int col = m_columns.value(&c, -1);
        if (col < 0 || row < 0) return QString();
        // Plain fields skip the QVariant: most cells of a long list are texts.
        if (c.format.isEmpty() && m_rows.cellType(row, col) != db::CellType::Real)
            return m_rows.text(row, col);
        return formatValue(m_rows.value(row, col), c.format);
    }
    return expandPlaceholders(c.text, m_printDate, page + 1, m_layout.pageCount());
}

std::shared_ptr<Document> prepare(db::Connection& conn, Definition def, const QString& sql,
                                  const QVariantList& params, const QDate& printDate) {
    db::Recordset rows = conn.query(sql, params);
    return std::make_shared<Document>(std::move(def), std::move(rows), printDate);
}

} // namespace report
