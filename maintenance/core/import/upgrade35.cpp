#include "maintenance/core/import/upgrade35.h"

#include "app/core/apperror.h"
#include "app/core/domainfacts.h"
#include "app/core/errortail.h"
#include "app/core/moneyrange.h"
#include "app/db/connection.h"
#include "app/db/datareset.h"
#include "app/db/ids.h"
#include "maintenance/core/import/codemap35.h"
#include "maintenance/core/import/importsink.h"
#include "maintenance/core/import/oldrows.h"
#include "maintenance/core/oldfile/oldfile.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>

namespace upgrade {

namespace {

// The 3.5 file keeps trades as history records, not orders, under codes of its own: a record's
// action (bought, sold) and its status (saved). They are not the current order classes and
// statuses: bought shares 1010 with the purchase class, but sold is 1020, not the sale class.
const QString kAction35Bought = QStringLiteral("1010");
const QString kAction35Sold = QStringLiteral("1020");
const QString kStatus35Saved = QStringLiteral("2010");
// The 3.5 quotation ids of the two sets the current catalogue ships as sets 1 and 2; the other
// sets of a 3.5 file have no counterpart. Set 2 also gives the rebuilt lines their unit names, as
// the 3.5 program's own stamp view took them from it.
const QString kSet1Id35 = QStringLiteral("0501");
const QString kSet2Id35 = QStringLiteral("0502");
// The walk-in customer the rebuilt orders are booked to.
constexpr qint64 kWalkInContact = 2;

// A failure found while checking the older file: nothing has been changed yet.
ImportError refused(const QString& text) {
    return ImportError(ImportError::BadRow, text);
}

// Refuses an amount the data file may not hold; where is asked for only then (rows are many).
template <typename Where> void requireMoney(double amount, const Where& where) {
    if (!modCommon::isMoneyInRange(amount)) refuseAmount(where(), amount);
}

// Codes and ids: some 3.5 files keep them in number columns.
QString codeOf(const QVariant& v) {
    return valueText(v).trimmed();
}

// Counts are 16-bit in the current file; NULL counts as 0.
qint64 countOf(const QVariant& v, const QString& what) {
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || d != qint64(d) || d < -32768 || d > 32767)
        throw refused(QStringLiteral("3.5版本数据库中%1的数量“%2”不是有效的数量。").arg(what, valueText(v)));
    return qint64(d);
}

// A record's date as the 3.5 program let it be typed: year, month and day with "-", "/" or "."
// between them, month and day with or without their leading zero, perhaps followed by a time of
// day. Only a day the calendar has is a date; it is written yyyy-mm-dd.
std::optional<QString> realDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]\d{1,2}:\d{2}(?::\d{2})?)?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return std::nullopt;
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

double priceOf(const QVariant& v) {
    return v.isValid() ? v.toDouble() : 0.0;
}

// --- What is read of the older file --------------------------------------------------------------

struct ClassRow35 {
    QString code;
    QString name;
    QString parent;
    qint64 level = 1;
};

struct Stamp35 {
    QString oldId;
    QString classCode, unitCode, typeCode, moneyCode;
    QString stampCode, stampName, publishDate, remark, memo;
    double priceOri = 0;
    QString created, updated;
    QByteArray pic;
    QString picExt;
};

struct Price35 {
    QString stampId;
    QString quotationId;
    QVariant priceNew, priceCancel;
};

struct User35 {
    QString id;
    QString password;
    bool shown = false;
    QString loginTime;
};

struct History35 {
    QString stampId;
    QString stampCode, stampName;
    QVariant countNew, priceNew, countCancel, priceCancel;
    QString remark;
    QString actDate, actionType, status;
};

struct File35 {
    QList<Stamp35> stamps;
    QList<Price35> prices;
    QMap<QString, QList<ClassRow35>> userClasses; // per table, in the order the file keeps them
    QList<User35> users;
    std::optional<User35> defaultUser;
    QList<History35> records;               // tStampHistory: the dates the orders are rebuilt for
    QList<History35> history;               // vStampHistory: the lines of those orders
    QHash<QString, QString> unitNameInSet2; // old stamp id -> unit name
};

// Texts the 3.5 file compared without regard to case, as Jet does.
bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ownedByUser(const OldRows& r) {
    return sameText(codeOf(r.value(QStringLiteral("owner"))), QStringLiteral("U"));
}

const QStringList kFlatTables = {QStringLiteral("tUnitClass"), QStringLiteral("tMoneyClass"),
                                 QStringLiteral("tTypeClass")};
const QString kTreeTable = QStringLiteral("tStampClass");

