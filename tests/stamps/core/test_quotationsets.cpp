// Quotation sets and the two grid edit buffers on a real data file: a new set with and without
// the hold box, a forced failure inside it, make current, the delete guard, dates ordered as
// dates; batch prices and opening stock typed, refused, carried and written.
#include "tests/stamps/stampcatalogue.h"

#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/db/holdings.h"
#include "stamps/core/batchedits.h"
#include "stamps/core/quotationsets.h"

#include <QSignalSpy>

using namespace stampTest;
using modCommonDB::gConn;

namespace {

// Sets fixture: builds on the catalogue fixture. boxes captures every message box for the whole
// test, so a test can assert that none was shown.
class Sets : public Catalogue {
protected:
    int count(const QString& sql, const QVariantList& params = {}) { return gConn().scalar(sql, params).toInt(); }
    // The number of price rows that belong to one set.
    int priceRows(qint64 set) {
        return count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=?"), {set});
    }
    // (stamp, mint, used) of a set, ordered by stamp.
    QList<QVariantList> prices(qint64 set) {
        // The rows come ordered by stamp, so two sets compare position by position with one list
        // equality.
        const db::Recordset rs = gConn().query(
            QStringLiteral("SELECT stamp_id,price_market_new_ori,price_market_cancel_ori FROM tStampQuotation "
                           "WHERE quotation_id=? ORDER BY stamp_id"),
            {set});
        QList<QVariantList> out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out.append({rs.value(r, 0), rs.value(r, 1), rs.value(r, 2)});
        return out;
    }
    // The engine refuses the price row of one stamp, as a full disk or a broken row would.
    void failPriceRowOf(qint64 stamp) {
        // A TEMP trigger lives only on this connection. RAISE(ABORT) undoes just the statement
        // that inserts that stamp's row. It has a fixed name, so a test must DROP it before
        // creating it again.
        gConn().execute(QStringLiteral("CREATE TEMP TRIGGER forcedFailure BEFORE INSERT ON tStampQuotation "
                                       "WHEN NEW.stamp_id=%1 BEGIN SELECT RAISE(ABORT,'forced failure'); END")
                            .arg(stamp));
    }
    ScriptedMessages boxes;
};

// A source set id of 4 copies that set's price rows. 0 gives every stamp a row of 0 mint and 0
// used.
TEST_F(Sets, ANewSetCopiesTheSourceSetOrGivesEveryStampZero) {
    const int stamps = count(QStringLiteral("SELECT count(*) FROM tStamp"));
    for (const bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "hold box ticked" : "hold box not ticked");
        const int sets = count(QStringLiteral("SELECT count(*) FROM tQuotation"));
        const qint32 id =
            QuotationSets::createSet(gConn(), QStringLiteral(" 2010-9 "), QStringLiteral("Tom's 行情"), hold ? 4 : 0);
        ASSERT_GT(id, 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation")), sets + 1);
        const db::Recordset row = gConn().query(
            QStringLiteral("SELECT quotation_date,remark,active_status FROM tQuotation WHERE quotation_id=?"), {id});
        ASSERT_EQ(row.rowCount(), 1);
        // The date keeps its surrounding blanks, so createSet stores the date without trimming it.
        EXPECT_EQ(row.text(0, 0), QStringLiteral(" 2010-9 ")); // as typed
        EXPECT_EQ(row.text(0, 1), QStringLiteral("Tom's 行情"));
        EXPECT_EQ(row.value(0, 2).toInt(), 0); // a new set is never current
        if (hold) {
            ASSERT_EQ(priceRows(id), priceRows(4));
            QList<QVariantList> copied = prices(id), source = prices(4);
            EXPECT_EQ(copied, source);
        } else {
            EXPECT_EQ(priceRows(id), stamps);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE quotation_id=? AND "
                                           "price_market_new_ori=0 AND price_market_cancel_ori=0"),
                            {id}),
                      stamps);
        }
    }
    // Neither creation showed a box. Success is reported only through the returned id.
    EXPECT_TRUE(boxes.shown.isEmpty());
    // An empty date is refused with AppError before anything is written.
    EXPECT_THROW(QuotationSets::createSet(gConn(), QString(), QString(), 0), AppError);
}

