// Class rows and arrays on a real data file: loading, lookups, adding, renaming, moving and
// deleting classes, each followed by the invariant check.
#include "app/core/apperror.h"
#include "app/core/clslangchs.h"
#include "contacts/core/modcontact.h"
#include "stamps/core/stampchecks.h"
#include "tests/classes/classtestsupport.h"

using namespace classtest;
using modClass::Position;

namespace {

const QString kStamp = QStringLiteral("tStampClass");
const QString kContact = QStringLiteral("tContactClass");

// ModClass runs every test on the fresh data file and class arrays that ClassData loads.
class ModClass : public ClassData {
protected:
    // A user subtree under the root: A > (B > D, C), returned as {A, B, C, D}.
    QList<qint32> userSubtree(const QString& table = kStamp) {
        // A is added as the last top-level class, B and C go under A, and D goes under B.
        const qint32 a = add(table, QStringLiteral("A"), 0, Position::LastChild);
        const qint32 b = add(table, QStringLiteral("B"), a, Position::LastChild);
        const qint32 c = add(table, QStringLiteral("C"), a, Position::LastChild);
        const qint32 d = add(table, QStringLiteral("D"), b, Position::LastChild);
        // The array is reloaded so that code lists and class deletes that read gxStampClass see
        // the four new rows.
        modClass::loadClassArray(modCommonDB::gConn(), table, *modClass::classArrayOf(table));
        return {a, b, c, d};
    }
    qint32 add(const QString& table, const QString& name, qint32 chosen, Position position) {
        const modClass::ClassChange change = modClass::addClass(modCommonDB::gConn(), table, name, chosen, position);
        // A write that did not happen fails the calling test here, and the code is still returned.
        EXPECT_TRUE(change.written);
        return change.code;
    }
    ScriptedMessages boxes;
};

} // namespace

TEST_F(ModClass, LoadsTheSevenArraysSortedByParentAndPosition) {
    // These are the row counts of the shipped tables.
    EXPECT_EQ(gxStampClass->rowCount(), 19);
    EXPECT_EQ(gxContactClass->rowCount(), 6);
    EXPECT_EQ(gxOrderClass->rowCount(), 2);
    EXPECT_EQ(gxUnitClass->rowCount(), 7);
    EXPECT_EQ(gxMoneyClass->rowCount(), 4);
    EXPECT_EQ(gxTypeClass->rowCount(), 11);
    EXPECT_EQ(gxTheme->rowCount(), 12);
    // Reverse the order of the themes: the array follows `important`, not the codes.
    conn().execute(QStringLiteral("UPDATE tTheme SET important=13-important"));
    modClass::loadClassArray(modCommonDB::gConn(), QStringLiteral("tTheme"), *gxTheme);
    EXPECT_EQ(gxTheme->value(0, modClass::kClassCode).toLongLong(), 12);
    EXPECT_EQ(gxTheme->value(11, modClass::kClassCode).toLongLong(), 1);
    // Each adjacent pair must rise strictly by (parent, important): the rows are sorted, and no
    // parent has two rows in one position.
    for (int r = 1; r < gxStampClass->rowCount(); ++r) {
        const auto key = [](int row) {
            return qMakePair(gxStampClass->value(row, modClass::kParentClassCode).toLongLong(),
                             gxStampClass->value(row, modClass::kImportant).toLongLong());
        };
        EXPECT_LT(key(r - 1), key(r));
    }
}

TEST_F(ModClass, ReloadKeepsTheSharedArrayObjectAndAnEmptyTableGivesNoRows) {
    // holder keeps the shared pointer as a window would; the reload must fill that same object, so
    // holder sees the table's new emptiness.
    const XArrayPtr holder = gxTheme; // what a window would hold
    conn().execute(QStringLiteral("DELETE FROM tTheme"));
    modClass::loadClassArray(modCommonDB::gConn(), QStringLiteral("tTheme"), *gxTheme);
    EXPECT_EQ(holder.get(), gxTheme.get());
    EXPECT_EQ(holder->rowCount(), 0);
    // A table name carrying SQL is refused with AppError instead of being run.
    EXPECT_THROW(modClass::loadClassArray(modCommonDB::gConn(), QStringLiteral("tStamp; DROP TABLE tUser"), *gxTheme),
                 AppError);
}

