/*
 * Tests db::Recordset in both of its forms: one from Connection::query, which holds every row at
 * once, and one from Connection::openQuery, which reads rows in steps through fetchMore and
 * fetchAll. The fixture builds a fresh data file with the fixture schema and five tStamp rows. The
 * tests check ids, codes, names, face values (one of them NULL) and counts against those rows, and
 * all() selects five of their columns ordered by id. The tests cover the cursor and its BOF/EOF
 * flags, fields by name and position, grid cells, Find, requery, close and move, stepwise reading
 * compared with a whole read, copies of rows, and the process-wide store of kept row blocks.
 * Failures are told apart by their DbError number, which errorOf collects.
 */
#include "app/db/connection.h"
#include "app/db/dberror.h"
#include "tests/app/db/dbtestsupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using db::DbError;

namespace {

// Runs f and returns the number of the DbError it throws, or 0 when it returns normally. Every
// expected code is nonzero, so a call that wrongly succeeds fails the comparison. An exception of
// any other type is not caught and goes on to the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.number();
    }
    return 0;
}

class RecordsetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        conn.create(dir.file(QStringLiteral("r.zid")), kTestKey);
        createFixtureSchema(conn);
        // Columns are stamp_id, stamp_code, stamp_name, stamp_class_code, face_value, count_new.
        // Id 4 has a NULL face value. Ids 3 and 5 share count_new 8, which lets Find go on from a
        // match. Class 1 holds ids 1, 2 and 5, which the requery test counts.
        const QList<QVariantList> rows{
            {1, QStringLiteral("J1"), QStringLiteral("First"), 1, 0.5, 3},
            {2, QStringLiteral("J2"), QStringLiteral("O'Brien"), 1, 1.5, 0},
            {3, QStringLiteral("T3"), QStringLiteral("Third"), 2, 2.0, 8},
            {4, QStringLiteral("T4"), QStringLiteral("Fourth"), 2, QVariant(), 12},
            {5, QStringLiteral("J5"), QStringLiteral("Fifth"), 1, 10.0, 8},
        };
        for (const QVariantList& r : rows)
            conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_code, stamp_name, stamp_class_code, "
                                        "face_value, count_new) VALUES (?,?,?,?,?,?)"),
                         r);
    }
    // The columns are stamp_id (0), stamp_code (1), stamp_name (2), face_value (3) and count_new
    // (4). Ordering by id puts id r+1 in row r, which the position checks below rely on.
    db::Recordset all() {
        return conn.query(QStringLiteral("SELECT stamp_id, stamp_code, stamp_name, face_value, count_new "
                                         "FROM tStamp ORDER BY stamp_id"));
    }
    TempFolder dir;
    db::Connection conn;
};

} // namespace

TEST_F(RecordsetFixture, EmptyRecordsetIsAtBothEnds) {
    // WHERE 1=0 gives no rows but still every column of tStamp.
    db::Recordset rs = conn.query(QStringLiteral("SELECT * FROM tStamp WHERE 1=0"));
    EXPECT_TRUE(rs.isOpen());
    EXPECT_TRUE(rs.isBOF());
    EXPECT_TRUE(rs.isEOF());
    EXPECT_EQ(rs.recordCount(), 0);
    // SELECT * yields every column of the fixture's tStamp, eight here.
    EXPECT_EQ(rs.columnCount(), 8); // the columns are known without rows
    // On an empty recordset moveFirst and moveLast throw nothing and leave both flags set. A step
    // move or a field read throws ErrNoCurrentRecord instead.
    rs.moveFirst();
    rs.moveLast();
    EXPECT_TRUE(rs.isBOF() && rs.isEOF());
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), db::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.movePrevious(); }), db::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("stamp_id")); }), db::ErrNoCurrentRecord);
    // Find on no rows answers false rather than throwing.
    EXPECT_FALSE(rs.find(QStringLiteral("stamp_id=1")));
}