// The price rows go in in stamp order, whatever order the source rows lie in: the price table's
// key index then grows at its end instead of taking each row on a page of its own.
TEST_F(Sets, ANewSetWritesItsPriceRowsInStampOrder) {
    // The source set's first stamp moved to the end of its rows.
    const QVariant first =
        gConn().scalar(QStringLiteral("SELECT min(stamp_id) FROM tStampQuotation WHERE quotation_id=4"));
    // The smallest stamp's row is copied out, deleted and inserted again, so it lies after the
    // other rows of set 4. A copy that followed the source's row order would then not come out in
    // stamp order.
    gConn().execute(QStringLiteral("CREATE TEMP TABLE moved AS SELECT * FROM tStampQuotation WHERE quotation_id=4 AND "
                                   "stamp_id=?"),
                    {first});
    gConn().execute(QStringLiteral("DELETE FROM tStampQuotation WHERE quotation_id=4 AND stamp_id=?"), {first});
    gConn().execute(QStringLiteral("INSERT INTO tStampQuotation SELECT * FROM moved"));
    for (const bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "hold box ticked" : "hold box not ticked");
        const qint32 id = QuotationSets::createSet(gConn(), QStringLiteral("2010-9"), QString(), hold ? 4 : 0);
        ASSERT_GT(id, 0);
        // rowid order is the order the rows were written in, so each stamp_id must be larger than
        // the one before it.
        const db::Recordset written = gConn().query(
            QStringLiteral("SELECT stamp_id FROM tStampQuotation WHERE quotation_id=? ORDER BY rowid"), {id});
        // At least three rows, so the order check compares more than one pair.
        ASSERT_GT(written.rowCount(), 2);
        for (int r = 1; r < written.rowCount(); ++r)
            EXPECT_LT(written.value(r - 1, 0).toLongLong(), written.value(r, 0).toLongLong()) << r;
    }
}

// The refused row is stamp 100003's, in both copy modes. The set row written before the price rows
// must go as well, and no transaction may be left open.
TEST_F(Sets, AFailedPriceRowLeavesNoSetAndNoPriceRows) {
    failPriceRowOf(100003);
    const int sets = count(QStringLiteral("SELECT count(*) FROM tQuotation"));
    const int rows = count(QStringLiteral("SELECT count(*) FROM tStampQuotation"));
    for (const qint64 copyFrom : {qint64(4), qint64(0)}) {
        EXPECT_THROW(QuotationSets::createSet(gConn(), QStringLiteral("2011-01"), QString(), copyFrom), AppError);
        EXPECT_FALSE(gConn().inTransaction());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation")), sets);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation")), rows);
    }
    // The id freed by the failure is the next set's id, and that set starts clean.
    gConn().execute(QStringLiteral("DROP TRIGGER forcedFailure"));
    const qint32 id = QuotationSets::createSet(gConn(), QStringLiteral("2011-01"), QString(), 0);
    EXPECT_EQ(priceRows(id), count(QStringLiteral("SELECT count(*) FROM tStamp")));
}

// The price rows written in steps of every size are the rows one INSERT ... SELECT wrote, in the
// same key order; each step is told, the counts add up, and the open lists hear of the set once,
// after its commit. The delete goes the same way.
TEST_F(Sets, ACopyInStepsWritesWhatOneStatementWrote) {
    const int stamps = count(QStringLiteral("SELECT count(*) FROM tStamp"));
    // More than three stamps, so the step sizes 1, 2, 3 and stamps-1 are all different.
    ASSERT_GT(stamps, 3);
    QList<TableChanges> notices;
    // Every change notice the connection sends is collected. The test expects exactly one per
    // create and one per delete.
    gConn().setChangeListener([&notices](const TableChanges& c) { notices.append(c); });
    for (const qint64 copyFrom : {qint64(4), qint64(0)}) {
        // What one statement writes: the source's rows (or every stamp at 0) in key order.
        const db::Recordset expected = gConn().query(
            copyFrom > 0 ? QStringLiteral("SELECT stamp_id,price_market_new_ori,price_market_cancel_ori FROM "
                                          "tStampQuotation WHERE quotation_id=? ORDER BY stamp_id")
                         : QStringLiteral("SELECT stamp_id,0.0,0.0 FROM tStamp WHERE ?=0 ORDER BY stamp_id"),
            {copyFrom});
        QList<QVariantList> wanted;
        for (int r = 0; r < expected.rowCount(); ++r)
            wanted.append({expected.value(r, 0), expected.value(r, 1), expected.value(r, 2)});
        const qint64 total = wanted.size();
        // Step sizes: one, two and three rows; one below, equal to and one above the stamp count;
        // and 0, which only the checks outside the rows>0 blocks cover.
        for (const int rows : {1, 2, 3, stamps - 1, stamps, stamps + 1, 0}) {
            SCOPED_TRACE(QStringLiteral("copy of %1, %2 rows a step").arg(copyFrom).arg(rows).toStdString());
            // Rows done and rows in all, as each step told them.
            QList<std::pair<qint64, qint64>> told;
            notices.clear();
            QuotationSets::PriceRowsSteps steps;
            steps.rows = rows;
            // Returning true lets the copy go on. Each call must come inside the open transaction
            // and before any notice, since notices follow the commit.
            steps.listener = [&](qint64 done, qint64 all) {
                told.append({done, all});
                EXPECT_TRUE(gConn().inTransaction());
                EXPECT_TRUE(notices.isEmpty()); // nothing is told before the commit
                return true;
            };
            const qint32 id = QuotationSets::createSet(gConn(), QStringLiteral("2010-9"), QString(), copyFrom, steps);
            ASSERT_GT(id, 0);
            EXPECT_FALSE(gConn().inTransaction());
            EXPECT_EQ(prices(id), wanted);
            const db::Recordset order = gConn().query(
                QStringLiteral("SELECT stamp_id FROM tStampQuotation WHERE quotation_id=? ORDER BY rowid"), {id});
            for (int r = 1; r < order.rowCount(); ++r)
                EXPECT_LT(order.value(r - 1, 0).toLongLong(), order.value(r, 0).toLongLong()) << r;
            if (rows > 0) {
                // A step of rows rows each, and one that finds nothing left when they divide evenly.
                EXPECT_EQ(told.size(), total / rows + 1);
            }
            ASSERT_FALSE(told.isEmpty());
            for (int i = 0; i < told.size(); ++i) {
                EXPECT_EQ(told[i].second, total);
                if (rows > 0) {
                    // After step i, done is (i+1)·rows, capped at the total. The trailing empty
                    // step repeats the total.
                    EXPECT_EQ(told[i].first, std::min<qint64>(total, qint64(i + 1) * rows)) << i;
                }
            }
            EXPECT_EQ(told.last().first, total);
            // One notice after the commit, naming both the set table and the price table.
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices[0].touches(QStringLiteral("tQuotation")));
            EXPECT_TRUE(notices[0].touches(QStringLiteral("tStampQuotation")));

            told.clear();
            notices.clear();
            QuotationSets::deleteSet(gConn(), id, steps);
            EXPECT_EQ(priceRows(id), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE quotation_id=?"), {id}), 0);
            if (rows > 0) {
                // The delete tells no trailing empty step. It tells the total divided by rows,
                // rounded up: 10 rows in steps of 3 give 4 steps, and in steps of 5 give 2.
                EXPECT_EQ(told.size(), (total + rows - 1) / rows);
            }
            ASSERT_FALSE(told.isEmpty());
            EXPECT_EQ(told.last().first, total);
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices[0].touches(QStringLiteral("tQuotation")));
            EXPECT_TRUE(notices[0].touches(QStringLiteral("tStampQuotation")));
        }
        if (copyFrom > 0) {
            // Copying must leave set 4's own rows as they were.
            EXPECT_EQ(prices(4), wanted); // the source is as it was
        }
    }
    // The listener captured the local notices list by reference. Removing it stops later
    // statements on the connection from calling into a list that no longer exists.
    gConn().setChangeListener(nullptr);
}