TEST_F(ModClass, LookupsAnswerForKnownAndUnknownCodes) {
    // Code 8 is found, while an unknown code and the root code 0 give an empty name and a
    // non-numeric code throws.
    EXPECT_EQ(modClass::getClassName(*gxStampClass, QStringLiteral("8")), QStringLiteral("T字头邮票"));
    EXPECT_EQ(modClass::getClassName(*gxStampClass, QStringLiteral("4711")), QString());
    EXPECT_EQ(modClass::getClassName(*gxStampClass, QStringLiteral("0")), QString());
    EXPECT_THROW(modClass::getClassName(*gxStampClass, QStringLiteral("x8")), AppError);
    // Class 1 has 14 children, so the next position is 15; the root has 2, giving 3; and leaf 17
    // has none, giving 1.
    EXPECT_EQ(modClass::getNextImportant(modCommonDB::gConn(), kStamp, 1), 15);
    EXPECT_EQ(modClass::getNextImportant(modCommonDB::gConn(), kStamp, 0), 3);
    EXPECT_EQ(modClass::getNextImportant(modCommonDB::gConn(), kStamp, 17), 1); // no children yet
    // Class 18 is the second child of 16, and an unknown code gives position 0.
    EXPECT_EQ(modClass::getClassImportant(modCommonDB::gConn(), kStamp, 18), 2);
    EXPECT_EQ(modClass::getClassImportant(modCommonDB::gConn(), kStamp, 4711), 0);
    EXPECT_TRUE(modClass::checkClassNameExist(modCommonDB::gConn(), kStamp, QStringLiteral("小型张")));
    EXPECT_TRUE(modClass::checkClassNameExist(modCommonDB::gConn(), kStamp,
                                              QStringLiteral("j字头邮票"))); // the file's comparison
    // Compared as names are stored: blanks around and characters that show nothing make no other
    // name.
    EXPECT_TRUE(modClass::checkClassNameExist(modCommonDB::gConn(), kStamp, QStringLiteral(" 小型张 ")));
    EXPECT_TRUE(modClass::checkClassNameExist(modCommonDB::gConn(), kStamp, QStringLiteral("小型\u200B张\uFEFF")));
    EXPECT_FALSE(modClass::checkClassNameExist(modCommonDB::gConn(), kStamp, QStringLiteral("小型张二")));
}

// The list is depth-first in display order: A, then B and its child D, then C. A leaf gives only
// itself.
TEST_F(ModClass, CodeListIsDepthFirstAndFollowsEveryChild) {
    const QList<qint32> t = userSubtree();
    const QList<qint64> expected{t[0], t[1], t[3], t[2]};
    EXPECT_EQ(modTreeView::getClassCodeList(*gxStampClass, t[0]), expected);
    EXPECT_EQ(modTreeView::getClassCodeList(*gxStampClass, t[2]), QList<qint64>{t[2]});
    EXPECT_EQ(modTreeView::getClassCodeList(*gxStampClass, 16), (QList<qint64>{16, 17, 18, 19}));
    // A descendant whose has_children went wrong (0) is still descended into.
    conn().execute(QStringLiteral("UPDATE tStampClass SET has_children=0 WHERE class_code=?"), {t[1]});
    modClass::loadClassArray(modCommonDB::gConn(), kStamp, *gxStampClass);
    EXPECT_EQ(modTreeView::getClassCodeList(*gxStampClass, t[0]), expected);
}

TEST_F(ModClass, DeleteWithAWrongChildCounterLeavesNoOrphans) {
    const QList<qint32> t = userSubtree();
    // The counters of both A and B are set wrong, yet deleting A must still remove all four rows.
    conn().execute(QStringLiteral("UPDATE tStampClass SET has_children=0 WHERE class_code IN (?,?)"), {t[0], t[1]});
    modClass::loadClassArray(modCommonDB::gConn(), kStamp, *gxStampClass);
    ASSERT_TRUE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, t[0], 0).deleted);
    for (qint32 code : t)
        EXPECT_EQ(rowOf(kStamp, code).code, 0) << code;
    // This counts rows whose nonzero parent no longer exists, which must be 0.
    EXPECT_EQ(conn()
                  .scalar(QStringLiteral("SELECT count(*) FROM tStampClass c WHERE parent_class_code<>0 AND NOT "
                                         "EXISTS (SELECT 1 FROM tStampClass p WHERE p.class_code=c.parent_class_code)"))
                  .toLongLong(),
              0);
}

