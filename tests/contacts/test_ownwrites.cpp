// A stamp or a contact saved, made or deleted in its own window (the item dialog's 保存, the tool
// 删除) reaches that window's list as a write made elsewhere does: the list's rows are never read
// again whole (the same recordset, never filled anew), it holds what its query answers on the file,
// keeps its scroll, and stands on the record the user worked on: the one saved, the one made, or
// after a delete its first row. The windows follow the engine's notices as in the program.
#include "tests/listturns.h"
#include "tests/stamps/stampcatalogue.h"
#include "tests/until.h"

#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/modcommon.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "contacts/contactitemtab.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactitem.h"
#include "stamps/core/holdingstotals.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using modCommonDB::gConn;

namespace {

constexpr int kMany = 300; // enough for each list to scroll
constexpr qint64 kFirstOfMany = 200000;
constexpr qint64 kStoodOn = kFirstOfMany + 150;

class StampListFollow : public stampTest::Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        gAppInfo().ContactOrderByField = QStringLiteral("contact_name");
        gAppInfo().ContactOrderBySort = 0;
        {
            // Stamps M000..M299 in class 17, listed by code, one of each held (worth 1 each in set 4);
            // contacts 友000..友299 in class 3, by name.
            db::Transaction t(gConn());
            for (int i = 0; i < kMany; ++i) {
                const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
                gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                                               "unit_code,type_code,value_money_code,count_new) VALUES "
                                               "(?,17,?,?,1,10,1,1)"),
                                {kFirstOfMany + i, QStringLiteral("M") + n, QStringLiteral("邮票") + n});
                gConn().execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,1,1)"), {kFirstOfMany + i});
                gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                               "VALUES (?,3,?)"),
                                {kFirstOfMany + i, QStringLiteral("友") + n});
            }
            t.commit();
        }
        // As the main window has it: every commit reaches the windows from the engine.
        gConn().setChangeListener([this](const TableChanges& c) { events.tablesWritten(c); });
    }
    void TearDown() override {
        gConn().setChangeListener(nullptr);
        Catalogue::TearDown();
    }

    AppEvents events;
    ScriptedMessages boxes;
};

// What a window's list and item pane show, for either window.
struct Panes {
    QWidget* window = nullptr;
    ListGrid* grid = nullptr;
    std::function<std::shared_ptr<db::Recordset>()> rows;
    std::function<SqlText()> query;
    std::function<RecordId()> shown; // the item pane's record
    std::function<QString()> shownName;
    std::function<void(const QString& key)> tool;
    QString idField, nameField, table;
    std::function<QString()> caption, captionOfFile; // the list's caption, and as the file has it
};

int rowOf(const db::Recordset& rows, const QString& field, qint64 id) {
    const int col = rows.fieldIndex(field);
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.value(r, col).toLongLong() == id) return r;
    return -1;
}

QList<qint64> idsOf(const db::Recordset& rows, const QString& field) {
    QList<qint64> ids;
    const int col = rows.fieldIndex(field);
    for (int r = 0; r < rows.rowCount(); ++r)
        ids << rows.value(r, col).toLongLong();
    return ids;
}

// The window on class key with every row read, standing on the record kStoodOn at the top of the
// screen, the list scrolled well down.
void standInTheMiddle(Panes& p, QTreeWidget* tree, const char* key) {
    p.window->resize(1000, 700);
    p.window->show();
    tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(key)));
    p.grid->loadAll(); // as when the user has scrolled to the end
    const int row = rowOf(*p.rows(), p.idField, kStoodOn);
    ASSERT_GE(row, 0);
    p.grid->setCurrentRow(row);
    // At the top of the screen once the window has laid its panes out, the rows after it below.
    settleTurns(); // the layout the show asked for
    p.grid->verticalScrollBar()->setValue(p.grid->verticalScrollBar()->value() +
                                          p.grid->rowViewportPosition(row) / p.grid->rowHeight(row));
    settleTurns(); // what the scroll posts
    ASSERT_GE(p.grid->rowViewportPosition(row), 0);
    ASSERT_LT(p.grid->rowViewportPosition(row + 2) + p.grid->rowHeight(row + 2), p.grid->viewport()->height());
    ASSERT_GT(p.grid->verticalScrollBar()->value(), 0) << "the list should scroll";
    ASSERT_EQ(p.shown(), kStoodOn);
}

