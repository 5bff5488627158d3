#include "app/db/connection.h"
#include "app/db/privatefile.h"

#include "app/core/failurekinds.h"
#include "app/db/changewatch.h"
#include "app/db/dberror.h"
#include "app/db/engine.h"
#include "app/db/pagecheck.h"
#include "app/db/sideread.h"
#include "app/db/sqltext.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace db {

namespace {

const QString kClosedText = QStringLiteral("Operation is not allowed when the object is closed.");
const QString kOpenText = QStringLiteral("Operation is not allowed when the object is open.");
const QString kNotFoundText =
    QStringLiteral("Item cannot be found in the collection corresponding to the requested name or "
                   "ordinal.");

QVariant columnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return QVariant(QString::fromUtf8(p ? p : "", sqlite3_column_bytes(stmt, col)));
    }
    case SQLITE_BLOB: {
        const int size = sqlite3_column_bytes(stmt, col);
        return QVariant(size ? QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)), size)
                             : QByteArray(""));
    }
    default:
        return QVariant();
    }
}

int noteTableRead(void* data, int action, const char* table, const char*, const char* database, const char*) {
    detail::ChangeWatch::noteRead(static_cast<QSet<QString>*>(data), action, table, database);
    return SQLITE_OK;
}

// A statement from the handle's kept reads for one run, given back (reset) when the run ends,
// however it ends.
class KeptRead {
public:
    KeptRead(detail::Handle& handle, const QString& sql) : m_handle(handle), m_sql(sql), m_stmt(handle.takeRead(sql)) {}
    ~KeptRead() { m_handle.giveBackRead(m_sql, std::move(m_stmt)); }
    KeptRead(const KeptRead&) = delete;
    KeptRead& operator=(const KeptRead&) = delete;
    sqlite3_stmt* get() const { return m_stmt.get(); }

private:
    detail::Handle& m_handle;
    const QString& m_sql;
    detail::StmtPtr m_stmt;
};

// The wait for another connection's lock. A read of a list beside the window holds the file against
// this connection's commit: a connection that writes (it holds a write's lock and finds the file
// held) asks it to give way, and it gives way within a few milliseconds, so the write waits for it
// however short the connection's own wait (none, as opened). Any other lock (another copy of the
// program, a read that no longer gives way) is waited for as long as the connection's own wait.
int waitForLock(void* data, int count) {
    auto* handle = static_cast<detail::Handle*>(data);
    // A read beside opening its connection stops waiting once it is no longer wanted.
    if (detail::SideRead::currentEnds()) return 0;
    detail::SideRead::currentHeldUp();
    if (count == 0) {
        handle->busyClock.start();
        handle->ownWaitClock.start();
    }
    constexpr int kGiveWayMs = 10000;
    // Any connection of this program that writes (a long job's as well as the window's) makes the
    // reads beside of its file give way; a read of its own that waits asks nothing of them.
    const bool ours =
        detail::lockHeldOn(handle->db) >= SQLITE_LOCK_RESERVED && detail::SideReads::askToGiveWayOn(handle->path);
    // A wait of the caller's own (a long job's, which ends on its stop) decides how long, reads of
    // ours giving way or not.
    if (handle->busyWait) return handle->busyWait(count) ? 1 : 0;
    // The connection's own wait counts from when no read of ours held the file any more.
    if (ours) handle->ownWaitClock.restart();
    if (ours ? handle->busyClock.elapsed() >= std::max(handle->busyMs, kGiveWayMs)
             : handle->ownWaitClock.elapsed() >= handle->busyMs)
        return 0;
    // As the engine's own wait: short sleeps first, then longer ones.
    sqlite3_sleep(ours ? 1 : std::min(count + 1, 25));
    return 1;
}

} // namespace

Connection::Connection() = default;
Connection::~Connection() = default;

bool Connection::isOpen() const {
    return m_handle && m_handle->db;
}

QString Connection::path() const {
    return m_handle ? m_handle->path : QString();
}

sqlite3* Connection::handle() const {
    return m_handle ? m_handle->db : nullptr;
}

sqlite3* Connection::requireDb() const {
    if (!isOpen()) throw DbError(ErrClosed, kClosedText);
    return m_handle->db;
}

void Connection::open(const QString& path, const QString& password, int busyTimeoutMs) {
    openHandle(path, password, SQLITE_OPEN_READWRITE, busyTimeoutMs);
}

void Connection::open(const QString& path, const QString& password, BusyWait wait) {
    openHandle(path, password, SQLITE_OPEN_READWRITE, 0, std::move(wait));
}