TEST_F(RecordsetFixture, CursorWalksBothWays) {
    db::Recordset rs = all();
    EXPECT_FALSE(rs.isBOF());
    EXPECT_EQ(rs.field(QStringLiteral("stamp_id")).toInt(), 1); // opens on the first row
    EXPECT_EQ(rs.recordCount(), 5);

    // Stepping past the last row sets EOF only, and there the field reads and further steps fail.
    // movePrevious from EOF comes back to the last row, id 5.
    rs.moveLast();
    EXPECT_EQ(rs.field(0).toInt(), 5);
    rs.moveNext();
    EXPECT_TRUE(rs.isEOF());
    EXPECT_FALSE(rs.isBOF());
    EXPECT_EQ(errorOf([&] { rs.field(0); }), db::ErrNoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), db::ErrNoCurrentRecord);
    rs.movePrevious();
    EXPECT_EQ(rs.field(0).toInt(), 5);

    rs.moveFirst();
    EXPECT_EQ(rs.field(0).toInt(), 1);
    // The mirror case: stepping back from the first row sets BOF only, and moveNext from BOF
    // returns to id 1.
    rs.movePrevious();
    EXPECT_TRUE(rs.isBOF());
    EXPECT_EQ(errorOf([&] { rs.movePrevious(); }), db::ErrNoCurrentRecord);
    rs.moveNext();
    EXPECT_EQ(rs.field(0).toInt(), 1);

    QList<int> ids;
    // Field names match without regard to case, so STAMP_ID finds stamp_id.
    for (rs.moveFirst(); !rs.isEOF(); rs.moveNext())
        ids << rs.field(QStringLiteral("STAMP_ID")).toInt();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(RecordsetFixture, FieldsByNameAndPosition) {
    db::Recordset rs = all();
    // Moves from row 0 to row 1, id 2, whose name holds a quote.
    rs.moveNext();
    EXPECT_EQ(rs.field(QStringLiteral("Stamp_Name")).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(rs.field(2).toString(), QStringLiteral("O'Brien"));
    // fieldIndex is the position in the select list and -1 for an unknown name. field throws
    // ErrItemNotFound for an unknown name or a position past the last column (4).
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("count_new")), 4);
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("nothing")), -1);
    EXPECT_EQ(rs.columnName(3), QStringLiteral("face_value"));
    // columnDeclType reports the type declared for the source column in the schema.
    EXPECT_EQ(rs.columnDeclType(3), QStringLiteral("REAL"));
    EXPECT_EQ(errorOf([&] { rs.field(QStringLiteral("nothing")); }), db::ErrItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.field(9); }), db::ErrItemNotFound);
    // Two more steps reach row 3, id 4, the row whose face value is NULL.
    rs.moveNext();
    rs.moveNext();
    EXPECT_TRUE(rs.fieldIsNull(QStringLiteral("face_value")));
}

TEST_F(RecordsetFixture, CellsForGrids) {
    // Held const, so value, text and rowCount are read without any cursor move.
    const db::Recordset rs = all();
    ASSERT_EQ(rs.rowCount(), 5);
    ASSERT_EQ(rs.columnCount(), 5);
    EXPECT_EQ(rs.value(2, 2).toString(), QStringLiteral("Third"));
    // Integer cells come back as LongLong whatever their size.
    EXPECT_EQ(rs.value(2, 0).typeId(), QMetaType::LongLong);
    // text renders the double 0.5 as "0.5", the NULL face value of row 3 as a null QString, and
    // count 8 as "8".
    EXPECT_EQ(rs.text(0, 3), QStringLiteral("0.5"));
    EXPECT_EQ(rs.text(3, 3), QString());
    EXPECT_EQ(rs.text(4, 4), QStringLiteral("8"));
    // Outside the recordset a grid gets nothing rather than a failure.
    EXPECT_FALSE(rs.value(5, 0).isValid());
    EXPECT_FALSE(rs.value(0, 5).isValid());
    EXPECT_FALSE(rs.value(-1, 0).isValid());
}

