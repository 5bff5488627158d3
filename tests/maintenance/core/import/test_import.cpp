// The import of 5.5, 5.0 and 4.x data files into a data file built from the real schema, from
// older files the Jet writer makes: what each import copies, maps and recomputes, that imported
// users log in with their old passwords, and that every failure (wrong version, damaged file, an
// error late in the import) leaves the current file exactly as it was.
#include "tests/maintenance/fixture35.h"
#include "tests/maintenance/importchecks.h"
#include "tests/maintenance/importfixtures.h"
#include "tests/testsupport.h"

#include "app/core/clsappinfo.h"
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/datareset.h"
#include "app/db/ids.h"
#include "app/db/login.h"
#include "maintenance/core/import/importsink.h"
#include "maintenance/core/import/upgrade.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>

using namespace importfixtures;

namespace {

using upgrade::OldVersion;

struct Case {
    const char* name;
    Layout layout;
    OldVersion version;
};

const Case kCases[] = {
    {"V55", Layout::V55, OldVersion::V55},
    {"V52", Layout::V55, OldVersion::V52},
    {"V50", Layout::V50, OldVersion::V50},
    {"V4x", Layout::V4x, OldVersion::V4x},
};

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_dataFile = m_dir.filePath(QStringLiteral("Quorvel.zid"));
        buildTestDataFile(m_dataFile);
        m_conn.open(m_dataFile, db::currentFormatPassword());
    }

    // The data file as built, whatever was imported into it before.
    void freshDataFile() {
        m_conn.close();
        QFile::remove(m_dataFile);
        buildTestDataFile(m_dataFile);
        m_conn.open(m_dataFile, db::currentFormatPassword());
    }

    QString writeBytes(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    QString writeOld(const Database& db, const QString& name = QStringLiteral("old.mdb")) {
        const QString path = m_dir.filePath(name);
        writeFile(path, db);
        return path;
    }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return m_conn.scalar(sql, params); }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toLongLong(); }

    // Every row of every table, as text, in a fixed order.
    QStringList dump() {
        QStringList out;
        const db::Recordset tables =
            m_conn.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
        for (int t = 0; t < tables.rowCount(); ++t) {
            const QString name = tables.text(t, 0);
            const int columns = m_conn.columnNames(name).size();
            QString order;
            for (int c = 1; c <= columns; ++c)
                order += (c > 1 ? QStringLiteral(",") : QString()) + QString::number(c);
            const db::Recordset rows =
                m_conn.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2").arg(name, order));
            for (int r = 0; r < rows.rowCount(); ++r) {
                QString line = name + QLatin1Char('|');
                for (int c = 0; c < columns; ++c) {
                    const QVariant v = rows.value(r, c);
                    line += (v.isNull()                            ? QStringLiteral("<null>")
                             : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                   : v.toString()) +
                            QLatin1Char('|');
                }
                out << line;
            }
        }
        return out;
    }

    QTemporaryDir m_dir;
    QString m_dataFile;
    db::Connection m_conn;
};

// --- What a successful import writes ---------------------------------------------------------

TEST(ImportIds, AnIdIsFoundOnceInsertedWhateverItsSize) {
    const QList<qint64> inserted{0, 5, 100001, (qint64(1) << 24) - 1, qint64(1) << 24, -3, qint64(1) << 40};
    const QList<qint64> absent{1, 6, 100002, (qint64(1) << 24) + 1, -2, (qint64(1) << 40) + 1};
    upgrade::IdSet ids;
    for (const qint64 id : inserted)
        ids.insert(id);
    for (const qint64 id : inserted)
        EXPECT_TRUE(ids.contains(id)) << id;
    for (const qint64 id : absent)
        EXPECT_FALSE(ids.contains(id)) << id;
}

