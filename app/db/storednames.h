// Rows found by a name as names are stored (boxText::storedName): a name written before the boxes
// trimmed and folded it (" 纪念邮票 ", one with a zero-width character inside) is the name it looks
// like, for the duplicate questions and the exact look-ups alike.
#pragma once

#include "app/db/sqltext.h"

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

// Conditions that compare a stored name with one typed (an exact search) as names are stored, on
// both sides: what a name kept before the boxes folded it had around it or inside it (blanks, a
// run of blanks, characters that show nothing) is no part of it. Without regard to the case of
// Latin letters, as the name columns compare, unless cs says it counts (a look-up that tells "T46"
// from "t46"). The typed text is bound, never part of the text; column is the program's own name.
// A typed text that folds to nothing matches no row.
SqlText storedNameIs(const QString& column, const QString& typed, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
SqlText storedNameContains(const QString& column, const QString& typed);

} // namespace db
