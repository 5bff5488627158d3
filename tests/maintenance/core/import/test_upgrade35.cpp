// The import of 3.5 data files: the code maps and the stamp renumbering in memory, then whole
// imports of a 3.5 fixture (Jet 3 with GBK texts and Jet 4) into a data file built from the
// schema, and the refusals that must leave the current data exactly as it was.
#include "app/db/passwordhash.h"
#include "maintenance/core/import/codemap35.h"
#include "maintenance/core/import/upgrade35.h"
#include "tests/admin/admintestdata.h"
#include "tests/maintenance/fixture35.h"
#include "tests/maintenance/importchecks.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace upgrade;
using jetfixture::JetVersion;

namespace {

TEST(CodeMap35, FixedRowsMapAndMissingCodesFail) {
    struct Case {
        CodeMap35 map;
        const char* oldCode;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {unitMap35(), "01", 1},
        {unitMap35(), "06", 6},
        {unitMap35(), "07", std::nullopt},
        {moneyMap35(), "10", 4},
        {moneyMap35(), "04", std::nullopt},
        {typeMap35(), "01", 1},
        {typeMap35(), "10", 2},
        {typeMap35(), "02", 11},
        {typeMap35(), "09", 6},
        {stampClassMap35(), "root", 0},
        {stampClassMap35(), "10", 2},
        {stampClassMap35(), "1017", 9},
        {stampClassMap35(), "1025", 15},
        {stampClassMap35(), "", std::nullopt},
        {stampClassMap35(), "1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.map.find(QString::fromLatin1(c.oldCode)), c.expected) << c.oldCode;

    CodeMap35 grown = unitMap35();
    grown.add(QStringLiteral("U1"), 100001);
    grown.add(QStringLiteral("U1"), 100002); // the first pair wins
    EXPECT_EQ(grown.find(QStringLiteral("U1")), 100001);
    EXPECT_EQ(grown.size(), 8);
}

TEST(StampNumbering35, RangesMapArithmeticallyAndUserStampsCountFrom100001) {
    struct Case {
        const char* oldId;
        std::optional<qint64> catalogue;
    };
    const Case cases[] = {
        {"S10100001", 1},
        {"S10100050", 50},
        {"S10100138", 138},
        {"S10100139", std::nullopt},
        {"S10110001", 139},
        {"S10110079", 217},
        {"S10130021", 238},
        {"S10140001", 239},
        {"S10150195", 454},
        {"S10160001", 455},
        {"S10170001", 672},
        {"S10170379", 1050},
        {"S10170380", std::nullopt},
        {"S10170381", 1051},
        {"S10170382", 1052},
        {"S10170383", std::nullopt},
        {"S10170384", 1053},
        {"S10170424", 1093},
        {"S10200001", 1095},
        {"S10210010", 1152},
        {"S10250003", 1161},
        {"S10250004", std::nullopt},
        {"S101000010", std::nullopt},
        {"s10100001", std::nullopt},
        {"S1010000A", std::nullopt},
        {"U10100001", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StampNumbering35::catalogueId(QString::fromLatin1(c.oldId)), c.catalogue) << c.oldId;

    // S10100050 is missing: its neighbours keep their own ids, and the next range is untouched.
    const StampNumbering35 n({QStringLiteral("U2"), QStringLiteral("S10100051"), QStringLiteral("S10170383"),
                              QStringLiteral("U10170001"), QStringLiteral("S10100049"), QStringLiteral("U1"),
                              QStringLiteral("U10170003"), QStringLiteral("S10110001")});
    using K = StampId35::Kind;
    struct Numbered {
        const char* oldId;
        K kind;
        qint64 id;
    };
    const Numbered numbered[] = {{"S10100049", K::Catalogue, 49},   {"S10100051", K::Catalogue, 51},
                                 {"S10110001", K::Catalogue, 139},  {"U10170001", K::Catalogue, 1094},
                                 {"U10170003", K::Catalogue, 2515}, {"U2", K::User, 100001},
                                 {"U1", K::User, 100002},           {"S10170383", K::OutsideRange, 100003}};
    for (const Numbered& e : numbered) {
        const auto got = n.find(QString::fromLatin1(e.oldId));
        ASSERT_TRUE(got) << e.oldId;
        EXPECT_EQ(got->kind, e.kind) << e.oldId;
        EXPECT_EQ(got->id, e.id) << e.oldId;
    }
    EXPECT_EQ(n.outsideRanges(), QStringList{QStringLiteral("S10170383")});
    EXPECT_FALSE(n.find(QStringLiteral("S10100050")));

    EXPECT_THROW(StampNumbering35({QStringLiteral("U1"), QStringLiteral("U1")}), AppError);
    EXPECT_THROW(StampNumbering35({QStringLiteral(" ")}), AppError);
}

// --- Whole imports ---------------------------------------------------------------------------------

// The fixture with one more saved purchase record: one mint copy of stamp on date.
jetfixture::Database withPurchase(JetVersion version, const char* stamp, const QString& date) {
    jetfixture::Database db = fixtures35::database(version);
    for (jetfixture::Table& t : db.tables)
        if (t.name == QLatin1String("tStampHistory"))
            t.rows << QVariantList{
                QString::fromLatin1(stamp), 1, 1.0, 0, 0.0, QStringLiteral(""), date, QStringLiteral("1010"),
                QStringLiteral("2010")};
    return db;
}

class Import35 : public ::testing::TestWithParam<JetVersion> {
protected:
    void SetUp() override {
        loadToolsForTests();
        ASSERT_TRUE(dataDir.isValid() && oldDir.isValid());
        admintest::copyBase(dataFile());
        conn.open(dataFile(), db::currentFormatPassword());
        importTime = QDateTime(QDate(2026, 12, 14), QTime(11, 30, 0));
    }
    QString dataFile() const { return dataDir.filePath(QStringLiteral("Quorvel.zid")); }
    QString oldFile() const { return oldDir.filePath(QStringLiteral("Quorvel35.qvd")); }
    void writeOld(const jetfixture::Database& db) { jetfixture::writeFile(oldFile(), db); }

    ImportOutcome run() { return importV35(conn, oldFile(), importTime); }

    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        const db::Recordset rs = conn.query(sql, params);
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c)
                cells << rs.text(r, c);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every table of the data file, row by row.
    QStringList dump() {
        QStringList out;
        for (const QString& table :
             rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' "
                                 "ORDER BY name")))
            out << table << rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        return out;
    }

    QTemporaryDir dataDir, oldDir;
    db::Connection conn;
    QDateTime importTime;
};

TEST_P(Import35, ImportsUsersClassesStampsHoldingsPricesAndOrders) {
    writeOld(fixtures35::database(GetParam()));
    const QByteArray oldHash = admintest::fileHash(oldFile());
    const QStringList dataFolder = QDir(dataDir.path()).entryList(QDir::Files | QDir::Hidden);

    const ImportOutcome out = run();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QStringLiteral("1 枚邮票的编号不在目录范围内"))) << out.message.toStdString();
    // The holdings written, catalogue and user stamps apart.
    const QString held = QStringLiteral("SELECT count(*) FROM tStamp WHERE (count_new<>0 OR count_cancel<>0) AND ");
    EXPECT_TRUE(out.message.contains(
        QStringLiteral("目录邮票持有记录 %1、").arg(rows(held + QStringLiteral("stamp_id<100001")).value(0))))
        << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(
        QStringLiteral("；用户邮票持有记录 %1").arg(rows(held + QStringLiteral("stamp_id>=100001")).value(0))))
        << out.message.toStdString();

    // The older file is never changed, and nothing is left beside the data file.
    EXPECT_EQ(admintest::fileHash(oldFile()), oldHash);
    EXPECT_EQ(QDir(dataDir.path()).entryList(QDir::Files | QDir::Hidden), dataFolder);
    EXPECT_EQ(QDir(oldDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Quorvel35.qvd")});

    // User rows of the reference lists get codes from 100001 after the shipped rows; the user
    // classes hang under their mapped parents with levels from those parents.
    EXPECT_EQ(rows(QStringLiteral("SELECT class_code,class_name,important FROM tUnitClass WHERE class_code>100000")),
              (QStringList{"100001|条|8", "100002|方连|9"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT class_code,class_name FROM tMoneyClass WHERE class_code>100000")),
              QStringList{"100001|日元"});
    EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM tTypeClass WHERE class_code>100000")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT class_code,class_name,parent_class_code,class_level,has_children "
                                  "FROM tStampClass WHERE class_code>100000 ORDER BY class_code")),
              (QStringList{"100001|顶层|0|1|0", "100002|我的纪念|3|3|1", "100003|子类|100002|4|0"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT has_children FROM tStampClass WHERE class_code=3")), QStringList{"1"});

    // Stamps: ranges by arithmetic (3 is missing), the two shipped user stamps, the user's own
    // from 100001 and the id outside every range after them.
    EXPECT_EQ(rows(QStringLiteral("SELECT stamp_id,stamp_code,stamp_class_code,unit_code,value_money_code FROM tStamp "
                                  "WHERE stamp_id<5000 OR stamp_id>100000 ORDER BY stamp_id")),
              (QStringList{"1|纪1|3|1|1", "2|纪2|3|1|1", "4|纪4|3|2|1", "139|特1|4|1|1", "1051|T381|9|1|1",
                           "1094|T1094|9|1|1", "2515|T2515|9|1|1", "100001|自1|100002|100001|100001",
                           "100002|自2|100001|1|1", "100003|自3|3|100002|1", "100004|T外|9|1|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT stamp_name,created_date_time,last_updated_date_time FROM tStamp "
                                  "WHERE stamp_id=100001")),
              QStringList{"自编 O'Neil|2004-05-06 07:08:09|2005-06-07 08:09:10"});
    const db::Recordset pics =
        conn.query(QStringLiteral("SELECT stamp_id,pic,pic_ext FROM tStamp WHERE stamp_id IN (100001,100002) "
                                  "ORDER BY stamp_id"));
    ASSERT_EQ(pics.rowCount(), 2);
    EXPECT_EQ(pics.value(0, 1).toByteArray(), fixtures35::userPicture());
    EXPECT_EQ(pics.text(0, 2), QStringLiteral("jpg"));
    EXPECT_FALSE(pics.value(1, 1).isValid() && !pics.value(1, 1).isNull()) << "no picture without its extension";
    EXPECT_EQ(pics.text(1, 2), QString());

    // Holdings: bought less sold over the saved history records, on the renumbered stamps; the
    // record marked 作废 (status 2020) holds no copies.
    EXPECT_EQ(rows(QStringLiteral("SELECT stamp_id,count_new,count_cancel FROM tStamp "
                                  "WHERE count_new<>0 OR count_cancel<>0 ORDER BY stamp_id")),
              (QStringList{"1|1|1", "4|1|0", "100001|2|0"}));

    // Prices of 0501 and 0502 as sets 1 and 2; the third set is not imported. (The current set
    // gives every stamp it had no price for one at 0/0: checked below with the lists.)
    EXPECT_EQ(rows(QStringLiteral("SELECT stamp_id,quotation_id,price_market_new_ori,price_market_cancel_ori FROM "
                                  "tStampQuotation WHERE (stamp_id<5000 OR stamp_id>100000) AND quotation_id IN (1,2) "
                                  "ORDER BY stamp_id,quotation_id")),
              (QStringList{"1|1|10|5", "1|2|12|6", "4|1|40|20", "100001|1|7|2.5", "100001|2|7.5|3", "100004|1|1|1"}));

    // One purchase and one sale order per date, booked to the walk-in customer, stamped with the
    // import time, with totals equal to their lines.
    EXPECT_EQ(rows(QStringLiteral("SELECT order_no,order_class_code,contact_id,order_date,price_total,price_act,"
                                  "status,created_date_time FROM tOrder ORDER BY order_no")),
              (QStringList{"DIDA-20050110-0001|1010|2|2005-01-10|16|16|0110|2026-12-14 11:30:00",
                           "DIDA-20050201-0001|1010|2|2005-02-01|5|5|0110|2026-12-14 11:30:00",
                           "XSXK-20050110-0001|2010|2|2005-01-10|6|6|0110|2026-12-14 11:30:00",
                           "XSXK-20050305-0001|2010|2|2005-03-05|2|2|0110|2026-12-14 11:30:00"}));
    EXPECT_TRUE(
        rows(QStringLiteral("SELECT o.order_no FROM tOrder o WHERE o.price_total <> "
                            "(SELECT coalesce(sum(w.price_total),0) FROM tOrderWare w WHERE w.order_no=o.order_no)"))
            .isEmpty());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT order_no,stamp_id,stamp_code,unit_name,count_new,price_new,count_cancel,"
                            "price_cancel,price_total,remark FROM tOrderWare ORDER BY id")),
        (QStringList{"DIDA-20050110-0001|1|纪1|枚|2|1.5|1|3|6|首购", "DIDA-20050110-0001|4|纪4||1|10|0|0|10|",
                     "DIDA-20050201-0001|100001|自1|条|5|1|0|0|5|", "XSXK-20050110-0001|100001|自1|条|3|2|0|0|6|O'Neil",
                     "XSXK-20050305-0001|1|纪1|枚|1|2|0|0|2|"}));

    // Users of the user hashed; the default user takes the older password; the system user of
    // the same name in the older file is not imported.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT user_id,is_show,login_time,owner FROM tUser WHERE owner='U' ORDER BY user_id")),
        (QStringList{"lisi|0||U", "张三|1|2005-01-02 03:04:05|U"}));
    const auto password = [&](const char* user) {
        return conn.scalar(QStringLiteral("SELECT user_pwd FROM tUser WHERE user_id=?"), {QString::fromUtf8(user)})
            .toString();
    };
    EXPECT_TRUE(db::verifyPassword(QStringLiteral("zs'pw"), password("张三")));
    EXPECT_FALSE(password("张三").contains(QStringLiteral("zs'pw")));
    EXPECT_TRUE(db::verifyPassword(QStringLiteral("old-default"), password("Quorvel")));
    EXPECT_TRUE(db::verifyPassword(QStringLiteral("admin-test-pw"), password("QORBEX")));
    EXPECT_EQ(rows(QStringLiteral("SELECT is_show,login_time FROM tUser WHERE user_id='Quorvel'")),
              QStringList{"1|2005-06-07 08:09:10"});

    EXPECT_TRUE(conn.checkIntegrity().isEmpty());
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tQuotation WHERE active_status=1")).toInt(), 1);
    // Every stamp, imported or created, is listed under 全部邮品 and names rows that exist.
    EXPECT_EQ(importchecks::listedStamps(conn),
              conn.scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toLongLong());
    EXPECT_EQ(importchecks::danglingCodes(conn), QStringList());
    for (const char* table : {"tStampClass", "tUnitClass", "tMoneyClass", "tTypeClass"})
        EXPECT_EQ(classInvariantViolations(conn, QString::fromLatin1(table)), QStringList()) << table;
}