const QStringList kStampColumns = {QStringLiteral("stamp_id"),
                                   QStringLiteral("stamp_class_code"),
                                   QStringLiteral("unit_code"),
                                   QStringLiteral("type_code"),
                                   QStringLiteral("value_money_code"),
                                   QStringLiteral("stamp_code"),
                                   QStringLiteral("stamp_name"),
                                   QStringLiteral("publish_date"),
                                   QStringLiteral("price_ori"),
                                   QStringLiteral("remark"),
                                   QStringLiteral("memo"),
                                   QStringLiteral("publish_time"),
                                   QStringLiteral("update_time"),
                                   QStringLiteral("pic"),
                                   QStringLiteral("pic_ext")};
const QStringList kHistoryColumns = {
    QStringLiteral("stamp_id"),     QStringLiteral("count_new"),        QStringLiteral("price_new"),
    QStringLiteral("count_cancel"), QStringLiteral("price_cancel"),     QStringLiteral("remark"),
    QStringLiteral("act_date"),     QStringLiteral("action_type_code"), QStringLiteral("record_status_code")};

const QStringList kPriceColumns = {QStringLiteral("stamp_id"), QStringLiteral("quotation_id"),
                                   QStringLiteral("price_market_new_ori"), QStringLiteral("price_market_cancel_ori")};
const QStringList kUserColumns = {QStringLiteral("user_id"), QStringLiteral("user_pwd"), QStringLiteral("is_show"),
                                  QStringLiteral("login_time"), QStringLiteral("owner")};

QStringList classColumns35(bool tree) {
    QStringList columns{QStringLiteral("class_code"), QStringLiteral("class_name"), QStringLiteral("owner")};
    if (tree) columns << QStringLiteral("parent_class_code") << QStringLiteral("class_level");
    return columns;
}

// The base tables a 3.5 file must hold; only the quotation sets are read of tQuotation, but
// requiring it keeps a file of another layout from passing as a 3.5 file.
QList<TableLayout> layout35() {
    QList<TableLayout> layout{{QStringLiteral("tStamp"), kStampColumns}};
    for (const QString& table : kFlatTables)
        layout << TableLayout{table, classColumns35(false)};
    layout << TableLayout{kTreeTable, classColumns35(true)}
           << TableLayout{QStringLiteral("tQuotation"), {QStringLiteral("quotation_id")}}
           << TableLayout{QStringLiteral("tStampQuotation"), kPriceColumns}
           << TableLayout{QStringLiteral("tStampUser"), kUserColumns}
           << TableLayout{QStringLiteral("tStampHistory"), kHistoryColumns};
    return layout;
}

void walk(oldfile::OldFile& file, const QString& table, const QStringList& columns, ImportProgress& progress,
          const std::function<void(const OldRows&)>& row) {
    OldRows rows(file, table, columns);
    while (rows.next()) {
        progress.row();
        row(rows);
    }
}

History35 historyRow(const OldRows& r) {
    History35 h;
    h.stampId = codeOf(r.value(QStringLiteral("stamp_id")));
    h.countNew = r.value(QStringLiteral("count_new"));
    h.priceNew = r.value(QStringLiteral("price_new"));
    h.countCancel = r.value(QStringLiteral("count_cancel"));
    h.priceCancel = r.value(QStringLiteral("price_cancel"));
    h.remark = r.text(QStringLiteral("remark"));
    h.actDate = r.dateText(QStringLiteral("act_date")).trimmed();
    h.actionType = codeOf(r.value(QStringLiteral("action_type_code")));
    h.status = codeOf(r.value(QStringLiteral("record_status_code")));
    return h;
}

// The stamps in the file's order.
void readStamps(oldfile::OldFile& file, ImportProgress& progress, File35& f) {
    walk(file, QStringLiteral("tStamp"), kStampColumns, progress, [&](const OldRows& r) {
        Stamp35 s;
        s.oldId = codeOf(r.value(QStringLiteral("stamp_id")));
        s.classCode = codeOf(r.value(QStringLiteral("stamp_class_code")));
        s.unitCode = codeOf(r.value(QStringLiteral("unit_code")));
        s.typeCode = codeOf(r.value(QStringLiteral("type_code")));
        s.moneyCode = codeOf(r.value(QStringLiteral("value_money_code")));
        s.stampCode = r.text(QStringLiteral("stamp_code"));
        s.stampName = r.text(QStringLiteral("stamp_name"));
        s.publishDate = r.dateText(QStringLiteral("publish_date"));
        s.priceOri = r.real(QStringLiteral("price_ori"));
        s.remark = r.text(QStringLiteral("remark"));
        s.memo = r.text(QStringLiteral("memo"));
        s.created = r.text(QStringLiteral("publish_time"));
        s.updated = r.text(QStringLiteral("update_time"));
        s.picExt = r.text(QStringLiteral("pic_ext")).trimmed();
        s.pic = r.bytes(QStringLiteral("pic"));
        f.stamps << s;
    });
}