// Adding: one table of where the new class goes and what it gets.
TEST_F(ModClass, AddPlacesTheClassAndKeepsTheInvariants) {
    struct Case {
        const char* what;
        qint32 chosen;
        Position position;
        qint64 parent, level, important;
    };
    // The cases run in order on one file, so each position counts the rows added before it. For
    // example, once "before the first sibling" has added a row under 1, class 15 sits at 15 and a
    // class after it gets 16, and class 5 sits at 5, so "after a middle sibling" gives 6.
    const Case cases[] = {
        {"last child of the root", 0, Position::LastChild, 0, 1, 3},
        {"before the first sibling", 2, Position::Before, 1, 2, 1},
        {"after the last sibling", 15, Position::After, 1, 2, 16},
        {"before a middle sibling", 18, Position::Before, 16, 2, 2},
        {"after a middle sibling", 5, Position::After, 1, 2, 6},
        {"under a leaf", 17, Position::LastChild, 17, 3, 1},
        {"before a top-level class", 16, Position::Before, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<qint64> before = childCodes(kStamp, c.parent);
        const modClass::ClassChange change = modClass::addClass(
            modCommonDB::gConn(), kStamp, QStringLiteral("新类别 ") + QString::fromUtf8(c.what), c.chosen, c.position);
        ASSERT_TRUE(change.written);
        EXPECT_GE(change.code, 100001);
        const Row row = rowOf(kStamp, change.code);
        EXPECT_EQ(row.parent, c.parent);
        EXPECT_EQ(row.level, c.level);
        EXPECT_EQ(row.important, c.important);
        EXPECT_EQ(row.hasChildren, 0);
        QList<qint64> expected = before;
        // The new code must sit at index important-1 among the parent's earlier children, with
        // every other sibling kept in order.
        expected.insert(int(c.important - 1), change.code);
        EXPECT_EQ(childCodes(kStamp, c.parent), expected);
        EXPECT_TRUE(classInvariantsHold(kStamp));
    }
    // Leaf 17 gained one child in the "under a leaf" case.
    EXPECT_EQ(rowOf(kStamp, 17).hasChildren, 1);
}

// The root has no siblings and 4711 is no class; both calls throw, add no row and leave no
// transaction open.
TEST_F(ModClass, AddBeforeOrAfterTheRootIsRefusedAndWritesNothing) {
    const QList<Row> before = allRows(kStamp);
    EXPECT_THROW(modClass::addClass(modCommonDB::gConn(), kStamp, QStringLiteral("x"), 0, Position::Before), AppError);
    EXPECT_THROW(modClass::addClass(modCommonDB::gConn(), kStamp, QStringLiteral("x"), 4711, Position::LastChild),
                 AppError);
    EXPECT_EQ(allRows(kStamp).size(), before.size());
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(ModClass, ADuplicateNameIsStoredWithoutAQuestion) {
    // The consent is the window's question, asked before the write begins.
    ASSERT_TRUE(modClass::checkClassNameExist(modCommonDB::gConn(), kStamp, QStringLiteral("小型张")));
    // addClass itself asks nothing: the scripted No is never consumed, no box is shown, and the
    // name is stored a second time.
    boxes.answer(Msg::Answer::No);
    EXPECT_TRUE(
        modClass::addClass(modCommonDB::gConn(), kStamp, QStringLiteral("小型张"), 0, Position::LastChild).written);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampClass WHERE class_name='小型张'")), 2);
    EXPECT_TRUE(classInvariantsHold(kStamp));
}

TEST_F(ModClass, NamesWithApostrophesAreStoredAsTyped) {
    // The quotes and SQL text in the name must be stored, found and renamed as plain text, and the
    // last check shows tStamp was not dropped.
    const QString name = QStringLiteral("O'Neil's 'stamps'); DROP TABLE tStamp; --");
    const qint32 code = add(kStamp, name, 0, Position::LastChild);
    EXPECT_EQ(rowOf(kStamp, code).name, name);
    EXPECT_TRUE(modClass::checkClassNameExist(modCommonDB::gConn(), kStamp, name));
    const QString renamed = QStringLiteral("it's");
    EXPECT_TRUE(modClass::renameClass(modCommonDB::gConn(), kStamp, code, renamed).written);
    EXPECT_EQ(rowOf(kStamp, code).name, renamed);
    EXPECT_TRUE(conn().hasTable(QStringLiteral("tStamp")));
}

TEST_F(ModClass, RenameChangesOnlyTheNameAndAcceptsRepeatedNames) {
    const QList<Row> before = allRows(kStamp);
    // allRows sorts the same way before and after, so comparing by index shows that no code,
    // position or level moved.
    modClass::renameClass(modCommonDB::gConn(), kStamp, 18, QStringLiteral("小型张"));
    const QList<Row> after = allRows(kStamp);
    ASSERT_EQ(before.size(), after.size());
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].code, after[i].code);
        EXPECT_EQ(before[i].important, after[i].important);
        EXPECT_EQ(before[i].level, after[i].level);
    }
    EXPECT_EQ(rowOf(kStamp, 18).name, QStringLiteral("小型张"));
    EXPECT_THROW(modClass::renameClass(modCommonDB::gConn(), kStamp, 4711, QStringLiteral("x")), AppError);
}

