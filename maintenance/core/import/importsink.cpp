#include "maintenance/core/import/importsink.h"

#include "app/core/domainfacts.h"
#include "app/core/errortail.h"
#include "app/core/failurekinds.h"
#include "app/core/modcommon.h"
#include "app/core/moneyrange.h"
#include "app/db/connection.h"
#include "app/db/datareset.h"
#include "app/db/dberror.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "app/db/passwordhash.h"
#include "app/db/preparedstatement.h"
#include "app/db/querystatistics.h"
#include "maintenance/core/oldfile/oldfile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace upgrade {

namespace {

using modStamp::kFirstUserId;

// The tables the merge may be asked for; a name reaches the statements only after this check.
const QStringList& classTables() {
    static const QStringList tables = {QStringLiteral("tTypeClass"),    QStringLiteral("tUnitClass"),
                                       QStringLiteral("tMoneyClass"),   QStringLiteral("tTheme"),
                                       QStringLiteral("tContactClass"), QStringLiteral("tStampClass")};
    return tables;
}

const QString& requireClassTable(const QString& table) {
    const int i = classTables().indexOf(table);
    if (i < 0) throw ImportError(ImportError::BadRow, QStringLiteral("没有可合并的类别表 %1。").arg(table));
    return classTables().at(i);
}

QVariant text(const QString& s) {
    return s.isNull() ? QVariant() : QVariant(s);
}

// The picture rule: bytes and extension only together. An extension without bytes is no
// picture, nor are bytes without an extension.
void appendPicture(QVariantList& values, const QByteArray& pic, const QString& ext) {
    if (ext.isEmpty() || pic.isEmpty()) {
        values << QVariant() << QString(QLatin1String(""));
        return;
    }
    values << QVariant(pic) << ext;
}

void appendAudit(QVariantList& values, const Audit& a) {
    values << text(a.createdBy) << text(a.createdByFunction) << text(a.createdAt) << text(a.updatedBy)
           << text(a.updatedByFunction) << text(a.updatedAt);
}

const QString kAuditColumns =
    QStringLiteral("created_by,created_by_function,created_date_time,last_updated_by,last_updated_by_function,"
                   "last_updated_date_time");

// A class code the table already holds, or that the older file gives twice, would be refused
// by the table's key in the engine's own words: this names the table and the code instead.
// code: as the older file gives it (the message names it so); placed: the code it takes here.
void refuseDuplicateCode(const QString& table, qint64 code, qint64 placed, const QSet<qint64>& current,
                         QSet<qint64>& merged) {
    if (current.contains(placed) || merged.contains(placed))
        throw ImportError(ImportError::BadRow,
                          QStringLiteral("旧版数据文件的 %1 中类别代码 %2 重复，无法导入。").arg(table).arg(code));
    merged.insert(placed);
}

// Refuses an amount the data file may not hold; where is asked for only then (rows are many).
template <typename Where> void requireMoney(double amount, const Where& where) {
    if (!modCommon::isMoneyInRange(amount)) refuseAmount(where(), amount);
}

QString placeholders(int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return s;
}

} // namespace

// Makes password hashes on a thread of its own, one after the other (each takes tens of
// megabytes for a moment), so that their deliberate cost runs beside the row writes instead of
// before them.
class PasswordHasher {
public:
    PasswordHasher() : m_thread([this] { run(); }) {}
    ~PasswordHasher() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Queues a password; answers the ticket that take() redeems.
    int add(const QString& plain) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({int(m_results.size()), plain});
        m_results.emplace_back();
        m_wake.notify_all();
        return int(m_results.size()) - 1;
    }

    // Waits for the hash; rethrows the error hashing met.
    QString take(int ticket) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [&] { return m_results[size_t(ticket)].finished; });
        const Result& r = m_results[size_t(ticket)];
        if (r.error) std::rethrow_exception(r.error);
        return r.hash;
    }

private:
    struct Result {
        bool finished = false;
        QString hash;
        std::exception_ptr error;
    };

    void run() {
        for (;;) {
            std::pair<int, QString> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_stop) return;
                job = m_queue.front();
                m_queue.pop_front();
            }
            Result result;
            try {
                result.hash = db::hashPassword(job.second);
            } catch (...) {
                result.error = std::current_exception();
            }
            result.finished = true;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_results[size_t(job.first)] = result;
            }
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<std::pair<int, QString>> m_queue;
    std::vector<Result> m_results;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once everything it uses exists
};

void refuseAmount(const QString& where, double amount) {
    throw ImportError(ImportError::BadRow,
                      QStringLiteral("旧版数据文件中%1为 %2，不在金额范围 %3 至 %4 之内，无法导入。请在旧版程序中"
                                     "改正这一金额后再导入。")
                          .arg(where, modCommon::formatMoney(amount), modCommon::formatMoney(domain::kMoneyMin),
                               modCommon::formatMoney(domain::kMoneyMax)));
}

QString stampNamed(const QString& code, const QString& name) {
    const QString c = code.trimmed();
    const QString n = name.trimmed();
    if (c.isEmpty()) return QStringLiteral("邮票“%1”").arg(n);
    if (n.isEmpty()) return QStringLiteral("志号为 %1 的邮票").arg(c);
    return QStringLiteral("邮票 %1“%2”").arg(c, n);
}

QStringList classListColumns() {
    return {QStringLiteral("class_code"), QStringLiteral("class_name"), QStringLiteral("important")};
}