// The class rows a user added, per table; answers every unit's name by its code, shipped or not,
// for the lines' unit names when the file lacks its stamp view.
QHash<QString, QString> readClassRows(oldfile::OldFile& file, ImportProgress& progress, File35& f) {
    QHash<QString, QString> unitNames;
    for (const QString& table : kFlatTables + QStringList{kTreeTable}) {
        const bool tree = table == kTreeTable;
        // A user row whose code the table holds twice could not be told from the other by the
        // stamps naming it: refused in the words the other versions' imports use.
        QSet<QString> codes, userCodes;
        walk(file, table, classColumns35(tree), progress, [&](const OldRows& r) {
            const QString code = codeOf(r.value(QStringLiteral("class_code")));
            const QString name = r.text(QStringLiteral("class_name"));
            if (table == QLatin1String("tUnitClass")) unitNames.insert(code, name);
            const bool user = ownedByUser(r);
            if (codes.contains(code) && (user || userCodes.contains(code)))
                throw refused(QStringLiteral("旧版数据文件的 %1 中类别代码 %2 重复，无法导入。").arg(table, code));
            codes.insert(code);
            if (!user) return;
            userCodes.insert(code);
            ClassRow35 c{code, name, QString(), 1};
            if (tree) {
                c.parent = codeOf(r.value(QStringLiteral("parent_class_code")));
                c.level = r.number(QStringLiteral("class_level"));
            }
            f.userClasses[table] << c;
        });
    }
    return unitNames;
}

// The market prices of every set; answers the stamps set 2 prices, for the lines' unit names when
// the file lacks its stamp view.
QSet<QString> readPrices(oldfile::OldFile& file, ImportProgress& progress, File35& f) {
    QSet<QString> pricedInSet2;
    walk(file, QStringLiteral("tStampQuotation"), kPriceColumns, progress, [&](const OldRows& r) {
        Price35 p{codeOf(r.value(QStringLiteral("stamp_id"))), codeOf(r.value(QStringLiteral("quotation_id"))),
                  r.value(QStringLiteral("price_market_new_ori")), r.value(QStringLiteral("price_market_cancel_ori"))};
        if (p.quotationId == kSet2Id35) pricedInSet2.insert(p.stampId);
        f.prices << p;
    });
    return pricedInSet2;
}

// The users a user added, and the default user, whatever owner it has.
void readUsers(oldfile::OldFile& file, ImportProgress& progress, File35& f) {
    walk(file, QStringLiteral("tStampUser"), kUserColumns, progress, [&](const OldRows& r) {
        const User35 u{r.text(QStringLiteral("user_id")), r.text(QStringLiteral("user_pwd")),
                       r.flag(QStringLiteral("is_show")) != 0, r.text(QStringLiteral("login_time"))};
        // The default user is updated in place, whatever owner it has and however it is written.
        if (sameText(u.id, domain::kDefaultUserId)) {
            if (!f.defaultUser) f.defaultUser = u;
        } else if (ownedByUser(r)) {
            f.users << u;
        }
    });
}

// The history records, then the lines of the orders rebuilt from them: the file's own view where
// it has one, else the records joined with the stamps as that view joins them.
void readHistory(oldfile::OldFile& file, ImportProgress& progress, bool hasView, File35& f) {
    walk(file, QStringLiteral("tStampHistory"), kHistoryColumns, progress,
         [&](const OldRows& r) { f.records << historyRow(r); });
    if (hasView) {
        walk(file, QStringLiteral("vStampHistory"),
             kHistoryColumns + QStringList{QStringLiteral("stamp_code"), QStringLiteral("stamp_name")}, progress,
             [&](const OldRows& r) {
                 History35 h = historyRow(r);
                 h.stampCode = r.text(QStringLiteral("stamp_code"));
                 h.stampName = r.text(QStringLiteral("stamp_name"));
                 f.history << h;
             });
        return;
    }
    QHash<QString, int> stampIndex; // the last stamp of an id, as the join would meet it
    for (int i = 0; i < f.stamps.size(); ++i)
        stampIndex.insert(f.stamps[i].oldId, i);
    for (History35 h : f.records) {
        const auto it = stampIndex.constFind(h.stampId);
        if (it == stampIndex.constEnd()) continue; // the view joins the stamp table
        h.stampCode = f.stamps[*it].stampCode;
        h.stampName = f.stamps[*it].stampName;
        f.history << h;
    }
}

// The unit name each stamp priced in set 2 gives the rebuilt lines: the file's stamp view where
// it has one, else the unit rows, as that view joins them.
void readUnitNamesInSet2(oldfile::OldFile& file, ImportProgress& progress, bool hasView,
                         const QHash<QString, QString>& unitNames, const QSet<QString>& pricedInSet2, File35& f) {
    if (hasView) {
        walk(file, QStringLiteral("vStamp"),
             {QStringLiteral("stamp_id"), QStringLiteral("quotation_id"), QStringLiteral("unit_name")}, progress,
             [&](const OldRows& r) {
                 const QString id = codeOf(r.value(QStringLiteral("stamp_id")));
                 if (codeOf(r.value(QStringLiteral("quotation_id"))) == kSet2Id35 && !f.unitNameInSet2.contains(id))
                     f.unitNameInSet2.insert(id, r.text(QStringLiteral("unit_name")));
             });
        return;
    }
    for (const Stamp35& s : f.stamps)
        if (pricedInSet2.contains(s.oldId)) f.unitNameInSet2.insert(s.oldId, unitNames.value(s.unitCode));
}

