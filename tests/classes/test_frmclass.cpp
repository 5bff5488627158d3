// The class dialog driven as a user would: choosing nodes and positions, typing names, OK; the
// caller's two trees are checked against the table after every change.
#include "app/core/clslangchs.h"
#include "app/db/modcommondb.h"
#include "classes/frmclass.h"
#include "tests/classes/classtreecheck.h"

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace classtest;
using modClass::Position;

namespace {

// Names both the table and the class array the dialog edits; every helper and SQL check uses it,
// so the trees and the table are always compared for the same class kind.
const QString kStamp = QStringLiteral("tStampClass");

// Implements ClassPickHost with answers the test sets directly and a log of every setClassCode
// call, so the pick test can see what the dialog read from the pane and what it handed back.
class FakePane : public ClassPickHost {
public:
    QString code;
    QString name;
    // When true, readOnly() reports the pane as not editable; the pick test expects no
    // setClassCode call on such a pane.
    bool ro = false;
    // One entry per setClassCode call, in call order, each the code followed by ":ori" or ":edit"
    // depending on the flag passed.
    QStringList calls;
    QString classCode() const override { return code; }
    QString ClassName() const override { return name; }
    bool readOnly() const override { return ro; }
    void setClassCode(const QString& c, bool isSetOriValue) override {
        calls << c + (isSetOriValue ? QStringLiteral(":ori") : QStringLiteral(":edit"));
    }
};

// Each test runs on the seeded class rows from ClassData; the fixture adds the two navigator trees
// the dialog updates and the scripted message boxes that answer its questions.
class ClassDialog : public ClassData {
protected:
    void SetUp() override {
        ClassData::SetUp();
        // Builds the array and both trees before any test, so each test starts with trees that
        // already match the table.
        refreshTrees();
    }
    // Needed after any write that bypasses the dialog (add, a raw INSERT): the array is reloaded
    // first, then both trees are rebuilt, so the dialog sees the new rows.
    void refreshTrees() {
        modClass::loadClassArray(modCommonDB::gConn(), kStamp, *gxStampClass);
        modTrueDBGrid::initStampTrees(&classTree, &searchTree);
    }
    // The navigator's selection, then a dialog opened on it.
    void open(int mode, const QString& selectedKey) {
        // The dialog takes the navigator's current node as its starting point, so the selection
        // has to be made before setActionType. Each call replaces dlg, destroying any earlier
        // dialog.
        navTree::select(&classTree, navTree::find(&classTree, selectedKey));
        dlg = std::make_unique<frmClass>();
        // The null last argument is the pick pane, which only ModePick uses.
        dlg->setActionType(kStamp, gxStampClass, mode, &classTree, &searchTree, nullptr);
    }
    // Selects a node in the dialog's own tree, which makes the dialog re-evaluate the position box
    // and the OK button. The ASSERT inside this void helper only leaves the helper, so the calling
    // test carries on after a missing key.
    void click(const QString& key) {
        QTreeWidgetItem* node = navTree::find(dlg->treClass, key);
        ASSERT_TRUE(node) << key.toStdString();
        dlg->treClass->setCurrentItem(node);
    }
    // Writes through modClass::addClass without the dialog and returns the new code. Neither tree
    // is touched, so callers follow with refreshTrees.
    qint32 add(const QString& name, qint32 chosen, Position position) {
        return modClass::addClass(modCommonDB::gConn(), kStamp, name, chosen, position).code;
    }
    // Checks both trees node by node against the table and then the table's own rules, so a change
    // that updates only one tree or leaves the table inconsistent fails here.
    void expectTreesMatchTable() {
        expectTreeMatchesTable(&classTree, kStamp);
        expectTreeMatchesTable(&searchTree, kStamp);
        EXPECT_TRUE(classInvariantsHold(kStamp));
    }

    // Records every message box the dialog shows and answers each question with whatever answer
    // was set last.
    ScriptedMessages boxes;
    QTreeWidget classTree, searchTree;
    std::unique_ptr<frmClass> dlg;
};

} // namespace

