// A client-side recordset: every row of a query is read at once and held in memory, as ADO's
// client cursor did, so the record count is known, the cursor moves freely both ways and a
// grid can read any cell.
//
// Cells are kept compact (one type byte and eight bytes of payload each; texts and blobs as
// UTF-8 or raw bytes in one shared buffer) and become QVariant or QString only when read, so a
// list of 100,000 stamps costs little more than the engine's own reading of it.
//
// Two ways in:
//  - the cursor (isBOF/isEOF, moveFirst/moveNext/..., field(name)) for code that walks rows;
//  - direct cells (rowCount, columnCount, value(row, col)) for grid models.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace db {

namespace detail {
struct Handle;
}

enum class CellType : unsigned char { Null, Integer, Real, Text, Blob };

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(Recordset&& other) noexcept;
    Recordset& operator=(Recordset&& other) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Open from the moment a query filled it until close(); a closed recordset holds no rows.
    bool isOpen() const { return m_open; }
    // Drops the rows; the object can be filled again by a query.
    void close();
    // Runs the same statement with the same values again on the same connection and goes to the
    // first row. Fails when that connection has been closed since.
    void requery();
    const QString& sql() const { return m_sql; }

    // --- Direct cell access (row and column from 0) -------------------------------------------
    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    QString columnName(int col) const;
    // The column's declared type in the table ("TEXT", "INTEGER"...); empty for expressions.
    QString columnDeclType(int col) const;
    // Column by name without regard to case, as ADO looked fields up; -1 when there is none.
    int fieldIndex(const QString& name) const;
    // Null gives an invalid QVariant; integers come as qlonglong, reals as double, texts as
    // QString (an empty text is an empty, not a null, QString), blobs as QByteArray. A cell
    // outside the recordset gives an invalid QVariant too, so a grid never throws.
    QVariant value(int row, int col) const;
    CellType cellType(int row, int col) const;
    bool isNull(int row, int col) const { return cellType(row, col) == CellType::Null; }
    // The cell as text without a QVariant in between: "" for null, numbers in their plain form.
    QString text(int row, int col) const;

    // --- Cursor -------------------------------------------------------------------------------
    // Both true when there are no rows. Moving before the first row sets BOF, past the last EOF.
    bool isBOF() const { return m_rows == 0 || m_pos < 0; }
    bool isEOF() const { return m_rows == 0 || m_pos >= m_rows; }
    // On an empty recordset the moves to the ends do nothing.
    void moveFirst();
    void moveLast();
    // Moving on from EOF or back from BOF fails with 3021, as it did under ADO.
    void moveNext();
    void movePrevious();
    int recordCount() const;
    // The current row (0-based); -1 at BOF, rowCount() at EOF.
    int position() const { return m_pos; }
    void setPosition(int row);
    // Fields of the current row; at BOF or EOF they fail with 3021, an unknown name with 3265.
    QVariant field(const QString& name) const;
    QVariant field(int col) const;
    bool fieldIsNull(const QString& name) const { return !field(name).isValid(); }

    // ADO's Find: "field op value" with op one of = <> < > <= >= LIKE, the value a number, a
    // text in single quotes (a doubled quote inside stands for one) or a date between # signs;
    // LIKE takes * or % as wildcards. Texts compare without regard to case. The search starts
    // at the current row moved by skipRows and goes forward or back; found: the cursor is on
    // the row and the answer is true; not found: the cursor is at EOF (or BOF going back).
    bool find(const QString& criteria, int skipRows = 0, bool forward = true);

private:
    friend class Connection;
    void fill(sqlite3_stmt* stmt);
    void requireOpen() const;
    void requireCurrent() const;
    int requireColumn(const QString& name) const;
    qsizetype cellIndex(int row, int col) const { return qsizetype(row) * m_columns.size() + col; }
    const char* payloadBytes(qsizetype cell, quint32* size) const;

    struct Column {
        QString name;
        QString declType;
    };

    std::weak_ptr<detail::Handle> m_handle;
    QString m_sql;
    QVariantList m_params;
    bool m_open = false;
    std::vector<Column> m_columns;
    QHash<QString, int> m_index;   // lower-case name -> column
    std::vector<CellType> m_types; // one per cell, row after row
    std::vector<qint64> m_payload; // integer, double bits, or offset of a text/blob in m_bytes
    std::vector<char> m_bytes;     // texts and blobs, each after its 4-byte length
    int m_rows = 0;
    int m_pos = -1;
};

} // namespace db