// The item dialog the tool opens, filled by fill and saved with 保存.
void saveInDialog(Panes& p, const char* tool, const std::function<void(QWidget*)>& fill) {
    bool saved = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ItemDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(dialog);
        saved = dialog->ItemSave();
        if (dialog->isVisible()) dialog->close();
    });
    p.tool(QString::fromLatin1(tool));
    ASSERT_TRUE(saved);
}

} // namespace

TEST_F(StampListFollow, AnOwnSaveNewAndDeleteLeaveTheListUnreadWhole) {
    frmStamp stamps;
    stamps.setAppEvents(&events);
    frmContact contacts;
    contacts.setAppEvents(&events);
    Panes stampPanes{&stamps,
                     stamps.mixList->tdgList,
                     [&] { return stamps.mixList->rows(); },
                     [&] { return stamps.mixNav->QuerySql(); },
                     [&] { return stamps.mixItem->IDCurr; },
                     [&] { return stamps.mixItem->StampName(); },
                     [&](const QString& key) { stamps.abMain_ToolClick(key); },
                     QStringLiteral("stamp_id"),
                     QStringLiteral("stamp_name"),
                     QStringLiteral("tStamp"),
                     [&] { return stamps.mixList->tabMain->tabText(0); },
                     [&] {
                         const SqlText sum = stamps.mixNav->QuerySqlSum();
                         const stampHoldings::Totals totals =
                             stampHoldings::fromStatRow(gConn().query(sum.text, sum.params));
                         return QStringLiteral("查询结果(记录数:%1 收藏市值:%2)")
                             .arg(stamps.mixList->rows()->rowCount())
                             .arg(modCommon::formatMoney(totals.marketValue));
                     }};
    Panes contactPanes{&contacts,
                       contacts.mixList->tdgList,
                       [&] { return contacts.mixList->rows(); },
                       [&] { return contacts.mixNav->QuerySql(); },
                       [&] { return contacts.mixItem->IDCurr; },
                       [&] { return contacts.mixItem->ContactName(); },
                       [&](const QString& key) { contacts.abMain_ToolClick(key); },
                       QStringLiteral("contact_id"),
                       QStringLiteral("contact_name"),
                       QStringLiteral("tContact"),
                       [&] { return contacts.mixList->tabMain->tabText(0); },
                       [&] {
                           const SqlText q = contacts.mixNav->QuerySql();
                           return QStringLiteral("查询结果(%1)").arg(gConn().query(q.text, q.params).rowCount());
                       }};
    const auto typeInto = [](QWidget* dialog, const char* box, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->setText(text);
    };

    enum class Write { Save, New, Delete };
    const struct {
        const char* what;
        Panes* panes;
        QTreeWidget* tree;
        const char* node;
        Write write;
        std::function<void(QWidget*)> fill; // the dialog's boxes
        QString name;                       // the name the list and the pane then show
    } cases[] = {
        {"a stamp renamed", &stampPanes, stamps.mixNav->treClass, "G_17", Write::Save,
         [&](QWidget* d) { typeInto(d, "txtStampName", QStringLiteral("邮票150改")); }, QStringLiteral("邮票150改")},
        // Coded to come right after the stamp stood on, so it lands on the screen.
        {"a stamp made", &stampPanes, stamps.mixNav->treClass, "G_17", Write::New,
         [&](QWidget* d) {
             typeInto(d, "txtStampCode", QStringLiteral("M150A"));
             typeInto(d, "txtStampName", QStringLiteral("新邮票"));
         },
         QStringLiteral("新邮票")},
        {"a stamp deleted", &stampPanes, stamps.mixNav->treClass, "G_17", Write::Delete, {}, QString()},
        {"a contact renamed", &contactPanes, contacts.mixNav->treClass, "G_3", Write::Save,
         [&](QWidget* d) { typeInto(d, "txtContactName", QStringLiteral("友150x")); }, QStringLiteral("友150x")},
        {"a contact made", &contactPanes, contacts.mixNav->treClass, "G_3", Write::New,
         [&](QWidget* d) { typeInto(d, "txtContactName", QStringLiteral("友150y")); }, QStringLiteral("友150y")},
        {"a contact deleted", &contactPanes, contacts.mixNav->treClass, "G_3", Write::Delete, {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Panes& p = *c.panes;
        standInTheMiddle(p, c.tree, c.node);
        if (HasFatalFailure()) return;
        const std::shared_ptr<db::Recordset> before = p.rows();
        const quint64 filled = before->fillStamp();
        const int scrolled = p.grid->verticalScrollBar()->value();
        const int row = p.grid->currentRow();

        switch (c.write) {
        case Write::Save:
            saveInDialog(p, "miItemModify", c.fill);
            break;
        case Write::New:
            saveInDialog(p, "miItemNew", c.fill);
            break;
        case Write::Delete:
            boxes.answer(Msg::Answer::Ok);
            p.tool(QStringLiteral("miItemDelete"));
            ASSERT_EQ(
                gConn()
                    .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2=?").arg(p.table, p.idField), {kStoodOn})
                    .toLongLong(),
                0)
                << boxes.lastText().toStdString();
            break;
        }
        if (HasFatalFailure()) return;
        EXPECT_TRUE(until([&] {
            const SqlText q = p.query();
            return idsOf(*p.rows(), p.idField) == idsOf(gConn().query(q.text, q.params), p.idField);
        })) << "the list follows the write";
        settleTurns(); // a whole read, were one due, would show in the fill stamp

        // Not read again whole: the same rows, never filled anew.
        const std::shared_ptr<db::Recordset> shown = p.rows();
        EXPECT_EQ(shown.get(), before.get());
        EXPECT_EQ(shown->fillStamp(), filled) << "the whole list was read again";
        // The rows are those the list's query answers on the file.
        const SqlText q = p.query();
        EXPECT_EQ(idsOf(*shown, p.idField), idsOf(gConn().query(q.text, q.params), p.idField));
        // Its count (and the stamps' market value) as the file has them.
        EXPECT_EQ(p.caption().toStdString(), p.captionOfFile().toStdString());
        // The place kept: the same scroll, the record worked on current and on the screen; after a
        // delete the list's first row.
        EXPECT_EQ(p.grid->verticalScrollBar()->value(), c.write == Write::Delete ? 0 : scrolled);
        const int now = p.grid->currentRow();
        ASSERT_GE(now, 0);
        const qint64 current = shown->value(now, shown->fieldIndex(p.idField)).toLongLong();
        if (c.write == Write::Save) {
            EXPECT_EQ(current, kStoodOn);
            EXPECT_EQ(now, row);
        } else if (c.write == Write::New) {
            EXPECT_NE(current, kStoodOn);
            EXPECT_EQ(now, row + 1) << "the new record, next after the one stood on";
        } else {
            EXPECT_EQ(current, shown->value(0, shown->fieldIndex(p.idField)).toLongLong());
            EXPECT_EQ(now, 0) << "after a delete the list stands on its first row";
        }
        const int top = p.grid->rowViewportPosition(now);
        EXPECT_TRUE(top >= 0 && top + p.grid->rowHeight(now) <= p.grid->viewport()->height())
            << "the current row is on the screen: " << top << " of " << p.grid->viewport()->height();
        // What the user reads: the list's row and the pane show the record as the file holds it.
        const QString fileName =
            gConn()
                .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=?").arg(p.nameField, p.table, p.idField), {current})
                .toString();
        if (!c.name.isEmpty()) {
            EXPECT_EQ(fileName, c.name);
        }
        EXPECT_EQ(shown->text(now, shown->fieldIndex(p.nameField)), fileName);
        EXPECT_EQ(p.shown(), current);
        EXPECT_EQ(p.shownName(), fileName);
    }
}

// The first record made in a class that listed none enables the item tools, and deleting the last
// one disables them again, as a whole read of the list would: the tools follow what is listed.
TEST_F(StampListFollow, TheItemToolsFollowAnEmptyListFilledAndEmptiedByItsOwnWindow) {
    gConn().execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_class_code=17"));
    gConn().execute(QStringLiteral("DELETE FROM tContact WHERE contact_class_code=3"));
    frmStamp stamps;
    stamps.setAppEvents(&events);
    frmContact contacts;
    contacts.setAppEvents(&events);
    const auto typeInto = [](QWidget* dialog, const char* box, const QString& text) {
        auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(edit, nullptr) << box;
        edit->setText(text);
    };
    struct Window {
        const char* what;
        QWidget* window;
        QTreeWidget* tree;
        const char* node;
        ActionBar* bar;
        std::function<void(const QString&)> tool;
        std::function<int()> listed;
        std::function<void(QWidget*)> fill;
    };
    const Window windows[] = {
        {"stamps", &stamps, stamps.mixNav->treClass, "G_17", stamps.abMain(),
         [&](const QString& key) { stamps.abMain_ToolClick(key); }, [&] { return stamps.mixList->rows()->rowCount(); },
         [&](QWidget* d) {
             typeInto(d, "txtStampCode", QStringLiteral("N1"));
             typeInto(d, "txtStampName", QStringLiteral("头一枚"));
         }},
        {"contacts", &contacts, contacts.mixNav->treClass, "G_3", contacts.abMain(),
         [&](const QString& key) { contacts.abMain_ToolClick(key); },
         [&] { return contacts.mixList->rows()->rowCount(); },
         [&](QWidget* d) { typeInto(d, "txtContactName", QStringLiteral("头一位")); }},
    };
    const QStringList itemTools{QStringLiteral("miItemNewCopy"), QStringLiteral("miItemModify"),
                                QStringLiteral("miItemDelete")};
    for (const Window& w : windows) {
        SCOPED_TRACE(w.what);
        w.window->resize(1000, 700);
        w.window->show();
        w.tree->setCurrentItem(navTree::find(w.tree, QString::fromLatin1(w.node)));
        settleTurns(); // what the choice posts, before the tools are looked at
        ASSERT_EQ(w.listed(), 0);
        for (const QString& key : itemTools)
            EXPECT_FALSE(w.bar->toolEnabled(key)) << key.toStdString();

        Panes p;
        p.tool = w.tool;
        saveInDialog(p, "miItemNew", w.fill);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(until([&] { return w.listed() == 1; }));
        for (const QString& key : itemTools)
            EXPECT_TRUE(w.bar->toolEnabled(key)) << key.toStdString() << " after the first record was made";

        boxes.answer(Msg::Answer::Ok);
        w.tool(QStringLiteral("miItemDelete"));
        EXPECT_TRUE(until([&] { return w.listed() == 0; })) << boxes.lastText().toStdString();
        for (const QString& key : itemTools)
            EXPECT_FALSE(w.bar->toolEnabled(key)) << key.toStdString() << " after the last record was deleted";
    }
}

namespace {

constexpr int kLong = 6000; // a list that is still reading after its first screen
constexpr qint64 kFirstOfLong = 300000;

// Stamps N0000..N5999 in class 17 after M000..M299, one of each held.
void addLongList() {
    db::Transaction t(gConn());
    for (int i = 0; i < kLong; ++i) {
        gConn().execute(
            QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                           "unit_code,type_code,value_money_code,count_new) VALUES (?,17,?,?,1,10,1,1)"),
            {kFirstOfLong + i, QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("长%1").arg(i)});
        gConn().execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,1,1)"), {kFirstOfLong + i});
    }
    t.commit();
}

// The stamps as the list's query answers on the file.
QList<qint64> stampsOfFile(frmStamp& w) {
    const SqlText q = w.mixNav->QuerySql();
    return idsOf(gConn().query(q.text, q.params), QStringLiteral("stamp_id"));
}

// The caption the file gives the list of class 17.
QString captionOfFile(frmStamp& w) {
    const SqlText sum = w.mixNav->QuerySqlSum();
    const stampHoldings::Totals totals = stampHoldings::fromStatRow(gConn().query(sum.text, sum.params));
    return QStringLiteral("查询结果(记录数:%1 收藏市值:%2)")
        .arg(stampsOfFile(w).size())
        .arg(modCommon::formatMoney(totals.marketValue));
}

// Lets the grid read on in its slices until its last row; false when it does not come.
bool readToTheEnd(ListGrid* grid) {
    return until([grid] { return !grid->isLoading(); }, kLongWorkDeadlineMs);
}

} // namespace