TEST_F(ImportTest, EachVersionCopiesMergesAndRepairsAsTheOlderFileHoldsIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        freshDataFile();
        const Database old = oldDataFile(c.layout);
        const QString oldPath = writeOld(old);
        const qint64 shippedTypes = count(QStringLiteral("SELECT count(*) FROM tTypeClass WHERE class_code<100001"));
        const qint64 shippedTopContactClasses =
            count(QStringLiteral("SELECT max(important) FROM tContactClass WHERE parent_class_code=0"));

        const upgrade::ImportOutcome outcome = upgrade::runImport(c.version, m_conn, oldPath);
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_FALSE(m_conn.inTransaction());
        EXPECT_TRUE(m_conn.checkIntegrity().isEmpty()) << m_conn.checkIntegrity().join('\n').toStdString();

        // Every stamp is listed under 全部邮品 and names rows that exist, a user stamp whose
        // codes are NULL in the older file included.
        EXPECT_EQ(importchecks::listedStamps(m_conn), count(QStringLiteral("SELECT count(*) FROM tStamp")));
        EXPECT_EQ(importchecks::danglingCodes(m_conn), QStringList());
        EXPECT_EQ(scalar(QStringLiteral("SELECT unit_code||'/'||type_code||'/'||value_money_code FROM tStamp "
                                        "WHERE stamp_id=100002"))
                      .toString(),
                  QStringLiteral("%1/%2/%3")
                      .arg(count(QStringLiteral("SELECT class_code FROM tUnitClass ORDER BY important,class_code")))
                      .arg(count(QStringLiteral("SELECT class_code FROM tTypeClass ORDER BY important,class_code")))
                      .arg(count(QStringLiteral("SELECT class_code FROM tMoneyClass ORDER BY important,class_code"))));

        // Users: the two of owner "U", hashed, able to log in with their old passwords; the
        // default user takes the older password, the administrator keeps his.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tUser WHERE owner<>'S'")), 2);
        for (const auto& [id, pw] : importedUsers()) {
            EXPECT_EQ(Login::authenticate(m_conn, id, pw), id) << id.toStdString();
            EXPECT_TRUE(scalar(QStringLiteral("SELECT user_pwd FROM tUser WHERE user_id=?"), {id})
                            .toString()
                            .startsWith(QLatin1String("$argon2")));
        }
        EXPECT_EQ(count(QStringLiteral("SELECT is_show FROM tUser WHERE user_id='张三'")), 1); // -1 in the file
        // "u" in the file: a user made by a user is stored as every such user is.
        EXPECT_EQ(scalar(QStringLiteral("SELECT owner FROM tUser WHERE user_id='lisi'")).toString(),
                  QStringLiteral("U"));
        EXPECT_EQ(Login::authenticate(m_conn, QStringLiteral("Quorvel"), kOldDefaultPassword),
                  QStringLiteral("Quorvel"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT login_time FROM tUser WHERE user_id='Quorvel'")).toString(),
                  QStringLiteral("2012-01-01 08:00:00"));
        EXPECT_EQ(Login::authenticate(m_conn, QStringLiteral("QORBEX"), QStringLiteral("admin-test-pw")),
                  QStringLiteral("QORBEX"));

        // Class rows: codes kept, user rows after the current ones in their old order, trees whole.
        for (const QString& table :
             {QStringLiteral("tTypeClass"), QStringLiteral("tUnitClass"), QStringLiteral("tMoneyClass"),
              QStringLiteral("tContactClass"), QStringLiteral("tStampClass"), QStringLiteral("tTheme")}) {
            EXPECT_TRUE(classInvariantViolations(m_conn, table).isEmpty())
                << table.toStdString() << ": " << classInvariantViolations(m_conn, table).join('\n').toStdString();
            qint64 userRows = 0;
            for (const Table& t : old.tables)
                if (t.name == table)
                    for (const QVariantList& r : t.rows)
                        userRows += r.at(0).toLongLong() >= 100001;
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE class_code>=100001").arg(table)), userRows)
                << table.toStdString();
        }
        EXPECT_EQ(count(QStringLiteral("SELECT important FROM tTypeClass WHERE class_code=100002")), shippedTypes + 1);
        EXPECT_EQ(count(QStringLiteral("SELECT important FROM tTypeClass WHERE class_code=100001")), shippedTypes + 2);
        EXPECT_EQ(scalar(QStringLiteral("SELECT class_name FROM tTypeClass WHERE class_code=100001")).toString(),
                  QStringLiteral("型'A"));
        EXPECT_EQ(count(QStringLiteral("SELECT important FROM tContactClass WHERE class_code=100004")),
                  shippedTopContactClasses + 1);
        // User children of a shipped class follow its shipped children, in their old order.
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) FROM tContactClass WHERE parent_class_code=1 AND class_code<100001 "
                                 "AND important>(SELECT important FROM tContactClass WHERE class_code=100001)")),
            0);
        EXPECT_LT(count(QStringLiteral("SELECT important FROM tContactClass WHERE class_code=100001")),
                  count(QStringLiteral("SELECT important FROM tContactClass WHERE class_code=100002")));
        // Under a shipped class the current catalogue lacks: moved to the class above it.
        EXPECT_EQ(count(QStringLiteral("SELECT parent_class_code FROM tContactClass WHERE class_code=100005")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT class_level FROM tContactClass WHERE class_code=100003")), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT class_level FROM tStampClass WHERE class_code=100002")), 4);

        // Contacts: pictures byte for byte, only with an extension; NULL texts empty.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id>=100001")), 3);
        EXPECT_EQ(scalar(QStringLiteral("SELECT pic FROM tContact WHERE contact_id=100001")).toByteArray(),
                  pictureBytes(6000, 1));
        EXPECT_EQ(scalar(QStringLiteral("SELECT contact_name FROM tContact WHERE contact_id=100001")).toString(),
                  QStringLiteral("王'五"));
        EXPECT_TRUE(scalar(QStringLiteral("SELECT pic FROM tContact WHERE contact_id=100002")).isNull());
        EXPECT_EQ(scalar(QStringLiteral("SELECT contact_name||'/'||pic_ext||'/'||remark FROM tContact "
                                        "WHERE contact_id=100002"))
                      .toString(),
                  QStringLiteral("//"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT created_date_time FROM tContact WHERE contact_id=100001")).toString(),
                  QStringLiteral("2009-03-04 05:06:07"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT created_by FROM tContact WHERE contact_id=100001")).isNull(),
                  !isV5(c.layout));

        // User stamps, and the holdings of catalogue stamps as the older file holds them.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id>=100001")), 3);
        EXPECT_EQ(scalar(QStringLiteral("SELECT pic FROM tStamp WHERE stamp_id=100001")).toByteArray(),
                  pictureBytes(9000, 3));
        EXPECT_EQ(scalar(QStringLiteral("SELECT stamp_code||'/'||count_new||'/'||price_ori||'/'||pic_ext FROM tStamp "
                                        "WHERE stamp_id=100002"))
                      .toString(),
                  QStringLiteral("/0/0.0/"));
        EXPECT_EQ(count(QStringLiteral("SELECT stamp_class_code FROM tStamp WHERE stamp_id=100003")), 1);
        EXPECT_EQ(
            count(QStringLiteral("SELECT sum(count_new)*100+sum(count_cancel) FROM tStamp WHERE stamp_id>=100001")),
            502);
        const QString holdings = QStringLiteral(
            "SELECT count_new||'/'||count_cancel||'/'||count_new_init||'/'||count_cancel_init||'/'||memo||'/'||"
            "has_scattered FROM tStamp WHERE stamp_id=?");
        const bool v5 = isV5(c.layout);
        EXPECT_EQ(scalar(holdings, {5001}).toString(),
                  QStringLiteral("3/1/0/0/品相好/0")); // not moved by its order line
        EXPECT_EQ(scalar(holdings, {5002}).toString(),
                  v5 ? QStringLiteral("0/0/2/1//0") : QStringLiteral("0/0/0/0//0"));
        EXPECT_EQ(scalar(holdings, {5003}).toString(), QStringLiteral("0/0/0/0/只有备注/0"));
        EXPECT_EQ(scalar(holdings, {5004}).toString(),
                  v5 ? QStringLiteral("0/0/0/0//1") : QStringLiteral("0/0/0/0//0"));
        // The catalogue stamp the current file lacked, with its codes mapped to rows that exist.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT stamp_class_code||'/'||unit_code||'/'||value_money_code||'/'||count_new "
                                  "FROM tStamp WHERE stamp_id=?"),
                   {kMissingCatalogueStamp})
                .toString(),
            QStringLiteral("8/1/1/2"));

        // Exactly one current set: the older file's.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE active_status=1")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), 100001);
        EXPECT_EQ(scalar(QStringLiteral("SELECT remark FROM tQuotation WHERE quotation_id=100001")).toString(),
                  QStringLiteral("it's mine"));

        // Prices: catalogue rows replaced, the others added, a set the current file lacks left out.
        const QString price = QStringLiteral("SELECT price_market_new_ori||'/'||price_market_cancel_ori FROM "
                                             "tStampQuotation WHERE stamp_id=? AND quotation_id=?");
        EXPECT_EQ(scalar(price, {5001, 4}).toString(), QStringLiteral("1300.5/650.25"));
        EXPECT_EQ(scalar(price, {100002, 100002}).toString(), QStringLiteral("0.0/0.0"));
        EXPECT_EQ(scalar(price, {kMissingCatalogueStamp, 4}).toString(), QStringLiteral("3.0/1.0"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id<>100001 AND "
                                       "(stamp_id>=100001 OR quotation_id>=100001 OR stamp_id=?)"),
                        {kMissingCatalogueStamp}),
                  3);
        // The current set priced what the older file priced there, every other stamp at 0/0.
        EXPECT_EQ(scalar(price, {5001, 100001}).toString(), QStringLiteral("1400.0/700.0"));
        EXPECT_EQ(scalar(price, {kMissingCatalogueStamp, 100001}).toString(), QStringLiteral("3.5/1.5"));
        EXPECT_EQ(scalar(price, {5002, 100001}).toString(), QStringLiteral("0.0/0.0"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=100001")),
                  count(QStringLiteral("SELECT count(*) FROM tStamp")));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=9")), 0);

        // Orders and lines: numbers and ids kept, NULL amounts 0, a NULL contact stays empty.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 3);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT sum(price_total)+sum(price_act) FROM tOrder")).toDouble(),
                         27.0 + 25.0 + 2.4 + 2.4);
        EXPECT_TRUE(scalar(QStringLiteral("SELECT contact_id FROM tOrder WHERE order_no=?"), {kSaleNo}).isNull());
        EXPECT_EQ(scalar(QStringLiteral("SELECT remark FROM tOrder WHERE order_no=?"), {kSaleNo}).toString(),
                  QStringLiteral("it's sold"));
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM tOrderWare ORDER BY id)")).toString(),
            QStringLiteral("7,8,15,40"));
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT sum(price_total) FROM tOrderWare")).toDouble(),
                         25.0 + 2.0 + 4.0 + 2.4);
        EXPECT_EQ(count(QStringLiteral("SELECT count_new FROM tOrderWare WHERE id=15")), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT remark FROM tOrderWare WHERE id=7")).toString(),
                  v5 ? QStringLiteral("行'备注") : QString());

        // The shipped links stay; 5.x files bring their own links as well.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme")), 25 + (v5 ? 3 : 0));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id=5002 AND theme_id=2")), 1);

        // The planner's figures describe the imported file.
        EXPECT_EQ(scalar(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl='tStamp' AND idx='ixStampCode'"))
                      .toString()
                      .section(QLatin1Char(' '), 0, 0)
                      .toLongLong(),
                  count(QStringLiteral("SELECT count(*) FROM tStamp")));
    }
}

