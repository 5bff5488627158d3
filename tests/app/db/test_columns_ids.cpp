// Column-settings arrays, next ids and user kinds.
#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/tablechanges.h"
#include "app/core/toolslib.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/connection.h"
#include "app/db/datareset.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "app/db/moduser.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The shared connection on a fresh file made from the real schema scripts, closed afterwards;
// the logged-in user is put back too.
class ShippedData : public ::testing::Test {
protected:
    // Runs every schema script in one transaction and commits once, so the fresh file starts with
    // the whole schema and shipped rows; if a script throws, the transaction leaves scope
    // uncommitted and nothing is kept.
    void SetUp() override {
        // Tests switch the global logged-in user to pick an id range or user kind; keeping the old
        // value lets TearDown put it back for later tests.
        m_savedUser = gAppInfo().UserId;
        db::Connection& conn = modCommonDB::gConn();
        // The functions under test take no connection, so the file is opened on the shared one
        // they read through.
        conn.create(m_dir.filePath(QStringLiteral("test.zid")), QStringLiteral("columns-test-key"));
        db::Transaction tx(conn);
        for (const db::SchemaScript& script : schemaScripts())
            conn.executeScript(script.text);
        tx.commit();
    }
    // Some tests close the connection themselves to check the closed-connection answers, so it is
    // closed here only when still open.
    void TearDown() override {
        if (modCommonDB::gConn().isOpen()) modCommonDB::gConn().close();
        gAppInfo().UserId = m_savedUser;
    }
    db::Connection& conn() { return modCommonDB::gConn(); }

private:
    // Holds the data file; its folder goes away with the fixture, after TearDown has closed the
    // connection.
    QTemporaryDir m_dir;
    QString m_savedUser;
};

// The eleven global column-settings arrays, in the order the start-up load fills them. The group
// list in the load test and the empty-group test both depend on this order: index 3 is group 2.
QList<XArrayPtr> startupArrays() {
    return {gxListColsStamp,         gxListColsStockInit,     gxListColsStampHistory, gxListColsStampQuotation,
            gxListColsStampItemStat, gxListColsStampListStat, gxListColsQuotation,    gxListColsContact,
            gxListColsOrder,         gxListColsOrderWare,     gxListColsContactOrder};
}

// Empties each array through its shared pointer, so every holder of the same array sees it empty
// and a later check can tell which arrays the load refilled.
void clearStartupArrays() {
    for (const XArrayPtr& a : startupArrays())
        a->clear();
}

// One row per field, with col_idx set to the row number and the data field to the name; other
// cells stay unset. For example {"a", "b"} gives rows (0, "a") and (1, "b").
XArray fieldArray(const QStringList& fields) {
    XArray a(int(fields.size()), modXArrayDB::kColumnSettingsColumns);
    for (int r = 0; r < fields.size(); ++r) {
        a.setValue(r, modXArrayDB::kColIdx, r);
        a.setValue(r, modXArrayDB::kColDataField, fields[r]);
    }
    return a;
}

} // namespace

// --- Row arrays ------------------------------------------------------------------------------

TEST(XArrayTest, CellsOutsideTheBoundsAreRefusedWithSubscriptOutOfRange) {
    XArray a(2, 3);
    // Each pair is just outside one bound of the 2 by 3 array: row -1 or 2, or column 3 or -1.
    for (auto [r, c] : {std::pair{-1, 0}, {2, 0}, {0, 3}, {0, -1}}) {
        try {
            a.value(r, c);
            ADD_FAILURE() << r << "," << c;
        } catch (const AppError& e) {
            // Both the read and the write throw AppError, and the read carries number 9.
            EXPECT_EQ(e.number(), 9);
        }
        EXPECT_THROW(a.setValue(r, c, 1), AppError);
        // valueOr is the non-throwing read: out of bounds it answers an invalid QVariant.
        EXPECT_FALSE(a.valueOr(r, c).isValid());
    }
}

