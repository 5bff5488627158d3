#include "admin/core/optionlistdata.h"

#include "app/core/boxtext.h"

#include "app/core/apperror.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"
#include "app/db/transactionguard.h"

#include <QStringList>
#include <algorithm>
#include <iterator>
#include <vector>

namespace OptionList {

using namespace modXArrayDB;

QString captionForGroup(int group) {
    switch (group) {
    case 0:
        return QStringLiteral("自定义 - 邮品列表");
    case 1:
        return QStringLiteral("自定义 - 邮品收藏历史列表");
    case 2:
        return QStringLiteral("自定义 - 邮品行情列表");
    case 10:
        return QStringLiteral("自定义 - 联系人列表");
    default:
        return QString();
    }
}

bool parseWidth(const QVariant& typed, qint64& width) {
    // Read as every count box reads its text: full-width digits, "1,000", "1e3", "1200.0".
    qint64 value = 0;
    if (!boxText::readTypedCount(typed.toString(), &value) || value < 0 || value > kMaxWidthTwips) return false;
    width = value;
    return true;
}

QString widthRefusedText(const QString& typed) {
    return QStringLiteral("列宽“%1”不是 0 到 %2 之间的整数，未收下。")
        .arg(typed.trimmed().left(40))
        .arg(kMaxWidthTwips);
}

namespace {

// Cells read from the data file hold 64-bit numbers while a grid writes back what it was given;
// a value counts as changed only when it differs as a number, or as text for text fields.
bool sameCell(const QVariant& a, const QVariant& b) {
    if (modCommon::isNumberValue(a) && modCommon::isNumberValue(b)) return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

bool isVisible(const QVariant& v) {
    if (modCommon::isNumberValue(v)) return v.toDouble() != 0;
    const QString text = v.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (text.toDouble() != 0);
}

} // namespace

ColumnLayoutEdit::ColumnLayoutEdit(int groupId, XArrayPtr shared)
    : m_groupId(groupId), m_shared(shared ? std::move(shared) : std::make_shared<XArray>()),
      m_working(std::make_shared<XArray>()) {
    copyXArray(*m_shared, *m_working);
    // The rows stand in place order; a group whose stored places have gaps or repeats gets
    // them numbered by row, so that such rows count as changed and Apply repairs them.
    if (m_working->columnCount() > kColIdx)
        for (int r = 0; r < m_working->rowCount(); ++r)
            m_working->setValue(r, kColIdx, qint64(r));
}

bool ColumnLayoutEdit::canMoveTowardsFront(int row) const {
    return row > 0 && row < rowCount();
}

bool ColumnLayoutEdit::canMoveTowardsEnd(int row) const {
    return row >= 0 && row < rowCount() - 1;
}

int ColumnLayoutEdit::move(int row, Move direction) {
    const bool front = direction == Move::First || direction == Move::Up;
    if (front ? !canMoveTowardsFront(row) : !canMoveTowardsEnd(row)) return row;
    const int last = rowCount() - 1;
    const int target = direction == Move::First  ? 0
                       : direction == Move::Up   ? row - 1
                       : direction == Move::Down ? row + 1
                                                 : last;
    // Rows stand in place order, so moving a whole row and numbering the places by row index
    // keeps them 0..n-1 without gaps whatever the stored places were.
    const int columns = m_working->columnCount();
    std::vector<QVariant> moved(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        moved[size_t(c)] = m_working->value(row, c);
    m_working->deleteRows(row);
    m_working->insertRows(target);
    for (int c = 0; c < columns; ++c)
        m_working->setValue(target, c, moved[size_t(c)]);
    for (int r = 0; r <= last; ++r)
        m_working->setValue(r, kColIdx, qint64(r));
    return target;
}

bool ColumnLayoutEdit::rowChanged(int row, int column) const {
    const int found = findRow(*m_shared, m_working->value(row, kColDataField), kColDataField);
    if (found < 0) return true;
    if (column >= 0) return !sameCell(m_working->value(row, column), m_shared->value(found, column));
    const int columns = std::min(m_working->columnCount(), m_shared->columnCount());
    for (int c = 0; c < columns; ++c)
        if (!sameCell(m_working->value(row, c), m_shared->value(found, c))) return true;
    return m_working->columnCount() != m_shared->columnCount();
}

QList<int> ColumnLayoutEdit::changedRows() const {
    QList<int> rows;
    for (int r = 0; r < rowCount(); ++r)
        if (rowChanged(r)) rows << r;
    return rows;
}

ColumnLayoutEdit::Applied ColumnLayoutEdit::apply(db::Connection& conn) {
    const QList<int> rows = changedRows();
    // The settings the editor writes, as the table and the arrays name them.
    struct Setting {
        int column;
        const char* name;
    };
    static const Setting kWritten[] = {{kColIdx, "col_idx"},
                                       {kColCaption, "col_caption"},
                                       {kColAlignment, "col_alignment"},
                                       {kColHeaderAlignment, "col_header_alignment"},
                                       {kColVisible, "col_visible"},
                                       {kColWidth, "col_width"}};
    // Everything is checked before the first statement, so a refused value writes nothing.
    struct Update {
        QString field;
        int shared = -1;     // the shared array's row, -1 when it has none
        QList<int> settings; // indexes into kWritten of the settings changed
        QVariantList values; // their values, as the table takes them
    };
    std::vector<Update> updates;
    updates.reserve(size_t(rows.size()));
    for (int r : rows) {
        Update u;
        u.field = m_working->value(r, kColDataField).toString();
        u.shared = findRow(*m_shared, m_working->value(r, kColDataField), kColDataField);
        qint64 width = 0;
        if (!parseWidth(m_working->value(r, kColWidth), width))
            throw AppError(13,
                           QStringLiteral("列宽必须是 0 到 %1 之间的整数：%2")
                               .arg(kMaxWidthTwips)
                               .arg(m_working->value(r, kColCaption).toString()),
                           AppError::Voice::Own);
        const int alignment = m_working->value(r, kColAlignment).toInt();
        const int headerAlignment = m_working->value(r, kColHeaderAlignment).toInt();
        if (alignment < 0 || alignment > 2 || headerAlignment < 0 || headerAlignment > 2)
            throw AppError(13, QStringLiteral("对齐方式只能是 0、1 或 2：") + u.field, AppError::Voice::Own);
        QString caption = m_working->value(r, kColCaption).toString();
        if (caption.isNull()) caption = QLatin1String(""); // the column takes no NULL
        const QVariant values[] = {
            m_working->value(r, kColIdx).toLongLong(),           caption, alignment, headerAlignment,
            isVisible(m_working->value(r, kColVisible)) ? 1 : 0, width};
        for (int i = 0; i < int(std::size(kWritten)); ++i)
            if (u.shared < 0 || rowChanged(r, kWritten[i].column)) {
                u.settings << i;
                u.values << values[i];
            }
        // A row that differs only where the editor writes nothing has nothing to write.
        if (!u.settings.isEmpty()) updates.push_back(std::move(u));
    }
    {
        db::TransactionGuard guard(conn);
        for (const Update& u : updates) {
            QStringList read, set;
            for (int i : u.settings) {
                read << QString::fromLatin1(kWritten[i].name);
                set << QString::fromLatin1(kWritten[i].name) + QStringLiteral("=?");
            }
            const QVariantList key{m_groupId, u.field};
            const db::Recordset stored = conn.query(QStringLiteral("SELECT ") + read.join(QLatin1Char(',')) +
                                                        QStringLiteral(" FROM tColumnSettings WHERE group_id=? AND "
                                                                       "col_data_field=?"),
                                                    key);
            // A column the file no longer has would leave the lists and the file apart.
            if (stored.rowCount() != 1) throw AppError(3021, QStringLiteral("No column setting for ") + u.field);
            // A setting written over must still be the one read: another copy's change of it
            // would otherwise go back to what this copy read, without a word.
            if (u.shared >= 0)
                for (int k = 0; k < u.settings.size(); ++k) {
                    const int column = kWritten[u.settings[k]].column;
                    const QVariant readValue = m_shared->value(u.shared, column);
                    const bool same = column == kColVisible ? isVisible(stored.value(0, k)) == isVisible(readValue)
                                                            : sameCell(stored.value(0, k), readValue);
                    if (!same) return {0, true};
                }
            conn.execute(QStringLiteral("UPDATE tColumnSettings SET ") + set.join(QLatin1Char(',')) +
                             QStringLiteral(" WHERE group_id=? AND col_data_field=?"),
                         u.values + key);
        }
        guard.commit();
    }
    // Only after the commit: a failed write leaves the lists on the columns the file still has.
    copyXArray(*m_working, *m_shared);
    return {int(updates.size()), false};
}

} // namespace OptionList
