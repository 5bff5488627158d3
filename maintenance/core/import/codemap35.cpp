/*
 * Turns 3.5 text codes and stamp ids into current numbers, in memory. CodeMap35 is an ordered list
 * of pairs searched front to back, and the fixed maps are built from literal lists.
 * StampNumbering35 sorts each old id into one of three groups in a single pass. The two shipped
 * user stamps get fixed ids, and exact "S" ids inside a range get range arithmetic. Every other id
 * is numbered from modStamp::kFirstUserId after the pass, the "U" ids first.
 */
#include "maintenance/core/import/codemap35.h"

#include "app/core/apperror.h"
#include "app/db/ids.h"

#include <QRegularExpression>
#include <QSet>

namespace upgrade {

CodeMap35::CodeMap35(std::initializer_list<std::pair<const char*, qint64>> fixed) {
    for (const auto& [oldCode, code] : fixed)
        add(QString::fromLatin1(oldCode), code);
}

void CodeMap35::add(const QString& oldCode, qint64 code) {
    m_pairs.append({oldCode, code});
}

// Linear search: when an old code was added twice, only the first pair is ever found.
std::optional<qint64> CodeMap35::find(const QString& oldCode) const {
    for (const auto& pair : m_pairs)
        if (pair.first == oldCode) return pair.second;
    return std::nullopt;
}

CodeMap35 unitMap35() {
    return {{"01", 1}, {"02", 2}, {"03", 3}, {"04", 4}, {"05", 5}, {"06", 6}};
}

CodeMap35 moneyMap35() {
    return {{"01", 1}, {"02", 2}, {"03", 3}, {"10", 4}};
}

CodeMap35 typeMap35() {
    return {{"01", 1}, {"10", 2}, {"12", 3}, {"15", 4},  {"11", 5}, {"09", 6},
            {"20", 7}, {"21", 8}, {"23", 9}, {"03", 10}, {"02", 11}};
}

CodeMap35 stampClassMap35() {
    return {{"root", 0}, {"10", 2},    {"1010", 3},  {"1011", 4},  {"1013", 5},  {"1014", 6},  {"1015", 7}, {"1016", 8},
            {"1017", 9}, {"1020", 10}, {"1021", 11}, {"1022", 12}, {"1023", 13}, {"1024", 14}, {"1025", 15}};
}

// Built once on first call; catalogueId tries the ranges in this order and takes the first that
// holds the number.
const QList<StampRange35>& stampRanges35() {
    static const QList<StampRange35> ranges = {
        {1, "S10100001", "S10100138"},    {139, "S10110001", "S10110079"},  {218, "S10130001", "S10130021"},
        {239, "S10140001", "S10140021"},  {260, "S10150001", "S10150195"},  {455, "S10160001", "S10160217"},
        {672, "S10170001", "S10170379"},  {1051, "S10170381", "S10170382"}, {1053, "S10170384", "S10170424"},
        {1095, "S10200001", "S10200048"}, {1143, "S10210001", "S10210010"}, {1153, "S10220001", "S10220002"},
        {1155, "S10230001", "S10230002"}, {1157, "S10240001", "S10240002"}, {1159, "S10250001", "S10250003"},
    };
    return ranges;
}

namespace {

// Two stamps the 3.5 catalogue kept as user stamps and the current catalogue ships.
const QList<QPair<QString, qint64>>& shippedUserStamps() {
    static const QList<QPair<QString, qint64>> stamps = {{QStringLiteral("U10170001"), 1094},
                                                         {QStringLiteral("U10170003"), 2515}};
    return stamps;
}

} // namespace

std::optional<qint64> StampNumbering35::catalogueId(const QString& oldId) {
    // Only the exact form compares as a number; "S101000010" would otherwise sort into a range.
    static const QRegularExpression form(QStringLiteral("^S[0-9]{8}$"));
    if (!form.match(oldId).hasMatch()) return std::nullopt;
    // mid(1) drops the leading "S": "S10100005" gives 10100005, which the first range (first
    // 10100001) maps to 1 + 4 = 5.
    const qint64 number = oldId.mid(1).toLongLong();
    for (const StampRange35& r : stampRanges35()) {
        // Adding 1 to the C string skips its leading letter, so the bounds compare as the same
        // eight-digit numbers.
        const qint64 first = QByteArray(r.firstOld + 1).toLongLong();
        const qint64 last = QByteArray(r.lastOld + 1).toLongLong();
        if (number >= first && number <= last) return r.firstNew + (number - first);
    }
    return std::nullopt;
}

StampNumbering35::StampNumbering35(const QStringList& oldIds) {
    QStringList users;
    QSet<QString> seen;
    for (const QString& oldId : oldIds) {
        // A blank or whitespace-only id is refused, as is a repeat, before anything is inserted,
        // so m_ids never holds a key twice.
        if (oldId.trimmed().isEmpty())
            throw AppError(3315, QStringLiteral("3.5版本数据库中有邮票的编号为空。"), AppError::Voice::Own);
        if (seen.contains(oldId))
            throw AppError(3022, QStringLiteral("3.5版本数据库中邮票编号“%1”重复。").arg(oldId), AppError::Voice::Own);
        seen.insert(oldId);
        bool shipped = false;
        // Checked before the ranges: these ids start with "U" and would otherwise be numbered as
        // the user's own.
        for (const auto& [text, id] : shippedUserStamps())
            if (oldId == text) {
                m_ids.insert(oldId, {StampId35::Kind::Catalogue, id});
                shipped = true;
            }
        if (shipped) continue;
        // Range ids are placed at once; the rest wait so that user stamps can be numbered ahead of
        // outside ids.
        if (const auto id = catalogueId(oldId))
            m_ids.insert(oldId, {StampId35::Kind::Catalogue, *id});
        else if (oldId.startsWith(QLatin1Char('U')))
            users << oldId;
        else
            m_outside << oldId;
    }
    // With users [U1, U2] and one outside id, the ids are next, next+1 and next+2, in the order
    // the file gave them.
    qint64 next = modStamp::kFirstUserId;
    for (const QString& oldId : users)
        m_ids.insert(oldId, {StampId35::Kind::User, next++});
    for (const QString& oldId : m_outside)
        m_ids.insert(oldId, {StampId35::Kind::OutsideRange, next++});
}

std::optional<StampId35> StampNumbering35::find(const QString& oldId) const {
    const auto it = m_ids.constFind(oldId);
    if (it == m_ids.constEnd()) return std::nullopt;
    return *it;
}

} // namespace upgrade
