#include "app/db/recordset.h"

#include "app/db/dberror.h"
#include "app/db/engine.h"

#include <QRegularExpression>
#include <cstring>

namespace db {

namespace {

const QString kClosedText = QStringLiteral("Operation is not allowed when the object is closed.");
const QString kNoCurrentText =
    QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested "
                   "operation requires a current record.");
const QString kNotFoundText =
    QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                   "ordinal.");

// Glob with * or % for any run of characters, compared without regard to case.
bool wildcardMatch(const QString& text, const QString& pattern) {
    QString rx;
    rx.reserve(pattern.size() * 2 + 2);
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*') || c == QLatin1Char('%'))
            rx += QLatin1String(".*");
        else
            rx += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&& other) noexcept = default;
Recordset& Recordset::operator=(Recordset&& other) noexcept = default;

void Recordset::close() {
    m_open = false;
    m_columns.clear();
    m_index.clear();
    std::vector<CellType>().swap(m_types);
    std::vector<qint64>().swap(m_payload);
    std::vector<char>().swap(m_bytes);
    m_rows = 0;
    m_pos = -1;
}

void Recordset::fill(sqlite3_stmt* stmt) {
    m_columns.clear();
    m_index.clear();
    m_types.clear();
    m_payload.clear();
    m_bytes.clear();
    m_rows = 0;

    const int cols = sqlite3_column_count(stmt);
    m_columns.reserve(size_t(cols));
    for (int c = 0; c < cols; ++c) {
        Column column;
        column.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        if (const char* decl = sqlite3_column_decltype(stmt, c)) column.declType = QString::fromUtf8(decl);
        const QString key = column.name.toLower();
        if (!m_index.contains(key)) m_index.insert(key, c);
        m_columns.push_back(std::move(column));
    }

    sqlite3* db = sqlite3_db_handle(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) detail::throwEngine(db, rc);
        for (int c = 0; c < cols; ++c) {
            const int type = sqlite3_column_type(stmt, c);
            switch (type) {
            case SQLITE_INTEGER:
                m_types.push_back(CellType::Integer);
                m_payload.push_back(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(stmt, c);
                qint64 bits;
                std::memcpy(&bits, &d, sizeof bits);
                m_types.push_back(CellType::Real);
                m_payload.push_back(bits);
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* data = type == SQLITE_TEXT
                                       ? static_cast<const void*>(sqlite3_column_text(stmt, c))
                                       : sqlite3_column_blob(stmt, c);
                const quint32 size = quint32(sqlite3_column_bytes(stmt, c));
                m_types.push_back(type == SQLITE_TEXT ? CellType::Text : CellType::Blob);
                m_payload.push_back(qint64(m_bytes.size()));
                const char* sizeBytes = reinterpret_cast<const char*>(&size);
                m_bytes.insert(m_bytes.end(), sizeBytes, sizeBytes + sizeof size);
                if (size) {
                    const char* p = static_cast<const char*>(data);
                    m_bytes.insert(m_bytes.end(), p, p + size);
                }
                break;
            }
            default:
                m_types.push_back(CellType::Null);
                m_payload.push_back(0);
                break;
            }
        }
        ++m_rows;
    }
    m_open = true;
    m_pos = m_rows > 0 ? 0 : -1;
}

void Recordset::requery() {
    requireOpen();
    const auto handle = m_handle.lock();
    if (!handle || !handle->db) throw DbError(ErrClosed, kClosedText);
    detail::StmtPtr stmt = detail::prepareSingle(handle->db, m_sql);
    detail::bindAll(handle->db, stmt.get(), m_params);
    fill(stmt.get());
}

QString Recordset::columnName(int col) const {
    return col >= 0 && col < columnCount() ? m_columns[size_t(col)].name : QString();
}

QString Recordset::columnDeclType(int col) const {
    return col >= 0 && col < columnCount() ? m_columns[size_t(col)].declType : QString();
}

int Recordset::fieldIndex(const QString& name) const {
    return m_index.value(name.toLower(), -1);
}

const char* Recordset::payloadBytes(qsizetype cell, quint32* size) const {
    const char* p = m_bytes.data() + m_payload[size_t(cell)];
    std::memcpy(size, p, sizeof *size);
    return p + sizeof *size;
}

CellType Recordset::cellType(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= columnCount()) return CellType::Null;
    return m_types[size_t(cellIndex(row, col))];
}

QVariant Recordset::value(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= columnCount()) return QVariant();
    const qsizetype cell = cellIndex(row, col);
    switch (m_types[size_t(cell)]) {
    case CellType::Null:
        return QVariant();
    case CellType::Integer:
        return QVariant(qlonglong(m_payload[size_t(cell)]));
    case CellType::Real: {
        double d;
        std::memcpy(&d, &m_payload[size_t(cell)], sizeof d);
        return QVariant(d);
    }
    case CellType::Text: {
        quint32 size;
        const char* p = payloadBytes(cell, &size);
        // An empty text stays a non-null QString so that "" and NULL can be told apart.
        return size ? QVariant(QString::fromUtf8(p, qsizetype(size))) : QVariant(QString(QLatin1String("")));
    }
    case CellType::Blob: {
        quint32 size;
        const char* p = payloadBytes(cell, &size);
        return QVariant(size ? QByteArray(p, qsizetype(size)) : QByteArray(""));
    }
    }
    return QVariant();
}

