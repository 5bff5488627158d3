/*
 * Keeps one shared in-memory copy of each of seven class tables and writes the tree-shaped class
 * lists, where each row carries a parent, a level, a has_children counter and an `important`
 * position among its siblings. loadClassArray fills an array from its table, and followClassWrites
 * reloads only the arrays whose query reads a changed table. addClass, renameClass, moveClass and
 * deleteClass each run in one transaction and keep the parent's counter, the sibling positions and
 * the subtree's levels in step. moveClass re-runs canMoveClass inside its transaction and takes
 * the subtree from a fresh read of the table. deleteClass runs checkDeleteClass, removes filed
 * stamps or contacts in timed steps, then the subtree, and modTreeView::getClassCodeList supplies
 * the subtree's codes throughout.
 */
#include "classes/core/modclass.h"

#include "app/core/apperror.h"
#include "app/core/boxtext.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "app/db/moduser.h"
#include "app/db/rowsnapshot.h"
#include "app/db/sqltext.h"

#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <optional>

// Each array starts empty with the class columns; loadClassArrays fills it, and reloads replace
// its rows in place so every holder of the pointer sees them.
XArrayPtr gxStampClass = std::make_shared<XArray>(0, modClass::kClassArrayColumns);
XArrayPtr gxContactClass = std::make_shared<XArray>(0, modClass::kClassArrayColumns);
XArrayPtr gxOrderClass = std::make_shared<XArray>(0, modClass::kClassArrayColumns);
XArrayPtr gxUnitClass = std::make_shared<XArray>(0, modClass::kClassArrayColumns);
XArrayPtr gxMoneyClass = std::make_shared<XArray>(0, modClass::kClassArrayColumns);
XArrayPtr gxTypeClass = std::make_shared<XArray>(0, modClass::kClassArrayColumns);
XArrayPtr gxTheme = std::make_shared<XArray>(0, modClass::kClassArrayColumns);

namespace modQuotation {

// Codes from kFirstUserId up are the user's own rows; lower codes are shipped rows that only the
// administrator may delete.
bool canDeleteInfo(qint64 code) {
    return code >= modStamp::kFirstUserId || modUser::isAdminUser();
}

} // namespace modQuotation

