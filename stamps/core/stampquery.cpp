/*
 * Builds the SQL of the stamp lists for three functions: the stamp catalogue, the quotation batch
 * update and the stock init. It covers the condition from the search box, the conditions for
 * class-tree and publish-date tree nodes, and the saved sort order for each mode.
 * StampListQuery::Init picks the columns and query body by mode and starts the option at "1=0", so
 * nothing is listed until a condition replaces it. QuerySql and QuerySqlSum join the body, a fixed
 * part tied to the current quotation set, that option and the caller's order. Values are always
 * bound, and any field name pasted into the text must pass isPlainIdentifier.
 */
#include "stamps/core/stampquery.h"

#include "app/core/apperror.h"
#include "app/core/boxtext.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/sqltext.h"
#include "app/db/storednames.h"
#include "classes/core/modclass.h"
#include "stamps/core/modquotation.h"

#include <algorithm>
#include <functional>

namespace StampQuery {

namespace {

using namespace modXArrayDB;

// The number a number box holds, bound as a double: "" or anything else that is not a plain
// number is no value. Read as every number box reads, whatever the desktop's language (full-width
// digits are digits, "," only groups, no infinity).
bool numberOf(const QString& text, QVariant& value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    double d = 0;
    // readTypedNumber decides what counts as a number; any text it rejects leaves value untouched
    // and counts as missing.
    if (!modCommon::readTypedNumber(t, &d)) return false;
    value = d;
    return true;
}

// " AND f<op>?" or " AND f>=? AND f<=?"; false when a needed number is missing.
bool appendNumber(const NumberCondition& n, SqlText& c) {
    // A condition that is switched off adds nothing and counts as met.
    if (!n.on) return true;
    // The field comes from the column settings and goes into the text.
    if (!db::isPlainIdentifier(n.field)) throw AppError::invalidArgument();
    if (!n.range) {
        QVariant v;
        const QString op = comparisonOperator(n.op);
        // A missing number returns false before the operator is checked, so an empty box gives the
        // "enter a number" warning rather than a throw. For example, op 3 with "12" on price_ori
        // adds " AND price_ori>=?" bound to 12.0.
        if (!numberOf(n.one, v)) return false;
        if (op.isEmpty()) throw AppError::invalidArgument();
        c.text += QStringLiteral(" AND ") + n.field + op + QLatin1Char('?');
        c.params << v;
    } else {
        QVariant b, e;
        // Both ends are needed. A begin above the end is not swapped, so such a range matches no
        // rows.
        if (!numberOf(n.begin, b) || !numberOf(n.end, e)) return false;
        c.text += QStringLiteral(" AND ") + n.field + QStringLiteral(">=? AND ") + n.field + QStringLiteral("<=?");
        c.params << b << e;
    }
    return true;
}

QList<FieldChoice> choicesWhere(const XArray& columns, const std::function<bool(int)>& take) {
    QList<FieldChoice> out;
    for (int r = 0; r < columns.rowCount(); ++r) {
        if (!take(r)) continue;
        const QString field = columns.value(r, kColDataField).toString();
        // Rows whose field is not a plain identifier are dropped, so every choice offered can
        // later be pasted into SQL.
        if (!db::isPlainIdentifier(field)) continue;
        out.append({field, columns.value(r, kColCaption).toString()});
    }
    return out;
}

} // namespace

Mode modeOf(const QString& functionCode) {
    if (functionCode == kFunctionStamp) return Mode::Stamp;
    if (functionCode == kFunctionQuotationBatchUpdate) return Mode::QuotationBatchUpdate;
    if (functionCode == kFunctionStockInit) return Mode::StockInit;
    return Mode::Unknown;
}

QStringList comparisonTexts() {
    const clsLangChs& l = gLang();
    return {l.LESS_THAN, l.EQUAL_AND_LESS_THAN, l.EQUAL, l.EQUAL_AND_LARGER_THAN, l.LARGER_THAN};
}

QString comparisonOperator(int index) {
    static const char* const ops[] = {"<", "<=", "=", ">=", ">"};
    if (index < 0 || index > 4) return QString();
    return QString::fromLatin1(ops[index]);
}

bool classNodeCondition(Mode mode, const QString& nodeKey, const QString& tag, SqlText& option) {
    // The first character is the node's kind and the rest carries its id, so a key shorter than 2
    // has no id. A false return leaves option unchanged.
    if (nodeKey.size() < 2) return false;
    const QChar kind = nodeKey.at(0);
    const QString id = modCommon::getNodeKeyId(nodeKey);
    if (kind == QLatin1Char('A')) {
        // An 'A' node empties the option, which lists every stamp.
        option = SqlText();
    } else if (kind == QLatin1Char('G')) {
        option = SqlText(QStringLiteral("stamp_class_code=?"), {modCommon::toWholeNumber(id)});
    } else if (kind == QLatin1Char('T')) {
        // A tag of "0" on a type or theme node matches nothing.
        option = tag == QLatin1String("0") ? SqlText(QStringLiteral("1=0"))
                                           : SqlText(QStringLiteral("type_code=?"), {modCommon::toWholeNumber(id)});
    } else if (kind == QLatin1Char('M')) {
        if (tag == QLatin1String("0")) {
            option = SqlText(QStringLiteral("1=0"));
        } else {
            // The qualifier is the name each mode's body gives the stamp table. In the batch
            // update both S and Q have a stamp_id, so an unqualified one would be ambiguous.
            const QString outer = mode == Mode::QuotationBatchUpdate ? QStringLiteral("S")
                                  : mode == Mode::StockInit          ? QStringLiteral("tStamp")
                                                                     : QStringLiteral("vStamp");
            // The theme's stamps come from the theme index; a test per listed stamp would walk
            // the whole catalogue.
            option = SqlText(outer + QStringLiteral(".stamp_id IN (SELECT stamp_id FROM tStampTheme WHERE theme_id=?)"),
                             {modCommon::toWholeNumber(id)});
        }
    } else {
        return false;
    }
    return true;
}

SqlText dateNodeCondition(const QString& nodeId, const QString& tag) {
    if (tag != QLatin1String("1") && tag != QLatin1String("2")) return SqlText(QStringLiteral("1=0"));
    // A year matches all its months and days, a month all its days; the id is digits and "-".
    return SqlText(QStringLiteral("publish_date LIKE ? ESCAPE '\\'"), {db::likeContains(nodeId).mid(1)});
}

SearchResult buildSearchCondition(const SearchConditions& s, const XArray& classArray) {
    SearchResult result;
    // "1=1" gives every later part a condition to follow with " AND".
    SqlText c(QStringLiteral("1=1"));

    // A rangeClass of 0 means no class limit.
    if (s.rangeClass != 0) {
        if (s.includeChildren) {
            // getClassCodeList gives the class with its sub-classes, which are bound through an IN
            // list.
            const SqlText in = db::inList(modTreeView::getClassCodeList(classArray, qint32(s.rangeClass)));
            c.text += QStringLiteral(" AND stamp_class_code ") + in.text;
            c.params += in.params;
        } else {
            c.text += QStringLiteral(" AND stamp_class_code=?");
            c.params << s.rangeClass;
        }
    }

    const QString k = s.keyword.trimmed();
    if (!k.isEmpty()) {
        static const char* const fields[] = {"stamp_code", "stamp_name", "remark", "memo"};
        // An exact search compares the code and the name as names are stored, on both sides: the
        // keyword pasted with a zero-width character, or a code kept with blanks around it, is
        // the code it looks like.
        const QString exact = boxText::storedName(k);
        c.text += QStringLiteral(" AND (");
        for (int i = 0; i < 4; ++i) {
            if (i) c.text += QStringLiteral(" OR ");
            const QString field = QString::fromLatin1(fields[i]);
            // A fuzzy search tries a contains match on all four fields, OR'd together.
            if (s.fuzzy) {
                c.text += field + QStringLiteral(" LIKE ? ESCAPE '\\'");
                c.params << db::likeContains(k);
            } else if (i < 2) {
                c.text += db::trimmedNameSql(field) + QStringLiteral("=?");
                c.params << exact;
            } else {
                // Remark and memo are compared exactly with the trimmed keyword, without the
                // stored-name form used for code and name.
                c.text += field + QStringLiteral("=?");
                c.params << k;
            }
        }
        c.text += QLatin1Char(')');
    }

    if (s.byPublishDate) {
        const SqlText range =
            listOrdering::partialDateInRange(QStringLiteral("publish_date"), s.publishBegin, s.publishEnd);
        c.text += range.text;
        c.params += range.params;
    }

    // The price is checked before the count, and a failed price skips the count. The result then
    // keeps ok=false and an empty condition.
    if (!appendNumber(s.price, c) || !appendNumber(s.count, c)) {
        result.warning = kEnterNumber;
        return result;
    }
    result.ok = true;
    result.condition = c;
    return result;
}

QList<FieldChoice> searchChoices(const XArray& columns, const QString& dataType) {
    return choicesWhere(columns, [&](int r) { return columns.value(r, kColDataType).toString() == dataType; });
}

void readSavedOrder(Mode mode, QString& field, int& sortIndex) {
    const clsAppInfo& a = gAppInfo();
    switch (mode) {
    case Mode::Stamp:
        field = a.StampOrderByField;
        sortIndex = a.StampOrderBySort;
        break;
    case Mode::QuotationBatchUpdate:
        field = a.QuotationBatchUpdateOrderByField;
        sortIndex = a.QuotationBatchUpdateOrderBySort;
        break;
    case Mode::StockInit:
        field = a.StockInitOrderByField;
        sortIndex = a.StockInitOrderBySort;
        break;
    // Without a known mode there is no saved order: an empty field and sort 0.
    case Mode::Unknown:
        field.clear();
        sortIndex = 0;
        break;
    }
}

void storeOrder(Mode mode, const QString& field, int sortIndex) {
    clsAppInfo& a = gAppInfo();
    // The sort index is narrowed to the 16-bit setting it is stored in.
    const qint16 sort = qint16(sortIndex);
    switch (mode) {
    case Mode::Stamp:
        a.StampOrderByField = field;
        a.StampOrderBySort = sort;
        break;
    case Mode::QuotationBatchUpdate:
        a.QuotationBatchUpdateOrderByField = field;
        a.QuotationBatchUpdateOrderBySort = sort;
        break;
    case Mode::StockInit:
        a.StockInitOrderByField = field;
        a.StockInitOrderBySort = sort;
        break;
    case Mode::Unknown:
        break;
    }
}

} // namespace StampQuery

