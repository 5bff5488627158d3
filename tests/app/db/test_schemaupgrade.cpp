// The schema step at opening: a data file made before the order lines' order_no compared as the
// orders' key does is brought to the present tables with every row as it was, and the lookups
// of an order's lines then go through the index.
#include "app/db/connection.h"
#include "app/db/databuilder.h"
#include "app/db/datafilecheck.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/db/schemaupgrade.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kCurrentColumn = QStringLiteral("order_no     TEXT    NOT NULL COLLATE NOCASE");
const QString kEarlierColumn = QStringLiteral("order_no     TEXT    NOT NULL");

// The scripts as an earlier build shipped them: the lines' order_no in the default collation.
QList<db::SchemaScript> earlierScripts() {
    QList<db::SchemaScript> scripts = schemaScripts();
    int changed = 0;
    for (db::SchemaScript& s : scripts) {
        changed += s.text.count(kCurrentColumn);
        s.text.replace(kCurrentColumn, kEarlierColumn);
    }
    EXPECT_EQ(changed, 1) << "the lines' order_no is no longer written as this test expects";
    return scripts;
}

// Every row of every table, the engine's own counters included, with the values exactly as
// stored (type and all), in rowid order.
QMap<QString, QList<QVariantList>> dump(db::Connection& conn) {
    QMap<QString, QList<QVariantList>> all;
    const db::Recordset tables = conn.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_stat1' ORDER BY name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString table = tables.text(t, 0);
        const db::Recordset rs =
            conn.query(QStringLiteral("SELECT * FROM ") + table +
                       (table == QLatin1String("sqlite_sequence") ? QStringLiteral(" ORDER BY name")
                                                                  : QStringLiteral(" ORDER BY rowid")));
        QList<QVariantList> rows;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QVariantList cells;
            for (int c = 0; c < rs.columnCount(); ++c) {
                const QVariant v = rs.value(r, c);
                cells << QVariant(QString::fromLatin1(v.typeName() ? v.typeName() : "null")) << v;
            }
            rows << cells;
        }
        all.insert(table, rows);
    }
    return all;
}

QString planOf(db::Connection& conn, const QString& sql, const QVariantList& params) {
    const db::Recordset plan = conn.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
    QStringList steps;
    for (int r = 0; r < plan.rowCount(); ++r)
        steps << plan.text(r, plan.columnCount() - 1);
    return steps.join(QStringLiteral("; "));
}

// True when the plan looks the lines up through their order number's index, not by reading them all.
bool searchesLineIndex(const QString& plan) {
    static const QRegularExpression search(
        QStringLiteral(R"(SEARCH TABLE tOrderWare( AS \w+)? USING (COVERING )?INDEX ixOrderWareOrder)"));
    return search.match(plan).hasMatch();
}

QString definitionOf(db::Connection& conn, const QString& name) {
    return conn.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=?"), {name}).toString();
}

class SchemaUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.filePath(QStringLiteral("earlier.zid"));
        db::buildDataFile(path, earlierScripts(), QStringLiteral("admin-test-pw"));
        conn.open(path, db::currentFormatPassword());
        const QString stamp = conn.scalar(QStringLiteral("SELECT min(stamp_id) FROM tStamp")).toString();
        db::Transaction tx(conn);
        const QStringList numbers{QStringLiteral("DIDA-20240105-0001"), QStringLiteral("XSXK-20240106-0002"),
                                  QStringLiteral("dida-20240107-0003")};
        for (const QString& no : numbers)
            conn.execute(QStringLiteral("INSERT INTO tOrder(order_class_code,order_no,order_date,price_total,status) "
                                        "VALUES (?,?,?,?,?)"),
                         {1010, no, QStringLiteral("2024-01-05"), 0.1 + 0.2, QStringLiteral("0110")});
        // Ids with gaps and a counter beyond the last id, texts, reals that do not round-trip
        // through decimal text, and a Null remark.
        qint64 id = 7;
        for (const QString& no : numbers)
            for (int k = 0; k < 3; ++k, id += 5)
                conn.execute(QStringLiteral("INSERT INTO tOrderWare (id,order_no,stamp_id,stamp_code,stamp_name,"
                                            "unit_name,count_new,price_new,count_cancel,price_cancel,price_total,"
                                            "remark) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                             {id, no, stamp, QStringLiteral("T58"), QStringLiteral("辛酉年"), QStringLiteral("枚"), k,
                              1.0 / 3.0, -k, 1e-300, 2.0 / 7.0,
                              k == 1 ? QVariant() : QVariant(QStringLiteral("备注"))});
        conn.execute(QStringLiteral("UPDATE sqlite_sequence SET seq=? WHERE name='tOrderWare'"), {500});
        conn.execute(QStringLiteral("ANALYZE"));
        tx.commit();
    }

    QTemporaryDir folder;
    QString path;
    db::Connection conn;
};

} // namespace

