// Steps that bring a data file made by an earlier build to the present table definitions. Each
// step looks for the old shape first, so running them on a current file changes nothing, and
// each runs in one transaction: a file is either upgraded whole or left as it was.
#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Connection;

// Runs every step the file needs. Answers what was done, one line a step (empty when the file
// was current). Throws AppError when a step fails; the file is then unchanged.
QStringList upgradeSchema(Connection& conn);

// The collation a column compares with ("BINARY", "NOCASE", ...); empty when there is no such
// column.
QString columnCollation(Connection& conn, const QString& table, const QString& column);

} // namespace db