TEST_P(Import35, AFailureLateInTheWritesRollsBackTheResetAndEverythingElse) {
    // The last rows written are order lines: refused by the data file itself.
    conn.execute(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON tOrderWare "
                                "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    writeOld(fixtures35::database(GetParam()));
    const QStringList before = dump();
    const ImportOutcome out = run();
    EXPECT_FALSE(out.ok);
    // The engine's words go to the log; the user reads the step and the program's own words.
    EXPECT_FALSE(out.message.contains(QStringLiteral("injected failure"))) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QStringLiteral("时出错：程序运行时发生了意外的错误")))
        << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QStringLiteral("当前数据未作任何改动"))) << out.message.toStdString();
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(conn.inTransaction());
}

TEST_P(Import35, TheWalkInCustomerIsCreatedWhenTheCurrentFileLacksIt) {
    conn.execute(QStringLiteral("DELETE FROM tOrder"));
    conn.execute(QStringLiteral("DELETE FROM tContact WHERE contact_id=2"));
    writeOld(fixtures35::database(GetParam()));
    const ImportOutcome out = run();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT contact_id,contact_name FROM tContact WHERE contact_id=2")),
              QStringList{"2|散客"});
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT contact_id FROM tOrder")), QStringList{"2"});
}

// Holdings come from the saved records alone, whatever else the file keeps: they equal the sum
// over the records of status 2010 and what the rebuilt orders imply, stamp by stamp.
TEST_P(Import35, HoldingsAreTheSavedRecordsAndAgreeWithTheRebuiltOrders) {
    jetfixture::Database db = fixtures35::database(GetParam());
    for (jetfixture::Table& t : db.tables)
        if (t.name == QLatin1String("tStampHistory")) {
            auto rec = [](const char* stamp, int mint, int used, const char* date, const char* kind,
                          const char* status) {
                return QVariantList{QString::fromLatin1(stamp),
                                    mint,
                                    1.0,
                                    used,
                                    2.0,
                                    QStringLiteral(""),
                                    QString::fromLatin1(date),
                                    QString::fromLatin1(kind),
                                    QString::fromLatin1(status)};
            };
            t.rows << rec("S10100002", 6, 2, "2005-04-01", "1010", "2010")
                   << rec("S10100002", 9, 9, "2005-04-01", "1010", "2020")
                   << rec("S10100002", 1, 0, "2005-04-02", "1020", "2010")
                   << rec("S10100002", 3, 3, "2005-04-03", "1020", "2020");
        }
    // A table of the view's name that counts every status is not what the holdings follow.
    jetfixture::Table stat;
    stat.name = QStringLiteral("vStampItemStat");
    stat.columns = {{QStringLiteral("stamp_id"), jetfixture::ColumnType::Text, 12},
                    {QStringLiteral("count_new"), jetfixture::ColumnType::Integer},
                    {QStringLiteral("count_cancel"), jetfixture::ColumnType::Integer}};
    stat.rows = {{QStringLiteral("S10100002"), 11, -1}};
    db.tables << stat;
    writeOld(db);
    const ImportOutcome out = run();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT stamp_id,count_new,count_cancel FROM tStamp "
                                  "WHERE count_new<>0 OR count_cancel<>0 ORDER BY stamp_id")),
              (QStringList{"1|1|1", "2|5|2", "4|1|0", "100001|2|0"}));
    EXPECT_EQ(
        rows(QStringLiteral(
            "SELECT s.stamp_id FROM tStamp s WHERE s.count_new<>"
            "(SELECT coalesce(sum(CASE o.order_class_code WHEN 1010 THEN w.count_new ELSE -w.count_new END),0) "
            "FROM tOrderWare w JOIN tOrder o ON o.order_no=w.order_no WHERE w.stamp_id=s.stamp_id) "
            "OR s.count_cancel<>"
            "(SELECT coalesce(sum(CASE o.order_class_code WHEN 1010 THEN w.count_cancel ELSE -w.count_cancel END),0) "
            "FROM tOrderWare w JOIN tOrder o ON o.order_no=w.order_no WHERE w.stamp_id=s.stamp_id)")),
        QStringList());
}

