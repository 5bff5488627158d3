// Amounts no window takes, as an older file or an older build could leave them (+∞, NaN, 1e308,
// −1), stored in every money column of the data file: every list, pane, print-out and total the
// main window opens shows them and goes on, without an error window and without ending the program.
#include "tests/orders/orderlistbook.h"

#include "app/print/reportpainter.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "orders/frmorder.h"
#include "orders/frmorderitem.h"
#include "shell/frmmain.h"
#include "stamps/frmstamp.h"
#include "tests/mainwindowfixture.h"
#include "tests/orders/orderkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <limits>

using namespace orderListTest;

namespace {

// NaN cannot be bound (the engine stores Null for it, which the money columns refuse): it is kept
// as the text an older build's conversion wrote.
const QVariantList& strangeAmounts() {
    static const QVariantList amounts = {std::numeric_limits<double>::infinity(), QStringLiteral("NaN"), 1e308, -1.0};
    return amounts;
}

QVariant strange(int i) {
    return strangeAmounts().at(i % strangeAmounts().size());
}

class StrangeAmounts : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        if (HasFatalFailure()) return;
        db::Connection& c = conn();
        // Every money column, each value in each column at least once; the catalogue stamps are
        // all in the current set's lists, and those held in the holdings print-outs.
        const db::Recordset stamps = c.query(QStringLiteral("SELECT stamp_id FROM tStamp ORDER BY stamp_id"));
        for (int r = 0; r < stamps.rowCount(); ++r) {
            const QVariant id = stamps.value(r, 0);
            c.execute(QStringLiteral("UPDATE tStamp SET price_ori=?,has_scattered=1 WHERE stamp_id=?"),
                      {strange(r), id});
            c.execute(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=?,price_market_cancel_ori=? "
                                     "WHERE stamp_id=?"),
                      {strange(r + 1), strange(r + 2), id});
        }
        const db::Recordset orders = c.query(QStringLiteral("SELECT order_no FROM tOrder ORDER BY order_no"));
        for (int r = 0; r < orders.rowCount(); ++r)
            c.execute(QStringLiteral("UPDATE tOrder SET price_total=?,price_act=? WHERE order_no=?"),
                      {strange(r), strange(r + 3), orders.value(r, 0)});
        const db::Recordset lines = c.query(QStringLiteral("SELECT id FROM tOrderWare ORDER BY id"));
        for (int r = 0; r < lines.rowCount(); ++r)
            c.execute(QStringLiteral("UPDATE tOrderWare SET price_new=?,price_cancel=?,price_total=? WHERE id=?"),
                      {strange(r), strange(r + 1), strange(r + 2), lines.value(r, 0)});
        report::setPreviewHook([this](const std::shared_ptr<const report::Document>& doc) { shown.append(doc); });
        main = testWindows::openMainWindow(1400, 900);
    }
    void TearDown() override {
        report::setPreviewHook({});
        testWindows::closeMainWindow(main);
        OrderLists::TearDown();
    }

    // Every page of every print-out shown so far, painted into a PDF.
    void paintPrintOuts() {
        for (const auto& doc : shown)
            EXPECT_TRUE(report::writePdf(*doc, pdfDir.filePath(QStringLiteral("out.pdf"))))
                << doc->definition().name.toStdString();
        shown.clear();
    }
    // Paints a window whole, as the screen would: every visible cell is formatted.
    static void paint(QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->grab().isNull());
    }
    void noErrorWindow(const char* where) {
        for (const ShownBox& box : boxes.shown)
            EXPECT_FALSE(box.sysError) << where << ": " << box.text.toStdString();
        boxes.shown.clear();
    }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
    QList<std::shared_ptr<const report::Document>> shown;
    QTemporaryDir pdfDir;
};

} // namespace

TEST_F(StrangeAmounts, EveryListPanePrintOutAndTotalOpens) {
    // The order management windows: the search (which ended the program), each order's pane and
    // its window, the list print-out.
    for (const qint32 orderClass : {1010, 2010}) {
        SCOPED_TRACE(orderClass);
        main->dispatch(orderClass == 1010 ? QStringLiteral("miOrderDida") : QStringLiteral("miOrderXsxk"));
        auto* w = qobject_cast<frmOrder*>(main->child(frmOrder::childKey(orderClass)));
        ASSERT_NE(w, nullptr);
        w->mixNav->chkOrderDate->setChecked(false);
        w->mixNav->cmdSearch_Click();
        const auto rows = w->mixList->rows();
        ASSERT_TRUE(rows && rows->rowCount() > 0);
        for (int r = 0; r < rows->rowCount(); ++r) {
            w->mixList->tdgList->setCurrentRow(r);
            paint(w);
            bool opened = false;
            orderKeys::whenOrderWindowOpens([&](frmOrderItem* dialog) {
                opened = true;
                paint(dialog);
            });
            w->abMain_ToolClick(QStringLiteral("miItemView"));
            EXPECT_TRUE(opened) << r;
        }
        w->abMain_ToolClick(QStringLiteral("miFilePrintPreview"));
        EXPECT_EQ(shown.size(), 1);
        paintPrintOuts();
        noErrorWindow("orders");
    }

    // The stamp window's list of every stamp, its total, each stamp's pane, and its print-outs.
    main->dispatch(QStringLiteral("miStamp"));
    auto* stamps = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamps, nullptr);
    stamps->mixNav->setCurrTab(0);
    stamps->mixNav->treClass->setCurrentItem(navTree::find(stamps->mixNav->treClass, QStringLiteral("A_all")));
    const auto listed = stamps->mixList->rows();
    ASSERT_TRUE(listed && listed->rowCount() > 0);
    for (int r = 0; r < listed->rowCount(); ++r) {
        stamps->mixList->tdgList->setCurrentRow(r);
        paint(stamps);
    }
    for (const char* key : {"miFilePrintPreview", "miFileMyPrint"}) {
        stamps->abMain_ToolClick(QString::fromLatin1(key));
        EXPECT_EQ(shown.size(), 1) << key;
        paintPrintOuts();
    }
    noErrorWindow("stamps");

    // The holdings print-outs of the main window, the quotation windows and the opening stock.
    for (const char* key : {"miStatQuorvel", "miStatMyScattered"}) {
        main->dispatch(QString::fromLatin1(key));
        EXPECT_EQ(shown.size(), 1) << key;
        paintPrintOuts();
    }
    bool quotationsShown = false;
    auto* poll = new QTimer(main);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, main, [&quotationsShown, poll] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        quotationsShown = true;
        paint(dialog);
        dialog->done(QDialog::Rejected);
    });
    poll->start();
    main->dispatch(QStringLiteral("miQuotation"));
    EXPECT_TRUE(quotationsShown);
    for (const char* key : {"miQuotationBatchUpdate", "miStockInit"}) {
        main->dispatch(QString::fromLatin1(key));
        paint(main);
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            paint(sub->widget());
    }
    noErrorWindow("quotations and opening stock");
}
