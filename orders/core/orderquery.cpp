#include "orders/core/orderquery.h"

#include "app/core/clsappinfo.h"
#include "app/core/modcommon.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/listordering.h"
#include "app/db/storednames.h"

namespace OrderQuery {

SqlText buildSearchCondition(const SearchConditions& s) {
    SqlText c(QStringLiteral(" AND order_class_code=?"), {s.orderClass});

    const QString k = s.keyword.trimmed();
    if (!k.isEmpty()) {
        const QString pattern = db::likeContains(k);
        if (s.fuzzy) {
            c.text += QStringLiteral(" AND (order_no LIKE ? ESCAPE '\\' OR contact_name LIKE ? ESCAPE '\\'"
                                     " OR remark LIKE ? ESCAPE '\\')");
            c.params << pattern << pattern << pattern;
        } else {
            // The number and the contact's name compared as names are stored, on both sides, as the
            // stamps' and the contacts' exact searches compare them: a name kept with two blanks
            // inside is found by the name typed with one.
            const SqlText number = db::storedNameIs(QStringLiteral("order_no"), k);
            const SqlText contact = db::storedNameContains(QStringLiteral("contact_name"), k);
            c.text += QStringLiteral(" AND (") + number.text + QStringLiteral(" OR ") + contact.text +
                      QStringLiteral(" OR remark=?)");
            c.params += number.params;
            c.params += contact.params;
            c.params << k;
        }
    }

    if (s.byDate) {
        // Both ends as full "yyyy-mm-dd" dates, the form every order date is kept in, so the
        // text order is the calendar order.
        c.text += QStringLiteral(" AND order_date>=? AND order_date<=?");
        c.params << modCommon::formatDate(s.dateBegin, QStringLiteral("-"))
                 << modCommon::formatDate(s.dateEnd, QStringLiteral("-"));
    }
    return c;
}

QString orderByClause(const QString& field, int sortIndex) {
    return listOrdering::orderByClause(field.isEmpty() ? kKeyField : field, sortIndex);
}

void readSavedOrder(QString& field, int& sortIndex) {
    field = gAppInfo().OrderOrderByField;
    sortIndex = gAppInfo().OrderOrderBySort;
}

void storeOrder(const QString& field, int sortIndex) {
    gAppInfo().OrderOrderByField = field;
    gAppInfo().OrderOrderBySort = qint16(sortIndex);
}

} // namespace OrderQuery
