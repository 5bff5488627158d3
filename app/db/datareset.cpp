#include "app/db/datareset.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/db/connection.h"
#include "app/db/holdings.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "app/db/preparedstatement.h"
#include "app/db/transactionguard.h"

#include <QHash>

#include <optional>

namespace modCommonDB {

namespace {

// Ids and codes from here up were made by users; below it they ship with the data file.
using modStamp::kFirstUserId;

// The class tables a user can add rows to; tOrderClass is read-only and keeps its rows.
const char* const kUserClassTables[] = {"tContactClass", "tStampClass", "tUnitClass",
                                        "tMoneyClass",   "tTypeClass",  "tTheme"};

// After user rows are gone their shipped parents still count them and their shipped siblings
// keep the gaps they leave. Positions are renumbered 1..n per parent in the order they had.
void repairClassTable(db::Connection& conn, const QString& table) {
    conn.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET has_children=(SELECT count(*) FROM ") +
                 table + QStringLiteral(" c WHERE c.parent_class_code=") + table +
                 QStringLiteral(".class_code) WHERE has_children<>(SELECT count(*) FROM ") + table +
                 QStringLiteral(" c WHERE c.parent_class_code=") + table + QStringLiteral(".class_code)"));

    // Computed here rather than in one UPDATE, whose subquery would read rows it has already
    // renumbered.
    const db::Recordset rows = conn.query(QStringLiteral("SELECT class_code,parent_class_code,important FROM ") +
                                          table + QStringLiteral(" ORDER BY parent_class_code,important,class_code"));
    qint64 parent = 0;
    qint64 position = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 rowParent = rows.value(r, 1).toLongLong();
        if (r == 0 || rowParent != parent) {
            parent = rowParent;
            position = 0;
        }
        ++position;
        if (rows.value(r, 2).toLongLong() != position)
            conn.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET important=? WHERE class_code=?"),
                         {position, rows.value(r, 0)});
    }
}

// Recomputes class_level from the parents, for rows whose parent changed.
void repairLevels(db::Connection& conn, const QString& table) {
    const db::Recordset rows =
        conn.query(QStringLiteral("SELECT class_code,parent_class_code,class_level FROM ") + table);
    QHash<qint64, qint64> parentOf;
    for (int r = 0; r < rows.rowCount(); ++r)
        parentOf.insert(rows.value(r, 0).toLongLong(), rows.value(r, 1).toLongLong());
    for (int r = 0; r < rows.rowCount(); ++r) {
        qint64 level = 1;
        // Guarded against a cycle, which a damaged file could hold.
        for (qint64 p = rows.value(r, 1).toLongLong(); p != 0 && parentOf.contains(p) && level <= parentOf.size();
             p = parentOf.value(p))
            ++level;
        if (rows.value(r, 2).toLongLong() != level)
            conn.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET class_level=? WHERE class_code=?"),
                         {level, rows.value(r, 0)});
    }
}

// Users may move shipped classes under their own classes and file shipped stamps or contacts
// there. Before the user classes go, such shipped rows move to the nearest shipped class above
// them, so that the cascade from the class to its rows cannot take shipped data along.
void rescueShippedRows(db::Connection& conn, const QString& table, const QString& itemTable,
                       const QString& itemClassColumn, const QString& itemIdColumn) {
    const db::Recordset rows = conn.query(QStringLiteral("SELECT class_code,parent_class_code FROM ") + table);
    QHash<qint64, qint64> parentOf;
    for (int r = 0; r < rows.rowCount(); ++r)
        parentOf.insert(rows.value(r, 0).toLongLong(), rows.value(r, 1).toLongLong());
    auto shippedAbove = [&](qint64 code) {
        int guard = 0;
        while (code >= kFirstUserId && parentOf.contains(code) && guard++ <= parentOf.size())
            code = parentOf.value(code);
        return code >= kFirstUserId ? 0 : code;
    };
    bool moved = false;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        if (it.key() >= kFirstUserId || it.value() < kFirstUserId) continue;
        conn.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET parent_class_code=? WHERE class_code=?"),
                     {shippedAbove(it.value()), it.key()});
        moved = true;
    }
    if (moved) repairLevels(conn, table);

    if (itemTable.isEmpty()) return;
    const db::Recordset items =
        conn.query(QStringLiteral("SELECT DISTINCT ") + itemClassColumn + QStringLiteral(" FROM ") + itemTable +
                       QStringLiteral(" WHERE ") + itemIdColumn + QStringLiteral("<? AND ") + itemClassColumn +
                       QStringLiteral(">=?"),
                   {kFirstUserId, kFirstUserId});
    if (items.rowCount() == 0) return;
    // Rows of a user class at the top have no shipped class above them: they go to the first
    // shipped class at the top.
    const QVariant firstTop = conn.scalar(QStringLiteral("SELECT class_code FROM ") + table +
                                              QStringLiteral(" WHERE parent_class_code=0 AND class_code<? "
                                                             "ORDER BY important, class_code LIMIT 1"),
                                          {kFirstUserId});
    for (int r = 0; r < items.rowCount(); ++r) {
        const qint64 userClass = items.value(r, 0).toLongLong();
        qint64 target = shippedAbove(userClass);
        if (target == 0) {
            if (!firstTop.isValid())
                throw AppError(3021, QStringLiteral("No shipped class to keep the shipped rows of ") + table);
            target = firstTop.toLongLong();
        }
        conn.execute(QStringLiteral("UPDATE ") + itemTable + QStringLiteral(" SET ") + itemClassColumn +
                         QStringLiteral("=? WHERE ") + itemClassColumn + QStringLiteral("=? AND ") + itemIdColumn +
                         QStringLiteral("<?"),
                     {target, userClass, kFirstUserId});
    }
}