// A date whose saved records all name stamps the file lacks still gets its order, without lines.
TEST_P(Import35, ADateWhoseRecordsNameNoKnownStampGetsAnOrderWithoutLines) {
    writeOld(withPurchase(GetParam(), "S99990001", QStringLiteral("2005-05-05")));
    const ImportOutcome out = run();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT order_class_code,price_total,price_act FROM tOrder WHERE order_no=?"),
                   {QStringLiteral("DIDA-20050505-0001")}),
              QStringList{"1010|0|0"});
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tOrderWare WHERE order_no=?"),
                   {QStringLiteral("DIDA-20050505-0001")}),
              QStringList{"0"});
}

// The 3.5 file compared user ids and owners without regard to case.
TEST_P(Import35, TheDefaultUserAndTheOwnerMatchWithoutRegardToCase) {
    jetfixture::Database db = fixtures35::database(GetParam());
    for (jetfixture::Table& t : db.tables)
        if (t.name == QLatin1String("tStampUser")) {
            t.rows[0][0] = QStringLiteral("quorvel");
            t.rows[2][4] = QStringLiteral("u");
        }
    writeOld(db);
    const ImportOutcome out = run();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_TRUE(db::verifyPassword(
        QStringLiteral("old-default"),
        conn.scalar(QStringLiteral("SELECT user_pwd FROM tUser WHERE user_id='Quorvel'")).toString()));
    EXPECT_EQ(rows(QStringLiteral("SELECT user_id,owner FROM tUser WHERE owner='U' ORDER BY user_id")),
              (QStringList{"lisi|U", "张三|U"}));
}

