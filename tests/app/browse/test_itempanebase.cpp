// The edit flow and the shared widgets of the item panes, on a pane of the test's own whose hooks
// answer as each case says: the mode and the id after a save, the notice to the list, a refused
// or declined delete, the date box, the side buttons and the first box.
#include "app/browse/itempanebase.h"

#include "app/ui/datebox.h"
#include "app/ui/telvonpicturebox.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class TestPane : public ItemPaneBase {
public:
    TestPane() : ItemPaneBase(nullptr, "TestPane") {
        addTabPanel();
        auto* page = new QWidget(tabMain);
        first = new QLineEdit(page);
        date = new QLineEdit(page);
        lookup = new QLineEdit(page);
        addSmallPicture(page, 100, 80, 1);
        watchDateBox(date, QStringLiteral("出生日期"));
        side = addSideButton(lookup, QStringLiteral("cmdLookup"));
        tabMain->addTab(page, QStringLiteral("one"));
        imgBig = new TelvonPictureBox(tabMain);
        tabMain->addTab(imgBig, QStringLiteral("two"));
    }
    void loadItem(RecordId id) override {
        loaded << id;
        IDCurr = id;
    }
    void emptyPane() override {}
    void setEditable(bool editable) { m_readOnly = !editable; }

    QLineEdit* first = nullptr;
    QLineEdit* date = nullptr;
    QLineEdit* lookup = nullptr;
    QToolButton* side = nullptr;
    QList<RecordId> loaded;
    SaveOutcome outcome;
    int marks = 0;
    QString refusal;
    QList<RecordId> deleted;

protected:
    QWidget* firstField() const override { return first; }
    SaveOutcome saveRecord() override { return outcome; }
    void markSaved() override { ++marks; }
    QString deleteRefusal(RecordId) const override { return refusal; }
    void deleteRecord(RecordId id) override { deleted << id; }
    QString pictureCaption() const override { return QStringLiteral("caption"); }
    void applyReadOnlyLook() override {}
};

} // namespace

TEST(ItemPaneBase, ASaveSetsTheIdAndTheModeAndTellsTheListOnlyWhatWasWritten) {
    struct Case {
        const char* name;
        ActionMode before;
        bool saved, written;
        bool result;
        RecordId idAfter;
        int marks;
        ActionMode after;
        int notices;
    };
    const Case cases[] = {
        {"new, written", ActionMode::New, true, true, true, 7, 1, ActionMode::Idle, 1},
        {"change, written", ActionMode::Modify, true, true, true, 7, 1, ActionMode::Idle, 1},
        {"change, nothing to write", ActionMode::Modify, true, false, true, 7, 1, ActionMode::Idle, 0},
        {"after a save, written again", ActionMode::Idle, true, true, true, 3, 0, ActionMode::Idle, 1},
        {"refused", ActionMode::New, false, false, false, 3, 0, ActionMode::New, 0},
    };
    for (const Case& c : cases) {
        TestPane pane;
        pane.setEditable(true);
        pane.IDCurr = 3;
        pane.ActionMode = c.before;
        pane.outcome = {c.saved, c.written, 7};
        QSignalSpy notices(&pane, &ItemPaneBase::ItemChange);
        EXPECT_EQ(pane.ItemSave(), c.result) << c.name;
        EXPECT_EQ(pane.IDCurr, c.idAfter) << c.name;
        EXPECT_EQ(pane.marks, c.marks) << c.name;
        EXPECT_EQ(pane.ActionMode, c.after) << c.name;
        ASSERT_EQ(notices.size(), c.notices) << c.name;
        if (c.notices) {
            EXPECT_EQ(notices[0][0].toBool(), false);
            EXPECT_EQ(notices[0][1].value<ActionMode>(), ActionMode::Saved);
        }
    }
}

TEST(ItemPaneBase, ASaveRewritesTheDateAsLeavingTheBoxWouldInAnEditablePaneOnly) {
    for (bool editable : {true, false}) {
        TestPane pane;
        pane.setEditable(editable);
        pane.date->setText(QStringLiteral("2024-3"));
        QLineEdit twin;
        twin.setInputMask(pane.date->inputMask());
        twin.setText(pane.date->text());
        const QString typed = pane.date->text();
        dateBox::normalize(&twin);
        ASSERT_NE(twin.text(), typed);
        pane.outcome = {true, false, kNoRecord};
        pane.ItemSave();
        EXPECT_EQ(pane.date->text(), editable ? twin.text() : typed) << editable;
    }
}

