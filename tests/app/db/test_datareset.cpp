// The data reset: a data file built from the schema, filled with what a user adds, comes back to
// exactly the shipped rows (with the holdings rules for shipped stamps), keeps its class trees
// sound, keeps a current quotation set, and is left untouched when the reset fails half-way.
#include "app/core/apperror.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/datareset.h"
#include "app/db/modcommondb.h"
#include "tests/app/db/dbtestsupport.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <gtest/gtest.h>

using modCommonDB::gConn;

namespace {

// Every user table's rows as sorted text lines, so two files compare row for row.
QMap<QString, QStringList> dumpTables(db::Connection& conn) {
    QMap<QString, QStringList> dump;
    const db::Recordset tables = conn.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.text(t, 0);
        const db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM ") + table);
        QStringList rows;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c) {
                if (rs.isNull(r, c))
                    cells << QStringLiteral("<null>");
                else if (rs.cellType(r, c) == db::CellType::Blob)
                    cells << QString::fromLatin1(rs.value(r, c).toByteArray().toHex());
                else
                    cells << rs.text(r, c);
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        dump.insert(table, rows);
    }
    return dump;
}

// Shipped stamps whose holdings the edge cases look at; each row is one case of the holdings
// filter, and whether the reset must clear it.
struct HoldingCase {
    qint64 stampId;
    const char* set; // assignments made before the reset
    bool cleared;    // all six columns 0 / '' afterwards; otherwise the values stay
};
const HoldingCase kHoldingCases[] = {
    {5001, "count_new=3,count_cancel=1,count_new_init=2,count_cancel_init=1,has_scattered=1,memo='自藏'", true},
    // Any holdings field set clears all of them, whatever its value: with the orders gone no
    // opening stock, scattered mark or negative holding is left to stand for anything.
    {5002, "count_new_init=4,count_cancel_init=2,has_scattered=1", true}, // opening counts only
    {5003, "count_new=-2,count_cancel=-1", true},                         // negative, no memo
    {5004, "memo='待出售',count_new_init=5", true},                       // memo alone clears
    {5005, "count_cancel=2", true},
    {5006, "memo=NULL,count_new_init=1", true}, // a Null memo is no memo, the opening stock is
};

// What a user adds on top of the shipped rows: user ids from 100001 up everywhere, user classes
// between shipped siblings, a user set made current, users of every owner.
void addUserRows(db::Connection& conn) {
    conn.executeScript(QStringLiteral(R"(
        UPDATE tStampClass SET important=important+1 WHERE parent_class_code=1 AND important>=3;
        INSERT INTO tStampClass VALUES (100001,'我的邮票',1,1,2,3);
        INSERT INTO tStampClass VALUES (100002,'我的子类',100001,0,3,1);
        UPDATE tStampClass SET has_children=has_children+1 WHERE class_code=1;
        UPDATE tStampClass SET important=important+1 WHERE parent_class_code=0 AND important>=1;
        INSERT INTO tStampClass VALUES (100003,'顶层',0,0,1,1);

        UPDATE tContactClass SET important=important+1 WHERE parent_class_code=1;
        INSERT INTO tContactClass VALUES (100001,'老朋友',1,0,2,1);
        UPDATE tContactClass SET has_children=has_children+1 WHERE class_code=1;

        UPDATE tUnitClass SET important=important+1 WHERE important>=2;
        INSERT INTO tUnitClass (class_code,class_name,important) VALUES (100001,'对',2);
        INSERT INTO tMoneyClass (class_code,class_name,important) VALUES (100001,'港元',5);
        UPDATE tTypeClass SET important=important+1;
        INSERT INTO tTypeClass (class_code,class_name,important) VALUES (100001,'实寄封',1);
        INSERT INTO tTheme (class_code,class_name,important) VALUES (100001,'航天',13);

        UPDATE tQuotation SET active_status=0;
        INSERT INTO tQuotation VALUES (100001,'2024-01',1,'我的行情');

        INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,type_code,
                            value_money_code,count_new) VALUES
            (100001,100002,'U1','自定一',100001,1,1,5),
            (100002,8,'U2','自定二',1,100001,1,1);
        INSERT INTO tStampQuotation VALUES (100001,1,1,1),(100001,100001,2,2),(100002,100001,3,3),
                                           (5001,100001,9,9);
        INSERT INTO tStampTheme VALUES (100001,100001),(5002,100001),(100002,1);

        INSERT INTO tContact (contact_id,contact_class_code,contact_name) VALUES
            (100001,100001,'张三'),(100002,5,'李四');
        INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,status) VALUES
            (1010,100001,'DIDA-20240101-0001','2024-01-01','0110'),
            (2010,1,'DIDA-20240102-0001','2024-01-02','0110'),
            (1010,NULL,'DIDA-20240103-0001','2024-01-03','0101');
        INSERT INTO tOrderWare (order_no,stamp_id,count_new) VALUES
            ('DIDA-20240101-0001',100001,5),('DIDA-20240101-0001',5001,3),
            ('DIDA-20240102-0001',5002,-1);

        INSERT INTO tUser (user_id,user_pwd,is_show,login_time,owner) VALUES
            ('alice','',1,'','U'),('bob','',0,'',NULL),('carol','',0,'','S');
    )"));
    for (const HoldingCase& c : kHoldingCases)
        conn.execute(QStringLiteral("UPDATE tStamp SET ") + QString::fromLatin1(c.set) +
                         QStringLiteral(" WHERE stamp_id=?"),
                     {c.stampId});
}