QString Recordset::text(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= columnCount()) return QString();
    const qsizetype cell = cellIndex(row, col);
    switch (m_types[size_t(cell)]) {
    case CellType::Null:
        return QString();
    case CellType::Integer:
        return QString::number(m_payload[size_t(cell)]);
    case CellType::Real: {
        double d;
        std::memcpy(&d, &m_payload[size_t(cell)], sizeof d);
        return QString::number(d, 'g', 15);
    }
    case CellType::Text:
    case CellType::Blob: {
        quint32 size;
        const char* p = payloadBytes(cell, &size);
        return QString::fromUtf8(p, qsizetype(size));
    }
    }
    return QString();
}

void Recordset::requireOpen() const {
    if (!m_open) throw DbError(ErrClosed, kClosedText);
}

void Recordset::requireCurrent() const {
    requireOpen();
    if (isBOF() || isEOF()) throw DbError(ErrNoCurrentRecord, kNoCurrentText);
}

int Recordset::requireColumn(const QString& name) const {
    const int col = fieldIndex(name);
    if (col < 0) throw DbError(ErrItemNotFound, kNotFoundText);
    return col;
}

void Recordset::moveFirst() {
    requireOpen();
    if (m_rows > 0) m_pos = 0;
}

void Recordset::moveLast() {
    requireOpen();
    if (m_rows > 0) m_pos = m_rows - 1;
}

void Recordset::moveNext() {
    requireOpen();
    if (isEOF()) throw DbError(ErrNoCurrentRecord, kNoCurrentText);
    ++m_pos;
}

void Recordset::movePrevious() {
    requireOpen();
    if (isBOF()) throw DbError(ErrNoCurrentRecord, kNoCurrentText);
    --m_pos;
}

int Recordset::recordCount() const {
    requireOpen();
    return m_rows;
}

void Recordset::setPosition(int row) {
    requireOpen();
    if (row < -1 || row > m_rows)
        throw DbError(ErrBadArgument, QStringLiteral("Row %1 is out of range.").arg(row));
    m_pos = row;
}

QVariant Recordset::field(const QString& name) const {
    requireCurrent();
    return value(m_pos, requireColumn(name));
}

QVariant Recordset::field(int col) const {
    requireCurrent();
    if (col < 0 || col >= columnCount()) throw DbError(ErrItemNotFound, kNotFoundText);
    return value(m_pos, col);
}

bool Recordset::find(const QString& criteria, int skipRows, bool forward) {
    requireOpen();
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*\[?([A-Za-z_][A-Za-z0-9_]*)\]?\s*(<=|>=|<>|=|<|>|\bLIKE\b)\s*(.*?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(criteria);
    if (!m.hasMatch())
        throw DbError(ErrBadArgument, QStringLiteral("The search condition is not of the form field=value."));
    const int col = requireColumn(m.captured(1));
    const QString op = m.captured(2).toUpper();
    QString raw = m.captured(3);

    bool quoted = false;
    if (raw.size() >= 2 && raw.startsWith(QLatin1Char('\'')) && raw.endsWith(QLatin1Char('\''))) {
        raw = raw.mid(1, raw.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        quoted = true;
    } else if (raw.size() >= 2 && raw.startsWith(QLatin1Char('#')) && raw.endsWith(QLatin1Char('#'))) {
        raw = raw.mid(1, raw.size() - 2);
        quoted = true;
    }
    bool numeric = false;
    const double number = quoted ? 0.0 : raw.toDouble(&numeric);
    if (!quoted && !numeric)
        throw DbError(ErrBadArgument, QStringLiteral("The value of the search condition is neither a "
                                                     "number nor a quoted text."));

    auto matches = [&](int row) {
        const CellType type = cellType(row, col);
        if (type == CellType::Null) return false;
        if (op == QLatin1String("LIKE")) return wildcardMatch(text(row, col), raw);
        int cmp;
        if (numeric && (type == CellType::Integer || type == CellType::Real)) {
            const double cell = value(row, col).toDouble();
            cmp = cell < number ? -1 : (cell > number ? 1 : 0);
        } else {
            cmp = QString::compare(text(row, col), raw, Qt::CaseInsensitive);
        }
        if (op == QLatin1String("=")) return cmp == 0;
        if (op == QLatin1String("<>")) return cmp != 0;
        if (op == QLatin1String("<")) return cmp < 0;
        if (op == QLatin1String(">")) return cmp > 0;
        if (op == QLatin1String("<=")) return cmp <= 0;
        return cmp >= 0;
    };

    const int step = forward ? 1 : -1;
    int row = m_pos + (forward ? skipRows : -skipRows);
    if (row < 0 && forward) row = 0;
    for (; row >= 0 && row < m_rows; row += step) {
        if (matches(row)) {
            m_pos = row;
            return true;
        }
    }
    m_pos = forward ? m_rows : -1;
    return false;
}

} // namespace db
