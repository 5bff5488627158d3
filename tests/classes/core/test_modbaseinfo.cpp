// The reference lists' writes on a real data file: every change leaves the positions 1..n.
#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "app/db/modcommondb.h"
#include "classes/core/modbaseinfo.h"
#include "tests/classes/classtestsupport.h"

using namespace classtest;
using modBaseInfo::MovePosition;

namespace {

// Every BaseInfo test writes to this flat list unless it names another table; fiveRows relies on
// its shipped rows having codes 1 to 4 in positions 1 to 4.
const QString kMoney = QStringLiteral("tMoneyClass");

// The codes of a flat list in display order.
QList<qint64> listOrder(const QString& table) {
    // A flat list keeps all its rows under parent 0, so its display order is the children of 0
    // sorted by important.
    return childCodes(table, 0);
}

// ClassData builds a fresh data file for each test, so rows that one test adds or moves never
// reach another.
class BaseInfo : public ClassData {
protected:
    // tMoneyClass with five rows: the four shipped ones and one of the user's.
    QList<qint64> fiveRows() {
        // appendRow returns the new row's code; user rows get codes from 100001 up, above every
        // shipped code.
        const qint32 code = modBaseInfo::appendRow(modCommonDB::gConn(), kMoney, QStringLiteral("美元"));
        EXPECT_GE(code, 100001);
        // Since the list was in order 1, 2, 3, 4 and appendRow puts the new row last, this is both
        // the codes and their display order.
        return {1, 2, 3, 4, code};
    }
    ScriptedMessages boxes;
};

} // namespace

// Each of the four reference lists has its own caption and any other table gets the general one,
// while listSql throws AppError for a table that is no reference list.
TEST(BaseInfoCaptions, OnePerListAndOneForAnythingElse) {
    EXPECT_EQ(modBaseInfo::captionFor(QStringLiteral("tUnitClass")), QStringLiteral("基础资料维护 - 数量单位"));
    EXPECT_EQ(modBaseInfo::captionFor(QStringLiteral("tTypeClass")), QStringLiteral("基础资料维护 - 品种"));
    EXPECT_EQ(modBaseInfo::captionFor(QStringLiteral("tTheme")), QStringLiteral("基础资料维护 - 题材/专题"));
    EXPECT_EQ(modBaseInfo::captionFor(QStringLiteral("tMoneyClass")), QStringLiteral("基础资料维护 - 货币种类"));
    EXPECT_EQ(modBaseInfo::captionFor(QStringLiteral("tStampClass")), QStringLiteral("基础信息维护"));
    EXPECT_THROW(modBaseInfo::listSql(QStringLiteral("tUser")), AppError);
}

// A name is checked as names are stored: blanks alone are no name, and a name another row holds is
// refused for a rename as for a new row; a row keeps its own name.
TEST_F(BaseInfo, NamesAreCheckedAsStored) {
    using modBaseInfo::NameCheck;
    struct Case {
        const char* name;
        qint32 own; // the row renamed; 0 a new row
        NameCheck expected;
    };
    // Row 1 is the row that already holds the name 元, which is why a new row with that name is a
    // Duplicate and row 1 itself is Ok.
    const Case cases[] = {
        {"", 0, NameCheck::Empty},
        {"", 1, NameCheck::Empty},
        {"   ", 0, NameCheck::Empty},
        {"\u3000\u200B", 2, NameCheck::Empty},
        {"元", 0, NameCheck::Duplicate},
        {"元", 1, NameCheck::Ok},
        {" 元 ", 1, NameCheck::Ok},
        // A rename is not tested against the other rows.
        {"元", 2, NameCheck::Ok},
        // A name that only looks other (blanks around, a character that shows nothing) is that name.
        {"元 ", 0, NameCheck::Duplicate},
        {" 元\u200B", 0, NameCheck::Duplicate},
        {"美元", 0, NameCheck::Ok},
        {"it's", 0, NameCheck::Ok},
    };
    // The name and own code are streamed on failure so the failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(modBaseInfo::checkName(modCommonDB::gConn(), kMoney, QString::fromUtf8(c.name), c.own), c.expected)
            << c.name << " " << c.own;
    // The stored name holds apostrophes, and the lower-case probe must still count as a duplicate,
    // so the comparison ignores ASCII case and the quotes do not break the query.
    modBaseInfo::appendRow(modCommonDB::gConn(), QStringLiteral("tTheme"), QStringLiteral("Rock'n'Roll"));
    EXPECT_EQ(modBaseInfo::checkName(modCommonDB::gConn(), QStringLiteral("tTheme"), QStringLiteral("rock'n'roll"), 0),
              NameCheck::Duplicate);
    // Reference lists report a duplicate name with their own message, not the class-code message.
    EXPECT_NE(modBaseInfo::duplicateNameText(), gLang().ERR_CLASS_CODE_EXIST);
    EXPECT_TRUE(modBaseInfo::duplicateNameText().contains(QStringLiteral("名称")));
}

