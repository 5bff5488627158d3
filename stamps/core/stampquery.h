// The list query of the stamp navigator, kept apart from its widgets: the select body of the
// navigator's mode, the fixed condition of that mode (the current quotation set), the option
// condition that a tree click or a search writes, and the ordering the user chose.
//
// Pieces travel as SQL text with "?" placeholders plus the values bound to them, in order, so a
// keyword, a number or an id typed by the user never becomes part of the text. What stays in the
// text is fixed SQL, field names of the column settings that are plain identifiers, and class
// code lists the program made from its class array.
#pragma once

#include "app/db/listordering.h"
#include "app/db/sqltext.h"

#include "app/core/columnsettings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace StampQuery {

// The three modes of the navigator, by the function code its host gives it.
enum class Mode { Unknown, Stamp, QuotationBatchUpdate, StockInit };
Mode modeOf(const QString& functionCode);

inline const QString kFunctionStamp = QStringLiteral("STAMP");
inline const QString kFunctionQuotationBatchUpdate = QStringLiteral("STAMP_QUOTATION_BATCH_UPDATE");
inline const QString kFunctionStockInit = QStringLiteral("STAMP_STOCK_INIT");

// The operators of the comparison lists, in list order: 小于, 小于等于, 等于, 大于等于, 大于.
QStringList comparisonTexts();
// "<", "<=", "=", ">=", ">" by list index; "" for any other index.
QString comparisonOperator(int index);

// The warning of a price or count that is not a number.
inline const QString kEnterNumber = QStringLiteral("请输入数字！");

// --- Conditions of the navigator's trees -------------------------------------------------------

// The option of a node of the class tab (all stamps, class, type, theme and their roots), by the
// key's kind letter. Answers false for a kind the tab does not know, and the option must then
// stay as it was. Ids that are not whole numbers throw AppError 13.
bool classNodeCondition(Mode mode, const QString& nodeKey, const QString& tag, SqlText& option);
// The option of a node of the issue-date tree: a year (tag "1") or month (tag "2") finds the
// issue dates that begin with it; anything else lists nothing.
SqlText dateNodeCondition(const QString& nodeId, const QString& tag);

// --- Search -----------------------------------------------------------------------------------

// One number condition of the search face (price or count).
struct NumberCondition {
    bool on = false;         // the box is ticked
    QString field;           // col_data_field of the chosen column
    bool range = false;      // false: one value with an operator; true: from .. to
    int op = 4;              // index into comparisonTexts()
    QString one, begin, end; // the number boxes' texts
};

struct SearchConditions {
    QString keyword;       // as typed; trimmed here
    bool fuzzy = true;     // 模糊查询: match anywhere in the text
    qint64 rangeClass = 0; // the class chosen in the range tree; 0 the class root (every class)
    bool includeChildren = true;
    bool byPublishDate = false;
    QDate publishBegin, publishEnd;
    NumberCondition price, count;
};

struct SearchResult {
    bool ok = false;
    SqlText condition; // when ok
    QString warning;   // when not ok: the text of the warning box
};

// The search condition, starting "1=1" so every piece joins with " AND ". The class range covers
// the class alone or, with includeChildren, its whole subtree from classArray. Keywords compare
// literally: "%", "_" and "'" find themselves. A date known only to the year or month is found
// when that year or month overlaps the range. A number condition without a number (an empty box
// or a text that is not a number) is refused with kEnterNumber.
SearchResult buildSearchCondition(const SearchConditions& search, const XArray& classArray);

// --- Ordering ---------------------------------------------------------------------------------

// The ordering pieces every navigator shares.
using FieldChoice = listOrdering::FieldChoice;
inline QList<FieldChoice> orderChoices(const XArray& columns) {
    return listOrdering::orderChoices(columns);
}
// Rows whose col_data_type is "price" (or "count").
QList<FieldChoice> searchChoices(const XArray& columns, const QString& dataType);
inline QString orderByClause(const QString& field, int sortIndex) {
    return listOrdering::orderByClause(field, sortIndex);
}

// The saved ordering of a mode in gAppInfo().
void readSavedOrder(Mode mode, QString& field, int& sortIndex);
void storeOrder(Mode mode, const QString& field, int sortIndex);

} // namespace StampQuery

// The query parts of one navigator.
class StampListQuery {
public:
    // Builds the body (and the statistics body in mode "STAMP") and takes the mode's column array;
    // the option becomes "1=0", so the list stays empty until the first choice. Another function
    // code leaves body and column array unset.
    void Init(const QString& functionCode);

    StampQuery::Mode mode() const { return m_mode; }
    const QString& functionCode() const { return m_functionCode; }
    // The mode's shared column array; nullptr before Init or for an unknown code.
    XArrayPtr columns() const { return m_columns; }

    QString QuerySqlBody;
    SqlText QuerySqlWhereOption;

    // The fixed condition of the mode, read afresh each time so a change of the current
    // quotation set reaches the next query. Without a current set the stamp modes list nothing.
    SqlText QuerySqlWhereFix() const;
    // " WHERE " + fix + " AND " + option, leaving out a blank part; "" when both are blank.
    SqlText QuerySqlWhere() const;
    // Body, " ", WHERE clause, " ", orderBy.
    SqlText QuerySql(const QString& orderBy) const;
    // The statistics row over the same WHERE clause; meaningful in mode "STAMP" only.
    SqlText QuerySqlSum() const;

private:
    StampQuery::Mode m_mode = StampQuery::Mode::Unknown;
    QString m_functionCode;
    XArrayPtr m_columns;
    QString m_sumBody;
};
