/*
 * Learns from the file's schema which columns hold record keys and which record tables refer to
 * other tables, then turns the rowids a commit wrote into record keys named in TableChanges.
 * install registers the keysLeft function and creates TEMP triggers on each holding table. Those
 * triggers pass the OLD keys of deleted or re-keyed rows into the watch's written set. learn
 * rebuilds the three maps that name reads. After a commit, name adds rowid-keyed records directly,
 * then nameHeld reads held keys by rowid and nameReferring finds referring records. A kind falls
 * back to all of its records when a read fails or finds too many.
 */
#include "app/db/changedrecords.h"

#include "app/core/modcommon.h"
#include "app/db/changewatch.h"
#include "app/db/engine.h"
#include "app/db/sqltext.h"

#include <QSet>
#include <QVariantList>

namespace db::detail {

namespace {

using Record = TableChanges::Record;

// The records the lists are keyed by, each in its table.
struct RecordTable {
    Record kind;
    const char* table;
    const char* key;
};
// Each record table with the column its records are keyed by; tOrder's key is text, so keysLeft
// and addKey read Order keys as strings and the others as 64-bit integers.
constexpr RecordTable kRecordTables[] = {{Record::Stamp, "tStamp", "stamp_id"},
                                         {Record::Contact, "tContact", "contact_id"},
                                         {Record::Order, "tOrder", "order_no"}};

// References the schema keeps without declaring them: a stamp names its unit, type and currency by
// their code (the row's id), and such a row may go while stamps still name it.
struct CodeReference {
    Record kind;
    const char* recordTable;
    const char* column;
    const char* parent;
};
// Treated as references to the parent's rowid (blank parentKey), added in learn only when both
// tables exist and tStamp has the column.
constexpr CodeReference kByCode[] = {{Record::Stamp, "tStamp", "unit_code", "tUnitClass"},
                                     {Record::Stamp, "tStamp", "type_code", "tTypeClass"},
                                     {Record::Stamp, "tStamp", "value_money_code", "tMoneyClass"}};

// The engine function the triggers call: the table, then the kind and key of each record a row
// named before it was deleted or re-keyed.
constexpr char kKeysLeft[] = "qv_keys_left";
// Both the trigger names and the lookup in uninstall use this prefix, so any TEMP trigger starting
// with it is dropped there.
const QString kTriggerPrefix = QStringLiteral("qv_keys_left_");

// Called by the triggers as keysLeft(table, kind, key, kind, key, ...): pairs start at argv[1],
// and a trailing unpaired argument is ignored by the loop test, e.g. argc 4 reads only the pair at
// 1 and 2. The result is always NULL. A missing watch, a quiet watch or a missing table argument
// records nothing. Kinds outside TableChanges' range and NULL keys are skipped.
void keysLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_result_null(ctx);
    auto* handle = static_cast<Handle*>(sqlite3_user_data(ctx));
    ChangeWatch* watch = handle ? handle->watch.get() : nullptr;
    if (!watch || watch->quiet > 0 || argc < 1) return;
    const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    for (int i = 1; i + 1 < argc; i += 2) {
        const int kind = sqlite3_value_int(argv[i]);
        sqlite3_value* key = argv[i + 1];
        if (kind < 0 || kind >= TableChanges::kRecordKinds || sqlite3_value_type(key) == SQLITE_NULL) continue;
        if (Record(kind) == Record::Order)
            watch->written.addNamed(table, Record::Order,
                                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(key))));
        else
            watch->written.addNamed(table, Record(kind), qint64(sqlite3_value_int64(key)));
    }
}

// A NULL cell reads as a null QString rather than crashing on a null pointer.
QString columnText(sqlite3_stmt* stmt, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return text ? QString::fromUtf8(text) : QString();
}

// The rows a read answers, each row's cells handed to take.
template <class Take> void eachRow(sqlite3* db, const QString& sql, const QVariantList& params, Take take) {
    StmtPtr stmt = prepareSingle(db, sql);
    bindAll(db, stmt.get(), params);
    for (;;) {
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) return;
        // Any step result other than a row or the end goes to throwEngine, so a failed read ends
        // the loop.
        if (rc != SQLITE_ROW) throwEngine(db, rc);
        take(stmt.get());
    }
}

void runAll(sqlite3* db, const QString& sql) {
    StmtPtr stmt = prepareSingle(db, sql);
    runToEnd(db, stmt.get());
}