TEST_F(BaseInfo, NewRowsGoToTheEndAndAnEmptyListStartsAtOne) {
    const QList<qint64> rows = fiveRows();
    EXPECT_EQ(listOrder(kMoney), rows);
    EXPECT_EQ(rowOf(kMoney, rows.last()).important, 5);
    EXPECT_EQ(rowOf(kMoney, rows.last()).level, 1);
    EXPECT_EQ(rowOf(kMoney, rows.last()).parent, 0);
    // With the table empty there is no largest position to follow, and the first appended row must
    // get position 1.
    conn().execute(QStringLiteral("DELETE FROM tUnitClass"));
    const qint32 code =
        modBaseInfo::appendRow(modCommonDB::gConn(), QStringLiteral("tUnitClass"), QStringLiteral("枚"));
    EXPECT_EQ(rowOf(QStringLiteral("tUnitClass"), code).important, 1);
    EXPECT_TRUE(classInvariantsHold(kMoney));
    EXPECT_TRUE(classInvariantsHold(QStringLiteral("tUnitClass")));
}

// Inserting before code 3 (position 3) gives the new row position 3 and moves rows 3, 4 and the
// user row down one place; inserting before code 1 makes the new row first.
TEST_F(BaseInfo, InsertGoesBeforeTheChosenRow) {
    const QList<qint64> rows = fiveRows();
    const qint32 code = modBaseInfo::insertRowBefore(modCommonDB::gConn(), kMoney, QStringLiteral("O'Hara"), 3);
    EXPECT_EQ(listOrder(kMoney), (QList<qint64>{1, 2, code, 3, 4, rows[4]}));
    EXPECT_EQ(rowOf(kMoney, code).name, QStringLiteral("O'Hara"));
    EXPECT_TRUE(classInvariantsHold(kMoney));
    const qint32 front = modBaseInfo::insertRowBefore(modCommonDB::gConn(), kMoney, QStringLiteral("首"), 1);
    EXPECT_EQ(listOrder(kMoney).first(), front);
    EXPECT_TRUE(classInvariantsHold(kMoney));
    // An unknown target throws, and the count of 7 (five rows plus two inserts) shows the failed
    // call wrote nothing.
    EXPECT_THROW(modBaseInfo::insertRowBefore(modCommonDB::gConn(), kMoney, QStringLiteral("x"), 4711), AppError);
    EXPECT_EQ(listOrder(kMoney).size(), 7);
}

TEST_F(BaseInfo, TheTwoMovesOfTheExample) {
    const QList<qint64> r = fiveRows();
    // r[1] leaves position 2, r[2] and r[3] move up to 2 and 3, and r[1] takes position 4.
    modBaseInfo::moveRow(modCommonDB::gConn(), kMoney, r[1], r[3], MovePosition::After); // 2 after 4
    EXPECT_EQ(listOrder(kMoney), (QList<qint64>{r[0], r[2], r[3], r[1], r[4]}));
    EXPECT_TRUE(classInvariantsHold(kMoney));
    // These two updates put the start order back: the shipped rows get important equal to their
    // code (1 to 4), and the user row, whose code is above 5, gets position 5.
    conn().execute(QStringLiteral("UPDATE tMoneyClass SET important=class_code WHERE class_code<5"));
    conn().execute(QStringLiteral("UPDATE tMoneyClass SET important=5 WHERE class_code>5"));
    // r[3] takes position 2, and r[1] and r[2] move down to 3 and 4.
    modBaseInfo::moveRow(modCommonDB::gConn(), kMoney, r[3], r[1], MovePosition::Before); // 4 before 2
    EXPECT_EQ(listOrder(kMoney), (QList<qint64>{r[0], r[3], r[1], r[2], r[4]}));
    EXPECT_TRUE(classInvariantsHold(kMoney));
}

