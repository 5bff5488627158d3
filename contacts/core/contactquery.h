// The list query of the contact navigator, kept apart from its widgets: the select body from the
// contact list's column settings, the option condition that a class node or a search writes, and
// the ordering the user chose.
//
// Pieces travel as SQL text with "?" placeholders plus the values bound to them, so a keyword or
// an id typed by the user never becomes part of the text. What stays in the text is fixed SQL,
// field names of the column settings that are plain identifiers, and class code lists the
// program made from its class array.
#pragma once

#include "app/core/columnsettings.h"
#include "app/db/listordering.h"
#include "app/db/sqltext.h"
#include "app/db/viewlistquery.h"

#include <QDate>
#include <QString>

namespace ContactQuery {

// The column that orders the list when the chosen sort column is gone.
inline const QString kKeyField = QStringLiteral("contact_id");

// The option of a node of the class tree: "A_all" every contact, "G_<code>" the contacts of
// that class alone (the root "G_0" those of class 0, normally none). Answers false for any other
// kind, and the option must then stay as it was. A code that is not a whole number throws 13.
bool classNodeCondition(const QString& nodeKey, SqlText& option);

struct SearchConditions {
    QString keyword;       // as typed; trimmed here
    bool fuzzy = true;     // 模糊查询: match anywhere in the id, name or remark
    qint64 rangeClass = 0; // the class chosen in the range tree; 0 the range root (every class)
    bool includeChildren = true;
    bool byBirthday = false;
    QDate birthdayBegin, birthdayEnd;
};

// The search condition; "" when there is none, else pieces each starting " AND ". The class
// range covers the class alone or, with includeChildren, its whole subtree from classArray.
// Keywords compare literally ("'", "%" and "_" find themselves); an exact keyword that is a
// number also finds the contact with that id; a keyword of blanks adds nothing. Birthdays kept
// as "yyyy" or "yyyy-mm" are found when the whole year or month lies inside the range.
SqlText buildSearchCondition(const SearchConditions& search, const XArray& classArray);

// The ORDER BY clause for the chosen field and direction (0 ascending, 1 descending, -1 none);
// with no field the list is ordered by its key in that direction.
QString orderByClause(const QString& field, int sortIndex);

// The ordering kept in the settings object (ContactOrderByField, ContactOrderBySort).
void readSavedOrder(QString& field, int& sortIndex);
void storeOrder(const QString& field, int sortIndex);

} // namespace ContactQuery

// The query parts of one contact navigator: the list stays empty until the first choice.
class ContactListQuery : public ViewListQuery {
public:
    ContactListQuery() : ViewListQuery(QStringLiteral("vContact"), QStringLiteral("count(*)")) {}
};