// A stamp or contact picture is bytes and an extension together: an extension without bytes
// (none at all, or none written) is no picture.
TEST_F(ImportTest, AnExtensionWithoutBytesIsNoPicture) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Database old = oldDataFile(c.layout);
        for (Table& t : old.tables) {
            if (t.name != QLatin1String("tStamp") && t.name != QLatin1String("tContact")) continue;
            for (QVariantList& r : t.rows)
                if (r.at(0).toLongLong() == 100003) {
                    r[r.size() - 2] = t.name == QLatin1String("tStamp") ? QVariant(QByteArray("")) : QVariant();
                    r[r.size() - 1] = QStringLiteral("jpg");
                }
        }
        const upgrade::ImportOutcome outcome = upgrade::runImport(c.version, m_conn, writeOld(old));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        for (const QString& sql :
             {QStringLiteral("SELECT pic IS NULL,pic_ext FROM tStamp WHERE stamp_id=100003"),
              QStringLiteral("SELECT pic IS NULL,pic_ext FROM tContact WHERE contact_id=100003")}) {
            const db::Recordset rs = m_conn.query(sql);
            ASSERT_EQ(rs.rowCount(), 1) << sql.toStdString();
            EXPECT_EQ(rs.text(0, 0) + QLatin1Char('/') + rs.text(0, 1), QStringLiteral("1/")) << sql.toStdString();
        }
    }
}

// An import writes the same rows whatever was imported before it: a catalogue stamp that an
// earlier import created (the current catalogue lacks it) goes with the next import's reset, and
// the next file's own row for it is written; the reset of the maintenance window takes it too.
TEST_F(ImportTest, AnImportGivesTheSameDataWhateverWasImportedBefore) {
    const auto withStamp888 = [](const QString& code, const QString& name, qint64 cls) {
        Database old = oldDataFile(Layout::V55);
        for (Table& t : old.tables)
            if (t.name == QLatin1String("tStamp")) {
                StampValues v;
                v.id = 888;
                v.cls = cls;
                v.code = code;
                v.name = name;
                v.date = QStringLiteral("1960");
                t.rows << stampRow(Layout::V55, v);
            }
        return old;
    };
    const QString first =
        writeOld(withStamp888(QStringLiteral("OLD"), QStringLiteral("旧目录邮票"), 1), QStringLiteral("first.mdb"));
    const QString second =
        writeOld(withStamp888(QStringLiteral("OLD2"), QStringLiteral("旧目录邮票"), 8), QStringLiteral("second.mdb"));
    const QString stamp888 = QStringLiteral("SELECT stamp_code||'/'||stamp_name||'/'||stamp_class_code FROM tStamp "
                                            "WHERE stamp_id=888");

    // Every row but the users' password hashes, whose salt is new each time.
    const auto rows = [this] {
        QStringList out = dump();
        out.removeIf([](const QString& line) { return line.startsWith(QLatin1String("tUser|")); });
        const db::Recordset users =
            m_conn.query(QStringLiteral("SELECT user_id,is_show,login_time,owner FROM tUser ORDER BY user_id"));
        for (int r = 0; r < users.rowCount(); ++r)
            out << users.text(r, 0) + '|' + users.text(r, 1) + '|' + users.text(r, 2) + '|' + users.text(r, 3);
        return out;
    };

    // Into a fresh data file.
    ASSERT_TRUE(upgrade::runImport(OldVersion::V55, m_conn, second).ok);
    EXPECT_EQ(scalar(stamp888).toString(), QStringLiteral("OLD2/旧目录邮票/8"));
    const QStringList fresh = rows();

    // After another import, and after importing the file twice.
    for (const QString& before : {first, second}) {
        SCOPED_TRACE(before.toStdString());
        ASSERT_TRUE(upgrade::runImport(OldVersion::V55, m_conn, before).ok);
        const upgrade::ImportOutcome outcome = upgrade::runImport(OldVersion::V55, m_conn, second);
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(scalar(stamp888).toString(), QStringLiteral("OLD2/旧目录邮票/8"));
        // Two catalogue stamps the current catalogue lacks, made again from this file.
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("补入当前目录没有的目录邮票 2 枚")))
            << outcome.message.toStdString();
        EXPECT_EQ(rows(), fresh);
    }

    // The data reset leaves the shipped catalogue alone.
    const qint64 shipped = count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id<100001")) - 2;
    modCommonDB::initData(m_conn);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id IN (888,?)"), {kMissingCatalogueStamp}),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id<100001")), shipped);
    EXPECT_TRUE(m_conn.checkIntegrity().isEmpty());
}

// A number is given once in a data file's life, an import's rows included: the older file's user
// stamps, contacts and quotation sets go above the ids this file gave before (and its reset freed),
// and its orders above the numbers their day gave, every reference going with them. A day that
// gave no number keeps the older number.
TEST_F(ImportTest, AnImportedRowTakesNoNumberTheFileGaveBefore) {
    const QString user = gAppInfo().UserId;
    gAppInfo().UserId = QStringLiteral("Quorvel");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        freshDataFile();
        // Five ids of each table and three numbers of the purchase's day, given and never used.
        qint64 last[3] = {};
        const char* numbered[3][2] = {
            {"tStamp", "stamp_id"}, {"tContact", "contact_id"}, {"tQuotation", "quotation_id"}};
        for (int t = 0; t < 3; ++t)
            for (int i = 0; i < 5; ++i)
                last[t] = modStamp::getNewId(m_conn, QString::fromLatin1(numbered[t][0]),
                                             QString::fromLatin1(numbered[t][1]));
        for (int i = 0; i < 3; ++i)
            modStamp::takeSeriesNumber(m_conn, QStringLiteral("DIDA-20100101-"), 0);
        ASSERT_GE(last[0], 100005);
        const qint64 stamp = last[0] + 1, contact = last[1] + 1, set = last[2] + 1;

        const upgrade::ImportOutcome outcome = upgrade::runImport(c.version, m_conn, writeOld(oldDataFile(c.layout)));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_TRUE(m_conn.checkIntegrity().isEmpty()) << m_conn.checkIntegrity().join('\n').toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id BETWEEN 100001 AND ?"), {last[0]}),
                  0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id>?"), {last[0]}), 3);
        EXPECT_EQ(
            count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id BETWEEN 100001 AND ?"), {last[1]}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id>?"), {last[1]}), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), set);
        // The references went with the rows: the purchase's contact, its lines' stamp, the prices.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no=?"), {kPurchaseNo}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT contact_id FROM tOrder WHERE order_no='DIDA-20100101-0004'")), contact);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrderWare WHERE order_no='DIDA-20100101-0004' AND "
                                       "stamp_id IN (?,5001)"),
                        {stamp}),
                  2);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_no=?"), {kSaleNo}), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT price_market_new_ori||'/'||price_market_cancel_ori FROM "
                                        "tStampQuotation WHERE stamp_id=? AND quotation_id=?"),
                         {stamp, set})
                      .toString(),
                  QStringLiteral("11.0/5.5"));
        // The next id the file gives lies above the imported rows.
        EXPECT_GT(modStamp::getNewId(m_conn, QStringLiteral("tStamp"), QStringLiteral("stamp_id")), stamp + 2);
    }
    gAppInfo().UserId = user;
}

// A link to a theme neither file holds would name nothing: it is left out and counted, as prices
// of stamps the file lacks are.
TEST_F(ImportTest, AThemeLinkToAMissingThemeIsLeftOutAndCounted) {
    Database old = oldDataFile(Layout::V55);
    for (Table& t : old.tables)
        if (t.name == QLatin1String("tStampTheme")) t.rows << QVariantList{5001, 424242} << QVariantList{100001, 99999};
    const upgrade::ImportOutcome outcome = upgrade::runImport(OldVersion::V55, m_conn, writeOld(old));
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE theme_id NOT IN "
                                   "(SELECT class_code FROM tTheme)")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme")), 25 + 3);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("主题关联 3；")) &&
                outcome.message.contains(QStringLiteral("2 条主题关联所属的主题在数据文件中不存在，未导入")))
        << outcome.message.toStdString();
}