// One rule for the dates of the records the orders are rebuilt from: a day the calendar has,
// however the 3.5 program let it be typed, is written yyyy-mm-dd; any other is refused with its
// record named.
TEST_P(Import35, ARealDateIsAcceptedInAnyFormAndAnImpossibleOneRefused) {
    struct Row {
        const char* date;
        const char* orderNo; // nullptr: refused
        const char* orderDate;
    };
    const Row cases[] = {{"2005-1-1", "DIDA-20050101-0001", "2005-01-01"},
                         {"2005/01/02", "DIDA-20050102-0001", "2005-01-02"},
                         {"2005.3.4", "DIDA-20050304-0001", "2005-03-04"},
                         {"2004-02-29", "DIDA-20040229-0001", "2004-02-29"},
                         {"2005-13-45", nullptr, nullptr},
                         {"2005-02-29", nullptr, nullptr},
                         {"2005-00-10", nullptr, nullptr},
                         {"20050110", nullptr, nullptr},
                         {"", nullptr, nullptr}};
    for (const Row& row : cases) {
        SCOPED_TRACE(row.date);
        writeOld(withPurchase(GetParam(), "S10100002", QString::fromLatin1(row.date)));
        const QStringList before = dump();
        const ImportOutcome out = run();
        if (!row.orderNo) {
            EXPECT_FALSE(out.ok);
            EXPECT_TRUE(out.message.contains(
                QStringLiteral("邮票“S10100002”的交易记录的日期“%1”不是有效的日期").arg(QString::fromLatin1(row.date))))
                << out.message.toStdString();
            EXPECT_EQ(dump(), before);
            continue;
        }
        ASSERT_TRUE(out.ok) << out.message.toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT o.order_date,w.stamp_id FROM tOrder o JOIN tOrderWare w ON "
                                      "w.order_no=o.order_no WHERE o.order_no=?"),
                       {QString::fromLatin1(row.orderNo)}),
                  QStringList{QString::fromLatin1(row.orderDate) + QStringLiteral("|2")});
    }
}

