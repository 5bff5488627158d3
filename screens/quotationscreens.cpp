// Pictures of the quotation sets window and its editor, the batch price window and the
// opening-stock window with rows, for a person to look at. Runs only when QV_SCREENSHOT_DIR names a
// folder.
#include "tests/screenshots.h"
#include "tests/stamps/stampcatalogue.h"

#include "app/core/clsappstyle.h"
#include "app/db/modcommondb.h"
#include "app/ui/memobox.h"
#include "shell/frmmain.h"
#include "stamps/core/quotationsets.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationbatchupdate.h"
#include "stamps/frmquotationitem.h"
#include "stamps/frmstockinit.h"
#include "tests/mainwindowfixture.h"
#include "tests/stamps/gridsteps.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace stampTest;
using modCommonDB::gConn;

namespace {

// This fixture waits 600 ms and saves each picture through QWidget::grab itself. It opens the main
// window at 1400×900 only after the stamp navigator width is set.
class QuotationScreens : public screenshots::Shots<Catalogue> {
protected:
    void SetUp() override {
        Shots::SetUp();
        // IsSkipped covers a missing folder and HasFatalFailure a catalogue that failed. Either
        // one leaves main null, which TearDown checks.
        if (IsSkipped() || HasFatalFailure()) return;
        gAppStyle().StampNavWidth = 3600;
        main = testWindows::openMainWindow(1400, 900);
    }
    void TearDown() override {
        if (main) testWindows::closeMainWindow(main);
        Shots::TearDown();
    }
    // qobject_cast answers null when the child found under the key is of another class; the
    // callers dereference the result unchecked.
    template <class W> W* child(const char* key) { return qobject_cast<W*>(main->child(QString::fromLatin1(key))); }
    void shoot(QWidget* w, const QString& name) {
        gridSteps::settle(600);
        EXPECT_TRUE(w->grab().save(m_folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

TEST_F(QuotationScreens, TheFourWindowsWithRows) {
    // Two sets are stored before frmQuotation is built, so its list has rows in the first picture.
    QuotationSets::createSet(gConn(), QStringLiteral("2009-9"), QStringLiteral("九月行情"), 4);
    QuotationSets::createSet(gConn(), QStringLiteral("2009-10"), QStringLiteral("十月行情"), 4);
    {
        frmQuotation dlg(main);
        dlg.show();
        shoot(&dlg, QStringLiteral("frmQuotation"));
        dlg.chkHoldData->setChecked(true);
        frmQuotationItem editor(&dlg);
        editor.Init(&dlg, ActionMode::New);
        editor.show();
        shoot(&editor, QStringLiteral("frmQuotationItem"));
        editor.txtQuotationDate->setText(QString());
        editor.txtRemark->setText(QString());
        // The editor is closed with reject rather than accepted, after its date and remark are
        // emptied.
        editor.reject();
    }
    main->dispatch(QStringLiteral("miQuotationBatchUpdate"));
    auto* batch = child<frmQuotationBatchUpdate>("frmQuotationBatchUpdate");
    gridSteps::click(batch->mixNav, "A_all");
    // The column is found by its field name, so the typed cell does not depend on the column
    // order.
    const int mint = batch->mixList->tdgList->columnOfField(QStringLiteral("price_market_new_ori"));
    batch->mixList->tdgList->setCurrentRow(1);
    // 88 is entered into row 1 through cellTyped, so the picture shows an edited market price.
    batch->mixList->cellTyped(1, mint, QStringLiteral("88"));
    // The whole main window is shot, because the batch and stock windows are opened inside it
    // through dispatch.
    shoot(main, QStringLiteral("frmQuotationBatchUpdate"));
    main->dispatch(QStringLiteral("miStockInit"));
    auto* stock = child<frmStockInit>("frmStockInit");
    gridSteps::click(stock->mixNav, "A_all");
    shoot(main, QStringLiteral("frmStockInit"));
}

} // namespace