// Writes followed while the list is still reading (its own dialog's save, a stamp still to come
// renamed to come first, one still to come deleted, one read renamed to the far end) apply to the
// rows read so far and leave the rest to the list's slices: the list is never read whole in one
// call, and once its last slice is in it holds exactly what its query answers on the file, once each.
TEST_F(StampListFollow, AWriteWhileTheListReadsLeavesTheRestToItsSlices) {
    addLongList();
    frmStamp stamps;
    stamps.setAppEvents(&events);
    stamps.resize(1000, 700);
    stamps.show();
    ListGrid* grid = stamps.mixList->tdgList;
    stamps.mixNav->treClass->setCurrentItem(navTree::find(stamps.mixNav->treClass, QStringLiteral("G_17")));
    ASSERT_TRUE(grid->isLoading());
    const std::shared_ptr<db::Recordset> rows = stamps.mixList->rows();
    const quint64 filled = rows->fillStamp();
    ASSERT_EQ(stamps.mixItem->IDCurr, kFirstOfMany);

    const auto stillReading = [&](const char* after) {
        EXPECT_TRUE(grid->isLoading()) << "the rest of the list was read in one call after " << after;
        EXPECT_LT(rows->rowCount(), kMany + kLong) << after;
    };
    // The stamp stood on, coded to go among the rows still to come.
    Panes own;
    own.tool = [&](const QString& key) { stamps.abMain_ToolClick(key); };
    saveInDialog(own, "miItemModify", [](QWidget* d) {
        auto* code = d->findChild<QLineEdit*>(QStringLiteral("txtStampCode"));
        ASSERT_NE(code, nullptr);
        code->setText(QStringLiteral("N4999A"));
    });
    if (HasFatalFailure()) return;
    stillReading("its own dialog's save");
    gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_code='A001' WHERE stamp_id=?"), {kFirstOfLong + 4000});
    stillReading("a stamp still to come renamed to come first");
    {
        db::Transaction t(gConn());
        gConn().execute(QStringLiteral("DELETE FROM tStampQuotation WHERE stamp_id=?"), {kFirstOfLong + 3000});
        gConn().execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=?"), {kFirstOfLong + 3000});
        t.commit();
    }
    stillReading("a stamp still to come deleted");
    gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_code='Z1' WHERE stamp_id=?"), {kFirstOfMany + 10});
    stillReading("a stamp read renamed to the far end");

    ASSERT_TRUE(readToTheEnd(grid));
    EXPECT_EQ(stamps.mixList->rows().get(), rows.get());
    EXPECT_EQ(rows->fillStamp(), filled) << "the whole list was read again";
    EXPECT_EQ(idsOf(*rows, QStringLiteral("stamp_id")), stampsOfFile(stamps));
    EXPECT_EQ(stamps.mixList->tabMain->tabText(0).toStdString(), captionOfFile(stamps).toStdString());
    // The stamp saved is current where its code put it, and the pane shows it.
    const int now = grid->currentRow();
    ASSERT_GE(now, 0);
    EXPECT_EQ(rows->value(now, rows->fieldIndex(QStringLiteral("stamp_id"))).toLongLong(), kFirstOfMany);
    EXPECT_EQ(stamps.mixItem->IDCurr, kFirstOfMany);
}

