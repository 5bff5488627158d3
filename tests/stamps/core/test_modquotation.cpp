// Quotation rows, theme links and the current quotation set on a data file built from the schema.
#include "stamps/core/modquotation.h"

#include "app/core/apperror.h"
#include "app/db/databuilder.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using modCommonDB::gConn;

namespace {

// Each test gets a new data file built from the schema in its own temporary directory, opened on
// the shared connection. The file holds one user stamp (100001) and one user set (100001), neither
// with price rows, so the tests can create and delete price and theme rows without touching the
// shipped rows.
class Quotation : public ::testing::Test {
protected:
    void SetUp() override {
        loadToolsForTests();
        const QString path = m_dir.filePath(QStringLiteral("Quorvel.zid"));
        buildTestDataFile(path);
        // The file must open before the inserts below run. ASSERT stops the test here, so the
        // inserts never reach a connection that failed to open.
        ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, db::currentFormatPassword()));
        // A user stamp without price rows and a user set without price rows.
        gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                       "value_money_code) VALUES (100001,8,1,1,1)"));
        gConn().execute(
            QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date) VALUES (100001,'2024-01')"));
        // currentQuotation() returns the same object in every test. Clearing it here stops a set
        // loaded by an earlier test from showing through.
        currentQuotation().clear();
    }
    // Only the connection is closed here. m_dir is a QTemporaryDir, which deletes the directory
    // and the data file in it when the fixture is destroyed.
    void TearDown() override { modCommonDB::ConnectionClose(gConn()); }

    int count(const QString& sql) { return gConn().scalar(sql).toInt(); }
    // The ids come in as text and are bound as numbers. The result is an invalid QVariant when the
    // pair has no row, and otherwise the list (mint, used). A test can then tell "no row" apart
    // from a row and compare the whole pair in one EXPECT_EQ.
    QVariant prices(const char* stamp, const char* set) {
        const db::Recordset rs =
            gConn().query(QStringLiteral("SELECT price_market_new_ori,price_market_cancel_ori FROM tStampQuotation "
                                         "WHERE stamp_id=? AND quotation_id=?"),
                          {QString::fromLatin1(stamp).toLongLong(), QString::fromLatin1(set).toLongLong()});
        if (rs.rowCount() == 0) return QVariant();
        return QVariantList{rs.value(0, 0), rs.value(0, 1)};
    }

    QTemporaryDir m_dir;
};

// The shipped file flags exactly one set as active, and getCurrQuotation copies that set's id and
// date.
TEST_F(Quotation, CurrentSetIsLoaded) {
    const db::Recordset shipped =
        gConn().query(QStringLiteral("SELECT quotation_id,quotation_date FROM tQuotation WHERE active_status=1"));
    ASSERT_EQ(shipped.rowCount(), 1);

    EXPECT_TRUE(modQuotation::getCurrQuotation(modCommonDB::gConn()));
    EXPECT_EQ(currentQuotation().id(), shipped.value(0, 0).toLongLong());
    EXPECT_EQ(currentQuotation().date(), shipped.text(0, 1));
    EXPECT_TRUE(modQuotation::hasCurrQuotation());

    // With no set flagged, loading still succeeds: the values fall back to kNoRecord and an empty
    // date, and hasCurrQuotation turns false.
    gConn().execute(QStringLiteral("UPDATE tQuotation SET active_status=0"));
    EXPECT_TRUE(modQuotation::getCurrQuotation(modCommonDB::gConn()));
    EXPECT_EQ(currentQuotation().id(), kNoRecord);
    EXPECT_EQ(currentQuotation().date(), QString());
    EXPECT_FALSE(modQuotation::hasCurrQuotation());
}

// A load on a closed connection returns false. It leaves the id and date of the last good load in
// place and shows no message box.
TEST_F(Quotation, FailedLoadKeepsTheValues) {
    ASSERT_TRUE(modQuotation::getCurrQuotation(modCommonDB::gConn()));
    const RecordId id = currentQuotation().id();
    const QString date = currentQuotation().date();
    modCommonDB::ConnectionClose(gConn());
    ScriptedMessages messages;
    EXPECT_FALSE(modQuotation::getCurrQuotation(modCommonDB::gConn()));
    EXPECT_EQ(currentQuotation().id(), id);
    EXPECT_EQ(currentQuotation().date(), date);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Quotation, PricesAreWrittenAndUpdated) {
    struct Case {
        double mint, used;
    };
    // 12.5, 0.125 and 123456789.125 are exact in binary, and 1e-7 is not. The checks compare the
    // read-back QVariant exactly, so createStampQuotation must store the doubles as given, with no
    // rounding to cents.
    const Case cases[] = {{0, 0}, {12.5, 0.125}, {123456789.125, 1e-7}};
    for (const Case& c : cases) {
        // The row is removed before each case, so the existence check is seen going from false to
        // true every time.
        gConn().execute(QStringLiteral("DELETE FROM tStampQuotation WHERE stamp_id=100001"));
        EXPECT_FALSE(modClass::checkStampQuotationExist(modCommonDB::gConn(), 100001, 100001));
        modQuotation::createStampQuotation(modCommonDB::gConn(), 100001, 100001, c.mint, c.used);
        EXPECT_TRUE(modClass::checkStampQuotationExist(modCommonDB::gConn(), 100001, 100001));
        EXPECT_EQ(prices("100001", "100001"), QVariant(QVariantList{c.mint, c.used}));
    }
    modQuotation::updateStampQuotation(modCommonDB::gConn(), 100001, 100001, 7.5, 2);
    EXPECT_EQ(prices("100001", "100001"), QVariant(QVariantList{7.5, 2.0}));

    // A pair without a row: nothing changes, nothing fails.
    const int rows = count(QStringLiteral("SELECT count(*) FROM tStampQuotation"));
    // Set 1 has no row for the new user stamp, so the update matches nothing. It must neither add
    // a row nor throw.
    modQuotation::updateStampQuotation(modCommonDB::gConn(), 100001, 1, 9, 9);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation")), rows);
    EXPECT_FALSE(prices("100001", "1").isValid());
}

