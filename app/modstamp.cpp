/*
 * Hands out new numeric ids in two ranges and switches the class, item and picture tools of a
 * window's action bar from status words. getNewId reads the highest id already in the user's range
 * and adds one. The tool routines check each key on the bar before switching it and report their
 * own failures. setToolStatus picks the class and item statuses from the navigator's selection and
 * passes them to the two routines, but throws itself when the host is null.
 */
#include "modstamp.h"

#include "actionbar.h"
#include "apperror.h"
#include "dberror.h"
#include "errortail.h"
#include "modcommon.h"
#include "modcommondb.h"
#include "moduser.h"
#include "sqltext.h"

#include <QStringList>
#include <initializer_list>
#include <limits>

namespace modStamp {

namespace {

constexpr qint64 kAdminLimit = 99999;
constexpr qint64 kUserFirst = 100001;

// Error 91 is thrown both for a null host and for a host without a tool bar.
AppError noObject() {
    return AppError(91, QStringLiteral("Object variable or With block variable not set"));
}

ActionBar* requireBar(ToolHost* host) {
    if (!host) throw noObject();
    ActionBar* bar = host->abMain();
    if (!bar) throw noObject();
    return bar;
}

// A host that lacks a key of the routine's table fails at that key, as a missing tool did.
void enable(ActionBar* bar, const QString& key, bool enabled) {
    if (!bar->hasTool(key)) throw AppError(35601, QStringLiteral("Element not found: ") + key);
    bar->setToolEnabled(key, enabled);
}

// Keys and states are paired by position; states must hold at least as many entries as keys, since
// its iterator is not checked.
void enableAll(ActionBar* bar, std::initializer_list<QString> keys, std::initializer_list<bool> states) {
    auto state = states.begin();
    for (const QString& key : keys)
        enable(bar, key, *state++);
}

} // namespace

qint32 getNewId(const QString& table, const QString& field) {
    static const QString ctx = QStringLiteral("modStamp.getNewId()");
    try {
        db::Connection& conn = modCommonDB::gConn();
        // The names become part of the statement, so only names the schema itself holds pass.
        if (!db::isPlainIdentifier(table) || !conn.hasTable(table))
            throw db::DbError(db::ErrItemNotFound, QStringLiteral("Unknown table %1.").arg(table));
        // The column is taken as the schema spells it, and an empty answer counts as unknown. A
        // field that is not a plain identifier, or not a column of the table, never reaches the
        // statement.
        const QString column = db::isPlainIdentifier(field) ? conn.schemaColumn(table, field) : QString();
        if (column.isEmpty())
            throw db::DbError(db::ErrItemNotFound,
                              QStringLiteral("Unknown field %1 of table %2.").arg(field, table));
        const QString t = db::quoteIdentifier(table), f = db::quoteIdentifier(column);
        const bool admin = modUser::isAdminUser();
        // The administrator gets the highest id below 100000 and others the highest id at or above
        // 100001. For example, user ids 100001 to 100007 give top 100007 and a new id of 100008.
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 %3 ? ORDER BY %1 DESC LIMIT 1")
                                .arg(f, t, admin ? QStringLiteral("<") : QStringLiteral(">="));
        const QVariant top = conn.scalar(sql, {admin ? kAdminLimit + 1 : kUserFirst});
        // An empty range starts at 1 for the administrator and at 100001 for everyone else.
        qint64 id = admin ? 1 : kUserFirst;
        if (top.isValid()) {
            bool ok = false;
            const qint64 highest = top.toLongLong(&ok);
            // A value that cannot be read as an integer becomes error 13, which the catch turns
            // into 0.
            if (!ok) throw db::DbError(13, QStringLiteral("Type mismatch"));
            id = highest + 1;
        }
        // Only the user range can pass the qint32 limit, since the administrator's query stops
        // below 100000.
        if (id > std::numeric_limits<qint32>::max()) throw db::DbError(6, QStringLiteral("Overflow"));
        // The administrator's range is full when its highest id is 99999, which makes the new id
        // 100000.
        if (admin && id > kAdminLimit) {
            modCommon::msgWarning(QStringLiteral("ID已达到上限(%1)！").arg(kAdminLimit));
            return -1;
        }
        return qint32(id);
    } catch (const std::exception& e) {
        // Errors deriving from std::exception, including the DbErrors thrown above, are only
        // logged, and the answer is 0.
        modCommon::logError(ctx, e);
        return 0;
    }
}

void setClassToolStatus(ToolHost* host, const QString& status) {
    static const QString ctx = QStringLiteral("modStamp.setClassToolStatus()");
    try {
        ActionBar* bar = requireBar(host);
        const std::initializer_list<QString> keys{
            QStringLiteral("miClassNew"), QStringLiteral("miClassModify"), QStringLiteral("miClassDelete"),
            QStringLiteral("miClassMove")};
        if (status == QLatin1String("Disabled"))
            enableAll(bar, keys, {false, false, false, false});
        else if (status == QLatin1String("New"))
            enableAll(bar, keys, {true, false, false, false});
        else if (status == QLatin1String("Level1"))
            enableAll(bar, keys, {true, true, true, true});
    } catch (const std::exception& e) {
        // Reported here rather than thrown, so callers never see the failure.
        modCommon::reportError(ctx, e);
    }
}

void setItemToolStatus(ToolHost* host, const QString& status) {
    static const QString ctx = QStringLiteral("modStamp.setItemToolStatus()");
    try {
        ActionBar* bar = requireBar(host);
        const std::initializer_list<QString> keys{
            QStringLiteral("miItemNew"), QStringLiteral("miItemNewCopy"), QStringLiteral("miItemModify"),
            QStringLiteral("miItemDelete"), QStringLiteral("miItemSelect")};
        if (status == QLatin1String("Disabled")) {
            enableAll(bar, keys, {false, false, false, false, false});
        } else if (status == QLatin1String("UnEdit")) {
            // Each enable throws on a missing key, so if miItemNew is absent the four tools after
            // it keep their previous state.
            enable(bar, QStringLiteral("miItemNew"), host->navIsClassNode());
            const bool has = host->itemHasRecord();
            enableAll(bar,
                      {QStringLiteral("miItemNewCopy"), QStringLiteral("miItemModify"),
                       QStringLiteral("miItemDelete"), QStringLiteral("miItemSelect")},
                      {has, has, has, has});
        }
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void setPicToolStatus(ToolHost* host, const QString& status) {
    static const QString ctx = QStringLiteral("modStamp.setPicToolStatus()");
    try {
        ActionBar* bar = requireBar(host);
        const std::initializer_list<QString> keys{QStringLiteral("miPicImport"),
                                                  QStringLiteral("miPicDelete"), QStringLiteral("miPicView")};
        if (status == QLatin1String("edit_has"))
            enableAll(bar, keys, {true, true, true});
        else if (status == QLatin1String("edit_no"))
            enableAll(bar, keys, {true, false, false});
        else if (status == QLatin1String("unedit_has"))
            enableAll(bar, keys, {false, false, true});
        else if (status == QLatin1String("unedit_no"))
            enableAll(bar, keys, {false, false, false});
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

// Unlike the three routines above, this throws for a null host rather than reporting it, and
// anything the host's own members throw also passes out. Failures inside the two set routines are
// reported by them.
void setToolStatus(ToolHost* host) {
    if (!host) throw noObject();
    const QString classCode = host->navClassCode();
    QString classStatus, itemStatus;
    if (classCode.isEmpty()) {
        classStatus = QStringLiteral("Disabled");
        // With no class selected, a list with a current record still gets UnEdit, under which
        // miItemNew follows navIsClassNode.
        itemStatus = host->itemHasRecord() ? QStringLiteral("UnEdit") : QStringLiteral("Disabled");
    } else if (classCode == QLatin1String("0")) {
        // The root is selected: only a new class can be made, and every item tool is off.
        classStatus = QStringLiteral("New");
        itemStatus = QStringLiteral("Disabled");
    } else {
        classStatus = QStringLiteral("Level1");
        itemStatus = QStringLiteral("UnEdit");
    }
    setClassToolStatus(host, classStatus);
    setItemToolStatus(host, itemStatus);
}

} // namespace modStamp