TEST_F(RecordsetFixture, FindMovesToTheMatchingRow) {
    db::Recordset rs = all();
    // A criterion string and the id of the first row from the top that matches it.
    struct Case {
        const char* criteria;
        int expectedId; // 0 = not found
    };
    // Quoted values compare without case ('t4' finds T4), a doubled quote stands for one quote,
    // and LIKE takes * or % as wildcards without case. For example 'fi*' first matches First (id
    // 1), and '%th' skips First and Third and first matches Fourth (id 4). count_new>10 reaches id
    // 4 (12), and >=8 stops at id 3.
    const QList<Case> cases{
        {"stamp_code='T3'", 3},  {"stamp_code = 't4'", 4},     {"stamp_name='O''Brien'", 2},
        {"stamp_id=5", 5},       {"count_new>10", 4},          {"count_new >= 8", 3},
        {"face_value<1", 1},     {"stamp_name LIKE 'fi*'", 1}, {"stamp_name LIKE '%th'", 4},
        {"stamp_code<>'J1'", 2}, {"stamp_code='X9'", 0},       {"[stamp_code]='J5'", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        // Each case starts from the top, because find begins at the current row. face_value<1
        // matching id 1 shows that the current row itself is tested.
        rs.moveFirst();
        const bool found = rs.find(QString::fromUtf8(c.criteria));
        EXPECT_EQ(found, c.expectedId != 0);
        // A miss leaves the cursor at EOF, past the last row.
        if (c.expectedId)
            EXPECT_EQ(rs.field(0).toInt(), c.expectedId);
        else
            EXPECT_TRUE(rs.isEOF());
    }
}

TEST_F(RecordsetFixture, FindGoesOnFromTheCurrentRowAndBackwards) {
    db::Recordset rs = all();
    // From row 0 the first match is id 3. With a second argument of 1 the current row is passed
    // over, so the next match is id 5, and a third search runs off the end to EOF.
    ASSERT_TRUE(rs.find(QStringLiteral("count_new=8")));
    EXPECT_EQ(rs.field(0).toInt(), 3);
    ASSERT_TRUE(rs.find(QStringLiteral("count_new=8"), 1));
    EXPECT_EQ(rs.field(0).toInt(), 5);
    EXPECT_FALSE(rs.find(QStringLiteral("count_new=8"), 1));
    EXPECT_TRUE(rs.isEOF());
    rs.moveLast();
    // With false the search runs backward. From id 4, skipping it, the rows checked are T3 and
    // then J2, so the cursor lands on id 2. Searching backward from id 2 for T4 finds nothing and
    // ends at BOF.
    ASSERT_TRUE(rs.find(QStringLiteral("stamp_code LIKE 'J*'"), 1, false));
    EXPECT_EQ(rs.field(0).toInt(), 2);
    EXPECT_FALSE(rs.find(QStringLiteral("stamp_code='T4'"), 0, false));
    EXPECT_TRUE(rs.isBOF());
    // An unknown field gives ErrItemNotFound. ErrBadArgument covers an unquoted text value, text
    // with no comparison in it, and a comparison joined to another by OR.
    EXPECT_EQ(errorOf([&] { rs.find(QStringLiteral("no_field=1")); }), db::ErrItemNotFound);
    EXPECT_EQ(errorOf([&] { rs.find(QStringLiteral("stamp_code=J1")); }), db::ErrBadArgument);
    EXPECT_EQ(errorOf([&] { rs.find(QStringLiteral("garbage")); }), db::ErrBadArgument);
    EXPECT_EQ(errorOf([&] { rs.find(QStringLiteral("stamp_name='First' OR 1=1")); }), db::ErrBadArgument);
}

TEST_F(RecordsetFixture, RequerySeesNewRowsWithTheSameValues) {
    // The bound 1 selects class 1, that is ids 1, 2 and 5.
    db::Recordset rs =
        conn.query(QStringLiteral("SELECT stamp_id FROM tStamp WHERE stamp_class_code=? ORDER BY stamp_id"), {1});
    EXPECT_EQ(rs.recordCount(), 3);
    rs.moveLast();
    // After adding id 6 to class 1 (id 7 goes to class 2) and deleting id 1, class 1 holds ids 2,
    // 5 and 6. The count stays 3, but the rows differ.
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code) VALUES (6, 1), (7, 2)"));
    conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=1"));
    EXPECT_EQ(rs.recordCount(), 3); // rows are held until asked again
    // requery runs the same SQL with the same bound value and puts the cursor back on the first
    // row.
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.field(0).toInt(), 2); // back on the first row
    rs.moveLast();
    EXPECT_EQ(rs.field(0).toInt(), 6);
}

TEST_F(RecordsetFixture, ClosedRecordsetRefusesWork) {
    db::Recordset rs = all();
    // After close, rowCount quietly answers 0, while recordCount, moves and requery throw
    // ErrClosed.
    rs.close();
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(rs.rowCount(), 0);
    EXPECT_EQ(errorOf([&] { rs.recordCount(); }), db::ErrClosed);
    EXPECT_EQ(errorOf([&] { rs.moveFirst(); }), db::ErrClosed);
    EXPECT_EQ(errorOf([&] { rs.requery(); }), db::ErrClosed);
    // A default-constructed recordset is not open and stands at both BOF and EOF.
    db::Recordset never;
    EXPECT_FALSE(never.isOpen());
    EXPECT_TRUE(never.isBOF() && never.isEOF());
}