// A class code the older file gives twice is refused in words that name the table and the code.
TEST_F(ImportTest, ADuplicateClassCodeIsRefusedNamingTheTableAndTheCode) {
    struct Row {
        const char* table;
        QVariantList duplicate;
    };
    const Row rows[] = {{"tTypeClass", {100001, QStringLiteral("型C"), 0, 1, 0, 4}},
                        {"tStampClass", {100002, QStringLiteral("另一子类"), 100001, 4, 0, 2}},
                        {"tTheme", {100001, QStringLiteral("主题乙"), 0, 1, 0, 21}}};
    const QStringList before = dump();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.table);
        Database old = oldDataFile(Layout::V55);
        for (Table& t : old.tables)
            if (t.name == QLatin1String(row.table)) t.rows << row.duplicate;
        const upgrade::ImportOutcome outcome = upgrade::runImport(OldVersion::V55, m_conn, writeOld(old));
        EXPECT_FALSE(outcome.ok);
        const QString expected = QStringLiteral("旧版数据文件的 %1 中类别代码 %2 重复，无法导入。")
                                     .arg(QLatin1String(row.table))
                                     .arg(row.duplicate.at(0).toLongLong());
        EXPECT_TRUE(outcome.message.contains(expected)) << outcome.message.toStdString();
        EXPECT_FALSE(outcome.message.contains(QLatin1String("UNIQUE"))) << outcome.message.toStdString();
        EXPECT_EQ(dump(), before);
    }
}

// The fixture's table of that name.
Table& tableOf(Database& db, const char* name) {
    for (Table& t : db.tables)
        if (t.name == QLatin1String(name)) return t;
    throw std::runtime_error(std::string("no fixture table ") + name);
}

int columnOf(const Table& t, const char* name) {
    for (int i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == QLatin1String(name)) return i;
    throw std::runtime_error(std::string("no fixture column ") + name);
}

// One amount of an older file: the table, the row (its place in the fixture) and the column.
struct AmountAt {
    const char* table;
    int row;
    const char* column;
};

void setAmount(Database& db, const AmountAt& at, const QVariant& amount) {
    Table& t = tableOf(db, at.table);
    t.rows[at.row][columnOf(t, at.column)] = amount;
}

const Case kCase35 = {"V35", Layout::V55, OldVersion::V35};

upgrade::ImportOutcome runCase(const Case& c, db::Connection& conn, const QString& path) {
    return upgrade::runImport(c.version, conn, path);
}

// An amount the data file may not hold (an infinity, NaN, a magnitude beyond the largest box
// amount), in every money column each format reads, is refused in words that name the record and
// the field as the older program showed them (a stamp by its code and name, an order by its
// number, a 3.5 record by its date), without a table, a column or an error number, and nothing is
// kept.
TEST_F(ImportTest, AnAmountOutsideTheMoneyRangeIsRefusedNamingWhereItStands) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } amounts[] = {{inf, "∞"},
                   {-inf, "-∞"},
                   {std::nan(""), "非数值"},
                   {1e308, "1e+308"},
                   {1e12, "1,000,000,000,000.00"},
                   {-1e10, "-10,000,000,000.00"}};
    struct Spot {
        const Case* format;
        AmountAt at;
        const char* where;
    };
    // 4.x and 5.x: user stamp U1, its price in the set of 2010-01, the purchase order and its
    // line of stamp C5001. 3.5: user stamp 自3, the price of 纪1 in set 0501, the purchase of
    // 2005-01-10 of 纪1.
    std::vector<Spot> spots;
    for (const Case& c : kCases)
        for (const auto& [at, where] : std::initializer_list<std::pair<AmountAt, const char*>>{
                 {{"tStamp", 0, "price_ori"}, "旧版数据文件中邮票 U1“自制'封”的面值为 "},
                 {{"tStampQuotation", 3, "price_market_new_ori"},
                  "旧版数据文件中邮票 U1“自制'封”在 2010-01 行情中的新票行情为 "},
                 {{"tStampQuotation", 3, "price_market_cancel_ori"},
                  "旧版数据文件中邮票 U1“自制'封”在 2010-01 行情中的盖销行情为 "},
                 {{"tOrder", 0, "price_total"}, "旧版数据文件中订单 DIDA-20100101-0001 的金额为 "},
                 {{"tOrder", 0, "price_act"}, "旧版数据文件中订单 DIDA-20100101-0001 的实际金额为 "},
                 {{"tOrderWare", 1, "price_new"},
                  "旧版数据文件中订单 DIDA-20100101-0001 中邮票 C5001“邮票5001”的新票单价为 "},
                 {{"tOrderWare", 1, "price_cancel"},
                  "旧版数据文件中订单 DIDA-20100101-0001 中邮票 C5001“邮票5001”的盖销单价为 "},
                 {{"tOrderWare", 1, "price_total"},
                  "旧版数据文件中订单 DIDA-20100101-0001 中邮票 C5001“邮票5001”的金额小计为 "}})
            spots.push_back({&c, at, where});
    for (const auto& [at, where] : std::initializer_list<std::pair<AmountAt, const char*>>{
             {{"tStamp", 10, "price_ori"}, "旧版数据文件中邮票 自3“用户单位”的面值为 "},
             {{"tStampQuotation", 0, "price_market_new_ori"},
              "旧版数据文件中邮票 纪1“开国大典”在行情 0501 中的新票行情为 "},
             {{"tStampQuotation", 0, "price_market_cancel_ori"},
              "旧版数据文件中邮票 纪1“开国大典”在行情 0501 中的盖销行情为 "},
             {{"tStampHistory", 0, "price_new"},
              "旧版数据文件中日期为 2005-01-10 的进货记录中邮票 纪1“开国大典”的新票单价为 "},
             {{"tStampHistory", 0, "price_cancel"},
              "旧版数据文件中日期为 2005-01-10 的进货记录中邮票 纪1“开国大典”的盖销单价为 "}})
        spots.push_back({&kCase35, at, where});

    const QStringList before = dump();
    const QString range = QStringLiteral("，不在金额范围 -999,999,999.99 至 999,999,999.99 之内，无法导入。");
    for (size_t i = 0; i < spots.size(); ++i) {
        const Spot& spot = spots[i];
        const auto& a = amounts[i % std::size(amounts)];
        SCOPED_TRACE(std::string(spot.format->name) + " " + spot.at.table + "." + spot.at.column + " = " + a.text);
        const bool v35 = spot.format == &kCase35;
        Database old = v35 ? fixtures35::database(JetVersion::Jet4) : oldDataFile(spot.format->layout);
        setAmount(old, spot.at, a.value);
        const upgrade::ImportOutcome outcome = runCase(*spot.format, m_conn, writeOld(old));
        EXPECT_FALSE(outcome.ok);
        const QString message = outcome.message;
        EXPECT_TRUE(message.contains(QString::fromUtf8(spot.where) + QString::fromUtf8(a.text) + range))
            << message.toStdString();
        for (const char* never : {"tStamp", "tOrder", "tQuotation", "price_", "3021", "Ware", "Quotation"})
            EXPECT_FALSE(message.contains(QLatin1String(never))) << message.toStdString();
        EXPECT_EQ(dump(), before);
    }

    // 3.5 keeps no amounts of lines or orders: those the import works out from its records are
    // held to the range as well, named by the records' date.
    const struct {
        double first, second; // the new prices of the two purchases of 2005-01-10
        const char* where;
    } sums[] = {
        {999999999.99, 1, "日期为 2005-01-10 的进货记录中邮票 纪1“开国大典”的金额（数量乘以单价）为 2,000,000,002.98"},
        {300000000, 600000000, "日期为 2005-01-10 的进货记录的合计金额为 1,200,000,003.00"}};
    for (const auto& sum : sums) {
        SCOPED_TRACE(sum.where);
        Database old = fixtures35::database(JetVersion::Jet4);
        setAmount(old, {"tStampHistory", 0, "price_new"}, sum.first);
        setAmount(old, {"tStampHistory", 1, "price_new"}, sum.second);
        const upgrade::ImportOutcome outcome = runCase(kCase35, m_conn, writeOld(old));
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(sum.where) + range)) << outcome.message.toStdString();
        EXPECT_EQ(dump(), before);
    }
}

