#include "contacts/core/contactpick.h"

#include "app/core/boxtext.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"
#include "app/db/recordset.h"
#include "app/db/sqltext.h"

namespace modContact {

std::optional<ContactPick> setContactIdAndName(db::Connection& conn, const QString& text) {
    static const QString ctx = QStringLiteral("modContact.setContactIdAndName()");
    // Read as the name box stores a name: a pasted line end or a character that shows nothing is
    // no part of what was meant.
    const QString typed = boxText::storedName(text);
    if (typed.isEmpty()) return std::nullopt;
    try {
        QString sql = QStringLiteral("SELECT contact_id,contact_name FROM tContact"
                                     " WHERE contact_name LIKE ? ESCAPE '\\'");
        QVariantList params{db::likeContains(typed)};
        bool numeric = false;
        // A number typed in full width names the same contact, as every number box reads it.
        const qint64 id = modCommon::foldWidth(typed).toLongLong(&numeric);
        if (numeric) {
            sql += QStringLiteral(" OR contact_id=?");
            params << id;
        }
        // The names that contain the text and the id it names are looked at together: two rows are
        // enough to know the answer is not one contact, and the picker then lists them.
        db::Recordset rs = conn.query(sql + QStringLiteral(" LIMIT 2"), params);
        if (rs.rowCount() != 1) return std::nullopt;
        return ContactPick{rs.value(0, 0).toLongLong(), rs.text(0, 1)};
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return std::nullopt;
    }
}

} // namespace modContact