// One placeholder per value, e.g. 3 gives "?,?,?"; callers return before n is 0.
QString marksFor(qsizetype n) {
    QStringList marks(n, QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

QVariantList valuesOf(const QList<qint64>& rows) {
    QVariantList values;
    values.reserve(rows.size());
    for (qint64 id : rows)
        values << id;
    return values;
}

// A NULL key names nothing.
void addKey(TableChanges& changes, const QString& table, Record kind, sqlite3_stmt* stmt, int col) {
    if (sqlite3_column_type(stmt, col) == SQLITE_NULL) return;
    if (kind == Record::Order)
        changes.addNamed(table, kind, columnText(stmt, col));
    else
        changes.addNamed(table, kind, qint64(sqlite3_column_int64(stmt, col)));
}

// A table's columns, and the one that stands for its rowid (an INTEGER PRIMARY KEY), if any.
struct Columns {
    QSet<QString> names; // lower case
    QString primary;     // the single primary key column
    bool primaryIsRowid = false;
};

// table_info's cells are read by position: 1 the name, 2 the declared type, 5 the column's place
// in the primary key (0 when not in it). With a compound key (keys 2) primary is cleared. Only a
// single key declared exactly INTEGER, case aside, counts as the rowid, so an "INT" key is treated
// as an ordinary column.
Columns columnsOf(sqlite3* db, const QString& table) {
    Columns c;
    int keys = 0;
    QString type;
    eachRow(db, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)), {}, [&](sqlite3_stmt* s) {
        const QString name = columnText(s, 1);
        c.names.insert(name.toLower());
        if (sqlite3_column_int(s, 5) > 0) {
            ++keys;
            c.primary = name;
            type = columnText(s, 2);
        }
    });
    if (keys != 1) c.primary.clear();
    c.primaryIsRowid = keys == 1 && type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    return c;
}

} // namespace

// Clears and rebuilds all three maps, so tables dropped since the last call leave no entries.
void ChangedRecords::learn(sqlite3* db) {
    m_keyedByRowid.clear();
    m_holders.clear();
    m_referrers.clear();
    QHash<QString, QString> tables; // lower case -> as declared
    // The underscore is escaped because in LIKE it matches any character; only names that really
    // begin with "sqlite_" are left out.
    eachRow(db,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' "
                           "ESCAPE '\\'"),
            {}, [&](sqlite3_stmt* s) {
                const QString name = columnText(s, 0);
                tables.insert(name.toLower(), name);
            });
    QHash<QString, Columns> columns;
    // Caches each table's columns under its lower-case name, so table_info runs once per table
    // however often the table comes up.
    const auto columnsOfTable = [&](const QString& lower) -> const Columns& {
        auto it = columns.find(lower);
        if (it == columns.end()) it = columns.insert(lower, columnsOf(db, tables.value(lower)));
        return *it;
    };
    const auto recordOf = [&](const QString& table) -> const RecordTable* {
        for (const RecordTable& r : kRecordTables)
            if (table.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0 && tables.contains(table.toLower()))
                return &r;
        return nullptr;
    };
    // A record table whose key is its INTEGER PRIMARY KEY is named straight from its written
    // rowids. Otherwise its own key column is a holder read back by rowid, e.g. tOrder with a text
    // order_no becomes the holder {Order, order_no} on "torder".
    for (const RecordTable& r : kRecordTables) {
        const QString lower = QString::fromLatin1(r.table).toLower();
        if (!tables.contains(lower)) continue;
        const Columns& c = columnsOfTable(lower);
        if (c.primaryIsRowid && c.primary.compare(QLatin1String(r.key), Qt::CaseInsensitive) == 0)
            m_keyedByRowid.insert(lower, r.kind);
        else if (c.names.contains(QString::fromLatin1(r.key).toLower()))
            m_holders[lower].append({r.kind, QString::fromLatin1(r.key)});
    }
    // Declared references: to a record's key, a column naming that record; from a record table to
    // another, the records referring to the rows written there.
    for (auto t = tables.cbegin(); t != tables.cend(); ++t) {
        const RecordTable* own = recordOf(t.key());
        eachRow(db, QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoteIdentifier(*t)), {}, [&](sqlite3_stmt* s) {
            const QString parent = columnText(s, 2), from = columnText(s, 3), to = columnText(s, 4);
            // A parent not among the file's tables is skipped, since its columns cannot be read.
            if (sqlite3_column_int(s, 1) > 0 || !tables.contains(parent.toLower())) return; // compound keys: none here
            const Columns& parentColumns = columnsOfTable(parent.toLower());
            // An empty target column means the reference points at the parent's primary key.
            const QString parentKey = to.isEmpty() ? parentColumns.primary : to;
            // The referring column holds the record's key itself, so the referring table becomes a
            // holder, e.g. an order line naming tOrder's order_no holds an Order key.
            if (const RecordTable* r = recordOf(parent);
                r && parentKey.compare(QLatin1String(r->key), Qt::CaseInsensitive) == 0)
                m_holders[t.key()].append({r->kind, from});
            // Here the scanned table is itself a record table. Its records are found from the
            // written parent rows. parentKey stays blank when the reference targets the parent's
            // rowid alias, so the written rowids can be matched directly.
            if (own) {
                const bool byRowid =
                    parentColumns.primaryIsRowid && parentKey.compare(parentColumns.primary, Qt::CaseInsensitive) == 0;
                m_referrers[parent.toLower()].append(
                    {own->kind, *t, QString::fromLatin1(own->key), from, byRowid ? QString() : parentKey});
            }
        });
    }
    for (const CodeReference& ref : kByCode) {
        const QString record = QString::fromLatin1(ref.recordTable).toLower();
        const QString parent = QString::fromLatin1(ref.parent).toLower();
        if (!tables.contains(record) || !tables.contains(parent) ||
            !columnsOfTable(record).names.contains(QString::fromLatin1(ref.column).toLower()))
            continue;
        // Never null here: record comes from kRecordTables and was just checked to exist.
        const RecordTable* r = recordOf(record);
        m_referrers[parent].append(
            {ref.kind, tables.value(record), QString::fromLatin1(r->key), QString::fromLatin1(ref.column), QString()});
    }
}