// A negative amount (a refund, a correction) is one the older program let the collector store:
// every money column of each format takes it as it stands.
TEST_F(ImportTest, NegativeAmountsOfAnOlderFileAreTaken) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        freshDataFile();
        Database old = oldDataFile(c.layout);
        setAmount(old, {"tStamp", 0, "price_ori"}, -1.5);
        setAmount(old, {"tStampQuotation", 3, "price_market_new_ori"}, -11.0);
        setAmount(old, {"tStampQuotation", 3, "price_market_cancel_ori"}, -999999999.99);
        setAmount(old, {"tOrder", 0, "price_total"}, -27.0);
        setAmount(old, {"tOrder", 0, "price_act"}, -25.0);
        setAmount(old, {"tOrderWare", 1, "price_new"}, -10.0);
        setAmount(old, {"tOrderWare", 1, "price_cancel"}, -0.01);
        setAmount(old, {"tOrderWare", 1, "price_total"}, -10.0);
        const upgrade::ImportOutcome outcome = upgrade::runImport(c.version, m_conn, writeOld(old));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT price_ori FROM tStamp WHERE stamp_id=100001")).toDouble(), -1.5);
        EXPECT_EQ(scalar(QStringLiteral("SELECT price_market_new_ori||'|'||price_market_cancel_ori FROM "
                                        "tStampQuotation WHERE stamp_id=100001 AND quotation_id=100001"))
                      .toString(),
                  QStringLiteral("-11.0|-999999999.99"));
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT price_total||'|'||price_act FROM tOrder WHERE order_no=?"), {kPurchaseNo})
                .toString(),
            QStringLiteral("-27.0|-25.0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT price_new||'|'||price_cancel||'|'||price_total FROM tOrderWare "
                                        "WHERE id=8"))
                      .toString(),
                  QStringLiteral("-10.0|-0.01|-10.0"));
    }

    // 3.5: a stamp's face value, a price of a set, and the prices of a purchase record, from which
    // the line and the order are worked out.
    freshDataFile();
    Database old = fixtures35::database(JetVersion::Jet4);
    setAmount(old, {"tStamp", 10, "price_ori"}, -0.2);
    setAmount(old, {"tStampQuotation", 0, "price_market_new_ori"}, -10.0);
    setAmount(old, {"tStampHistory", 0, "price_new"}, -1.5);
    setAmount(old, {"tStampHistory", 0, "price_cancel"}, -3.0);
    const upgrade::ImportOutcome outcome = runCase(kCase35, m_conn, writeOld(old));
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT price_ori FROM tStamp WHERE stamp_code='自3'")).toDouble(), -0.2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT price_market_new_ori FROM tStampQuotation WHERE stamp_id=1 AND "
                                    "quotation_id=1"))
                  .toDouble(),
              -10.0);
    // 2 × -1.5 + 1 × -3.0 on the line of 纪1, then 1 × 10.0 of 和平鸽 on the same day.
    EXPECT_EQ(scalar(QStringLiteral("SELECT price_new||'|'||price_cancel||'|'||price_total FROM tOrderWare WHERE "
                                    "order_no='DIDA-20050110-0001' AND stamp_id=1"))
                  .toString(),
              QStringLiteral("-1.5|-3.0|-6.0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT price_total||'|'||price_act FROM tOrder WHERE "
                                    "order_no='DIDA-20050110-0001'"))
                  .toString(),
              QStringLiteral("4.0|4.0"));
}

// The catalogue holdings the summary counts ("目录邮票持有记录 N").
int summaryHoldings(const QString& message) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("目录邮票持有记录 (\\d+)")).match(message);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A negative holding (a sale recorded before its purchase) is what the older program showed: every
// importer takes it as stored, on a catalogue stamp with or without a note, on an own stamp, and a
// 3.5 stamp sold more than bought, and the summary counts each such record.
TEST_F(ImportTest, HoldingsOfAnOlderFileFollowOneRule) {
    const QString counts = QStringLiteral("SELECT count_new||'|'||count_cancel FROM tStamp WHERE stamp_id=?");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        freshDataFile();
        const upgrade::ImportOutcome plain = upgrade::runImport(c.version, m_conn, writeOld(oldDataFile(c.layout)));
        ASSERT_TRUE(plain.ok) << plain.message.toStdString();
        const int plainHoldings = summaryHoldings(plain.message);
        ASSERT_GT(plainHoldings, 0) << plain.message.toStdString();

        freshDataFile();
        Database old = oldDataFile(c.layout);
        // 5005: a catalogue stamp that held nothing and has no note; 5003: one with a note;
        // 100003: an own stamp.
        setAmount(old, {"tStamp", 7, "count_new"}, -3);
        setAmount(old, {"tStamp", 7, "count_cancel"}, -1);
        setAmount(old, {"tStamp", 5, "count_new"}, -2);
        setAmount(old, {"tStamp", 2, "count_new"}, -4);
        if (isV5(c.layout)) setAmount(old, {"tStamp", 7, "count_new_init"}, -5);
        const upgrade::ImportOutcome outcome = upgrade::runImport(c.version, m_conn, writeOld(old));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(scalar(counts, {5005}).toString(), QStringLiteral("-3|-1"));
        EXPECT_EQ(scalar(counts, {5003}).toString(), QStringLiteral("-2|0"));
        EXPECT_EQ(scalar(counts, {100003}).toString(), QStringLiteral("-4|0"));
        if (isV5(c.layout)) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT count_new_init FROM tStamp WHERE stamp_id=5005")).toInt(), -5);
        }
        // 5005 is one record more; 5003 was counted for its note already.
        EXPECT_EQ(summaryHoldings(outcome.message), plainHoldings + 1) << outcome.message.toStdString();
    }

    // 3.5: 纪1 bought 2 new and 1 used, then sold 5 new and 2 used; the own stamp 自1 sold 8 before 5 were
    // bought. Both held what the older program showed, beside their sales.
    SCOPED_TRACE("V35");
    freshDataFile();
    const upgrade::ImportOutcome plain = runCase(kCase35, m_conn, writeOld(fixtures35::database(JetVersion::Jet4)));
    ASSERT_TRUE(plain.ok) << plain.message.toStdString();
    freshDataFile();
    Database old = fixtures35::database(JetVersion::Jet4);
    setAmount(old, {"tStampHistory", 4, "count_new"}, 5);
    setAmount(old, {"tStampHistory", 4, "count_cancel"}, 2);
    setAmount(old, {"tStampHistory", 2, "count_new"}, 8);
    const upgrade::ImportOutcome outcome = runCase(kCase35, m_conn, writeOld(old));
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(scalar(counts, {1}).toString(), QStringLiteral("-3|-1"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT count_new||'|'||count_cancel FROM tStamp WHERE stamp_code='自1'")).toString(),
        QStringLiteral("-3|0"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrderWare w JOIN tOrder o ON o.order_no=w.order_no "
                                   "WHERE w.stamp_id=1 AND w.count_new=5")),
              1);
    EXPECT_EQ(summaryHoldings(outcome.message), summaryHoldings(plain.message)) << outcome.message.toStdString();
    const QRegularExpression userHoldings(QStringLiteral("用户邮票持有记录 \\d+"));
    EXPECT_EQ(userHoldings.match(outcome.message).captured(), userHoldings.match(plain.message).captured());
    EXPECT_TRUE(userHoldings.match(outcome.message).hasMatch()) << outcome.message.toStdString();
}