TEST_F(ClassDialog, NewOnTheRootMakesATopLevelClassInBothTrees) {
    // With the root chosen, the only place is under it, so the position box is fixed at index 0
    // and disabled; OK stays off until a name is typed.
    open(frmClass::ModeNew, QStringLiteral("G_0"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("新增类别"));
    EXPECT_EQ(dlg->lblAction->text(), QStringLiteral("新增至:"));
    EXPECT_EQ(dlg->cboPosition->count(), 3);
    EXPECT_EQ(dlg->cboPosition->itemText(0), QStringLiteral("所选节点的下一级"));
    EXPECT_EQ(dlg->cboPosition->currentIndex(), 0);
    EXPECT_FALSE(dlg->cboPosition->isEnabled());
    EXPECT_TRUE(dlg->txtClassName->text().isEmpty());
    EXPECT_FALSE(dlg->txtClassName->isReadOnly());
    EXPECT_FALSE(dlg->cmdOk->isEnabled());
    EXPECT_EQ(dlg->treClass->topLevelItem(0)->text(0), gLang().ALL);

    // In New mode a name made only of blanks keeps OK disabled. A rename treats such a name
    // differently (see the rename test).
    dlg->txtClassName->setText(QStringLiteral("   "));
    EXPECT_FALSE(dlg->cmdOk->isEnabled());
    dlg->txtClassName->setText(QStringLiteral("外国邮票"));
    EXPECT_TRUE(dlg->cmdOk->isEnabled());
    ASSERT_TRUE(dlg->cmdOk_Click());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);

    // The seed has two top-level classes, so the new class is the third and, being appended, the
    // last child of code 0.
    const QList<qint64> top = childCodes(kStamp, 0);
    ASSERT_EQ(top.size(), 3);
    const Row row = rowOf(kStamp, top.last());
    EXPECT_EQ(row.name, QStringLiteral("外国邮票"));
    EXPECT_EQ(row.level, 1);
    EXPECT_GE(row.code, 100001);
    // The dialog also adds the row to the in-memory class array, not only to the table.
    EXPECT_GE(modClass::findClassRow(*gxStampClass, 0, modClass::kClassCode, row.code), 0);
    expectTreesMatchTable();
    // The navigator stands on the class just made.
    ASSERT_NE(classTree.currentItem(), nullptr);
    EXPECT_EQ(classTree.currentItem()->text(0), QStringLiteral("外国邮票"));
}

TEST_F(ClassDialog, NewBeforeAndAfterAClass) {
    // Index 1 puts the class just before G_5 and index 2 just after it. The second pass reopens
    // the dialog on G_5, so "新类别 1" stays ahead of G_5 and "新类别 2" follows it, giving the slice
    // checked below.
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        open(frmClass::ModeNew, QStringLiteral("G_5"));
        EXPECT_TRUE(dlg->cboPosition->isEnabled());
        dlg->cboPosition->setCurrentIndex(index);
        dlg->txtClassName->setText(QStringLiteral("新类别 %1").arg(index));
        ASSERT_TRUE(dlg->cmdOk_Click());
        expectTreesMatchTable();
    }
    EXPECT_EQ(childNames(kStamp, 1).mid(2, 4), (QStringList{"特种邮票", "新类别 1", "文革邮票", "新类别 2"}));
}

TEST_F(ClassDialog, ChoosingTheRootAllowsOnlyANewTopLevelClass) {
    open(frmClass::ModeNew, QStringLiteral("G_5"));
    dlg->txtClassName->setText(QStringLiteral("x"));
    // Position "after" is chosen first, so the next click shows that choosing the root forces the
    // position back to 0.
    dlg->cboPosition->setCurrentIndex(2);
    click(QStringLiteral("G_0"));
    EXPECT_EQ(dlg->cboPosition->currentIndex(), 0);
    EXPECT_FALSE(dlg->cboPosition->isEnabled());
    // The typed name survives the change of node, so OK stays enabled.
    EXPECT_TRUE(dlg->cmdOk->isEnabled());
    click(QStringLiteral("G_3"));
    EXPECT_TRUE(dlg->cboPosition->isEnabled());
}