// Everything the import takes of the older file, read table by table in one fixed order (a
// refusal names the first bad row met) before the current file is touched.
File35 readFile(oldfile::OldFile& file, ImportProgress& progress) {
    checkLayout(file, layout35(), QStringLiteral("3.5"));
    QSet<QString> tables;
    for (const QString& t : file.tables())
        tables.insert(t.toLower());
    const auto has = [&](const QString& table) { return tables.contains(table.toLower()); };
    File35 f;
    readStamps(file, progress, f);
    const QHash<QString, QString> unitNames = readClassRows(file, progress, f);
    const QSet<QString> pricedInSet2 = readPrices(file, progress, f);
    readUsers(file, progress, f);
    readHistory(file, progress, has(QStringLiteral("vStampHistory")), f);
    readUnitNamesInSet2(file, progress, has(QStringLiteral("vStamp")), unitNames, pricedInSet2, f);
    return f;
}

// --- What is written to the current file, all of it checked before the first change -------------

struct Line35 {
    qint64 stampId = 0;
    const History35* row = nullptr;
    QString unitName;
    qint64 countNew = 0, countCancel = 0;
    double priceNew = 0, priceCancel = 0;
    double total() const { return double(countNew) * priceNew + double(countCancel) * priceCancel; }
};

struct Order35 {
    qint64 orderClass = 0;
    QString orderNo;
    QString date;
    QList<Line35> lines;
};

struct Plan {
    QList<QPair<QString, QList<ClassRow>>> classLists; // units, currencies, types
    QList<ClassRow> classTree;
    QList<UserRow> users;
    std::optional<UserRow> defaultUser;
    QList<StampRow> userStamps;
    QList<StampRow> catalogueStamps;
    QList<Holdings> holdings;
    QList<Price> prices;
    QList<Order35> orders;
    bool needWalkInContact = false;
    int outsideRanges = 0;
};

QSet<qint64> idsOf(db::Connection& conn, const QString& sql) {
    QSet<qint64> out;
    const db::Recordset rs = conn.query(sql);
    for (int r = 0; r < rs.rowCount(); ++r)
        out.insert(rs.value(r, 0).toLongLong());
    return out;
}

qint64 mapped(const CodeMap35& map, const QString& code, const QString& what, const QString& stamp) {
    if (const auto c = map.find(code)) return *c;
    throw refused(QStringLiteral("3.5版本数据库中邮票“%1”的%2代码“%3”在当前数据中没有对应项。").arg(stamp, what, code));
}

StampRow stampRow(const Stamp35& s, qint64 id) {
    StampRow r;
    r.id = id;
    r.code = s.stampCode;
    r.name = s.stampName;
    r.publishDate = s.publishDate;
    r.priceOri = s.priceOri;
    r.remark = s.remark;
    r.memo = s.memo;
    r.audit.createdAt = s.created;
    r.audit.updatedAt = s.updated;
    if (!s.picExt.isEmpty() && !s.pic.isEmpty()) {
        r.pic = s.pic;
        r.picExt = s.picExt;
    }
    return r;
}

// Everything the import will write, computed and checked while the current file is still
// untouched: it reads only rows the data reset keeps (shipped classes, stamps, sets and users).
// The steps run in the order of run(); each reads what the ones before it mapped (the class
// codes, the stamps' new ids), and the first refusal met ends the plan.
class Planner {
public:
    Planner(db::Connection& current, const File35& f) : m_current(current), m_f(f) {}

    Plan run() {
        m_maps = {{QStringLiteral("tUnitClass"), unitMap35()},
                  {QStringLiteral("tMoneyClass"), moneyMap35()},
                  {QStringLiteral("tTypeClass"), typeMap35()},
                  {kTreeTable, stampClassMap35()}};
        planClassLists();
        planClassTree();
        planStamps();
        checkShippedReferences();
        planUsers();
        planPrices();
        planOrders(kAction35Bought, domain::kOrderPurchase, domain::kOrderPurchasePrefix);
        planOrders(kAction35Sold, domain::kOrderSale, domain::kOrderSalePrefix);
        planHoldings();
        m_p.needWalkInContact =
            !m_p.orders.isEmpty() &&
            !m_current.scalar(QStringLiteral("SELECT 1 FROM tContact WHERE contact_id=?"), {kWalkInContact}).isValid();
        return m_p;
    }

private:
    // Class rows a user added get new codes from 100001 in each table, in the file's order.
    void planClassLists() {
        for (const QString& table : kFlatTables) {
            QList<ClassRow> rows;
            qint64 code = modStamp::kFirstUserId - 1;
            for (const ClassRow35& c : m_f.userClasses.value(table)) {
                m_maps[table].add(c.code, ++code);
                ClassRow row;
                row.code = code;
                row.name = c.name;
                row.important = rows.size() + 1;
                rows << row;
            }
            m_p.classLists.append({table, rows});
        }
    }