// m_due is set before anything else and cleared only after the last trigger is made. An early
// return or a thrown error therefore leaves the install due for installIfDue. The function is
// registered once per handle, variadic (-1), with the handle as its user data. The old triggers
// are dropped before learning again, so a holder that is gone keeps no trigger.
void ChangedRecords::install(Handle& handle) {
    sqlite3* db = handle.db;
    if (!db) return;
    m_due = true;
    if (!sqlite3_get_autocommit(db)) return; // a rollback would take the triggers along
    if (!handle.keysLeftFunction) {
        const int rc =
            sqlite3_create_function_v2(db, kKeysLeft, -1, SQLITE_UTF8, &handle, keysLeft, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) throwEngine(db, rc);
        handle.keysLeftFunction = true;
    }
    uninstall(db);
    learn(db);
    for (auto it = m_holders.cbegin(); it != m_holders.cend(); ++it) {
        QString table;
        // m_holders is keyed in lower case; the declared name is read back for the trigger names
        // and for the literal passed to keysLeft.
        eachRow(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                {it.key()}, [&](sqlite3_stmt* s) { table = columnText(s, 0); });
        // The call's arguments are the quoted table name, then for each holder its kind number and
        // its OLD column, matching the pairs keysLeft reads.
        QStringList args{QLatin1Char('\'') + modCommon::sqlQuote(table) + QLatin1Char('\'')}, columns;
        for (const Holder& h : *it) {
            args << QString::number(int(h.kind)) << QStringLiteral("OLD.") + quoteIdentifier(h.column);
            columns << quoteIdentifier(h.column);
        }
        const QString call = QStringLiteral(" BEGIN SELECT %1(%2); END").arg(QLatin1String(kKeysLeft), args.join(','));
        runAll(db, QStringLiteral("CREATE TEMP TRIGGER %1 AFTER DELETE ON main.%2")
                           .arg(quoteIdentifier(kTriggerPrefix + table + QStringLiteral("_deleted")),
                                quoteIdentifier(table)) +
                       call);
        // Fires only when a holding column changes; an update to other columns leaves the held
        // keys readable after the commit.
        runAll(db, QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF %2 ON main.%3")
                           .arg(quoteIdentifier(kTriggerPrefix + table + QStringLiteral("_rekeyed")), columns.join(','),
                                quoteIdentifier(table)) +
                       call);
    }
    m_due = false;
}

void ChangedRecords::installIfDue(Handle& handle) {
    if (m_due) install(handle);
}

// Names are collected before any drop, so the read of sqlite_temp_master ends first. substr
// compares the prefix literally, where LIKE would treat its underscores as wildcards.
void ChangedRecords::uninstall(sqlite3* db) {
    if (!db) return;
    QStringList triggers;
    eachRow(db, QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type='trigger' AND substr(name, 1, ?) = ?"),
            {kTriggerPrefix.size(), kTriggerPrefix}, [&](sqlite3_stmt* s) { triggers << columnText(s, 0); });
    for (const QString& trigger : triggers)
        runAll(db, QStringLiteral("DROP TRIGGER temp.%1").arg(quoteIdentifier(trigger)));
}

