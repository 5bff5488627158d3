/*
 * Checks every row's data field in a grid's column settings before the select list is built, so
 * one bad field stops the whole list and no partial list is returned.
 */
#include "app/db/columnsettingsdb.h"
#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/db/sqltext.h"

#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "app/db/modcommondb.h"

namespace modXArrayDB {

QString checkedFieldList(const XArray& columns) {
    for (int r = 0; r < columns.rowCount(); ++r) {
        const QString field = columns.value(r, kColDataField).toString();
        if (!db::isPlainIdentifier(field))
            throw AppError(3265, QStringLiteral("Column setting with an invalid data field: ") + field);
    }
    // Reached only after every row passed the check.
    return getFieldList(columns);
}

} // namespace modXArrayDB