TEST_F(RecordsetFixture, MovedRecordsetKeepsRowsAndCursor) {
    db::Recordset rs = all();
    rs.moveNext();
    // The moved-to object keeps the cursor on row 1 (id 2) and can still rerun its query.
    db::Recordset moved = std::move(rs);
    EXPECT_EQ(moved.field(0).toInt(), 2);
    moved.requery();
    EXPECT_EQ(moved.recordCount(), 5);
}

// A recordset read in steps answers like one read at once: cells of every kind and size, the
// count, Find and the moves read what they need; a transaction reads the rest first, and closing
// the connection keeps the rows read so far.
TEST_F(RecordsetFixture, SeveralCellsOfARowAtOnceAreThoseOfValue) {
    const db::Recordset rs = all();
    // The cases include repeated and out-of-order columns, an empty list, a row past the end (5),
    // a negative row and a column past the end (5). got starts as "stale" in every slot, so a slot
    // that values() left unwritten would differ from value(), even where value() is invalid.
    const struct {
        int row;
        std::vector<int> cols;
    } cases[] = {
        {0, {4, 0, 3}}, {3, {3, 2}}, {4, {1, 1, 4}}, {2, {}}, {5, {0, 1}}, {-1, {2}}, {1, {0, 5}},
    };
    for (const auto& k : cases) {
        std::vector<QVariant> got(k.cols.size(), QVariant(QStringLiteral("stale")));
        // Takes a row, an array of column indexes with its length, and an output array of the same
        // length.
        rs.values(k.row, k.cols.data(), int(k.cols.size()), got.data());
        for (size_t i = 0; i < k.cols.size(); ++i) {
            EXPECT_EQ(got[i], rs.value(k.row, k.cols[i])) << k.row << "," << k.cols[i];
            EXPECT_EQ(got[i].typeId(), rs.value(k.row, k.cols[i]).typeId()) << k.row << "," << k.cols[i];
        }
    }
}

// Whether the rows held are the query's whole answer: not while rows are still to be read, nor
// when reading was stopped or ended by the connection's closing; again after a requery.
TEST_F(RecordsetFixture, ReadToEndOnlyWhenTheLastRowWasRead) {
    const QString sql = QStringLiteral("SELECT stamp_id FROM tStamp ORDER BY stamp_id");
    // query reads every row before it returns, so the answer is whole at once.
    EXPECT_TRUE(conn.query(sql).readToEnd());

    // openQuery returns a recordset that has read no rows yet. Reading 2 of the 5 rows is still
    // not the whole answer, and fetchAll makes it so.
    const auto steps = conn.openQuery(sql);
    EXPECT_FALSE(steps->readToEnd());
    steps->fetchMore(2);
    EXPECT_FALSE(steps->readToEnd());
    steps->fetchAll();
    EXPECT_TRUE(steps->readToEnd());

    const auto stopped = conn.openQuery(sql);
    stopped->fetchMore(2);
    // After cancelFetch nothing more is read, so the recordset is complete but not read to end. A
    // requery starts over, and fetchAll then reads all five.
    stopped->cancelFetch();
    EXPECT_TRUE(stopped->isComplete());
    EXPECT_FALSE(stopped->readToEnd());
    stopped->requery();
    stopped->fetchAll();
    EXPECT_TRUE(stopped->readToEnd());
    EXPECT_EQ(stopped->rowCount(), 5);

    const auto closed = conn.openQuery(sql);
    closed->fetchMore(1);
    // Closing the connection ends the read after 1 row, so the recordset is complete but not read
    // to end.
    conn.close();
    EXPECT_TRUE(closed->isComplete());
    EXPECT_FALSE(closed->readToEnd());
}

