// A data file with the shipped demonstration catalogue and a few stamps of our own whose answers
// are known, opened on the shared connection with the arrays the stamp window reads loaded.
//
// The shipped catalogue: 纪1 (5001) in class 3, the twelve zodiac stamps 5002..5013 in class 8
// (themes 1 and 2), current set 4. Ours, in the 邮资封片 tree (class 16 with children 17, 18, 19):
//
//   id      class  code  name        issued       type  face  counts   prices in set 4  remark, memo
//   100001  17     P1    明信片甲     2008         10    0.8   2, 0     10, 5
//   100002  17     P2    50%折扣      2008-03      10    0     0, 0     0, 0
//   100003  18     E_1   O'Brien     2008-03-15   11    1.2   -1, 3    -0.5, 0.01       ab%cd
//   100004  18     E21   信封乙       2009-12-31   11    3     0, 0     3, 4             , 备注 (theme 9)
//   100005  19     X1    邮简         ""           11    2     5, 5     none in set 4 (never listed)
//   100006  16     F1    封片         2007-06      10    1     1, 1     1, 1
#pragma once

#include "app/core/clsappinfo.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "classes/core/modclass.h"
#include "stamps/core/modquotation.h"
#include "tests/testsupport.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace stampTest {

inline void addOurStamps(db::Connection& c) {
    const QString stamp = QStringLiteral(
        "INSERT INTO tStamp "
        "(stamp_id,stamp_class_code,stamp_code,stamp_name,publish_date,unit_code,type_code,"
        "value_money_code,price_ori,remark,memo,count_new,count_cancel) VALUES (?,?,?,?,?,1,?,1,?,?,?,?,?)");
    const QString price = QStringLiteral("INSERT INTO tStampQuotation VALUES (?,?,?,?)");
    c.execute(stamp, {100001, 17, "P1", "明信片甲", "2008", 10, 0.8, "", "", 2, 0});
    c.execute(stamp, {100002, 17, "P2", "50%折扣", "2008-03", 10, 0.0, "", "", 0, 0});
    c.execute(stamp, {100003, 18, "E_1", "O'Brien", "2008-03-15", 11, 1.2, "ab%cd", "", -1, 3});
    c.execute(stamp, {100004, 18, "E21", "信封乙", "2009-12-31", 11, 3.0, "", "备注", 0, 0});
    c.execute(stamp, {100005, 19, "X1", "邮简", "", 11, 2.0, "", "", 5, 5});
    c.execute(stamp, {100006, 16, "F1", "封片", "2007-06", 10, 1.0, "", "", 1, 1});
    c.execute(price, {100001, 4, 10.0, 5.0});
    c.execute(price, {100002, 4, 0.0, 0.0});
    c.execute(price, {100003, 4, -0.5, 0.01});
    c.execute(price, {100004, 4, 3.0, 4.0});
    c.execute(price, {100005, 3, 7.0, 7.0});
    c.execute(price, {100006, 4, 1.0, 1.0});
    c.execute(QStringLiteral("INSERT INTO tStampTheme VALUES (100004, 9)"));
}

// The data file and the program state the stamp window needs, as after a login.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLoggedIn(dir.path());
        gAppInfo().StampOrderByField = QStringLiteral("stamp_code");
        gAppInfo().StampOrderBySort = 0;
        addOurStamps(modCommonDB::gConn());
        modXArrayDB::loadColumnSettings();
        modClass::loadClassArrays(modCommonDB::gConn());
        ASSERT_TRUE(modQuotation::getCurrQuotation(modCommonDB::gConn()));
        ASSERT_EQ(currentQuotation().id(), 4);
    }
    void TearDown() override {
        modCommonDB::ConnectionClose(modCommonDB::gConn());
        currentQuotation().clear();
    }

    QTemporaryDir dir;
};

// The catalogue with a second copy of the program on the same data file: a second real connection.
class TwoCopiesCatalogue : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        other.open(modCommonDB::gConn().path(), db::currentFormatPassword());
    }
    void TearDown() override {
        other.close();
        Catalogue::TearDown();
    }
    // The other copy of the program on the same data file.
    db::Connection other;
};

// The stamp ids of a recordset's rows, in order.
inline QList<qint64> idsOf(const db::Recordset& rs) {
    QList<qint64> ids;
    const int col = rs.fieldIndex(QStringLiteral("stamp_id"));
    for (int r = 0; r < rs.rowCount(); ++r)
        ids << rs.value(r, col).toLongLong();
    return ids;
}

inline QSet<qint64> setOf(const QList<qint64>& ids) {
    return QSet<qint64>(ids.begin(), ids.end());
}

inline QSet<qint64> zodiac() {
    QSet<qint64> s;
    for (qint64 id = 5002; id <= 5013; ++id)
        s << id;
    return s;
}

} // namespace stampTest
