#include "contacts/core/contactpick.h"

#include "app/core/boxtext.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/connection.h"
#include "app/db/recordset.h"
#include "app/db/sqltext.h"
#include "app/db/storednames.h"

namespace modContact {

std::optional<ContactPick> setContactIdAndName(db::Connection& conn, const QString& text) {
    static const QString ctx = QStringLiteral("modContact.setContactIdAndName()");
    // Read as the name box stores a name: a pasted line end or a character that shows nothing is
    // no part of what was meant.
    const QString typed = boxText::storedName(text);
    if (typed.isEmpty()) return std::nullopt;
    try {
        // What the text names exactly comes first: the contact of that name, or of that id for a
        // whole number. "张三" is 张三 though 张三丰 contains it; two contacts of that name, or a
        // name that is another contact's id, are no answer and the picker lists them.
        QList<qint64> exact = db::rowsNamed(conn, QStringLiteral("tContact"), QStringLiteral("contact_id"),
                                            QStringLiteral("contact_name"), typed, 2);
        bool numeric = false;
        // A number typed in full width names the same contact, as every number box reads it.
        const qint64 id = modCommon::foldWidth(typed).toLongLong(&numeric);
        if (numeric && !exact.contains(id) &&
            conn.scalar(QStringLiteral("SELECT 1 FROM tContact WHERE contact_id=?"), {id}).isValid())
            exact << id;
        if (exact.size() > 1) return std::nullopt;
        if (exact.size() == 1) {
            const QVariant name =
                conn.scalar(QStringLiteral("SELECT contact_name FROM tContact WHERE contact_id=?"), {exact.first()});
            return ContactPick{exact.first(), name.toString()};
        }
        // Then the one contact whose name contains the text; two rows already say it is not one.
        db::Recordset rs = conn.query(QStringLiteral("SELECT contact_id,contact_name FROM tContact"
                                                     " WHERE contact_name LIKE ? ESCAPE '\\' LIMIT 2"),
                                      {db::likeContains(typed)});
        if (rs.rowCount() != 1) return std::nullopt;
        return ContactPick{rs.value(0, 0).toLongLong(), rs.text(0, 1)};
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return std::nullopt;
    }
}

} // namespace modContact
