/*
 * Manages the four flat reference lists: it resolves a requested table to one of their canonical
 * names, builds their list and usage queries, and writes their rows. Every write first passes the
 * table through requireReferenceTable, so SQL is only ever built on one of four fixed names. Each
 * write then opens a db::Transaction, reads the positions it needs through importantOf, shifts the
 * `important` values of other rows, writes the row and commits. New codes come from
 * modStamp::getNewId through newCode. The delete check runs canDeleteInfo before isRowInUse, which
 * runs the statement from inUseQuery.
 */
#include "classes/core/modbaseinfo.h"

#include "app/core/apperror.h"
#include "app/core/boxtext.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "app/db/rowsnapshot.h"
#include "app/db/storednames.h"
#include "classes/core/modclass.h"

namespace modBaseInfo {

namespace {

// Returns the schema's own spelling, so a caller's "ttheme" still builds SQL on "tTheme"; any
// other name throws AppError 3265.
QString requireReferenceTable(const QString& table) {
    const QString name = referenceTableName(table);
    if (name.isEmpty()) throw AppError(3265, QStringLiteral("Unknown reference list: ") + table);
    return name;
}

// Reads a row's position in the list. An invalid result means no row holds the code, which throws
// 3021 in the user's words; insert, move and delete read positions this way before writing, so a
// row deleted meanwhile stops them before anything changes.
qint32 importantOf(db::Connection& conn, const QString& table, qint32 code) {
    const QVariant v =
        conn.scalar(QStringLiteral("SELECT important FROM ") + table + QStringLiteral(" WHERE class_code=?"), {code});
    if (!v.isValid()) throw AppError(3021, gLang().ERR_ROW_GONE.arg(code), AppError::Voice::Own);
    return qint32(v.toLongLong());
}

// The next code of the user's range: 0 when none is left, for the window to warn about.
qint32 newCode(db::Connection& conn, const QString& table) {
    const qint32 code = modStamp::getNewId(conn, table, QStringLiteral("class_code"));
    if (code == -1) return 0;
    // Any other non-positive answer from getNewId is a failure, not an exhausted range.
    if (code <= 0) throw AppError(3021, QStringLiteral("No code could be allocated in ") + table + QLatin1Char('.'));
    return code;
}

} // namespace

QStringList referenceTableNames() {
    return {QStringLiteral("tUnitClass"), QStringLiteral("tTypeClass"), QStringLiteral("tTheme"),
            QStringLiteral("tMoneyClass")};
}

QString referenceTableName(const QString& table) {
    // Matches without regard to case and returns the stored spelling, not the caller's.
    for (const QString& name : referenceTableNames())
        if (name.compare(table, Qt::CaseInsensitive) == 0) return name;
    return QString();
}

QString captionFor(const QString& table) {
    const QString name = referenceTableName(table);
    // The caption is chosen on the resolved name, so a table spelled in any case gets its list's
    // caption.
    if (name == QLatin1String("tUnitClass")) return QStringLiteral("基础资料维护 - 数量单位");
    if (name == QLatin1String("tTypeClass")) return QStringLiteral("基础资料维护 - 品种");
    if (name == QLatin1String("tTheme")) return QStringLiteral("基础资料维护 - 题材/专题");
    if (name == QLatin1String("tMoneyClass")) return QStringLiteral("基础资料维护 - 货币种类");
    return QStringLiteral("基础信息维护");
}

QString listSql(const QString& table) {
    // Sorting on `important` shows the rows in their stored positions 1..n.
    return QStringLiteral("SELECT * FROM ") + requireReferenceTable(table) + QStringLiteral(" ORDER BY important");
}

QString duplicateNameText() {
    return QStringLiteral("此名称已存在，请重新输入!");
}

QString rowInUseText(const QString& table) {
    // Only the theme list has its own wording; the other three lists share one text.
    if (referenceTableName(table) == QLatin1String("tTheme"))
        return QStringLiteral("此题材/专题已被邮品使用，不能删除!");
    return QStringLiteral("此记录已被邮品使用，不能删除!");
}

NameCheck checkName(db::Connection& conn, const QString& table, const QString& name, qint32 ownCode) {
    // A name that is empty once stored, such as one of blanks alone, is refused before any read.
    if (boxText::storedName(name).isEmpty()) return NameCheck::Empty;
    // A rename keeps the list's own rule and is not tested; a new row's name is compared as stored.
    if (ownCode != 0) return NameCheck::Ok;
    // Any row returned for the stored form of the name means another row already holds it.
    if (!db::rowsNamed(conn, requireReferenceTable(table), QStringLiteral("class_code"), QStringLiteral("class_name"),
                       name, 1)
             .isEmpty())
        return NameCheck::Duplicate;
    return NameCheck::Ok;
}

qint32 appendRow(db::Connection& conn, const QString& table, const QString& name) {
    const QString t = requireReferenceTable(table);
    // The code is allocated inside the transaction, so the code and the row that uses it are
    // written together.
    db::Transaction tx(conn);
    const qint32 code = newCode(conn, t);
    // With no code left, this returns 0 before any row is written.
    if (code == 0) return 0;
    // Flat lists are siblings under parent 0, so the next position is one past the highest: rows
    // at 1..5 give 6.
    const qint32 important = modClass::getNextImportant(conn, t, 0);
    conn.execute(QStringLiteral("INSERT INTO ") + t +
                     QStringLiteral(" (class_code,class_name,important) VALUES (?,?,?)"),
                 {code, name, important});
    tx.commit();
    return code;
}

qint32 insertRowBefore(db::Connection& conn, const QString& table, const QString& name, qint32 beforeCode) {
    const QString t = requireReferenceTable(table);
    db::Transaction tx(conn);
    const qint32 code = newCode(conn, t);
    if (code == 0) return 0;
    // Example: inserting before the row at position 3 of 5 moves rows 3, 4 and 5 to 4, 5 and 6,
    // and the new row takes 3.
    const qint32 n = importantOf(conn, t, beforeCode);
    conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET important=important+1 WHERE important>=?"), {n});
    conn.execute(QStringLiteral("INSERT INTO ") + t +
                     QStringLiteral(" (class_code,class_name,important) VALUES (?,?,?)"),
                 {code, name, n});
    tx.commit();
    return code;
}

bool renameRow(db::Connection& conn, const QString& table, qint32 code, const QString& name,
               const std::optional<QString>& loadedName, QString* storedName) {
    const QString t = requireReferenceTable(table);
    db::Transaction tx(conn);
    // Without a loaded name the rename is written without checking what the row holds now.
    if (loadedName) {
        const QString nameSql = QStringLiteral("SELECT class_name FROM ") + t + QStringLiteral(" WHERE class_code=?");
        db::RowSnapshot shown;
        // Keeps the editor's name as the expected answer of the name query; compare re-reads the
        // row and reports Changed when it differs.
        shown.keep(nameSql, {code}, {{*loadedName}});
        if (shown.compare(conn) == db::RowSnapshot::Verdict::Changed) {
            // The name is read again so the caller can show what the row holds now.
            if (storedName) *storedName = conn.scalar(nameSql, {code}).toString();
            return false;
        }
    }
    // No row updated means the row was deleted meanwhile, which throws and leaves the rename
    // uncommitted.
    if (conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET class_name=? WHERE class_code=?"),
                     {name, code}) == 0)
        throw AppError(3021, gLang().ERR_ROW_GONE.arg(code), AppError::Voice::Own);
    tx.commit();
    return true;
}