// A step the engine refuses half-way, and a stop asked for between steps, leave the file as it
// was: no set, no price row, no transaction; the delete keeps the set whole the same way.
TEST_F(Sets, AFailedStepLeavesNoSet) {
    const int sets = count(QStringLiteral("SELECT count(*) FROM tQuotation"));
    const int rows = count(QStringLiteral("SELECT count(*) FROM tStampQuotation"));
    // The largest stamp id. With steps of two rows in stamp order, its row comes in the last step,
    // after earlier steps have written rows.
    const qint64 lastStamp = count(QStringLiteral("SELECT max(stamp_id) FROM tStamp"));
    // A set that survives every failed try, used at the end to try a failed delete. withKept is
    // the price row count that every failure must return to.
    const qint32 kept = QuotationSets::createSet(gConn(), QStringLiteral("2011-02"), QString(), 4);
    ASSERT_GT(kept, 0);
    const QList<QVariantList> keptPrices = prices(kept);
    const int withKept = rows + int(keptPrices.size());
    enum class Failure { RefusedRow, Stopped };
    for (const Failure failure : {Failure::RefusedRow, Failure::Stopped}) {
        for (const qint64 copyFrom : {qint64(4), qint64(0)}) {
            SCOPED_TRACE(QStringLiteral("%1, copy of %2")
                             .arg(failure == Failure::RefusedRow ? "refused row" : "stopped")
                             .arg(copyFrom)
                             .toStdString());
            // The last stamp's row comes in the last step, after others have been written.
            if (failure == Failure::RefusedRow) failPriceRowOf(lastStamp);
            int stepsTold = 0;
            QuotationSets::PriceRowsSteps steps;
            steps.rows = 2;
            // For Stopped, the second call returns false, so the copy stops after its first step.
            // For RefusedRow, every call returns true and the trigger causes the failure.
            steps.listener = [&](qint64, qint64) {
                ++stepsTold;
                return failure != Failure::Stopped || stepsTold < 2;
            };
            if (failure == Failure::RefusedRow) {
                EXPECT_THROW(QuotationSets::createSet(gConn(), QStringLiteral("2011-01"), QString(), copyFrom, steps),
                             AppError);
                // At least one step was told before the refusal, so rows had been written and had
                // to be undone.
                EXPECT_GE(stepsTold, 1);
                // The trigger is dropped before the next copy mode, because failPriceRowOf creates
                // one of the same name.
                gConn().execute(QStringLiteral("DROP TRIGGER forcedFailure"));
            } else {
                EXPECT_THROW(QuotationSets::createSet(gConn(), QStringLiteral("2011-01"), QString(), copyFrom, steps),
                             QuotationSets::PriceRowsStopped);
                EXPECT_EQ(stepsTold, 2);
            }
            EXPECT_FALSE(gConn().inTransaction());
            // One set more than at the start: the kept set, and nothing from the failed try.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation")), sets + 1);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation")), withKept);
        }
        // The delete: a price row the engine will not let go, or a stop, half-way.
        if (failure == Failure::RefusedRow)
            gConn().execute(QStringLiteral("CREATE TEMP TRIGGER forcedFailure BEFORE DELETE ON tStampQuotation "
                                           "WHEN OLD.stamp_id=%1 BEGIN SELECT RAISE(ABORT,'forced failure'); END")
                                .arg(lastStamp));
        int stepsTold = 0;
        QuotationSets::PriceRowsSteps steps;
        steps.rows = 2;
        steps.listener = [&](qint64, qint64) {
            ++stepsTold;
            return failure != Failure::Stopped || stepsTold < 2;
        };
        // Any exception is accepted, because a refused row throws AppError and a stop throws
        // PriceRowsStopped.
        EXPECT_ANY_THROW(QuotationSets::deleteSet(gConn(), kept, steps));
        EXPECT_GE(stepsTold, 1);
        if (failure == Failure::RefusedRow) gConn().execute(QStringLiteral("DROP TRIGGER forcedFailure"));
        EXPECT_FALSE(gConn().inTransaction());
        // The kept set and every one of its price rows are still there, as they were before the
        // delete.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE quotation_id=?"), {kept}), 1);
        EXPECT_EQ(prices(kept), keptPrices);
    }
}