namespace modClass {

namespace {

// Unknown names throw AppError 3265, so SQL below is built only on one of the seven canonical
// names.
QString requireClassTable(const QString& table) {
    const QString name = classTableName(table);
    if (name.isEmpty()) throw AppError(3265, QStringLiteral("Unknown class table: ") + table);
    return name;
}

qint32 toCode(const QVariant& value) {
    return qint32(modCommon::toWholeNumber(value));
}

// Cells that both read as numbers compare as numbers, so a cell holding 5 matches 5.0 or "5";
// otherwise the text forms are compared.
bool sameCell(const QVariant& cell, const QVariant& value) {
    bool okA = false, okB = false;
    const double a = cell.toDouble(&okA);
    const double b = value.toDouble(&okB);
    if (okA && okB) return a == b;
    return cell.toString() == value.toString();
}

// True when target lies in the subtree of ancestor (target itself counts). Walks the parent
// chain in the table; a chain longer than the table has rows is a loop in damaged data and
// counts as inside, so nothing moves into it.
bool isInSubtree(db::Connection& conn, const QString& table, qint32 ancestor, qint32 target) {
    // The row count bounds the walk: an intact chain reaches the ancestor or the root within that
    // many steps.
    const qint64 rows = conn.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    qint32 code = target;
    for (qint64 step = 0; step <= rows + 1; ++step) {
        if (code == ancestor) return true;
        if (code == 0) return false;
        const QVariant parent = conn.scalar(
            QStringLiteral("SELECT parent_class_code FROM ") + table + QStringLiteral(" WHERE class_code=?"), {code});
        // A parent code no row holds ends the chain outside the subtree.
        if (!parent.isValid()) return false;
        code = toCode(parent);
    }
    return true;
}

const QString kMoveNoLongerHolds =
    QStringLiteral("类别的位置已被本程序的另一个副本改动，这样的移动已不成立，没有移动任何类别。"
                   "\r\n\r\n请关闭此窗口后重新打开，再选择一次。");

// The root, code 0, is level 0, so top-level classes are level 1.
qint32 levelOf(db::Connection& conn, const QString& table, qint32 code) {
    if (code == 0) return 0;
    ClassRow row;
    if (!readClass(conn, table, code, row))
        throw AppError(3021, gLang().ERR_CLASS_GONE.arg(code), AppError::Voice::Own);
    return row.level;
}

} // namespace

QStringList classTableNames() {
    return {QStringLiteral("tStampClass"), QStringLiteral("tContactClass"), QStringLiteral("tOrderClass"),
            QStringLiteral("tUnitClass"),  QStringLiteral("tMoneyClass"),   QStringLiteral("tTypeClass"),
            QStringLiteral("tTheme")};
}

// Case-insensitive match returning the schema's spelling.
QString classTableName(const QString& table) {
    for (const QString& name : classTableNames())
        if (name.compare(table, Qt::CaseInsensitive) == 0) return name;
    return QString();
}

// Unknown tables give nullptr; loadClassArrays only passes names from classTableNames.
XArrayPtr classArrayOf(const QString& table) {
    const QString name = classTableName(table);
    if (name == QLatin1String("tStampClass")) return gxStampClass;
    if (name == QLatin1String("tContactClass")) return gxContactClass;
    if (name == QLatin1String("tOrderClass")) return gxOrderClass;
    if (name == QLatin1String("tUnitClass")) return gxUnitClass;
    if (name == QLatin1String("tMoneyClass")) return gxMoneyClass;
    if (name == QLatin1String("tTypeClass")) return gxTypeClass;
    if (name == QLatin1String("tTheme")) return gxTheme;
    return nullptr;
}

QString classArrayQuery(const QString& table) {
    // The column order matches kClassCode through kImportant; sorting on parent and then position
    // keeps each class's children together in their shown order.
    return QStringLiteral("SELECT class_code,class_name,parent_class_code,has_children,class_level,important FROM ") +
           requireClassTable(table) + QStringLiteral(" ORDER BY parent_class_code ASC,important ASC,class_code ASC");
}

void loadClassArray(db::Connection& conn, const QString& table, XArray& array) {
    db::Recordset rs = conn.query(classArrayQuery(table));
    // The query runs before the target array is touched, so a failed read leaves its old rows in
    // place.
    XArray fresh(rs.rowCount(), kClassArrayColumns);
    for (int r = 0; r < rs.rowCount(); ++r)
        for (int c = 0; c < kClassArrayColumns; ++c)
            fresh.setValue(r, c, rs.value(r, c));
    // Assigned in place: every holder of the shared array sees the new rows.
    array = std::move(fresh);
}

void loadClassArrays(db::Connection& conn) {
    for (const QString& table : classTableNames())
        loadClassArray(conn, table, *classArrayOf(table));
}

// Each table's array is reloaded at most once, on the first table its query reads that the changes
// touch.
void followClassWrites(db::Connection& conn, const TableChanges& changes) {
    if (changes.isEmpty()) return;
    for (const QString& table : classTableNames()) {
        const QString query = classArrayQuery(table);
        for (const QString& read : conn.tablesRead(query))
            if (changes.touches(read)) {
                loadClassArray(conn, table, *classArrayOf(table));
                break;
            }
    }
}

int findClassRow(const XArray& array, int startRow, int column, const QVariant& value) {
    // A column outside the array finds nothing; a negative start row is read from row 0.
    if (column < 0 || column >= array.columnCount()) return -1;
    for (int r = qMax(0, startRow); r < array.rowCount(); ++r)
        if (sameCell(array.value(r, column), value)) return r;
    return -1;
}

QString getClassName(const XArray& array, const QString& code) {
    // The code text is turned into a number so it matches the numeric cells of the code column.
    const int row = findClassRow(array, 0, kClassCode, modCommon::toWholeNumber(code));
    return row < 0 ? QString() : array.value(row, kClassName).toString();
}

bool checkClassNameExist(db::Connection& conn, const QString& table, const QString& name) {
    // Compared as names are stored: a name written before the boxes trimmed and folded it
    // (" 纪念邮票 ", one with a zero-width character) is the name it looks like.
    const QString wanted = boxText::storedName(name);
    try {
        const db::Recordset rs = conn.query(QStringLiteral("SELECT class_name FROM ") + requireClassTable(table), {});
        for (int row = 0; row < rs.rowCount(); ++row)
            if (boxText::storedName(rs.text(row, 0)).compare(wanted, Qt::CaseInsensitive) == 0) return true;
        return false;
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("modClass.checkClassNameExist()"), e);
        // A list that cannot be read is logged and reported as holding no such name.
        return false;
    }
}