// A notice that touches every row (the current set made current again) reads the list anew in
// its slices, never whole in one call; it stands on the same stamp at the same scroll once that
// row is read again, the pane showing that stamp throughout.
TEST_F(StampListFollow, ANoticeThatTouchesEveryRowReadsInSlicesAndKeepsTheRow) {
    addLongList();
    frmStamp stamps;
    stamps.setAppEvents(&events);
    stamps.resize(1000, 700);
    stamps.show();
    ListGrid* grid = stamps.mixList->tdgList;
    stamps.mixNav->treClass->setCurrentItem(navTree::find(stamps.mixNav->treClass, QStringLiteral("G_17")));
    grid->loadAll(); // as when the user has scrolled to the end
    const qint64 stoodOn = kFirstOfLong + 5000;
    const int row = rowOf(*stamps.mixList->rows(), QStringLiteral("stamp_id"), stoodOn);
    ASSERT_GE(row, 0);
    grid->setCurrentRow(row);
    settleTurns(); // the layout the show asked for
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() +
                                        grid->rowViewportPosition(row) / grid->rowHeight(row));
    settleTurns(); // what the scroll posts
    const int scrolled = grid->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 1000);
    ASSERT_EQ(stamps.mixItem->IDCurr, stoodOn);

    gConn().execute(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=7 WHERE stamp_id=?"), {stoodOn});
    events.currentSetChanged();
    // The list is read anew at a turn of its own.
    EXPECT_TRUE(until([] { return !ListGrid::anyToReadAnew(); }));
    EXPECT_TRUE(grid->isLoading()) << "the list was read whole in one call";
    EXPECT_LT(stamps.mixList->rows()->rowCount(), kMany + kLong);
    EXPECT_EQ(stamps.mixItem->IDCurr, stoodOn) << "the pane left the stamp before its row was read";
    // The pane is looked at after every turn while the row stood on is still awaited.
    until(
        [&] {
            if (grid->stillToStandOnKey()) {
                EXPECT_EQ(stamps.mixItem->IDCurr, stoodOn);
            }
            return !grid->isLoading();
        },
        kLongWorkDeadlineMs);
    ASSERT_FALSE(grid->isLoading());
    const std::shared_ptr<db::Recordset> rows = stamps.mixList->rows();
    EXPECT_EQ(idsOf(*rows, QStringLiteral("stamp_id")), stampsOfFile(stamps));
    const int now = grid->currentRow();
    ASSERT_GE(now, 0);
    EXPECT_EQ(rows->value(now, rows->fieldIndex(QStringLiteral("stamp_id"))).toLongLong(), stoodOn);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(stamps.mixItem->IDCurr, stoodOn);
    EXPECT_EQ(rows->value(now, rows->fieldIndex(QStringLiteral("price_market_new"))).toDouble(), 7.0);
    EXPECT_EQ(stamps.mixList->tabMain->tabText(0).toStdString(), captionOfFile(stamps).toStdString());
}