// The same records on one day however its date was typed make one order.
TEST_P(Import35, OneDayTypedTwoWaysIsOneOrder) {
    writeOld(withPurchase(GetParam(), "S10100002", QStringLiteral("2005-1-10")));
    const ImportOutcome out = run();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tOrderWare WHERE order_no='DIDA-20050110-0001'")),
              QStringList{"3"});
}

// A second import of a file whose catalogue rows changed writes the new rows: what an import
// created the next one's reset takes away. The user rows of the first import were numbers this file
// gave, and the second import's go above them: the same rows as the changed file imported twice.
TEST_P(Import35, AnImportGivesTheSameDataWhateverWasImportedBefore) {
    writeOld(fixtures35::database(GetParam()));
    ASSERT_TRUE(run().ok);
    jetfixture::Database changed = fixtures35::database(GetParam());
    changed.tables[0].rows[0][6] = QStringLiteral("开国大典（新）");
    changed.tables[0].rows[0][5] = QStringLiteral("纪1新");
    writeOld(changed);
    ASSERT_TRUE(run().ok);
    // The password hashes take a new salt each time.
    const auto withoutHashes = [this] {
        conn.execute(QStringLiteral("UPDATE tUser SET user_pwd=''"));
        return dump();
    };
    const QStringList again = withoutHashes();
    EXPECT_EQ(rows(QStringLiteral("SELECT stamp_code,stamp_name FROM tStamp WHERE stamp_id=1")),
              QStringList{"纪1新|开国大典（新）"});

    conn.close();
    QFile::remove(dataFile());
    admintest::copyBase(dataFile());
    conn.open(dataFile(), db::currentFormatPassword());
    ASSERT_TRUE(run().ok);
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(withoutHashes(), again);
}

