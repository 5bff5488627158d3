/*
 * Reads the rows of an older file's table and turns each value into what the import writes.
 * valueText gives the text of any value. OldRows finds the field index of each of the importer's
 * columns once, in its constructor, and then answers typed values of the current row by column
 * name. The importer calls next() before each row until it answers false.
 */
#include "maintenance/core/import/oldrows.h"

#include "maintenance/core/import/importsink.h"
#include "maintenance/core/oldfile/oldfile.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>

namespace upgrade {

// NULL and invalid values both become an empty text, so a text column never writes NULL from here.
QString valueText(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QString(QLatin1String(""));
    if (v.typeId() == QMetaType::QDateTime) {
        // As toString("yyyy-MM-dd hh:mm:ss") writes it, without its locale and calendar work,
        // which cost a tenth of a whole import.
        const QDateTime& dt = *static_cast<const QDateTime*>(v.constData());
        const QDate d = dt.date();
        const QTime t = dt.time();
        // Dates the fixed 19-character form below cannot hold (invalid parts, a year outside
        // 0..9999) go through snprintf, which widens a field as far as its number needs.
        if (!d.isValid() || !t.isValid() || d.year() < 0 || d.year() > 9999) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                          t.minute(), t.second());
            return QString::fromLatin1(buf);
        }
        // Every row of an import has two of these: written digit by digit, not through printf.
        QString s(19, Qt::Uninitialized);
        QChar* p = s.data();
        // Writes the lowest width digits of n from the right and then moves p past them: digits(5,
        // 2) writes "05", digits(2010, 4) writes "2010".
        const auto digits = [&p](int n, int width) {
            for (int i = width - 1; i >= 0; --i, n /= 10)
                p[i] = QChar(u'0' + n % 10);
            p += width;
        };
        const auto sign = [&p](char16_t c) { *p++ = QChar(c); };
        int year = 0, month = 0, day = 0;
        d.getDate(&year, &month, &day);
        digits(year, 4);
        sign(u'-');
        digits(month, 2);
        sign(u'-');
        digits(day, 2);
        sign(u' ');
        digits(t.hour(), 2);
        sign(u':');
        digits(t.minute(), 2);
        sign(u':');
        digits(t.second(), 2);
        return s;
    }
    // Fifteen significant digits drop the tail that binary fractions carry: 0.1 gives "0.1", not
    // the seventeen-digit round-trip form.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// Every listed column is checked here, before any row is read, so a layout the importer did not
// expect fails at once, naming the table and the first missing column.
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

bool OldRows::next() {
    if (m_table->next()) return true;
    // Rows the reader had to skip are rows the import would lose without a word.
    if (m_table->rowsRead() < m_table->statedRowCount())
        throw ImportError(ImportError::BadRow,
                          QStringLiteral("旧版数据文件的表 %1 已损坏：应有 %2 行，只能读出 %3 行。")
                              .arg(m_table->name())
                              .arg(m_table->statedRowCount())
                              .arg(m_table->rowsRead()));
    return false;
}

int OldRows::indexOf(const QString& column) const {
    // Looks the column up by the address and length of its characters first; only a miss falls
    // back to the hash.
    const QChar* text = column.constData();
    for (const Literal& l : m_literals)
        if (l.text == text && l.size == column.size()) return l.index;
    const auto it = m_index.constFind(column);
    // Columns are named by the importer itself; asking for one it did not list is its own fault.
    if (it == m_index.constEnd())
        throw ImportError(ImportError::MissingField,
                          QStringLiteral("表 %1 的字段 %2 未被读取。").arg(m_table->name(), column));
    // Only text no one owns (a literal) keeps its address for the program's life.
    if (!const_cast<QString&>(column).data_ptr().d_ptr()) m_literals.append({text, column.size(), *it});
    return *it;
}

QVariant OldRows::value(const QString& column) const {
    return m_table->field(indexOf(column));
}

// A date-time value keeps only its date; text passes through as it stands, so "2010-01" stays
// "2010-01".
QString OldRows::dateText(const QString& column) const {
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return valueText(v);
}

// NULL counts as 0. Doubles are rounded half away from zero: 2.5 gives 3, -2.5 gives -3. Text that
// does not convert, such as "abc", refuses the row.
qint64 OldRows::number(const QString& column) const {
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw ImportError(
            ImportError::BadRow,
            QStringLiteral("表 %1 的字段 %2 不是数字：%3").arg(m_table->name(), column, v.toString().left(40)));
    return n;
}

// NULL counts as 0. Text such as "1.5" converts; any other text refuses the row, quoting at most
// 40 characters of it.
double OldRows::real(const QString& column) const {
    const QVariant v = value(column);
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw ImportError(
            ImportError::BadRow,
            QStringLiteral("表 %1 的字段 %2 不是数字：%3").arg(m_table->name(), column, v.toString().left(40)));
    return d;
}

} // namespace upgrade