TEST_F(SchemaUpgrade, EarlierFileGetsTheKeysCollationWithEveryRowAsItWas) {
    ASSERT_EQ(db::columnCollation(conn, QStringLiteral("tOrderWare"), QStringLiteral("order_no")),
              QStringLiteral("BINARY"));
    const auto before = dump(conn);

    const QStringList steps = db::upgradeSchema(conn);
    EXPECT_EQ(steps.size(), 1);
    EXPECT_EQ(db::columnCollation(conn, QStringLiteral("tOrderWare"), QStringLiteral("order_no")).toUpper(),
              QStringLiteral("NOCASE"));
    EXPECT_EQ(dump(conn), before);
    EXPECT_TRUE(conn.checkIntegrity().isEmpty()) << conn.checkIntegrity().join(QLatin1Char('\n')).toStdString();

    // Tables, indexes and views read as those of a file built today.
    QTemporaryDir other;
    const QString fresh = other.filePath(QStringLiteral("current.zid"));
    db::buildDataFile(fresh, schemaScripts(), QStringLiteral("admin-test-pw"));
    db::Connection current;
    current.open(fresh, db::currentFormatPassword());
    for (const QString& name : {QStringLiteral("tOrderWare"), QStringLiteral("ixOrderWareOrder"),
                                QStringLiteral("ixOrderWareStamp"), QStringLiteral("vOrderWare")})
        EXPECT_EQ(definitionOf(conn, name), definitionOf(current, name)) << name.toStdString();

    // A second opening finds nothing to do; the counter still runs from where it was.
    EXPECT_TRUE(db::upgradeSchema(conn).isEmpty());
    conn.execute(
        QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id) VALUES (?,(SELECT min(stamp_id) FROM tStamp))"),
        {QStringLiteral("DIDA-20240105-0001")});
    EXPECT_EQ(conn.lastInsertId(), 501);
    // The view works over the new table, and deleting an order still takes its lines.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM vOrderWare WHERE order_no=?"),
                          {QStringLiteral("XSXK-20240106-0002")})
                  .toInt(),
              3);
    conn.execute(QStringLiteral("DELETE FROM tOrder WHERE order_no=?"), {QStringLiteral("DIDA-20240107-0003")});
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tOrderWare WHERE order_no=?"),
                          {QStringLiteral("dida-20240107-0003")})
                  .toInt(),
              0);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tOrderWare")).toInt(), 7);
}

TEST_F(SchemaUpgrade, LineLookupsInTheKeysCollationUseTheIndexOnlyAfterTheStep) {
    // The cascade from an order to its lines compares in the key's collation.
    const QString cascade = QStringLiteral("SELECT id FROM tOrderWare WHERE order_no = ? COLLATE NOCASE");
    const QVariantList no{QStringLiteral("DIDA-20240105-0001")};
    EXPECT_FALSE(searchesLineIndex(planOf(conn, cascade, no))) << planOf(conn, cascade, no).toStdString();
    db::upgradeSchema(conn);
    for (const QString& sql : {cascade,
                               QStringLiteral("SELECT stamp_id, count_new, count_cancel FROM tOrderWare "
                                              "WHERE order_no = ? ORDER BY id"),
                               QStringLiteral("SELECT * FROM vOrderWare WHERE order_no = ?")})
        EXPECT_TRUE(searchesLineIndex(planOf(conn, sql, no)))
            << sql.toStdString() << ": " << planOf(conn, sql, no).toStdString();
}