qint32 getNextImportant(db::Connection& conn, const QString& table, qint32 parentCode) {
    const QString t = requireClassTable(table);
    const QVariant top = conn.scalar(QStringLiteral("SELECT important FROM ") + t +
                                         QStringLiteral(" WHERE parent_class_code=? ORDER BY important DESC LIMIT 1"),
                                     {parentCode});
    // One past the highest sibling position: siblings at 1, 2 and 4 give 5; a class with no
    // children gives 1.
    return top.isValid() ? toCode(top) + 1 : 1;
}

qint32 getClassImportant(db::Connection& conn, const QString& table, qint32 classCode) {
    const QString t = requireClassTable(table);
    const QVariant v =
        conn.scalar(QStringLiteral("SELECT important FROM ") + t + QStringLiteral(" WHERE class_code=?"), {classCode});
    // 0 when no row holds the code.
    return v.isValid() ? toCode(v) : 0;
}

bool readClass(db::Connection& conn, const QString& table, qint32 code, ClassRow& row) {
    const QString t = requireClassTable(table);
    // Code 0 is the root, which has no row.
    if (code == 0) return false;
    db::Recordset rs =
        conn.query(QStringLiteral("SELECT class_code,class_name,parent_class_code,has_children,class_level,important "
                                  "FROM ") +
                       t + QStringLiteral(" WHERE class_code=?"),
                   {code});
    if (rs.rowCount() == 0) return false;
    row.code = toCode(rs.value(0, kClassCode));
    row.name = rs.text(0, kClassName);
    row.parentCode = toCode(rs.value(0, kParentClassCode));
    row.hasChildren = toCode(rs.value(0, kHasChildren));
    row.level = toCode(rs.value(0, kClassLevel));
    row.important = toCode(rs.value(0, kImportant));
    return true;
}

ClassChange addClass(db::Connection& conn, const QString& table, const QString& name, qint32 chosenCode,
                     Position position) {
    const QString t = requireClassTable(table);
    db::Connection& c = conn;
    db::Transaction tx(c);
    ClassChange change;
    const qint32 code = modStamp::getNewId(conn, t, QStringLiteral("class_code"));
    // With the user's range used up, the warning is returned and nothing is written.
    if (code == -1) {
        change.warning = modStamp::idLimitText();
        return change;
    }
    if (code <= 0) throw AppError(3021, QStringLiteral("No class code could be allocated in ") + t + QLatin1Char('.'));

    ClassRow chosen;
    // Code 0 chooses the root, whose level is taken as 0.
    const bool isRoot = chosenCode == 0;
    if (!isRoot && !readClass(conn, t, chosenCode, chosen))
        throw AppError(3021, gLang().ERR_CLASS_GONE.arg(chosenCode), AppError::Voice::Own);
    switch (position) {
    case Position::LastChild:
        change.parentCode = chosenCode;
        change.level = isRoot ? 1 : chosen.level + 1;
        change.important = getNextImportant(conn, t, change.parentCode);
        break;
    case Position::Before:
    case Position::After:
        // The root has no siblings.
        if (isRoot) throw AppError::invalidArgument();
        change.parentCode = chosen.parentCode;
        change.level = chosen.level;
        // Example: for a chosen class at 3, Before places the new class at 3 and After at 4; the
        // update then moves every sibling at or above that place up one.
        change.important = chosen.important + (position == Position::After ? 1 : 0);
        c.execute(QStringLiteral("UPDATE ") + t +
                      QStringLiteral(" SET important=important+1 WHERE important>=? AND parent_class_code=?"),
                  {change.important, change.parentCode});
        break;
    }
    c.execute(QStringLiteral("INSERT INTO ") + t +
                  QStringLiteral(" (class_code,class_name,parent_class_code,class_level,has_children,important) "
                                 "VALUES (?,?,?,?,0,?)"),
              {code, name, change.parentCode, change.level, change.important});
    // The new class is one more child of its parent's counter.
    c.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET has_children=has_children+1 WHERE class_code=?"),
              {change.parentCode});
    tx.commit();
    change.code = code;
    change.written = true;
    return change;
}