// Levels and child counts are not read: the import recomputes them from the parents.
QStringList classTreeColumns() {
    return classListColumns() << QStringLiteral("parent_class_code");
}

ImportProgress::ImportProgress(ImportListener listener, QStringList steps)
    : m_listener(std::move(listener)), m_steps(std::move(steps)) {
    m_step.count = int(m_steps.size());
}

void ImportProgress::endStep() {
    m_step.finished = true;
    if (m_written) m_step.rows = m_written() - m_writtenAtStart;
    tell();
}

void ImportProgress::begin(const QString& step) {
    if (m_started) endStep();
    m_started = true;
    const int i = int(m_steps.indexOf(step));
    if (i >= 0) m_step.index = i;
    m_step.name = step;
    m_step.rows = 0;
    m_step.finished = false;
    if (m_written) m_writtenAtStart = m_written();
    tell();
}

void ImportProgress::beginFinal(const QString& step) {
    // The end of the step before is the last moment a stop is taken: it still undoes everything.
    if (m_started) endStep();
    m_locked = true;
    m_step.cancellable = false;
    m_started = false; // ended above
    begin(step);
}

void ImportProgress::finish() {
    if (!m_started || m_step.finished) return;
    m_locked = true;
    m_step.cancellable = false;
    endStep();
}

ImportProgress::WrittenCount ImportProgress::countWritten(std::function<qint64()> written) {
    m_written = std::move(written);
    m_writtenAtStart = m_written ? m_written() : 0;
    return WrittenCount(this);
}

void ImportProgress::stopCounting() {
    if (!m_written) return;
    const qint64 last = m_written();
    m_written = [last] { return last; };
}

bool ImportProgress::stopWanted() {
    return m_listener && !m_locked && !m_listener(m_step);
}

void ImportProgress::tell() {
    if (!m_listener) return;
    const bool goOn = m_listener(m_step);
    if (!goOn && !m_locked) throw ImportCancelled();
}

const QStringList& contactTextColumns() {
    static const QStringList columns = {QStringLiteral("contact_name"),
                                        QStringLiteral("nick_name"),
                                        QStringLiteral("birthday"),
                                        QStringLiteral("sex"),
                                        QStringLiteral("tel"),
                                        QStringLiteral("mobile"),
                                        QStringLiteral("email"),
                                        QStringLiteral("home_website"),
                                        QStringLiteral("messenger"),
                                        QStringLiteral("company_name"),
                                        QStringLiteral("company_address"),
                                        QStringLiteral("company_zip"),
                                        QStringLiteral("company_fax"),
                                        QStringLiteral("company_tel"),
                                        QStringLiteral("company_website"),
                                        QStringLiteral("department"),
                                        QStringLiteral("office"),
                                        QStringLiteral("duty"),
                                        QStringLiteral("work"),
                                        QStringLiteral("hobby"),
                                        QStringLiteral("consort"),
                                        QStringLiteral("home_address"),
                                        QStringLiteral("home_zip"),
                                        QStringLiteral("home_fax"),
                                        QStringLiteral("home_tel"),
                                        QStringLiteral("remark")};
    return columns;
}

void checkLayout(oldfile::OldFile& file, const QList<TableLayout>& layout, const QString& versionText) {
    const QStringList tables = file.tables();
    for (const TableLayout& need : layout) {
        const bool hasTable = std::any_of(tables.begin(), tables.end(), [&](const QString& t) {
            return t.compare(need.table, Qt::CaseInsensitive) == 0;
        });
        if (!hasTable)
            throw ImportError(
                ImportError::MissingTable,
                QStringLiteral("所选文件不是 %1 版的数据文件：其中没有表 %2。").arg(versionText, need.table));
        const std::unique_ptr<oldfile::OldTable> t = file.table(need.table);
        for (const QString& column : need.columns)
            if (t->fieldIndex(column) < 0)
                throw ImportError(ImportError::MissingField,
                                  QStringLiteral("所选文件不是 %1 版的数据文件：表 %2 中没有字段 %3。")
                                      .arg(versionText, need.table, column));
    }
}

ImportSink::ImportSink(db::Connection& current) : m_conn(current) {
    // An import writes more pages than the connection's cache holds; pages pushed out of the
    // cache before the commit are encrypted and written twice (file and journal). A larger cache
    // for the import's length keeps them until the commit writes them once.
    m_cacheSize = m_conn.scalar(QStringLiteral("PRAGMA cache_size"));
    m_conn.execute(QStringLiteral("PRAGMA cache_size=-131072"));
    m_tx = std::make_unique<db::Transaction>(m_conn);
    // The numbers this file gave before, read before the reset frees those its rows still hold:
    // the older file's go above them. A file made before the marks counts its rows' numbers.
    const QString numbered[NumberedCount][2] = {{QStringLiteral("tStamp"), QStringLiteral("stamp_id")},
                                                {QStringLiteral("tContact"), QStringLiteral("contact_id")},
                                                {QStringLiteral("tQuotation"), QStringLiteral("quotation_id")}};
    const auto shiftOf = [this](const QString& table, const QString& field) {
        const qint64 highest =
            m_conn.scalar(QStringLiteral("SELECT max(%1) FROM %2 WHERE %1>=?").arg(field, table), {kFirstUserId})
                .toLongLong();
        return std::max<qint64>(0, std::max(highest, modStamp::lastGivenUserId(m_conn, table)) - kFirstUserId + 1);
    };
    for (int t = 0; t < NumberedCount; ++t)
        m_idShift[size_t(t)] = shiftOf(numbered[t][0], numbered[t][1]);
    for (const QString& table : classTables())
        m_codeShift.insert(table, shiftOf(table, QStringLiteral("class_code")));
    // Order lines take rising ids from the engine, deleted lines' included.
    m_lineShift = modStamp::lastRisingId(m_conn, QStringLiteral("tOrderWare"));
    modCommonDB::initOrderData(m_conn);
    modCommonDB::initContactData(m_conn);
    modCommonDB::initStampData(m_conn);
    modCommonDB::initClassData(m_conn);
    modCommonDB::initOtherData(m_conn);

    auto idsOf = [this](const QString& sql, auto& ids) {
        const db::Recordset rs = m_conn.query(sql);
        for (int r = 0; r < rs.rowCount(); ++r)
            ids.insert(rs.value(r, 0).toLongLong());
    };
    idsOf(QStringLiteral("SELECT stamp_id FROM tStamp"), m_stampIds);
    m_shippedStamps = m_stampIds;
    idsOf(QStringLiteral("SELECT quotation_id FROM tQuotation"), m_quotationIds);
    idsOf(QStringLiteral("SELECT contact_id FROM tContact"), m_contactIds);
}