// Moves inside one parent: the example siblings 2..15 under class 1.
TEST_F(ModClass, MoveUpAndDownWithinOneParent) {
    struct Case {
        const char* what;
        qint32 moved, target;
        Position position;
        QList<qint64> order; // the first five children of class 1 afterwards
    };
    // These are traced on siblings whose positions are class_code-1. For "down, before", 2 leaves
    // position 1 and 3 moves up into it, and 2 lands just before 4, giving 3, 2, 4. "up, after" 5
    // after 2 ends the same as 5 before 3.
    const Case cases[] = {
        {"down, before", 2, 4, Position::Before, {3, 2, 4, 5, 6}},
        {"down, after", 2, 4, Position::After, {3, 4, 2, 5, 6}},
        {"up, before", 5, 3, Position::Before, {2, 5, 3, 4, 6}},
        {"up, after", 5, 2, Position::After, {2, 5, 3, 4, 6}},
        {"to the very end", 2, 15, Position::After, {3, 4, 5, 6, 7}},
        {"to the very front", 15, 2, Position::Before, {15, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Row> snapshot = allRows(kStamp);
        const modClass::ClassChange change =
            modClass::moveClass(modCommonDB::gConn(), kStamp, c.moved, c.target, c.position);
        EXPECT_TRUE(change.written);
        EXPECT_EQ(childCodes(kStamp, 1).mid(0, 5), c.order);
        // A move within one parent keeps all 14 children.
        EXPECT_EQ(childCodes(kStamp, 1).size(), 14);
        EXPECT_TRUE(classInvariantsHold(kStamp));
        // Put the siblings back for the next case.
        conn().execute(QStringLiteral("UPDATE tStampClass SET important=class_code-1 WHERE parent_class_code=1"));
        ASSERT_TRUE(classInvariantsHold(kStamp));
        Q_UNUSED(snapshot);
    }
}

TEST_F(ModClass, MoveToAnotherParentKeepsCountsAndLevels) {
    // As last child of another class.
    modClass::moveClass(modCommonDB::gConn(), kStamp, 17, 1, Position::LastChild);
    EXPECT_EQ(rowOf(kStamp, 17).parent, 1);
    EXPECT_EQ(rowOf(kStamp, 17).important, 15);
    EXPECT_EQ(rowOf(kStamp, 16).hasChildren, 2);
    EXPECT_EQ(rowOf(kStamp, 1).hasChildren, 15);
    EXPECT_EQ(childCodes(kStamp, 16), (QList<qint64>{18, 19}));
    EXPECT_TRUE(classInvariantsHold(kStamp));
    // Before a class of another parent.
    modClass::moveClass(modCommonDB::gConn(), kStamp, 3, 19, Position::Before);
    EXPECT_EQ(childCodes(kStamp, 16), (QList<qint64>{18, 3, 19}));
    EXPECT_TRUE(classInvariantsHold(kStamp));
    // One level down, under a leaf, and back up to the top.
    modClass::moveClass(modCommonDB::gConn(), kStamp, 16, 2, Position::LastChild);
    EXPECT_EQ(rowOf(kStamp, 16).level, 3);
    EXPECT_EQ(rowOf(kStamp, 18).level, 4);
    EXPECT_TRUE(classInvariantsHold(kStamp));
    // Back at the top, 16 becomes the root's last child after 1, and its subtree rises two levels.
    modClass::moveClass(modCommonDB::gConn(), kStamp, 16, 0, Position::LastChild);
    EXPECT_EQ(rowOf(kStamp, 16).level, 1);
    EXPECT_EQ(rowOf(kStamp, 18).level, 2);
    EXPECT_EQ(childCodes(kStamp, 0), (QList<qint64>{1, 16}));
    EXPECT_TRUE(classInvariantsHold(kStamp));
}

TEST_F(ModClass, MovingADeepClassToTheTopLiftsItsWholeSubtree) {
    const QList<qint32> t = userSubtree();                                        // A(1) > B(2) > D(3)
    const qint32 e = add(kStamp, QStringLiteral("E"), t[3], Position::LastChild); // level 4
    // D goes from level 3 to 1 and takes E with it to level 2, and B is left with no children.
    modClass::moveClass(modCommonDB::gConn(), kStamp, t[3], 0, Position::LastChild);
    EXPECT_EQ(rowOf(kStamp, t[3]).level, 1);
    EXPECT_EQ(rowOf(kStamp, e).level, 2);
    EXPECT_EQ(rowOf(kStamp, e).parent, t[3]);
    EXPECT_EQ(rowOf(kStamp, t[1]).hasChildren, 0);
    EXPECT_TRUE(classInvariantsHold(kStamp));
    // And just before a top-level class, from two levels down.
    const qint32 f = add(kStamp, QStringLiteral("F"), t[1], Position::LastChild); // level 3
    // F is placed before class 1, which is first at the top, so F becomes the first top-level
    // class.
    modClass::moveClass(modCommonDB::gConn(), kStamp, f, 1, Position::Before);
    EXPECT_EQ(childCodes(kStamp, 0).first(), f);
    EXPECT_EQ(rowOf(kStamp, f).level, 1);
    EXPECT_TRUE(classInvariantsHold(kStamp));
}

TEST_F(ModClass, MovesIntoTheOwnSubtreeAndOtherNoOpsAreRefused) {
    const QList<qint32> t = userSubtree(); // A > (B > D, C)
    struct Case {
        const char* what;
        qint32 moved, target;
        Position position;
    };
    // Every case must be refused both by canMoveClass and by moveClass, which throws; the checks
    // below show no parent, position or level changed and no transaction was left open.
    const Case cases[] = {
        {"onto itself", t[0], t[0], Position::LastChild},
        {"before itself", t[1], t[1], Position::Before},
        {"under its child", t[0], t[1], Position::LastChild},
        {"under its grandchild", t[0], t[3], Position::LastChild},
        {"before its grandchild", t[0], t[3], Position::Before},
        {"a top-level class onto the root", t[0], 0, Position::LastChild},
        {"before the root", t[1], 0, Position::Before},
        {"as last child of its own parent", t[1], t[0], Position::LastChild},
        {"a class that does not exist", 4711, 1, Position::LastChild},
        {"to a class that does not exist", t[1], 4711, Position::LastChild},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QList<Row> before = allRows(kStamp);
        EXPECT_FALSE(modClass::canMoveClass(modCommonDB::gConn(), kStamp, c.moved, c.target, c.position));
        EXPECT_THROW(modClass::moveClass(modCommonDB::gConn(), kStamp, c.moved, c.target, c.position), AppError);
        const QList<Row> after = allRows(kStamp);
        ASSERT_EQ(before.size(), after.size());
        for (int i = 0; i < before.size(); ++i) {
            EXPECT_EQ(before[i].parent, after[i].parent);
            EXPECT_EQ(before[i].important, after[i].important);
            EXPECT_EQ(before[i].level, after[i].level);
        }
        EXPECT_FALSE(conn().inTransaction());
    }
    // D may move to the top and C may move before its sibling B, so the refusals above are not a
    // blanket no.
    EXPECT_TRUE(modClass::canMoveClass(modCommonDB::gConn(), kStamp, t[3], 0, Position::LastChild));
    EXPECT_TRUE(modClass::canMoveClass(modCommonDB::gConn(), kStamp, t[2], t[1], Position::Before));
}

TEST_F(ModClass, DeleteRemovesTheSubtreeClosesTheGapAndReloadsTheArray) {
    // Top-level classes before and after A show that the gap A leaves is closed.
    const qint32 first = add(kStamp, QStringLiteral("first"), 0, Position::LastChild);
    const QList<qint32> t = userSubtree();
    const qint32 last = add(kStamp, QStringLiteral("last"), 0, Position::LastChild);
    ASSERT_TRUE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, t[0], 0).deleted);
    for (qint32 code : t)
        EXPECT_EQ(rowOf(kStamp, code).code, 0) << code;
    // The positions are closed up: first, the user row after the two shipped ones, and last follow
    // straight after 16.
    EXPECT_EQ(childCodes(kStamp, 0), (QList<qint64>{1, 16, first, last}));
    EXPECT_TRUE(classInvariantsHold(kStamp));
    EXPECT_LT(modClass::findClassRow(*gxStampClass, 0, modClass::kClassCode, t[0]), 0);
    // The reloaded array has 21 rows: the 19 shipped rows plus first and last.
    EXPECT_EQ(gxStampClass->rowCount(), 21);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ModClass, DeletingTheLastChildLeavesTheParentWithoutChildren) {
    const QList<qint32> t = userSubtree();
    // D was B's only child, so B's counter falls to 0; after B goes, C moves up to position 1
    // under A.
    ASSERT_TRUE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, t[3], t[1]).deleted);
    EXPECT_EQ(rowOf(kStamp, t[1]).hasChildren, 0);
    ASSERT_TRUE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, t[1], t[0]).deleted);
    EXPECT_EQ(childCodes(kStamp, t[0]), (QList<qint64>{t[2]}));
    EXPECT_EQ(rowOf(kStamp, t[2]).important, 1);
    EXPECT_TRUE(classInvariantsHold(kStamp));
}