// A notice that touches every row of two open lists reads neither anew in its own turn, and each
// at a turn of its own after it: two windows' first rows in one turn kept the window's thread
// twice as long.
TEST_F(StampListFollow, ANoticeThatTouchesEveryRowReadsEachListAnewAtATurnOfItsOwn) {
    addLongList();
    frmStamp first, second;
    frmStamp* windows[2] = {&first, &second};
    std::shared_ptr<db::Recordset> before[2];
    for (int i = 0; i < 2; ++i) {
        windows[i]->setAppEvents(&events);
        windows[i]->resize(1000, 700);
        windows[i]->show();
        windows[i]->mixNav->treClass->setCurrentItem(
            navTree::find(windows[i]->mixNav->treClass, QStringLiteral("G_17")));
        windows[i]->mixList->tdgList->loadAll();
        before[i] = windows[i]->mixList->rows();
    }
    settleTurns(); // what the lists' reads left due, before the notice
    events.currentSetChanged();
    auto readAnew = [&] {
        int n = 0;
        for (int i = 0; i < 2; ++i)
            if (windows[i]->mixList->rows() != before[i]) ++n;
        return n;
    };
    expectListsReadAnewOneATurn(readAnew, 2);
    for (frmStamp* w : windows) {
        ASSERT_TRUE(readToTheEnd(w->mixList->tdgList));
        EXPECT_EQ(idsOf(*w->mixList->rows(), QStringLiteral("stamp_id")), stampsOfFile(*w));
    }
}