// A file made before the stamps' unit and currency had their indexes gets them once, as a file
// built today has them, with every row as it was.
TEST_F(SchemaUpgrade, AFileWithoutTheStampsUnitAndCurrencyIndexesGetsThemOnce) {
    db::upgradeSchema(conn);
    conn.executeScript(QStringLiteral("DROP INDEX ixStampUnit; DROP INDEX ixStampMoney;"));
    const auto before = dump(conn);
    const QStringList steps = db::upgradeSchema(conn);
    EXPECT_EQ(steps.size(), 2) << steps.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dump(conn), before);
    QTemporaryDir other;
    const QString fresh = other.filePath(QStringLiteral("current.zid"));
    db::buildDataFile(fresh, schemaScripts(), QStringLiteral("admin-test-pw"));
    db::Connection current;
    current.open(fresh, db::currentFormatPassword());
    for (const QString& name : {QStringLiteral("ixStampUnit"), QStringLiteral("ixStampMoney")}) {
        EXPECT_FALSE(definitionOf(conn, name).isEmpty()) << name.toStdString();
        EXPECT_EQ(definitionOf(conn, name), definitionOf(current, name)) << name.toStdString();
    }
    EXPECT_TRUE(db::upgradeSchema(conn).isEmpty());
    EXPECT_TRUE(db::upgradeSchema(current).isEmpty());
}

TEST_F(SchemaUpgrade, FailedStepLeavesTheFileAsItWas) {
    // A table in the way of the step's own name makes it fail half-way, after the views went.
    conn.executeScript(QStringLiteral("CREATE TABLE tOrderWare_before_upgrade (x);"));
    const auto before = dump(conn);
    EXPECT_THROW(db::upgradeSchema(conn), std::exception);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(db::columnCollation(conn, QStringLiteral("tOrderWare"), QStringLiteral("order_no")),
              QStringLiteral("BINARY"));
    EXPECT_EQ(dump(conn), before);
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

// A damaged file that still opens is neither upgraded nor written at all: the open reads every page
// first and refuses it with what it found. Undamaged, the same file opens and is upgraded.
TEST_F(SchemaUpgrade, DamagedFileIsRefusedBeforeTheStepWritesAnything) {
    conn.close();
    QTemporaryDir spare;
    const QString sound = spare.filePath(QStringLiteral("sound.zid"));
    ASSERT_TRUE(QFile::copy(path, sound));
    const int page = damageMiddlePage(path, db::currentFormatPassword());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    LogCapture log;
    db::Connection damaged;
    QString damage;
    EXPECT_FALSE(modCommonDB::ConnectionOpen(damaged, path, db::currentFormatPassword(), &damage));
    EXPECT_FALSE(damaged.isOpen());
    EXPECT_TRUE(damage.contains(QStringLiteral("Page %1:").arg(page))) << damage.toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("The data file is damaged and was not used")))
        << log.text().toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == before) << "not a byte of the damaged file changed";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));

    // The same in two halves, the check on its own thread and connection: the open alone and
    // the check write nothing, and the verdict closes the file unchanged.
    {
        db::Connection reading;
        ASSERT_TRUE(modCommonDB::ConnectionOpenUnchecked(reading, path, db::currentFormatPassword()));
        db::DataFileCheck check(path, db::currentFormatPassword());
        const db::DataFileCheck::Verdict verdict = check.verdict();
        EXPECT_TRUE(verdict.checked);
        EXPECT_TRUE(verdict.problems.join(QLatin1Char('\n')) == damage)
            << verdict.problems.join(QLatin1Char(' ')).toStdString();
        QString found;
        EXPECT_FALSE(modCommonDB::ConnectionTakeVerdict(reading, verdict.problems, &found));
        EXPECT_EQ(found, damage);
        EXPECT_FALSE(reading.isOpen());
    }
    f.seek(0);
    EXPECT_TRUE(f.readAll() == before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    const QString text = modCommonDB::damagedDataFileText(path, damage);
    EXPECT_TRUE(text.contains(path) && text.contains(QStringLiteral("第 %1 页").arg(page)) &&
                text.contains(QStringLiteral("已损坏")))
        << text.toStdString();

    db::Connection good;
    ASSERT_TRUE(modCommonDB::ConnectionOpenUnchecked(good, sound, db::currentFormatPassword()));
    EXPECT_EQ(db::columnCollation(good, QStringLiteral("tOrderWare"), QStringLiteral("order_no")),
              QStringLiteral("BINARY"))
        << "nothing is written before the verdict";
    db::DataFileCheck check(sound, db::currentFormatPassword());
    EXPECT_TRUE(modCommonDB::ConnectionTakeVerdict(good, check.verdict().problems, &damage));
    EXPECT_TRUE(damage.isEmpty());
    EXPECT_EQ(db::columnCollation(good, QStringLiteral("tOrderWare"), QStringLiteral("order_no")),
              QStringLiteral("NOCASE"));
}