class DataReset : public ::testing::Test {
protected:
    void SetUp() override {
        loadToolsForTests();
        buildTestDataFile(m_dir.file(QStringLiteral("shipped.zid")));
        ASSERT_TRUE(QFile::copy(m_dir.file(QStringLiteral("shipped.zid")), path()));
        ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path(), db::currentFormatPassword()));
    }
    void TearDown() override { modCommonDB::ConnectionClose(gConn()); }

    QString path() const { return m_dir.file(QStringLiteral("Quorvel.zid")); }

    // The shipped file with the changes the reset must keep, read from the untouched copy.
    QMap<QString, QStringList> expectedAfterReset() {
        db::Connection shipped;
        shipped.open(m_dir.file(QStringLiteral("shipped.zid")), db::currentFormatPassword());
        for (const HoldingCase& c : kHoldingCases)
            if (!c.cleared)
                shipped.execute(QStringLiteral("UPDATE tStamp SET ") + QString::fromLatin1(c.set) +
                                    QStringLiteral(" WHERE stamp_id=?"),
                                {c.stampId});
        shipped.executeScript(QStringLiteral(R"(
            UPDATE tQuotation SET active_status=0;
            UPDATE tQuotation SET active_status=1 WHERE quotation_id=4;
            INSERT INTO tUser (user_id,user_pwd,is_show,login_time,owner) VALUES
                ('bob','',0,'',NULL),('carol','',0,'','S');
        )"));
        return dumpTables(shipped);
    }

    TempFolder m_dir;
};

TEST_F(DataReset, LeavesExactlyTheShippedRows) {
    addUserRows(gConn());
    ScriptedMessages messages;
    ASSERT_NO_THROW(modCommonDB::initData());
    EXPECT_TRUE(messages.shown.isEmpty());

    const QMap<QString, QStringList> expected = expectedAfterReset();
    const QMap<QString, QStringList> actual = dumpTables(gConn());
    ASSERT_EQ(expected.keys(), actual.keys());
    for (const QString& table : expected.keys())
        EXPECT_EQ(expected.value(table), actual.value(table)) << table.toStdString();
    EXPECT_TRUE(gConn().checkIntegrity().isEmpty());
}

TEST_F(DataReset, HoldingsFilterOfShippedStamps) {
    addUserRows(gConn());
    const qint64 shippedNullMemos =
        gConn()
            .scalar(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id<100001 AND memo IS NULL AND "
                                   "coalesce(count_new,0)=0 AND coalesce(count_cancel,0)=0 AND "
                                   "coalesce(count_new_init,0)=0 AND coalesce(count_cancel_init,0)=0 AND "
                                   "coalesce(has_scattered,0)=0"))
            .toLongLong();
    ASSERT_NO_THROW(modCommonDB::initData());
    for (const HoldingCase& c : kHoldingCases) {
        const db::Recordset rs =
            gConn().query(QStringLiteral("SELECT count_new,count_new_init,count_cancel,count_cancel_init,has_scattered,"
                                         "coalesce(memo,'<null>') FROM tStamp WHERE stamp_id=?"),
                          {c.stampId});
        ASSERT_EQ(rs.rowCount(), 1) << c.stampId;
        const QString after =
            QStringList{rs.text(0, 0), rs.text(0, 1), rs.text(0, 2), rs.text(0, 3), rs.text(0, 4), rs.text(0, 5)}.join(
                QLatin1Char(','));
        if (c.cleared)
            EXPECT_EQ(after, QStringLiteral("0,0,0,0,0,")) << c.stampId;
        else
            EXPECT_NE(after, QStringLiteral("0,0,0,0,0,")) << c.stampId;
    }
    // A shipped stamp without any holdings field set is not written: its Null memo stays Null.
    EXPECT_EQ(gConn()
                  .scalar(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id<100001 AND memo IS NULL"))
                  .toLongLong(),
              shippedNullMemos);
}