// Each step that writes ends with the rows it wrote, as the data file holds them afterwards.
TEST_F(ImportTest, EachStepEndsWithTheRowsItWrote) {
    for (const auto& [version, layout] :
         {std::pair{upgrade::OldVersion::V55, Layout::V55}, std::pair{upgrade::OldVersion::V50, Layout::V50},
          std::pair{upgrade::OldVersion::V4x, Layout::V4x}}) {
        SCOPED_TRACE(upgrade::versionText(version).toStdString());
        // A fresh data file each time: the reset keeps what the file shares with the catalogue.
        freshDataFile();
        QHash<QString, qint64> written;
        const upgrade::ImportOutcome outcome =
            upgrade::runImport(version, m_conn, writeOld(oldDataFile(layout)), [&](const upgrade::ImportStep& step) {
                if (step.finished) written.insert(step.name, step.rows);
                return true;
            });
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        const bool v5 = isV5(layout);
        EXPECT_EQ(written.value(QStringLiteral("导入用户")),
                  count(QStringLiteral("SELECT count(*) FROM tUser WHERE owner='U'")));
        // Types, units and currencies, and the contact classes.
        EXPECT_EQ(written.value(QStringLiteral("合并类别")),
                  count(QStringLiteral("SELECT (SELECT count(*) FROM tTypeClass WHERE class_code>=100001)+"
                                       "(SELECT count(*) FROM tUnitClass WHERE class_code>=100001)+"
                                       "(SELECT count(*) FROM tMoneyClass WHERE class_code>=100001)+"
                                       "(SELECT count(*) FROM tContactClass WHERE class_code>=100001)")));
        EXPECT_EQ(written.value(QStringLiteral("导入联系人")),
                  count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id>=100001")));
        EXPECT_EQ(written.value(QStringLiteral("合并邮票类别")),
                  count(QStringLiteral("SELECT count(*) FROM tStampClass WHERE class_code>=100001")));
        // User stamps, the catalogue stamp made, and the holdings of 5001, 5003 and 7777, and in a
        // 5.x file of 5002 and 5004 (opening counts, scattered flag) as well.
        EXPECT_EQ(written.value(QStringLiteral("导入邮票和持有数")), 3 + 1 + (v5 ? 5 : 3));
        EXPECT_EQ(written.value(QStringLiteral("导入行情")),
                  count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE quotation_id>=100001")));
        // The file's 8 prices but the one of a set the current file lacks.
        EXPECT_EQ(written.value(QStringLiteral("导入价格")), 7);
        EXPECT_EQ(written.value(QStringLiteral("导入订单")), count(QStringLiteral("SELECT count(*) FROM tOrder")));
        EXPECT_EQ(written.value(QStringLiteral("导入订单明细")),
                  count(QStringLiteral("SELECT count(*) FROM tOrderWare")));
        if (v5) {
            EXPECT_EQ(written.value(QStringLiteral("导入主题")),
                      count(QStringLiteral("SELECT count(*) FROM tTheme WHERE class_code>=100001")) +
                          count(QStringLiteral("SELECT count(*) FROM tStampTheme")) - 25);
        }
        // The stamps without a price in the current set, priced 0/0.
        EXPECT_EQ(written.value(QStringLiteral("提交导入")),
                  count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=100001 AND "
                                       "price_market_new_ori=0 AND price_market_cancel_ori=0")));
    }
}

// A newer file holds the shipped theme links too: the import passes over the ones already there.
TEST_F(ImportTest, ShippedThemeLinksInTheOlderFileAreKeptOnce) {
    Database old = oldDataFile(Layout::V55);
    for (Table& t : old.tables)
        if (t.name == QLatin1String("tStampTheme")) t.rows << QVariantList{5002, 1} << QVariantList{5013, 2};
    const upgrade::ImportOutcome outcome = upgrade::runImport(OldVersion::V55, m_conn, writeOld(old));
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme")), 25 + 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id=5002 AND theme_id=1")), 1);
}

// A flat list of an older file need not carry the tree columns: its merge reads only the code,
// the name and the sort position.
TEST_F(ImportTest, AFlatListWithoutTreeColumnsIsImported) {
    Database old = oldDataFile(Layout::V4x);
    for (Table& t : old.tables)
        if (t.name == QLatin1String("tTypeClass"))
            for (const char* column : {"parent_class_code", "class_level", "has_children"}) {
                const int i = int(std::find_if(t.columns.begin(), t.columns.end(),
                                               [&](const Column& c) { return c.name == QLatin1String(column); }) -
                                  t.columns.begin());
                ASSERT_LT(i, t.columns.size());
                t.columns.removeAt(i);
                for (QVariantList& r : t.rows)
                    r.removeAt(i);
            }
    const upgrade::ImportOutcome outcome = upgrade::runImport(OldVersion::V4x, m_conn, writeOld(old));
    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tTypeClass WHERE class_code>=100001")), 2);
    EXPECT_TRUE(classInvariantViolations(m_conn, QStringLiteral("tTypeClass")).isEmpty());
}

// The older file's current set is a catalogue set the current file holds, or none at all.
TEST_F(ImportTest, ExactlyOneSetIsCurrentWhateverTheOlderFileMarks) {
    struct Row {
        const char* name;
        QList<qint64> currentInOld;
        qint64 expected;
    };
    const Row rows[] = {{"catalogue set", {9, 4}, 4}, {"none", {}, 4}, {"a user set", {100002}, 100002}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Database old = oldDataFile(Layout::V55);
        for (Table& t : old.tables)
            if (t.name == QLatin1String("tQuotation"))
                for (QVariantList& r : t.rows)
                    r[3] = row.currentInOld.contains(r.at(0).toLongLong()) ? -1 : 0;
        const upgrade::ImportOutcome outcome = upgrade::runImport(OldVersion::V55, m_conn, writeOld(old));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE active_status=1")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), row.expected);
    }
}

// The summary's note of stamps without a price in the current set counts only the stamps the older
// file brought (its own and the catalogue stamps it added): the shipped catalogue's stamps it did
// not price get their row of 0 too, but are no stamps of the user's to tell of.
TEST_F(ImportTest, TheSummaryCountsOnlyTheStampsTheOlderFileBroughtWithoutAPrice) {
    for (const int unpricedOwn : {0, 1}) {
        SCOPED_TRACE(unpricedOwn);
        Database old = oldDataFile(Layout::V55);
        QSet<qint64> brought, priced;
        for (Table& t : old.tables) {
            if (t.name == QLatin1String("tQuotation"))
                for (QVariantList& r : t.rows)
                    r[3] = r.at(0).toLongLong() == 100001 ? -1 : 0;
            if (t.name == QLatin1String("tStampQuotation")) {
                if (unpricedOwn)
                    t.rows.removeIf([](const QVariantList& r) {
                        return r.at(0).toLongLong() == 100001 && r.at(1).toLongLong() == 100001;
                    });
                for (const QVariantList& r : t.rows)
                    if (r.at(1).toLongLong() == 100001) priced.insert(r.at(0).toLongLong());
            }
        }
        for (const Table& t : old.tables)
            if (t.name == QLatin1String("tStamp"))
                for (const QVariantList& r : t.rows)
                    if (r.at(0).toLongLong() >= 100001 || r.at(0).toLongLong() == kMissingCatalogueStamp)
                        brought.insert(r.at(0).toLongLong());
        const int expected = int((brought - priced).size());
        const qint64 shipped = count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id<100001"));
        const upgrade::ImportOutcome outcome = upgrade::runImport(OldVersion::V55, m_conn, writeOld(old));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        // Every stamp has its row in the current set; most of the shipped ones came at 0.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp s WHERE NOT EXISTS (SELECT 1 FROM "
                                       "tStampQuotation q WHERE q.stamp_id=s.stamp_id AND q.quotation_id=100001)")),
                  0);
        EXPECT_GT(shipped, 2);
        if (expected == 0) {
            EXPECT_FALSE(outcome.message.contains(QStringLiteral("没有价格"))) << outcome.message.toStdString();
        } else {
            EXPECT_TRUE(
                outcome.message.contains(QStringLiteral("；%1 枚邮票在当前行情中没有价格，已记为 0").arg(expected)))
                << outcome.message.toStdString();
        }
    }
}

