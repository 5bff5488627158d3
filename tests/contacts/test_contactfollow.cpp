// The contact window and the contact picker follow what is written elsewhere without reading their
// list again: after each write (made by a plain statement that tells nobody) the list holds the rows
// its own query answers on the file, in that order, stands on the contact it stood on while that is
// still listed, at the same scroll, and the contact pane shows the current contact as the file has it.
#include "tests/contacts/contactbook.h"
#include "tests/listturns.h"
#include "tests/until.h"

#include "app/core/appevents.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactselect.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <functional>

using namespace contactTest;
using modCommonDB::gConn;

namespace {

constexpr int kMany = 300; // contacts of our own in class 3, enough for the list to scroll
constexpr qint64 kFirstOfMany = 200000;

class ContactFollow : public ContactBook {
protected:
    void SetUp() override {
        ContactBook::SetUp();
        if (HasFatalFailure()) return;
        {
            db::Transaction t(gConn());
            for (int i = 0; i < kMany; ++i)
                gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                               "VALUES (?,3,?)"),
                                {kFirstOfMany + i, QStringLiteral("友%1").arg(i, 3, 10, QLatin1Char('0'))});
            t.commit();
        }
        gConn().setChangeListener([this](const TableChanges& c) { events.tablesWritten(c); });
    }
    void TearDown() override {
        gConn().setChangeListener(nullptr);
        ContactBook::TearDown();
    }

    // The panes over class 3, standing on the contact of that id, scrolled so that some rows lie
    // above the screen.
    static void openOn(ContactPanes& panes, QWidget* window, qint64 contactId) {
        window->resize(900, 600);
        window->show();
        panes.mixNav->setCurrTab(0);
        panes.mixNav->treClass->setCurrentItem(navTree::find(panes.mixNav->treClass, QStringLiteral("G_3")));
        ListGrid* grid = panes.mixList->tdgList;
        grid->loadAll(); // as when the user has scrolled to the end
        const QList<qint64> ids = idsOf(*panes.mixList->rows());
        ASSERT_GT(ids.size(), kMany);
        grid->setCurrentRow(int(ids.indexOf(contactId)));
        QScrollBar* bar = grid->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 20) << "the list should scroll";
        bar->setValue(bar->maximum() / 2);
        ASSERT_EQ(panes.mixItem->IDCurr, contactId);
    }

    AppEvents events;
};

struct Place {
    const db::Recordset* rows = nullptr;
    quint64 fill = 0;
    int scrolled = 0;
    RecordId current = kNoRecord;
};

Place placeOf(ContactPanes& panes) {
    const auto rows = panes.mixList->rows();
    return Place{rows.get(), rows->fillStamp(), panes.mixList->tdgList->verticalScrollBar()->value(),
                 panes.mixItem->IDCurr};
}

// The list as the file answers its query, every column; its place kept; the pane on the current row.
void expectFollowed(ContactPanes& panes, const Place& before, bool currentStays) {
    const auto shown = panes.mixList->rows();
    ASSERT_TRUE(shown);
    // Not read again: the same rows, never filled anew.
    EXPECT_EQ(shown.get(), before.rows);
    EXPECT_EQ(shown->fillStamp(), before.fill) << "the whole list was read again";
    const SqlText q = panes.mixNav->QuerySql();
    const db::Recordset file = gConn().query(q.text, q.params);
    ASSERT_EQ(idsOf(*shown), idsOf(file));
    for (int c = 0; c < file.columnCount(); ++c) {
        const int mine = shown->fieldIndex(file.columnName(c));
        ASSERT_GE(mine, 0);
        for (int r = 0; r < file.rowCount(); ++r)
            EXPECT_EQ(shown->text(r, mine), file.text(r, c)) << file.columnName(c).toStdString() << " row " << r;
    }
    EXPECT_EQ(panes.mixList->RecordCount(), file.rowCount());
    EXPECT_EQ(panes.mixList->tabMain->tabText(0), QStringLiteral("查询结果(%1)").arg(file.rowCount()));
    ListGrid* grid = panes.mixList->tdgList;
    const int row = grid->currentRow();
    ASSERT_GE(row, 0);
    const RecordId currentId = shown->value(row, shown->fieldIndex(QStringLiteral("contact_id"))).toLongLong();
    if (currentStays) {
        EXPECT_EQ(currentId, before.current);
        EXPECT_EQ(grid->verticalScrollBar()->value(), before.scrolled);
    }
    // The pane shows the current row's contact as the file names it.
    EXPECT_EQ(panes.mixItem->IDCurr, currentId);
    EXPECT_EQ(
        panes.mixItem->txtContactName->text(),
        gConn().scalar(QStringLiteral("SELECT contact_name FROM tContact WHERE contact_id=?"), {currentId}).toString());
}

} // namespace