TEST_F(DataReset, UsersThemesAndCurrentSet) {
    addUserRows(gConn());
    ASSERT_NO_THROW(modCommonDB::initData());
    auto userExists = [](const char* id) {
        return gConn()
            .scalar(QStringLiteral("SELECT 1 FROM tUser WHERE user_id=?"), {QString::fromLatin1(id)})
            .isValid();
    };
    EXPECT_FALSE(userExists("alice")); // owner U, even while logged in
    EXPECT_TRUE(userExists("bob"));    // owner Null
    EXPECT_TRUE(userExists("carol"));
    // The shipped catalogue's theme links stay; those of user stamps or user themes go.
    EXPECT_EQ(gConn()
                  .scalar(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id>=100001 OR "
                                         "theme_id>=100001"))
                  .toInt(),
              0);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tStampTheme")).toInt(), 25);
    EXPECT_GT(gConn().scalar(QStringLiteral("SELECT count(*) FROM tTheme")).toInt(), 0);

    const db::Recordset current =
        gConn().query(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1"));
    ASSERT_EQ(current.rowCount(), 1);
    // The newest shipped set (2006-07), so the catalogue is read at its latest prices.
    EXPECT_EQ(current.value(0, 0).toLongLong(), 4);
    // The deleted set's prices went with it, the shipped sets' prices stayed.
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id>=100001")).toInt(),
              0);
}

// Newest by its date, not by its id: a set the administrator added later for an older date does
// not become current.
TEST_F(DataReset, TheNewestSetByDateBecomesCurrentWhenTheCurrentGoes) {
    gConn().executeScript(QStringLiteral(R"(
        INSERT INTO tQuotation VALUES (5,'2004-01',0,'');
        UPDATE tQuotation SET active_status=0;
        INSERT INTO tQuotation VALUES (100001,'2024-01',1,'我的行情');
    )"));
    ASSERT_NO_THROW(modCommonDB::initData());
    EXPECT_EQ(gConn()
                  .scalar(QStringLiteral("SELECT group_concat(quotation_id) FROM tQuotation WHERE active_status=1"))
                  .toString(),
              QStringLiteral("4"));
}

// A catalogue stamp an import created is the user's data: the reset deletes it with its prices
// and links, and keeps every shipped stamp, the administrator's own among them.
TEST_F(DataReset, CatalogueStampsAnImportCreatedGo) {
    gConn().executeScript(QStringLiteral(R"(
        INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,unit_code,type_code,value_money_code)
            VALUES (888,8,'OLD','旧目录邮票',1,1,1),(889,8,'ADM','管理员的',1,1,1);
        INSERT INTO tStampQuotation VALUES (888,4,1,1),(889,4,2,2);
        INSERT INTO tStampTheme VALUES (888,1);
    )"));
    const qint64 shipped =
        gConn().scalar(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id<100001")).toLongLong();
    {
        db::Transaction tx(gConn());
        modCommonDB::noteImportedCatalogueStamps(gConn(), {888});
        tx.commit();
    }
    EXPECT_FALSE(modCommonDB::keptCatalogueStampIds(gConn()).contains(888));
    EXPECT_TRUE(modCommonDB::keptCatalogueStampIds(gConn()).contains(889));
    ASSERT_NO_THROW(modCommonDB::initData());
    EXPECT_EQ(gConn()
                  .scalar(QStringLiteral("SELECT group_concat(stamp_id) FROM tStamp WHERE stamp_id IN (888,889)"))
                  .toString(),
              QStringLiteral("889"));
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id<100001")).toLongLong(),
              shipped - 1);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE stamp_id=888")).toInt(), 0);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id=888")).toInt(), 0);
    EXPECT_TRUE(gConn().checkIntegrity().isEmpty());
}

TEST_F(DataReset, ShippedCurrentSetStaysCurrent) {
    const QVariant before = gConn().scalar(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1"));
    gConn().execute(QStringLiteral("INSERT INTO tQuotation VALUES (100001,'2024-01',0,'')"));
    ASSERT_NO_THROW(modCommonDB::initData());
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), before);
}

TEST_F(DataReset, ClassTreesStaySound) {
    addUserRows(gConn());
    const QStringList tables{"tStampClass", "tContactClass", "tUnitClass", "tMoneyClass", "tTypeClass", "tTheme"};
    for (const QString& t : tables)
        ASSERT_TRUE(classInvariantViolations(gConn(), t).isEmpty()) << t.toStdString(); // the fixture itself is sound
    ASSERT_NO_THROW(modCommonDB::initData());
    for (const QString& t : tables) {
        EXPECT_TRUE(classInvariantViolations(gConn(), t).isEmpty())
            << classInvariantViolations(gConn(), t).join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(gConn()
                      .scalar(QStringLiteral("SELECT count(*) FROM ") + t + QStringLiteral(" WHERE class_code>=100001"))
                      .toInt(),
                  0);
    }
    // The shipped siblings are back in the order they had.
    const db::Recordset children = gConn().query(
        QStringLiteral("SELECT class_code FROM tStampClass WHERE parent_class_code=1 ORDER BY important"));
    QList<qint64> codes;
    for (int r = 0; r < children.rowCount(); ++r)
        codes << children.value(r, 0).toLongLong();
    QList<qint64> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(codes, sorted);
}

