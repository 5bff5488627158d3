/*
 * Reads the rows of one table of an older data file by column name and turns each field into text,
 * a date, a whole number or a real for the import. The constructor resolves every listed column to
 * its field index once. After that, value and the typed readers built on it look columns up by
 * name without asking the table again. next walks the table and treats a short read as an error. A
 * column missing from the file, a column not listed, a short table or a value that is not a number
 * each throw ImportError.
 */
#include "maintenance/import/oldrows.h"

#include "maintenance/import/importsink.h"
#include "maintenance/oldfile/oldfile.h"

#include <QDateTime>
#include <cmath>

namespace upgrade {

// Null and invalid values read as empty text, and a date and time takes one fixed form. A double
// keeps 15 significant digits, so a stored 0.1 comes back as "0.1" without the noise of its binary
// form.
QString valueText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString(QLatin1String(""));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Each listed column is checked here, before any row is read, so a file that lacks one fails at
// once and not partway through the table.
OldRows::OldRows(oldfile::OldFile& file, const QString& table, const QStringList& columns)
    : m_table(file.table(table)) {
    for (const QString& column : columns) {
        const int i = m_table->fieldIndex(column);
        if (i < 0)
            throw ImportError(ImportError::MissingField,
                              QStringLiteral("旧版数据文件的表 %1 中没有字段 %2。").arg(table, column));
        m_index.insert(column, i);
    }
}

OldRows::~OldRows() = default;

// True while rows remain. At the end, fewer rows read than the table states means rows were
// skipped. For example, 100 stated and 97 read throws BadRow instead of returning false.
bool OldRows::next() {
    if (m_table->next()) return true;
    // Rows the reader had to skip are rows the import would lose without a word.
    if (m_table->rowsRead() < m_table->statedRowCount())
        throw ImportError(ImportError::BadRow, QStringLiteral("旧版数据文件的表 %1 已损坏：应有 %2 行，只能读出 %3 行。")
                                                   .arg(m_table->name())
                                                   .arg(m_table->statedRowCount())
                                                   .arg(m_table->rowsRead()));
    return false;
}

QVariant OldRows::value(const QString& column) const {
    const auto it = m_index.constFind(column);
    // Columns are named by the importer itself; asking for one it did not list is its own fault.
    if (it == m_index.constEnd())
        throw ImportError(ImportError::MissingField,
                          QStringLiteral("表 %1 的字段 %2 未被读取。").arg(m_table->name(), column));
    return m_table->field(*it);
}

// A date and time keeps only its date and drops the time of day; any other value reads as
// valueText gives it.
QString OldRows::dateText(const QString& column) const {
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return valueText(v);
}

// Null reads as 0. A double is rounded to the nearest whole number with halves away from zero, so
// 2.5 gives 3 and -2.5 gives -3. Anything else must convert as a whole number; text such as "12a"
// throws BadRow quoting at most its first 40 characters.
qint64 OldRows::number(const QString& column) const {
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw ImportError(ImportError::BadRow, QStringLiteral("表 %1 的字段 %2 不是数字：%3")
                                                   .arg(m_table->name(), column, v.toString().left(40)));
    return n;
}

// Null reads as 0.0; any other value must convert to a double or BadRow is thrown.
double OldRows::real(const QString& column) const {
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw ImportError(ImportError::BadRow, QStringLiteral("表 %1 的字段 %2 不是数字：%3")
                                                   .arg(m_table->name(), column, v.toString().left(40)));
    return d;
}

} // namespace upgrade