TEST_F(RecordsetFixture, ReadingInStepsAnswersLikeReadingAtOnce) {
    // Row 6 adds a 300-character code, a null name, a negative fractional face value and a count
    // past 32 bits. This spreads the cells over more kinds and sizes.
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_code, stamp_name, stamp_class_code, "
                                "face_value, count_new) VALUES (?,?,?,?,?,?)"),
                 {6, QString(300, QLatin1Char('x')), QString(), 1, -70000.25, 5000000000LL});
    const QString sql = QStringLiteral("SELECT stamp_id, stamp_code, stamp_name, stamp_class_code, "
                                       "face_value, count_new FROM tStamp ORDER BY stamp_id");
    const db::Recordset whole = conn.query(sql);
    ASSERT_EQ(whole.rowCount(), 6);

    const auto steps = conn.openQuery(sql);
    EXPECT_FALSE(steps->isComplete());
    EXPECT_EQ(steps->rowCount(), 0);
    // fetchMore returns the rows it actually read. Asking 2 gives 2, and asking 100 gives the 4
    // left and completes the read. The cursor stays on row 0 throughout.
    EXPECT_EQ(steps->fetchMore(2), 2);
    EXPECT_EQ(steps->position(), 0);
    EXPECT_EQ(steps->fetchMore(100), 4);
    EXPECT_TRUE(steps->isComplete());
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < whole.columnCount(); ++c) {
            EXPECT_EQ(steps->value(r, c), whole.value(r, c)) << r << "," << c;
            EXPECT_EQ(steps->cellType(r, c), whole.cellType(r, c)) << r << "," << c;
        }

    // Each of recordCount, find, a walk by moveNext and moveLast reads as far as it needs from an
    // unfinished list. find on id 6 leaves the zero-based position 5.
    const auto counted = conn.openQuery(sql);
    EXPECT_EQ(counted->recordCount(), 6);
    const auto found = conn.openQuery(sql);
    EXPECT_TRUE(found->find(QStringLiteral("stamp_id=6")));
    EXPECT_EQ(found->position(), 5);
    const auto walked = conn.openQuery(sql);
    int seen = 0;
    for (walked->moveFirst(); !walked->isEOF(); walked->moveNext())
        ++seen;
    EXPECT_EQ(seen, 6);
    const auto last = conn.openQuery(sql);
    last->moveLast();
    EXPECT_EQ(last->field(QStringLiteral("stamp_id")).toInt(), 6);

    const auto pending = conn.openQuery(sql);
    pending->fetchMore(1);
    {
        // A transaction leaves a list still reading as it is: it reads on after the rollback.
        db::Transaction tx(conn);
        EXPECT_FALSE(pending->isComplete());
        EXPECT_EQ(pending->rowCount(), 1);
        conn.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=6"));
    }
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toInt(), 6);
    pending->fetchAll();
    EXPECT_FALSE(pending->isCut());
    EXPECT_EQ(pending->rowCount(), 6);

    const auto cut = conn.openQuery(sql);
    cut->fetchMore(3);
    // Closing after 3 rows keeps those 3, with row 2 holding id 3.
    conn.close();
    EXPECT_TRUE(cut->isComplete());
    EXPECT_EQ(cut->rowCount(), 3);
    EXPECT_EQ(cut->value(2, 0).toInt(), 3);
}

// A change of a table's shape while a list still reads: a table made in a transaction rolled back,
// and a table dropped, each succeed and the list keeps its every row (the engine would end the
// read at the rollback, and refuse the drop beside it).
TEST_F(RecordsetFixture, AShapeChangedWhileAListReadsLeavesItsRowsWhole) {
    const QString sql = QStringLiteral("SELECT stamp_id FROM tStamp ORDER BY stamp_id");
    // The whole count of rows, read at once, to compare the stepwise lists against.
    const int rows = conn.query(sql).rowCount();
    ASSERT_GT(rows, 2);
    const auto made = conn.openQuery(sql);
    made->fetchMore(1);
    {
        // The table is made inside a transaction that ends uncommitted while the list has read
        // only one row.
        db::Transaction tx(conn);
        conn.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tMadeHere (a INTEGER)"));
    }
    made->fetchAll();
    EXPECT_FALSE(made->isCut());
    EXPECT_EQ(made->rowCount(), rows);

    // The table exists before the list opens, and is dropped while the list has read only one row.
    conn.execute(QStringLiteral("CREATE TABLE tDroppedHere (a INTEGER)"));
    const auto dropped = conn.openQuery(sql);
    dropped->fetchMore(1);
    EXPECT_NO_THROW(conn.execute(QStringLiteral("DROP TABLE tDroppedHere")));
    dropped->fetchAll();
    EXPECT_FALSE(dropped->isCut());
    EXPECT_EQ(dropped->rowCount(), rows);
}