    // Parents before children, whatever levels the 3.5 rows state; the levels themselves are
    // computed from the parents when the import commits.
    void planClassTree() {
        QList<ClassRow35> pending = m_f.userClasses.value(kTreeTable);
        std::stable_sort(pending.begin(), pending.end(), [](const ClassRow35& a, const ClassRow35& b) {
            return a.level != b.level ? a.level < b.level : a.code < b.code;
        });
        const QSet<qint64> shipped = idsOf(m_current, QStringLiteral("SELECT class_code FROM tStampClass"));
        qint64 code = modStamp::kFirstUserId - 1;
        while (!pending.isEmpty()) {
            bool progress = false;
            for (int i = 0; i < pending.size();) {
                const ClassRow35& c = pending[i];
                const auto parent = m_maps[kTreeTable].find(c.parent);
                if (!parent) {
                    ++i;
                    continue;
                }
                if (*parent != 0 && *parent < modStamp::kFirstUserId && !shipped.contains(*parent))
                    throw refused(QStringLiteral("当前数据中缺少邮票分类 %1，无法导入3.5版本的分类“%2”。")
                                      .arg(*parent)
                                      .arg(c.name));
                m_maps[kTreeTable].add(c.code, ++code);
                ClassRow row;
                row.code = code;
                row.name = c.name;
                row.parent = *parent;
                row.important = m_p.classTree.size() + 1;
                m_p.classTree << row;
                pending.removeAt(i);
                progress = true;
            }
            if (!progress)
                throw refused(QStringLiteral("3.5版本数据库中邮票分类“%1”的上级分类“%2”无法对应。")
                                  .arg(pending.first().name, pending.first().parent));
        }
    }

    // Stamps: catalogue ids by range arithmetic, the user's from 100001.
    void planStamps() {
        QStringList ids;
        for (const Stamp35& s : m_f.stamps)
            ids << s.oldId;
        const StampNumbering35 numbering(ids);
        m_p.outsideRanges = int(numbering.outsideRanges().size());
        for (const QString& id : numbering.outsideRanges())
            modCommon::logInfo(QStringLiteral("Planner.planStamps()"),
                               QStringLiteral("3.5 stamp id %1 lies in no catalogue range; imported as user stamp %2")
                                   .arg(id)
                                   .arg(numbering.find(id)->id));
        // Not those an earlier import created: the reset deletes them, and this file's rows make them again.
        for (const qint64 id : modCommonDB::keptCatalogueStampIds(m_current))
            m_currentStamps.insert(id);
        for (const Stamp35& s : m_f.stamps) {
            const StampId35 n = *numbering.find(s.oldId);
            m_newId.insert(s.oldId, n.id);
            StampRow row = stampRow(s, n.id);
            if (n.kind == StampId35::Kind::Catalogue) {
                if (m_currentStamps.contains(n.id)) continue;
                // A catalogue stamp the current file lacks is created from the 3.5 row; a code the
                // maps miss goes to the nearest shipped row, as for the other versions.
                row.classCode = m_maps[kTreeTable].find(s.classCode).value_or(0);
                row.unitCode = m_maps[QStringLiteral("tUnitClass")].find(s.unitCode).value_or(0);
                row.typeCode = m_maps[QStringLiteral("tTypeClass")].find(s.typeCode).value_or(0);
                row.moneyCode = m_maps[QStringLiteral("tMoneyClass")].find(s.moneyCode).value_or(0);
                m_p.catalogueStamps << row;
                continue;
            }
            row.classCode = mapped(m_maps[kTreeTable], s.classCode, QStringLiteral("分类"), s.oldId);
            row.unitCode = mapped(m_maps[QStringLiteral("tUnitClass")], s.unitCode, QStringLiteral("单位"), s.oldId);
            row.typeCode = mapped(m_maps[QStringLiteral("tTypeClass")], s.typeCode, QStringLiteral("类型"), s.oldId);
            row.moneyCode = mapped(m_maps[QStringLiteral("tMoneyClass")], s.moneyCode, QStringLiteral("币种"), s.oldId);
            m_p.userStamps << row;
        }
        // A refused amount (a price, a line) names its stamp by this.
        for (const Stamp35& s : m_f.stamps)
            m_stampByOldId.insert(s.oldId, &s);
    }