TEST_P(Import35, RefusalsLeaveTheCurrentDataUnchanged) {
    struct Case {
        const char* name;
        std::function<void(jetfixture::Database&)> spoil;
        const char* messagePart;
    };
    auto table = [](jetfixture::Database& db, const char* name) -> jetfixture::Table& {
        for (auto& t : db.tables)
            if (t.name == QLatin1String(name)) return t;
        throw std::runtime_error("no such fixture table");
    };
    const Case cases[] = {
        {"unmapped unit code", [&](auto& db) { table(db, "tStamp").rows[10][2] = QStringLiteral("99"); },
         "单位代码“99”"},
        {"empty class code", [&](auto& db) { table(db, "tStamp").rows[9][1] = QVariant(); }, "分类代码“”"},
        {"NULL price", [&](auto& db) { table(db, "tStampQuotation").rows[3][2] = QVariant(); }, "价格为空"},
        {"clashing user", [&](auto& db) { table(db, "tStampUser").rows[3][4] = QStringLiteral("U"); }, "QORBEX"},
        {"unplaced class", [&](auto& db) { table(db, "tStampClass").rows[4][3] = QStringLiteral("nowhere"); },
         "nowhere"},
        {"missing table", [&](auto& db) { db.tables.removeAt(1); }, "tUnitClass"},
        // A class code twice, as the other versions' imports refuse it: a user row after a user
        // row, after a shipped row, and a shipped row after a user row.
        {"user unit code twice",
         [&](auto& db) {
             table(db, "tUnitClass").rows << QVariantList{"U1", "条二", "U"};
         },
         "旧版数据文件的 tUnitClass 中类别代码 U1 重复，无法导入。"},
        {"user currency code of a shipped one",
         [&](auto& db) {
             table(db, "tMoneyClass").rows << QVariantList{"01", "美元", "U"};
         },
         "旧版数据文件的 tMoneyClass 中类别代码 01 重复，无法导入。"},
        {"user type code twice",
         [&](auto& db) {
             table(db, "tTypeClass").rows << QVariantList{"07", "小型张", "U"} << QVariantList{"07", "小本票", "S"};
         },
         "旧版数据文件的 tTypeClass 中类别代码 07 重复，无法导入。"},
        {"user stamp class code twice",
         [&](auto& db) {
             table(db, "tStampClass").rows << QVariantList{"30", "甲", "U", "root", 2, 0}
                                           << QVariantList{"30", "乙", "U", "root", 2, 0};
         },
         "旧版数据文件的 tStampClass 中类别代码 30 重复，无法导入。"},
        {"wrong password", [&](auto& db) { db.password = QStringLiteral("other"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jetfixture::Database db = fixtures35::database(GetParam());
        c.spoil(db);
        writeOld(db);
        const QStringList before = dump();
        const ImportOutcome out = run();
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.message.isEmpty());
        EXPECT_TRUE(out.message.contains(QString::fromUtf8(c.messagePart))) << out.message.toStdString();
        EXPECT_EQ(dump(), before);
    }
}

TEST_P(Import35, QvimportRuns35WithoutAWindow) {
    conn.close();
    const QString program = QStringLiteral(QV_STAGE_DIR "/qvimport");
    ASSERT_TRUE(QFile::exists(program));
    jetfixture::Database spoiled = fixtures35::database(GetParam());
    spoiled.tables[0].rows[10][2] = QStringLiteral("99");
    const QString bad = oldDir.filePath(QStringLiteral("bad.qvd"));
    jetfixture::writeFile(bad, spoiled);
    writeOld(fixtures35::database(GetParam()));
    struct Row {
        QString oldPath;
        int exitCode;
        const char* expected;
    };
    const Row runs[] = {{bad, 1, "3.5 版数据文件导入失败"}, {oldFile(), 0, "已导入 3.5 版数据文件：用户 2"}};
    QStringList stepLines;
    for (const Row& row : runs) {
        QProcess p;
        p.start(program, {QStringLiteral("3.5"), row.oldPath, dataFile()});
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), row.exitCode);
        // The steps as they end, then the outcome: on standard output when it succeeded.
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QStringList err = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        const QString last = row.exitCode == 0 ? out.trimmed() : err.value(err.size() - 1);
        EXPECT_EQ(out.count(QLatin1Char('\n')), row.exitCode == 0 ? 1 : 0) << out.toStdString();
        EXPECT_TRUE(last.contains(QString::fromUtf8(row.expected))) << last.toStdString();
        EXPECT_TRUE(err.value(0).startsWith(QStringLiteral("qvimport: 1/12 打开旧版数据文件: 0 rows")))
            << err.join('\n').toStdString();
        if (row.exitCode == 0) {
            EXPECT_TRUE(err.contains(QStringLiteral("qvimport: 7/12 导入邮票: 11 rows")))
                << err.join('\n').toStdString();
            stepLines = err;
        }
    }
    conn.open(dataFile(), db::currentFormatPassword());
    // The class rows the merge wrote.
    const QString merged = rows(QStringLiteral("SELECT (SELECT count(*) FROM tUnitClass WHERE class_code>=100001)+"
                                               "(SELECT count(*) FROM tMoneyClass WHERE class_code>=100001)+"
                                               "(SELECT count(*) FROM tTypeClass WHERE class_code>=100001)+"
                                               "(SELECT count(*) FROM tStampClass WHERE class_code>=100001)"))
                               .value(0);
    EXPECT_NE(merged, QStringLiteral("0"));
    EXPECT_TRUE(stepLines.contains(QStringLiteral("qvimport: 5/12 合并类别: %1 rows").arg(merged)))
        << stepLines.join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT count(*) FROM tOrder")), QStringList{"4"});
}

INSTANTIATE_TEST_SUITE_P(JetVersions, Import35, ::testing::Values(JetVersion::Jet3, JetVersion::Jet4),
                         [](const auto& info) { return info.param == JetVersion::Jet3 ? "Jet3" : "Jet4"; });

} // namespace