TEST(XArrayTest, InsertingAndDeletingRowsKeepsTheOtherRowsWhole) {
    XArray a(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            a.setValue(r, c, r * 10 + c);
    // Inserts two empty rows before row 1, so old rows 1 and 2 move to 3 and 4: (3,0) is 10 and
    // (4,1) is 21.
    a.insertRows(1, 2);
    ASSERT_EQ(a.rowCount(), 5);
    EXPECT_EQ(a.value(0, 1).toInt(), 1);
    EXPECT_FALSE(a.value(1, 0).isValid());
    EXPECT_FALSE(a.value(2, 1).isValid());
    EXPECT_EQ(a.value(3, 0).toInt(), 10);
    EXPECT_EQ(a.value(4, 1).toInt(), 21);
    // An index equal to the row count is accepted and adds one empty row at the end, giving six
    // rows.
    a.insertRows(5); // append
    EXPECT_EQ(a.rowCount(), 6);
    // Removing the two blank rows, then the appended one at index 3, leaves the three original
    // rows back in order.
    a.deleteRows(1, 2);
    a.deleteRows(3);
    ASSERT_EQ(a.rowCount(), 3);
    EXPECT_EQ(a.value(1, 1).toInt(), 11);
    EXPECT_EQ(a.value(2, 0).toInt(), 20);
    // Only row 2 exists past index 1 here, so a two-row delete from 2 runs past the end and
    // throws; inserting at 4 is beyond the append position 3.
    EXPECT_THROW(a.deleteRows(2, 2), AppError);
    EXPECT_THROW(a.insertRows(4), AppError);
}

TEST(ColumnSettingsArrays, FieldListJoinsTheDataFieldsInRowOrder) {
    EXPECT_EQ(modXArrayDB::getFieldList(fieldArray({"stamp_code", "stamp_name"})), "stamp_code,stamp_name");
    EXPECT_EQ(modXArrayDB::getFieldList(fieldArray({"stamp_id"})), "stamp_id");
    // An array with no rows joins to the empty string.
    EXPECT_EQ(modXArrayDB::getFieldList(XArray()), "");
}

TEST(ColumnSettingsArrays, FindRowAnswersTheFirstMatchingRowOrMinusOne) {
    // count_new is present twice, at rows 1 and 3, so the first match (row 1) is the answer.
    const XArray a = fieldArray({"stamp_code", "count_new", "stamp_name", "count_new"});
    EXPECT_EQ(modXArrayDB::findRow(a, QStringLiteral("count_new"), modXArrayDB::kColDataField), 1);
    EXPECT_EQ(modXArrayDB::findRow(a, QStringLiteral("stamp_code"), modXArrayDB::kColDataField), 0);
    EXPECT_LT(modXArrayDB::findRow(a, QStringLiteral("price_ori"), modXArrayDB::kColDataField), 0);
    // Numbers compare as numbers whatever their width: col_idx values come back as 64-bit.
    EXPECT_EQ(modXArrayDB::findRow(a, 2, modXArrayDB::kColIdx), 2);
    EXPECT_EQ(modXArrayDB::findRow(a, qlonglong(3), modXArrayDB::kColIdx), 3);
    // Matching keeps the value's type: the number 2 finds col_idx 2, the string "2" finds nothing.
    EXPECT_LT(modXArrayDB::findRow(a, QStringLiteral("2"), modXArrayDB::kColIdx), 0);
    // An empty array answers negative even for a column it does not have, instead of throwing.
    EXPECT_LT(modXArrayDB::findRow(XArray(), QStringLiteral("x"), 99), 0);
}

TEST(ColumnSettingsArrays, CopyGivesTheTargetTheSourceBoundsAndCellsInPlace) {
    const XArray source = fieldArray({"a", "b", "c"});
    // A 7 by 1 target shaped unlike the source, shared with a second pointer as a window would
    // hold it.
    auto target = std::make_shared<XArray>(7, 1);
    const XArrayPtr holder = target; // a window holding the same array
    // The copy reshapes the target in place to 3 rows by the settings width, so the other holder
    // sees the new bounds and cells.
    modXArrayDB::copyXArray(source, *target);
    EXPECT_EQ(holder->rowCount(), 3);
    EXPECT_EQ(holder->columnCount(), modXArrayDB::kColumnSettingsColumns);
    EXPECT_TRUE(*holder == source);
    // The copy is independent of its source.
    target->setValue(0, modXArrayDB::kColDataField, QStringLiteral("z"));
    EXPECT_EQ(source.value(0, modXArrayDB::kColDataField).toString(), "a");
    // Copying an array onto itself keeps its rows.
    modXArrayDB::copyXArray(*target, *target);
    EXPECT_EQ(target->rowCount(), 3);
}

// --- Loading from the data file ----------------------------------------------------------------

TEST_F(ShippedData, LoadColumnSettingsFillsTheElevenStartupArraysInPlace) {
    clearStartupArrays();
    // The same shared pointer a window would keep; after the load it must still be the global's
    // object, since arrays are refilled in place, not replaced.
    const XArrayPtr heldByAWindow = gxListColsContact;
    modXArrayDB::loadColumnSettings();

    // The group id each array in startupArrays is loaded from, index by index.
    const int groups[] = {0, 14, 1, 2, 4, 3, 8, 10, 11, 12, 13};
    const QList<XArrayPtr> arrays = startupArrays();
    for (int i = 0; i < arrays.size(); ++i) {
        SCOPED_TRACE(groups[i]);
        const XArray& a = *arrays[i];
        ASSERT_GT(a.rowCount(), 0);
        EXPECT_EQ(a.columnCount(), modXArrayDB::kColumnSettingsColumns);
        for (int r = 0; r < a.rowCount(); ++r) {
            EXPECT_EQ(a.value(r, modXArrayDB::kColGroupId).toInt(), groups[i]);
            // Rows arrive sorted by col_idx and numbered from 0 without gaps.
            EXPECT_EQ(a.value(r, modXArrayDB::kColIdx).toInt(), r) << "rows come in col_idx order";
        }
    }
    EXPECT_EQ(heldByAWindow.get(), gxListColsContact.get());
    EXPECT_GT(heldByAWindow->rowCount(), 0);
    EXPECT_TRUE(modXArrayDB::getFieldList(*gxListColsStamp).startsWith("stamp_id,stamp_code,stamp_name"));

    // Caches the row indexes of five price and count fields in the stamp array; each must be
    // found, and the row it names must hold that field.
    modXArrayDB::initStampColumnIndexes();
    const std::pair<int, const char*> cached[] = {{gColIdxPriceOri, "price_ori"},
                                                  {gColIdxPriceMarketNew, "price_market_new"},
                                                  {gColIdxPriceMarketCancel, "price_market_cancel"},
                                                  {gColIdxCountNew, "count_new"},
                                                  {gColIdxCountCancel, "count_cancel"}};
    for (const auto& [row, field] : cached) {
        ASSERT_GE(row, 0) << field;
        EXPECT_EQ(gxListColsStamp->value(row, modXArrayDB::kColDataField).toString(), field);
    }
}

// The start-up read widens a column still at its old shipped width; a listener of the connection
// hears nothing of it, while a write after it is heard as ever.
TEST_F(ShippedData, WideningAShippedColumnAsTheSettingsAreReadTellsNoListener) {
    // Written before the listener is attached, so putting back the old width of 700 is not heard.
    conn().execute(
        QStringLiteral("UPDATE tColumnSettings SET col_width=700 WHERE group_id=10 AND col_data_field='contact_id'"));
    QList<TableChanges> told;
    conn().setChangeListener([&told](const TableChanges& c) { told.append(c); });
    // The load widens 700 to 1000 in the file, as the width read back shows, yet the listener
    // receives nothing.
    modXArrayDB::loadColumnSettings();
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("SELECT col_width FROM tColumnSettings WHERE group_id=10 AND "
                                         "col_data_field='contact_id'"))
                  .toInt(),
              1000);
    EXPECT_TRUE(told.isEmpty()) << told.first().tables().join(QLatin1Char(',')).toStdString();
    // An ordinary write afterwards is heard once, so the silence above came from the load and not
    // from a dead listener.
    conn().execute(QStringLiteral("UPDATE tColumnSettings SET col_width=900 WHERE group_id=10 AND "
                                  "col_data_field='contact_id'"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().touches(QStringLiteral("tColumnSettings")));
    // The listener captures the local list by reference, and the connection keeps a listener
    // across files, so it is removed before the list goes out of scope.
    conn().setChangeListener(nullptr);
}