// Prices come in whatever order the older file kept them and are written in the price table's
// key order (stamp, then set); the rows written are the same whatever that order was, and a price
// the older file holds twice still fails the whole import.
TEST_F(ImportTest, PricesInAnyOrderAreWrittenInKeyOrder) {
    const auto withPrices = [](const std::function<void(QList<QVariantList>&)>& change) {
        Database old = oldDataFile(Layout::V4x);
        for (Table& t : old.tables)
            if (t.name == QLatin1String("tStampQuotation")) change(t.rows);
        return old;
    };
    const auto prices = [&] {
        QStringList out;
        for (const QString& line : dump())
            if (line.startsWith(QLatin1String("tStampQuotation|"))) out << line;
        return out;
    };
    const qint64 firstNewRow = count(QStringLiteral("SELECT max(rowid) FROM tStampQuotation")) + 1;

    struct Row {
        const char* name;
        std::function<void(QList<QVariantList>&)> order;
    };
    const Row rows[] = {
        {"as the fixture keeps them", [](QList<QVariantList>&) {}},
        {"reversed", [](QList<QVariantList>& r) { std::reverse(r.begin(), r.end()); }},
        {"by set",
         [](QList<QVariantList>& r) {
             std::stable_sort(r.begin(), r.end(), [](const QVariantList& a, const QVariantList& b) {
                 return a.at(1).toLongLong() < b.at(1).toLongLong();
             });
         }},
    };
    QStringList first;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each into a new data file: a second import would find the catalogue stamps the first
        // one created, with their price rows where the first one wrote them.
        m_conn.close();
        ASSERT_TRUE(QFile::remove(m_dataFile));
        buildTestDataFile(m_dataFile);
        m_conn.open(m_dataFile, db::currentFormatPassword());
        const upgrade::ImportOutcome outcome =
            upgrade::runImport(OldVersion::V4x, m_conn, writeOld(withPrices(row.order)));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        if (first.isEmpty()) first = prices();
        EXPECT_EQ(prices(), first);
        // The older file's rows (the zero prices of the commit come after them) in key order.
        const db::Recordset written =
            m_conn.query(QStringLiteral("SELECT stamp_id, quotation_id FROM tStampQuotation WHERE rowid>=? AND "
                                        "NOT (price_market_new_ori=0 AND price_market_cancel_ori=0) ORDER BY rowid"),
                         {firstNewRow});
        ASSERT_GE(written.rowCount(), 4);
        for (int r = 1; r < written.rowCount(); ++r)
            EXPECT_LT(qMakePair(written.value(r - 1, 0).toLongLong(), written.value(r - 1, 1).toLongLong()),
                      qMakePair(written.value(r, 0).toLongLong(), written.value(r, 1).toLongLong()));
    }

    // A user stamp's price in a user set, once more at the front.
    const QStringList before = dump();
    const upgrade::ImportOutcome twice =
        upgrade::runImport(OldVersion::V4x, m_conn, writeOld(withPrices([](QList<QVariantList>& r) {
                               r.prepend(QVariantList{100001, 100001, 12.0, 6.0});
                           })));
    EXPECT_FALSE(twice.ok);
    EXPECT_FALSE(m_conn.inTransaction());
    EXPECT_EQ(dump(), before);
}

// --- Failures leave the current file exactly as it was ---------------------------------------

QByteArray sha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

// Stopped at each step of an import of 100,000 stamps but the commit (inside the step once it has
// rows, else at its end), the import rolls back: the data file is byte for byte as it was, and
// nothing is left beside it.
TEST_F(ImportTest, CancelledAtEachStepTheDataFileIsByteIdentical) {
    const QString oldPath = writeOld(largeOldDataFile(Layout::V4x, 100000, 1000, 2000), QStringLiteral("large.mdb"));
    const QByteArray before = sha256(m_dataFile);
    ASSERT_FALSE(before.isEmpty());
    const QStringList folder = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    int steps = 0;
    for (int stop = 0; steps == 0 || stop < steps - 1; ++stop) {
        SCOPED_TRACE(stop);
        QStringList seen;
        qint64 rowsAtStop = -1;
        const upgrade::ImportOutcome outcome =
            upgrade::runImport(upgrade::OldVersion::V4x, m_conn, oldPath, [&](const upgrade::ImportStep& step) {
                steps = step.count;
                if (seen.isEmpty() || seen.last() != step.name) seen << step.name;
                const bool here = step.index == stop && (step.rows > 0 || step.finished);
                if (here) rowsAtStop = step.rows;
                return !here;
            });
        EXPECT_TRUE(outcome.cancelled) << outcome.message.toStdString();
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, QStringLiteral("导入已取消，当前数据未作任何改动。"));
        EXPECT_EQ(seen.size(), stop + 1) << seen.join(' ').toStdString();
        EXPECT_GE(rowsAtStop, 0);
        EXPECT_FALSE(m_conn.inTransaction());
        EXPECT_EQ(sha256(m_dataFile), before) << seen.last().toStdString();
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), folder);
    }
    EXPECT_EQ(steps, 13);
    m_conn.close();
    EXPECT_EQ(sha256(m_dataFile), before);
}

// The end of the step before the commit is the last moment a stop is taken, and it undoes
// everything. From the commit's start on the import tells that it can no longer be stopped, tells
// it again between the parts of the commit (so a window keeps painting), and completes whatever
// the listener answers.
TEST_F(ImportTest, TheCommitCannotBeStoppedAndIsToldThroughout) {
    const QString oldPath = writeOld(oldDataFile(Layout::V4x));
    const QByteArray before = sha256(m_dataFile);
    const upgrade::ImportOutcome stopped =
        upgrade::runImport(upgrade::OldVersion::V4x, m_conn, oldPath, [&](const upgrade::ImportStep& step) {
            EXPECT_TRUE(step.cancellable) << step.name.toStdString();
            return !(step.index == step.count - 2 && step.finished);
        });
    EXPECT_TRUE(stopped.cancelled) << stopped.message.toStdString();
    EXPECT_EQ(sha256(m_dataFile), before);

    int commitTold = 0;
    const upgrade::ImportOutcome outcome =
        upgrade::runImport(upgrade::OldVersion::V4x, m_conn, oldPath, [&](const upgrade::ImportStep& step) {
            const bool commit = step.index == step.count - 1;
            EXPECT_EQ(step.cancellable, !commit) << step.name.toStdString();
            if (commit && !step.finished) ++commitTold;
            return !commit;
        });
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id>=100001")), 3);
    // Its start, between the users, the class trees, the prices, the commit and the statistics.
    EXPECT_GE(commitTold, 10);
}