// A copy of some rows (as a print-out takes them to another thread) reads as those rows did, from
// its own row 0, and is untouched when the rows it came from are dropped or read again.
TEST_F(RecordsetFixture, ACopyOfSomeRowsKeepsThemWhateverTheirRecordsetDoes) {
    // The inserted row gives no class code. all() then holds 6 rows, with id 6 in row 5.
    conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_code, stamp_name, face_value, count_new) "
                                "VALUES (?,?,?,?,?)"),
                 {6, QString(300, QLatin1Char('x')), QString(), -70000.25, 5000000000LL});
    const db::Recordset whole = all();
    const auto rows = conn.openQuery(QStringLiteral("SELECT stamp_id, stamp_code, stamp_name, face_value, "
                                                    "count_new FROM tStamp ORDER BY stamp_id"));
    rows->fetchMore(6);
    // copyRows takes rows from the first index up to, but not including, the second. Here that is
    // rows 2 to 5, four rows. The fill stamp is read before the source is requeried and closed.
    const db::Recordset copy = rows->copyRows(2, 6);
    const quint64 stamp = copy.fillStamp();
    rows->requery();
    rows->close();
    ASSERT_EQ(copy.rowCount(), 4);
    EXPECT_TRUE(copy.readToEnd());
    // The copy keeps the column names, still matched without case.
    EXPECT_EQ(copy.fieldIndex(QStringLiteral("COUNT_NEW")), 4);
    EXPECT_EQ(copy.fillStamp(), stamp);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < whole.columnCount(); ++c) {
            EXPECT_EQ(copy.value(r, c), whole.value(r + 2, c)) << r << "," << c;
            EXPECT_EQ(copy.cellType(r, c), whole.cellType(r + 2, c)) << r << "," << c;
        }
    // An end past the last row is cut to it (rows 4 and 5), and an end before the start gives no
    // rows.
    EXPECT_EQ(whole.copyRows(4, 99).rowCount(), 2);
    EXPECT_EQ(whole.copyRows(3, 1).rowCount(), 0);
}

// Row blocks of closed recordsets are kept for the next fills, up to a bound: a fill into kept
// blocks shows its own rows, never the rows the blocks held before.
TEST_F(RecordsetFixture, KeptRowBlocksServeTheNextFillsWithTheirOwnRows) {
    // The 1200 inserts run in one transaction, committed before the reads. Row i gets a
    // 6000-character name of one letter, cycling with i % 26.
    db::Transaction tx(conn);
    for (int i = 0; i < 1200; ++i)
        conn.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_code, stamp_name) VALUES (?,?,?)"),
                     {1000 + i, QStringLiteral("B%1").arg(i), QString(6000, QChar(u'a' + i % 26))});
    tx.commit();
    const QString sql =
        QStringLiteral("SELECT stamp_id, stamp_name FROM tStamp WHERE stamp_id>=1000 ORDER BY stamp_id");
    // keptBlockCount is static, shared by every recordset in the process. Other tests may have
    // left blocks, so only the change from before is tested.
    const size_t before = db::Recordset::keptBlockCount();
    {
        // big is destroyed at the end of this scope, which hands its blocks to the store: more
        // than before, at most 32.
        db::Recordset big = conn.query(sql);
        ASSERT_EQ(big.rowCount(), 1200);
    }
    const size_t kept = db::Recordset::keptBlockCount();
    EXPECT_GT(kept, before);
    EXPECT_LE(kept, size_t(32));

    // Uppercasing every name makes a fresh fill differ from what the kept blocks last held.
    conn.execute(QStringLiteral("UPDATE tStamp SET stamp_name=upper(stamp_name) WHERE stamp_id>=1000"));
    // The fill takes blocks from the store, so the count drops. Row r holds id 1000+r and must
    // read as uppercase 'A'+r%26 letters, never the old lowercase text.
    db::Recordset again = conn.query(sql);
    EXPECT_LT(db::Recordset::keptBlockCount(), kept);
    ASSERT_EQ(again.rowCount(), 1200);
    for (int r : {0, 1, 599, 1199})
        EXPECT_EQ(again.value(r, 1).toString(), QString(6000, QChar(u'A' + r % 26))) << r;

    // However many recordsets close, the store stays bounded.
    std::vector<db::Recordset> many;
    // Five full recordsets are released at once, and the store still holds at most 32 blocks.
    for (int i = 0; i < 5; ++i)
        many.push_back(conn.query(sql));
    many.clear();
    EXPECT_LE(db::Recordset::keptBlockCount(), size_t(32));
}