// The catalogue stamps imports created. Made by the first import that needs it, so that a data
// file of an earlier build takes it without a schema step.
const QString kImportedStamps = QStringLiteral("tImportedStamp");

} // namespace

void noteImportedCatalogueStamps(db::Connection& conn, const std::vector<qint64>& stampIds) {
    if (stampIds.empty()) return;
    conn.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + kImportedStamps +
                 QStringLiteral(" (stamp_id INTEGER PRIMARY KEY REFERENCES tStamp (stamp_id) ON DELETE CASCADE)"));
    db::PreparedStatement insert(conn, QStringLiteral("INSERT OR IGNORE INTO ") + kImportedStamps +
                                           QStringLiteral(" (stamp_id) VALUES (?)"));
    for (const qint64 id : stampIds)
        insert.execute({id});
}

QList<qint64> keptCatalogueStampIds(db::Connection& conn) {
    const bool imported = conn.hasTable(kImportedStamps);
    const db::Recordset rs = conn.query(QStringLiteral("SELECT stamp_id FROM tStamp WHERE stamp_id<?") +
                                            (imported ? QStringLiteral(" AND stamp_id NOT IN (SELECT stamp_id FROM ") +
                                                            kImportedStamps + QLatin1Char(')')
                                                      : QString()),
                                        {kFirstUserId});
    QList<qint64> ids;
    ids.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        ids << rs.value(r, 0).toLongLong();
    return ids;
}

void initData(db::Connection& conn) {
    initData(conn, ResetSteps());
}

void initData(db::Connection& conn, const ResetSteps& steps) {
    const std::pair<const char*, void (*)(db::Connection&)> parts[] = {
        {"正在删除单据", &initOrderData}, {"正在删除联系人", &initContactData}, {"正在删除邮品", &initStampData},
        {"正在删除类别", &initClassData}, {"正在删除其他数据", &initOtherData},
    };
    db::Transaction tx(conn);
    for (const auto& [name, run] : parts) {
        if (steps.begin) steps.begin(QString::fromUtf8(name));
        run(conn);
    }
    if (steps.beforeCommit) steps.beforeCommit();
    tx.commit();
}

void initOrderData(db::Connection& conn) {
    // Lines first, in one statement: the orders then go without a cascade looking up each one's
    // lines. Holdings are left as they are.
    db::TransactionGuard tx(conn);
    conn.execute(QStringLiteral("DELETE FROM tOrderWare"));
    conn.execute(QStringLiteral("DELETE FROM tOrder"));
    tx.commit();
}

void initContactData(db::Connection& conn) {
    conn.execute(QStringLiteral("DELETE FROM tContact WHERE contact_id>=?"), {kFirstUserId});
}

void initStampData(db::Connection& conn) {
    db::TransactionGuard tx(conn);
    conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id>=?"), {kFirstUserId});
    // Their notes go with them through the relation.
    if (conn.hasTable(kImportedStamps))
        conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id IN (SELECT stamp_id FROM ") + kImportedStamps +
                     QLatin1Char(')'));
    holdings::clearShippedCopies(conn, kFirstUserId);
    // The shipped catalogue's own links (shipped stamp, shipped theme) are catalogue data and stay;
    // the user's stamps took theirs with them above.
    conn.execute(QStringLiteral("DELETE FROM tStampTheme WHERE stamp_id>=? OR theme_id>=?"),
                 {kFirstUserId, kFirstUserId});
    tx.commit();
}

void initClassData(db::Connection& conn) {
    db::TransactionGuard tx(conn);
    rescueShippedRows(conn, QStringLiteral("tStampClass"), QStringLiteral("tStamp"), QStringLiteral("stamp_class_code"),
                      QStringLiteral("stamp_id"));
    rescueShippedRows(conn, QStringLiteral("tContactClass"), QStringLiteral("tContact"),
                      QStringLiteral("contact_class_code"), QStringLiteral("contact_id"));
    for (const char* name : kUserClassTables) {
        const QString table = QString::fromLatin1(name);
        conn.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE class_code>=?"), {kFirstUserId});
        repairClassTable(conn, table);
    }
    tx.commit();
}

void initOtherData(db::Connection& conn) {
    db::TransactionGuard tx(conn);
    // Already done inside initData; repeated so that this step is complete when run alone.
    conn.execute(QStringLiteral("DELETE FROM tTheme WHERE class_code>=?"), {kFirstUserId});
    repairClassTable(conn, QStringLiteral("tTheme"));

    const bool currentGoes =
        conn.scalar(QStringLiteral("SELECT count(*) FROM tQuotation WHERE active_status=? AND quotation_id>=?"),
                    {1, kFirstUserId})
            .toLongLong() > 0;
    conn.execute(QStringLiteral("DELETE FROM tQuotation WHERE quotation_id>=?"), {kFirstUserId});
    // Every stamp query filters by the current set, so the catalogue needs one to be seen at all:
    // the newest, as a catalogue is read at today's prices.
    if (currentGoes)
        conn.execute(QStringLiteral("UPDATE tQuotation SET active_status=? WHERE quotation_id=(SELECT quotation_id "
                                    "FROM tQuotation ORDER BY quotation_date DESC,quotation_id DESC LIMIT 1)"),
                     {1});

    conn.execute(QStringLiteral("DELETE FROM tUser WHERE owner<>?"), {QStringLiteral("S")});
    tx.commit();
}

void repairClassTree(db::Connection& conn, const QString& table) {
    db::TransactionGuard tx(conn);
    repairLevels(conn, table);
    repairClassTable(conn, table);
    tx.commit();
}

} // namespace modCommonDB
