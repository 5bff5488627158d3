// Class rows, class arrays and the writes that keep a class tree sound.
//
// Seven tables share the class row (class_code, class_name, parent_class_code, has_children,
// class_level, important): the stamp and contact class trees, the order classes and the four flat
// reference lists. Every writer here keeps the tree's invariants: under each parent `important`
// runs 1..n without gaps, `has_children` is the number of rows naming the row as parent, and
// `class_level` is the parent's level + 1 (1 at the top, under the root code 0).
//
// A class array holds one table's rows in memory, sorted by parent and then by position, so the
// children of one parent form one run in display order. The seven global arrays are shared
// objects: every window that uses one holds the same array, so a reload is seen by all.
//
// Table names reach SQL text only after they are matched against the seven class tables; names
// and codes are always bound values. Nothing here touches a widget. The readers take the
// connection (the shared one unless given), so a restore or an import can run them on its own.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/tablechanges.h"
#include "app/db/longjob.h"
#include "app/db/modcommondb.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace modClass {

// Columns of a class array.
enum ClassArrayColumn : int {
    kClassCode = 0,
    kClassName = 1,
    kParentClassCode = 2,
    kHasChildren = 3,
    kClassLevel = 4,
    kImportant = 5,
    kClassArrayColumns = 6
};

// The seven class tables in the order the main window loads them.
QStringList classTableNames();
// The table's name as the schema spells it when it is one of the seven (without regard to case);
// "" otherwise.
QString classTableName(const QString& table);
// The global array of a class table; nullptr for any other name.
XArrayPtr classArrayOf(const QString& table);

// Replaces the whole content of array (in place, so every holder sees it) with the table's rows
// ordered by parent and position. A table without rows gives an array without rows. Throws for
// an unknown table and on any database failure.
void loadClassArray(db::Connection& conn, const QString& table, XArray& array);
// The seven tables into their global arrays, in the order of classTableNames(). Throws at the
// first failure; the arrays after it keep what they held.
void loadClassArrays(db::Connection& conn);
// The read that fills the table's array (what the windows naming a class through it show).
QString classArrayQuery(const QString& table);
// The arrays whose read a commit touched, read again: the windows hear of the commit after this, so
// that a name they show anew is the name as written. Throws as loadClassArray.
void followClassWrites(db::Connection& conn, const TableChanges& changes);

// The first row at or after startRow whose cell in column equals value (numbers compare as
// numbers); -1 when none does.
int findClassRow(const XArray& array, int startRow, int column, const QVariant& value);
// The name of the class whose code is given as text; "" when no row holds it. A code that is
// not a whole number throws 13.
QString getClassName(const XArray& array, const QString& code);

// True when a row of the table has the name as names are stored (boxText::storedName), without
// regard to case as the data file compares. On failure: logged under "modClass.checkClassNameExist()", false.
bool checkClassNameExist(db::Connection& conn, const QString& table, const QString& name);
// The position a new last child of parent takes: the highest `important` + 1, or 1. Throws.
qint32 getNextImportant(db::Connection& conn, const QString& table, qint32 parentCode);
// The class's `important`; 0 when no row has the code. Throws.
qint32 getClassImportant(db::Connection& conn, const QString& table, qint32 classCode);

// One stored class row.
struct ClassRow {
    qint32 code = 0;
    QString name;
    qint32 parentCode = 0;
    qint32 hasChildren = 0;
    qint32 level = 0;
    qint32 important = 0;
};
// The row of a code; false when there is none. Code 0 is the root, which is no row: false.
// Throws on a database failure.
bool readClass(db::Connection& conn, const QString& table, qint32 code, ClassRow& row);

// --- Changes of the class dialog ---------------------------------------------------------------
// Each runs in one transaction and throws on failure after rolling it back; the caller reloads
// its array and changes its trees only after a change returned as written.

// Where a new or moved class goes relative to the chosen node.
enum class Position { LastChild = 0, Before = 1, After = 2 };

struct ClassChange {
    bool written = false; // false: nothing was stored (no code left)
    qint32 code = 0;      // the new or changed class
    qint32 parentCode = 0;
    qint32 level = 0;
    qint32 important = 0;
    qint32 oldParentCode = 0; // moves: the parent before the move
    QString warning;          // not written: the refusal the window shows (the transaction is closed)
    // Not written: another copy of the program renamed the class since the window showed its name,
    // which storedName now holds.
    bool changedElsewhere = false;
    QString storedName;
};