ClassChange renameClass(db::Connection& conn, const QString& table, qint32 code, const QString& name,
                        const std::optional<QString>& loadedName) {
    const QString t = requireClassTable(table);
    db::Connection& c = conn;
    db::Transaction tx(c);
    ClassRow row;
    // The stored row is read first so its name can be returned when the rename is refused.
    if (!readClass(conn, t, code, row)) throw AppError(3021, gLang().ERR_CLASS_GONE.arg(code), AppError::Voice::Own);
    if (loadedName) {
        db::RowSnapshot shown;
        shown.keep(QStringLiteral("SELECT class_name FROM ") + t + QStringLiteral(" WHERE class_code=?"), {code},
                   {{*loadedName}});
        if (shown.compare(conn) == db::RowSnapshot::Verdict::Changed) {
            ClassChange refused;
            refused.changedElsewhere = true;
            // A refused rename carries changedElsewhere and the name the row holds, and is not
            // marked written.
            refused.storedName = row.name;
            return refused;
        }
    }
    c.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET class_name=? WHERE class_code=?"), {name, code});
    tx.commit();
    ClassChange change;
    change.written = true;
    change.code = code;
    // A rename does not move the class, so its parent before and after are the same.
    change.parentCode = change.oldParentCode = row.parentCode;
    change.level = row.level;
    change.important = row.important;
    return change;
}

bool canMoveClass(db::Connection& conn, const QString& table, qint32 code, qint32 targetCode, Position position) {
    const QString t = requireClassTable(table);
    ClassRow moved;
    if (!readClass(conn, t, code, moved)) return false;
    // A class cannot be moved onto itself.
    if (targetCode == code) return false;
    if (targetCode == 0) {
        // Only as a top-level class, and only when it is not one already.
        return position == Position::LastChild && moved.parentCode != 0;
    }
    ClassRow target;
    if (!readClass(conn, t, targetCode, target)) return false;
    // A class cannot be placed under, before or after any class of its own subtree.
    if (isInSubtree(conn, t, code, targetCode)) return false;
    // Appending it under the parent it already has is refused.
    if (position == Position::LastChild && targetCode == moved.parentCode) return false;
    return true;
}

