// Reading the rows of an older table as the import writes them: each value turned into the kind
// the current file keeps (a NULL text as an empty text, a NULL count, price or flag as 0, dates
// as "yyyy-mm-dd", date-times as "yyyy-mm-dd hh:mm:ss").
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>
#include <memory>

namespace oldfile {
class OldFile;
class OldTable;
} // namespace oldfile

namespace upgrade {

// Text of a value: NULL as an empty text, a date-time as "yyyy-mm-dd hh:mm:ss".
QString valueText(const QVariant& v);

class OldRows {
public:
    // Opens the table and looks its columns up once; a missing one throws ImportError.
    OldRows(oldfile::OldFile& file, const QString& table, const QStringList& columns);
    ~OldRows();

    bool next();

    bool isNull(const QString& column) const { return !value(column).isValid(); }
    QVariant value(const QString& column) const;
    QString text(const QString& column) const { return valueText(value(column)); }
    // A date column ("yyyy", "yyyy-mm" or "yyyy-mm-dd" as text, or a date value).
    QString dateText(const QString& column) const;
    qint64 number(const QString& column) const;
    double real(const QString& column) const;
    // 1 for any value but 0 (Yes is -1 in some older files), 0 for 0 and NULL.
    qint64 flag(const QString& column) const { return number(column) != 0 ? 1 : 0; }
    QByteArray bytes(const QString& column) const { return value(column).toByteArray(); }

private:
    int indexOf(const QString& column) const;

    std::unique_ptr<oldfile::OldTable> m_table;
    QHash<QString, int> m_index;
    // The importers name columns by literals, asked for on every row: a literal's text has a
    // fixed address, so it is looked up by that once and found by it after, without hashing.
    struct Literal {
        const QChar* text;
        qsizetype size;
        int index;
    };
    mutable QVarLengthArray<Literal, 32> m_literals;
};

} // namespace upgrade
