/*
 * Reads what the stamp item pane shows of one stamp and shapes it into records and XArrays: the
 * stamp row for one quotation set, its theme ticks, its trade lines, its prices over all sets and
 * the holdings statistics. loadStamp reads vStamp with strict readers for ids, codes and counts
 * but a lenient one for money, so odd amounts still show. The theme grid is built from the class
 * array by makeThemeArray and then ticked from stampThemeIds by tickThemes. queryQuotations orders
 * the sets in C++ by the dates their free text spells and passes that order into SQL, and
 * chartPoints walks those rows backwards to plot them oldest first.
 */
#include "stamps/core/stampitemdata.h"

#include "app/core/apperror.h"
#include "app/core/modcommon.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/db/sqltext.h"
#include "classes/core/modclass.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace stampItem {

namespace {

// Raised by chartPoints when the quotation rows lack a column the chart needs.
[[noreturn]] void throwMissingField() {
    throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                        "name or ordinal."));
}

QString textOf(const db::Recordset& rs, const char* field) {
    return rs.field(QString::fromLatin1(field)).toString();
}

// A missing field, seen as an invalid variant, and a Null both throw, so a code or number column
// never reads quietly as "" or 0.
QVariant required(const db::Recordset& rs, const char* field) {
    const QVariant v = rs.field(QString::fromLatin1(field));
    if (!v.isValid() || v.isNull()) throw AppError::invalidUseOfNull();
    return v;
}

QString codeOf(const db::Recordset& rs, const char* field) {
    return required(rs, field).toString();
}

double numberOf(const db::Recordset& rs, const char* field) {
    bool ok = false;
    const double d = required(rs, field).toDouble(&ok);
    if (!ok) throw AppError::typeMismatch();
    return d;
}

// An amount as the file holds it. One no window takes but a file may hold all the same (an older
// file's, an older build's) is read as it is, and Null (the view's 0 x infinity) or a text that is
// no number as NaN, so the pane shows it instead of failing.
double moneyOf(const db::Recordset& rs, const char* field) {
    bool ok = false;
    const double d = rs.field(QString::fromLatin1(field)).toDouble(&ok);
    return ok ? d : std::numeric_limits<double>::quiet_NaN();
}

qint16 countOf(const db::Recordset& rs, const char* field) {
    // The range is checked before the cast, because a double outside qint16's range has no defined
    // conversion. A fraction is cut by the cast, so 3.7 is read as 3.
    const double d = numberOf(rs, field);
    if (d < domain::kCountMin || d > domain::kCountMax) throw AppError::overflow();
    return static_cast<qint16>(d);
}

const QString kStampRead = QStringLiteral("SELECT * FROM vStamp WHERE quotation_id=? AND stamp_id=?");
const QString kThemesRead = QStringLiteral("SELECT theme_id FROM tStampTheme WHERE stamp_id=?");
const QString kHistoryFrom = QStringLiteral(" FROM vOrderWare");
const QString kQuotationsFrom = QStringLiteral(" FROM vStampQuotation");

QString selectList(const XArray& columns) {
    return modXArrayDB::checkedFieldList(columns);
}

} // namespace

std::optional<StampRecord> loadStamp(db::Connection& conn, RecordId stampId, RecordId quotationId) {
    // Without a current set no stamp has prices to show with; that is no stamp, not a failure.
    if (quotationId == kNoRecord) return std::nullopt;
    // The parameters follow the placeholders of kStampRead: the quotation set first, then the
    // stamp.
    db::Recordset rs = conn.query(kStampRead, {quotationId, stampId});
    if (rs.isEOF()) return std::nullopt;
    // Only the first row is read; the EOF test above has already turned "no row" into nullopt.
    rs.moveFirst();

    StampRecord s;
    s.classCode = textOf(rs, "stamp_class_code");
    s.stampId = toRecordId(required(rs, "stamp_id"));
    s.stampCode = textOf(rs, "stamp_code");
    s.stampName = textOf(rs, "stamp_name");
    s.publishDate = textOf(rs, "publish_date");
    s.unitCode = codeOf(rs, "unit_code");
    s.typeCode = codeOf(rs, "type_code");
    s.valueMoneyCode = codeOf(rs, "value_money_code");
    s.remark = textOf(rs, "remark");
    s.hasScattered = countOf(rs, "has_scattered");
    s.memo = textOf(rs, "memo");
    s.priceOri = moneyOf(rs, "price_ori");
    s.countNewInit = countOf(rs, "count_new_init");
    s.countCancelInit = countOf(rs, "count_cancel_init");
    s.countNew = countOf(rs, "count_new");
    s.countCancel = countOf(rs, "count_cancel");
    s.priceMarketNew = moneyOf(rs, "price_market_new");
    s.priceMarketCancel = moneyOf(rs, "price_market_cancel");
    s.priceMarketSum = moneyOf(rs, "price_market_sum");
    s.picExt = textOf(rs, "pic_ext");
    // The bytes are read only when hasPicture accepts the extension, so pic stays empty for a
    // stamp without a picture.
    if (s.hasPicture()) s.pic = rs.field(QStringLiteral("pic")).toByteArray();
    return s;
}