// The hasher goes first, so no hash is left running when the transaction rolls back.
ImportSink::~ImportSink() {
    m_hasher.reset();
    m_statements.clear();
    m_copies.reset();
    m_tx.reset();
    try {
        if (m_cacheSize.isValid() && m_conn.isOpen())
            m_conn.execute(QStringLiteral("PRAGMA cache_size=%1").arg(m_cacheSize.toLongLong()));
    } catch (const std::exception&) {
        // Only the cache's size is left larger until the file is next opened.
    }
}

namespace {
// An order number's sequence has four digits (the order windows give the same range).
constexpr qint64 kMaxOrderSequence = 9999;
} // namespace

qint64 ImportSink::placedId(Numbered table, qint64 id) const {
    return id >= kFirstUserId ? id + m_idShift[size_t(table)] : id;
}

qint64 ImportSink::placedCode(const QString& table, qint64 code) const {
    return code >= kFirstUserId ? code + m_codeShift.value(table) : code;
}

QString ImportSink::placedOrderNo(const QString& orderNo) {
    // Only numbers of the program's own shape have a day to count in.
    static const QRegularExpression shape(QStringLiteral("^(.+-[0-9]{8}-)([0-9]{4})$"));
    const QRegularExpressionMatch m = shape.match(orderNo);
    if (!m.hasMatch()) return orderNo;
    const qint64 last = modStamp::lastSeriesNumber(m_conn, m.captured(1));
    const qint64 sequence = m.captured(2).toLongLong() + std::max<qint64>(0, last);
    qint64& top = m_seriesTop[m.captured(1).toUpper()];
    top = std::max(top, sequence);
    if (last <= 0) return orderNo;
    if (sequence > kMaxOrderSequence)
        throw ImportError(ImportError::BadRow,
                          QStringLiteral("订单 %1 不能编入当前数据文件：%2的单据编号已用完(%3个)。")
                              .arg(orderNo, m.captured(1).chopped(1))
                              .arg(kMaxOrderSequence));
    const QString placed = m.captured(1) + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
    m_placedOrderNos.insert(orderNo.toUpper(), placed);
    return placed;
}

db::PreparedStatement& ImportSink::prepared(const QString& sql) {
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements.emplace(sql, std::make_unique<db::PreparedStatement>(m_conn, sql)).first;
    return *it->second;
}

const QSet<qint64>& ImportSink::codesOf(const QString& table) {
    const auto it = m_classCodes.constFind(table);
    if (it != m_classCodes.constEnd()) return *it;
    QSet<qint64> codes;
    const db::Recordset rs = m_conn.query(QStringLiteral("SELECT class_code FROM ") + requireClassTable(table));
    for (int r = 0; r < rs.rowCount(); ++r)
        codes.insert(rs.value(r, 0).toLongLong());
    return *m_classCodes.insert(table, codes);
}

qint64 ImportSink::nextImportant(const QString& table, qint64 parentCode) {
    const QString sql = QStringLiteral("SELECT MAX(important) FROM ") + requireClassTable(table);
    const QVariant max = parentCode > -2
                             ? m_conn.scalar(sql + QStringLiteral(" WHERE parent_class_code=?"), {parentCode})
                             : m_conn.scalar(sql);
    return max.isNull() ? 1 : max.toLongLong() + 1;
}

void ImportSink::mergeClassList(const QString& table, const QList<ClassRow>& oldRows) {
    const QString& name = requireClassTable(table);
    QList<ClassRow> rows;
    for (const ClassRow& row : oldRows)
        if (row.code >= kFirstUserId) rows << row;
    if (rows.isEmpty()) return;
    std::stable_sort(rows.begin(), rows.end(), [](const ClassRow& a, const ClassRow& b) {
        return a.important != b.important ? a.important < b.important : a.code < b.code;
    });
    qint64 position = nextImportant(name, -2);
    db::PreparedStatement& insert = prepared(QStringLiteral("INSERT INTO ") + name +
                                             QStringLiteral(" (class_code,class_name,important) VALUES (?,?,?)"));
    const QSet<qint64> current = codesOf(name);
    QSet<qint64> merged;
    for (const ClassRow& row : rows) {
        refuseDuplicateCode(name, row.code, placedCode(name, row.code), current, merged);
        insert.execute({placedCode(name, row.code), row.name, position++});
        ++m_counts.classRows;
    }
    m_classCodes.remove(name);
    forgetPlaced();
}

