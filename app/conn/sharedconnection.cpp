// The shared connection and the helpers that read it without being handed a connection. This
// library stands above the data layer and below the windows: no core links it, so a core that
// reaches the shared connection (a call, a wrapper, a pointer, a default argument) does not link.
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/dberror.h"
#include "app/db/longjob.h"
#include "app/db/modcommondb.h"
#include "app/db/querystatistics.h"
#include "app/db/sqltext.h"

#include <memory>
#include <utility>

namespace modCommonDB {

namespace {

// A number given as text, for the places where a value is not a text.
QVariant numberValue(const QVariant& value) {
    if (!value.isValid()) return QVariant();
    if (modCommon::isNumberValue(value) || value.typeId() == QMetaType::Bool) return value;
    const QString text = value.toString().trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok) return QVariant(whole);
    const double real = text.toDouble(&ok);
    if (ok) return QVariant(real);
    throw db::DbError(13, QStringLiteral("Type mismatch"));
}

// What the shared connection was opened with, for the statistics refresh's own connection.
QString& sharedPassword() {
    static QString password;
    return password;
}

// The refresh of the shared connection's figures; it ends before that connection closes.
std::unique_ptr<db::BackgroundQueryStatistics>& statisticsRefresh() {
    static std::unique_ptr<db::BackgroundQueryStatistics> refresh;
    return refresh;
}

// Takes the figures of a refresh that has ended into use, or logs why it failed; drops it.
void endStatisticsRefresh(bool stop) {
    static const QString ctx = QStringLiteral("modCommonDB.endStatisticsRefresh()");
    std::unique_ptr<db::BackgroundQueryStatistics>& refresh = statisticsRefresh();
    if (!refresh) return;
    if (stop) refresh->stop();
    try {
        if (const std::exception_ptr failure = refresh->failure()) std::rethrow_exception(failure);
        if (!stop && refresh->refreshed() && gConn().isOpen()) db::reloadQueryStatistics(gConn());
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
    }
    refresh.reset();
}

} // namespace

db::Connection& gConn() {
    static db::Connection conn;
    static const bool roleSet = [] {
        SharedRole role;
        role.busyWaitMs = kSharedBusyWaitMs;
        role.opened = [](const QString& password) { sharedPassword() = password; };
        role.closing = [] { endStatisticsRefresh(true); };
        setSharedRole(conn, std::move(role));
        return true;
    }();
    (void)roleSet;
    return conn;
}

void startQueryStatisticsRefresh() {
    static const QString ctx = QStringLiteral("modCommonDB.startQueryStatisticsRefresh()");
    if (!gConn().isOpen() || (statisticsRefresh() && !queryStatisticsRefreshDone())) return;
    try {
        statisticsRefresh() = std::make_unique<db::BackgroundQueryStatistics>(gConn().path(), sharedPassword());
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
    }
}

bool queryStatisticsRefreshDone() {
    std::unique_ptr<db::BackgroundQueryStatistics>& refresh = statisticsRefresh();
    if (refresh && !refresh->finished()) return false;
    endStatisticsRefresh(false);
    return true;
}

void stopQueryStatisticsRefresh() {
    endStatisticsRefresh(true);
}

std::function<void(db::Connection& conn, db::JobControl& control)> jobConnectionOpener() {
    if (!gConn().isOpen()) throw db::DbError(db::ErrClosed, QStringLiteral("The data file is not open."));
    return [path = gConn().path(), password = sharedPassword()](db::Connection& conn, db::JobControl& control) {
        db::openForJob(conn, path, password, control, kSharedBusyWaitMs);
    };
}

qint32 getCountByField(const QString& table, const QString& field, const QString& value, bool valueIsText,
                       bool withExclusion, const QString& exclusionField, const QVariant& exclusionValue,
                       bool exclusionIsText) {
    static const QString ctx = QStringLiteral("modCommonDB.getCountByField()");
    try {
        db::Connection& conn = gConn();
        // Names become part of the statement, so only names the schema itself holds pass.
        auto schemaName = [&](const QString& name, const QString& tableName) {
            const QString found = db::isPlainIdentifier(name) ? conn.schemaColumn(tableName, name) : QString();
            if (found.isEmpty())
                throw db::DbError(db::ErrItemNotFound,
                                  QStringLiteral("Unknown field %1 of table %2.").arg(name, tableName));
            return found;
        };
        if (!db::isPlainIdentifier(table) || !conn.hasTable(table))
            throw db::DbError(db::ErrItemNotFound, QStringLiteral("Unknown table %1.").arg(table));

        QString sql = QStringLiteral("SELECT count(1) FROM ") + db::quoteIdentifier(table) + QStringLiteral(" WHERE ") +
                      db::quoteIdentifier(schemaName(field, table)) + QStringLiteral("=?");
        QVariantList params{valueIsText ? QVariant(value) : numberValue(value)};
        if (withExclusion) {
            sql += QStringLiteral(" AND ") + db::quoteIdentifier(schemaName(exclusionField, table)) +
                   QStringLiteral("<>?");
            params << (exclusionIsText ? QVariant(exclusionValue.toString()) : numberValue(exclusionValue));
        }
        return qint32(conn.scalar(sql, params).toLongLong());
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return 0;
    }
}

bool existsOr(bool unknown, const QString& context, const std::function<SqlText()>& query) {
    return existsOr(gConn(), unknown, context, query);
}

} // namespace modCommonDB
