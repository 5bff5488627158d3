// Older data files of versions 5.5, 5.0 and 4.x, written by the Jet fixture writer with the
// tables and columns those versions keep, for the import tests and the import benchmark.
//
// Contents (every layout unless noted):
//  - users: the default user with a password holding an apostrophe, the administrator (owner
//    "S", not imported), two users of owner "U" (one with is_show -1 and a password with an
//    apostrophe, one who never logged in and has no password);
//  - class rows: shipped rows and user rows in every list; in the trees user classes under
//    shipped parents, under user parents, at the top, and under a shipped class the current
//    catalogue lacks; an apostrophe in a class name;
//  - contacts: one with a picture, one with NULL columns and picture bytes but no extension;
//  - stamps: user stamps with a picture and with NULL columns, one filed in a class nobody has;
//    catalogue stamps with counts, only opening stock (5.x), only a memo, only the scattered
//    flag (5.x), nothing at all, and one (7777) the current catalogue lacks;
//  - quotation sets: the shipped ones and two user sets, a user set current; prices of every
//    kind (catalogue stamp in catalogue set, user stamp or set, a created catalogue stamp, a set
//    the current file lacks);
//  - orders: a purchase with lines, a sale without contact and with NULL totals and an
//    apostrophe in its remark, an order with a shipped contact; lines with kept ids and a NULL
//    count;
//  - themes and theme links (5.x).
#pragma once

#include "maintenance/core/import/importsink.h"
#include "maintenance/core/oldfile/oldfile.h"
#include "tests/maintenance/oldfilefixtures.h"
#include "tests/support/jetwriter.h"

#include <QDateTime>
#include <algorithm>