TEST_F(ShippedData, AnEmptyGroupFailsTheLoadAndLeavesTheLaterGroupsUnloaded) {
    clearStartupArrays();
    // Group 2 feeds the stamp-quotation array, fourth in load order.
    conn().execute(QStringLiteral("DELETE FROM tColumnSettings WHERE group_id=2"));
    try {
        modXArrayDB::loadColumnSettings();
        FAIL() << "an empty group must fail the load";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 3021);
    }
    // Arrays loaded before the empty group keep their rows; the failing group and every later one
    // stay as clearStartupArrays left them, empty.
    EXPECT_GT(gxListColsStamp->rowCount(), 0);
    EXPECT_GT(gxListColsStampHistory->rowCount(), 0);
    EXPECT_EQ(gxListColsStampQuotation->rowCount(), 0);
    EXPECT_EQ(gxListColsStampItemStat->rowCount(), 0);
    EXPECT_EQ(gxListColsContactOrder->rowCount(), 0);
}

// Groups 5, 6 and 7 belong to none of the start-up arrays and are loaded one group at a time into
// a caller's array.
TEST_F(ShippedData, TheWindowGroupsLoadOnTheirOwn) {
    for (int group : {5, 6, 7}) {
        XArray a;
        modXArrayDB::loadGroupInto(group, a);
        ASSERT_GT(a.rowCount(), 0) << group;
        EXPECT_EQ(a.value(0, modXArrayDB::kColGroupId).toInt(), group);
    }
    XArray none;
    // A group with no rows throws rather than leaving the array empty.
    EXPECT_THROW(modXArrayDB::loadGroupInto(99, none), AppError);
}

