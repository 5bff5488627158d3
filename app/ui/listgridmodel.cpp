/*
 * Answers the view's questions about cells and headers from the grid's columns and its bound
 * recordset or array. multiData fills every asked role in one pass, running the row and cell
 * stylers lazily and at most once. setData turns an edit into a stored value: 1 or 0 for a check
 * box, the value as given otherwise. It writes to the array only, and reports every accepted edit
 * through cellEdited. ListGrid's cellValue, bareValue and cellText map a grid column to its source
 * column through m_sources before reading a value.
 */
#include "app/ui/listgridmodel.h"

#include "app/core/modcommon.h"

namespace {

// The texts 0 and 1 become their two fixed labels; any other text passes through unchanged.
QString sexText(const QString& text) {
    if (text == QLatin1String("0")) return QStringLiteral("女");
    if (text == QLatin1String("1")) return QStringLiteral("男");
    return text;
}

// The named format Standard: grouped digits and two decimals; what is not a number shows as is.
QString standardText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    // A numeric value is formatted as is; text is trimmed and parsed, so " 12.5 " formats as 12.5,
    // while "abc" is shown unchanged.
    if (modCommon::isNumberValue(v)) return modCommon::formatMoney(v.toDouble());
    const QString text = v.toString();
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? modCommon::formatMoney(d) : text;
}

// Null is unchecked, a number or numeric text is checked when non-zero, and other text only when
// it is "true" in any case; "yes" is unchecked.
bool isChecked(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (modCommon::isNumberValue(v)) return v.toDouble() != 0;
    const QString text = v.toString().trimmed();
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok) return d != 0;
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString plainText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString();
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3, not
    // 0.30000000000000004.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

// 1 is right, 2 is centred and any other value is left, all vertically centred.
Qt::Alignment GridColumn::toQtAlignment(int alignment) {
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void ListGridModel::multiData(const QModelIndex& index, QModelRoleDataSpan span) const {
    const int row = index.row(), column = index.column();
    // An invalid index or a column past the grid's columns clears every asked role.
    if (!index.isValid() || column >= m_grid->gridColumnCount()) {
        for (QModelRoleData& d : span)
            d.clearData();
        return;
    }
    const GridColumn& col = m_grid->m_columns[size_t(column)];
    bool styled = false;
    CellStyle style;
    // The row styler runs first and the cell styler may then override it, only for columns that
    // fetch a style; asking for both background and foreground still runs them once.
    auto ensureStyle = [&] {
        if (styled) return;
        styled = true;
        if (m_grid->m_rowStyler) m_grid->m_rowStyler(row, style);
        if (col.fetchStyle && m_grid->m_cellStyler) m_grid->m_cellStyler(row, column, style);
    };
    for (QModelRoleData& d : span) {
        switch (d.role()) {
        case Qt::DisplayRole:
            // A check-box column shows no text, only its check state below.
            if (col.format == GridColumn::Format::CheckBox)
                d.clearData();
            else
                d.setData(m_grid->cellText(row, column));
            break;
        case Qt::EditRole:
            d.setData(m_grid->bareValue(row, column));
            break;
        case Qt::CheckStateRole:
            if (col.format == GridColumn::Format::CheckBox)
                d.setData(isChecked(m_grid->bareValue(row, column)) ? Qt::Checked : Qt::Unchecked);
            else
                d.clearData();
            break;
        case Qt::TextAlignmentRole:
            d.setData(QVariant::fromValue(GridColumn::toQtAlignment(col.alignment)));
            break;
        case Qt::BackgroundRole:
            ensureStyle();
            if (style.background.isValid())
                d.setData(style.background);
            else
                d.clearData();
            break;
        case Qt::ForegroundRole:
            ensureStyle();
            if (style.foreground.isValid())
                d.setData(style.foreground);
            else
                d.clearData();
            break;
        // Roles this model does not answer are cleared, so the span holds no stale values.
        default:
            d.clearData();
            break;
        }
    }
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal sections within the grid's columns have headers; everything else gets an
    // invalid value.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->gridColumnCount()) return QVariant();
    const GridColumn& col = m_grid->m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return col.caption;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(GridColumn::toQtAlignment(col.headerAlignment));
    default:
        return QVariant();
    }
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // A column taking input is checkable when it is a check box, otherwise editable.
    if (takesInput(index.column()))
        f |= m_grid->m_columns[size_t(index.column())].format == GridColumn::Format::CheckBox ? Qt::ItemIsUserCheckable
                                                                                              : Qt::ItemIsEditable;
    return f;
}

bool ListGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !takesInput(index.column())) return false;
    const int row = index.row(), column = index.column();
    const bool checkBox = m_grid->m_columns[size_t(column)].format == GridColumn::Format::CheckBox;
    QVariant stored;
    // A check box takes only CheckStateRole and other columns only EditRole; the wrong role is
    // refused.
    if (checkBox && role == Qt::CheckStateRole)
        stored = value.toInt() == Qt::Checked ? 1 : 0;
    else if (!checkBox && role == Qt::EditRole)
        stored = value;
    else
        return false;
    // Only an array-bound grid stores the value and signals a change; with no array, cellEdited
    // still reports the edit.
    if (m_grid->m_array) {
        if (row >= m_grid->m_array->rowCount()) return false;
        m_grid->m_array->setValue(row, m_grid->sourceColumn(column), stored);
        emit dataChanged(index, index);
    }
    emit m_grid->cellEdited(row, column, stored);
    return true;
}

// --- What a cell holds and shows ------------------------------------------------------------

QVariant ListGrid::cellValue(int row, const QString& field) const {
    // A recordset is read by field index directly, so fields shown in no column still answer.
    if (m_recordset) return m_recordset->value(row, m_recordset->fieldIndex(field));
    const int column = columnOfField(field);
    return column < 0 ? QVariant() : bareValue(row, column);
}

int ListGrid::sourceColumn(int column) const {
    // Columns without a source, or past m_sources, give -1, which every caller treats as no value.
    return column >= 0 && size_t(column) < m_sources.size() ? m_sources[size_t(column)] : -1;
}

QVariant ListGrid::bareValue(int row, int column) const {
    const int source = sourceColumn(column);
    if (source < 0) return QVariant();
    if (m_recordset) return m_recordset->value(row, source);
    if (m_array) return m_array->valueOr(row, source);
    return QVariant();
}

QString ListGrid::cellText(int row, int column) const {
    if (column < 0 || column >= gridColumnCount()) return QString();
    const GridColumn& col = m_columns[size_t(column)];
    const int source = sourceColumn(column);
    if (source < 0 || col.format == GridColumn::Format::CheckBox) return QString();
    // Unformatted recordset columns skip building a QVariant.
    if (m_recordset && col.format == GridColumn::Format::None) {
        // The common cell: text straight from the recordset's compact cell.
        const QString text = m_recordset->text(row, source);
        return col.sex ? sexText(text) : text;
    }
    const QVariant value = bareValue(row, column);
    if (col.format == GridColumn::Format::Standard) return standardText(value);
    // Anything left is a plain column: its value is rendered by plainText, and the sex mapping
    // still applies.
    const QString text = plainText(value);
    return col.sex ? sexText(text) : text;
}
