#include "app/db/ids.h"

#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/dberror.h"
#include "app/db/modcommondb.h"
#include "app/db/moduser.h"
#include "app/db/sqltext.h"

#include <limits>

namespace modStamp {

qint32 getNewId(db::Connection& conn, const QString& table, const QString& field) {
    static const QString ctx = QStringLiteral("modStamp.getNewId()");
    try {
        // The names become part of the statement, so only names the schema itself holds pass.
        if (!db::isPlainIdentifier(table) || !conn.hasTable(table))
            throw db::DbError(db::ErrItemNotFound, QStringLiteral("Unknown table %1.").arg(table));
        const QString column = db::isPlainIdentifier(field) ? conn.schemaColumn(table, field) : QString();
        if (column.isEmpty())
            throw db::DbError(db::ErrItemNotFound, QStringLiteral("Unknown field %1 of table %2.").arg(field, table));
        const QString t = db::quoteIdentifier(table), f = db::quoteIdentifier(column);
        const bool admin = modUser::isAdminUser();
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 %3 ? ORDER BY %1 DESC LIMIT 1")
                                .arg(f, t, admin ? QStringLiteral("<") : QStringLiteral(">="));
        const QVariant top = conn.scalar(sql, {admin ? kAdminIdLimit + 1 : kFirstUserId});
        qint64 id = admin ? 1 : kFirstUserId;
        if (top.isValid()) {
            bool ok = false;
            const qint64 highest = top.toLongLong(&ok);
            if (!ok) throw db::DbError(13, QStringLiteral("Type mismatch"));
            id = highest + 1;
        }
        if (id > std::numeric_limits<qint32>::max()) throw db::DbError(6, QStringLiteral("Overflow"));
        if (admin && id > kAdminIdLimit) return -1;
        return qint32(id);
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return 0;
    }
}

QString idLimitText() {
    return QStringLiteral("ID已达到上限(%1)！").arg(kAdminIdLimit);
}

} // namespace modStamp