// Adds the class `name` relative to the class chosenCode (0: the root, which takes only
// LastChild). Names are not unique: the window asks Q_CLASS_NAME_EXIST (checkClassNameExist)
// before it calls this, so the user never reads a question while the write lock is held. When no
// code is left in the user's range nothing is stored and `warning` holds modStamp::idLimitText().
ClassChange addClass(db::Connection& conn, const QString& table, const QString& name, qint32 chosenCode,
                     Position position);
// Gives the class a new name; names are not unique and are not tested. loadedName: the name the
// window showed; a class that holds another name now is not renamed (changedElsewhere).
ClassChange renameClass(db::Connection& conn, const QString& table, qint32 code, const QString& name,
                        const std::optional<QString>& loadedName = std::nullopt);
// Whether the class may move relative to targetCode: not onto itself or into its own subtree,
// not before or after the root, not as last child of its present parent (nothing would change).
// Throws on a database failure.
bool canMoveClass(db::Connection& conn, const QString& table, qint32 code, qint32 targetCode, Position position);
// Moves the class with its subtree; codes stay, the subtree's levels follow. Refused moves
// (canMoveClass false) throw 5 and change nothing.
ClassChange moveClass(db::Connection& conn, const QString& table, qint32 code, qint32 targetCode, Position position);

// What a class delete may do with a subtree: go ahead, refuse because it holds a shipped row
// (code below 100001) and the user is not the built-in administrator, or refuse because the
// feature that files things in the classes still uses them.
enum class DeleteVerdict { Allowed, Protected, InUse };
// The feature's own check of a subtree (the class and all its descendants, codes). It answers
// InUse when it cannot tell, so nothing is deleted on a guess.
using SubtreeGuard = std::function<DeleteVerdict(const QList<qint64>& subtree)>;

// The verdict for deleting the class with its subtree: Protected when any row of the subtree is
// shipped, or (stamp and contact trees) when a shipped stamp or contact is filed in it; then the
// guard's answer (none: Allowed). Reads the array afresh from the table. Throws on a database
// failure or an unknown class.
DeleteVerdict checkDeleteClass(db::Connection& conn, const QString& table, XArray& array, qint32 classCode,
                               const SubtreeGuard& guard);

// What a class delete did: deleted, or refused with the warning the window shows (empty when a
// failure was logged instead).
struct DeleteResult {
    bool deleted = false;
    QString warning;
    // Stopped by the listener: everything rolled back, nothing to say.
    bool cancelled = false;
};

// Deletes the class with its whole subtree when checkDeleteClass allows it; a Protected verdict
// answers ERR_CANT_DELETE_SYSINFO and an InUse verdict inUseText as the warning, nothing shown.
// The caller has asked Q_CLASS_DELETE_CONFIRM. What is filed in the deleted classes goes with them
// through the data file's cascades. The array is read afresh from the table before the subtree is
// taken from it and again after the commit, so it is current either way. Failures are logged
// under "modClass.deleteClass()" (no window) and answer not deleted; the table keeps its rows.
// With steps, the stamps or contacts filed in the subtree are deleted first, in steps of the same
// transaction, each told to steps; a false answer rolls everything back (answered cancelled), as
// does a long job's stop that ends a statement (db::isJobStop), which is not logged.
DeleteResult deleteClass(db::Connection& conn, const QString& table, XArray& array, qint32 classCode, qint32 parentCode,
                         const SubtreeGuard& guard = SubtreeGuard(), const QString& inUseText = QString(),
                         const db::StepListener& steps = db::StepListener());

} // namespace modClass

namespace modTreeView {

// The class's code followed by the codes of all its descendants, depth first, each class before
// its own descendants and those before its next sibling (A, B, D, C for A with children B and C
// and B's child D), for binding through db::inList. A descendant whose has_children is 0 adds
// none of its own. Loops in damaged data are cut rather than followed for ever.
QList<qint64> getClassCodeList(const XArray& array, qint32 classCode);

} // namespace modTreeView

namespace modQuotation {

// The protection of shipped rows, asked before every delete of a class, reference row, quotation
// set, stamp or contact: true when the code is 100001 or more, or when the logged-in user is the
// built-in administrator.
bool canDeleteInfo(qint64 code);

} // namespace modQuotation

// The class arrays: never null, alive for the whole run.
extern XArrayPtr gxStampClass;
extern XArrayPtr gxContactClass;
extern XArrayPtr gxOrderClass;
extern XArrayPtr gxUnitClass;
extern XArrayPtr gxMoneyClass;
extern XArrayPtr gxTypeClass;
extern XArrayPtr gxTheme;