// Example: s=4 and t=5 with Before is refused, since the row already stands just before the
// target; s=6 and t=5 with After is refused likewise.
bool moveAllowed(qint32 s, qint32 t, MovePosition position) {
    if (s == t) return false;
    if (position == MovePosition::Before && s == t - 1) return false;
    if (position == MovePosition::After && s == t + 1) return false;
    return true;
}

void moveRow(db::Connection& conn, const QString& table, qint32 code, qint32 targetCode, MovePosition position) {
    const QString t = requireReferenceTable(table);
    db::Transaction tx(conn);
    // Both positions are read before any change, so the three steps serve moves in both
    // directions: open a gap at the new place, put the row into it, close the gap it left.
    const qint32 s = importantOf(conn, t, code);
    const qint32 target = importantOf(conn, t, targetCode);
    // Two rows at one position would be a row moved onto itself.
    if (s == target) throw AppError::invalidArgument();
    // Example, Before: rows 1..5, moving the row at 5 before the row at 2. Rows 2..5 become 3..6,
    // the moved row is set to 2, and the closing step finds no row above 5, leaving 1..5. Moving
    // the row at 2 before the row at 5 instead: 5 becomes 6, the moved row takes 5, and every row
    // above 2 drops by one, giving the moved row 4, just before the old fifth row.
    if (position == MovePosition::Before) {
        conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET important=important+1 WHERE important>=?"),
                     {target});
        conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET important=? WHERE class_code=?"),
                     {target, code});
    } else {
        // Example, After: moving the row at 1 after the row at 3, rows 4 and 5 become 5 and 6, the
        // moved row takes 4, and the closing step drops every row above 1, which leaves the moved
        // row at 3, just after the old third row.
        conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET important=important+1 WHERE important>?"),
                     {target});
        conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET important=? WHERE class_code=?"),
                     {target + 1, code});
    }
    conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET important=important-1 WHERE important>?"), {s});
    tx.commit();
}

QString inUseQuery(const QString& table) {
    const QString t = requireReferenceTable(table);
    // The first row that names the code answers: the stamps are found through the index of the
    // column, so a name no stamp uses is known at once however many stamps the file holds.
    QString from;
    if (t == QLatin1String("tUnitClass"))
        from = QStringLiteral("tStamp WHERE unit_code=?");
    else if (t == QLatin1String("tTypeClass"))
        from = QStringLiteral("tStamp WHERE type_code=?");
    else if (t == QLatin1String("tMoneyClass"))
        from = QStringLiteral("tStamp WHERE value_money_code=?");
    else
        from = QStringLiteral("tStampTheme WHERE theme_id=?");
    // EXISTS answers 1 or 0, so the caller tests for non-zero.
    return QStringLiteral("SELECT EXISTS(SELECT 1 FROM ") + from + QStringLiteral(")");
}

bool isRowInUse(db::Connection& conn, const QString& table, qint32 code) {
    static const QString ctx = QStringLiteral("modBaseInfo.isRowInUse()");
    try {
        return conn.scalar(inUseQuery(table), {code}).toLongLong() != 0;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return true;
    }
}

DeleteCheck checkDelete(db::Connection& conn, const QString& table, qint32 code) {
    // Protection is tested first, so a shipped row that stamps also use reports Protected, not
    // InUse.
    if (!modQuotation::canDeleteInfo(code)) return DeleteCheck::Protected;
    if (isRowInUse(conn, table, code)) return DeleteCheck::InUse;
    return DeleteCheck::Allowed;
}

void deleteRow(db::Connection& conn, const QString& table, qint32 code) {
    const QString t = requireReferenceTable(table);
    db::Transaction tx(conn);
    // The position is read before the delete; removing the row at 3 of 5 then moves rows 4 and 5
    // to 3 and 4.
    const qint32 n = importantOf(conn, t, code);
    conn.execute(QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE class_code=?"), {code});
    conn.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET important=important-1 WHERE important>?"), {n});
    tx.commit();
}

} // namespace modBaseInfo