void Connection::openReadOnly(const QString& path, const QString& password, int busyTimeoutMs) {
    openHandle(path, password, SQLITE_OPEN_READONLY, busyTimeoutMs);
}

void Connection::create(const QString& path, const QString& password) {
    if (password.isEmpty()) throw DbError(ErrBadArgument, QStringLiteral("A new data file needs a password."));
    if (QFileInfo::exists(path))
        throw DbError(ErrBadArgument, QStringLiteral("The file already exists: %1").arg(path), DbError::Voice::System,
                      path);
    // Made private before the engine writes into it; the engine takes an empty file as a new
    // database.
    try {
        createPrivateFile(path);
    } catch (const AppError&) {
        throw DbError(ErrBadArgument, QStringLiteral("Cannot create the file %1.").arg(path), DbError::Voice::System,
                      path);
    }
    try {
        openHandle(path, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

void Connection::openHandle(const QString& path, const QString& password, int flags, int busyTimeoutMs, BusyWait wait) {
    const bool create = (flags & SQLITE_OPEN_CREATE) != 0;
    if (isOpen()) throw DbError(ErrAlreadyOpen, kOpenText);
    // A pipe at the path would hold the engine's open (or its first read) until something writes
    // into it, and a folder or a device is no data file: refused before anything opens it.
    if (!create && path != QLatin1String(":memory:")) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
            throw DbError(SQLITE_CANTOPEN, modCommon::kNotARegularFileSysText + QStringLiteral(": ") + path);
    }
    // The engine takes an empty file for a new, empty database and would "open" it; a keyed data
    // file cut to nothing is a file that cannot be opened.
    if (!create && !password.isEmpty() && QFileInfo(path).isFile() && QFileInfo(path).size() == 0)
        throw DbError(26, QStringLiteral("file is not a database"));
    auto handle = std::make_shared<detail::Handle>();
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle->db, flags, detail::checkedFileLayer());
    if (rc != SQLITE_OK) detail::throwEngine(handle->db, rc);
    // Before the first read: the probe below and the settings read the file too.
    handle->busyMs = std::max(busyTimeoutMs, 0);
    handle->busyWait = std::move(wait);
    if (handle->busyWait) handle->busyMs = 0;
    sqlite3_busy_handler(handle->db, &waitForLock, handle.get());

    if (!password.isEmpty()) {
        QByteArray key = password.toUtf8();
        rc = sqlite3_key(handle->db, key.constData(), int(key.size()));
        std::memset(key.data(), 0, size_t(key.size()));
        if (rc != SQLITE_OK) detail::throwEngine(handle->db, rc);
        // Part of the data-file format: every keyed file is written and read in pages of this
        // size (the cipher's default of 1 KiB makes long lists markedly slower to read).
        detail::StmtPtr pageSize =
            detail::prepareSingle(handle->db, QStringLiteral("PRAGMA cipher_page_size=%1").arg(kCipherPageSize));
        detail::runToEnd(handle->db, pageSize.get());
    }

    // The first read is where a wrong key, a damaged or truncated file or a file of another
    // kind shows; do it now so that open() itself fails.
    detail::StmtPtr probe = detail::prepareSingle(handle->db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    detail::runToEnd(handle->db, probe.get());
    probe.reset();

    // 8 MiB of pages: a list of all stamps reads each page once, in order, so a cache that holds
    // the whole file only doubles the memory a long list costs; pages read again come from the
    // system's file cache and are decrypted anew, a small share of a list's time.
    for (const char* pragma : {"PRAGMA foreign_keys=ON", "PRAGMA synchronous=FULL", "PRAGMA cache_size=-8192"}) {
        detail::StmtPtr stmt = detail::prepareSingle(handle->db, QString::fromLatin1(pragma));
        detail::runToEnd(handle->db, stmt.get());
    }
    detail::StmtPtr journal = detail::prepareSingle(handle->db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    rc = sqlite3_step(journal.get());
    if (rc != SQLITE_ROW) detail::throwEngine(handle->db, rc);
    const QByteArray mode(reinterpret_cast<const char*>(sqlite3_column_text(journal.get(), 0)));
    journal.reset();
    if (mode.toLower() != "delete")
        throw DbError(ErrBadArgument,
                      QStringLiteral("The data file keeps journal mode %1.").arg(QString::fromLatin1(mode)));

    handle->path = path;
    // The window's connection to a file on the disk reads its lists beside it; a connection that
    // only reads (a check, a read beside itself) has no lists.
    if ((flags & SQLITE_OPEN_READWRITE) && path != QLatin1String(":memory:") && !path.isEmpty())
        handle->sideReads =
            std::make_unique<detail::SideReads>(path, password, handle->busyMs, detail::fileIdOf(handle->db));
    watchChanges(*handle);
    m_handle = std::move(handle);
}

void Connection::close() {
    // Dropping the handle closes the file; an open transaction is rolled back by the engine.
    m_handle.reset();
}

int Connection::execute(const QString& sql, const QVariantList& params) {
    sqlite3* db = requireDb();
    detail::StmtPtr stmt = detail::prepareSingle(db, sql);
    detail::bindAll(db, stmt.get(), params);
    // A change of a table's shape is refused while a read of this connection runs (DROP), or ends
    // that read when its transaction is rolled back (CREATE): the lists still reading are read to
    // their end first. Such statements are rare (an import's first table of its own, an upgrade).
    static const QRegularExpression shape(QStringLiteral("^\\s*(CREATE|DROP|ALTER|VACUUM|DETACH)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (m_handle->hasPending() && !sqlite3_stmt_readonly(stmt.get()) && shape.match(sql).hasMatch())
        m_handle->finishPending();
    try {
        detail::runToEnd(db, stmt.get());
    } catch (const DbError& e) {
        // A write outside a transaction that meets another connection's write while a list of
        // this one is still reading is refused at once, without the busy wait: the engine will
        // not wait where the other's commit would wait for this read. With the lists read to their
        // end (as a transaction's start does) it waits as any write does. A refused statement
        // changed nothing, so it simply runs again.
        if (e.number() != SQLITE_BUSY || !sqlite3_get_autocommit(db) || !m_handle->hasPending()) throw;
        sqlite3_reset(stmt.get());
        m_handle->finishPending();
        detail::runToEnd(db, stmt.get());
    }
    const int changed = sqlite3_changes(db);
    stmt.reset();
    deliverChanges();
    return changed;
}

Recordset Connection::query(const QString& sql, const QVariantList& params) {
    sqlite3* db = requireDb();
    KeptRead stmt(*m_handle, sql);
    detail::bindAll(db, stmt.get(), params);
    Recordset rs;
    rs.m_handle = m_handle;
    rs.m_sql = sql;
    rs.m_params = params;
    rs.fill(stmt.get());
    return rs;
}

std::shared_ptr<Recordset> Connection::openQuery(const QString& sql, const QVariantList& params) {
    return startQuery(sql, params, false);
}

std::shared_ptr<Recordset> Connection::openWholeQuery(const QString& sql, const QVariantList& params) {
    return startQuery(sql, params, true);
}

std::shared_ptr<Recordset> Connection::startQuery(const QString& sql, const QVariantList& params, bool whole) {
    sqlite3* db = requireDb();
    detail::StmtPtr stmt = detail::prepareSingle(db, sql);
    detail::bindAll(db, stmt.get(), params);
    auto rs = std::make_shared<Recordset>();
    rs->m_handle = m_handle;
    rs->m_sql = sql;
    rs->m_params = params;
    rs->m_progressive = true;
    rs->m_whole = whole;
    if (m_handle->canReadBeside(stmt.get())) {
        if (auto side = m_handle->sideReads->start(sql, params, whole)) {
            rs->startBeside(stmt.get(), std::move(side));
            return rs;
        }
    }
    rs->start(Recordset::Stmt(stmt.release()));
    m_handle->addPending(rs);
    return rs;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    sqlite3* db = requireDb();
    KeptRead stmt(*m_handle, sql);
    detail::bindAll(db, stmt.get(), params);
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return QVariant();
    if (rc != SQLITE_ROW) detail::throwEngine(db, rc);
    return sqlite3_column_count(stmt.get()) > 0 ? columnValue(stmt.get(), 0) : QVariant();
}

void Connection::executeScript(const QString& script) {
    sqlite3* db = requireDb();
    const QByteArray utf8 = script.toUtf8();
    const char* p = utf8.constData();
    while (p && *p) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, p, -1, &raw, &tail);
        detail::StmtPtr stmt(raw);
        auto excerpt = [&] { return QString::fromUtf8(p, int(std::min<size_t>(std::strlen(p), 80))).simplified(); };
        if (rc != SQLITE_OK)
            throw DbError(rc & 0xff, QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(" in: ") + excerpt());
        if (stmt) {
            try {
                detail::runToEnd(db, stmt.get());
            } catch (const DbError& e) {
                throw DbError(e.number(), e.description() + QStringLiteral(" in: ") + excerpt());
            }
        }
        if (!tail || tail == p) break;
        p = tail;
    }
    deliverChanges();
}

void Connection::setBusyTimeout(int ms) {
    sqlite3* db = requireDb();
    m_handle->busyWait = nullptr;
    m_handle->busyMs = std::max(ms, 0);
    if (m_handle->sideReads) m_handle->sideReads->setBusyMs(m_handle->busyMs);
    sqlite3_busy_handler(db, &waitForLock, m_handle.get());
}

void Connection::setBusyWait(BusyWait wait) {
    sqlite3* db = requireDb();
    m_handle->busyWait = std::move(wait);
    m_handle->busyMs = 0;
    sqlite3_busy_handler(db, &waitForLock, m_handle.get());
}

int Connection::busyTimeout() const {
    return m_handle ? m_handle->busyMs : 0;
}

bool Connection::waitsWhenBusy() const {
    return m_handle && (m_handle->busyMs > 0 || m_handle->busyWait);
}

int Connection::readsBeside() const {
    return m_handle && m_handle->sideReads ? m_handle->sideReads->running() : 0;
}

void Connection::closeKeptReadConnections() {
    if (m_handle && m_handle->sideReads) m_handle->sideReads->dropKept();
}

int Connection::rowsHeldBeside() const {
    return m_handle && m_handle->sideReads ? m_handle->sideReads->rowsHeld() : 0;
}

qint64 Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(requireDb());
}

void Connection::beginTransaction() {
    sqlite3* db = requireDb();
    // A file another program replaced, moved or deleted since it was opened gets no write from
    // here: the transaction is refused before it starts, whatever it was going to write.
    if (!sqlite3_db_readonly(db, "main") && detail::mainFileMoved(db))
        throw DbError(SQLITE_READONLY, modCommon::kDataFileReplacedSysText);
    // A list still reading goes on reading in its slices beside the write: the engine keeps a read
    // of the same connection running through the commit, and through a rollback that changes no
    // table's shape (a statement that changes one reads the lists first, see execute()); its rows
    // are followed by the list (what the read brings of rows written since is the list's to judge).
    // Only a start refused because of that read reads the lists first.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commit() {
    execute(QStringLiteral("COMMIT"));
}

void Connection::rollback() {
    if (inTransaction()) execute(QStringLiteral("ROLLBACK"));
}

bool Connection::inTransaction() const {
    return isOpen() && sqlite3_get_autocommit(m_handle->db) == 0;
}

bool Connection::fileReplaced() const {
    return isOpen() && detail::mainFileMoved(m_handle->db);
}

bool Connection::isReadOnly() const {
    return isOpen() && sqlite3_db_readonly(m_handle->db, "main") == 1;
}

QString Connection::resultCollation(const QString& sql, const QString& column) {
    sqlite3* db = requireDb();
    const QString binary = QStringLiteral("BINARY");
    if (sql.trimmed().isEmpty()) return binary;
    const detail::StmtPtr stmt = detail::prepareSingle(db, sql);
    for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c) {
        if (QString::fromUtf8(sqlite3_column_name(stmt.get(), c)).compare(column, Qt::CaseInsensitive) != 0) continue;
        const char* base = sqlite3_column_database_name(stmt.get(), c);
        const char* table = sqlite3_column_table_name(stmt.get(), c);
        const char* origin = sqlite3_column_origin_name(stmt.get(), c);
        if (!table || !origin) return binary;
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(db, base, table, origin, nullptr, &collation, nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            !collation)
            return binary;
        return QString::fromUtf8(collation).toUpper();
    }
    return binary;
}

int Connection::collate(const QString& a, const QString& b, const QString& collation) {
    QByteArray x = a.toUtf8(), y = b.toUtf8();
    if (collation == QLatin1String("RTRIM")) {
        while (x.endsWith(' '))
            x.chop(1);
        while (y.endsWith(' '))
            y.chop(1);
    }
    const bool fold = collation == QLatin1String("NOCASE");
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        unsigned char p = uchar(x[i]), q = uchar(y[i]);
        if (fold) {
            if (p >= 'A' && p <= 'Z') p = uchar(p + ('a' - 'A'));
            if (q >= 'A' && q <= 'Z') q = uchar(q + ('a' - 'A'));
        }
        if (p != q) return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

QStringList Connection::tablesRead(const QString& sql) {
    sqlite3* db = requireDb();
    if (sql.trimmed().isEmpty()) return {}; // a list that has no query yet reads nothing
    detail::Handle& handle = *m_handle;
    // What was learnt holds while the schema stays: a view defined again may read other tables.
    const qint64 schema = scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    if (schema != handle.tablesReadSchema) {
        handle.tablesRead.clear();
        handle.tablesReadSchema = schema;
    }
    const auto known = handle.tablesRead.constFind(sql);
    if (known != handle.tablesRead.cend()) return *known;
    // A list's query text differs only with the number of its values: a few dozen texts at most
    // in a session; past that the oldest knowledge is not worth keeping apart.
    constexpr int kMostTexts = 256;
    if (handle.tablesRead.size() >= kMostTexts) handle.tablesRead.clear();

    // The engine names every column a statement reads to the authorizer while it prepares it,
    // each under its table (a view's under the tables the view reads); the statement never runs.
    QSet<QString> tables;
    if (detail::ChangeWatch* watch = handle.watch.get()) {
        watch->reads = &tables;
        try {
            detail::prepareSingle(db, sql);
        } catch (...) {
            watch->reads = nullptr;
            throw;
        }
        watch->reads = nullptr;
    } else {
        sqlite3_set_authorizer(db, noteTableRead, &tables);
        try {
            detail::prepareSingle(db, sql);
        } catch (...) {
            sqlite3_set_authorizer(db, nullptr, nullptr);
            throw;
        }
        sqlite3_set_authorizer(db, nullptr, nullptr);
    }
    QStringList names(tables.cbegin(), tables.cend());
    names.sort();
    handle.tablesRead.insert(sql, names);
    return names;
}

bool Connection::hasTable(const QString& table) {
    return scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND "
                                 "name=? COLLATE NOCASE"),
                  {table})
        .isValid();
}