TEST_F(ImportTest, AFailedImportLeavesTheCurrentFileUnchanged) {
    // The current file first holds user data of its own, which the reset inside a failed import
    // must not take away.
    ASSERT_TRUE(
        upgrade::runImport(OldVersion::V55, m_conn, writeOld(oldDataFile(Layout::V55), QStringLiteral("first.mdb")))
            .ok);
    const QStringList before = dump();
    ASSERT_GT(before.size(), 100);
    const QVariant cacheSize = scalar(QStringLiteral("PRAGMA cache_size"));

    Database lateFailure = oldDataFile(Layout::V55);
    for (Table& t : lateFailure.tables)
        if (t.name == QLatin1String("tStampTheme")) t.rows << QVariantList{999999, 1}; // no such stamp, last of all

    QByteArray damaged = build(oldDataFile(Layout::V55));
    for (int i = 4096 * 2; i < damaged.size(); i += 7)
        damaged[i] = char(damaged[i] ^ 0x5A);

    struct Row {
        const char* name;
        std::function<QString()> file;
        OldVersion version;
    };
    const Row rows[] = {
        {"late failure", [&] { return writeOld(lateFailure, QStringLiteral("late.mdb")); }, OldVersion::V55},
        {"4.x chosen as 5.5", [&] { return writeOld(oldDataFile(Layout::V4x), QStringLiteral("v4.mdb")); },
         OldVersion::V55},
        {"4.x chosen as 5.0", [&] { return writeOld(oldDataFile(Layout::V4x), QStringLiteral("v4.mdb")); },
         OldVersion::V50},
        {"5.0 chosen as 4.x", [&] { return writeOld(oldDataFile(Layout::V50), QStringLiteral("v50.mdb")); },
         OldVersion::V4x},
        {"5.5 chosen as 5.0", [&] { return writeOld(oldDataFile(Layout::V55), QStringLiteral("v55.mdb")); },
         OldVersion::V50},
        {"damaged file", [&] { return writeBytes(QStringLiteral("damaged.mdb"), damaged); }, OldVersion::V55},
        {"damaged rows",
         [&] {
             // The last pages hold the rows of the last tables: the file opens and is read up
             // to there.
             QByteArray bytes = build(oldDataFile(Layout::V55));
             for (int i = bytes.size() - 4096 * 2; i < bytes.size(); i += 3)
                 bytes[i] = char(bytes[i] ^ 0x33);
             return writeBytes(QStringLiteral("rows.mdb"), bytes);
         },
         OldVersion::V55},
        {"truncated file",
         [&] {
             return writeBytes(QStringLiteral("truncated.mdb"), build(oldDataFile(Layout::V55)).left(4096 * 5 + 100));
         },
         OldVersion::V55},
        {"missing file", [&] { return m_dir.filePath(QStringLiteral("none.mdb")); }, OldVersion::V55},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const upgrade::ImportOutcome outcome = upgrade::runImport(row.version, m_conn, row.file());
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.message.isEmpty());
        if (qEnvironmentVariableIsSet("QV_SHOW_MESSAGES")) qInfo().noquote() << outcome.message;
        for (const Layout l : {Layout::V55, Layout::V4x})
            EXPECT_FALSE(outcome.message.contains(password(l))) << outcome.message.toStdString();
        EXPECT_FALSE(outcome.message.contains(QLatin1String("INSERT")));
        EXPECT_FALSE(m_conn.inTransaction());
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA cache_size")), cacheSize);
        EXPECT_EQ(dump(), before);
    }
}

// The disk of the data file fills during the import (the engine may not grow the file past its
// size, and answers as on a full disk): the message says so in Chinese and names the data file's
// folder, and the data file is as it was.
TEST_F(ImportTest, AFullDiskIsSaidInChineseNamingTheDataFilesFolder) {
    const QString oldPath = writeOld(oldDataFile(Layout::V55));
    const QStringList before = dump();
    const QVariant pages = scalar(QStringLiteral("PRAGMA page_count"));
    m_conn.execute(QStringLiteral("PRAGMA max_page_count=%1").arg(pages.toLongLong()));
    const upgrade::ImportOutcome outcome = upgrade::runImport(OldVersion::V55, m_conn, oldPath);
    m_conn.execute(QStringLiteral("PRAGMA max_page_count=1073741823"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("磁盘空间不足：数据文件所在的文件夹（%1）没有足够的空间")
                                             .arg(QFileInfo(m_dataFile).absolutePath())))
        << outcome.message.toStdString();
    EXPECT_FALSE(outcome.message.contains(QLatin1String("disk is full"))) << outcome.message.toStdString();
    EXPECT_EQ(dump(), before);
}

TEST_F(ImportTest, AnImportNeedsAnOpenFileOutsideATransactionAndAKnownVersion) {
    const QString oldPath = writeOld(oldDataFile(Layout::V55));
    m_conn.beginTransaction();
    EXPECT_FALSE(upgrade::runImport(OldVersion::V55, m_conn, oldPath).ok);
    m_conn.rollback();
    db::Connection closed;
    EXPECT_FALSE(upgrade::runImport(OldVersion::V55, closed, oldPath).ok);

    EXPECT_EQ(upgrade::parseVersion(QStringLiteral("4.X")), upgrade::OldVersion::V4x);
    EXPECT_EQ(upgrade::parseVersion(QStringLiteral("5.1")), upgrade::OldVersion::V51);
    EXPECT_FALSE(upgrade::parseVersion(QStringLiteral("5.3")).has_value());
    // 5.1 is read like 5.0: with the 4.x format's password.
    EXPECT_TRUE(upgrade::runImport(upgrade::OldVersion::V51, m_conn, writeOld(oldDataFile(Layout::V50), "v50.mdb")).ok);
}

// --- The command-line program ----------------------------------------------------------------

// One line on standard output for a completed import, one on standard error for a failure; the
// steps, each with the rows it wrote, go to standard error as they end.
TEST_F(ImportTest, QvimportPrintsItsStepsAndOneLineAndAnswersWithItsExitCode) {
    m_conn.close();
    const QString program = QStringLiteral(QV_STAGE_DIR "/qvimport");
    ASSERT_TRUE(QFile::exists(program));
    const QString v4 = writeOld(oldDataFile(Layout::V4x), QStringLiteral("v4.mdb"));
    struct Row {
        QStringList args;
        int exitCode;
        const char* expected;
    };
    const Row rows[] = {
        {{QStringLiteral("4.x"), v4, m_dataFile}, 0, "已导入 4.x 版数据文件"},
        {{QStringLiteral("5.5"), v4, m_dataFile}, 1, "导入失败"},
        {{QStringLiteral("3.5"), v4, m_dataFile}, 1, ""},
        {{QStringLiteral("6.0"), v4, m_dataFile}, 2, "unknown version"},
        {{QStringLiteral("4.x"), v4}, 2, "usage"},
    };
    static const QRegularExpression stepLine(QStringLiteral("^qvimport: (\\d+)/(\\d+) (.+): (\\d+) rows$"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        QProcess p;
        p.start(program, row.args);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), row.exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QStringList err = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QStringList steps;
        QHash<QString, int> stepRows;
        QString last;
        for (const QString& line : err) {
            const QRegularExpressionMatch m = stepLine.match(line);
            if (!m.hasMatch()) {
                EXPECT_TRUE(last.isEmpty()) << "one line besides the steps: " << line.toStdString();
                last = line;
                continue;
            }
            EXPECT_EQ(m.captured(1).toInt(), steps.size() + 1) << line.toStdString();
            steps << m.captured(3);
            stepRows.insert(m.captured(3), m.captured(4).toInt());
        }
        if (row.exitCode == 0) {
            EXPECT_EQ(out.count(QLatin1Char('\n')), 1) << out.toStdString();
            EXPECT_TRUE(out.contains(QString::fromUtf8(row.expected))) << out.toStdString();
            EXPECT_TRUE(last.isEmpty()) << last.toStdString();
            EXPECT_EQ(steps.size(), 13) << steps.join(' ').toStdString();
            EXPECT_EQ(steps.value(0), QStringLiteral("打开旧版数据文件"));
            EXPECT_EQ(steps.value(12), QStringLiteral("提交导入"));
            // The rows each step wrote: 3 user stamps, 1 catalogue stamp made and 3 holdings; the
            // user contacts; every line.
            EXPECT_EQ(stepRows.value(QStringLiteral("导入邮票和持有数")), 7);
            EXPECT_EQ(stepRows.value(QStringLiteral("导入联系人")), 3);
            EXPECT_EQ(stepRows.value(QStringLiteral("导入订单明细")), 4);
        } else {
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
            EXPECT_TRUE(last.contains(QString::fromUtf8(row.expected))) << last.toStdString();
        }
    }
    m_conn.open(m_dataFile, db::currentFormatPassword());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id>=100001")), 3);
}

} // namespace