// These are the texts the queries below run, with "SELECT *" in place of the user's chosen column
// lists.
QStringList paneReads() {
    // Every column of the views: what the tabs show of them is the user's choice of columns.
    return {kStampRead, kThemesRead, QStringLiteral("SELECT *") + kHistoryFrom,
            QStringLiteral("SELECT *") + kQuotationsFrom};
}

XArrayPtr makeThemeArray(const XArray& themes) {
    // Column 0 is the tick and starts at 0 for every row; tickThemes sets it later.
    auto array = std::make_shared<XArray>(themes.rowCount(), 3);
    for (int r = 0; r < themes.rowCount(); ++r) {
        array->setValue(r, 0, 0);
        array->setValue(r, 1, themes.value(r, modClass::kClassCode));
        array->setValue(r, 2, themes.value(r, modClass::kClassName));
    }
    return array;
}

QSet<qint64> stampThemeIds(db::Connection& conn, RecordId stampId) {
    QSet<qint64> ids;
    if (stampId == kNoRecord) return ids;
    const db::Recordset rs = conn.query(kThemesRead, {stampId});
    // Column 0 is theme_id, the only column kThemesRead selects.
    for (int r = 0; r < rs.rowCount(); ++r)
        ids.insert(rs.value(r, 0).toLongLong());
    return ids;
}

void tickThemes(XArray& themeArray, const QSet<qint64>& linked) {
    // Each row is set to 1 or 0, so ticks left over from another stamp are cleared. Column 1, the
    // code, is compared as an integer with the linked ids.
    for (int r = 0; r < themeArray.rowCount(); ++r)
        themeArray.setValue(r, 0, linked.contains(themeArray.value(r, 1).toLongLong()) ? 1 : 0);
}

std::shared_ptr<db::Recordset> queryHistory(db::Connection& conn, const XArray& columns, RecordId stampId) {
    const QString head = QStringLiteral("SELECT ") + selectList(columns) + kHistoryFrom;
    // "1=0" gives a recordset with no rows but with the chosen columns, so the trades grid keeps
    // its layout for no stamp.
    if (stampId == kNoRecord) return std::make_shared<db::Recordset>(conn.query(head + QStringLiteral(" WHERE 1=0")));
    return std::make_shared<db::Recordset>(conn.query(
        head + QStringLiteral(" WHERE stamp_id=? AND status<>? ORDER BY order_no DESC"), {stampId, kOrderCancelled}));
}

QString quotationDateKey(const QString& dateText) {
    // The pattern is static, so it is compiled once and not on every comparison of the sort.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList runs;
    for (auto it = digits.globalMatch(dateText); it.hasNext();)
        runs.append(it.next().captured());
    // A compact code stands for year, month and day in one run.
    if (runs.size() == 1 && (runs[0].size() == 6 || runs[0].size() == 8)) {
        const QString code = runs[0];
        runs = {code.left(4), code.mid(4, 2)};
        if (code.size() == 8) runs.append(code.mid(6, 2));
    }
    // The marks "0" and "1" put every text that is no date before every date, because '0' sorts
    // before '1'. For example, "unknown" gives "0unknown".
    if (runs.isEmpty() || runs[0].size() != 4) return QStringLiteral("0") + dateText;
    QString key = QStringLiteral("1") + runs[0];
    // Month and day: one or two digits each; whatever follows them is no part of the date.
    for (int i = 1; i < runs.size() && i < 3; ++i) {
        if (runs[i].size() > 2) break;
        key += QLatin1Char('-') + runs[i].rightJustified(2, QLatin1Char('0'));
    }
    return key;
}

bool quotationDateLess(const QString& a, const QString& b) {
    const QString ka = quotationDateKey(a), kb = quotationDateKey(b);
    if (ka != kb) return ka < kb;
    // Two texts with one key, such as "2009-9" and "2009-09", fall back to the raw text, which
    // keeps the order strict for std::sort.
    return a < b;
}