QString Connection::requireTable(const QString& table) {
    const QVariant name = scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN "
                                                "('table','view') AND name=? COLLATE NOCASE"),
                                 {table});
    if (!name.isValid())
        throw DbError(ErrItemNotFound, kNotFoundText + QStringLiteral(" (") + table + QLatin1Char(')'));
    return name.toString();
}

QStringList Connection::columnNames(const QString& table) {
    requireDb();
    const QVariant name = scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN "
                                                "('table','view') AND name=? COLLATE NOCASE"),
                                 {table});
    if (!name.isValid()) return {};
    // The name comes from the schema itself and is quoted, so it cannot change the statement.
    const Recordset info =
        query(QStringLiteral("PRAGMA table_info(") + quoteIdentifier(name.toString()) + QLatin1Char(')'));
    const int nameCol = info.fieldIndex(QStringLiteral("name"));
    QStringList names;
    for (int r = 0; r < info.rowCount(); ++r)
        names << info.text(r, nameCol);
    return names;
}

QString Connection::schemaColumn(const QString& table, const QString& column) {
    for (const QString& name : columnNames(table))
        if (name.compare(column, Qt::CaseInsensitive) == 0) return name;
    return QString();
}

QString Connection::requireColumn(const QString& table, const QString& column) {
    const QString name = schemaColumn(table, column);
    if (name.isEmpty())
        throw DbError(ErrItemNotFound,
                      kNotFoundText + QStringLiteral(" (") + table + QLatin1Char('.') + column + QLatin1Char(')'));
    return name;
}

