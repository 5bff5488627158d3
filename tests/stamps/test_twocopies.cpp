// Two copies of the program on one data file, in the quotation-set editor: the other copy, a second
// real connection to the same file, changes the set the editor shows; the editor's save then asks,
// opening on 否, 否 keeps what was typed and writes nothing, and 是 loads the stored date and remark,
// over which the next save writes.
#include "app/core/modcommon.h"
#include "app/db/datafilekeys.h"
#include "app/ui/listgrid.h"
#include "app/ui/memobox.h"
#include "stamps/core/quotationsets.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationitem.h"
#include "stamps/rptstampmylist.h"
#include "tests/stamps/stampcatalogue.h"

#include "tests/until.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace stampTest;
using modCommonDB::gConn;

namespace {

const QString kChanged = QStringLiteral("已被本程序的另一个副本修改");

class TwoCopies : public TwoCopiesCatalogue {
protected:
    // The set's date and remark as the file holds them.
    static QString stored(qint64 id) {
        const db::Recordset rs = gConn().query(
            QStringLiteral("SELECT quotation_date, ifnull(remark,'') FROM tQuotation WHERE quotation_id=?"), {id});
        return rs.rowCount() ? rs.text(0, 0) + QLatin1Char('|') + rs.text(0, 1) : QString();
    }
    ScriptedMessages boxes;
};

} // namespace

TEST_F(TwoCopies, ASetChangedByAnotherCopyAsksAndKeepsWhatWasTyped) {
    const qint64 id = 3;
    frmQuotation dlg;
    dlg.show();
    for (int r = 0; r < dlg.rowCount(); ++r)
        if (dlg.sets()[r].id == id) dlg.tdgList->setCurrentRow(r);
    ASSERT_NE(dlg.currentSet(), nullptr);
    ASSERT_EQ(dlg.currentSet()->id, id);
    frmQuotationItem editor(&dlg);
    editor.Init(&dlg, ActionMode::Modify);
    editor.show();
    const QString shownDate = editor.txtQuotationDate->text();
    editor.txtRemark->setText(QStringLiteral("我改的"));
    other.execute(QStringLiteral("UPDATE tQuotation SET remark='他改的' WHERE quotation_id=?"), {id});

    boxes.answer(Msg::Answer::No);
    EXPECT_FALSE(editor.ItemSave());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.lastText().contains(kChanged)) << boxes.lastText().toStdString();
    EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::YesNoDefaultNo);
    EXPECT_FALSE(boxes.shown.last().inTransaction);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.txtRemark->text(), QStringLiteral("我改的"));
    EXPECT_EQ(stored(id), shownDate + QStringLiteral("|他改的"));

    boxes.answer(Msg::Answer::Yes);
    EXPECT_FALSE(editor.ItemSave());
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(editor.txtQuotationDate->text(), shownDate);
    EXPECT_EQ(editor.txtRemark->text(), QStringLiteral("他改的"));
    EXPECT_EQ(stored(id), shownDate + QStringLiteral("|他改的"));

    // Typed again over what the editor now shows, it is written.
    editor.txtRemark->setText(QStringLiteral("我改的"));
    EXPECT_TRUE(editor.ItemSave());
    EXPECT_EQ(boxes.shown.size(), 2) << boxes.lastText().toStdString();
    EXPECT_EQ(stored(id), shownDate + QStringLiteral("|我改的"));
}

// 我的收藏报表 and 我的散票报表 read their rows and their totals in one statement: another copy that
// writes a held stamp while the rows are read, or once they are all read, never leaves totals of
// another state than the rows printed.
TEST_F(TwoCopies, AHoldingsPrintOutsTotalsAreThoseOfItsRows) {
    using rptStampMyList::Holdings;
    gConn().execute(QStringLiteral("UPDATE tStamp SET has_scattered=1 WHERE stamp_id IN (100001, 100004)"));
    int write = 0;
    for (const Holdings kind : {Holdings::Collection, Holdings::Scattered}) {
        SCOPED_TRACE(kind == Holdings::Collection ? "我的收藏" : "我的散票");
        SqlText list, sum;
        ASSERT_TRUE(rptStampMyList::holdingsQueries(kind, list, sum));
        const auto doc = rptStampMyList::Init(QStringLiteral("报表"), list, sum, QDate::currentDate());
        ASSERT_TRUE(doc);
        ASSERT_TRUE(until([&] {
            doc->prepareSome(0);
            return doc->rowsRead() > 0;
        }));
        // Another copy makes a held stamp's holding and value larger.
        ++write;
        other.execute(QStringLiteral("UPDATE tStamp SET count_new=count_new+?, has_scattered=1 WHERE stamp_id=100004"),
                      {10 * write});
        doc->prepareAll();
        const db::Recordset& rows = doc->rows();
        double value = 0;
        for (int r = 0; r < rows.rowCount(); ++r)
            value += rows.value(r, rows.fieldIndex(QStringLiteral("price_market_sum"))).toDouble();
        const auto text = [&doc](const char* control) {
            return doc->text(*doc->definition().control(QString::fromLatin1(control)), -1, 0);
        };
        EXPECT_EQ(text("lblCountTotal"), QString::number(rows.rowCount()) + QStringLiteral("条记录"));
        EXPECT_EQ(text("lblPriceMarketTotal"), modCommon::formatCurrency(value));
    }
}
