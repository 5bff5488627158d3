// A 3.5 data file as the import reads it: text ids and codes, catalogue stamps of three ranges
// with one id missing and one outside every range, the two user stamps the current catalogue
// ships, user stamps with a picture, with bytes but no picture extension, in a user class and a
// user unit; quotation sets 0501, 0502 and another, prices with a NULL in the set that is not
// imported; users with one that bears a system user's name (owned by the system, so not
// imported); history of buys and sells on several dates and a record of another status.
//
// Only base tables: the import computes the 3.5 views from them.
#pragma once

#include "maintenance/core/oldfile/oldfile.h"
#include "tests/maintenance/oldfilefixtures.h"

#include <QDateTime>

namespace fixtures35 {

using namespace jetfixture;

// Wraps a UTC QDateTime in a QVariant so it can be used directly as a DateTime cell; the time
// parts default to midnight, so when(2004, 5, 6, 7, 8, 9) is 2004-05-06 07:08:09 UTC.
inline QVariant when(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss), Qt::UTC);
}

// Only stamp U20000001 uses this picture, and it is the one stamp paired with the picture
// extension "jpg".
inline QByteArray userPicture() {
    return fixtures::picture(2500, 35); // over one Jet 3 page: a chain of long-value rows
}

// Builds the tStamp base table, where each row comes from one lambda that fills every column
// except id, class, unit, stamp code, name, picture and extension with the same values.
inline Table stampTable() {
    Table t;
    t.name = QStringLiteral("tStamp");
    // The column order here must match the QVariantList order in the row lambda below, because
    // values are matched to columns by position; the third field is the text length.
    t.columns = {{QStringLiteral("stamp_id"), ColumnType::Text, 12},
                 {QStringLiteral("stamp_class_code"), ColumnType::Text, 10},
                 {QStringLiteral("unit_code"), ColumnType::Text, 4},
                 {QStringLiteral("type_code"), ColumnType::Text, 4},
                 {QStringLiteral("value_money_code"), ColumnType::Text, 4},
                 {QStringLiteral("stamp_code"), ColumnType::Text, 20},
                 {QStringLiteral("stamp_name"), ColumnType::Text, 60},
                 {QStringLiteral("publish_date"), ColumnType::Text, 10},
                 {QStringLiteral("price_ori"), ColumnType::Double},
                 {QStringLiteral("remark"), ColumnType::Memo},
                 {QStringLiteral("memo"), ColumnType::Memo},
                 {QStringLiteral("publish_time"), ColumnType::DateTime},
                 {QStringLiteral("update_time"), ColumnType::DateTime},
                 {QStringLiteral("pic"), ColumnType::Ole},
                 {QStringLiteral("pic_ext"), ColumnType::Text, 4}};
    // With the defaults, a stamp without a picture gets a null Ole cell but an empty, non-null
    // pic_ext string; ids go through fromLatin1 while codes go through fromUtf8 because the codes
    // carry Chinese characters.
    auto row = [](const char* id, const char* cls, const char* unit, const char* code, const QString& name,
                  const QVariant& pic = QVariant(), const QString& ext = QString("")) {
        return QVariantList{QString::fromLatin1(id),
                            QString::fromLatin1(cls),
                            QString::fromLatin1(unit),
                            QStringLiteral("01"),
                            QStringLiteral("01"),
                            QString::fromUtf8(code),
                            name,
                            QStringLiteral("1992-03-04"),
                            0.2,
                            QStringLiteral("备注"),
                            QStringLiteral(""),
                            when(2004, 5, 6, 7, 8, 9),
                            when(2005, 6, 7, 8, 9, 10),
                            pic,
                            ext};
    };
    // Row positions matter: the override after this list writes into index 8 by number, so
    // inserting or reordering rows above U20000001 would change which stamp gets the user
    // currency.
    t.rows = {
        row("S10100001", "1010", "01", "纪1", QStringLiteral("开国大典")),
        row("S10100002", "1010", "01", "纪2", QStringLiteral("国徽")),
        // S10100003 is missing: the stamps after it keep their own ids.
        row("S10100004", "1010", "02", "纪4", QStringLiteral("和平鸽")),
        row("S10110001", "1011", "01", "特1", QStringLiteral("国际保卫儿童")),
        row("S10170380", "1017", "01", "T外", QStringLiteral("目录外")),
        row("S10170381", "1017", "01", "T381", QStringLiteral("范围八")),
        row("U10170001", "1017", "01", "T1094", QStringLiteral("原用户一")),
        row("U10170003", "1017", "01", "T2515", QStringLiteral("原用户三")),
        row("U20000001", "U01", "U1", "自1", QStringLiteral("自编 O'Neil"), userPicture(), QStringLiteral("jpg")),
        row("U20000002", "U03", "01", "自2", QStringLiteral("无扩展名"), fixtures::picture(40, 2)),
        row("U20000003", "1010", "U2", "自3", QStringLiteral("用户单位")),
    };
    // Index 8 is U20000001 and column 4 is value_money_code, so this stamp points at the
    // user-owned "U1" entry of tMoneyClass instead of the "01" the lambda set.
    t.rows[8][4] = QStringLiteral("U1"); // a user currency as well
    return t;
}

