/*
 * Builds the SQL pieces the contact navigator appends to its list query, each as text with "?"
 * placeholders plus params in the same order. classNodeCondition turns a class tree node key into
 * the option. buildSearchCondition chains the class range, keyword and birthday pieces. The order
 * helpers map the chosen sort to an ORDER BY clause and keep it in the global settings object.
 */
#include "contacts/core/contactquery.h"

#include "app/core/apperror.h"
#include "app/core/boxtext.h"
#include "app/core/clsappinfo.h"
#include "app/core/modcommon.h"
#include "app/db/sqltext.h"
#include "app/db/storednames.h"
#include "classes/core/modclass.h"

#include <cmath>

namespace ContactQuery {

bool classNodeCondition(const QString& nodeKey, SqlText& option) {
    // A key shorter than two characters, such as "A", is no node, and the option is left
    // untouched.
    if (nodeKey.size() < 2) return false;
    const QChar kind = nodeKey.at(0);
    if (kind == QLatin1Char('A')) {
        // An empty SqlText adds no condition, so every contact is listed.
        option = SqlText();
    } else if (kind == QLatin1Char('G')) {
        option = SqlText(QStringLiteral(" AND contact_class_code=?"),
                         {modCommon::toWholeNumber(modCommon::getNodeKeyId(nodeKey))});
    } else {
        return false;
    }
    return true;
}

SqlText buildSearchCondition(const SearchConditions& s, const XArray& classArray) {
    SqlText c;
    if (s.rangeClass != 0) {
        if (s.includeChildren) {
            // With children, the class and its whole subtree from classArray become one bound IN
            // list.
            const SqlText in = db::inList(modTreeView::getClassCodeList(classArray, qint32(s.rangeClass)));
            c.text += QStringLiteral(" AND contact_class_code ") + in.text;
            c.params += in.params;
        } else {
            c.text += QStringLiteral(" AND contact_class_code=?");
            c.params << s.rangeClass;
        }
    }

    const QString k = s.keyword.trimmed();
    if (!k.isEmpty()) {
        if (s.fuzzy) {
            const QString pattern = db::likeContains(k);
            // The same pattern is bound three times, once per placeholder; params must stay in the
            // order of the "?" marks.
            c.text += QStringLiteral(" AND (contact_id LIKE ? ESCAPE '\\' OR contact_name LIKE ? ESCAPE '\\'"
                                     " OR remark LIKE ? ESCAPE '\\')");
            c.params << pattern << pattern << pattern;
        } else {
            c.text += QStringLiteral(" AND (");
            // The number read as every number box reads it: full-width digits are the digits the
            // contact picker takes.
            double number = 0;
            if (modCommon::readTypedNumber(k, &number)) {
                c.text += QStringLiteral("contact_id=? OR ");
                // Compared as a number, so "007" finds contact 7.
                const bool whole = std::abs(number) < 9.0e18 && std::trunc(number) == number;
                c.params << (whole ? QVariant(qint64(number)) : QVariant(number));
            }
            // The name compared as names are stored, on both sides, as the duplicate question does.
            c.text += db::trimmedNameSql(QStringLiteral("contact_name")) + QStringLiteral("=? OR remark=?)");
            // The name side binds storedName(k), while remark is compared with the trimmed keyword
            // as typed.
            c.params << boxText::storedName(k) << k;
        }
    }

    if (s.byBirthday) {
        const SqlText range =
            listOrdering::partialDateInRange(QStringLiteral("birthday"), s.birthdayBegin, s.birthdayEnd);
        c.text += range.text;
        c.params += range.params;
    }
    return c;
}

QString orderByClause(const QString& field, int sortIndex) {
    // An empty field falls back to kKeyField, contact_id, in the same direction.
    return listOrdering::orderByClause(field.isEmpty() ? kKeyField : field, sortIndex);
}

void readSavedOrder(QString& field, int& sortIndex) {
    field = gAppInfo().ContactOrderByField;
    sortIndex = gAppInfo().ContactOrderBySort;
}

void storeOrder(const QString& field, int sortIndex) {
    gAppInfo().ContactOrderByField = field;
    // sortIndex is narrowed to qint16 for the settings field.
    gAppInfo().ContactOrderBySort = qint16(sortIndex);
}

} // namespace ContactQuery
