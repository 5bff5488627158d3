// A client-side recordset: every row of a query is read at once and held in memory, as ADO's
// client cursor did, so the record count is known, the cursor moves freely both ways and a
// grid can read any cell.
//
// Rows are kept compact: each row is one run of bytes (a type byte per cell, then the smallest
// payload that holds it: small whole numbers in one to four bytes, texts as UTF-8 after a short
// length), written into large blocks that are never moved, so filling never copies what it has
// read and a list of 100,000 stamps costs about 0.2 KB a row. Cells become QVariant or QString
// only when read.
//
// Two ways in:
//  - the cursor (isBOF/isEOF, moveFirst/moveNext/..., field(name)) for code that walks rows;
//  - direct cells (rowCount, columnCount, value(row, col)) for grid models.
//
// Reading in steps (Connection::openQuery): the statement stays open and fetchMore() reads the
// next rows, so a list can show its first rows while the rest is read. rowCount() counts the rows
// read so far; what needs all rows (recordCount, moveLast, find, moving past the rows read) reads
// the rest first, so the cursor behaves as if every row had been read at once. Dropping the
// recordset ends its statement.
//
// Reading beside (Connection::openQuery where it can): the statement runs on a thread of its own
// over a connection of its own, and the rows it finds wait to be taken. fetchMore() waits for them
// as it waited for the engine; takeArrived() takes only those waiting, so a window whose list
// needs a whole table's scan for its first rows goes on answering meanwhile. The rows of
// Connection::openWholeQuery (a print-out's) come as they are read too, all of one state of the
// file: when a write makes the read start over, the rows taken so far are dropped (the fill
// stamp changes) and the rows of the new state come in their place.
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
class SideRead;
} // namespace detail

enum class CellType : unsigned char { Null, Integer, Real, Text, Blob };

// A cell read as a number, for sums over many rows: whole numbers in whole, reals in real; a text
// or a blob only says so (its value is value()'s).
struct NumberCell {
    CellType type = CellType::Null;
    qint64 whole = 0;
    double real = 0;
};

class Recordset : public std::enable_shared_from_this<Recordset> {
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
    // How many row blocks freed by closed recordsets are kept for the next fills (a test's view).
    static size_t keptBlockCount();
    // Runs the same statement with the same values again on the same connection and goes to the
    // first row. Fails when that connection has been closed since.
    void requery();
    const QString& sql() const { return m_sql; }
    const QVariantList& params() const { return m_params; }

    // --- Reading in steps ---------------------------------------------------------------------
    // True when every row of the query has been read (always for Connection::query).
    bool isComplete() const;
    // True when the rows held are the query's whole answer: complete, and reading was neither
    // stopped (cancelFetch) nor ended by an error.
    bool readToEnd() const { return isComplete() && !m_cut; }
    // True while the statement runs beside the caller's thread.
    bool readsBeside() const { return bool(m_side.read); }
    // Takes up to maxRows of the rows read beside that wait to be taken, without waiting for more;
    // answers how many. A read on the caller's own thread reads them as fetchMore() does. Throws
    // what the engine threw, as fetchMore() does.
    int takeArrived(int maxRows);
    // Waits until rows rows read beside wait to be taken, or the read ended, but no longer than
    // ms after the statement began to run. Nothing for a read on the caller's thread.
    void waitForRows(int rows, int ms);
    // True when reading was stopped before the query's last row (cancelFetch or an error).
    bool isCut() const { return m_cut; }
    // Changes whenever the rows are dropped (filled by a query, requery, close, another recordset
    // moved in); no two fillings of any recordsets share one. One who keeps row numbers across
    // turns of the event loop tells by it that they name other rows now.
    quint64 fillStamp() const { return m_fillStamp; }
    // Reads up to maxRows more rows; answers how many came. Throws what the engine throws, and
    // the recordset is complete then with the rows read before.
    int fetchMore(int maxRows);
    void fetchAll();
    // Stops reading: the statement ends and the rows read so far are all the recordset holds.
    void cancelFetch();
    // Room for this many rows in the row index, when the caller knows roughly how many come.
    void reserveRows(int rows);
    // The rows from..to (read so far) as a recordset of their own, complete, with the same columns,
    // its first row as row 0. What it holds is copied: it stays as it is whatever this recordset
    // does afterwards, and may be read on another thread while this one reads on.
    Recordset copyRows(int from, int to) const;

    // --- Direct cell access (row and column from 0) -------------------------------------------
    // The rows read so far (all of them once isComplete()).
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
    // Several cells of one row at once, as value() gives them: out[i] is the cell of cols[i]
    // (any order). The row is walked once, which is what adding up a long list costs most.
    void values(int row, const int* cols, int count, QVariant* out) const;
    // The same cells as numbers, without a QVariant each (a text or a blob is only named as one);
    // a cell outside the recordset is Null.
    void numbers(int row, const int* cols, int count, NumberCell* out) const;
    CellType cellType(int row, int col) const;
    bool isNull(int row, int col) const { return cellType(row, col) == CellType::Null; }
    // The cell as text without a QVariant in between: "" for null, numbers in their plain form.
    QString text(int row, int col) const;

    // --- Cursor -------------------------------------------------------------------------------
    // Both true when there are no rows. Moving before the first row sets BOF, past the last EOF.
    bool isBOF() const;
    bool isEOF() const;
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