// Builds a code/name/owner lookup table; with tree set it adds parent, level and has_children
// columns. Each row must then hold six strings (three otherwise), or the indexing below reads past
// the list.
inline Table classTable(const QString& name, bool tree, const QList<QStringList>& rows) {
    Table t;
    t.name = name;
    t.columns = {{QStringLiteral("class_code"), ColumnType::Text, 10},
                 {QStringLiteral("class_name"), ColumnType::Text, 30},
                 {QStringLiteral("owner"), ColumnType::Text, 1}};
    if (tree)
        t.columns << Column{QStringLiteral("parent_class_code"), ColumnType::Text, 10}
                  << Column{QStringLiteral("class_level"), ColumnType::Integer}
                  << Column{QStringLiteral("has_children"), ColumnType::Integer};
    for (const QStringList& r : rows) {
        QVariantList v{r[0], r[1], r[2]};
        // Level and has_children are stored as Integer cells, so the string fields are converted
        // with toInt; a non-numeric string would become 0.
        if (tree) v << r[3] << r[4].toInt() << r[5].toInt();
        t.rows << v;
    }
    return t;
}

// Assembles the full 3.5 base-table set for the requested Jet version, with the password oldfile
// computes for the V35 format, appending the tables in a fixed order.
inline Database database(JetVersion version) {
    Database db;
    db.version = version;
    db.password = oldfile::formatPassword(oldfile::OldFormat::V35);
    db.tables << stampTable();
    db.tables << classTable(QStringLiteral("tUnitClass"), false,
                            {{"01", "枚", "S"}, {"02", "套", "S"}, {"U1", "条", "U"}, {"U2", "方连", "U"}});
    db.tables << classTable(QStringLiteral("tMoneyClass"), false, {{"01", "元", "S"}, {"U1", "日元", "U"}});
    db.tables << classTable(QStringLiteral("tTypeClass"), false, {{"01", "邮票", "S"}});
    // The user class U02 is listed before its parent U01, so rows are not in tree order; U01 sits
    // under the system class 1010 at level 3, and U03 hangs directly from root at level 2.
    db.tables << classTable(QStringLiteral("tStampClass"), true,
                            {{"root", "邮票", "S", "", "0", "1"},
                             {"10", "新中国", "S", "root", "1", "2"},
                             {"1010", "纪念", "S", "10", "2", "1"},
                             {"U02", "子类", "U", "U01", "4", "0"},
                             {"U01", "我的纪念", "U", "1010", "3", "1"},
                             {"U03", "顶层", "U", "root", "2", "0"}});

    Table quotations;
    quotations.name = QStringLiteral("tQuotation");
    quotations.columns = {{QStringLiteral("quotation_id"), ColumnType::Text, 4},
                          {QStringLiteral("quotation_date"), ColumnType::Text, 10}};
    // The quotation dates are year-month strings, one per set id.
    quotations.rows = {{QStringLiteral("0501"), QStringLiteral("2005-01")},
                       {QStringLiteral("0502"), QStringLiteral("2005-02")},
                       {QStringLiteral("0503"), QStringLiteral("2005-03")}};
    db.tables << quotations;

    Table prices;
    prices.name = QStringLiteral("tStampQuotation");
    prices.columns = {{QStringLiteral("stamp_id"), ColumnType::Text, 12},
                      {QStringLiteral("quotation_id"), ColumnType::Text, 4},
                      {QStringLiteral("price_market_new_ori"), ColumnType::Double},
                      {QStringLiteral("price_market_cancel_ori"), ColumnType::Double}};
    auto price = [](const char* stamp, const char* set, const QVariant& mint, const QVariant& used) {
        return QVariantList{QString::fromLatin1(stamp), QString::fromLatin1(set), mint, used};
    };
    // The only null value is the mint price of S10100002 in set 0503, and it is also the only
    // price row for 0503; S10170380 has a price in 0501 like the catalogued stamps.
    prices.rows = {price("S10100001", "0501", 10.0, 5.0),      price("S10100001", "0502", 12.0, 6.0),
                   price("S10100004", "0501", 40.0, 20.0),     price("U20000001", "0501", 7.0, 2.5),
                   price("U20000001", "0502", 7.5, 3.0),       price("S10170380", "0501", 1.0, 1.0),
                   price("S10100002", "0503", QVariant(), 3.0)};
    db.tables << prices;

    Table users;
    users.name = QStringLiteral("tStampUser");
    users.columns = {{QStringLiteral("user_id"), ColumnType::Text, 20},
                     {QStringLiteral("user_pwd"), ColumnType::Text, 20},
                     {QStringLiteral("is_show"), ColumnType::Integer},
                     {QStringLiteral("login_time"), ColumnType::Text, 20},
                     {QStringLiteral("owner"), ColumnType::Text, 1}};
    // Two rows are owned by the system ("S") and two by users ("U"). is_show is -1 or 0, one user
    // row has an empty password and login time, and one password contains a single quote.
    users.rows = {{QStringLiteral("Quorvel"), QStringLiteral("old-default"), -1, QStringLiteral("2005-06-07 08:09:10"),
                   QStringLiteral("S")},
                  {QStringLiteral("张三"), QStringLiteral("zs'pw"), -1, QStringLiteral("2005-01-02 03:04:05"),
                   QStringLiteral("U")},
                  {QStringLiteral("lisi"), QStringLiteral(""), 0, QStringLiteral(""), QStringLiteral("U")},
                  {QStringLiteral("QORBEX"), QStringLiteral("x"), 0, QStringLiteral(""), QStringLiteral("S")}};
    db.tables << users;

    Table history;
    history.name = QStringLiteral("tStampHistory");
    history.columns = {{QStringLiteral("stamp_id"), ColumnType::Text, 12},
                       {QStringLiteral("count_new"), ColumnType::Integer},
                       {QStringLiteral("price_new"), ColumnType::Double},
                       {QStringLiteral("count_cancel"), ColumnType::Integer},
                       {QStringLiteral("price_cancel"), ColumnType::Double},
                       {QStringLiteral("remark"), ColumnType::Text, 50},
                       {QStringLiteral("act_date"), ColumnType::Text, 10},
                       {QStringLiteral("action_type_code"), ColumnType::Text, 4},
                       {QStringLiteral("record_status_code"), ColumnType::Text, 4}};
    // Every history record gets status "2010" unless one is given; only the last row below passes
    // another value.
    auto rec = [](const char* stamp, const QVariant& cn, const QVariant& pn, const QVariant& cc, const QVariant& pc,
                  const QString& remark, const char* date, const char* kind, const char* status = "2010") {
        return QVariantList{
            QString::fromLatin1(stamp), cn, pn, cc, pc, remark, QString::fromLatin1(date), QString::fromLatin1(kind),
            QString::fromLatin1(status)};
    };
    // The third record leaves both cancel columns null and has a remark with a single quote.
    // S10100001 and U20000001 each appear on two dates with different action codes, and the last
    // record carries the other status "2020".
    history.rows = {rec("S10100001", 2, 1.5, 1, 3.0, QStringLiteral("首购"), "2005-01-10", "1010"),
                    rec("S10100004", 1, 10.0, 0, 0.0, QStringLiteral(""), "2005-01-10", "1010"),
                    rec("U20000001", 3, 2.0, QVariant(), QVariant(), QStringLiteral("O'Neil"), "2005-01-10", "1020"),
                    rec("U20000001", 5, 1.0, 0, 0.0, QStringLiteral(""), "2005-02-01", "1010"),
                    rec("S10100001", 1, 2.0, 0, 0.0, QStringLiteral(""), "2005-03-05", "1020"),
                    rec("S10110001", 4, 1.0, 0, 0.0, QStringLiteral("作废"), "2005-02-01", "1010", "2020")};
    db.tables << history;
    // The returned value describes the tables only; nothing here writes a file.
    return db;
}

} // namespace fixtures35