// --- StampListQuery --------------------------------------------------------------------------

void StampListQuery::Init(const QString& functionCode) {
    using StampQuery::Mode;
    m_functionCode = functionCode;
    m_mode = StampQuery::modeOf(functionCode);
    // Only the Stamp mode sets a totals body, so in the other modes QuerySqlSum gives only the
    // where text.
    m_sumBody.clear();
    switch (m_mode) {
    case Mode::Stamp:
        m_columns = gxListColsStamp;
        QuerySqlBody =
            QStringLiteral("SELECT ") + modXArrayDB::checkedFieldList(*m_columns) + QStringLiteral(" FROM vStamp");
        // SQLite cannot use a select-list alias inside the same select list, so the totals
        // repeat their sums.
        m_sumBody = QStringLiteral("SELECT count(*) as rs_count,"
                                   "sum(count_new) as count_new_stat,sum(count_cancel) as count_cancel_stat,"
                                   "sum(count_new)+sum(count_cancel) as count_stat,"
                                   "sum(price_market_new_sum) as price_market_new_stat,"
                                   "sum(price_market_cancel_sum) as price_market_cancel_stat,"
                                   "sum(price_market_new_sum)+sum(price_market_cancel_sum) as price_market_stat"
                                   " FROM vStamp");
        break;
    case Mode::QuotationBatchUpdate:
        m_columns = gxListColsQuotation;
        // The stamps lead, as in vStamp: a list ordered by a stamp's column walks that column's
        // index and its first rows come at once. Led by the set's price rows, every row of the
        // set was sorted before the first showed.
        QuerySqlBody = QStringLiteral(
            "SELECT Q.quotation_id,Q.stamp_id,"
            "S.stamp_class_code,S.stamp_code,S.stamp_name,S.publish_date,S.price_ori,S.type_code,S.count_new,"
            "S.count_cancel,Q.price_market_new_ori,Q.price_market_cancel_ori FROM tStamp S CROSS JOIN "
            "tStampQuotation Q");
        break;
    case Mode::StockInit:
        m_columns = gxListColsStockInit;
        QuerySqlBody = QStringLiteral("SELECT stamp_id,stamp_class_code,stamp_code,stamp_name,publish_date,price_ori,"
                                      "type_code,count_new_init,count_cancel_init,count_new,count_cancel FROM tStamp");
        break;
    case Mode::Unknown:
        m_columns.reset();
        QuerySqlBody.clear();
        break;
    }
    // The list stays empty until a tree node or a search replaces this option.
    QuerySqlWhereOption = SqlText(QStringLiteral("1=0"));
}