// A stamp saved in its own dialog into a class the list does not show leaves the list, which then
// stands on its first row with that row's stamp in the pane, as after a delete: read whole, and
// while it still reads (the stamp among the rows read).
TEST_F(StampListFollow, AStampSavedIntoAnotherClassLeavesTheListOnItsFirstRow) {
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "read whole" : "still reading");
        if (!whole) addLongList();
        frmStamp stamps;
        stamps.setAppEvents(&events);
        stamps.resize(1000, 700);
        stamps.show();
        ListGrid* grid = stamps.mixList->tdgList;
        stamps.mixNav->treClass->setCurrentItem(navTree::find(stamps.mixNav->treClass, QStringLiteral("G_17")));
        if (whole) grid->loadAll();
        ASSERT_EQ(grid->isLoading(), !whole);
        const qint64 saved = kFirstOfMany + (whole ? 20 : 30);
        const int row = rowOf(*stamps.mixList->rows(), QStringLiteral("stamp_id"), saved);
        ASSERT_GE(row, 0);
        grid->setCurrentRow(row);
        ASSERT_TRUE(until([&] { return stamps.mixItem->IDCurr == saved; })) << "the pane shows the row stood on";
        Panes own;
        own.tool = [&](const QString& key) { stamps.abMain_ToolClick(key); };
        saveInDialog(own, "miItemModify", [](QWidget* d) {
            auto* dialog = qobject_cast<frmStampItem*>(d);
            ASSERT_NE(dialog, nullptr);
            dialog->mixItem->setClassCode(QStringLiteral("18"), false); // as picked by the user
        });
        if (HasFatalFailure()) return;
        // The stamp leaves the class listed, and the pane with it.
        EXPECT_TRUE(until([&] { return stamps.mixItem->IDCurr != saved; }));
        ASSERT_EQ(
            gConn().scalar(QStringLiteral("SELECT stamp_class_code FROM tStamp WHERE stamp_id=?"), {saved}).toInt(),
            18);
        if (!whole) {
            ASSERT_TRUE(readToTheEnd(grid));
        }
        const std::shared_ptr<db::Recordset> rows = stamps.mixList->rows();
        EXPECT_EQ(idsOf(*rows, QStringLiteral("stamp_id")), stampsOfFile(stamps));
        EXPECT_EQ(grid->currentRow(), 0) << "the list stands on its first row";
        EXPECT_EQ(stamps.mixItem->IDCurr, rows->value(0, rows->fieldIndex(QStringLiteral("stamp_id"))).toLongLong());
    }
}