void ImportSink::mergeClassTree(const QString& table, const QList<ClassRow>& oldRows) {
    const QString& name = requireClassTable(table);
    QHash<qint64, qint64>& oldParent = m_oldParents[name];
    for (const ClassRow& row : oldRows)
        oldParent.insert(row.code, row.parent);

    QList<ClassRow> rows;
    QSet<qint64> imported;
    for (const ClassRow& row : oldRows)
        if (row.code >= kFirstUserId) {
            rows << row;
            imported.insert(row.code);
        }
    if (rows.isEmpty()) return;

    // A user class under a shipped class that the current catalogue no longer has goes to the
    // nearest ancestor that is there, so that it stays in the tree.
    const QSet<qint64> current = codesOf(name);
    for (ClassRow& row : rows) {
        qint64 parent = row.parent;
        int guard = 0;
        while (parent != 0 && !current.contains(placedCode(name, parent)) && !imported.contains(parent)) {
            if (!oldParent.contains(parent) || ++guard > oldParent.size()) {
                parent = 0;
                break;
            }
            parent = oldParent.value(parent);
        }
        row.parent = parent;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ClassRow& a, const ClassRow& b) {
        if (a.parent != b.parent) return a.parent < b.parent;
        return a.important != b.important ? a.important < b.important : a.code < b.code;
    });

    db::PreparedStatement& insert =
        prepared(QStringLiteral("INSERT INTO ") + name +
                 QStringLiteral(" (class_code,class_name,parent_class_code,class_level,has_children,important) "
                                "VALUES (?,?,?,?,?,?)"));
    qint64 parent = -2;
    qint64 position = 0;
    QSet<qint64> merged;
    for (const ClassRow& row : rows) {
        refuseDuplicateCode(name, row.code, placedCode(name, row.code), current, merged);
        if (row.parent != parent) {
            parent = row.parent;
            position = nextImportant(name, placedCode(name, parent));
        } else {
            ++position;
        }
        // Levels and child counts are recomputed from the rows when the import commits.
        insert.execute(
            {placedCode(name, row.code), row.name, placedCode(name, row.parent), row.level, row.hasChildren, position});
        ++m_counts.classRows;
    }
    m_classCodes.remove(name);
    forgetPlaced();
}

qint64 ImportSink::existingClass(const QString& table, qint64 code) {
    const QSet<qint64>& codes = codesOf(table);
    if (codes.contains(placedCode(table, code))) return placedCode(table, code);
    const QHash<qint64, qint64> oldParent = m_oldParents.value(table);
    qint64 c = code;
    int guard = 0;
    while (c != 0 && !codes.contains(placedCode(table, c)) && oldParent.contains(c) && ++guard <= oldParent.size())
        c = oldParent.value(c);
    if (c != 0 && codes.contains(placedCode(table, c))) return placedCode(table, c);
    // Nothing above it is there either: the first shipped class at the top.
    const QVariant top = m_conn.scalar(QStringLiteral("SELECT class_code FROM ") + requireClassTable(table) +
                                           QStringLiteral(" WHERE parent_class_code=0 AND class_code<? "
                                                          "ORDER BY important,class_code LIMIT 1"),
                                       {kFirstUserId});
    if (!top.isValid())
        throw ImportError(
            ImportError::BadRow,
            QStringLiteral("数据文件的 %1 中没有可用的类别，无法放置类别 %2 的记录。").arg(table).arg(code));
    return top.toLongLong();
}

qint64 ImportSink::existingReference(const QString& table, qint64 code) {
    if (codesOf(table).contains(placedCode(table, code))) return placedCode(table, code);
    const QVariant first = m_conn.scalar(QStringLiteral("SELECT class_code FROM ") + requireClassTable(table) +
                                         QStringLiteral(" ORDER BY important,class_code LIMIT 1"));
    return first.isValid() ? first.toLongLong() : placedCode(table, code);
}

qint64 ImportSink::placed(Reference table, qint64 code) {
    QHash<qint64, qint64>& placedCodes = m_placed[size_t(table)];
    const auto it = placedCodes.constFind(code);
    if (it != placedCodes.constEnd()) return *it;
    qint64 at = code;
    switch (table) {
    case StampClass:
        at = existingClass(QStringLiteral("tStampClass"), code);
        break;
    case ContactClass:
        at = existingClass(QStringLiteral("tContactClass"), code);
        break;
    case UnitClass:
        at = existingReference(QStringLiteral("tUnitClass"), code);
        break;
    case TypeClass:
        at = existingReference(QStringLiteral("tTypeClass"), code);
        break;
    case MoneyClass:
        at = existingReference(QStringLiteral("tMoneyClass"), code);
        break;
    case ReferenceCount:
        break;
    }
    placedCodes.insert(code, at);
    return at;
}

void ImportSink::forgetPlaced() {
    for (QHash<qint64, qint64>& placedCodes : m_placed)
        placedCodes.clear();
}