std::shared_ptr<db::Recordset> queryQuotations(db::Connection& conn, const XArray& columns, RecordId stampId) {
    const QString head = QStringLiteral("SELECT ") + selectList(columns) + kQuotationsFrom;
    if (stampId == kNoRecord) return std::make_shared<db::Recordset>(conn.query(head + QStringLiteral(" WHERE 1=0")));

    // The dates are free text, so the order of the sets is worked out here, by the dates they
    // spell, and handed to the query as an explicit position per set.
    struct Set {
        qint64 id;
        QString date;
    };
    std::vector<Set> sets;
    {
        const db::Recordset rs = conn.query(
            QStringLiteral("SELECT quotation_id,quotation_date FROM vStampQuotation WHERE stamp_id=?"), {stampId});
        for (int r = 0; r < rs.rowCount(); ++r)
            sets.push_back({rs.value(r, 0).toLongLong(), rs.text(r, 1)});
    }
    std::sort(sets.begin(), sets.end(), [](const Set& a, const Set& b) {
        // Newest date first; two sets with the same date text come in descending id order.
        if (quotationDateLess(b.date, a.date)) return true; // newest first
        if (quotationDateLess(a.date, b.date)) return false;
        return a.id > b.id;
    });

    // Each id is bound, not pasted into the text. The parameter list is the stamp id for "WHERE
    // stamp_id=?" followed by the ids in sorted order, matching the placeholders left to right.
    // For example, with sorted ids 7 and 3 the text is "CASE quotation_id WHEN ? THEN 0 WHEN ?
    // THEN 1 ELSE 2 END" with the parameters {stampId, 7, 3}.
    QString order = QStringLiteral(" ORDER BY CASE quotation_id");
    QVariantList params{stampId};
    for (size_t i = 0; i < sets.size(); ++i) {
        order += QStringLiteral(" WHEN ? THEN ") + QString::number(i);
        params.append(sets[i].id);
    }
    // ELSE places any row not read above after the known sets, and quotation_id DESC orders such
    // rows among themselves.
    order += QStringLiteral(" ELSE ") + QString::number(sets.size()) + QStringLiteral(" END,quotation_id DESC");
    // A CASE without any WHEN is not valid SQL, so with no sets only the plain order is used.
    if (sets.empty()) order = QStringLiteral(" ORDER BY quotation_id DESC");
    return std::make_shared<db::Recordset>(conn.query(head + QStringLiteral(" WHERE stamp_id=?") + order, params));
}

ChartPoints chartPoints(db::Recordset& quotations) {
    ChartPoints points;
    const int rows = quotations.rowCount();
    // With no rows the columns are never looked up, so an empty result does not throw for a
    // missing field.
    if (rows == 0) return points;
    const int date = quotations.fieldIndex(QStringLiteral("quotation_date"));
    const int mint = quotations.fieldIndex(QStringLiteral("price_market_new_ori"));
    const int used = quotations.fieldIndex(QStringLiteral("price_market_cancel_ori"));
    if (date < 0 || mint < 0 || used < 0) throwMissingField();
    // The rows come newest first from queryQuotations, so they are walked from the last row to
    // give the chart its oldest-first points.
    for (int r = rows - 1; r >= 0; --r) {
        points.labels.append(quotations.text(r, date));
        points.mint.append(quotations.value(r, mint).toDouble());
        points.used.append(quotations.value(r, used).toDouble());
    }
    return points;
}

XArrayPtr makeStatArray(const Holdings& h) {
    // The 3 x 4 array from emptyStatArray is filled in place: one row each for opening stock,
    // copies held and market value.
    auto a = emptyStatArray();
    a->setValue(0, 0, QStringLiteral("期初库存"));
    a->setValue(0, 1, h.countNewInit);
    a->setValue(0, 2, h.countCancelInit);
    // Two 16-bit counts can sum past 16 bits; the sum is shown, not refused.
    a->setValue(0, 3, qint32(h.countNewInit) + qint32(h.countCancelInit));
    a->setValue(1, 0, QStringLiteral("收藏数量"));
    a->setValue(1, 1, h.countNew);
    a->setValue(1, 2, h.countCancel);
    a->setValue(1, 3, qint32(h.countNew) + qint32(h.countCancel));
    a->setValue(2, 0, QStringLiteral("收藏市值"));
    // Each kind's value is its count times its market price. The total cell shows the stored
    // priceMarketSum, not the sum of the two cells.
    a->setValue(2, 1, modCommon::formatMoney(double(h.countNew) * h.priceMarketNew));
    a->setValue(2, 2, modCommon::formatMoney(double(h.countCancel) * h.priceMarketCancel));
    a->setValue(2, 3, modCommon::formatMoney(h.priceMarketSum));
    return a;
}

XArrayPtr emptyStatArray() {
    return std::make_shared<XArray>(3, 4);
}

} // namespace stampItem
