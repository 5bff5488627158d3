#include "app/db/changewatch.h"

#include "app/db/engine.h"

#include <cstring>

namespace db::detail {

namespace {

// Tables of the engine's own (the planner's figures, the autoincrement counters) are no record a
// window shows; the temporary schema belongs to the connection alone.
bool followed(const char* database, const char* table) {
    return database && table && std::strcmp(database, "main") == 0 && std::strncmp(table, "sqlite_", 7) != 0;
}

void rowChanged(void* data, int, const char* database, const char* table, sqlite3_int64 rowid) {
    auto* watch = static_cast<ChangeWatch*>(data);
    if (watch->quiet > 0 || !followed(database, table)) return;
    watch->written.addRow(QString::fromUtf8(table), rowid);
}

int commitBegins(void* data) {
    auto* watch = static_cast<ChangeWatch*>(data);
    watch->committing.merge(watch->written);
    watch->written = TableChanges();
    watch->commitSeen = true;
    return 0; // the commit goes on
}

void rolledBack(void* data) {
    auto* watch = static_cast<ChangeWatch*>(data);
    watch->written = TableChanges();
    watch->committing = TableChanges();
    watch->commitSeen = false;
}

int authorize(void* data, int action, const char* table, const char*, const char* database, const char*) {
    auto* watch = static_cast<ChangeWatch*>(data);
    if (watch->reads) ChangeWatch::noteRead(watch->reads, action, table, database);
    // A table or view dropped is asked about as a delete of all its rows right after: told to
    // ignore that, the engine would keep the table. What its rows were is no row a window follows.
    const bool dropping = watch->dropping;
    watch->dropping = action == SQLITE_DROP_TABLE || action == SQLITE_DROP_VIEW || action == SQLITE_DROP_TEMP_TABLE ||
                      action == SQLITE_DROP_TEMP_VIEW;
    if (dropping && action == SQLITE_DELETE) return SQLITE_OK;
    // A table made, dropped or altered: which rows name which records is learnt again.
    if (action == SQLITE_CREATE_TABLE || action == SQLITE_DROP_TABLE || action == SQLITE_ALTER_TABLE)
        watch->records.schemaChanged();
    if (action != SQLITE_DELETE && action != SQLITE_INSERT && action != SQLITE_UPDATE) return SQLITE_OK;
    if (!followed(database, table)) return SQLITE_OK;
    if (watch->quiet == 0) watch->preparedWrites.insert(QString::fromUtf8(table).toLower());
    // A DELETE without WHERE would empty the table at once, past the row hook; told to ignore the
    // action the engine deletes row by row instead (and deletes all the same).
    return action == SQLITE_DELETE ? SQLITE_IGNORE : SQLITE_OK;
}

bool declaredWithoutRowid(sqlite3* db, const QString& table) {
    StmtPtr stmt = prepareSingle(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=? "
                                                    "COLLATE NOCASE"));
    bindAll(db, stmt.get(), {table});
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
    const char* sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return sql && QString::fromUtf8(sql).simplified().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
}

} // namespace

void ChangeWatch::noteRead(QSet<QString>* reads, int action, const char* table, const char* database) {
    if (action == SQLITE_READ && followed(database, table)) reads->insert(QString::fromUtf8(table).toLower());
}

void ChangeWatch::install(sqlite3* db, ChangeWatch* watch) {
    sqlite3_update_hook(db, watch ? rowChanged : nullptr, watch);
    sqlite3_commit_hook(db, watch ? commitBegins : nullptr, watch);
    sqlite3_rollback_hook(db, watch ? rolledBack : nullptr, watch);
    sqlite3_set_authorizer(db, watch ? authorize : nullptr, watch);
}

void ChangeWatch::settle(sqlite3* db) {
    if (!sqlite3_get_autocommit(db)) return;
    if (!preparedWrites.isEmpty()) {
        const QSet<QString> tables = std::move(preparedWrites);
        preparedWrites.clear();
        for (const QString& table : tables) {
            auto known = withoutRowid.constFind(table);
            if (known == withoutRowid.cend()) known = withoutRowid.insert(table, declaredWithoutRowid(db, table));
            if (*known && commitSeen) committing.addAllRows(table);
        }
    }
    committed.merge(committing);
    committing = TableChanges();
    commitSeen = false;
}

} // namespace db::detail
