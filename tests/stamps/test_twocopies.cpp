// Two copies of the program on one data file, in the quotation-set editor: the other copy, a second
// real connection to the same file, changes the set the editor shows; the editor's save then asks,
// opening on 否, 否 keeps what was typed and writes nothing, and 是 loads the stored date and remark,
// over which the next save writes.
#include "app/db/datafilekeys.h"
#include "app/ui/listgrid.h"
#include "app/ui/memobox.h"
#include "stamps/core/quotationsets.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationitem.h"
#include "tests/stamps/stampcatalogue.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace stampTest;
using modCommonDB::gConn;

namespace {

const QString kChanged = QStringLiteral("已被本程序的另一个副本修改");

class TwoCopies : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        other.open(gConn().path(), db::currentFormatPassword());
    }
    void TearDown() override {
        other.close();
        Catalogue::TearDown();
    }
    // The set's date and remark as the file holds them.
    static QString stored(qint64 id) {
        const db::Recordset rs = gConn().query(
            QStringLiteral("SELECT quotation_date, ifnull(remark,'') FROM tQuotation WHERE quotation_id=?"), {id});
        return rs.rowCount() ? rs.text(0, 0) + QLatin1Char('|') + rs.text(0, 1) : QString();
    }
    // The other copy of the program on the same data file.
    db::Connection other;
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