TEST_F(ModClass, ShippedRowsAnywhereInTheSubtreeAreOnlyTheAdministrators) {
    // A shipped class is refused outright; the refusal is the window's to show.
    const modClass::DeleteResult refused = modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, 17, 16);
    EXPECT_FALSE(refused.deleted);
    EXPECT_EQ(refused.warning, gLang().ERR_CANT_DELETE_SYSINFO);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // A user class holding a shipped class is refused as well.
    const qint32 mine = add(kStamp, QStringLiteral("mine"), 0, Position::LastChild);
    modClass::moveClass(modCommonDB::gConn(), kStamp, 17, mine, Position::LastChild);
    boxes.shown.clear();
    EXPECT_EQ(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, mine, 0).warning,
              gLang().ERR_CANT_DELETE_SYSINFO);
    EXPECT_EQ(rowOf(kStamp, 17).parent, mine);
    // Nothing was deleted: the 19 shipped rows plus mine.
    EXPECT_EQ(allRows(kStamp).size(), 20);
    // So is a user class holding a shipped stamp.
    const qint32 other = add(kStamp, QStringLiteral("other"), 0, Position::LastChild);
    // The lowest stamp id is a shipped stamp here; once it is moved back to class 8, other holds
    // no stamp and may be deleted.
    const qint64 stamp = count(QStringLiteral("SELECT min(stamp_id) FROM tStamp"));
    conn().execute(QStringLiteral("UPDATE tStamp SET stamp_class_code=? WHERE stamp_id=?"), {other, stamp});
    boxes.shown.clear();
    EXPECT_EQ(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, other, 0).warning,
              gLang().ERR_CANT_DELETE_SYSINFO);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=?"), {stamp}), 1);
    conn().execute(QStringLiteral("UPDATE tStamp SET stamp_class_code=8 WHERE stamp_id=?"), {stamp});
    ASSERT_TRUE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, other, 0).deleted);
    // The built-in administrator may, also in lower case.
    gAppInfo().UserId = QStringLiteral("qorbex");
    boxes.shown.clear();
    EXPECT_TRUE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, mine, 0).deleted);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(rowOf(kStamp, 17).code, 0);
    EXPECT_TRUE(classInvariantsHold(kStamp));
}