SqlText StampListQuery::QuerySqlWhereFix() const {
    using StampQuery::Mode;
    // The stock init reads tStamp with no quotation set, so it has no fixed part.
    if (m_mode != Mode::Stamp && m_mode != Mode::QuotationBatchUpdate) return SqlText();
    // No current set: the stamp lists stay empty, quietly.
    const RecordId id = currentQuotation().id();
    const QString join =
        m_mode == Mode::QuotationBatchUpdate ? QStringLiteral("Q.stamp_id=S.stamp_id AND ") : QString();
    if (id == kNoRecord) return SqlText(join + QStringLiteral("1=0"));
    return SqlText(join + (m_mode == Mode::QuotationBatchUpdate ? QStringLiteral("Q.quotation_id=?")
                                                                : QStringLiteral("quotation_id=?")),
                   {id});
}

SqlText StampListQuery::QuerySqlWhere() const {
    const SqlText fix = QuerySqlWhereFix();
    const SqlText& option = QuerySqlWhereOption;
    // A blank fixed part occurs only in the stock init and unknown modes; then the option alone
    // follows WHERE.
    if (fix.isBlank() && option.isBlank()) return SqlText();
    if (option.isBlank()) return SqlText(QStringLiteral(" WHERE ") + fix.text, fix.params);
    if (fix.isBlank()) return SqlText(QStringLiteral(" WHERE ") + fix.text + option.text, fix.params + option.params);
    return SqlText(QStringLiteral(" WHERE ") + fix.text + QStringLiteral(" AND ") + option.text,
                   fix.params + option.params);
}

SqlText StampListQuery::QuerySql(const QString& orderBy) const {
    const SqlText where = QuerySqlWhere();
    // orderBy is pasted after the where as the caller gives it; the parameters come only from the
    // where.
    return SqlText(QuerySqlBody + QLatin1Char(' ') + where.text + QLatin1Char(' ') + orderBy, where.params);
}

SqlText StampListQuery::QuerySqlSum() const {
    const SqlText where = QuerySqlWhere();
    // The totals share the list's where so they count the same rows; no order is needed.
    return SqlText(m_sumBody + QLatin1Char(' ') + where.text, where.params);
}
