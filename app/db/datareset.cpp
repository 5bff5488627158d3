#include "datareset.h"

#include "connection.h"
#include "errortail.h"
#include "modcommondb.h"

#include <optional>

namespace modCommonDB {

namespace {

// Ids and codes from here up were made by users; below it they ship with the data file.
constexpr qint64 kFirstUserId = 100001;

// The class tables a user can add rows to; tOrderClass is read-only and keeps its rows.
const char* const kUserClassTables[] = {"tContactClass", "tStampClass", "tUnitClass",
                                        "tMoneyClass",   "tTypeClass",  "tTheme"};

// A step called on its own gets a transaction of its own; inside initData it joins the one
// already open.
class StepTransaction {
public:
    explicit StepTransaction(db::Connection& conn) {
        if (!conn.inTransaction()) m_tx.emplace(conn);
    }
    void commit() {
        if (m_tx) m_tx->commit();
    }

private:
    std::optional<db::Transaction> m_tx;
};

// After user rows are gone their shipped parents still count them and their shipped siblings
// keep the gaps they leave. Positions are renumbered 1..n per parent in the order they had.
void repairClassTable(db::Connection& conn, const QString& table) {
    conn.execute(QStringLiteral("UPDATE ") + table +
                 QStringLiteral(" SET has_children=(SELECT count(*) FROM ") + table +
                 QStringLiteral(" c WHERE c.parent_class_code=") + table +
                 QStringLiteral(".class_code) WHERE has_children<>(SELECT count(*) FROM ") + table +
                 QStringLiteral(" c WHERE c.parent_class_code=") + table + QStringLiteral(".class_code)"));

    // Computed here rather than in one UPDATE, whose subquery would read rows it has already
    // renumbered.
    const db::Recordset rows =
        conn.query(QStringLiteral("SELECT class_code,parent_class_code,important FROM ") + table +
                   QStringLiteral(" ORDER BY parent_class_code,important,class_code"));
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
            conn.execute(QStringLiteral("UPDATE ") + table +
                             QStringLiteral(" SET important=? WHERE class_code=?"),
                         {position, rows.value(r, 0)});
    }
}

} // namespace

bool initData() {
    try {
        db::Transaction tx(gConn());
        initOrderData();
        initContactData();
        initStampData();
        initClassData();
        initOtherData();
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        // The guard has rolled everything back by the time the handler runs.
        modCommon::showErrorOnly(e);
        return false;
    }
}

void initOrderData() {
    gConn().execute(QStringLiteral("DELETE FROM tOrder"));
}

void initContactData() {
    gConn().execute(QStringLiteral("DELETE FROM tContact WHERE contact_id>=?"), {kFirstUserId});
}

void initStampData() {
    db::Connection& conn = gConn();
    StepTransaction tx(conn);
    conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id>=?"), {kFirstUserId});
    // Only stamps with copies or a memo are cleared: opening counts and the scattered flag of a
    // stamp without them stay, as do negative counts.
    conn.execute(QStringLiteral("UPDATE tStamp SET count_new=?,count_new_init=?,count_cancel=?,"
                                "count_cancel_init=?,memo=?,has_scattered=? "
                                "WHERE (count_new>? OR count_cancel>? OR (memo IS NOT NULL AND memo<>?)) "
                                "AND stamp_id<?"),
                 {0, 0, 0, 0, QString(""), 0, 0, 0, QString(""), kFirstUserId});
    conn.execute(QStringLiteral("DELETE FROM tStampTheme"));
    tx.commit();
}

void initClassData() {
    db::Connection& conn = gConn();
    StepTransaction tx(conn);
    for (const char* name : kUserClassTables) {
        const QString table = QString::fromLatin1(name);
        conn.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE class_code>=?"),
                     {kFirstUserId});
        repairClassTable(conn, table);
    }
    tx.commit();
}

void initOtherData() {
    db::Connection& conn = gConn();
    StepTransaction tx(conn);
    // Already done inside initData; repeated so that this step is complete when run alone.
    conn.execute(QStringLiteral("DELETE FROM tTheme WHERE class_code>=?"), {kFirstUserId});
    repairClassTable(conn, QStringLiteral("tTheme"));

    const bool currentGoes =
        conn.scalar(
                QStringLiteral("SELECT count(*) FROM tQuotation WHERE active_status=? AND quotation_id>=?"),
                {1, kFirstUserId})
            .toLongLong() > 0;
    conn.execute(QStringLiteral("DELETE FROM tQuotation WHERE quotation_id>=?"), {kFirstUserId});
    // Every stamp query filters by the current set, so the catalogue needs one to be seen at all.
    if (currentGoes)
        conn.execute(QStringLiteral("UPDATE tQuotation SET active_status=? "
                                    "WHERE quotation_id=(SELECT min(quotation_id) FROM tQuotation)"),
                     {1});

    conn.execute(QStringLiteral("DELETE FROM tUser WHERE owner<>?"), {QStringLiteral("S")});
    tx.commit();
}

} // namespace modCommonDB
