// Rows found by a name as names are stored (boxText::storedName): a name written before the boxes
// trimmed and folded it (" 纪念邮票 ", one with a zero-width character inside) is the name it looks
// like, for the duplicate questions and the exact look-ups alike.
#pragma once

#include <QList>
#include <QString>

namespace db {

class Connection;

// The ids of the rows of table whose nameColumn reads as name does once both are stored as names
// are, without regard to the case of Latin letters as the data file compares names; at most `most`
// of them (all when negative). Empty for a name of blanks alone. Throws when the rows cannot be
// read. table, idColumn and nameColumn are the program's own names, never typed text.
QList<qint64> rowsNamed(Connection& conn, const QString& table, const QString& idColumn, const QString& nameColumn,
                        const QString& name, int most = -1);

// An expression of the column without the blanks and the characters that show nothing around it,
// for a condition that compares a stored name with one typed (an exact search): what a name kept
// before the boxes trimmed it had around it is no part of it. Compares without regard to case, as
// the name columns do.
QString trimmedNameSql(const QString& column);

} // namespace db
