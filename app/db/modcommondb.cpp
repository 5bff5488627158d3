#include "app/db/modcommondb.h"

#include "app/core/apperror.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/modcommon.h"
#include "app/db/dberror.h"
#include "app/db/longjob.h"
#include "app/db/schemaupgrade.h"
#include "app/db/sqltext.h"
#include "app/db/zeropages.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>
#include <utility>

namespace modCommonDB {

namespace {

// The engine has no reason to repeat a key in its messages, but a log line must never carry
// one, so any occurrence is blotted out before the line is written.
AppError scrubbed(const std::exception& e, const QString& password) {
    const auto* app = dynamic_cast<const AppError*>(&e);
    QString description = app ? app->description() : QString::fromUtf8(e.what());
    if (!password.isEmpty()) description.replace(password, QStringLiteral("******"));
    return AppError(app ? app->number() : 0, description);
}

// The shared connection's role, kept where only the functions below can see it: a core handed
// any connection can never get the shared one out of it.
struct Role {
    const db::Connection* conn = nullptr;
    SharedRole role;
};

Role& shared() {
    static Role r;
    return r;
}

const SharedRole* roleOf(const db::Connection& conn) {
    return shared().conn == &conn ? &shared().role : nullptr;
}

} // namespace

bool isRegularFile(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void setSharedRole(const db::Connection& conn, SharedRole role) {
    shared() = Role{&conn, std::move(role)};
}

QString missingDataFileText() {
    return QStringLiteral("Database not existed!");
}

bool ConnectionOpen(db::Connection& conn, const QString& path, const QString& password, QString* damage) {
    if (damage) damage->clear();
    if (conn.isOpen()) return true;
    if (!ConnectionOpenUnchecked(conn, path, password)) return false;
    QStringList problems;
    try {
        problems = conn.quickCheck();
    } catch (const std::exception& e) {
        // Not checked (another program holds the file for its write): not used, and not written.
        modCommon::logError(QStringLiteral("modCommonDB.ConnectionOpen()"), scrubbed(e, password));
        conn.close();
        return false;
    }
    return ConnectionTakeVerdict(conn, problems, damage);
}

bool ConnectionOpenUnchecked(db::Connection& conn, const QString& path, const QString& password) {
    static const QString ctx = QStringLiteral("modCommonDB.ConnectionOpen()");
    if (conn.isOpen()) return true;
    if (!QFileInfo(path).isFile()) return false;
    try {
        // Like the old connection text: a password of blanks only is no password.
        const QString key = modCommon::hasText(password) ? password : QString();
        const SharedRole* role = roleOf(conn);
        conn.open(path, key, role ? role->busyWaitMs : 0);
        if (role && role->opened) role->opened(key);
    } catch (const std::exception& e) {
        modCommon::logError(ctx, scrubbed(e, password));
        return false;
    }
    return true;
}

bool ConnectionTakeVerdict(db::Connection& conn, const QStringList& problems, QString* damage) {
    static const QString ctx = QStringLiteral("modCommonDB.ConnectionOpen()");
    if (damage) damage->clear();
    // A damaged page shows only when it is read, and the schema step, the login and every save
    // would write around it and spread the damage; the check reads every page in use first.
    if (!problems.isEmpty()) {
        const QString path = conn.path();
        conn.close();
        modCommon::logError(ctx, AppError(11, QStringLiteral("The data file is damaged and was not used: ") + path +
                                                  QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
        if (damage) *damage = problems.join(QStringLiteral("\n"));
        return false;
    }
    bringSchemaUpToDate(conn);
    return true;
}

QString damageSaid(const QString& finding) {
    const QString line = finding.trimmed();
    // The check's own heading of the findings of one database.
    if (line.isEmpty() || line.startsWith(QLatin1String("*** in database"))) return QString();
    // The one finding the program words itself; any other is the engine's, whatever script the
    // names inside it (a table or an index named in Chinese) are written in.
    static const QRegularExpression zeroPage(QStringLiteral("^第 (\\d+) 页的内容全为零$"));
    if (const QRegularExpressionMatch z = zeroPage.match(line); z.hasMatch())
        return db::zeroPageText(z.captured(1).toLongLong());
    static const QRegularExpression treePage(QStringLiteral("^(?:On tree page|Tree \\d+ page|Page) (\\d+)"));
    static const QRegularExpression cell(QStringLiteral("cell (\\d+)"));
    static const QRegularExpression anyPage(QStringLiteral("[Pp]age (\\d+)"));
    static const QRegularExpression foreignKey(
        QStringLiteral("^foreign key: (\\S+) row (\\S+) has no parent in (\\S+)"));
    if (const QRegularExpressionMatch fk = foreignKey.match(line); fk.hasMatch())
        return QStringLiteral("数据表 %1 的第 %2 行所引用的 %3 中的记录不存在")
            .arg(fk.captured(1), fk.captured(2), fk.captured(3));
    if (line.contains(QLatin1String("freelist"), Qt::CaseInsensitive))
        return QStringLiteral("文件中空闲页的列表已损坏");
    if (line.contains(QLatin1String("never used")) || line.contains(QLatin1String("used more than once"))) {
        const QRegularExpressionMatch p = anyPage.match(line);
        return p.hasMatch() ? QStringLiteral("第 %1 页不属于文件的任何部分（文件的页面结构已损坏）").arg(p.captured(1))
                            : QStringLiteral("文件的页面结构已损坏");
    }
    if (line.contains(QLatin1String("index"), Qt::CaseInsensitive)) return QStringLiteral("索引与数据表中的记录不一致");
    if (line.startsWith(QLatin1String("NULL value in")) || line.startsWith(QLatin1String("CHECK constraint")))
        return QStringLiteral("数据表中有不符合规则的记录");
    if (const QRegularExpressionMatch p = treePage.match(line); p.hasMatch()) {
        const QRegularExpressionMatch c = cell.match(line);
        if (c.hasMatch())
            return QStringLiteral("第 %1 页（存放记录的页）中的第 %2 条记录已损坏").arg(p.captured(1), c.captured(1));
        if (line.contains(QLatin1String("overflow"), Qt::CaseInsensitive))
            return QStringLiteral("第 %1 页（存放长文本或图片的页）已损坏").arg(p.captured(1));
        return QStringLiteral("第 %1 页（存放记录的页）无法读取").arg(p.captured(1));
    }
    if (const QRegularExpressionMatch p = anyPage.match(line); p.hasMatch())
        return QStringLiteral("第 %1 页已损坏").arg(p.captured(1));
    if (line.contains(QLatin1String("malformed")) || line.contains(QLatin1String("not a database")))
        return QStringLiteral("文件的结构已损坏，无法读取");
    return QStringLiteral("文件中有损坏的内容");
}

QString damagedDataFileText(const QString& path, const QString& damage) {
    return damagedDataFileRefusalText(QStringLiteral("程序没有使用它，也没有改动它"), path, damage,
                                      QStringLiteral("请用备份数据文件替换它后再启动程序。"));
}

QString damagedDataFileRefusalText(const QString& refused, const QString& path, const QString& damage,
                                   const QString& advice) {
    // The check lists up to a hundred findings; the first few say enough.
    constexpr int kShownLines = 3;
    QStringList lines;
    for (const QString& line : damage.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString said = damageSaid(line);
        if (!said.isEmpty() && !lines.contains(said)) lines << said;
    }
    if (lines.size() > kShownLines) {
        lines = lines.mid(0, kShownLines);
        lines << QStringLiteral("……");
    }
    return QStringLiteral("数据文件已损坏，") + refused + QStringLiteral("：\r\n") + path +
           QStringLiteral("\r\n损坏情况：") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + advice;
}

void bringSchemaUpToDate(db::Connection& conn) {
    static const QString ctx = QStringLiteral("modCommonDB.bringSchemaUpToDate()");
    // A file that cannot be upgraded (read-only, full disk) still works as it is, only slower:
    // the failure is logged and the file is used unchanged.
    try {
        for (const QString& step : db::upgradeSchema(conn))
            modCommon::logInfo(ctx, step);
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
    }
}

void ConnectionClose(db::Connection& conn) {
    static const QString ctx = QStringLiteral("modCommonDB.ConnectionClose()");
    if (const SharedRole* role = roleOf(conn); role && role->closing) role->closing();
    try {
        if (conn.isOpen()) conn.close();
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
    }
}

void RecordSetClose(db::Recordset& rs) {
    static const QString ctx = QStringLiteral("modCommonDB.RecordSetClose()");
    try {
        if (rs.isOpen()) rs.close();
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
    }
}

qint32 getRecordCount(db::Recordset& rs) {
    static const QString ctx = QStringLiteral("modCommonDB.getRecordCount()");
    try {
        if (!rs.isOpen() || rs.isBOF() || rs.isEOF()) return 0;
        rs.moveLast();
        rs.moveFirst();
        return rs.recordCount();
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return 0;
    }
}

bool existsOr(db::Connection& conn, bool unknown, const QString& context, const std::function<SqlText()>& query) {
    try {
        const SqlText select = query();
        return conn.scalar(QStringLiteral("SELECT EXISTS(") + select.text + QLatin1Char(')'), select.params)
                   .toLongLong() != 0;
    } catch (const std::exception& e) {
        // A long job asked to stop ended the query: that is no answer to guess, and the job ends
        // as stopped.
        if (db::isJobStop(e)) throw;
        modCommon::logError(context, e);
        return unknown;
    }
}

} // namespace modCommonDB