    // The shipped reference rows a user stamp names must be there.
    void checkShippedReferences() {
        for (const QString& table : kFlatTables) {
            const QSet<qint64> have = idsOf(m_current, QStringLiteral("SELECT class_code FROM ") + table);
            for (const StampRow& s : m_p.userStamps) {
                const qint64 code = table == QLatin1String("tUnitClass")   ? s.unitCode
                                    : table == QLatin1String("tTypeClass") ? s.typeCode
                                                                           : s.moneyCode;
                if (code < modStamp::kFirstUserId && !have.contains(code))
                    throw refused(QStringLiteral("当前数据中缺少%1代码 %2，无法导入3.5版本的%3。")
                                      .arg(table == QLatin1String("tUnitClass")   ? QStringLiteral("单位")
                                           : table == QLatin1String("tTypeClass") ? QStringLiteral("类型")
                                                                                  : QStringLiteral("币种"))
                                      .arg(code)
                                      .arg(stampNamed(s.code, s.name)));
            }
        }
    }

    // Users: one the current file keeps after the reset (owned by the system) cannot be
    // replaced by a user of the older file.
    void planUsers() {
        QSet<QString> kept;
        const db::Recordset rs = m_current.query(QStringLiteral("SELECT user_id FROM tUser WHERE owner='S'"));
        for (int r = 0; r < rs.rowCount(); ++r)
            kept.insert(rs.text(r, 0).toLower());
        QSet<QString> seenUsers;
        for (const User35& u : m_f.users) {
            if (u.id.trimmed().isEmpty()) throw refused(QStringLiteral("3.5版本数据库中有用户的名称为空。"));
            if (kept.contains(u.id.toLower()))
                throw refused(
                    QStringLiteral("3.5版本数据库中的用户“%1”与当前数据中的系统用户同名，无法导入。").arg(u.id));
            if (seenUsers.contains(u.id.toLower()))
                throw refused(QStringLiteral("3.5版本数据库中的用户“%1”重复。").arg(u.id));
            seenUsers.insert(u.id.toLower());
            m_p.users << UserRow{u.id, u.password, u.shown, u.loginTime, QStringLiteral("U")};
        }
        if (m_f.defaultUser) {
            if (!kept.contains(domain::kDefaultUserId.toLower()))
                throw refused(QStringLiteral("当前数据中缺少默认用户 %1。").arg(domain::kDefaultUserId));
            const User35& d = *m_f.defaultUser;
            m_p.defaultUser = UserRow{domain::kDefaultUserId, d.password, d.shown, d.loginTime, QStringLiteral("S")};
        }
    }

    // A refused amount names its stamp as the 3.5 program showed it.
    QString stampNamed35(const QString& oldId) const {
        const Stamp35* s = m_stampByOldId.value(oldId);
        return s ? stampNamed(s->stampCode, s->stampName) : QStringLiteral("邮票“%1”").arg(oldId);
    }

    // Prices of the two sets the current catalogue shares with 3.5; the older file's other sets
    // are not imported (the sink counts them as skipped).
    void planPrices() {
        const QSet<qint64> sets = idsOf(m_current, QStringLiteral("SELECT quotation_id FROM tQuotation"));
        for (const Price35& pr : m_f.prices) {
            const qint64 set = pr.quotationId == kSet1Id35 ? 1 : pr.quotationId == kSet2Id35 ? 2 : 0;
            Price price{m_newId.value(pr.stampId, 0), set, 0, 0};
            if (set != 0 && m_newId.contains(pr.stampId)) {
                if (!sets.contains(set))
                    throw refused(QStringLiteral("当前数据中缺少行情 %1，无法导入3.5版本的行情价格。").arg(set));
                if (!pr.priceNew.isValid() || !pr.priceCancel.isValid())
                    throw refused(QStringLiteral("3.5版本数据库中邮票“%1”在行情 %2 中的价格为空。")
                                      .arg(pr.stampId, pr.quotationId));
                price.mint = pr.priceNew.toDouble();
                price.used = pr.priceCancel.toDouble();
                const auto where = [&](const char* caption) {
                    return [&, caption] {
                        return stampNamed35(pr.stampId) + QStringLiteral("在行情 %1 中的").arg(pr.quotationId) +
                               QString::fromUtf8(caption);
                    };
                };
                requireMoney(price.mint, where("新票行情"));
                requireMoney(price.used, where("盖销行情"));
            }
            m_p.prices << price;
        }
    }