void ImportSink::addUser(const UserRow& user) {
    if (m_userIds.isEmpty()) {
        const db::Recordset rs = m_conn.query(QStringLiteral("SELECT user_id FROM tUser"));
        for (int r = 0; r < rs.rowCount(); ++r)
            m_userIds.insert(rs.text(r, 0).toUpper());
    }
    if (user.id.trimmed().isEmpty())
        throw ImportError(ImportError::BadRow, QStringLiteral("旧版数据文件中有一个没有用户名的用户。"));
    if (m_userIds.contains(user.id.toUpper()))
        throw ImportError(ImportError::BadRow, QStringLiteral("用户 %1 已存在于当前数据文件中。").arg(user.id));
    m_userIds.insert(user.id.toUpper());
    if (!m_hasher) m_hasher = std::make_unique<PasswordHasher>();
    m_users.append({user, m_hasher->add(user.password)});
    ++m_counts.users;
}

void ImportSink::updateDefaultUser(const UserRow& older) {
    PendingUser pending{older, -1};
    if (!older.password.isEmpty()) {
        if (!m_hasher) m_hasher = std::make_unique<PasswordHasher>();
        pending.hash = m_hasher->add(older.password);
    }
    m_defaultUser = pending;
}

void ImportSink::writeUsers() {
    for (const PendingUser& u : m_users)
        prepared(QStringLiteral("INSERT INTO tUser (user_id,user_pwd,is_show,login_time,owner) VALUES (?,?,?,?,?)"))
            .execute({u.row.id, m_hasher->take(u.hash), u.row.show ? 1 : 0, u.row.loginTime, QStringLiteral("U")});
    if (!m_defaultUser) return;
    const UserRow& older = m_defaultUser->row;
    if (m_defaultUser->hash < 0)
        prepared(QStringLiteral("UPDATE tUser SET is_show=?,login_time=? WHERE user_id=?"))
            .execute({older.show ? 1 : 0, older.loginTime, domain::kDefaultUserId});
    else
        prepared(QStringLiteral("UPDATE tUser SET user_pwd=?,is_show=?,login_time=? WHERE user_id=?"))
            .execute(
                {m_hasher->take(m_defaultUser->hash), older.show ? 1 : 0, older.loginTime, domain::kDefaultUserId});
}

void ImportSink::addContact(const ContactRow& c) {
    static const QString sql = QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,") +
                               contactTextColumns().join(QLatin1Char(',')) + QLatin1Char(',') + kAuditColumns +
                               QStringLiteral(",pic,pic_ext) VALUES (") +
                               placeholders(2 + contactTextColumns().size() + 6 + 2) + QLatin1Char(')');
    if (c.texts.size() != contactTextColumns().size())
        throw ImportError(ImportError::BadRow, QStringLiteral("联系人 %1 的字段数不对。").arg(c.id));
    const qint64 id = placedId(Contacts, c.id);
    m_values.clear();
    m_values << id << placed(ContactClass, c.classCode);
    for (const QString& t : c.texts)
        m_values << text(t);
    appendAudit(m_values, c.audit);
    appendPicture(m_values, c.pic, c.picExt);
    prepared(sql).execute(m_values);
    m_contactIds.insert(id);
    ++m_counts.contacts;
}

namespace {
const QString kStampInsert =
    QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,publish_date,unit_code,"
                   "type_code,value_money_code,price_ori,count_new,count_cancel,count_new_init,count_cancel_init,"
                   "remark,memo,has_scattered,") +
    kAuditColumns + QStringLiteral(",pic,pic_ext) VALUES (") + placeholders(24) + QLatin1Char(')');

} // namespace

void ImportSink::insertStamp(const StampRow& s) {
    requireMoney(s.priceOri, [&] { return stampNamed(s.code, s.name) + QStringLiteral("的面值"); });
    const qint64 id = placedId(Stamps, s.id);
    m_values.clear();
    m_values << id << placed(StampClass, s.classCode) << text(s.code) << text(s.name) << text(s.publishDate)
             << placed(UnitClass, s.unitCode) << placed(TypeClass, s.typeCode) << placed(MoneyClass, s.moneyCode)
             << s.priceOri << s.countNew << s.countCancel << s.countNewInit << s.countCancelInit << text(s.remark)
             << text(s.memo) << s.hasScattered;
    appendAudit(m_values, s.audit);
    appendPicture(m_values, s.pic, s.picExt);
    prepared(kStampInsert).execute(m_values);
    m_stampIds.insert(id);
}

void ImportSink::addStamp(const StampRow& s) {
    insertStamp(s);
    ++m_counts.stamps;
}

bool ImportSink::keepCatalogueStamp(const StampRow& s) {
    if (m_stampIds.contains(placedId(Stamps, s.id))) return false;
    insertStamp(s);
    m_createdStamps.insert(s.id);
    m_createdList.push_back(s.id);
    ++m_counts.catalogueStampsAdded;
    return true;
}

void ImportSink::setHoldings(const Holdings& older) {
    Holdings h = older;
    h.stampId = placedId(Stamps, older.stampId);
    if (!m_copies) m_copies = std::make_unique<holdings::CopyWriter>(m_conn);
    if (!m_copies->write(h))
        throw ImportError(ImportError::BadRow,
                          QStringLiteral("数据文件中没有邮票 %1，无法写入其持有数。").arg(older.stampId));
    ++(h.stampId < kFirstUserId ? m_counts.holdings : m_counts.userHoldings);
}

void ImportSink::addQuotationSet(const QuotationSet& set) {
    prepared(
        QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date,remark,active_status) VALUES (?,?,?,0)"))
        .execute({placedId(Sets, set.id), set.date, text(set.remark)});
    m_quotationIds.insert(placedId(Sets, set.id));
    ++m_counts.quotationSets;
}