namespace importfixtures {

using namespace jetfixture;

// V55 and V50 both count as 5.x in isV5, so they share the 5.x table layouts; only the password
// differs between them.
enum class Layout { V55, V50, V4x };

inline bool isV5(Layout l) {
    return l != Layout::V4x;
}

inline QString password(Layout l) {
    // Only V55 files take the V5 password format; V50 and V4x files both take the V4 format, even
    // though V50 has the 5.x tables.
    return oldfile::formatPassword(l == Layout::V55 ? oldfile::OldFormat::V5 : oldfile::OldFormat::V4);
}

inline QByteArray pictureBytes(int size, int seed) {
    return fixtures::picture(size, seed);
}

// For example, "2009-03-04 05:06:07" stays that text in a 5.x file, while a 4.x file gets a UTC
// date-time with the same fields.
inline QVariant dateTime(Layout l, const QString& text) {
    // 4.x keeps date-times as Date/Time values, 5.x as texts.
    if (isV5(l)) return text;
    // The text must match this exact pattern; any other shape parses to an invalid QDateTime,
    // which is then written as is.
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Rebuilding the value with Qt::UTC keeps the stored date-time the same fields as the text,
    // whatever the local time zone of the machine running the tests.
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

// Every row must give six values in column order: code, name, parent code, level, has_children,
// important. For example, {100003, ..., 100001, 3, 0, 1} is a level-3 class under 100001 with no
// children.
inline Table classTable(const QString& name, const QList<QVariantList>& rows) {
    Table t;
    t.name = name;
    t.columns = {
        {QStringLiteral("class_code"), ColumnType::Long},        {QStringLiteral("class_name"), ColumnType::Text, 50},
        {QStringLiteral("parent_class_code"), ColumnType::Long}, {QStringLiteral("class_level"), ColumnType::Integer},
        {QStringLiteral("has_children"), ColumnType::Integer},   {QStringLiteral("important"), ColumnType::Integer}};
    t.rows = rows;
    return t;
}

// The columns returned here and the values from auditValues must line up one for one: two DateTime
// columns for 4.x, six text columns for 5.x.
inline QList<Column> auditColumns(Layout l) {
    if (!isV5(l))
        return {{QStringLiteral("publish_time"), ColumnType::DateTime},
                {QStringLiteral("update_time"), ColumnType::DateTime}};
    return {{QStringLiteral("created_by"), ColumnType::Text, 20},
            {QStringLiteral("created_by_function"), ColumnType::Text, 50},
            {QStringLiteral("created_date_time"), ColumnType::Text, 20},
            {QStringLiteral("last_updated_by"), ColumnType::Text, 20},
            {QStringLiteral("last_updated_by_function"), ColumnType::Text, 50},
            {QStringLiteral("last_updated_date_time"), ColumnType::Text, 20}};
}

// Returns two values for 4.x and six for 5.x, in the order auditColumns declares: creator,
// creating function, created text, updater, updating function, updated text.
inline QVariantList auditValues(Layout l, const QString& created, const QString& updated) {
    if (!isV5(l)) return {dateTime(l, created), dateTime(l, updated)};
    return {QStringLiteral("Quorvel"), QStringLiteral("frmStamp"), created,
            QStringLiteral("张三"),    QStringLiteral("frmStamp"), updated};
}

// The contact columns the importers copy, as the older layouts name them.
inline const QStringList& contactTexts() {
    // The list comes from the importer's own column list, so the fixture always has the columns
    // the importer copies; contactTable and contactRow walk it in the same order.
    return upgrade::contactTextColumns();
}

inline Table contactTable(Layout l) {
    Table t;
    t.name = QStringLiteral("tContact");
    t.columns = {{QStringLiteral("contact_id"), ColumnType::Long},
                 {QStringLiteral("contact_class_code"), ColumnType::Long}};
    // remark is a Memo column and every other copied column is Text 100, so a long remark is not
    // cut to 100 characters.
    for (const QString& c : contactTexts())
        t.columns << Column{c, c == QLatin1String("remark") ? ColumnType::Memo : ColumnType::Text, 100};
    // post_address_index comes after the copied texts and before the audit columns; contactRow
    // writes "1" at this same position.
    t.columns << Column{QStringLiteral("post_address_index"), ColumnType::Text, 1};
    t.columns << auditColumns(l);
    t.columns << Column{QStringLiteral("pic"), ColumnType::Ole}
              << Column{QStringLiteral("pic_ext"), ColumnType::Text, 10};
    return t;
}

// A contact row: texts given by column name, the rest NULL.
inline QVariantList contactRow(Layout l, qint64 id, qint64 cls, const QHash<QString, QVariant>& texts,
                               const QVariant& pic, const QVariant& ext) {
    // Values follow contactTable's column order: id and class, one value per copied column,
    // post_address_index, audit values, then picture and extension.
    QVariantList r{id, cls};
    for (const QString& c : contactTexts())
        r << texts.value(c);
    r << QStringLiteral("1");
    r << auditValues(l, QStringLiteral("2009-03-04 05:06:07"), QStringLiteral("2010-11-12 13:14:15"));
    r << pic << ext;
    return r;
}

inline Table stampTable(Layout l) {
    Table t;
    t.name = QStringLiteral("tStamp");
    t.columns = {{QStringLiteral("stamp_id"), ColumnType::Long},
                 {QStringLiteral("stamp_class_code"), ColumnType::Long},
                 {QStringLiteral("stamp_code"), ColumnType::Text, 20},
                 {QStringLiteral("stamp_name"), ColumnType::Text, 100},
                 {QStringLiteral("publish_date"), ColumnType::Text, 10},
                 {QStringLiteral("unit_code"), ColumnType::Long},
                 {QStringLiteral("type_code"), ColumnType::Long},
                 {QStringLiteral("value_money_code"), ColumnType::Long},
                 {QStringLiteral("price_ori"), ColumnType::Double},
                 {QStringLiteral("count_new"), ColumnType::Integer},
                 {QStringLiteral("count_cancel"), ColumnType::Integer},
                 {QStringLiteral("remark"), ColumnType::Memo},
                 {QStringLiteral("memo"), ColumnType::Memo}};
    // The three 5.x columns go between memo and the audit columns; stampRow appends their values
    // at the same point, so the two must change together.
    if (isV5(l))
        t.columns << Column{QStringLiteral("count_new_init"), ColumnType::Integer}
                  << Column{QStringLiteral("count_cancel_init"), ColumnType::Integer}
                  << Column{QStringLiteral("has_scattered"), ColumnType::Integer};
    t.columns << auditColumns(l);
    t.columns << Column{QStringLiteral("pic"), ColumnType::Ole}
              << Column{QStringLiteral("pic_ext"), ColumnType::Text, 10};
    return t;
}

// oldDataFile fills this with brace lists in declaration order: id, cls, code, name, date, unit,
// type, money, price, countNew, countCancel, remark, memo, countNewInit, countCancelInit,
// scattered, pic, ext. The defaults apply only where a field is left out, so a list that passes a
// null QVariant writes NULL.
struct StampValues {
    qint64 id = 0, cls = 0;
    QVariant code, name, date;
    QVariant unit = 1, type = 1, money = 1, price = 0.8;
    QVariant countNew = 0, countCancel = 0;
    QVariant remark, memo;
    QVariant countNewInit = 0, countCancelInit = 0, scattered = 0;
    QVariant pic, ext;
};

// Values follow stampTable's column order; for 4.x the three opening-stock and scattered values
// are dropped, so whatever StampValues holds for them is ignored.
inline QVariantList stampRow(Layout l, const StampValues& s) {
    QVariantList r{s.id,    s.cls,   s.code,     s.name,        s.date,   s.unit, s.type,
                   s.money, s.price, s.countNew, s.countCancel, s.remark, s.memo};
    if (isV5(l)) r << s.countNewInit << s.countCancelInit << s.scattered;
    r << auditValues(l, QStringLiteral("2011-01-02 03:04:05"), QStringLiteral("2012-06-07 08:09:10"));
    r << s.pic << s.ext;
    return r;
}

// The order table has no id column; lines find their order through the shared order_no text.
inline Table orderTable(Layout l) {
    Table t;
    t.name = QStringLiteral("tOrder");
    t.columns = {
        {QStringLiteral("order_class_code"), ColumnType::Long}, {QStringLiteral("contact_id"), ColumnType::Long},
        {QStringLiteral("order_no"), ColumnType::Text, 30},     {QStringLiteral("order_date"), ColumnType::Text, 10},
        {QStringLiteral("price_total"), ColumnType::Double},    {QStringLiteral("price_act"), ColumnType::Double},
        {QStringLiteral("status"), ColumnType::Text, 4},        {QStringLiteral("remark"), ColumnType::Memo}};
    t.columns << auditColumns(l);
    return t;
}

inline QVariantList orderRow(Layout l, qint64 cls, const QVariant& contact, const QString& no, const QVariant& total,
                             const QVariant& act, const QVariant& remark) {
    // The order date is sliced from the order number. For "DIDA-20100101-0001", mid(5,4) gives
    // "2010", mid(9,2) gives "01" and mid(11,2) gives "01", so the date is "2010-01-01"; any
    // number needs this same shape.
    return QVariantList{cls,
                        contact,
                        no,
                        no.mid(5, 4) + QLatin1Char('-') + no.mid(9, 2) + QLatin1Char('-') + no.mid(11, 2),
                        total,
                        act,
                        QStringLiteral("0110"),
                        remark}
           << auditValues(l, QStringLiteral("2010-01-01 10:00:00"), QStringLiteral("2010-01-02 11:00:00"));
}

inline Table orderLineTable(Layout l) {
    Table t;
    t.name = QStringLiteral("tOrderWare");
    t.columns = {{QStringLiteral("id"), ColumnType::Long},
                 {QStringLiteral("order_no"), ColumnType::Text, 30},
                 {QStringLiteral("stamp_id"), ColumnType::Long},
                 {QStringLiteral("stamp_code"), ColumnType::Text, 20},
                 {QStringLiteral("stamp_name"), ColumnType::Text, 100},
                 {QStringLiteral("unit_name"), ColumnType::Text, 10},
                 {QStringLiteral("count_new"), ColumnType::Integer},
                 {QStringLiteral("price_new"), ColumnType::Double},
                 {QStringLiteral("count_cancel"), ColumnType::Integer},
                 {QStringLiteral("price_cancel"), ColumnType::Double},
                 {QStringLiteral("price_total"), ColumnType::Double}};
    // Only 5.x line tables have the remark column; orderLineRow adds its value under the same
    // test.
    if (isV5(l)) t.columns << Column{QStringLiteral("remark"), ColumnType::Text, 100};
    return t;
}

inline QVariantList orderLineRow(Layout l, qint64 id, const QString& no, qint64 stamp, const QVariant& countNew,
                                 double priceNew, const QVariant& countCancel, double priceCancel) {
    // stamp_code, stamp_name and unit_name are built from the stamp id or fixed, so a line's texts
    // need not match the stamp's own row.
    QVariantList r{id,
                   no,
                   stamp,
                   QStringLiteral("C%1").arg(stamp),
                   QStringLiteral("邮票%1").arg(stamp),
                   QStringLiteral("枚"),
                   countNew,
                   priceNew,
                   countCancel,
                   priceCancel,
                   countNew.toLongLong() * priceNew + countCancel.toLongLong() * priceCancel};
    if (isV5(l)) r << (id % 2 ? QVariant(QStringLiteral("行'备注")) : QVariant());
    return r;
}

inline Table simpleTable(const QString& name, const QList<Column>& columns, const QList<QVariantList>& rows) {
    Table t;
    t.name = name;
    t.columns = columns;
    t.rows = rows;
    return t;
}

// Ids the tests look at.
inline constexpr qint64 kMissingCatalogueStamp = 7777;
// The order numbers keep the shape orderRow slices dates from; kSaleNo, for example, gives the
// date "2010-01-02".
inline const QString kPurchaseNo = QStringLiteral("DIDA-20100101-0001");
inline const QString kSaleNo = QStringLiteral("XSXK-20100102-0001");
inline const QString kShippedContactNo = QStringLiteral("DIDA-20100103-0001");

inline Database oldDataFile(Layout l) {
    Database db;
    // Every layout is written as a Jet4 file; the layouts differ only in their tables and in the
    // password format.
    db.version = JetVersion::Jet4;
    db.password = password(l);

    // One null QVariant serves as the NULL cell wherever a fixture value is left empty.
    const QVariant never = QVariant();
    db.tables << simpleTable(QStringLiteral("tUser"),
                             {{QStringLiteral("user_id"), ColumnType::Text, 20},
                              {QStringLiteral("user_pwd"), ColumnType::Text, 20},
                              {QStringLiteral("is_show"), ColumnType::Integer},
                              {QStringLiteral("login_time"), ColumnType::Text, 20},
                              {QStringLiteral("owner"), ColumnType::Text, 1}},
                             {{QStringLiteral("Quorvel"), QStringLiteral("old'539"), 0,
                               QStringLiteral("2012-01-01 08:00:00"), QStringLiteral("S")},
                              {QStringLiteral("QORBEX"), QStringLiteral("oldadmin"), 0, never, QStringLiteral("S")},
                              {QStringLiteral("张三"), QStringLiteral("zh'ang3"), -1,
                               QStringLiteral("2012-02-02 09:00:00"), QStringLiteral("U")},
                              {QStringLiteral("lisi"), never, 0, never, QStringLiteral("u")}});

    // In each list, code 1 is the first row and codes from 100001 up follow it. Rows of this table
    // use the classTable order: code, name, parent, level, has_children, important.
    db.tables << classTable(QStringLiteral("tTypeClass"), {{1, QStringLiteral("邮票"), 0, 1, 0, 1},
                                                           {100001, QStringLiteral("型'A"), 0, 1, 0, 9},
                                                           {100002, QStringLiteral("型B"), 0, 1, 0, 3}});
    db.tables << classTable(QStringLiteral("tUnitClass"),
                            {{1, QStringLiteral("枚"), 0, 1, 0, 1}, {100001, QStringLiteral("四方连"), 0, 1, 0, 2}});
    db.tables << classTable(QStringLiteral("tMoneyClass"),
                            {{1, QStringLiteral("元"), 0, 1, 0, 1}, {100001, QStringLiteral("港元"), 0, 1, 0, 5}});
    // The tree covers each placement: 100003 sits under user class 100001, 100004 sits at the top,
    // and 100005 sits under 99, which is itself a child of 1.
    db.tables << classTable(QStringLiteral("tContactClass"), {{1, QStringLiteral("邮友"), 0, 1, 3, 1},
                                                              {99, QStringLiteral("旧类"), 1, 2, 1, 3},
                                                              {100001, QStringLiteral("同事"), 1, 2, 1, 5},
                                                              {100002, QStringLiteral("同学"), 1, 2, 0, 7},
                                                              {100003, QStringLiteral("大学同学"), 100001, 3, 0, 1},
                                                              {100004, QStringLiteral("网友"), 0, 1, 0, 6},
                                                              {100005, QStringLiteral("旧类下"), 99, 3, 0, 1}});
    // 100001 hangs under shipped class 8, 100002 under 100001, and 100003 at the top (parent 0).
    db.tables << classTable(QStringLiteral("tStampClass"), {{8, QStringLiteral("T字头邮票"), 1, 2, 1, 7},
                                                            {100001, QStringLiteral("我的'收藏"), 8, 3, 1, 4},
                                                            {100002, QStringLiteral("子类"), 100001, 4, 0, 1},
                                                            {100003, QStringLiteral("顶层类"), 0, 1, 0, 9}});

    Table contacts = contactTable(l);
    // Contact 1 is filed under class 5, and order kShippedContactNo refers to it. Contact 100002
    // has picture bytes but a NULL extension, while 100003 has an empty-string extension and no
    // picture, so both empty forms are covered.
    contacts.rows << contactRow(l, 1, 5, {{QStringLiteral("contact_name"), QStringLiteral("集邮门市部")}}, never, never)
                  << contactRow(l, 100001, 100003,
                                {{QStringLiteral("contact_name"), QStringLiteral("王'五")},
                                 {QStringLiteral("sex"), QStringLiteral("1")},
                                 {QStringLiteral("remark"), QStringLiteral("老朋友's")}},
                                pictureBytes(6000, 1), QStringLiteral("jpg"))
                  << contactRow(l, 100002, 100005, {}, pictureBytes(50, 2), never)
                  << contactRow(l, 100003, 100004, {{QStringLiteral("contact_name"), QStringLiteral("赵六")}}, never,
                                QString(""));
    db.tables << contacts;

    Table stamps = stampTable(l);
    // Each call appends one row built for the current layout, so every stamp row below follows the
    // same column set.
    auto s = [&](StampValues v) { stamps.rows << stampRow(l, v); };
    s({100001, 100001, QStringLiteral("U1"), QStringLiteral("自制'封"), QStringLiteral("2001-05"), 100001, 100001,
       100001, 1.5, 4, 2, QStringLiteral("remark'1"), QStringLiteral("memo1"), 1, 0, 1, pictureBytes(9000, 3),
       QStringLiteral("png")});
    // Every field except id, class and picture is passed as NULL, including unit, type and
    // currency, overriding StampValues' defaults of 1.
    s({100002, 100002, never, never, never, never, never, never, never, never, never, never, never, never, never, never,
       pictureBytes(20, 4), never});
    // Class 424242 has no row in tStampClass here, so this stamp is filed in a class the file does
    // not define.
    s({100003, 424242, QStringLiteral("U3"), QStringLiteral("无类"), QStringLiteral("2003"), 1, 1, 1, 0.5, 1, 0,
       QString(""), QString(""), 0, 0, 0, never, never});
    s({5001, 3, QStringLiteral("纪1"), QStringLiteral("开国"), QStringLiteral("1949-10-08"), 2, 1, 4, 380, 3, 1,
       QString(""), QStringLiteral("品相好"), 0, 0, 0, never, never});
    s({5002, 8, QStringLiteral("T46"), QStringLiteral("庚申年"), QStringLiteral("1980-02-15"), 1, 1, 1, 0.08, 0, 0,
       QString(""), QString(""), 2, 1, 0, never, never});
    s({5003, 8, QStringLiteral("T58"), QStringLiteral("辛酉年"), QStringLiteral("1981"), 1, 1, 1, 0.08, 0, 0,
       QString(""), QStringLiteral("只有备注"), 0, 0, 0, never, never});
    s({5004, 8, QStringLiteral("T70"), QStringLiteral("壬戌年"), QStringLiteral("1982"), 1, 1, 1, 0.08, 0, 0,
       QString(""), never, 0, 0, 1, never, never});
    s({5005, 8, QStringLiteral("T80"), QStringLiteral("癸亥年"), QStringLiteral("1983"), 1, 1, 1, 0.08, 0, 0,
       QString(""), never, 0, 0, 0, never, never});
    // Unit 99 and currency 77 have no rows in this file's tUnitClass or tMoneyClass, so stamp 7777
    // also carries codes that name no class here.
    s({kMissingCatalogueStamp, 8, QStringLiteral("T999"), QStringLiteral("目录外"), QStringLiteral("1999"), 99, 1, 77,
       1.2, 2, 0, QString(""), never, 0, 0, 0, never, never});
    db.tables << stamps;

    const QList<Column> quotationColumns = {{QStringLiteral("quotation_id"), ColumnType::Long},
                                            {QStringLiteral("quotation_date"), ColumnType::Text, 20},
                                            {QStringLiteral("remark"), ColumnType::Text, 100},
                                            {QStringLiteral("active_status"), ColumnType::Integer}};
    // Set 100001 is the only one with active_status 1, so it is the current set; 100002 has a NULL
    // remark.
    db.tables << simpleTable(QStringLiteral("tQuotation"), quotationColumns,
                             {{4, QStringLiteral("2006-07"), QString(""), 0},
                              {9, QStringLiteral("2007-01"), QString(""), 0},
                              {100001, QStringLiteral("2010-01"), QStringLiteral("it's mine"), 1},
                              {100002, QStringLiteral("2011-01"), never, 0}});
    // Stamp 100002's price row in set 100002 has NULL prices, stamp 7777 is priced in a catalogue
    // set and in the current user set, and 5002 is priced only in set 9.
    db.tables << simpleTable(QStringLiteral("tStampQuotation"),
                             {{QStringLiteral("stamp_id"), ColumnType::Long},
                              {QStringLiteral("quotation_id"), ColumnType::Long},
                              {QStringLiteral("price_market_new_ori"), ColumnType::Double},
                              {QStringLiteral("price_market_cancel_ori"), ColumnType::Double}},
                             {{5001, 4, 1300.5, 650.25},
                              {5001, 100001, 1400.0, 700.0},
                              {100001, 4, 10.0, 5.0},
                              {100001, 100001, 11.0, 5.5},
                              {100002, 100002, never, never},
                              {kMissingCatalogueStamp, 4, 3.0, 1.0},
                              {kMissingCatalogueStamp, 100001, 3.5, 1.5},
                              {5002, 9, 99.0, 9.0}});

    Table orders = orderTable(l);
    orders.rows << orderRow(l, 1010, 100001, kPurchaseNo, 27.0, 25.0, QStringLiteral("首单"))
                << orderRow(l, 2010, never, kSaleNo, never, never, QStringLiteral("it's sold"))
                << orderRow(l, 1010, 1, kShippedContactNo, 2.4, 2.4, never);
    db.tables << orders;
    Table lines = orderLineTable(l);
    lines.rows << orderLineRow(l, 7, kPurchaseNo, 100001, 2, 10.0, 1, 5.0)
               << orderLineRow(l, 8, kPurchaseNo, 5001, 1, 2.0, 0, 0.0)
               << orderLineRow(l, 15, kSaleNo, 100001, never, 3.0, 1, 4.0)
               << orderLineRow(l, 40, kShippedContactNo, kMissingCatalogueStamp, 2, 1.2, 0, 0.0);
    db.tables << lines;

    // Themes and stamp-theme links exist only in 5.x files; a 4.x file has neither table.
    if (isV5(l)) {
        db.tables << classTable(QStringLiteral("tTheme"), {{1, QStringLiteral("生肖"), 0, 1, 0, 1},
                                                           {100001, QStringLiteral("主题'甲"), 0, 1, 0, 20}});
        db.tables << simpleTable(
            QStringLiteral("tStampTheme"),
            {{QStringLiteral("stamp_id"), ColumnType::Long}, {QStringLiteral("theme_id"), ColumnType::Long}},
            {{100001, 100001}, {5001, 1}, {5002, 100001}});
    }
    return db;
}

// A 4.x or 5.x file of the given size on the small fixture's users, lists and quotation sets:
// stamps user stamps in 100 user classes, each with a price in a user set and a picture of 20 KB
// in every hundredth; contacts contacts; lines order lines in lines/5 orders.
inline Database largeOldDataFile(Layout layout, int stamps, int contacts, int lines) {
    // Users, the other class lists and the quotation sets are kept from the small fixture; the
    // loop below replaces only the rows of the stamp classes, contacts, stamps, prices, orders and
    // lines.
    Database db = oldDataFile(layout);
    // The small fixture's users, lists and quotation sets stay; its bulk tables are replaced.
    QList<QVariantList> classes;
    // The first ten classes (c < 10) sit at level 3 under shipped class 8, and every later one
    // sits at level 4 under one of those ten. For example, c = 23 gives code 100024 with parent
    // 100001 + 3 = 100004.
    for (int c = 0; c < 100; ++c)
        classes << QVariantList{
            100001 + c, QStringLiteral("类别%1").arg(c), c < 10 ? 8 : 100001 + c % 10, c < 10 ? 3 : 4, c < 10 ? 9 : 0,
            c + 1};
    // One 20 KB byte array is shared by every stamp that gets a picture.
    const QByteArray pic = pictureBytes(20 * 1024, 9);
    for (Table& t : db.tables) {
        if (t.name == QLatin1String("tStampClass")) {
            // The small fixture's stamp classes are dropped; codes 100001 to 100100 replace them.
            t.rows = classes;
        } else if (t.name == QLatin1String("tContact")) {
            t.rows.clear();
            for (int i = 0; i < contacts; ++i)
                t.rows << contactRow(layout, 100001 + i, i % 2 ? 100001 : 100004,
                                     {{QStringLiteral("contact_name"), QStringLiteral("联系人%1").arg(i)},
                                      {QStringLiteral("tel"), QStringLiteral("010-%1").arg(60000000 + i)},
                                      {QStringLiteral("company_address"), QStringLiteral("北京市某区某路%1号").arg(i)},
                                      {QStringLiteral("remark"), QStringLiteral("备注 %1").arg(i)}},
                                     QVariant(), QVariant());
        } else if (t.name == QLatin1String("tStamp")) {
            t.rows.clear();
            for (int i = 0; i < stamps; ++i) {
                StampValues s;
                s.id = 100001 + i;
                // i % 100 spreads the stamps evenly over the 100 new classes; for example, stamp
                // 100151 (i = 150) lands in class 100051.
                s.cls = 100001 + i % 100;
                s.code = QStringLiteral("J%1").arg(i);
                s.name = QStringLiteral("纪念邮票 第%1号 Commemorative").arg(i);
                s.date = QStringLiteral("1990-01-01");
                s.price = i * 0.37;
                s.countNew = i % 5;
                s.countCancel = i % 3;
                s.remark = QStringLiteral("备注%1").arg(i);
                // Only every tenth stamp has a memo; the others get NULL.
                s.memo = i % 10 == 0 ? QVariant(QStringLiteral("收藏记录 %1").arg(i)) : QVariant();
                // Stamps with i = 0, 100, 200 and so on carry the shared 20 KB picture.
                if (i % 100 == 0) {
                    s.pic = pic;
                    s.ext = QStringLiteral("jpg");
                }
                t.rows << stampRow(layout, s);
            }
        } else if (t.name == QLatin1String("tStampQuotation")) {
            t.rows.clear();
            // Each stamp gets exactly one price row, in the current set 100001, with i*1.25 for a
            // new stamp and i*0.5 for a cancelled one.
            for (int i = 0; i < stamps; ++i)
                t.rows << QVariantList{100001 + i, 100001, i * 1.25, i * 0.5};
        } else if (t.name == QLatin1String("tOrder")) {
            t.rows.clear();
            // The orders come from integer division, so lines = 12 gives two orders. std::max(1,
            // contacts) keeps the modulo from dividing by zero when no contacts are asked for.
            for (int o = 0; o < lines / 5; ++o)
                t.rows << orderRow(
                    layout, o % 2 ? 2010 : 1010, 100001 + o % std::max(1, contacts),
                    QStringLiteral("DIDA-2010%1-%2").arg(1001 + o / 9999).arg(o % 9999 + 1, 4, 10, QChar('0')), 100.0,
                    95.0, QStringLiteral("订单%1").arg(o));
        } else if (t.name == QLatin1String("tOrderWare")) {
            t.rows.clear();
            // Here l is the line index; the layout is the parameter named layout.
            for (int l = 0; l < lines; ++l) {
                const int o = l / 5;
                t.rows << orderLineRow(
                    layout, l + 1,
                    QStringLiteral("DIDA-2010%1-%2").arg(1001 + o / 9999).arg(o % 9999 + 1, 4, 10, QChar('0')),
                    100001 + l % std::max(1, stamps), 2, 10.0, 1, 5.0);
            }
        }
    }
    return db;
}

// The users of owner "U" in oldDataFile and their passwords.
inline QList<QPair<QString, QString>> importedUsers() {
    // lisi's password is a null QString, matching the NULL user_pwd written for that user in
    // oldDataFile.
    return {{QStringLiteral("张三"), QStringLiteral("zh'ang3")}, {QStringLiteral("lisi"), QString()}};
}
// This is the password of the first user row in oldDataFile.
inline const QString kOldDefaultPassword = QStringLiteral("old'539");

} // namespace importfixtures