qint64 Connection::insertRow(const QString& table, const QVariantMap& values) {
    const QString t = requireTable(table);
    QStringList columns;
    QStringList marks;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << quoteIdentifier(requireColumn(t, it.key()));
        marks << QStringLiteral("?");
        params << it.value();
    }
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO ") + quoteIdentifier(t) + QStringLiteral(" DEFAULT VALUES")
                            : QStringLiteral("INSERT INTO ") + quoteIdentifier(t) + QStringLiteral(" (") +
                                  columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                  marks.join(QLatin1Char(',')) + QLatin1Char(')');
    execute(sql, params);
    return lastInsertId();
}

int Connection::updateRow(const QString& table, const QString& keyColumn, const QVariant& keyValue,
                          const QVariantMap& values) {
    const QString t = requireTable(table);
    const QString key = requireColumn(t, keyColumn);
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets << quoteIdentifier(requireColumn(t, it.key())) + QStringLiteral("=?");
        params << it.value();
    }
    if (sets.isEmpty()) return 0;
    params << keyValue;
    return execute(QStringLiteral("UPDATE ") + quoteIdentifier(t) + QStringLiteral(" SET ") +
                       sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + quoteIdentifier(key) +
                       QStringLiteral("=?"),
                   params);
}

void Connection::watchChanges(detail::Handle& handle) {
    if (!handle.db) return;
    if (!m_changeListener) {
        detail::ChangeWatch::install(handle.db, nullptr);
        handle.watch.reset();
        try {
            detail::ChangedRecords::uninstall(handle.db);
        } catch (const std::exception& e) {
            qWarning("The triggers naming the records written stay: %s", e.what());
        }
        return;
    }
    if (!handle.watch) handle.watch = std::make_unique<detail::ChangeWatch>();
    detail::ChangeWatch::install(handle.db, handle.watch.get());
    try {
        handle.watch->records.install(handle);
    } catch (const std::exception& e) {
        // Tried again after the next commit; meanwhile a row deleted names every record.
        handle.watch->records.schemaChanged();
        qWarning("The records written are not named yet: %s", e.what());
    }
}