TEST_F(Sets, NoIdMeansNothingIsWritten) {
    gAppInfo().UserId = QStringLiteral("someone");
    // 2147483647 is the largest qint32, so no id above it is left for a new set.
    gConn().execute(QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date) VALUES (2147483647,'x')"));
    const int rows = count(QStringLiteral("SELECT count(*) FROM tStampQuotation"));
    // createSet returns 0 when no id is left. The count of 5 is the four shipped sets plus the row
    // inserted above, so no set row was added.
    EXPECT_EQ(QuotationSets::createSet(gConn(), QStringLiteral("2012"), QString(), 0), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation")), 5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation")), rows);
}

TEST_F(Sets, MakeCurrentMovesTheFlagAndTheValuesAndTellsOnce) {
    // The spy counts each currentQuotationChanged emitted from here on.
    QSignalSpy told(&currentQuotation(), &CurrentQuotation::currentQuotationChanged);
    QuotationSets::makeCurrent(gConn(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), 2);
    // Exactly one set carries the flag, so the old current set lost its flag.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE active_status=1")), 1);
    EXPECT_EQ(currentQuotation().id(), 2);
    EXPECT_EQ(currentQuotation().date(), QStringLiteral("2005-07"));
    EXPECT_EQ(told.count(), 1);

    // The set current already: nothing written, nobody told.
    QuotationSets::makeCurrent(gConn(), 2);
    EXPECT_EQ(told.count(), 1);

    // A set that is gone: the flags and the values stay.
    EXPECT_THROW(QuotationSets::makeCurrent(gConn(), 77), AppError);
    EXPECT_EQ(count(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), 2);
    EXPECT_EQ(currentQuotation().id(), 2);
    EXPECT_EQ(told.count(), 1);

    // No current set at all: only the new flag is set.
    gConn().execute(QStringLiteral("UPDATE tQuotation SET active_status=0"));
    // Clears the values, to match a file with no current set before makeCurrent runs.
    currentQuotation().clear();
    QuotationSets::makeCurrent(gConn(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT quotation_id FROM tQuotation WHERE active_status=1")), 3);
    EXPECT_EQ(currentQuotation().date(), QStringLiteral("2006-01"));

    // A new date of the current set reaches the value.
    QuotationSets::changeSet(gConn(), 3, QStringLiteral("2006-1-15"), QStringLiteral("改"));
    EXPECT_EQ(currentQuotation().date(), QStringLiteral("2006-1-15"));
    // Three signals in all: making 2 current, making 3 current, and the new date of the current
    // set.
    EXPECT_EQ(told.count(), 3);
}

TEST_F(Sets, TheCurrentSetAndShippedSetsAreNotDeleted) {
    const qint32 mine = QuotationSets::createSet(gConn(), QStringLiteral("2012"), QString(), 4);
    const qint32 other = QuotationSets::createSet(gConn(), QStringLiteral("2013"), QString(), 0);
    QuotationSets::makeCurrent(gConn(), mine);
    const int rows = priceRows(mine);
    // checkDelete judges from the id it is given, while deleteSet also refuses, and keeps every
    // price row.
    EXPECT_EQ(QuotationSets::checkDelete(mine, currentQuotation().id()), QuotationSets::DeleteVerdict::Current);
    EXPECT_THROW(QuotationSets::deleteSet(gConn(), mine), AppError);
    EXPECT_EQ(priceRows(mine), rows);

    // The flag in the file counts even when the values lag behind it.
    const QString date = currentQuotation().date();
    // The values now name set 1 while the file still flags mine as current. The refusal that
    // follows shows deleteSet reads the flag from the file.
    currentQuotation().set(1, date);
    EXPECT_THROW(QuotationSets::deleteSet(gConn(), mine), AppError);
    EXPECT_EQ(priceRows(mine), rows);
    currentQuotation().set(mine, date);

    // Shipped sets belong to the built-in administrator.
    EXPECT_EQ(QuotationSets::checkDelete(1, currentQuotation().id()), QuotationSets::DeleteVerdict::Protected);
    // Set 1 is shipped, so its delete is refused for this user. Under the other user id,
    // checkDelete allows it.
    EXPECT_THROW(QuotationSets::deleteSet(gConn(), 1), AppError);
    gAppInfo().UserId = QStringLiteral("QORBEX");
    EXPECT_EQ(QuotationSets::checkDelete(1, currentQuotation().id()), QuotationSets::DeleteVerdict::Allowed);
    // The user id is put back so later checks run as the usual user.
    gAppInfo().UserId = QStringLiteral("Quorvel");

    EXPECT_EQ(QuotationSets::checkDelete(other, currentQuotation().id()), QuotationSets::DeleteVerdict::Allowed);
    QuotationSets::deleteSet(gConn(), other);
    // A set deleted meanwhile is reported in the catalogue's words, as every error the user sees.
    try {
        QuotationSets::changeSet(gConn(), other, QStringLiteral("2013"), QString());
        ADD_FAILURE() << "a deleted set was changed";
    } catch (const AppError& e) {
        // The error text is the catalogue's message with the set id filled in.
        EXPECT_EQ(e.description(), gLang().ERR_QUOTATION_SET_GONE.arg(other));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tQuotation WHERE quotation_id=?"), {other}), 0);
    // Deleting the set removed its price rows too.
    EXPECT_EQ(priceRows(other), 0); // the price rows went with their set
}

TEST(QuotationSetDates, AreComparedAsDates) {
    struct Case {
        const char* older;
        const char* newer;
    };
    // Plain text order would put "2009-9" after "2009-10", because '9' > '1'. Compared as dates,
    // month 9 comes before month 10. A year alone comes before the same year with a month, and a
    // text with no date, or an empty one, comes before any date. Dots and the 年/月/日 forms read as
    // dates too. When two texts give the same date, their text decides.
    const Case cases[] = {
        {"2009-9", "2009-10"},          {"2010-9-1", "2010-10-01"},   {"2009-12-31", "2010-1-1"}, {"2009", "2009-1"},
        {"2009-01", "2009-01-02"},      {"1999-12", "2000"},          {"无日期", "1949"},         {"", "2005-01"},
        {"2009.9.30", "2009年10月1日"}, {"2009-10-01", "2009-10-1a"}, // the same date: the texts decide
    };
    // Each pair is checked both ways and against itself, so the result's sign must flip with the
    // order and be 0 for equal texts.
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.older), b = QString::fromUtf8(c.newer);
        EXPECT_LT(QuotationSets::compareDates(a, b), 0) << c.older << " / " << c.newer;
        EXPECT_GT(QuotationSets::compareDates(b, a), 0) << c.newer << " / " << c.older;
        EXPECT_EQ(QuotationSets::compareDates(a, a), 0) << c.older;
    }
}

TEST_F(Sets, TheListIsNewestFirst) {
    for (const char* date : {"2009-9", "2009-10", "2006-7-1", "2010"})
        QuotationSets::createSet(gConn(), QString::fromUtf8(date), QString(), 0);
    QStringList dates;
    for (const QuotationSets::QuotationSet& s : QuotationSets::listSets(gConn()))
        dates << s.date;
    // The four new sets fall between the shipped sets by date. "2006-7-1" comes before "2006-07"
    // because a day makes the same month newer.
    EXPECT_EQ(dates,
              QStringList({"2010", "2009-10", "2009-9", "2006-7-1", "2006-07", "2006-01", "2005-07", "2005-01"}));
}

// --- Batch prices -----------------------------------------------------------------------------

class Edits : public Sets {
protected:
    // The price rows of set 4 for stamps of classes 17 and 18, joined with their stamps and
    // ordered by stamp code.
    std::shared_ptr<db::Recordset> batchRows() {
        return std::make_shared<db::Recordset>(gConn().query(
            QStringLiteral("SELECT Q.quotation_id,Q.stamp_id,S.stamp_class_code,S.stamp_code,S.stamp_name,"
                           "S.publish_date,S.price_ori,S.type_code,S.count_new,S.count_cancel,"
                           "Q.price_market_new_ori,Q.price_market_cancel_ori FROM tStampQuotation Q,tStamp S "
                           "WHERE Q.stamp_id=S.stamp_id AND Q.quotation_id=4 AND S.stamp_class_code IN (17,18) "
                           "ORDER BY S.stamp_code")));
    }
    // The user stamps from 100001 upwards, in id order, with their opening and current counts.
    std::shared_ptr<db::Recordset> stockRows() {
        return std::make_shared<db::Recordset>(gConn().query(
            QStringLiteral("SELECT stamp_id,stamp_class_code,stamp_code,stamp_name,publish_date,price_ori,type_code,"
                           "count_new_init,count_cancel_init,count_new,count_cancel FROM tStamp "
                           "WHERE stamp_id>=100001 ORDER BY stamp_id")));
    }
    // The opening mint, opening used, holding mint and holding used counts, in that order.
    QVariantList stampCounts(qint64 stamp) {
        const db::Recordset rs = gConn().query(
            QStringLiteral(
                "SELECT count_new_init,count_cancel_init,count_new,count_cancel FROM tStamp WHERE stamp_id=?"),
            {stamp});
        return {rs.value(0, 0), rs.value(0, 1), rs.value(0, 2), rs.value(0, 3)};
    }
    QVariantList storedPrices(qint64 stamp, qint64 set) {
        const db::Recordset rs =
            gConn().query(QStringLiteral("SELECT price_market_new_ori,price_market_cancel_ori FROM tStampQuotation "
                                         "WHERE stamp_id=? AND quotation_id=?"),
                          {stamp, set});
        return {rs.value(0, 0), rs.value(0, 1)};
    }
};

TEST_F(Edits, ABatchPriceIsCheckedKeptAndWrittenWithItsRow) {
    BatchEdits edits(BatchEdits::Target::Quotation);
    edits.setRows(batchRows()); // rows: E21 100004, E_1 100003, P1 100001, P2 100002
    const QString mint = QStringLiteral("price_market_new_ori"), used = QStringLiteral("price_market_cancel_ori");

    struct Refused {
        const char* text;
        QString message;
    };
    const Refused refused[] = {{"abc", gLang().ERR_INVALID_NUMERIC},
                               {"", gLang().ERR_INVALID_NUMERIC},
                               {"1e999", gLang().ERR_INVALID_NUMERIC},
                               {"-5", gLang().ERR_PRICE_MARKET_INVALID},
                               {"-0.01", gLang().ERR_PRICE_MARKET_INVALID},
                               {"1e308", QStringLiteral("行情价格不能大于 999,999,999.99!")},
                               {"1000000000", QStringLiteral("行情价格不能大于 999,999,999.99!")}};
    for (const Refused& r : refused) {
        // Row 2 is stamp 100001, whose stored mint price is 10. Every refused text must leave that
        // value in the cell and nothing pending.
        const BatchEdits::Verdict v = edits.edit(2, mint, QString::fromUtf8(r.text));
        EXPECT_FALSE(v.accepted) << r.text;
        EXPECT_EQ(v.message, r.message) << r.text;
        EXPECT_EQ(edits.value(2, mint).toDouble(), 10.0) << "the cell keeps its value: " << r.text;
        EXPECT_FALSE(edits.hasPending());
    }
    EXPECT_EQ(gLang().ERR_INVALID_NUMERIC, QStringLiteral("请输入数字!"));
    // Text, keys and the stamp's own columns take no input here.
    for (const char* field : {"stamp_name", "stamp_code", "stamp_id", "quotation_id", "price_ori", "count_new"})
        EXPECT_FALSE(edits.edit(2, QString::fromLatin1(field), QStringLiteral("1")).accepted) << field;

    // Blanks and a group separator are accepted, and the cell holds 1234.5.
    ASSERT_TRUE(edits.edit(2, mint, QStringLiteral(" 1,234.5 ")).accepted);
    ASSERT_TRUE(edits.edit(2, used, QStringLiteral("0")).accepted);
    EXPECT_EQ(edits.value(2, mint).toDouble(), 1234.5);
    // The buffer keeps the stored value beside the new one until the row is written.
    EXPECT_EQ(edits.storedValue(2, mint).toDouble(), 10.0);
    EXPECT_EQ(storedPrices(100001, 4), QVariantList({10.0, 5.0})); // nothing written before the row is left
    // Row 2 still has pending values, so an edit in another row throws AppError. The pending
    // values stay and are written below.
    EXPECT_THROW(edits.edit(3, mint, QStringLiteral("1")), AppError);

    edits.writePending(gConn());
    EXPECT_FALSE(edits.hasPending());
    EXPECT_EQ(storedPrices(100001, 4), QVariantList({1234.5, 0.0}));
    EXPECT_EQ(edits.storedValue(2, used).toDouble(), 0.0);
    // Set 3 has no row for this stamp. Writing set 4's row created none there.
    EXPECT_EQ(storedPrices(100001, 3), QVariantList({QVariant(), QVariant()})); // other sets untouched
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A price is stored as its cell shows it, to the cent, as the stamp dialog stores its price boxes:
// the list, the print-out and the totals read what the user read when the row was left.
TEST_F(Edits, ABatchPriceIsStoredAsItsCellShowsIt) {
    const QString mint = QStringLiteral("price_market_new_ori");
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"12.345", nullptr},
                 {"12.3449", "12.34"},
                 {"0.0012", "0.00"},
                 {"1,234.567", "1,234.57"},
                 {"２．９９９", "3.00"},
                 {"7", "7.00"},
                 {"999999999.994", "999,999,999.99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        BatchEdits edits(BatchEdits::Target::Quotation);
        edits.setRows(batchRows());
        double typed = 0;
        // The same reader that the cell uses, so the expected text starts from the same number.
        ASSERT_TRUE(modCommon::readTypedNumber(QString::fromUtf8(c.typed), &typed));
        const QString shown = c.shown ? QString::fromUtf8(c.shown) : modCommon::formatMoney(typed);
        ASSERT_TRUE(edits.edit(2, mint, QString::fromUtf8(c.typed)).accepted);
        EXPECT_EQ(modCommon::formatMoney(edits.value(2, mint)), shown);
        edits.writePending(gConn());
        const double stored = storedPrices(100001, 4).first().toDouble();
        EXPECT_EQ(modCommon::formatMoney(stored), shown);
        // The stored double equals the shown text with its commas removed, read back as a number.
        EXPECT_EQ(stored, QString(shown).remove(QLatin1Char(',')).toDouble()) << "stored as shown";
    }
    // A price that the cent rounds beyond the largest amount is refused, not stored larger.
    BatchEdits edits(BatchEdits::Target::Quotation);
    edits.setRows(batchRows());
    // Rounding to the cent would give 1,000,000,000.00, above the largest amount of
    // 999,999,999.99.
    EXPECT_FALSE(edits.edit(2, mint, QStringLiteral("999999999.996")).accepted);
}

TEST_F(Edits, ARowTheDataFileRefusesIsDroppedAndThrown) {
    BatchEdits edits(BatchEdits::Target::Quotation);
    edits.setRows(batchRows());
    // The trigger refuses every price update in the file.
    gConn().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tStampQuotation "
                                   "BEGIN SELECT RAISE(ABORT,'refused'); END"));
    ASSERT_TRUE(edits.edit(0, QStringLiteral("price_market_new_ori"), QStringLiteral("9")).accepted);
    EXPECT_THROW(edits.writePending(gConn()), AppError);
    // A refused write drops the pending row and puts the cell back to the stored 3.0, rather than
    // keeping the edit for a retry.
    EXPECT_FALSE(edits.hasPending());
    EXPECT_EQ(edits.value(0, QStringLiteral("price_market_new_ori")).toDouble(), 3.0);
    EXPECT_EQ(storedPrices(100004, 4), QVariantList({3.0, 4.0}));

    // A row deleted meanwhile is a failure too, not a silent success.
    gConn().execute(QStringLiteral("DROP TRIGGER refuse"));
    gConn().execute(QStringLiteral("DELETE FROM tStampQuotation WHERE stamp_id=100004 AND quotation_id=4"));
    ASSERT_TRUE(edits.edit(0, QStringLiteral("price_market_new_ori"), QStringLiteral("9")).accepted);
    // With the row gone, the update matches nothing, and writePending still throws.
    EXPECT_THROW(edits.writePending(gConn()), AppError);
}