void ImportSink::noteCurrentSet(qint64 quotationId) {
    m_oldCurrentSet = placedId(Sets, quotationId);
}

void ImportSink::setPrice(const Price& older) {
    Price p = older;
    p.stampId = placedId(Stamps, older.stampId);
    p.quotationId = placedId(Sets, older.quotationId);
    if (!m_stampIds.contains(p.stampId) || !m_quotationIds.contains(p.quotationId)) {
        ++m_counts.pricesSkipped;
        return;
    }
    // The stamp and the set are in the data file by now: named by the code, name and date the
    // older file gave them.
    const auto where = [&](const char* caption) {
        return [this, &p, caption] {
            const db::Recordset stamp =
                m_conn.query(QStringLiteral("SELECT stamp_code,stamp_name FROM tStamp WHERE stamp_id=?"), {p.stampId});
            const QString date =
                m_conn
                    .scalar(QStringLiteral("SELECT quotation_date FROM tQuotation WHERE quotation_id=?"),
                            {p.quotationId})
                    .toString();
            return stampNamed(stamp.rowCount() ? stamp.text(0, 0) : QString(),
                              stamp.rowCount() ? stamp.text(0, 1) : QString()) +
                   QStringLiteral("在 %1 行情中的").arg(date) + QString::fromUtf8(caption);
        };
    };
    requireMoney(p.mint, where("新票行情"));
    requireMoney(p.used, where("盖销行情"));
    if (p.stampId < kFirstUserId && p.quotationId < kFirstUserId && !m_createdStamps.contains(p.stampId)) {
        m_counts.prices += prepared(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=?,"
                                                   "price_market_cancel_ori=? WHERE stamp_id=? AND quotation_id=?"))
                               .execute({p.mint, p.used, p.stampId, p.quotationId});
        return;
    }
    prepared(QStringLiteral("INSERT INTO tStampQuotation (stamp_id,quotation_id,price_market_new_ori,"
                            "price_market_cancel_ori) VALUES (?,?,?,?)"))
        .execute({p.stampId, p.quotationId, p.mint, p.used});
    ++m_counts.prices;
}

void ImportSink::setPrices(std::vector<Price> prices) {
    const auto byKey = [](const Price& a, const Price& b) {
        return a.stampId != b.stampId ? a.stampId < b.stampId : a.quotationId < b.quotationId;
    };
    if (!std::is_sorted(prices.begin(), prices.end(), byKey)) std::stable_sort(prices.begin(), prices.end(), byKey);
    for (const Price& p : prices)
        setPrice(p);
}

void ImportSink::addOrder(const Order& o) {
    const std::optional<qint64> contactId =
        o.contactId ? std::optional<qint64>(placedId(Contacts, *o.contactId)) : std::nullopt;
    if (contactId && !m_contactIds.contains(*contactId))
        throw ImportError(
            ImportError::BadRow,
            QStringLiteral("订单 %1 的联系人 %2 在旧版数据文件中不存在。").arg(o.orderNo).arg(*o.contactId));
    requireMoney(o.total, [&] { return QStringLiteral("订单 %1 的金额").arg(o.orderNo); });
    requireMoney(o.act, [&] { return QStringLiteral("订单 %1 的实际金额").arg(o.orderNo); });
    static const QString sql = QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                              "price_total,price_act,status,remark,") +
                               kAuditColumns + QStringLiteral(") VALUES (") + placeholders(14) + QLatin1Char(')');
    const QString orderNo = placedOrderNo(o.orderNo);
    m_values.clear();
    m_values << o.classCode << (contactId ? QVariant(*contactId) : QVariant()) << orderNo << text(o.orderDate)
             << o.total << o.act << o.status << text(o.remark);
    appendAudit(m_values, o.audit);
    prepared(sql).execute(m_values);
    m_orderNos.insert(o.orderNo.toUpper());
    ++m_counts.orders;
}

void ImportSink::addOrderLine(const OrderLine& l) {
    // A line without its own id or its order's number was never written so: the page it was read
    // from is damaged, and saying that helps more than naming an order that never existed.
    if (l.id == 0 || l.orderNo.trimmed().isEmpty())
        throw ImportError(ImportError::BadRow,
                          QStringLiteral("旧版数据文件已损坏：读出的订单明细没有编号或所属订单。"));
    if (!m_orderNos.contains(l.orderNo.toUpper()))
        throw ImportError(
            ImportError::BadRow,
            QStringLiteral("订单明细 %1 所属的订单 %2 在旧版数据文件中不存在。").arg(l.id).arg(l.orderNo));
    const qint64 stampId = placedId(Stamps, l.stampId);
    if (!m_stampIds.contains(stampId))
        throw ImportError(ImportError::BadRow,
                          QStringLiteral("订单明细 %1 的邮票 %2 在旧版数据文件中不存在。").arg(l.id).arg(l.stampId));
    const auto where = [&](const char* caption) {
        return [&l, caption] {
            return QStringLiteral("订单 %1 中").arg(l.orderNo) + stampNamed(l.stampCode, l.stampName) +
                   QStringLiteral("的") + QString::fromUtf8(caption);
        };
    };
    requireMoney(l.priceNew, where("新票单价"));
    requireMoney(l.priceCancel, where("盖销单价"));
    requireMoney(l.total, where("金额小计"));
    static const QString sql =
        QStringLiteral("INSERT INTO tOrderWare (id,order_no,stamp_id,stamp_code,stamp_name,unit_name,count_new,"
                       "price_new,count_cancel,price_cancel,price_total,remark) VALUES (") +
        placeholders(12) + QLatin1Char(')');
    prepared(sql).execute({l.id + m_lineShift, m_placedOrderNos.value(l.orderNo.toUpper(), l.orderNo), stampId,
                           text(l.stampCode), text(l.stampName), text(l.unitName), l.countNew, l.priceNew,
                           l.countCancel, l.priceCancel, l.total, text(l.remark)});
    ++m_counts.orderLines;
}