void Connection::setChangeListener(ChangeListener listener) {
    m_changeListener = std::move(listener);
    if (m_handle) watchChanges(*m_handle);
}

namespace {

void installRecordNaming(detail::Handle& handle) {
    try {
        handle.watch->records.installIfDue(handle);
    } catch (const std::exception& e) {
        qWarning("The records written are not named yet: %s", e.what());
    }
}

} // namespace

void Connection::deliverChanges() {
    // The handle is held here: a listener may close the file, or open another in its place.
    const std::shared_ptr<detail::Handle> handle = m_handle;
    if (!handle || !handle->db || !handle->watch) return;
    detail::ChangeWatch& watch = *handle->watch;
    watch.settle(handle->db);
    if (!watch.delivering && watch.committed.isEmpty()) installRecordNaming(*handle);
    if (watch.delivering || watch.held > 0 || watch.committed.isEmpty()) return;
    watch.delivering = true;
    while (!watch.committed.isEmpty() && m_changeListener) {
        TableChanges changes = std::move(watch.committed);
        watch.committed = TableChanges();
        // Named by the schema as it was learnt, then learnt again if it changed.
        watch.records.name(handle->db, changes);
        installRecordNaming(*handle);
        // The write itself has committed: what a follower fails to read must not make its writer
        // believe it failed.
        try {
            const ChangeListener listener = m_changeListener;
            listener(changes);
        } catch (const std::exception& e) {
            qWarning("A follower of the written rows failed: %s", e.what());
        } catch (...) {
            qWarning("A follower of the written rows failed.");
        }
        if (!handle->watch) break;
        watch.settle(handle->db);
    }
    if (handle->watch) watch.delivering = false;
}