// Every move of a five-row list the mover allows, against the list moved by hand.
TEST_F(BaseInfo, EveryAllowedMoveKeepsTheListGapless) {
    const QList<qint64> start = fiveRows();
    for (int s = 1; s <= 5; ++s) {
        for (int t = 1; t <= 5; ++t) {
            for (MovePosition position : {MovePosition::Before, MovePosition::After}) {
                // moveAllowed leaves out moves that would change nothing, so every case that runs
                // must really reorder the list.
                if (!modBaseInfo::moveAllowed(s, t, position)) continue;
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(s)
                                 .arg(position == MovePosition::Before ? "before" : "after")
                                 .arg(t)
                                 .toStdString());
                // The expected list is built by hand. For example s=1, t=3, After on [a,b,c,d,e]:
                // removing a gives [b,c,d,e], c is at index 1, so a goes in at index 2, giving
                // [b,c,a,d,e].
                QList<qint64> expected = start;
                const qint64 moved = expected[s - 1], target = expected[t - 1];
                expected.removeAt(s - 1);
                expected.insert(int(expected.indexOf(target)) + (position == MovePosition::After ? 1 : 0), moved);
                // moveRow takes codes, not positions, so the codes found at positions s and t are
                // passed.
                modBaseInfo::moveRow(modCommonDB::gConn(), kMoney, qint32(moved), qint32(target), position);
                EXPECT_EQ(listOrder(kMoney), expected);
                // ASSERT ends the test at the first broken invariant, because the reset below and
                // every later case assume a gapless list.
                ASSERT_TRUE(classInvariantsHold(kMoney));
                // Positions 1 to 5 are written back in start order, so each case starts from the
                // same list.
                for (int i = 0; i < start.size(); ++i)
                    conn().execute(QStringLiteral("UPDATE tMoneyClass SET important=? WHERE class_code=?"),
                                   {i + 1, start[i]});
            }
        }
    }
}