// kNoRecord as the set id makes the existence check false, and create and update write nothing and
// show no box.
TEST_F(Quotation, NoCurrentSetReadsAndWritesNothing) {
    ScriptedMessages messages;
    const int rows = count(QStringLiteral("SELECT count(*) FROM tStampQuotation"));
    EXPECT_FALSE(modClass::checkStampQuotationExist(modCommonDB::gConn(), 5001, kNoRecord));
    modQuotation::createStampQuotation(modCommonDB::gConn(), 100001, kNoRecord, 1, 1);
    modQuotation::updateStampQuotation(modCommonDB::gConn(), 5001, kNoRecord, 1, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation")), rows);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(Quotation, ThemeLinks) {
    modQuotation::createStampTheme(modCommonDB::gConn(), 100001, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id=100001 AND theme_id=3")), 1);
    // The same stamp and theme pair a second time is refused with AppError, not stored twice.
    EXPECT_THROW(modQuotation::createStampTheme(modCommonDB::gConn(), 100001, 3), AppError);

    const int links = count(QStringLiteral("SELECT count(*) FROM tStampTheme"));
    // A delete that matches no link is quiet and changes the count by nothing.
    modQuotation::deleteStampTheme(modCommonDB::gConn(), 100001, 4); // no such link
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme")), links);
    modQuotation::deleteStampTheme(modCommonDB::gConn(), 100001, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme")), links - 1);
}

TEST_F(Quotation, IdsThatAreNoNumbersReachNoStatement) {
    const int links = count(QStringLiteral("SELECT count(*) FROM tStampTheme"));
    // Each text here is not a plain number, and the last is empty. Each one goes through
    // toRecordId before any call sees it.
    const QString attacks[] = {QStringLiteral("5001 OR 1=1"), QStringLiteral("5001;DELETE FROM tStamp"),
                               QStringLiteral("'5001'"), QString()};
    // Whether the bad id is the stamp or the theme, every call must throw AppError, not run a
    // statement.
    for (const QString& id : attacks) {
        EXPECT_THROW(modQuotation::deleteStampTheme(modCommonDB::gConn(), toRecordId(id), 1), AppError)
            << id.toStdString();
        EXPECT_THROW(modQuotation::deleteStampTheme(modCommonDB::gConn(), 5002, toRecordId(id)), AppError)
            << id.toStdString();
        EXPECT_THROW(modClass::checkStampQuotationExist(modCommonDB::gConn(), toRecordId(id), 1), AppError)
            << id.toStdString();
    }
    EXPECT_THROW(
        modQuotation::updateStampQuotation(modCommonDB::gConn(), 5001, toRecordId(QStringLiteral("1 OR 1=1")), 0, 0),
        AppError);
    // The link count is unchanged and priced rows remain, so none of the refused calls reached the
    // tables.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme")), links);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE price_market_new_ori>0")), 0);
}

// The quotation-set editor writes one price row per stamp inside its transaction: one failed
// row must undo the whole set instead of committing it without that row.
TEST_F(Quotation, FailureInsideACallersTransactionRollsItBack) {
    const int rowsBefore = count(QStringLiteral("SELECT count(*) FROM tStampQuotation"));
    try {
        // tx is opened by the test, as a caller's transaction. The create calls below run inside
        // it.
        db::Transaction tx(gConn());
        modQuotation::createStampQuotation(modCommonDB::gConn(), 100001, 100001, 1, 1);
        modQuotation::createStampTheme(modCommonDB::gConn(), 100001, 5);
        modQuotation::createStampQuotation(modCommonDB::gConn(), 5001, 100001, 2, 2);
        // The same stamp and set as the row before it, so this insert throws AppError and commit
        // is never reached.
        modQuotation::createStampQuotation(modCommonDB::gConn(), 5001, 100001, 3, 3); // twice
        tx.commit();
        // Reached only if the duplicate insert did not throw.
        FAIL() << "the duplicate row was accepted";
    } catch (const AppError&) {
    }
    // tx is destroyed while the exception unwinds. These checks show the destructor rolled back
    // every row written since it began, including the theme link and the first two price rows.
    EXPECT_FALSE(gConn().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation")), rowsBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id=100001")), 0);
}

} // namespace