TEST_F(DataReset, ShippedRowsInUserClassesSurvive) {
    gConn().executeScript(QStringLiteral(R"(
        INSERT INTO tStampClass VALUES (100001,'我的邮票',1,0,2,99);
        INSERT INTO tStampClass VALUES (100003,'顶层',0,0,1,99);
        UPDATE tStampClass SET parent_class_code=100001, class_level=3 WHERE class_code=8;
        UPDATE tStamp SET stamp_class_code=100001 WHERE stamp_id=5001;
        UPDATE tStamp SET stamp_class_code=100003 WHERE stamp_id=5002;
        INSERT INTO tContactClass VALUES (100001,'老朋友',1,0,2,99);
        UPDATE tContact SET contact_class_code=100001 WHERE contact_id=1;
    )"));
    const qint64 stamps = gConn().scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toLongLong();
    ASSERT_NO_THROW(modCommonDB::initData());

    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toLongLong(), stamps);
    EXPECT_EQ(
        gConn().scalar(QStringLiteral("SELECT parent_class_code FROM tStampClass WHERE class_code=8")).toLongLong(), 1);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_class_code FROM tStamp WHERE stamp_id=5001")).toLongLong(),
              1);
    EXPECT_LT(gConn().scalar(QStringLiteral("SELECT stamp_class_code FROM tStamp WHERE stamp_id=5002")).toLongLong(),
              100001);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT contact_class_code FROM tContact WHERE contact_id=1")).toLongLong(),
              1);
    for (const char* table : {"tStampClass", "tContactClass"})
        EXPECT_TRUE(classInvariantViolations(gConn(), QString::fromLatin1(table)).isEmpty())
            << classInvariantViolations(gConn(), QString::fromLatin1(table)).join(QLatin1Char('\n')).toStdString();
}

TEST_F(DataReset, FailureHalfWayChangesNothing) {
    addUserRows(gConn());
    // The users go last: everything before has run when this statement fails.
    gConn().executeScript(
        QStringLiteral("CREATE TRIGGER tFailUserDelete BEFORE DELETE ON tUser BEGIN SELECT RAISE(ABORT,'x'); END;"));
    const QMap<QString, QStringList> before = dumpTables(gConn());
    LogCapture log;
    ScriptedMessages messages;

    EXPECT_ANY_THROW(modCommonDB::initData());

    // The reset shows nothing itself: the maintenance window reports the error.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(gConn().inTransaction());
    EXPECT_EQ(dumpTables(gConn()), before);
    modCommonDB::ConnectionClose(gConn());
    db::Connection reread;
    reread.open(path(), db::currentFormatPassword());
    EXPECT_EQ(dumpTables(reread), before);
}

TEST_F(DataReset, OrderResetAloneThrowsToItsCaller) {
    addUserRows(gConn());
    gConn().executeScript(
        QStringLiteral("CREATE TRIGGER tFailOrderDelete BEFORE DELETE ON tOrder BEGIN SELECT RAISE(ABORT,'x'); END;"));
    ScriptedMessages messages;
    const int lines = gConn().scalar(QStringLiteral("SELECT count(*) FROM tOrderWare")).toInt();
    ASSERT_GT(lines, 0);
    EXPECT_THROW(modCommonDB::initOrderData(), AppError);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(gConn().inTransaction());
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tOrder")).toInt(), 3);
    // The lines, deleted before the orders, come back with them.
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tOrderWare")).toInt(), lines);

    gConn().executeScript(QStringLiteral("DROP TRIGGER tFailOrderDelete;"));
    modCommonDB::initOrderData();
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tOrder")).toInt(), 0);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tOrderWare")).toInt(), 0);
}

TEST_F(DataReset, StepAloneIsAllOrNothing) {
    addUserRows(gConn());
    gConn().executeScript(QStringLiteral(
        "CREATE TRIGGER tFailThemeDelete BEFORE DELETE ON tStampTheme BEGIN SELECT RAISE(ABORT,'x'); END;"));
    modCommonDB::initOrderData();
    const QMap<QString, QStringList> before = dumpTables(gConn());
    EXPECT_THROW(modCommonDB::initStampData(), AppError);
    EXPECT_FALSE(gConn().inTransaction());
    EXPECT_EQ(dumpTables(gConn()), before);
}

} // namespace
