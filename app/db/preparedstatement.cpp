#include "app/db/preparedstatement.h"

#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"

#include <QStringEncoder>
#include <algorithm>

namespace db {

namespace {

// The engine takes its connection's lock in every bind and step; held here once for a whole run,
// each of those is only a re-entry of the same thread.
class EngineLock {
public:
    explicit EngineLock(sqlite3* db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~EngineLock() { sqlite3_mutex_leave(m_mutex); }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

} // namespace

PreparedStatement::PreparedStatement(Connection& conn, const QString& sql) : m_conn(conn), m_db(conn.handle()) {
    if (!m_db) throw DbError(ErrClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    m_stmt = detail::prepareSingle(m_db, sql).release();
    m_valueCount = sqlite3_bind_parameter_count(m_stmt);
    m_bytes.resize(size_t(m_valueCount));
}

PreparedStatement::~PreparedStatement() {
    sqlite3_finalize(m_stmt);
}

void PreparedStatement::bind(int slot, const QVariant& v) {
    int rc = SQLITE_OK;
    QByteArray& bytes = m_bytes[size_t(slot - 1)];
    const int type = v.typeId();
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, slot);
    } else if (type == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(m_stmt, slot, *static_cast<const qlonglong*>(v.constData()));
    } else if (type == QMetaType::Double) {
        rc = sqlite3_bind_double(m_stmt, slot, *static_cast<const double*>(v.constData()));
    } else if (type == QMetaType::QString) {
        // As toUtf8() writes it, into this parameter's own buffer, which keeps its size. The
        // encoder writes a lone surrogate otherwise than toUtf8(), so such a text takes that.
        const QString& text = *static_cast<const QString*>(v.constData());
        const char* begin = nullptr;
        qsizetype length = 0;
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); })) {
            bytes = text.toUtf8();
            begin = bytes.constData();
            length = bytes.size();
        } else {
            QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
            const qsizetype need = utf8.requiredSpace(text.size());
            if (bytes.size() < need) bytes.resize(std::max<qsizetype>(need, 64));
            char* out = bytes.data();
            begin = out;
            length = utf8.appendToBuffer(out, text) - out;
        }
        rc = sqlite3_bind_text64(m_stmt, slot, begin, sqlite3_uint64(length), SQLITE_STATIC, SQLITE_UTF8);
    } else if (type == QMetaType::QByteArray) {
        bytes = *static_cast<const QByteArray*>(v.constData());
        rc = sqlite3_bind_blob64(m_stmt, slot, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
    } else {
        detail::bindValue(m_db, m_stmt, slot, v);
    }
    if (rc != SQLITE_OK) detail::throwEngine(m_db, rc);
}

int PreparedStatement::execute(const QVariantList& params) {
    const int changed = run(params);
    // Outside a transaction the run has committed: its rows are told now.
    if (sqlite3_get_autocommit(m_db)) m_conn.deliverChanges();
    return changed;
}

int PreparedStatement::run(const QVariantList& params) {
    if (params.size() != m_valueCount) detail::checkValueCount(m_stmt, params.size());
    const EngineLock lock(m_db);
    // Reset first, so that a run that failed half-way never leaves the statement busy.
    // Every parameter is bound anew, so nothing of the run before can stay bound.
    sqlite3_reset(m_stmt);
    for (int i = 0; i < m_valueCount; ++i)
        bind(i + 1, params.at(i));
    detail::runToEnd(m_db, m_stmt);
    const int changed = sqlite3_changes(m_db);
    sqlite3_reset(m_stmt);
    return changed;
}

} // namespace db