ClassChange moveClass(db::Connection& conn, const QString& table, qint32 code, qint32 targetCode, Position position) {
    const QString t = requireClassTable(table);
    db::Connection& c = conn;
    db::Transaction tx(c);
    // The window judged the move on the tree it shows; another copy may have deleted or moved
    // either class since, which is said in the user's words, not as a call that cannot be made.
    ClassRow moved;
    if (!readClass(conn, t, code, moved)) throw AppError(3021, gLang().ERR_CLASS_GONE.arg(code), AppError::Voice::Own);
    ClassRow target; // the root when targetCode is 0: level 0
    if (targetCode != 0 && !readClass(conn, t, targetCode, target))
        throw AppError(3021, gLang().ERR_CLASS_GONE.arg(targetCode), AppError::Voice::Own);
    // Error 5 with the user's text: the move the window allowed no longer holds.
    if (!canMoveClass(conn, t, code, targetCode, position)) throw AppError(5, kMoveNoLongerHolds, AppError::Voice::Own);
    const qint32 oldParent = moved.parentCode;
    // The old parent's level gives the level change for a move under a new parent.
    const qint32 oldParentLevel = levelOf(conn, t, oldParent);

    // The subtree is taken from the table itself, so a stale array cannot leave part of it at
    // its old level.
    XArray rows;
    loadClassArray(conn, t, rows);
    const SqlText subtree = db::inList(modTreeView::getClassCodeList(rows, code));

    ClassChange change;
    change.code = code;
    change.oldParentCode = oldParent;
    qint32 delta = 0;
    // LastChild: the counters move from the old parent to the target, the old siblings close the
    // gap, and the class is appended after the target's last child.
    if (position == Position::LastChild) {
        c.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET has_children=has_children+1 WHERE class_code=?"),
                  {targetCode});
        c.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET has_children=has_children-1 WHERE class_code=?"),
                  {oldParent});
        c.execute(QStringLiteral("UPDATE ") + t +
                      QStringLiteral(" SET important=important-1 WHERE important>? AND parent_class_code=?"),
                  {moved.important, oldParent});
        // Read after the old gap is closed; the target cannot be the old parent, since
        // canMoveClass refuses that.
        const qint32 n = getNextImportant(conn, t, targetCode);
        c.execute(QStringLiteral("UPDATE ") + t +
                      QStringLiteral(" SET parent_class_code=?,important=? WHERE class_code=?"),
                  {targetCode, n, code});
        change.parentCode = targetCode;
        // Example: from under a level-1 parent to under a level-3 target, the class goes from
        // level 2 to 4, so delta is 2 for the whole subtree; a move to the root gives target level
        // 0.
        delta = target.level - oldParentLevel;
    } else {
        const qint32 newParent = target.parentCode;
        const qint32 targetImportant = target.important;
        // Within one parent the counters stay as they are.
        if (newParent != oldParent) {
            c.execute(QStringLiteral("UPDATE ") + t +
                          QStringLiteral(" SET has_children=has_children+1 WHERE class_code=?"),
                      {newParent});
            c.execute(QStringLiteral("UPDATE ") + t +
                          QStringLiteral(" SET has_children=has_children-1 WHERE class_code=?"),
                      {oldParent});
        }
        // Positions are read before any change, so the same three steps serve moves up and down
        // and moves within one parent: open the gap, place the class, close the gap it left.
        const QString opening =
            position == Position::Before ? QStringLiteral(" AND important>=?") : QStringLiteral(" AND important>?");
        // Only the new parent's children shift; the moved class still has its old parent here, so
        // within one parent it may shift too, and the closing step takes it back, as in the flat
        // lists' move.
        c.execute(QStringLiteral("UPDATE ") + t +
                      QStringLiteral(" SET important=important+1 WHERE parent_class_code=?") + opening,
                  {newParent, targetImportant});
        c.execute(QStringLiteral("UPDATE ") + t +
                      QStringLiteral(" SET parent_class_code=?,important=? WHERE class_code=?"),
                  {newParent, targetImportant + (position == Position::After ? 1 : 0), code});
        // After a move to another parent the class no longer names the old parent, so only its old
        // siblings drop by one.
        c.execute(QStringLiteral("UPDATE ") + t +
                      QStringLiteral(" SET important=important-1 WHERE important>? AND parent_class_code=?"),
                  {moved.important, oldParent});
        change.parentCode = newParent;
        // As the target's sibling the class takes the target's level.
        delta = target.level - moved.level;
    }
    // The subtree list starts with the class itself, so the class and all its descendants shift by
    // the same amount.
    if (delta != 0)
        c.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET class_level=class_level+? WHERE class_code ") +
                      subtree.text,
                  QVariantList{delta} + subtree.params);
    ClassRow placed;
    // Read again to report the level and position the class holds after all the shifts.
    readClass(conn, t, code, placed);
    tx.commit();
    change.level = placed.level;
    change.important = placed.important;
    change.written = true;
    return change;
}