TEST_F(ClassDialog, ADuplicateNameDeclinedWritesNothingAndKeepsTheDialog) {
    // G_1 already has a class with this name; the dialog asks Yes/No before saving.
    open(frmClass::ModeNew, QStringLiteral("G_1"));
    dlg->txtClassName->setText(QStringLiteral("小型张"));
    boxes.answer(Msg::Answer::No);
    // Answering No makes the click return false, leaves the dialog open with the typed text, and
    // adds no row (the count stays 1).
    EXPECT_FALSE(dlg->cmdOk_Click());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, gLang().Q_CLASS_NAME_EXIST);
    EXPECT_EQ(boxes.shown[0].buttons, Msg::Buttons::YesNo);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(dlg->txtClassName->text(), QStringLiteral("小型张"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampClass WHERE class_name='小型张'")), 1);
    expectTreesMatchTable();
}

TEST_F(ClassDialog, TheDuplicateNameQuestionComesBeforeTheWriteLock) {
    open(frmClass::ModeNew, QStringLiteral("G_1"));
    dlg->txtClassName->setText(QStringLiteral("小型张"));
    // Answering Yes stores a second class with the same name.
    boxes.answer(Msg::Answer::Yes);
    ASSERT_TRUE(dlg->cmdOk_Click());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, gLang().Q_CLASS_NAME_EXIST);
    // The box is recorded outside any transaction, which shows the question is asked before the
    // write opens one.
    EXPECT_FALSE(boxes.shown[0].inTransaction);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampClass WHERE class_name='小型张'")), 2);
    expectTreesMatchTable();
}