// A unit, type or currency added in its reference list is named by no stamp: the stamp list is
// neither read anew nor told of a row; one renamed reaches the rows of the stamps naming it in place.
TEST_F(StampListFollow, AReferenceRowAddedLeavesTheStampListUnreadAndOneRenamedFollowsItsStamps) {
    frmStamp stamps;
    stamps.setAppEvents(&events);
    stamps.resize(1000, 700);
    stamps.show();
    stamps.mixNav->treClass->setCurrentItem(navTree::find(stamps.mixNav->treClass, QStringLiteral("G_17")));
    stamps.mixList->tdgList->loadAll();
    const auto rows = stamps.mixList->rows();
    ASSERT_TRUE(rows);
    const quint64 fill = rows->fillStamp();
    const auto unreadWhole = [&] {
        settleTurns(); // a read anew, were one asked, would be due by now
        EXPECT_TRUE(until([] { return !ListGrid::anyToReadAnew(); }));
        EXPECT_EQ(stamps.mixList->rows().get(), rows.get());
        EXPECT_EQ(rows->fillStamp(), fill) << "the stamp list was read anew";
        const SqlText q = stamps.mixNav->QuerySql();
        const db::Recordset file = gConn().query(q.text, q.params);
        ASSERT_EQ(idsOf(*rows, QStringLiteral("stamp_id")), idsOf(file, QStringLiteral("stamp_id")));
        for (int c = 0; c < file.columnCount(); ++c) {
            const int mine = rows->fieldIndex(file.columnName(c));
            ASSERT_GE(mine, 0);
            for (int r = 0; r < file.rowCount(); ++r)
                ASSERT_EQ(rows->text(r, mine), file.text(r, c)) << file.columnName(c).toStdString() << " row " << r;
        }
    };
    for (const char* table : {"tUnitClass", "tTypeClass", "tMoneyClass"}) {
        SCOPED_TRACE(table);
        gConn().execute(
            QStringLiteral("INSERT INTO %1 (class_code,class_name) VALUES (900,'新增')").arg(QLatin1String(table)));
        unreadWhole();
        if (HasFatalFailure()) return;
    }
    // One stamp moved onto the new unit, type and currency, which are then renamed.
    gConn().execute(QStringLiteral("UPDATE tStamp SET unit_code=900,type_code=900,value_money_code=900 WHERE "
                                   "stamp_id=?"),
                    {kStoodOn});
    unreadWhole();
    for (const char* table : {"tUnitClass", "tTypeClass", "tMoneyClass"}) {
        SCOPED_TRACE(table);
        gConn().execute(
            QStringLiteral("UPDATE %1 SET class_name='改名' WHERE class_code=900").arg(QLatin1String(table)));
        unreadWhole();
        if (HasFatalFailure()) return;
    }
}