// --- Next ids ---------------------------------------------------------------------------------

TEST_F(ShippedData, NewIdsFollowTheRangeOfTheLoggedInUsersKind) {
    // The administrator, named in any letter case, gets the highest id below 100000 plus one;
    // other users get the highest id from 100001 up plus one, or 100001. For example {5, 100007}
    // gives the administrator 6, and {1, 2, 99999} gives another user 100001.
    const struct Case {
        const char* name;
        const char* user;
        const char* table;
        const char* field;
        QList<qlonglong> rows; // quotation ids present when the table is tQuotation
        qint32 expected;
    } cases[] = {
        {"administrator, empty table", "QORBEX", "tQuotation", "quotation_id", {}, 1},
        {"administrator in lower case", "qorbex", "tQuotation", "quotation_id", {}, 1},
        {"administrator ignores user ids", "QORBEX", "tQuotation", "quotation_id", {5, 100007}, 6},
        {"other user, shipped rows only", "Quorvel", "tQuotation", "quotation_id", {1, 2, 99999}, 100001},
        {"other user ignores shipped ids", "Quorvel", "tQuotation", "quotation_id", {5, 100001, 100007}, 100008},
        {"other user, empty table", "Quorvel", "tQuotation", "quotation_id", {}, 100001},
        {"field spelt in another case", "Quorvel", "TQUOTATION", "Quotation_ID", {100003}, 100004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().execute(QStringLiteral("DELETE FROM tQuotation"));
        // Each case is a file that has given no id yet.
        if (conn().hasTable(QStringLiteral("tIdMark"))) conn().execute(QStringLiteral("DELETE FROM tIdMark"));
        for (qlonglong id : c.rows)
            conn().execute(QStringLiteral("INSERT INTO tQuotation (quotation_id, quotation_date) VALUES (?, '2011')"),
                           {id});
        gAppInfo().UserId = QString::fromUtf8(c.user);
        // Captures any message box, so the test can require none.
        ScriptedMessages boxes;
        EXPECT_EQ(modStamp::getNewId(QString::fromUtf8(c.table), QString::fromUtf8(c.field)), c.expected);
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
}

TEST_F(ShippedData, TheShippedCatalogueGivesOtherUsersTheirFirstId) {
    // The shipped stamps all sit below 100000, so they cannot move another user's first id.
    ASSERT_LT(conn().scalar(QStringLiteral("SELECT max(stamp_id) FROM tStamp")).toLongLong(), 100000);
    ASSERT_GT(conn().scalar(QStringLiteral("SELECT count(*) FROM tStamp")).toLongLong(), 0);
    gAppInfo().UserId = QStringLiteral("Quorvel");
    EXPECT_EQ(modStamp::getNewId(QStringLiteral("tStamp"), QStringLiteral("stamp_id")), 100001);
    EXPECT_EQ(modStamp::getNewId(QStringLiteral("tStampClass"), QStringLiteral("class_code")), 100001);
    gAppInfo().UserId = QStringLiteral("QORBEX");
    const qlonglong shippedMax = conn().scalar(QStringLiteral("SELECT max(stamp_id) FROM tStamp")).toLongLong();
    // The administrator continues from the shipped catalogue's highest stamp id.
    EXPECT_EQ(modStamp::getNewId(QStringLiteral("tStamp"), QStringLiteral("stamp_id")), shippedMax + 1);
}

TEST_F(ShippedData, AFullAdministratorRangeAnswersMinusOneAndShowsNothing) {
    conn().execute(QStringLiteral("DELETE FROM tQuotation"));
    // 99999 fills the administrator range; 100005 lies in the other users' range and does not
    // count for the administrator.
    conn().execute(QStringLiteral("INSERT INTO tQuotation (quotation_id, quotation_date) VALUES (99999, ''), "
                                  "(100005, '')"));
    gAppInfo().UserId = QStringLiteral("QORBEX");
    ScriptedMessages boxes;
    EXPECT_EQ(modStamp::getNewId(QStringLiteral("tQuotation"), QStringLiteral("quotation_id")), -1);
    // The caller is inside its write transaction: the warning is the window's, once it is closed.
    EXPECT_TRUE(boxes.shown.isEmpty());
    // The limit message the window shows later, once the transaction has ended.
    EXPECT_EQ(modStamp::idLimitText(), QStringLiteral("ID已达到上限(99999)！"));
    // Other users still have room.
    gAppInfo().UserId = QStringLiteral("Quorvel");
    // Another user continues after 100005.
    EXPECT_EQ(modStamp::getNewId(QStringLiteral("tQuotation"), QStringLiteral("quotation_id")), 100006);
}

// A number once given never comes back for another row, whatever became of its row; a file made
// before the numbers were kept starts above its highest row, and rows written with their own ids
// (an import, a restored file) lift the next number above them.
TEST_F(ShippedData, ANumberIsNeverGivenTwiceInAFilesLife) {
    // Takes a number inside a transaction and commits only after inserting a row with it; when no
    // number is given the transaction ends uncommitted.
    const auto give = [this](const char* user) {
        gAppInfo().UserId = QString::fromUtf8(user);
        db::Transaction tx(conn());
        const qint32 id = modStamp::getNewId(QStringLiteral("tQuotation"), QStringLiteral("quotation_id"));
        if (id > 0) {
            conn().execute(QStringLiteral("INSERT INTO tQuotation (quotation_id, quotation_date) VALUES (?, '')"),
                           {id});
            tx.commit();
        }
        return id;
    };
    const auto drop = [this](qint32 id) {
        conn().execute(QStringLiteral("DELETE FROM tQuotation WHERE quotation_id=?"), {id});
    };
    const struct Case {
        const char* name;
        const char* user;
        QList<qlonglong> before; // rows of a file that has given no number yet
        qint32 first;
    } cases[] = {
        {"other user", "Quorvel", {3, 100001, 100007}, 100008},
        {"administrator", "QORBEX", {3, 7, 100001}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn().execute(QStringLiteral("DELETE FROM tQuotation"));
        // Dropping the table makes the file like one made before numbers were kept, so the first
        // number comes from its rows: 100008 for another user after 100007, 8 for the
        // administrator after 7.
        if (conn().hasTable(QStringLiteral("tIdMark"))) conn().execute(QStringLiteral("DROP TABLE tIdMark"));
        for (qlonglong id : c.before)
            conn().execute(QStringLiteral("INSERT INTO tQuotation (quotation_id, quotation_date) VALUES (?, '')"),
                           {id});
        const qint32 first = give(c.user);
        EXPECT_EQ(first, c.first);
        // The highest row deleted: the next row gets another number.
        drop(first);
        const qint32 second = give(c.user);
        EXPECT_EQ(second, first + 1);
        // Every row of the range gone.
        conn().execute(QStringLiteral("DELETE FROM tQuotation"));
        EXPECT_EQ(give(c.user), second + 1);
        // A save that fails takes its number back.
        {
            // Left uncommitted, this transaction rolls back, so the number it was handed (second +
            // 2) is given again below.
            db::Transaction tx(conn());
            EXPECT_EQ(modStamp::getNewId(QStringLiteral("tQuotation"), QStringLiteral("quotation_id")), second + 2);
        }
        EXPECT_EQ(give(c.user), second + 2);
        // A row written with its own id above every number given.
        conn().execute(QStringLiteral("INSERT INTO tQuotation (quotation_id, quotation_date) VALUES (?, '')"),
                       {second + 40});
        EXPECT_EQ(give(c.user), second + 41);
    }
}

TEST_F(ShippedData, TheNumbersOfRowsADataResetRemovedAreNotGivenAgain) {
    gAppInfo().UserId = QStringLiteral("Quorvel");
    qint32 last = 0;
    for (int i = 0; i < 3; ++i) {
        db::Transaction tx(conn());
        last = modStamp::getNewId(QStringLiteral("tContact"), QStringLiteral("contact_id"));
        ASSERT_GT(last, 0);
        // Copies the class of an existing contact so the new row is valid; this needs at least one
        // shipped contact.
        conn().execute(QStringLiteral("INSERT INTO tContact (contact_id, contact_class_code, contact_name) "
                                      "SELECT ?, contact_class_code, ? FROM tContact LIMIT 1"),
                       {last, QStringLiteral("联系人%1").arg(i)});
        tx.commit();
    }
    // A data reset removes every user-range contact, as the count after it shows, yet the next id
    // still follows the last one given.
    modCommonDB::initData(conn());
    ASSERT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id>=100001")).toLongLong(), 0);
    EXPECT_EQ(modStamp::getNewId(QStringLiteral("tContact"), QStringLiteral("contact_id")), last + 1);
}

TEST_F(ShippedData, NamesOutsideTheSchemaAnswerZeroSilentlyWithALogLine) {
    gAppInfo().UserId = QStringLiteral("Quorvel");
    // An unknown table, an unknown field, a name with more SQL appended and an empty table name;
    // each must answer 0 without a message box and leave a log line.
    const std::pair<const char*, const char*> bad[] = {
        {"tNothing", "id"},
        {"tStamp", "no_such_field"},
        {"tStamp", "stamp_id FROM tStamp; DROP TABLE tStamp; --"},
        {"tStamp WHERE 1=1 --", "stamp_id"},
        {"", "stamp_id"},
    };
    for (const auto& [table, field] : bad) {
        SCOPED_TRACE(table);
        LogCapture log;
        ScriptedMessages boxes;
        EXPECT_EQ(modStamp::getNewId(QString::fromUtf8(table), QString::fromUtf8(field)), 0);
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_TRUE(log.text().contains(QStringLiteral("modStamp.getNewId()"))) << log.text().toStdString();
    }
    // tStamp still exists, so the text appended to a name was never run as a statement.
    EXPECT_TRUE(conn().hasTable(QStringLiteral("tStamp")));
}

TEST_F(ShippedData, AClosedConnectionAnswersZero) {
    conn().close();
    LogCapture log;
    // With no open file the answer is 0, logged under the function's name.
    EXPECT_EQ(modStamp::getNewId(QStringLiteral("tStamp"), QStringLiteral("stamp_id")), 0);
    EXPECT_TRUE(log.text().contains(QStringLiteral("modStamp.getNewId()")));
}

// --- User kinds -------------------------------------------------------------------------------

TEST(UserKinds, TheAdministratorIsKnownInAnyLetterCase) {
    // A plain test, not the fixture, so it saves and restores the user itself.
    const QString saved = gAppInfo().UserId;
    // Letter case is ignored but spaces are not: "QORBEX " with a trailing space counts as an
    // ordinary user with owner U, as does the empty id.
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"QORBEX", true, "S"},   {"qorbex", true, "S"}, {"QorBex", true, "S"},
        {"Quorvel", false, "U"}, {"", false, "U"},      {"QORBEX ", false, "U"},
    };
    for (const auto& [id, admin, owner] : cases) {
        gAppInfo().UserId = QString::fromUtf8(id);
        EXPECT_EQ(modUser::isAdminUser(), admin) << id;
        EXPECT_EQ(modUser::getUserOwner(), QString::fromUtf8(owner)) << id;
    }
    gAppInfo().UserId = saved;
}

TEST_F(ShippedData, UserIdsAreFoundWhateverCharactersTheyHold) {
    // The id holds a quote; finding it proves the id is compared as a value, and finding it in
    // lower case shows the match ignores letter case.
    conn().execute(QStringLiteral("INSERT INTO tUser (user_id, owner) VALUES (?, 'U')"), {QStringLiteral("O'Brien")});
    EXPECT_TRUE(modUser::checkUserIdExist(QStringLiteral("O'Brien")));
    EXPECT_TRUE(modUser::checkUserIdExist(QStringLiteral("o'brien")));
    EXPECT_TRUE(modUser::checkUserIdExist(QStringLiteral("Quorvel")));
    EXPECT_FALSE(modUser::checkUserIdExist(QStringLiteral("nobody")));
    // A string shaped like an always-true condition finds no user.
    EXPECT_FALSE(modUser::checkUserIdExist(QStringLiteral("x' OR '1'='1")));
    EXPECT_FALSE(modUser::checkUserIdExist(QString()));
}

TEST_F(ShippedData, UserCheckOnAClosedConnectionIsFalseAndLogged) {
    conn().close();
    LogCapture log;
    EXPECT_FALSE(modUser::checkUserIdExist(QStringLiteral("Quorvel")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("modUser.checkUserIdExist()")));
}

// A six-digit contact id fits its column: the shipped width is wider, and a data file made with
// the old shipped width is widened on load, while a width the user chose stays.
TEST_F(ShippedData, TheContactIdColumnIsWidenedOnlyWhereTheUserLeftItAsShipped) {
    // The shipped width of the contact_id column in group 10 is 1000.
    const QString width =
        QStringLiteral("SELECT col_width FROM tColumnSettings WHERE group_id=10 AND col_data_field='contact_id'");
    EXPECT_EQ(conn().scalar(width).toInt(), 1000);
    const struct {
        int stored;
        int loaded;
    } cases[] = {{700, 1000}, {850, 850}, {1000, 1000}};
    for (const auto& c : cases) {
        conn().execute(QStringLiteral("UPDATE tColumnSettings SET col_width=? WHERE group_id=10 AND "
                                      "col_data_field='contact_id'"),
                       {c.stored});
        modXArrayDB::loadColumnSettings();
        EXPECT_EQ(conn().scalar(width).toInt(), c.loaded) << c.stored;
        EXPECT_EQ(gxListColsContact->value(0, modXArrayDB::kColWidth).toInt(), c.loaded) << c.stored;
    }
}