void Connection::tellCommitted(const TableChanges& changes) {
    const std::shared_ptr<detail::Handle> handle = m_handle;
    if (changes.isEmpty() || !handle || !handle->watch) return;
    handle->watch->committed.merge(changes);
    deliverChanges();
}

QuietWrites::QuietWrites(Connection& conn) : m_handle(conn.m_handle) {
    if (const auto handle = m_handle.lock(); handle && handle->watch) ++handle->watch->quiet;
}

QuietWrites::~QuietWrites() {
    if (const auto handle = m_handle.lock(); handle && handle->watch && handle->watch->quiet > 0)
        --handle->watch->quiet;
}

HoldChanges::HoldChanges(Connection& conn) : m_conn(conn), m_handle(conn.m_handle) {
    if (const auto handle = m_handle.lock(); handle && handle->watch) ++handle->watch->held;
}

HoldChanges::~HoldChanges() {
    const auto handle = m_handle.lock();
    if (!handle || !handle->watch || handle->watch->held == 0) return;
    if (--handle->watch->held > 0 || m_conn.m_handle != handle) return;
    try {
        m_conn.deliverChanges();
    } catch (...) {
        // A destructor must not throw; what is untold goes with the next statement's telling.
    }
}

Transaction::Transaction(Connection& conn) : m_conn(conn) {
    m_conn.beginTransaction();
    m_active = true;
}

Transaction::~Transaction() {
    if (!m_active) return;
    try {
        m_conn.rollback();
    } catch (...) {
        // A destructor must not throw; the engine discards the transaction when the file closes.
    }
}

void Transaction::commit() {
    if (!m_active) return;
    m_conn.commit();
    m_active = false;
}

void Transaction::rollback() {
    if (!m_active) return;
    m_active = false;
    m_conn.rollback();
}

} // namespace db
