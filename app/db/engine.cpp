#include "app/db/engine.h"

#include "app/core/failurekinds.h"
#include "app/db/changewatch.h"
#include "app/db/dberror.h"
#include "app/db/pagecheck.h"
#include "app/db/recordset.h"
#include "app/db/sideread.h"

#include <algorithm>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <limits>

namespace db::detail {

void Handle::addPending(std::weak_ptr<Recordset> rs) {
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](const std::weak_ptr<Recordset>& p) {
                                     const auto live = p.lock();
                                     return !live || live->isComplete();
                                 }),
                  pending.end());
    if (!rs.expired()) pending.push_back(std::move(rs));
}

bool Handle::hasPending() const {
    return std::any_of(pending.begin(), pending.end(), [](const std::weak_ptr<Recordset>& p) {
        const auto live = p.lock();
        return live && !live->isComplete();
    });
}

void Handle::finishPending() {
    const auto waiting = std::move(pending);
    pending.clear();
    for (const std::weak_ptr<Recordset>& p : waiting)
        if (const auto rs = p.lock()) rs->fetchAll();
}

namespace {
constexpr size_t kKeptReads = 16;
} // namespace

StmtPtr Handle::takeRead(const QString& sql) {
    const auto kept =
        std::find_if(keptReads.begin(), keptReads.end(), [&](const auto& entry) { return entry.first == sql; });
    if (kept == keptReads.end()) return prepareSingle(db, sql);
    StmtPtr stmt = std::move(kept->second);
    keptReads.erase(kept);
    return stmt;
}

void Handle::giveBackRead(const QString& sql, StmtPtr stmt) {
    if (!stmt || !db) return;
    // Reset, so that no read stays open beside a later write, and no bound value is held.
    sqlite3_reset(stmt.get());
    sqlite3_clear_bindings(stmt.get());
    if (!sqlite3_stmt_readonly(stmt.get())) return;
    for (const auto& entry : keptReads)
        if (entry.first == sql) return;
    keptReads.emplace(keptReads.begin(), sql, std::move(stmt));
    if (keptReads.size() > kKeptReads) keptReads.pop_back();
}

bool Handle::canReadBeside(sqlite3_stmt* stmt) const {
    // A file made here and not yet written to is empty on the disk (the engine writes its first
    // page with its first write): another connection would take it for no data file.
    return sideReads && db && sqlite3_get_autocommit(db) && sqlite3_stmt_readonly(stmt) && QFileInfo(path).size() > 0;
}

Handle::~Handle() {
    // The reads beside end before the file closes (they hold it open on their own connections).
    if (sideReads) sideReads->close();
    // A list still reading keeps the rows it has; its statement ends here, with the file.
    for (const std::weak_ptr<Recordset>& p : pending)
        if (const auto rs = p.lock()) rs->cancelFetch();
    keptReads.clear();
    // A close the engine defers (a statement still unfinished) must not call a wait that is gone.
    if (db && busyWait) sqlite3_busy_handler(db, nullptr, nullptr);
    if (db) sqlite3_close_v2(db);
}

bool mainFileMoved(sqlite3* db) {
    int moved = 0;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved != 0;
}

void throwEngine(sqlite3* db, int rc) {
    const int code = rc & 0xff;
    // The engine refuses to write a file that no longer bears the name it was opened under, and
    // says only "readonly"; the reason is what the user must be told.
    if (code == SQLITE_READONLY && db && (sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED || mainFileMoved(db)))
        throw DbError(code, modCommon::kDataFileReplacedSysText);
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // A page of zeros the file layer refused: the engine says only "malformed"; the page is what
    // the log must show, as the check at login names it.
    if (code == SQLITE_CORRUPT)
        if (const qint64 page = takeRefusedZeroPage(db); page > 0)
            throw DbError(code, message + zeroPageRefusalText(page));
    throw DbError(code, message);
}

bool onlySeparators(const char* text) {
    const char* p = text;
    while (p && *p) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ';') {
            ++p;
        } else if (c == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (c == '/' && p[1] == '*') {
            p += 2;
            while (*p && !(*p == '*' && p[1] == '/'))
                ++p;
            if (*p) p += 2;
        } else {
            return false;
        }
    }
    return true;
}

StmtPtr prepareSingle(sqlite3* db, const QString& sql) {
    if (!db) throw DbError(ErrClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()) + 1, &raw, &tail);
    StmtPtr stmt(raw);
    if (rc != SQLITE_OK) throwEngine(db, rc);
    if (!stmt) throw DbError(ErrRefusedSql, QStringLiteral("The SQL text holds no statement."));
    // One text, one statement: a value that slipped into the text can never add a second one.
    if (!onlySeparators(tail))
        throw DbError(ErrRefusedSql, QStringLiteral("The SQL text holds more than one statement."));
    return stmt;
}

void checkValueCount(sqlite3_stmt* stmt, qsizetype given) {
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != given)
        throw DbError(ErrBadArgument,
                      QStringLiteral("The statement takes %1 values but %2 were given.").arg(expected).arg(given));
}

void bindAll(sqlite3* db, sqlite3_stmt* stmt, const QVariantList& params) {
    checkValueCount(stmt, params.size());
    for (int i = 0; i < params.size(); ++i)
        bindValue(db, stmt, i + 1, params.at(i));
}

void bindValue(sqlite3* db, sqlite3_stmt* stmt, int slot, const QVariant& v) {
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(stmt, slot);
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt, slot, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(stmt, slot, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            rc = ok && v.toULongLong() <= quint64(std::numeric_limits<qint64>::max())
                     ? sqlite3_bind_int64(stmt, slot, n)
                     : sqlite3_bind_double(stmt, slot, v.toDouble());
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, slot, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt, slot, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDate: {
            const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            rc = sqlite3_bind_text(stmt, slot, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
            rc = sqlite3_bind_text(stmt, slot, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc =
                sqlite3_bind_text64(stmt, slot, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) throwEngine(db, rc);
}

void runToEnd(sqlite3* db, sqlite3_stmt* stmt) {
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) return;
        if (rc != SQLITE_ROW) throwEngine(db, rc);
    }
}

} // namespace db::detail