// Rowid-keyed records come straight from the written rowids. A table whose every row changed names
// each kind it holds or is referred to by, wholesale and without any read.
void ChangedRecords::name(sqlite3* db, TableChanges& changes) const {
    if (changes.everything()) return;
    for (const QString& table : changes.tables()) {
        const bool all = changes.allRowsOf(table);
        const QList<qint64> rows = changes.rowsOf(table);
        if (const auto own = m_keyedByRowid.constFind(table); own != m_keyedByRowid.cend()) {
            if (all)
                changes.addAllNamed(table, *own);
            else
                for (qint64 id : rows)
                    changes.addNamed(table, *own, id);
        }
        if (all) {
            for (const Holder& h : m_holders.value(table))
                changes.addAllNamed(table, h.kind);
            for (const Referrer& r : m_referrers.value(table))
                changes.addAllNamed(table, r.kind);
            continue;
        }
        nameHeld(db, changes, table, rows);
        nameReferring(db, changes, table, rows);
    }
}

// namesRecords marks the kind as covered for the table even when no rows survive. A table with
// only deletes then relies on the keys its trigger sent.
void ChangedRecords::nameHeld(sqlite3* db, TableChanges& changes, const QString& table,
                              const QList<qint64>& rows) const {
    const auto holders = m_holders.constFind(table);
    if (holders == m_holders.cend()) return;
    for (const Holder& h : *holders)
        changes.namesRecords(table, h.kind);
    if (rows.isEmpty()) return;
    QStringList columns;
    for (const Holder& h : *holders)
        columns << quoteIdentifier(h.column);
    // A row deleted since is not read; the keys it held came from its trigger as it went (without
    // the triggers, whichever record it named may have changed).
    qsizetype read = 0;
    try {
        eachRow(db,
                QStringLiteral("SELECT %1 FROM main.%2 WHERE rowid IN (%3)")
                    .arg(columns.join(','), quoteIdentifier(table), marksFor(rows.size())),
                valuesOf(rows), [&](sqlite3_stmt* s) {
                    ++read;
                    for (int c = 0; c < holders->size(); ++c)
                        addKey(changes, table, (*holders)[c].kind, s, c);
                });
    } catch (const std::exception&) {
        read = -1;
    }
    // Fewer rows read than written means some were deleted since. When the triggers are not in
    // place (m_due), their old keys are unknown, so every record of the kind is named. For
    // example, rows 5, 7 and 9 with row 7 gone give read 2 < 3. A failed read (-1) also names
    // every record of the kind.
    if (read < 0 || (m_due && read < rows.size()))
        for (const Holder& h : *holders)
            changes.addAllNamed(table, h.kind);
}

void ChangedRecords::nameReferring(sqlite3* db, TableChanges& changes, const QString& table,
                                   const QList<qint64>& rows) const {
    const auto referrers = m_referrers.constFind(table);
    if (referrers == m_referrers.cend()) return;
    for (const Referrer& r : *referrers) {
        changes.namesRecords(table, r.kind);
        if (rows.isEmpty()) continue;
        // A class moved renumbers its siblings, which hundreds of thousands of stamps refer to:
        // the engine stops at the first key past what a notice names, not after reading them all.
        const QString parents = r.parentKey.isEmpty() ? marksFor(rows.size())
                                                      : QStringLiteral("SELECT %1 FROM main.%2 WHERE rowid IN (%3)")
                                                            .arg(quoteIdentifier(r.parentKey), quoteIdentifier(table),
                                                                 marksFor(rows.size()));
        QVariantList params = valuesOf(rows);
        // The LIMIT value is bound after the rowids, in the order its placeholder follows theirs.
        // Reading at most one row past kMostRowsNamed is enough to tell there are too many.
        params << qint64(TableChanges::kMostRowsNamed) + 1;
        int found = 0;
        try {
            eachRow(db,
                    QStringLiteral("SELECT DISTINCT %1 FROM main.%2 WHERE %1 IS NOT NULL AND %3 IN (%4) LIMIT ?")
                        .arg(quoteIdentifier(r.recordKey), quoteIdentifier(r.recordTable), quoteIdentifier(r.column),
                             parents),
                    params, [&](sqlite3_stmt* s) {
                        ++found;
                        addKey(changes, table, r.kind, s, 0);
                    });
        } catch (const std::exception&) {
            // A failed read counts as too many, so every record of the kind is named.
            found = TableChanges::kMostRowsNamed + 1;
        }
        if (found > TableChanges::kMostRowsNamed) changes.addAllNamed(table, r.kind);
    }
}

} // namespace db::detail