    // One order of the kind (purchase or sale) per date of the saved history records: the dates
    // come from the records themselves, so a date whose records all name stamps the file lacks
    // still gets its order (without lines, totals 0); the lines come from the records joined with
    // stamps. The holdings are counted over these very lines.
    void planOrders(const QString& kind, qint64 orderClass, const QString& prefix) {
        QMap<QString, Order35> byDate;
        const auto orderOf = [&](const History35& h) -> Order35& {
            const std::optional<QString> real = realDate(h.actDate);
            if (!real)
                throw refused(QStringLiteral("3.5版本数据库中邮票“%1”的交易记录的日期“%2”不是有效的日期。")
                                  .arg(h.stampId, h.actDate));
            const QString& date = *real;
            Order35& o = byDate[date];
            if (o.orderNo.isEmpty()) {
                o.orderClass = orderClass;
                o.date = date;
                o.orderNo =
                    prefix + QLatin1Char('-') + QString(date).remove(QLatin1Char('-')) + QStringLiteral("-0001");
            }
            return o;
        };
        for (const History35& h : m_f.records)
            if (h.status == kStatus35Saved && h.actionType == kind) orderOf(h);
        const bool buy = kind == kAction35Bought;
        for (const History35& h : m_f.history) {
            if (h.status != kStatus35Saved || h.actionType != kind) continue;
            Order35& o = orderOf(h);
            if (!m_newId.contains(h.stampId)) continue; // as the view's join drops it
            Line35 l;
            l.stampId = m_newId.value(h.stampId);
            l.row = &h;
            l.unitName = m_f.unitNameInSet2.value(h.stampId);
            l.countNew = countOf(h.countNew, h.stampId);
            l.countCancel = countOf(h.countCancel, h.stampId);
            l.priceNew = priceOf(h.priceNew);
            l.priceCancel = priceOf(h.priceCancel);
            // The 3.5 file keeps records by date, not orders: a refusal names the date's records.
            const auto where = [&](const char* caption) {
                return [&, caption] {
                    return QStringLiteral("日期为 %1 的%2记录中")
                               .arg(h.actDate, buy ? QStringLiteral("进货") : QStringLiteral("销售")) +
                           stampNamed35(h.stampId) + QString::fromUtf8(caption);
                };
            };
            requireMoney(l.priceNew, where("的新票单价"));
            requireMoney(l.priceCancel, where("的盖销单价"));
            requireMoney(l.total(), where("的金额（数量乘以单价）"));
            o.lines << l;
            // Holdings: bought less sold over these very lines.
            if (!m_held.contains(l.stampId)) m_heldOrder << l.stampId;
            auto& hold = m_held[l.stampId];
            const qint64 sign = buy ? 1 : -1;
            hold.first += sign * l.countNew;
            hold.second += sign * l.countCancel;
        }
        for (const Order35& o : byDate) {
            double total = 0;
            for (const Line35& l : o.lines)
                total += l.total();
            requireMoney(total, [&] {
                return QStringLiteral("日期为 %1 的%2记录的合计金额")
                    .arg(o.date, buy ? QStringLiteral("进货") : QStringLiteral("销售"));
            });
            m_p.orders << o;
        }
    }

    // Holdings of catalogue and user stamps alike. The collection note of a stamp the current
    // catalogue ships stays empty, as the reset left it.
    void planHoldings() {
        QHash<qint64, const Stamp35*> stampOf;
        for (const Stamp35& s : m_f.stamps)
            stampOf.insert(m_newId.value(s.oldId), &s);
        for (const qint64 id : m_heldOrder) {
            const auto h = m_held.value(id);
            // Sold more than bought is what the older program showed as held: it is kept as it
            // stands, as the 4.x and 5.x imports keep a negative count, beside the sales themselves.
            if (h.first == 0 && h.second == 0) continue;
            const Stamp35* stamp = stampOf.value(id);
            if (h.first < -32768 || h.first > 32767 || h.second < -32768 || h.second > 32767)
                throw refused(QStringLiteral("3.5版本数据库中邮票“%1”的持有数量超出范围。")
                                  .arg(stamp ? stamp->oldId : QString()));
            Holdings hold;
            hold.stampId = id;
            hold.countNew = h.first;
            hold.countCancel = h.second;
            hold.memo = m_currentStamps.contains(id) || !stamp ? QStringLiteral("") : stamp->memo;
            m_p.holdings << hold;
        }
    }

    db::Connection& m_current;
    const File35& m_f;
    Plan m_p;
    QMap<QString, CodeMap35> m_maps;               // per table: old code -> new code
    QHash<QString, qint64> m_newId;                // old stamp id -> new stamp id
    QSet<qint64> m_currentStamps;                  // catalogue stamps the current file keeps
    QHash<QString, const Stamp35*> m_stampByOldId; // for the words of a refusal
    QHash<qint64, QPair<qint64, qint64>> m_held;   // new stamp id -> mint, used
    QList<qint64> m_heldOrder;                     // the stamps held, in the order first met
};

Plan plan(db::Connection& current, const File35& f) {
    return Planner(current, f).run();
}

const QString kStepOpen = QStringLiteral("打开旧版数据文件");
const QString kStepRead = QStringLiteral("读取旧版数据文件");
const QString kStepPlan = QStringLiteral("编号与代码对照");
const QString kStepReset = QStringLiteral("清除当前数据");
const QString kStepClasses = QStringLiteral("合并类别");
const QString kStepUsers = QStringLiteral("导入用户");
const QString kStepStamps = QStringLiteral("导入邮票");
const QString kStepHoldings = QStringLiteral("写入持有数");
const QString kStepPrices = QStringLiteral("导入价格");
const QString kStepPurchases = QStringLiteral("重建进货单");
const QString kStepSales = QStringLiteral("重建销售单");
const QString kStepCommit = QStringLiteral("提交导入");