TEST(ItemPaneBase, ADeleteShowsTheRefusalOrAsksFirst) {
    struct Case {
        const char* name;
        RecordId id;
        const char* refusal;
        Msg::Answer answer;
        bool deleted;
        int boxes;
    };
    const Case cases[] = {
        {"no record", kNoRecord, "", Msg::Answer::Ok, false, 0},
        {"refused", 5, "在用", Msg::Answer::Ok, false, 1},
        {"declined", 5, "", Msg::Answer::Cancel, false, 1},
        {"confirmed", 5, "", Msg::Answer::Ok, true, 1},
    };
    for (const Case& c : cases) {
        ScriptedMessages boxes;
        boxes.answer(c.answer);
        TestPane pane;
        pane.IDCurr = c.id;
        pane.refusal = QString::fromUtf8(c.refusal);
        QSignalSpy notices(&pane, &ItemPaneBase::ItemChange);
        pane.ItemDelete();
        EXPECT_EQ(pane.deleted.size(), c.deleted ? 1 : 0) << c.name;
        EXPECT_EQ(boxes.shown.size(), c.boxes) << c.name;
        if (*c.refusal) {
            EXPECT_EQ(boxes.lastText(), pane.refusal) << c.name;
        }
        ASSERT_EQ(notices.size(), c.deleted ? 1 : 0) << c.name;
        if (c.deleted) {
            EXPECT_EQ(notices[0][1].value<ActionMode>(), ActionMode::Deleted);
        }
    }
}

TEST(ItemPaneBase, NewCopyAndChangeSetTheModeLoadAndStartOnTheFirstTab) {
    TestPane pane;
    pane.show();
    pane.setCurrTab(1);
    pane.ItemModify(4);
    EXPECT_EQ(pane.ActionMode, ActionMode::Modify);
    EXPECT_EQ(pane.loaded, QList<RecordId>{4});

    pane.ItemNewCopy(4);
    EXPECT_EQ(pane.ActionMode, ActionMode::New);
    EXPECT_EQ(pane.CurrTab(), 0);

    // Holding the data loads nothing; a fresh new record clears the pane.
    pane.setCurrTab(1);
    pane.ItemNew(true);
    EXPECT_EQ(pane.loaded.size(), 2);
    EXPECT_EQ(pane.CurrTab(), 0);
    pane.ItemNew(false);
    EXPECT_EQ(pane.loaded.last(), kNoRecord);
    EXPECT_EQ(pane.ActionMode, ActionMode::New);

    pane.setCurrTab(1);
    pane.focusFirstField();
    EXPECT_EQ(pane.CurrTab(), 0);
    EXPECT_EQ(pane.focusWidget(), pane.first);
}

TEST(ItemPaneBase, ASideButtonStaysAtItsBoxsRightEndAndTheSmallPictureOpensTheBigOne) {
    TestPane pane;
    pane.show();
    EXPECT_EQ(pane.side->objectName(), QStringLiteral("cmdLookup"));
    EXPECT_EQ(pane.side->text(), QStringLiteral("…"));
    pane.lookup->resize(200, 24);
    EXPECT_EQ(pane.side->geometry(), QRect(178, 1, 21, 22));
    pane.lookup->resize(120, 30);
    EXPECT_EQ(pane.side->geometry(), QRect(98, 1, 21, 28));

    EXPECT_EQ(pane.imgSmall->objectName(), QStringLiteral("imgSmall"));
    EXPECT_EQ(pane.imgSmall->size(), QSize(100, 80));
    emit pane.imgSmall->DblClick();
    EXPECT_EQ(pane.CurrTab(), 1);
    pane.setImage(QStringLiteral("captions"));
    EXPECT_EQ(pane.imgSmall->Caption(), QStringLiteral("caption"));
    EXPECT_EQ(pane.imgBig->Caption(), QStringLiteral("caption"));
}

