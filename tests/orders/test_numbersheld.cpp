// What the order window holds by number stays that row: the stamp chosen in the input band, deleted
// and another made in its place (in the window's own picker, or by another copy of the program), is
// never taken for the new one.
#include "app/core/appevents.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/ids.h"
#include "app/ui/listgrid.h"
#include "classes/core/modclass.h"
#include "classes/navtrees.h"
#include "orders/frmorderitem.h"
#include "stamps/core/modquotation.h"
#include "stamps/frmstampselect.h"
#include "stamps/stamplisttab.h"
#include "stamps/stampnavigator.h"
#include "tests/orders/orderbook.h"
#include "tests/orders/orderkeys.h"
#include "tests/until.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace orderTest;
using namespace orderKeys;

namespace {

// A stamp made as a save makes one (its number from the allocator, a price row in every set), on
// the connection given; its id.
qint64 makeStamp(db::Connection& c, const QString& code, const QString& name) {
    db::Transaction tx(c);
    const qint32 id = modStamp::getNewId(c, QStringLiteral("tStamp"), QStringLiteral("stamp_id"));
    EXPECT_GT(id, 0);
    c.execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, unit_code, "
                             "type_code, value_money_code) SELECT ?, stamp_class_code, ?, ?, unit_code, type_code, "
                             "value_money_code FROM tStamp WHERE stamp_id = 100001"),
              {id, code, name});
    c.execute(QStringLiteral("INSERT INTO tStampQuotation (stamp_id, quotation_id) "
                             "SELECT ?, quotation_id FROM tStampQuotation WHERE stamp_id = 100001"),
              {id});
    tx.commit();
    return id;
}

// Deletes the stamp as the picker's 删除 does, standing on it in the picker's list.
bool deleteInPicker(frmStampSelect* p, qint64 stampId) {
    p->mixNav->setCurrTab(0);
    p->mixNav->treClass->setCurrentItem(navTree::find(p->mixNav->treClass, QStringLiteral("A_all")));
    ListGrid* grid = p->mixList->tdgList;
    grid->loadAll();
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->cellValue(r, QStringLiteral("stamp_id")).toLongLong() == stampId) grid->setCurrentRow(r);
    if (p->mixItem->IDCurr != stampId) return false;
    p->abMain_ToolClick(QStringLiteral("miItemDelete"));
    return !modCommonDB::gConn().scalar(QStringLiteral("SELECT 1 FROM tStamp WHERE stamp_id=?"), {stampId}).isValid();
}

} // namespace

// A suite of its own: the failed-read tests of this binary have a fixture of their own.
class ActedRecordNumbers : public OrderBook {
protected:
    void SetUp() override {
        OrderBook::SetUp();
        conn().setChangeListener([this](const TableChanges& c) { events.tablesWritten(c); });
        // The picker's lists, as after a login.
        modXArrayDB::loadColumnSettings();
        modClass::loadClassArrays(conn());
        modQuotation::getCurrQuotation(conn());
    }
    void TearDown() override {
        w.reset();
        conn().setChangeListener(nullptr);
        OrderBook::TearDown();
    }
    bool said(const QString& text) const {
        for (const ShownBox& b : boxes.shown)
            if (b.text == text) return true;
        return false;
    }

    AppEvents events;
    ScriptedMessages boxes;
    std::unique_ptr<frmOrderItem> w;
};

TEST_F(ActedRecordNumbers, ANumberFreedAndGivenAgainIsNeverTakenForTheRowChosen) {
    const struct Case {
        const char* name;
        bool inOwnPicker; // else another copy of the program deletes and makes
        bool bandEmptied; // the band lets the stamp go at once and says so
    } cases[] = {
        {"deleted and made in the window's own picker", true, true},
        {"deleted and made by another copy of the program", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        boxes.answers.clear();
        const qint64 chosen = makeStamp(conn(), QStringLiteral("SS1"), QStringLiteral("邮品S"));
        w = std::make_unique<frmOrderItem>();
        w->setAppEvents(&events);
        ASSERT_TRUE(w->Init(1010, ActionMode::New, QString()));
        w->show();
        readAllStamps(*w);
        type(w->txtWareName, QStringLiteral("SS1"));
        enter(w->txtWareName);
        ASSERT_EQ(w->txtWareCode->text(), QStringLiteral("SS1"));

        qint64 made = 0;
        if (c.inOwnPicker) {
            bool deleted = false;
            QTimer::singleShot(0, [&] {
                auto* p = qobject_cast<frmStampSelect*>(QApplication::activeModalWidget());
                ASSERT_NE(p, nullptr);
                boxes.answer(Msg::Answer::Ok);
                deleted = deleteInPicker(p, chosen);
                made = makeStamp(conn(), QStringLiteral("TT1"), QStringLiteral("邮品T"));
                p->reject();
            });
            w->cmdStamp->click();
            ASSERT_TRUE(deleted) << boxes.lastText().toStdString();
        } else {
            db::Connection other;
            other.open(conn().path(), db::currentFormatPassword());
            other.execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id = ?"), {chosen});
            made = makeStamp(other, QStringLiteral("TT1"), QStringLiteral("邮品T"));
        }
        EXPECT_NE(made, chosen);

        if (c.bandEmptied) {
            EXPECT_TRUE(until([&] { return said(QStringLiteral("邮品“邮品S”已被删除，请重新选择邮品!")); }))
                << boxes.lastText().toStdString();
            EXPECT_EQ(w->txtWareName->text(), QString());
            EXPECT_EQ(w->txtWareCode->text(), QString());
        }
        // 加入 with a count: no line for the stamp made since.
        type(w->txtPriceNew, QStringLiteral("1"));
        type(w->txtCountNew, QStringLiteral("1"));
        EXPECT_FALSE(w->WareAdd());
        EXPECT_TRUE(w->order().lines().isEmpty());
        boxes.answer(Msg::Answer::No);
        w->close();
        w.reset();
        conn().execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id >= 100001 AND stamp_code = 'TT1'"));
    }
}