TEST_F(ModClass, DeletingAClassTakesItsStampsAlong) {
    loginAsAdmin();
    ASSERT_GT(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_class_code=8")), 0);
    const qint64 links = count(QStringLiteral("SELECT count(*) FROM tStampQuotation"));
    // Class 1's subtree holds classes 3 and 8, so their stamps go too, and so do some quotation
    // rows.
    ASSERT_TRUE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, 1, 0).deleted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_class_code IN (3,8)")), 0);
    EXPECT_LT(count(QStringLiteral("SELECT count(*) FROM tStampQuotation")), links);
    EXPECT_EQ(childCodes(kStamp, 0), (QList<qint64>{16}));
    EXPECT_EQ(rowOf(kStamp, 16).important, 1);
    EXPECT_TRUE(classInvariantsHold(kStamp));
}

TEST_F(ModClass, ATradedStampOrContactKeepsItsClasses) {
    loginAsAdmin();
    // The order's status is cancelled, yet its ware line names stamp 5002 and contact 1, and that
    // alone blocks the deletes.
    conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code, contact_id, order_no, status) "
                                  "VALUES (2010, 1, 'DIDA-20240101-0001', '0102')")); // a cancelled order
    conn().execute(QStringLiteral("INSERT INTO tOrderWare (order_no, stamp_id, count_new) "
                                  "VALUES ('DIDA-20240101-0001', 5002, 1)"));
    EXPECT_EQ(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, 1, 0).warning,
              QStringLiteral("此类别下的邮品有交易记录，不能删除!"));
    EXPECT_EQ(allRows(kStamp).size(), 19);
    // Class 16 holds no traded stamp.
    EXPECT_TRUE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, 16, 0).deleted);

    // Contact 1 (class 5) is named by the order.
    EXPECT_EQ(modContact::deleteContactClass(modCommonDB::gConn(), *gxContactClass, 5, 0).warning,
              QStringLiteral("此类别下的联系人有交易记录，不能删除!"));
    EXPECT_EQ(allRows(kContact).size(), 6);
    EXPECT_TRUE(modContact::deleteContactClass(modCommonDB::gConn(), *gxContactClass, 1, 0).deleted);
    EXPECT_TRUE(classInvariantsHold(kContact));
    EXPECT_TRUE(classInvariantsHold(kStamp));
}