// The steps the listener is told of, in order; guardedImport begins the first (the open) itself.
const QStringList kSteps35 = {kStepOpen,   kStepRead,     kStepPlan,   kStepReset,     kStepClasses, kStepUsers,
                              kStepStamps, kStepHoldings, kStepPrices, kStepPurchases, kStepSales,   kStepCommit};

void write(ImportSink& sink, const Plan& p, const QDateTime& importTime, ImportProgress& progress) {
    progress.begin(kStepClasses);
    for (const auto& [table, rows] : p.classLists)
        sink.mergeClassList(table, rows);
    sink.mergeClassTree(kTreeTable, p.classTree);
    progress.begin(kStepUsers);
    for (const UserRow& u : p.users) {
        progress.row();
        sink.addUser(u);
    }
    if (p.defaultUser) sink.updateDefaultUser(*p.defaultUser);
    progress.begin(kStepStamps);
    for (const StampRow& s : p.catalogueStamps) {
        progress.row();
        sink.keepCatalogueStamp(s);
    }
    for (const StampRow& s : p.userStamps) {
        progress.row();
        sink.addStamp(s);
    }
    progress.begin(kStepHoldings);
    for (const Holdings& h : p.holdings) {
        progress.row();
        sink.setHoldings(h);
    }
    progress.begin(kStepPrices);
    for (const Price& pr : p.prices) {
        progress.row();
        sink.setPrice(pr);
    }

    if (p.needWalkInContact) {
        ContactRow walkIn;
        walkIn.id = kWalkInContact;
        walkIn.texts = QStringList(contactTextColumns().size(), QStringLiteral(""));
        walkIn.texts[contactTextColumns().indexOf(QStringLiteral("contact_name"))] = QStringLiteral("散客");
        sink.addContact(walkIn);
    }
    const QString created = importTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    qint64 lineId = 0;
    progress.begin(kStepPurchases);
    for (const Order35& o : p.orders) {
        if (o.orderClass != domain::kOrderPurchase && progress.current() == kStepPurchases) progress.begin(kStepSales);
        progress.row();
        Order order;
        order.classCode = o.orderClass;
        order.contactId = kWalkInContact;
        order.orderNo = o.orderNo;
        order.orderDate = o.date;
        for (const Line35& l : o.lines)
            order.total += l.total();
        order.act = order.total;
        order.status = QString::fromLatin1(domain::kStatusSaved);
        order.remark = QStringLiteral("");
        order.audit.createdBy = domain::kDefaultUserId;
        order.audit.createdAt = created;
        sink.addOrder(order);
        for (const Line35& l : o.lines) {
            OrderLine line;
            line.id = ++lineId;
            line.orderNo = o.orderNo;
            line.stampId = l.stampId;
            line.stampCode = l.row->stampCode;
            line.stampName = l.row->stampName;
            line.unitName = l.unitName;
            line.countNew = l.countNew;
            line.priceNew = l.priceNew;
            line.countCancel = l.countCancel;
            line.priceCancel = l.priceCancel;
            line.total = l.total();
            line.remark = l.row->remark;
            progress.row();
            sink.addOrderLine(line);
        }
    }
}

} // namespace

ImportOutcome importV35(db::Connection& current, const QString& oldPath, const QDateTime& importTime,
                        const ImportListener& listener) {
    const ImportOutcome outcome =
        guardedImport(current, QStringLiteral("3.5"), kSteps35, listener, [&](ImportProgress& progress) {
            std::unique_ptr<oldfile::OldFile> file = oldfile::openOldFile(oldPath, oldfile::OldFormat::V35);
            progress.begin(kStepRead);
            const File35 f = readFile(*file, progress);
            file.reset();
            progress.begin(kStepPlan);
            const Plan p = plan(current, f);
            progress.begin(kStepReset);
            ImportSink sink(current);
            const auto counting = progress.countWritten([&sink] { return sink.counts().written(); });
            write(sink, p, importTime, progress);
            // Without sales their step is begun all the same: the listener is told of every step it counts.
            if (progress.current() == kStepPurchases) progress.begin(kStepSales);
            progress.beginFinal(kStepCommit);
            sink.commit([&progress] { progress.tick(); });
            QString summary = sink.summary();
            if (p.outsideRanges > 0)
                summary += QStringLiteral("；%1 枚邮票的编号不在目录范围内，已作为用户邮票导入（见日志）")
                               .arg(p.outsideRanges);
            return summary;
        });
    if (!outcome.ok) modCommon::logInfo(QStringLiteral("upgrade.importV35()"), outcome.message);
    return outcome;
}

} // namespace upgrade