// --- Opening stock ----------------------------------------------------------------------------

TEST_F(Edits, AnOpeningCountCarriesItsChangeIntoTheHoldingInOneRowWrite) {
    BatchEdits edits(BatchEdits::Target::StockInit);
    edits.setRows(stockRows()); // row 0: 100001 counts 2, 0; row 2: 100003 counts -1, 3
    const QString newInit = QStringLiteral("count_new_init"), cancelInit = QStringLiteral("count_cancel_init");

    // The holding follows the change of the opening count: 0→4 adds 4 to 2, giving 6.
    ASSERT_TRUE(edits.edit(0, newInit, QStringLiteral("4")).accepted);
    EXPECT_EQ(edits.value(0, QStringLiteral("count_new")).toLongLong(), 6);
    // The change is measured from the cell's last value, 4→1, so 6−3 = 3.
    ASSERT_TRUE(edits.edit(0, newInit, QStringLiteral("1")).accepted); // the change counts from the cell
    EXPECT_EQ(edits.value(0, QStringLiteral("count_new")).toLongLong(), 3);
    ASSERT_TRUE(edits.edit(0, newInit, QStringLiteral("1")).accepted); // the same value again: nothing moves
    EXPECT_EQ(edits.value(0, QStringLiteral("count_new")).toLongLong(), 3);
    // Nothing reaches the file before writePending.
    EXPECT_EQ(stampCounts(100001), QVariantList({0, 0, 2, 0}));
    edits.writePending(gConn());
    EXPECT_EQ(stampCounts(100001), QVariantList({1, 0, 3, 0}));

    ASSERT_TRUE(edits.edit(2, cancelInit, QStringLiteral("2")).accepted);
    edits.writePending(gConn());
    // Opening used 0→2 moves the used holding from 3 to 5, and the mint holding stays at -1.
    EXPECT_EQ(stampCounts(100003), QVariantList({0, 2, -1, 5})); // the mint holding is left alone
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(Edits, AnOpeningCountIsWrittenAsItsDifferenceSoAHoldingMovedMeanwhileStays) {
    BatchEdits edits(BatchEdits::Target::StockInit);
    edits.setRows(stockRows()); // row 0: 100001 opening 0, 0, holding 2, 0
    ASSERT_TRUE(edits.edit(0, QStringLiteral("count_new_init"), QStringLiteral("3")).accepted);
    EXPECT_EQ(edits.value(0, QStringLiteral("count_new")).toLongLong(), 5);
    // Another window adds 4 copies before the row is written.
    ASSERT_TRUE(holdings::apply(gConn(), {{100001, 4, 0}}).ok);
    EXPECT_TRUE(edits.writePending(gConn()).ok);
    // Only the change of 3 is written, on top of the file's 6, giving 9. The buffer then takes the
    // file's 9.
    EXPECT_EQ(stampCounts(100001), QVariantList({3, 0, 9, 0}));
    EXPECT_EQ(edits.value(0, QStringLiteral("count_new")).toLongLong(), 9);

    // Judged against the file: a sale took the copies, so lowering the opening count is refused.
    ASSERT_TRUE(holdings::apply(gConn(), {{100001, -9, 0}}).ok);
    ASSERT_TRUE(edits.edit(0, QStringLiteral("count_new_init"), QStringLiteral("1")).accepted);
    // The buffer accepted 3→1, but the file's holding is 0 and would fall to -2, so the write
    // refuses and changes nothing.
    const holdings::Result refused = edits.writePending(gConn());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("不能小于0"))) << refused.message.toStdString();
    EXPECT_EQ(stampCounts(100001), QVariantList({3, 0, 0, 0}));
}