    // Reads the rows whose keyField holds one of keys again, through sql: a query of the same
    // columns taking params and then the key as its last "?", answering at most one row. A list
    // thus shows a few changed records without reading all of them anew. A key the recordset
    // does not hold, or one the query no longer answers, leaves the rows as they are. Answers the
    // rows read again; throws what the engine throws, and 5 for a query of other columns.
    QList<int> rereadRows(const QString& keyField, const QVariantList& keys, const QString& sql,
                          const QVariantList& params = {});

    // Rows changed one by one, for a list that follows what was written without reading itself
    // again, among the rows read so far (those still to come are read after them). from must hold
    // the same columns.
    void removeRow(int row);
    // The row of from inserted before row at (rowCount() for the end), or put in place of row at.
    void insertRowFrom(int at, const Recordset& from, int fromRow);
    void replaceRowFrom(int at, const Recordset& from, int fromRow);

    // ADO's Find: "field op value" with op one of = <> < > <= >= LIKE, the value a number, a
    // text in single quotes (a doubled quote inside stands for one) or a date between # signs;
    // LIKE takes * or % as wildcards. Texts compare without regard to case. The search starts
    // at the current row moved by skipRows and goes forward or back; found: the cursor is on
    // the row and the answer is true; not found: the cursor is at EOF (or BOF going back).
    bool find(const QString& criteria, int skipRows = 0, bool forward = true);

private:
    friend class Connection;
    friend class detail::SideRead;
    struct StmtCloser {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

    void fill(sqlite3_stmt* stmt);
    // Takes the prepared statement and reads its columns, but no rows yet.
    void start(Stmt stmt);
    // Takes the columns of the prepared statement; the rows come from side.
    void startBeside(sqlite3_stmt* stmt, std::shared_ptr<detail::SideRead> side);
    int takeBeside(int maxRows, bool wait);
    // A print of the row's cells: rows alike in every cell print alike.
    quint64 rowPrint(int row) const;
    void dropLastRow();
    void readColumns(sqlite3_stmt* stmt);
    void clearRows();
    void appendRow(sqlite3_stmt* stmt, int cols);
    // A copy of the row of from in this recordset's blocks; its first byte.
    const unsigned char* copyRowIn(const Recordset& from, int fromRow, size_t blockBytes);
    // The row of from after the last row, in blocks that grow as a fill's do.
    void appendRowFrom(const Recordset& from, int fromRow);
    // Where the next row of need bytes goes: in the last block when it has room, else in a new
    // block of blockBytes (or of need, when larger).
    unsigned char* roomFor(size_t need, size_t blockBytes);
    void ensureRows() const {
        if (!isComplete()) const_cast<Recordset*>(this)->fetchAll();
    }
    void requireOpen() const;
    void requireCurrent() const;
    int requireColumn(const QString& name) const;
    // The cell's type byte; its payload follows it.
    const unsigned char* cellAt(int row, int col) const;
    static const unsigned char* skipCell(const unsigned char* p);
    // Walks the row once, calling take(i, cell) for the cell of each cols[i]; false (and no call)
    // when the row or a column is out of range.
    template <typename Take> bool walkCells(int row, const int* cols, int count, Take take) const;
    static QVariant cellValue(const unsigned char* p);

    struct Column {
        QString name;
        QString declType;
    };

    std::weak_ptr<detail::Handle> m_handle;
    QString m_sql;
    QVariantList m_params;
    bool m_open = false;
    std::vector<Column> m_columns;
    QHash<QString, int> m_index;                  // lower-case name -> column
    std::vector<const unsigned char*> m_rowStart; // one per row, into m_blocks
    struct BlockFree {
        size_t bytes;
        void operator()(unsigned char* p) const;
    };
    // Takes a block of the standard size into the store of blocks for later fills; false when it
    // is of another size or the store is full.
    static bool keepBlock(unsigned char* p, size_t bytes);
    std::vector<std::unique_ptr<unsigned char, BlockFree>> m_blocks; // rows, each whole in one
    unsigned char* m_free = nullptr;                                 // next free byte of the last block
    size_t m_freeLeft = 0;
    // The current row's cells while it is stored: each read once from the engine.
    struct Cell {
        int type;
        quint32 size;
        union {
            qint64 whole;
            double real;
            const void* data;
        };
    };
    std::vector<Cell> m_cells;
    Stmt m_stmt; // while rows are still to be read
    // A read beside, while rows are still to come from it; the read stops when the rows it reads
    // for are dropped or read anew.
    struct SideHold {
        std::shared_ptr<detail::SideRead> read;
        SideHold() = default;
        ~SideHold() { stop(); }
        SideHold(SideHold&& other) noexcept = default;
        SideHold& operator=(SideHold&& other) noexcept {
            if (this != &other) {
                stop();
                read = std::move(other.read);
            }
            return *this;
        }
        void stop() noexcept;
    };
    // A read stopped from outside (its connection closed) ends the reading when next asked.
    mutable SideHold m_side;
    bool m_progressive = false;
    bool m_whole = false;       // read beside as one state (Connection::openWholeQuery)
    mutable bool m_cut = false; // reading stopped before the query's last row
    quint64 m_fillStamp = 0;
    int m_rows = 0;
    int m_pos = -1;
};

} // namespace db