TEST_F(ModClass, AUsageCheckThatCannotAnswerKeepsTheClass) {
    LogCapture log;
    const QList<qint32> t = userSubtree();
    // Renaming tOrderWare makes the trade check fail; the class must be kept as if it were traded,
    // and the check must log its name.
    conn().execute(QStringLiteral("ALTER TABLE tOrderWare RENAME TO tOrderWareAway"));
    EXPECT_EQ(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, t[0], 0).warning,
              QStringLiteral("此类别下的邮品有交易记录，不能删除!"));
    EXPECT_EQ(rowOf(kStamp, t[0]).code, t[0]);
    EXPECT_TRUE(log.text().contains(QStringLiteral("modStamp.checkClassInOrder()")));
}

TEST_F(ModClass, AFailedDeleteIsLoggedAndRolledBack) {
    LogCapture log;
    const QList<qint32> t = userSubtree();
    // The trigger aborts any change of important. Deleting A has to move "after A" up one place,
    // so the delete fails partway and must roll back.
    conn().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF important ON tStampClass "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const qint32 second = add(kStamp, QStringLiteral("after A"), 0, Position::LastChild);
    Q_UNUSED(second);
    EXPECT_FALSE(modStamp::deleteStampClass(modCommonDB::gConn(), *gxStampClass, t[0], 0).deleted);
    EXPECT_FALSE(conn().inTransaction());
    for (qint32 code : t)
        EXPECT_EQ(rowOf(kStamp, code).code, code);
    EXPECT_TRUE(log.text().contains(QStringLiteral("modClass.deleteClass()")));
    // The failure is reported through the result and the log, so no box shown is a system error
    // box.
    for (const ShownBox& b : boxes.shown)
        EXPECT_FALSE(b.sysError);
}

TEST(CanDeleteInfo, ShippedCodesBelongToTheAdministrator) {
    // A plain TEST has no fixture, so the user id is saved here and set back at the end.
    const QString saved = gAppInfo().UserId;
    struct Case {
        const char* user;
        qint64 code;
        bool allowed;
    };
    // Codes up to 100000 are shipped and only the administrator, in any letter case, may delete
    // them; codes from 100001 up may be deleted by anyone.
    const Case cases[] = {
        {"Quorvel", 1, false}, {"Quorvel", 99999, false}, {"Quorvel", 100000, false}, {"Quorvel", 100001, true},
        {"QORBEX", 1, true},   {"qorbex", 100000, true},  {"someone", 200000, true},
    };
    for (const Case& c : cases) {
        gAppInfo().UserId = QString::fromUtf8(c.user);
        EXPECT_EQ(modQuotation::canDeleteInfo(c.code), c.allowed) << c.user << " " << c.code;
    }
    gAppInfo().UserId = saved;
}
