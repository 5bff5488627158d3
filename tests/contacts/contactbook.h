// A data file with the shipped contacts and classes and a few contacts of our own whose answers
// are known, opened on the shared connection with the arrays the contact window reads loaded.
//
// Shipped classes: 1 邮友 (children 2 本地邮友, 3 外地邮友), 4 邮商, 5 集邮公司, 6 其他; shipped
// contacts 1 (class 5) and 2 (class 6). Ours:
//
//   id      class  name      birthday     sex  post  remark     picture  orders
//   100001  2      张三       1980-05-12   1    0     老朋友      png      2 purchases, 1 sale
//   100002  3      O'Brien   1980         0    1     50%折扣
//   100003  3      李_四      1980-05      7    1
//   100004  1      王五       ""           1    Null             1 sale
//   100005  4      赵六       1979-12-31   0    1     100002
#pragma once

#include "app/core/clsappinfo.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "classes/core/modclass.h"
#include "tests/testsupport.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace contactTest {

// Every column of tContact the pane shows, with the value contact 100001 holds.
inline QList<std::pair<QString, QString>> fullRecord() {
    return {{"contact_name", "张三"},
            {"nick_name", "小张"},
            {"birthday", "1980-05-12"},
            {"tel", "010-1234"},
            {"mobile", "13900000001"},
            {"email", "zs@example.cn"},
            {"home_website", "zs.example"},
            {"messenger", "12345"},
            {"company_name", "集邮协会"},
            {"company_address", "长安街1号"},
            {"company_zip", "100001"},
            {"company_fax", "010-5678"},
            {"company_tel", "010-8765"},
            {"company_website", "co.example"},
            {"department", "会员部"},
            {"office", "302"},
            {"duty", "秘书长"},
            {"work", "教师"},
            {"hobby", "集邮"},
            {"consort", "李梅"},
            {"home_address", "胡同2号"},
            {"home_zip", "100002"},
            {"home_fax", "010-1111"},
            {"home_tel", "010-2222"},
            {"remark", "老朋友"}};
}

inline void addOurContacts(db::Connection& c) {
    QStringList columns{"contact_id", "contact_class_code", "sex", "post_address_index", "pic", "pic_ext"};
    QVariantList values{100001, 2, "1", "0", pngBytes(60, 40), "png"};
    for (const auto& [column, value] : fullRecord()) {
        columns << column;
        values << value;
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    c.execute(QStringLiteral("INSERT INTO tContact (%1) VALUES (%2)").arg(columns.join(','), marks.join(',')), values);
    const QString insert = QStringLiteral(
        "INSERT INTO tContact (contact_id,contact_class_code,contact_name,birthday,sex,post_address_index,remark) "
        "VALUES (?,?,?,?,?,?,?)");
    c.execute(insert, {100002, 3, "O'Brien", "1980", "0", "1", "50%折扣"});
    c.execute(insert, {100003, 3, "李_四", "1980-05", "7", "1", ""});
    c.execute(insert, {100004, 1, "王五", "", "1", QVariant(), ""});
    c.execute(insert, {100005, 4, "赵六", "1979-12-31", "0", "1", "100002"});
    const QString order = QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,"
                                         "price_total,price_act,status) VALUES (?,?,?,?,?,?,'0110')");
    c.execute(order, {1010, 100001, "DIDA-20240105-0001", "2024-01-05", 120.0, 118.0});
    c.execute(order, {2010, 100001, "XSXK-20240210-0001", "2024-02-10", 60.0, 60.0});
    c.execute(order, {1010, 100001, "DIDA-20240301-0001", "2024-03-01", 35.5, 35.5});
    c.execute(order, {2010, 100004, "XSXK-20240401-0001", "2024-04-01", 10.0, 10.0});
}

// The data file and the program state the contact window needs, as after a login.
class ContactBook : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLoggedIn(dir.path());
        gAppInfo().ContactOrderByField = QStringLiteral("contact_name");
        gAppInfo().ContactOrderBySort = 0;
        addOurContacts(modCommonDB::gConn());
        modXArrayDB::loadColumnSettings();
        modClass::loadClassArrays(modCommonDB::gConn());
    }
    void TearDown() override { modCommonDB::ConnectionClose(modCommonDB::gConn()); }

    QTemporaryDir dir;
};

// The contact ids of a recordset's rows, in order.
inline QList<qint64> idsOf(const db::Recordset& rs) {
    QList<qint64> ids;
    const int col = rs.fieldIndex(QStringLiteral("contact_id"));
    for (int r = 0; r < rs.rowCount(); ++r)
        ids << rs.value(r, col).toLongLong();
    return ids;
}

inline QSet<qint64> setOf(const QList<qint64>& ids) {
    return QSet<qint64>(ids.begin(), ids.end());
}

} // namespace contactTest