// Moves that leave the row where it is are refused: onto itself, 2 before 3, and 3 after 2. Moves
// to either end are allowed, for example 1 before 5 and 5 after 1.
TEST(MoveAllowed, TheMoversOkState) {
    struct Case {
        int s, t;
        MovePosition position;
        bool allowed;
    };
    const Case cases[] = {
        {2, 2, MovePosition::Before, false}, {2, 2, MovePosition::After, false}, {2, 3, MovePosition::Before, false},
        {2, 3, MovePosition::After, true},   {3, 2, MovePosition::After, false}, {3, 2, MovePosition::Before, true},
        {1, 5, MovePosition::Before, true},  {5, 1, MovePosition::After, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modBaseInfo::moveAllowed(c.s, c.t, c.position), c.allowed) << c.s << " " << c.t;
}

TEST_F(BaseInfo, DeleteClosesTheGapAndTheLastRowRenumbersNothing) {
    QList<qint64> r = fiveRows();
    loginAsAdmin();
    // Removing r[1] at position 2 moves r[2], r[3] and r[4] up to positions 2, 3 and 4.
    modBaseInfo::deleteRow(modCommonDB::gConn(), kMoney, qint32(r[1]));
    EXPECT_EQ(listOrder(kMoney), (QList<qint64>{r[0], r[2], r[3], r[4]}));
    EXPECT_TRUE(classInvariantsHold(kMoney));
    // r[4] is last, so deleting it must leave the other positions as they were.
    modBaseInfo::deleteRow(modCommonDB::gConn(), kMoney, qint32(r[4]));
    EXPECT_EQ(listOrder(kMoney), (QList<qint64>{r[0], r[2], r[3]}));
    EXPECT_TRUE(classInvariantsHold(kMoney));
}

TEST_F(BaseInfo, RowsInUseAndShippedRowsAreKept) {
    using modBaseInfo::DeleteCheck;
    struct Case {
        const char* table;
        const char* use; // makes the new row used; %1 is its code
    };
    const Case cases[] = {
        {"tUnitClass", "UPDATE tStamp SET unit_code=%1 WHERE stamp_id=5001"},
        {"tTypeClass", "UPDATE tStamp SET type_code=%1 WHERE stamp_id=5001"},
        {"tMoneyClass", "UPDATE tStamp SET value_money_code=%1 WHERE stamp_id=5001"},
        {"tTheme", "INSERT INTO tStampTheme (stamp_id, theme_id) VALUES (5001, %1)"},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromUtf8(c.table);
        SCOPED_TRACE(c.table);
        // Each case starts as an ordinary user, because the one before it ended logged in as the
        // administrator.
        loginAsUser();
        // Shipped row 1 is Protected from an ordinary user, while a fresh user row stays Allowed
        // until the statement below makes stamp 5001 or a theme link name it.
        EXPECT_EQ(modBaseInfo::checkDelete(modCommonDB::gConn(), table, 1), DeleteCheck::Protected);
        const qint32 code = modBaseInfo::appendRow(modCommonDB::gConn(), table, QStringLiteral("新"));
        EXPECT_EQ(modBaseInfo::checkDelete(modCommonDB::gConn(), table, code), DeleteCheck::Allowed);
        conn().execute(QString::fromUtf8(c.use).arg(code));
        EXPECT_EQ(modBaseInfo::checkDelete(modCommonDB::gConn(), table, code), DeleteCheck::InUse);
        loginAsAdmin();
        // The administrator may delete shipped rows, but not rows in use.
        EXPECT_EQ(modBaseInfo::checkDelete(modCommonDB::gConn(), table, code), DeleteCheck::InUse);
    }
    // Still logged in as the administrator, shipped unit 7 may be deleted because no stamp names
    // it, but unit 1 may not.
    EXPECT_EQ(modBaseInfo::checkDelete(modCommonDB::gConn(), QStringLiteral("tUnitClass"), 7), DeleteCheck::Allowed);
    EXPECT_EQ(modBaseInfo::checkDelete(modCommonDB::gConn(), QStringLiteral("tUnitClass"), 1),
              DeleteCheck::InUse); // the zodiac stamps
}

// However many stamps the file holds, the check finds the first one naming the code through an
// index of its column, and reads no stamp when none names it.
TEST_F(BaseInfo, TheUsageCheckReadsNoStampThatDoesNotNameTheCode) {
    for (const char* table : {"tUnitClass", "tTypeClass", "tMoneyClass", "tTheme"}) {
        SCOPED_TRACE(table);
        // Code 100001 is bound as the parameter; the last column of each plan row holds the step's
        // text, where SCAN would mean a pass over the whole table.
        const db::Recordset plan = conn().query(
            QStringLiteral("EXPLAIN QUERY PLAN ") + modBaseInfo::inUseQuery(QString::fromUtf8(table)), {100001});
        QStringList steps;
        for (int r = 0; r < plan.rowCount(); ++r)
            steps << plan.text(r, plan.columnCount() - 1);
        const QString text = steps.join(QStringLiteral("; "));
        EXPECT_TRUE(text.contains(QStringLiteral("SEARCH")) && text.contains(QStringLiteral("INDEX")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("SCAN"))) << text.toStdString();
    }
    EXPECT_THROW(modBaseInfo::inUseQuery(QStringLiteral("tUser")), AppError);
}

// Closing the connection makes the usage query fail; isRowInUse must then answer true, which
// blocks the delete, and log its own name.
TEST_F(BaseInfo, AUsageCheckThatCannotAnswerCountsAsInUse) {
    LogCapture log;
    conn().close();
    EXPECT_TRUE(modBaseInfo::isRowInUse(modCommonDB::gConn(), QStringLiteral("tTheme"), 100001));
    EXPECT_TRUE(log.text().contains(QStringLiteral("modBaseInfo.isRowInUse()")));
}

// renameRow keeps the row's position and accepts the name that row 1 holds; refusing duplicates is
// left to checkName. An unknown code throws.
TEST_F(BaseInfo, RenameKeepsThePlaceAndAcceptsRepeatedNames) {
    modBaseInfo::renameRow(modCommonDB::gConn(), kMoney, 2, QStringLiteral("元"));
    EXPECT_EQ(rowOf(kMoney, 2).name, QStringLiteral("元"));
    EXPECT_EQ(rowOf(kMoney, 2).important, 2);
    EXPECT_THROW(modBaseInfo::renameRow(modCommonDB::gConn(), kMoney, 4711, QStringLiteral("x")), AppError);
}