void ImportSink::addThemeLink(qint64 olderStampId, qint64 themeId) {
    const qint64 stampId = placedId(Stamps, olderStampId);
    if (!m_stampIds.contains(stampId))
        throw ImportError(ImportError::BadRow,
                          QStringLiteral("主题关联中的邮票 %1 在旧版数据文件中不存在。").arg(olderStampId));
    // The theme has no relation to hold it: a link to a theme the file lacks would dangle.
    themeId = placedCode(QStringLiteral("tTheme"), themeId);
    if (!codesOf(QStringLiteral("tTheme")).contains(themeId)) {
        ++m_counts.themeLinksSkipped;
        return;
    }
    // The reset keeps the shipped links, which a newer file holds as well.
    m_counts.themeLinks +=
        prepared(QStringLiteral("INSERT INTO tStampTheme (stamp_id,theme_id) SELECT ?1,?2 WHERE NOT EXISTS "
                                "(SELECT 1 FROM tStampTheme WHERE stamp_id=?1 AND theme_id=?2)"))
            .execute({stampId, themeId});
}

void ImportSink::markNumbersGiven() {
    // The marks stand above every number the import wrote, so that none comes back for another row
    // once its row is deleted. Order lines need none: the engine's sequence follows the ids written.
    for (const QString& table : classTables())
        modStamp::markRowsGiven(m_conn, table, QStringLiteral("class_code"));
    modStamp::markRowsGiven(m_conn, QStringLiteral("tStamp"), QStringLiteral("stamp_id"));
    modStamp::markRowsGiven(m_conn, QStringLiteral("tContact"), QStringLiteral("contact_id"));
    modStamp::markRowsGiven(m_conn, QStringLiteral("tQuotation"), QStringLiteral("quotation_id"));
    for (auto it = m_seriesTop.cbegin(); it != m_seriesTop.cend(); ++it)
        modStamp::markSeriesGiven(m_conn, it.key(), it.value());
}

void ImportSink::settleCurrentSet() {
    // Every stamp list reads the current set: exactly one must be current.
    QVariant chosen;
    if (m_oldCurrentSet && m_quotationIds.contains(*m_oldCurrentSet)) chosen = *m_oldCurrentSet;
    if (!chosen.isValid())
        chosen = m_conn.scalar(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1 "
                                              "ORDER BY quotation_id LIMIT 1"));
    if (!chosen.isValid())
        chosen = m_conn.scalar(QStringLiteral("SELECT quotation_id FROM tQuotation ORDER BY quotation_date DESC,"
                                              "quotation_id DESC LIMIT 1"));
    if (chosen.isValid() && !chosen.isNull()) {
        // Cleared first: the data file allows only one current set at any moment.
        m_conn.execute(
            QStringLiteral("UPDATE tQuotation SET active_status=0 WHERE active_status=1 AND quotation_id<>?"),
            {chosen});
        m_conn.execute(QStringLiteral("UPDATE tQuotation SET active_status=1 WHERE quotation_id=?"), {chosen});
        // The summary names only the stamps the older file brought (its own and the catalogue
        // stamps it added): the shipped catalogue's, which it did not price, are no stamp of the
        // user's to tell of.
        const QString unpriced = QStringLiteral(
            "FROM tStamp s WHERE NOT EXISTS (SELECT 1 FROM tStampQuotation q WHERE q.stamp_id=s.stamp_id AND "
            "q.quotation_id=?1)");
        m_counts.zeroPricesBrought =
            m_conn
                .scalar(QStringLiteral("SELECT count(1) ") + unpriced + QStringLiteral(" AND s.stamp_id>=?2"),
                        {chosen, kFirstUserId})
                .toInt();
        const db::Recordset catalogue =
            m_conn.query(QStringLiteral("SELECT s.stamp_id ") + unpriced + QStringLiteral(" AND s.stamp_id<?2"),
                         {chosen, kFirstUserId});
        for (int r = 0; r < catalogue.rowCount(); ++r)
            if (!m_shippedStamps.contains(catalogue.value(r, 0).toLongLong())) ++m_counts.zeroPricesBrought;
        // A stamp is listed only with a price row in the current set: imported stamps, created
        // catalogue stamps and shipped ones the older file priced in other sets get one at 0/0,
        // as a new set without prices gives every stamp.
        m_counts.zeroPrices = m_conn.execute(
            QStringLiteral("INSERT INTO tStampQuotation (stamp_id,quotation_id,price_market_new_ori,"
                           "price_market_cancel_ori) SELECT s.stamp_id,?1,0,0 FROM tStamp s WHERE NOT EXISTS "
                           "(SELECT 1 FROM tStampQuotation q WHERE q.stamp_id=s.stamp_id AND q.quotation_id=?1) "
                           "ORDER BY s.stamp_id"),
            {chosen});
    }
}