// Every write reaches the contact window and the picker in place; the contact stood on (200150)
// stays current in both, and is itself renamed, moved in the order and finally deleted.
TEST_F(ContactFollow, AContactWrittenElsewhereReachesTheListInPlace) {
    frmContact window;
    window.setAppEvents(&events);
    openOn(window, &window, kFirstOfMany + 150);
    frmContactSelect picker;
    picker.setAppEvents(&events);
    picker.Init(true);
    openOn(picker, &picker, kFirstOfMany + 150);
    if (HasFatalFailure()) return;

    const struct {
        const char* what;
        const char* sql;
        QVariantList params;
        bool currentStays;
    } writes[] = {
        {"another contact renamed",
         "UPDATE tContact SET contact_name='友010改' WHERE contact_id=?",
         {kFirstOfMany + 10},
         true},
        {"a contact renamed into another place of the order",
         "UPDATE tContact SET contact_name='友999' WHERE "
         "contact_id=?",
         {kFirstOfMany + 20},
         true},
        {"the current contact renamed",
         "UPDATE tContact SET contact_name='友150新' WHERE contact_id=?",
         {kFirstOfMany + 150},
         true},
        {"the current contact renamed to the end of the order",
         "UPDATE tContact SET contact_name='友9999' WHERE contact_id=?",
         {kFirstOfMany + 150},
         true},
        {"a contact moved to another class",
         "UPDATE tContact SET contact_class_code=4 WHERE contact_id=?",
         {kFirstOfMany + 30},
         true},
        {"a contact moved into the class",
         "UPDATE tContact SET contact_class_code=3 WHERE contact_id=?",
         {100005},
         true},
        {"a contact deleted", "DELETE FROM tContact WHERE contact_id=?", {kFirstOfMany + 40}, true},
        {"a contact made",
         "INSERT INTO tContact (contact_id,contact_class_code,contact_name) VALUES (?,3,'友0755')",
         {300000},
         true},
        {"a contact made in another class",
         "INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
         "VALUES (?,4,'友外')",
         {300001},
         true},
        {"the class renamed", "UPDATE tContactClass SET class_name='远方邮友' WHERE class_code=?", {3}, true},
        {"the current contact deleted", "DELETE FROM tContact WHERE contact_id=?", {kFirstOfMany + 150}, false},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        const Place inWindow = placeOf(window), inPicker = placeOf(picker);
        gConn().execute(QString::fromUtf8(w.sql), w.params);
        {
            SCOPED_TRACE("contact window");
            expectFollowed(window, inWindow, w.currentStays);
        }
        {
            SCOPED_TRACE("picker");
            expectFollowed(picker, inPicker, w.currentStays);
        }
    }
}

// A notice that names no rows (the file rewritten as a whole) reads the list anew, and it still
// stands on its contact at the same scroll.
TEST_F(ContactFollow, AWholeRewriteReadsTheListAgainInPlace) {
    frmContact window;
    window.setAppEvents(&events);
    openOn(window, &window, kFirstOfMany + 150);
    if (HasFatalFailure()) return;
    const Place before = placeOf(window);
    gConn().execute(QStringLiteral("UPDATE tContact SET contact_name='友001改' WHERE contact_id=?"),
                    {kFirstOfMany + 1});
    events.everythingChanged();
    // Read anew at a turn of its own and in its slices, the pane on its contact meanwhile.
    EXPECT_TRUE(until([] { return !ListGrid::anyToReadAnew(); }));
    EXPECT_EQ(window.mixItem->IDCurr, before.current);
    EXPECT_TRUE(until([&] { return !window.mixList->tdgList->isLoading(); }, kLongWorkDeadlineMs));
    const auto rows = window.mixList->rows();
    EXPECT_EQ(window.mixItem->IDCurr, before.current);
    EXPECT_EQ(window.mixList->tdgList->verticalScrollBar()->value(), before.scrolled);
    const SqlText q = window.mixNav->QuerySql();
    EXPECT_EQ(idsOf(*rows), idsOf(gConn().query(q.text, q.params)));
    EXPECT_EQ(rows->text(int(idsOf(*rows).indexOf(kFirstOfMany + 1)), rows->fieldIndex(QStringLiteral("contact_name"))),
              QStringLiteral("友001改"));
}

// A notice that touches every row leaves the lists as they are in its own turn; each list is then
// read anew at a turn of its own, so that two windows never read their first rows in one turn.
TEST_F(ContactFollow, ANoticeThatTouchesEveryRowReadsEachListAnewAtATurnOfItsOwn) {
    frmContact first, second;
    frmContact* windows[2] = {&first, &second};
    quint64 before[2] = {};
    for (int i = 0; i < 2; ++i) {
        windows[i]->setAppEvents(&events);
        openOn(*windows[i], windows[i], kFirstOfMany + 150);
        if (HasFatalFailure()) return;
        before[i] = windows[i]->mixList->rows()->fillStamp();
    }
    settleTurns(); // what the lists' reads left due, before the notice
    gConn().execute(QStringLiteral("UPDATE tContact SET contact_name='友002改' WHERE contact_id=?"),
                    {kFirstOfMany + 2});
    events.everythingChanged();
    auto readAnew = [&] {
        int n = 0;
        for (int i = 0; i < 2; ++i)
            if (windows[i]->mixList->rows()->fillStamp() != before[i]) ++n;
        return n;
    };
    expectListsReadAnewOneATurn(readAnew, 2);
    for (frmContact* w : windows) {
        EXPECT_TRUE(until([w] { return !w->mixList->tdgList->isLoading(); }, kLongWorkDeadlineMs));
        const auto rows = w->mixList->rows();
        const SqlText q = w->mixNav->QuerySql();
        EXPECT_EQ(idsOf(*rows), idsOf(gConn().query(q.text, q.params)));
        EXPECT_EQ(
            rows->text(int(idsOf(*rows).indexOf(kFirstOfMany + 2)), rows->fieldIndex(QStringLiteral("contact_name"))),
            QStringLiteral("友002改"));
        EXPECT_EQ(w->mixItem->IDCurr, kFirstOfMany + 150);
    }
}