DeleteVerdict checkDeleteClass(db::Connection& conn, const QString& table, XArray& array, qint32 classCode,
                               const SubtreeGuard& guard) {
    const QString t = requireClassTable(table);
    ClassRow row;
    if (!readClass(conn, t, classCode, row))
        throw AppError(3021, gLang().ERR_CLASS_GONE.arg(classCode), AppError::Voice::Own);
    // The caller's array is reloaded from the table first, so the subtree is judged on the stored
    // tree.
    loadClassArray(conn, t, array);
    const QList<qint64> codes = modTreeView::getClassCodeList(array, classCode);
    // Every row of the subtree goes, so every row of it must be one the user may delete.
    for (qint64 code : codes)
        if (!modQuotation::canDeleteInfo(code)) return DeleteVerdict::Protected;
    // The class goes with what is filed under it; shipped stamps and contacts filed in a
    // user's class are shipped rows all the same.
    const QString items =
        t == QLatin1String("tStampClass")     ? QStringLiteral("tStamp WHERE stamp_id<? AND stamp_class_code")
        : t == QLatin1String("tContactClass") ? QStringLiteral("tContact WHERE contact_id<? AND contact_class_code")
                                              : QString();
    // The administrator may delete shipped rows, and only stamp and contact classes file rows.
    if (!items.isEmpty() && !modUser::isAdminUser()) {
        const SqlText in = db::inList(codes);
        // The first bound value is kFirstUserId, followed by the subtree's codes for the IN list.
        if (conn.scalar(QStringLiteral("SELECT count(*) FROM ") + items + QLatin1Char(' ') + in.text,
                        QVariantList{modStamp::kFirstUserId} + in.params)
                .toLongLong() > 0)
            return DeleteVerdict::Protected;
    }
    // Without a guard the delete is allowed; a guard may still answer InUse or Protected for the
    // codes.
    return guard ? guard(codes) : DeleteVerdict::Allowed;
}

namespace {

// What a class table's cascade takes along: the rows filed in its classes.
struct FiledRows {
    const char* table;
    const char* classColumn;
};
// Case-insensitive; other class tables file no rows.
std::optional<FiledRows> filedRowsOf(const QString& classTable) {
    if (classTable.compare(QLatin1String("tStampClass"), Qt::CaseInsensitive) == 0)
        return FiledRows{"tStamp", "stamp_class_code"};
    if (classTable.compare(QLatin1String("tContactClass"), Qt::CaseInsensitive) == 0)
        return FiledRows{"tContact", "contact_class_code"};
    return std::nullopt;
}

// Thrown when the listener asks to stop, and caught in deleteClass as a stop rather than a
// failure.
struct DeleteStopped {};

// A class of thousands of stamps with their price rows would go in one statement of seconds; in
// steps of about this long, the progress told moves and a stop is seen between them.
constexpr int kDeleteStepMs = 25;

void deleteFiledInSteps(db::Connection& c, const FiledRows& filed, const SqlText& subtree,
                        const db::StepListener& steps) {
    const QString items = QString::fromLatin1(filed.table);
    const QString where = QString::fromLatin1(filed.classColumn) + QLatin1Char(' ') + subtree.text;
    // The total is counted once before the steps and is the figure the listener is told.
    const qint64 total =
        c.scalar(QStringLiteral("SELECT count(*) FROM ") + items + QStringLiteral(" WHERE ") + where, subtree.params)
            .toLongLong();
    // Each step deletes at most the bound number of rows, chosen by rowid.
    const QString step = QStringLiteral("DELETE FROM ") + items +
                         QStringLiteral(" WHERE rowid IN (SELECT rowid FROM ") + items + QStringLiteral(" WHERE ") +
                         where + QStringLiteral(" LIMIT ?)");
    qint64 done = 0;
    int rows = 200;
    QElapsedTimer clock;
    while (done < total) {
        clock.restart();
        const int n = c.execute(step, subtree.params + QVariantList{rows});
        // A step that deletes nothing ends the loop even when fewer rows than counted were left.
        if (n == 0) break;
        done += n;
        // The step size follows the time taken: the time is floored at 0.5 ms, the factor held to
        // 0.5..2 and the size to 20..20000. Example: 200 rows in 50 ms give 100; 200 rows in 5 ms
        // give a factor of 5, held to 2, so 400.
        const double ms = std::max<double>(clock.nsecsElapsed() / 1e6, 0.5);
        rows = std::clamp(int(rows * std::clamp(kDeleteStepMs / ms, 0.5, 2.0)), 20, 20000);
        // A false answer from the listener stops the job before the transaction commits.
        if (!steps(done, total)) throw DeleteStopped();
    }
}

} // namespace