// A date typed after a click into the empty date box is taken whole wherever the click landed:
// at the left edge, on a separator, past the mask's end.
TEST(ItemPaneBase, ADateTypedAfterAClickAnywhereIsStoredWhole) {
    TestPane pane;
    pane.setEditable(true);
    pane.show();
    pane.date->resize(160, 24);
    const int xs[] = {1, 4, 30, 60, 100, 150};
    for (int x : xs) {
        pane.date->clear();
        pane.first->setFocus();
        QTest::mouseClick(pane.date, Qt::LeftButton, Qt::NoModifier, QPoint(x, 12));
        QTest::keyClicks(pane.date, QStringLiteral("19650312"));
        EXPECT_EQ(dateBox::read(pane.date), QStringLiteral("1965-03-12")) << "click at " << x;
        ScriptedMessages boxes;
        pane.outcome = {true, true, 7};
        EXPECT_TRUE(pane.ItemSave()) << "click at " << x;
        EXPECT_TRUE(boxes.shown.isEmpty()) << "click at " << x;
    }
    // A click on a digit of a filled date keeps the caret there, to change that digit.
    pane.date->setText(QStringLiteral("1965-03-12"));
    pane.first->setFocus();
    QTest::mouseClick(pane.date, Qt::LeftButton, Qt::NoModifier, QPoint(4, 12));
    EXPECT_LE(pane.date->cursorPosition(), 1);
}

// Leaving the date box makes its digits the date they make, and so does a save: a bad month drops
// month and day, a bad day drops the day. Neither ever refuses the date.
TEST(ItemPaneBase, ADateIsMadeOfItsDigitsOnLeavingAndNeverRefused) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"", ""},
        {"1987", "1987"},
        {"1987-03", "1987-03"},
        {"2024-3", "2024-03"},
        {"1987-03-30", "1987-03-30"},
        {"1987-03-3", "1987-03-03"},
        {"198", ""},
        {"1987-0", "1987"},
        {"1987-13", "1987"},
        {"1987-13-45", "1987"},
        {"1987-  -12", "1987"},
        {"1987-3 -12", "1987-03-12"},
        {" 198-70-30", ""},
        {"1987-02-32", "1987-02"},
        {"0987", "0987"},
    };
    for (bool bySave : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (bySave ? " saved" : " left"));
            TestPane pane;
            pane.setEditable(true);
            pane.show();
            QApplication::setActiveWindow(&pane);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
            pane.date->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), pane.date);
            pane.date->setText(QString::fromUtf8(c.typed));
            ScriptedMessages boxes;
            // Digits short of a year are no date a save may store (below).
            if (bySave && !dateBox::code(pane.date).isEmpty() && dateBox::code(pane.date).size() < 4) continue;
            if (bySave) {
                pane.outcome = {true, true, 7};
                EXPECT_TRUE(pane.ItemSave());
            } else {
                QTest::keyClick(pane.date, Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), pane.lookup);
            }
            EXPECT_TRUE(boxes.shown.isEmpty());
            EXPECT_EQ(dateBox::read(pane.date), QString::fromUtf8(c.stored));
        }
    }
}

// Digits short of a year typed into the date box make no date: a save stored them as an empty date
// without a word. It is refused with a word naming the box and the digits, which stay to be
// finished; nothing is saved.
TEST(ItemPaneBase, DigitsShortOfAYearAreNotSavedAsNoDate) {
    for (const char* typed : {"1", "19", "198", " 198-70-30"}) {
        SCOPED_TRACE(typed);
        TestPane pane;
        pane.setEditable(true);
        pane.ActionMode = ActionMode::Modify;
        pane.date->setText(QString::fromUtf8(typed));
        const QString shown = pane.date->text();
        ScriptedMessages boxes;
        pane.outcome = {true, true, 7};
        EXPECT_FALSE(pane.ItemSave());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("出生日期"))) << boxes.lastText().toStdString();
        EXPECT_TRUE(boxes.lastText().contains(dateBox::code(pane.date))) << boxes.lastText().toStdString();
        EXPECT_EQ(pane.date->text(), shown);
        EXPECT_EQ(pane.marks, 0);
        EXPECT_EQ(pane.ActionMode, ActionMode::Modify);
    }
}