void ImportSink::commit(const std::function<void()>& tick) {
    const auto between = [&] {
        if (tick) tick();
    };
    writeUsers();
    between();
    modCommonDB::noteImportedCatalogueStamps(m_conn, m_createdList);
    for (const QString& table : classTables()) {
        between();
        modCommonDB::repairClassTree(m_conn, table);
    }
    between();
    markNumbersGiven();
    between();
    settleCurrentSet();
    m_statements.clear();
    between();
    m_tx->commit();
    between();
    // The data changed in bulk; the planner's figures follow it (outside the transaction, so a
    // failure here cannot undo the import), in short steps so the caller stays told.
    try {
        db::QueryStatisticsSteps statistics(m_conn, true);
        while (statistics.step())
            between();
    } catch (const std::exception& e) {
        // A file replaced meanwhile took the import with it: what was committed went into the
        // file that no longer bears the name, and the import failed.
        if (modCommon::isDataFileReplaced(e)) throw;
        // Old figures only make some lists slower until the next login refreshes them.
        modCommon::logError(QStringLiteral("ImportSink.commit()"), e);
        m_statisticsNote = QStringLiteral("（查询统计未能更新，下次登录时会自动更新）");
    }
}

ImportOutcome guardedImport(db::Connection& current, const QString& versionText, const QStringList& steps,
                            const ImportListener& listener,
                            const std::function<QString(ImportProgress& progress)>& body) {
    static const QString ctx = QStringLiteral("upgrade.guardedImport()");
    const QString failed = QStringLiteral("%1 版数据文件导入失败，当前数据未作任何改动。").arg(versionText);
    const QString cancelled = QStringLiteral("导入已取消，当前数据未作任何改动。");
    if (!current.isOpen()) return {false, false, failed + QStringLiteral("数据文件没有打开。")};
    if (current.inTransaction()) return {false, false, failed + QStringLiteral("数据文件正在进行另一项修改。")};
    // A file another connection holds for its write is waited for as the windows wait for it (a
    // connection that waits already, a job's that stops waiting on 取消 above all, keeps its wait).
    if (!current.waitsWhenBusy()) current.setBusyTimeout(modCommonDB::kSharedBusyWaitMs);
    ImportProgress progress(listener, steps);
    try {
        progress.begin(steps.value(0));
        const QString summary = body(progress);
        // Replaced after the last write: what was imported went with the file that lost its name.
        if (current.fileReplaced()) throw db::DbError(8, modCommon::kDataFileReplacedSysText);
        progress.finish();
        return {true, false, QStringLiteral("已导入 %1 版数据文件：").arg(versionText) + summary};
    } catch (const ImportCancelled&) {
        return {false, true, cancelled};
    } catch (const std::exception& e) {
        if (progress.stopWanted()) return {false, true, cancelled};
        // The import writes into the data file and its journal beside it: that folder's disk is
        // the one to free.
        if (modCommon::isDiskFull(e))
            return {
                false, false,
                failed + progress.current() +
                    QStringLiteral("时磁盘空间不足：数据文件所在的文件夹（%1）没有足够的空间。请删除该磁盘上不需要的"
                                   "文件，腾出空间后再导入。")
                        .arg(QDir::toNativeSeparators(QFileInfo(current.path()).absolutePath()))};
        // The engine's and the system's words go to the log; the user reads the program's.
        if (!dynamic_cast<const ImportError*>(&e)) modCommon::logError(ctx, e);
        if (modCommon::isDataFileReplaced(e))
            return {false, false,
                    QStringLiteral("%1 版数据文件导入失败：").arg(versionText) + progress.current() +
                        QStringLiteral("时，") + modCommon::failureAdvice(e)};
        return {false, false, failed + progress.current() + QStringLiteral("时出错：") + modCommon::failureSaid(e)};
    }
}

QString ImportSink::summary() const {
    const ImportCounts& c = m_counts;
    QString s = QStringLiteral("用户 %1、类别 %2、联系人 %3、邮票 %4、目录邮票持有记录 %5、行情 %6、价格 %7、订单 "
                               "%8、订单明细 %9、主题关联 %10")
                    .arg(c.users)
                    .arg(c.classRows)
                    .arg(c.contacts)
                    .arg(c.stamps)
                    .arg(c.holdings)
                    .arg(c.quotationSets)
                    .arg(c.prices)
                    .arg(c.orders)
                    .arg(c.orderLines)
                    .arg(c.themeLinks);
    if (c.userHoldings > 0) s += QStringLiteral("；用户邮票持有记录 %1").arg(c.userHoldings);
    if (c.catalogueStampsAdded > 0)
        s += QStringLiteral("；补入当前目录没有的目录邮票 %1 枚").arg(c.catalogueStampsAdded);
    if (c.zeroPricesBrought > 0)
        s += QStringLiteral("；%1 枚邮票在当前行情中没有价格，已记为 0").arg(c.zeroPricesBrought);
    if (c.pricesSkipped > 0)
        s += QStringLiteral("；%1 条价格所属的邮票或行情在数据文件中不存在，未导入").arg(c.pricesSkipped);
    if (c.themeLinksSkipped > 0)
        s += QStringLiteral("；%1 条主题关联所属的主题在数据文件中不存在，未导入").arg(c.themeLinksSkipped);
    return s + m_statisticsNote;
}

} // namespace upgrade