DeleteResult deleteClass(db::Connection& conn, const QString& table, XArray& array, qint32 classCode, qint32 parentCode,
                         const SubtreeGuard& guard, const QString& inUseText, const db::StepListener& steps) {
    static const QString ctx = QStringLiteral("modClass.deleteClass()");
    // The parent is taken from the stored row, which cannot disagree with the table.
    Q_UNUSED(parentCode);
    try {
        const QString t = requireClassTable(table);
        ClassRow row;
        if (!readClass(conn, t, classCode, row))
            throw AppError(3021, gLang().ERR_CLASS_GONE.arg(classCode), AppError::Voice::Own);
        // checkDeleteClass also reloads the array, so the subtree below comes from the stored
        // rows.
        switch (checkDeleteClass(conn, t, array, classCode, guard)) {
        case DeleteVerdict::Protected:
            return {false, gLang().ERR_CANT_DELETE_SYSINFO};
        case DeleteVerdict::InUse:
            return {false, inUseText};
        case DeleteVerdict::Allowed:
            break;
        }
        const SqlText subtree = db::inList(modTreeView::getClassCodeList(array, classCode));
        db::Connection& c = conn;
        db::Transaction tx(c);
        // Runs only for tables that file rows and only when a listener is given.
        if (const std::optional<FiledRows> filed = filedRowsOf(t); filed && steps)
            deleteFiledInSteps(c, *filed, subtree, steps);
        c.execute(QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE class_code ") + subtree.text,
                  subtree.params);
        // The deleted class's later siblings close the gap it leaves, and its parent counts one
        // child less.
        c.execute(QStringLiteral("UPDATE ") + t +
                      QStringLiteral(" SET important=important-1 WHERE important>? AND parent_class_code=?"),
                  {row.important, row.parentCode});
        c.execute(QStringLiteral("UPDATE ") + t + QStringLiteral(" SET has_children=has_children-1 WHERE class_code=?"),
                  {row.parentCode});
        tx.commit();
    } catch (const DeleteStopped&) {
        // The third value reports a stop, not a failure.
        return {false, QString(), true};
    } catch (const std::exception& e) {
        // A long job's stop ending a statement is 取消, no failure: the delete rolled back.
        if (db::isJobStop(e)) return {false, QString(), true};
        modCommon::logError(ctx, e);
        // A default result reports a failure that has been logged.
        return {};
    }
    // The delete stands; a failed re-read only leaves the array for the caller's own reload.
    try {
        // The array is reloaded only after the commit.
        loadClassArray(conn, table, array);
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
    }
    return {true, QString()};
}

} // namespace modClass

namespace modTreeView {

namespace {

// Depth first, each child directly after its parent; the seen set keeps a parent loop in damaged
// data from recursing forever.
void getClassChildren(const XArray& array, qint32 classCode, QList<qint64>& list, QSet<qint64>& seen) {
    using namespace modClass;
    for (int r = findClassRow(array, 0, kParentClassCode, classCode); r >= 0;
         r = findClassRow(array, r + 1, kParentClassCode, classCode)) {
        const qint64 code = array.value(r, kClassCode).toLongLong();
        if (seen.contains(code)) continue;
        seen.insert(code);
        list.append(code);
        // Every row naming the class as parent is followed, whatever its has_children says: a
        // counter that went wrong must not leave orphan rows behind a delete.
        getClassChildren(array, qint32(code), list, seen);
    }
}

} // namespace

QList<qint64> getClassCodeList(const XArray& array, qint32 classCode) {
    // The list starts with the class itself, and seeding seen with it keeps a chain that leads
    // back to it from adding it twice.
    QList<qint64> list{classCode};
    QSet<qint64> seen{classCode};
    getClassChildren(array, classCode, list, seen);
    return list;
}

} // namespace modTreeView