// A name that only looks other (blanks around, a character that shows nothing) is the name it
// looks like: a new class and a rename alike are asked about it, and the name is stored trimmed.
TEST_F(ClassDialog, ALookAlikeNameIsAskedAboutAndStoredAsItLooks) {
    // The first look-alike has blanks at both ends; the second has zero-width and byte-order-mark
    // characters inside and at the end. Each should be treated as "小型张".
    const QString lookAlikes[] = {QStringLiteral(" 小型张 "), QStringLiteral("小型\u200B张\uFEFF")};
    for (int mode : {int(frmClass::ModeNew), int(frmClass::ModeRename)}) {
        for (const QString& name : lookAlikes) {
            SCOPED_TRACE(std::to_string(mode) + " " + name.toStdString());
            boxes.shown.clear();
            // In Rename mode G_18's own name is "邮资信封", so "小型张" belongs to another class and is
            // still a duplicate.
            open(mode, QStringLiteral("G_18"));
            dlg->txtClassName->setText(name);
            boxes.answer(Msg::Answer::No);
            EXPECT_FALSE(dlg->cmdOk_Click());
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_EQ(boxes.shown[0].text, gLang().Q_CLASS_NAME_EXIST);
            // The LIKE count stays 1 after every No, so no look-alike row was written in either
            // mode.
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampClass WHERE class_name LIKE '%小型%'")), 1);
        }
    }
    // The class's own name, blanks around it, is no other class's.
    boxes.shown.clear();
    open(frmClass::ModeRename, QStringLiteral("G_18"));
    dlg->txtClassName->setText(QStringLiteral(" 邮资信封 "));
    // Only other classes' names count as duplicates, so this rename asks nothing.
    EXPECT_TRUE(dlg->cmdOk_Click());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    boxes.shown.clear();
    open(frmClass::ModeNew, QStringLiteral("G_1"));
    // Worked example: the outer spaces are dropped, and the left-to-right mark is dropped with its
    // two neighbouring spaces stored as one, giving '新 类别'.
    dlg->txtClassName->setText(QStringLiteral("  新 \u200E 类别  "));
    ASSERT_TRUE(dlg->cmdOk_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampClass WHERE class_name='新 类别'")), 1);
    expectTreesMatchTable();
}

TEST_F(ClassDialog, AFullIdRangeIsWarnedAboutAfterTheRollback) {
    // A top-level row with code 99999 is inserted directly. refreshTrees follows so the array and
    // trees contain it before the dialog opens.
    loginAsAdmin();
    conn().execute(QStringLiteral("INSERT INTO tStampClass (class_code,class_name,parent_class_code,class_level,"
                                  "has_children,important) VALUES (99999,'满',0,1,0,3)"));
    refreshTrees();
    open(frmClass::ModeNew, QStringLiteral("G_0"));
    dlg->txtClassName->setText(QStringLiteral("外国邮票"));
    EXPECT_FALSE(dlg->cmdOk_Click());
    ASSERT_EQ(boxes.shown.size(), 1);
    // The new top-level class cannot get a code, so the dialog shows a warning with the limit in
    // its text and returns false.
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ID已达到上限(99999)！"));
    EXPECT_EQ(boxes.shown[0].icon, Msg::Icon::Warning);
    // The warning is shown only after the rollback: neither the box nor the connection is inside a
    // transaction.
    EXPECT_FALSE(boxes.shown[0].inTransaction);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampClass WHERE class_name='外国邮票'")), 0);
    expectTreesMatchTable();
}

TEST_F(ClassDialog, AFailedSaveLeavesNoPhantomNode) {
    // These triggers make every insert and every class_name update abort, so each save below fails
    // inside the database.
    conn().execute(QStringLiteral("CREATE TRIGGER refuseInsert BEFORE INSERT ON tStampClass "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    conn().execute(QStringLiteral("CREATE TRIGGER refuseRename BEFORE UPDATE OF class_name ON tStampClass "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // All three positions are tried, because each inserts the tree node at a different place
    // relative to G_17.
    for (int index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        open(frmClass::ModeNew, QStringLiteral("G_17"));
        dlg->cboPosition->setCurrentIndex(index);
        dlg->txtClassName->setText(QStringLiteral("不存"));
        boxes.shown.clear();
        EXPECT_FALSE(dlg->cmdOk_Click());
        ASSERT_EQ(boxes.shown.size(), 1);
        // A database failure is reported as a system-error box. The trees still match the table
        // afterwards, which shows no node was left for the refused row.
        EXPECT_TRUE(boxes.shown[0].sysError);
        EXPECT_NE(dlg->result(), QDialog::Accepted);
        EXPECT_FALSE(conn().inTransaction());
        expectTreesMatchTable();
    }
    open(frmClass::ModeRename, QStringLiteral("G_18"));
    dlg->txtClassName->setText(QStringLiteral("改名"));
    EXPECT_FALSE(dlg->cmdOk_Click());
    // The refused rename leaves the old text in both trees.
    EXPECT_EQ(navTree::find(&classTree, QStringLiteral("G_18"))->text(0), QStringLiteral("邮资信封"));
    EXPECT_EQ(navTree::find(&searchTree, QStringLiteral("G_18"))->text(0), QStringLiteral("邮资信封"));
    expectTreesMatchTable();
}

TEST_F(ClassDialog, RenameChangesBothTreesAfterTheSave) {
    open(frmClass::ModeRename, QStringLiteral("G_18"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("修改类别名称"));
    EXPECT_EQ(dlg->lblAction->text(), QStringLiteral("您要修改的是如下类别:"));
    // Rename mode hides the position box and disables the tree: only the name can change.
    EXPECT_FALSE(dlg->cboPosition->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->treClass->isEnabled());
    EXPECT_EQ(dlg->txtClassName->text(), QStringLiteral("邮资信封"));
    // OK stays off while the name equals the stored one.
    EXPECT_FALSE(dlg->cmdOk->isEnabled());
    dlg->txtClassName->setText(QStringLiteral("邮资信封"));
    EXPECT_FALSE(dlg->cmdOk->isEnabled());
    dlg->txtClassName->setText(QStringLiteral("  "));
    EXPECT_TRUE(dlg->cmdOk->isEnabled()); // only the empty name is refused
    dlg->txtClassName->setText(QString());
    // cmdOk_Click is called directly while OK is disabled, so the click method does its own
    // empty-name check and shows the blank-name error.
    EXPECT_FALSE(dlg->cmdOk_Click());
    EXPECT_EQ(boxes.lastText(), gLang().ERR_CLASS_NAME_NOT_BLANK);

    // A single quote must pass through the save unchanged, into both trees and the class array.
    dlg->txtClassName->setText(QStringLiteral("Tom's 信封"));
    ASSERT_TRUE(dlg->cmdOk_Click());
    EXPECT_EQ(navTree::find(&classTree, QStringLiteral("G_18"))->text(0), QStringLiteral("Tom's 信封"));
    EXPECT_EQ(navTree::find(&searchTree, QStringLiteral("G_18"))->text(0), QStringLiteral("Tom's 信封"));
    // getClassName looks the class up by its code given as a string.
    EXPECT_EQ(modClass::getClassName(*gxStampClass, QStringLiteral("18")), QStringLiteral("Tom's 信封"));
    expectTreesMatchTable();
}

TEST_F(ClassDialog, MoveComparesNodesByKeyNotByName) {
    // Two classes named "X"; M is the child of the first.
    const qint32 x1 = add(QStringLiteral("X"), 1, Position::LastChild);
    const qint32 x2 = add(QStringLiteral("X"), 16, Position::LastChild);
    const qint32 m = add(QStringLiteral("M"), x1, Position::LastChild);
    // The three rows were written without the dialog, so the trees are rebuilt before it opens.
    refreshTrees();
    open(frmClass::ModeMove, QStringLiteral("G_%1").arg(m));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("移动类别"));
    EXPECT_EQ(dlg->lblAction->text(), QStringLiteral("移至:"));
    EXPECT_EQ(dlg->txtClassName->text(), QStringLiteral("M"));
    // A move keeps the name: the box is read-only, and both the position box and OK are off until
    // a target is chosen.
    EXPECT_TRUE(dlg->txtClassName->isReadOnly());
    EXPECT_FALSE(dlg->cboPosition->isEnabled());
    EXPECT_FALSE(dlg->cmdOk->isEnabled());

    // The real parent: one level up, just before it; "under it" would change nothing.
    click(QStringLiteral("G_%1").arg(x1));
    // Clicking M's own parent preselects index 1 (before it), the first position that actually
    // changes something.
    EXPECT_EQ(dlg->cboPosition->currentIndex(), 1);
    EXPECT_TRUE(dlg->cmdOk->isEnabled());
    dlg->cboPosition->setCurrentIndex(0);
    // Index 0 would put M back under its current parent, so OK turns off.
    EXPECT_FALSE(dlg->cmdOk->isEnabled());

    // The namesake is another class: M may go under it.
    click(QStringLiteral("G_%1").arg(x2));
    // Under the namesake, index 0 is allowed and chosen.
    EXPECT_EQ(dlg->cboPosition->currentIndex(), 0);
    EXPECT_TRUE(dlg->cboPosition->isEnabled());
    EXPECT_TRUE(dlg->cmdOk->isEnabled());
    ASSERT_TRUE(dlg->cmdOk_Click());
    // The move shows in three places: the row's parent, the node's parent in the navigator, and
    // the navigator's selection, which stays on M.
    EXPECT_EQ(rowOf(kStamp, m).parent, x2);
    EXPECT_EQ(navTree::key(navTree::find(&classTree, QStringLiteral("G_%1").arg(m))->parent()),
              QStringLiteral("G_%1").arg(x2));
    EXPECT_EQ(navTree::key(classTree.currentItem()), QStringLiteral("G_%1").arg(m));
    expectTreesMatchTable();
}

TEST_F(ClassDialog, MoveIntoTheOwnSubtreeOrOfATopLevelClassOntoTheRootIsImpossible) {
    open(frmClass::ModeMove, QStringLiteral("G_16"));
    // G_16 itself, its child G_17 and the root (the place a top-level class already has) are each
    // refused. Forcing index 2 does not enable OK, and resetting to 0 keeps the next pass clean.
    for (const char* key : {"G_16", "G_17", "G_0"}) {
        click(QString::fromUtf8(key));
        EXPECT_FALSE(dlg->cboPosition->isEnabled()) << key;
        EXPECT_FALSE(dlg->cmdOk->isEnabled()) << key;
        dlg->cboPosition->setCurrentIndex(2);
        EXPECT_FALSE(dlg->cmdOk->isEnabled()) << key;
        dlg->cboPosition->setCurrentIndex(0);
    }
    click(QStringLiteral("G_3"));
    EXPECT_TRUE(dlg->cmdOk->isEnabled());
    // Index 2 places G_16 right after G_3, inside class 1.
    dlg->cboPosition->setCurrentIndex(2);
    EXPECT_TRUE(dlg->cmdOk->isEnabled());
    ASSERT_TRUE(dlg->cmdOk_Click());
    EXPECT_EQ(rowOf(kStamp, 16).parent, 1);
    // The moved class takes important 3 among class 1's children, and its child G_18 moves one
    // level deeper, from 2 to 3.
    EXPECT_EQ(rowOf(kStamp, 16).important, 3);
    EXPECT_EQ(rowOf(kStamp, 18).level, 3);
    expectTreesMatchTable();
}

TEST_F(ClassDialog, MoveUnderALeafCarriesTheSubtreeAndItsLevels) {
    open(frmClass::ModeMove, QStringLiteral("G_16"));
    // G_2 has no children, so the only default is "under it", index 0.
    click(QStringLiteral("G_2"));
    EXPECT_EQ(dlg->cboPosition->currentIndex(), 0);
    ASSERT_TRUE(dlg->cmdOk_Click());
    QTreeWidgetItem* moved = navTree::find(&classTree, QStringLiteral("G_16"));
    // G_2 is at level 2, so G_16 becomes 3 and its child 4: the whole subtree's levels shift
    // together in the tree.
    EXPECT_EQ(navTree::level(moved), 3);
    EXPECT_EQ(navTree::level(moved->child(0)), 4);
    expectTreesMatchTable();

    // Back to the top, as the root's last child.
    open(frmClass::ModeMove, QStringLiteral("G_16"));
    click(QStringLiteral("G_0"));
    EXPECT_EQ(dlg->cboPosition->currentIndex(), 0);
    // At the root, index 0 appends G_16 as the root's last child.
    ASSERT_TRUE(dlg->cmdOk_Click());
    expectTreesMatchTable();
}

TEST_F(ClassDialog, MoveUpAndDownAmongSiblings) {
    open(frmClass::ModeMove, QStringLiteral("G_3"));
    click(QStringLiteral("G_10"));
    // G_3 goes after G_10, and then G_12 goes before G_2, so class 1's children start 12, 2, 4
    // with G_3 gone from between 2 and 4.
    dlg->cboPosition->setCurrentIndex(2);
    ASSERT_TRUE(dlg->cmdOk_Click());
    expectTreesMatchTable();
    open(frmClass::ModeMove, QStringLiteral("G_12"));
    click(QStringLiteral("G_2"));
    dlg->cboPosition->setCurrentIndex(1);
    ASSERT_TRUE(dlg->cmdOk_Click());
    expectTreesMatchTable();
    EXPECT_EQ(childCodes(kStamp, 1).mid(0, 3), (QList<qint64>{12, 2, 4}));
    // Under a class with children: the children are rebuilt in their stored order.
    open(frmClass::ModeMove, QStringLiteral("G_17"));
    click(QStringLiteral("G_1"));
    // No position is chosen, so the default index 0 appends G_17 as class 1's last child.
    ASSERT_TRUE(dlg->cmdOk_Click());
    EXPECT_EQ(childCodes(kStamp, 1).last(), 17);
    expectTreesMatchTable();
}

// A move renumbers the sibling classes and every open list follows it in the same turn: the
// pointer is the hourglass from the write until the trees have followed, and not after.
TEST_F(ClassDialog, AMoveShowsTheHourglassWhileItWritesAndTheListsFollow) {
    QList<int> shapes;
    // Every table-change notice records the override cursor's shape, or -1 if there is none, at
    // the moment the notice arrives.
    modCommonDB::gConn().setChangeListener([&shapes](const TableChanges&) {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    });
    open(frmClass::ModeMove, QStringLiteral("G_3"));
    click(QStringLiteral("G_10"));
    dlg->cboPosition->setCurrentIndex(2);
    const bool moved = dlg->cmdOk_Click();
    // The listener is removed before the ASSERT, which could return early, so the connection does
    // not keep a lambda that refers to the local shapes list after it is gone.
    modCommonDB::gConn().setChangeListener(nullptr);
    ASSERT_TRUE(moved);
    // Exactly one change notice arrived, and the hourglass was up when it did. No override cursor
    // is left after the click.
    EXPECT_EQ(shapes, QList<int>{int(Qt::WaitCursor)});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ClassDialog, PickHandsTheChosenClassToThePane) {
    FakePane pane;
    pane.code = QStringLiteral("8");
    pane.name = QStringLiteral("T字头邮票");
    dlg = std::make_unique<frmClass>();
    // Pick mode gets no navigator trees; the dialog reads the starting class and its name from the
    // pane, here code 8.
    dlg->setActionType(kStamp, gxStampClass, frmClass::ModePick, nullptr, nullptr, &pane);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("选择类别"));
    EXPECT_EQ(dlg->lblAction->text(), QStringLiteral("类别:"));
    EXPECT_EQ(dlg->txtClassName->text(), QStringLiteral("T字头邮票"));
    EXPECT_EQ(navTree::key(dlg->treClass->currentItem()), QStringLiteral("G_8"));
    EXPECT_FALSE(dlg->cmdOk->isEnabled());
    // The root is no class.
    click(QStringLiteral("G_0"));
    EXPECT_FALSE(dlg->cmdOk->isEnabled());
    EXPECT_FALSE(dlg->cmdOk_Click());
    click(QStringLiteral("G_8"));
    // The class the pane already holds does not enable OK, just as the root does not.
    EXPECT_FALSE(dlg->cmdOk->isEnabled());
    click(QStringLiteral("G_9"));
    EXPECT_TRUE(dlg->cmdOk->isEnabled());
    // The name box follows the clicked class.
    EXPECT_EQ(dlg->txtClassName->text(), QStringLiteral("编年邮票"));
    ASSERT_TRUE(dlg->cmdOk_Click());
    // The code goes to the pane with the flag false, logged as ":edit".
    EXPECT_EQ(pane.calls, QStringList{QStringLiteral("9:edit")});

    // A read-only pane is handed nothing.
    FakePane ro;
    ro.ro = true;
    dlg = std::make_unique<frmClass>();
    dlg->setActionType(kStamp, gxStampClass, frmClass::ModePick, nullptr, nullptr, &ro);
    // This pane's code is empty, and the dialog starts on the root.
    EXPECT_EQ(navTree::key(dlg->treClass->currentItem()), QStringLiteral("G_0"));
    click(QStringLiteral("G_9"));
    // OK still accepts the dialog, but the read-only pane receives no call.
    EXPECT_TRUE(dlg->cmdOk_Click());
    EXPECT_TRUE(ro.calls.isEmpty());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}