TEST_F(Edits, OpeningCountsOutsideTheirRangeAreRefusedBeforeAnythingIsWritten) {
    // Row 3, stamp 100004, starts with a mint holding of 32760, an opening used count of 5 and a
    // used holding of 2. Row 4, stamp 100005, starts with a mint holding of -32760.
    gConn().execute(QStringLiteral("UPDATE tStamp SET count_new=32760,count_cancel_init=5,count_cancel=2 "
                                   "WHERE stamp_id=100004"));
    gConn().execute(QStringLiteral("UPDATE tStamp SET count_new=-32760 WHERE stamp_id=100005"));
    BatchEdits edits(BatchEdits::Target::StockInit);
    edits.setRows(stockRows()); // row 3: 100004, row 4: 100005
    const QString newInit = QStringLiteral("count_new_init"), cancelInit = QStringLiteral("count_cancel_init");
    struct Case {
        int row;
        QString field;
        const char* text;
        bool accepted;
        const char* why;
    };
    const Case cases[] = {
        {3, newInit, "abc", false, "not a number"},
        {3, newInit, "", false, "empty"},
        {3, newInit, "2.0", true, "a whole number written with its point, as the order line takes it"},
        {4, newInit, "1,000", true, "grouped, as the order line takes it"},
        {4, newInit, "1e2", true, "an exponent, as the order line takes it"},
        {4, newInit, "1e999", false, "beyond every number"},
        {3, newInit, "1.5", false, "not whole"},
        {3, newInit, "-2", false, "an opening count below 0"},
        {3, newInit, "32768", false, "above 16 bits"},
        {3, newInit, "99999999999999999999", false, "far above"},
        {3, newInit, "8", false, "the holding 32760 would pass 32767"},
        {3, newInit, "７", true, "full-width digits are digits, as every number box reads them"},
        {3, newInit, " 7 ", true, "blanks around"},
        {3, newInit, "８", false, "full-width, the holding 32760 would pass 32767"},
        {3, newInit, "7", true, "the holding reaches 32767 exactly"},
        {3, cancelInit, "2", false, "the holding 2 would fall to -1"},
        {3, cancelInit, "3", true, "the holding falls to 0 exactly"},
        {4, newInit, "0", true, "a negative holding may stay negative"},
        {4, newInit, "32767", true, "and may rise"},
    };
    // check only judges the text against the unchanged row, so every case starts from the counts
    // set above. A value is accepted exactly when the message is empty.
    for (const Case& c : cases) {
        BatchEdits::Verdict v = edits.check(c.row, c.field, QString::fromUtf8(c.text));
        EXPECT_EQ(v.accepted, c.accepted) << c.why;
        EXPECT_EQ(v.message.isEmpty(), c.accepted) << c.why;
    }
    EXPECT_EQ(edits.check(3, newInit, QStringLiteral("2.5")).message, QStringLiteral("请输入整数!"));
    for (const char* field : {"count_new", "count_cancel", "price_ori", "stamp_name"})
        EXPECT_FALSE(edits.check(3, QString::fromLatin1(field), QStringLiteral("1")).accepted) << field;

    // A refused value changes nothing in the buffer or the file.
    EXPECT_FALSE(edits.edit(3, newInit, QStringLiteral("8")).accepted);
    EXPECT_FALSE(edits.hasPending());
    edits.writePending(gConn());
    // The file still holds the counts set at the start: nothing was pending to write.
    EXPECT_EQ(stampCounts(100004), QVariantList({0, 5, 32760, 2}));
}

} // namespace
