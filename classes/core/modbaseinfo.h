// The four flat reference lists (units, stamp types, themes, face-value currencies): their
// captions, and the writes of the reference-list dialog, its row editor and its row mover.
//
// A flat list is one run of siblings under parent 0: `important` is the row's position in the
// whole list and every write here leaves it 1..n without gaps. Each write runs in one transaction
// and throws after rolling it back. Names are bound values; nothing here touches a widget.
#pragma once

#include "app/core/columnsettings.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace db {
class Connection;
}

namespace modBaseInfo {

// "tUnitClass", "tTypeClass", "tTheme", "tMoneyClass".
QStringList referenceTableNames();
// The table's name as the schema spells it when it is one of the four; "" otherwise.
QString referenceTableName(const QString& table);
// The list dialog's caption: "基础资料维护 - 数量单位" ... and "基础信息维护" for any other table.
QString captionFor(const QString& table);
// The list's query: all columns in stored order. Throws for a table that is not a reference list.
QString listSql(const QString& table);

// The warning of the row editor for a new row whose name the list already holds.
QString duplicateNameText();
// The warning of the list dialog for a row that stamps or theme links still name.
QString rowInUseText(const QString& table);

// What the editor's save checks before it writes.
enum class NameCheck { Ok, Empty, Duplicate };
// The name as names are stored (boxText::storedName): blanks alone are no name, and a new row's name
// another row of the list holds, as stored, is a duplicate. ownCode: the row being renamed, whose
// rename is not tested for duplicates; 0 for a new or inserted row. A list that cannot be read throws.
NameCheck checkName(db::Connection& conn, const QString& table, const QString& name, qint32 ownCode);

// A new row at the end of the list; the new code, or 0 when no code is left in the user's range
// (nothing shown: the window warns with modStamp::idLimitText()). Throws when the code cannot be
// read.
qint32 appendRow(db::Connection& conn, const QString& table, const QString& name);
// A new row before the row beforeCode, which moves down one place with all rows after it.
qint32 insertRowBefore(db::Connection& conn, const QString& table, const QString& name, qint32 beforeCode);
// A new name for the row. loadedName: the name the editor showed; when the row holds another
// name now (another copy of the program renamed it meanwhile) nothing is written, the answer is
// false and storedName, when given, takes the name the row holds.
bool renameRow(db::Connection& conn, const QString& table, qint32 code, const QString& name,
               const std::optional<QString>& loadedName = std::nullopt, QString* storedName = nullptr);

// Where the mover puts the row: before or after the chosen target row.
enum class MovePosition { Before = 0, After = 1 };
// Whether the mover's OK is on for a row at position s and a target at position t: not onto
// itself, not before the row it already stands before, not after the row it already follows.
bool moveAllowed(qint32 s, qint32 t, MovePosition position);
// Moves the row before or after the target row (positions read from the table).
void moveRow(db::Connection& conn, const QString& table, qint32 code, qint32 targetCode, MovePosition position);

// Why a row may not be deleted.
enum class DeleteCheck { Allowed, Protected, InUse };
// Protected: a shipped row (code below 100001) while the user is not the built-in administrator.
// InUse: stamps name the row as type, unit or currency, or theme links name the theme; a usage
// check that fails counts as in use (logged under "modBaseInfo.isRowInUse()").
DeleteCheck checkDelete(db::Connection& conn, const QString& table, qint32 code);
bool isRowInUse(db::Connection& conn, const QString& table, qint32 code);
// The usage check's statement for a reference table (one bound code); throws AppError for
// another table.
QString inUseQuery(const QString& table);
// Deletes the row and closes the gap it leaves.
void deleteRow(db::Connection& conn, const QString& table, qint32 code);

} // namespace modBaseInfo
