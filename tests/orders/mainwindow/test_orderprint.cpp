// The order list print-out: its layout, what the management window's print tools hand it (the
// class name as title, the listed orders in the list's order, the count), empty fields for Null
// values, page texts over several pages, and the PDF it writes. With QV_PRINT_OUT set the PDF and
// a picture of its first page stay in that folder to be looked at.
#include "tests/orders/orderlistbook.h"

#include "app/core/clslangchs.h"
#include "app/print/reportlayout.h"
#include "app/print/reportpainter.h"
#include "app/print/reportpreview.h"
#include "app/print/textfit.h"
#include "contacts/rptcontactlist.h"
#include "orders/frmorder.h"
#include "orders/rptorderlist.h"
#include "shell/frmmain.h"
#include "stamps/rptstamplist.h"
#include "stamps/rptstampmylist.h"
#include "tests/mainwindowfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

using namespace orderListTest;

namespace {

// Fixture for the order list print-out: OrderLists prepares the data file, then a main window is
// opened on it, and every document the program hands to its preview is caught in shown instead of
// opening a preview window.
class OrderPrintTest : public OrderLists {
protected:
    void SetUp() override {
        OrderLists::SetUp();
        if (HasFatalFailure()) return;
        // The hook is set before the main window opens, so anything printed from then on lands in
        // shown; each document is kept by shared pointer, so it stays readable after the window
        // that made it is gone.
        report::setPreviewHook([this](const std::shared_ptr<const report::Document>& doc) { shown.append(doc); });
        main = testWindows::openMainWindow(1200, 800);
    }
    void TearDown() override {
        // The hook is cleared first because its lambda captures this; a print after this fixture
        // is gone would otherwise append to a destroyed list.
        report::setPreviewHook({});
        testWindows::closeMainWindow(main);
        OrderLists::TearDown();
    }

    // Opens the management window of the class (1010 through miOrderDida, any other class through
    // miOrderXsxk), and unchecks the order date filter so the search lists every order of that
    // class whatever its date; returns null if no such child window appears.
    frmOrder* openAll(qint32 orderClass) {
        main->dispatch(orderClass == 1010 ? QStringLiteral("miOrderDida") : QStringLiteral("miOrderXsxk"));
        auto* w = qobject_cast<frmOrder*>(main->child(frmOrder::childKey(orderClass)));
        if (!w) return nullptr;
        w->mixNav->chkOrderDate->setChecked(false);
        w->mixNav->cmdSearch_Click();
        return w;
    }
    // The text doc prints for the named control on detail row row of page page; row defaults to
    // -1, as the header and footer labels are read. A missing control gives "<no control>", so a
    // comparison fails with a readable value instead of dereferencing null.
    static QString text(const report::Document& doc, const char* control, int row = -1, int page = 0) {
        const report::Control* c = doc.definition().control(QString::fromLatin1(control));
        return c ? doc.text(*c, row, page) : QStringLiteral("<no control>");
    }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
    // Documents in the order the preview hook received them; tests clear it before a print tool
    // and then expect exactly one.
    QList<std::shared_ptr<const report::Document>> shown;
};

} // namespace

// Checks the fixed geometry of the order list; the margins and heights are in the report's units,
// and the title starts at 3402, the date column's left.
TEST_F(OrderPrintTest, TheLayoutHasEightColumnsAtTheirPlaces) {
    const report::Definition def = rptOrderList::definition();
    EXPECT_EQ(def.name, QStringLiteral("rptOrderList"));
    EXPECT_GT(def.paperWidth, def.paperHeight); // landscape
    EXPECT_EQ(def.marginLeft, 1440);
    EXPECT_EQ(def.marginTop, 1440);
    EXPECT_EQ(def.reportHeader.height, 690);
    EXPECT_EQ(def.pageHeader.height, 450);
    EXPECT_EQ(def.detail.height, 390);
    EXPECT_EQ(def.pageFooter.height, 450);
    EXPECT_EQ(def.reportFooter.height, 375);
    EXPECT_EQ(def.control(QStringLiteral("lblTitle"))->text, QStringLiteral("单据"));
    EXPECT_EQ(def.control(QStringLiteral("lblTitle"))->left, 3402);
    struct Col {
        const char* caption;
        const char* field;
        int left, width;
    };
    const QList<Col> cols = {
        {"类型", "order_class_name", 0, 1134}, {"单号", "order_no", 1134, 2268},
        {"日期", "order_date", 3402, 1140},    {"联系人", "contact_name", 4535, 1701},
        {"金额", "price_total", 6236, 1701},   {"实际金额", "price_act", 7937, 1701},
        {"状态", "status_name", 9638, 1128},   {"备注", "remark", 10772, 2835},
    };
    // Both sizes are asserted before the loop indexes the two lists in parallel, so a short list
    // stops the test instead of reading out of range.
    ASSERT_EQ(def.pageHeader.controls.size(), cols.size());
    ASSERT_EQ(def.detail.controls.size(), cols.size());
    // Captions and fields pair up by position: the i-th page header control heads the i-th detail
    // control.
    for (int i = 0; i < cols.size(); ++i) {
        const report::Control& caption = def.pageHeader.controls[i];
        const report::Control& field = def.detail.controls[i];
        EXPECT_EQ(caption.text, QString::fromUtf8(cols[i].caption));
        EXPECT_EQ(field.field, QString::fromLatin1(cols[i].field));
        EXPECT_EQ(field.left, cols[i].left) << cols[i].field;
        EXPECT_EQ(field.width, cols[i].width) << cols[i].field;
        EXPECT_EQ(field.height, 300);
    }
    // Only their presence is checked here; their printed texts are checked by the print tools
    // test.
    for (const char* name : {"lblCorpName", "lblPrintDate", "lblPageNo", "lblCountTotal", "lblPriceMarketTotal"})
        EXPECT_NE(def.control(QString::fromLatin1(name)), nullptr) << name;
}

namespace {

// The horizontal span a text actually covers, left and right, in the same twips as the control.
struct Extent {
    double left, right;
};

// Where a control's text is inked across the line, in twips from the left margin.
Extent inked(const report::TextFitter& fitter, const report::Definition& def, const report::Control& c,
             const QString& text) {
    // Text is measured against the control's text box, not its raw left and width.
    const report::TextBox box = report::textBox(c);
    const report::FittedText f =
        fitter.fit(text, c.pointSize > 0 ? c.pointSize : def.pointSize, c.bold, box.width, c.height);
    double advance = 0;
    // The widest fitted line sets the advance; a right-aligned text ends at the box's right edge
    // and starts that advance before it, any other starts at the box's left.
    for (const QString& line : f.lines)
        advance = std::max(advance, fitter.metrics(f.points, c.bold).horizontalAdvance(line));
    if (c.align == report::Align::Right) return {box.left + box.width - advance, box.left + box.width};
    return {box.left, box.left + advance};
}

} // namespace

// On every list print-out neighbouring captions stand apart ("面值" and "单位", "实际金额" and
// "状态" read as two), and a right-aligned value column leaves a gap of a full character before
// the left-aligned column after it.
TEST(PrintOutLayouts, CaptionsAndValuesOfNeighbouringColumnsNeverTouch) {
    // The same spacing rules are applied to the four list print-outs.
    const QList<report::Definition> defs = {rptOrderList::definition(), rptStampList::definition(),
                                            rptStampMyList::definition(), rptContactList::definition()};
    for (const report::Definition& def : defs) {
        const report::TextFitter fitter(def.fontFamily);
        EXPECT_GT(def.paperWidth, def.paperHeight) << def.name.toStdString();
        // The columns together must fit between the margins.
        EXPECT_LE(def.usedWidth(), def.contentWidth()) << def.name.toStdString();
        QList<report::Control> captions = def.pageHeader.controls;
        QList<report::Control> fields = def.detail.controls;
        ASSERT_EQ(captions.size(), fields.size());
        // Each neighbouring pair once; i + 1 < size stops before the last column, which has no
        // right neighbour.
        for (int i = 0; i + 1 < captions.size(); ++i) {
            const std::string pair =
                (def.name + QLatin1Char(' ') + captions[i].text + QLatin1Char(' ') + captions[i + 1].text)
                    .toStdString();
            const Extent a = inked(fitter, def, captions[i], captions[i].text);
            const Extent b = inked(fitter, def, captions[i + 1], captions[i + 1].text);
            // Inked caption texts must stand at least 150 twips apart, measured on the ink rather
            // than the boxes, since a caption narrower than its box leaves room the box does not
            // show.
            EXPECT_GE(b.left - a.right, 150) << pair;
            const report::TextBox fa = report::textBox(fields[i]), fb = report::textBox(fields[i + 1]);
            // Field boxes may touch but never overlap: one box ending at 7937 and the next
            // starting at 7937 passes.
            EXPECT_LE(fa.left + fa.width, fb.left) << pair;
            // Only a right-aligned column followed by a non-right-aligned one has text pushed
            // against the shared edge, so only that pair needs the extra 180 twips.
            if (fields[i].align == report::Align::Right && fields[i + 1].align != report::Align::Right) {
                EXPECT_GE(fb.left - (fa.left + fa.width), 180) << pair;
            }
        }
    }
}

// The contact print-out prints every column at one size: a six-digit id, an eleven-digit mobile
// number and the usual texts fit their columns at the report's size.
TEST(PrintOutLayouts, TheContactListUsesOneSizeForEveryColumn) {
    const report::Definition def = rptContactList::definition();
    const report::TextFitter fitter(def.fontFamily);
    // A point size of 0 means the control takes the report's size, the rule inked follows too.
    for (const report::Control& c : def.detail.controls)
        EXPECT_EQ(c.pointSize, 0) << c.name.toStdString();
    struct Sample {
        const char* field;
        const char* text;
    };
    const QList<Sample> samples = {
        {"txtContactId", "100123"},         {"txtClassName", "北京邮友会员"},
        {"txtContactName", "欧阳建国先生"}, {"txtTel", "010-66012345"},
        {"txtMobile", "13912345678"},       {"txtEmail", "collector2009@example.cn"},
        {"txtCompanyZip", "100032"},        {"txtCompanyAddress", "北京市西城区复兴门内大街一二三号"},
        {"txtCompanyTel", "010-88012345"},
    };
    for (const Sample& s : samples) {
        const report::Control* c = def.control(QString::fromLatin1(s.field));
        ASSERT_NE(c, nullptr) << s.field;
        // Fitting at the report's size and getting back the same size on one line means the sample
        // neither shrank nor wrapped.
        const report::FittedText f =
            fitter.fit(QString::fromUtf8(s.text), def.pointSize, c->bold, report::textBox(*c).width, c->height);
        EXPECT_EQ(f.points, def.pointSize) << s.field;
        EXPECT_EQ(f.lines.size(), 1) << s.field;
    }
    // The rules reach the last column's right edge, and the page number ends there too.
    EXPECT_EQ(def.pageHeader.rules.first().width, def.contentWidth());
    const report::Control* last = &def.detail.controls.last();
    EXPECT_EQ(last->left + last->width, def.contentWidth());
    const report::Control* pageNo = def.control(QStringLiteral("lblPageNo"));
    // Within 20 twips rather than exactly, since the label's box need not end precisely on the
    // content width.
    EXPECT_NEAR(pageNo->left + pageNo->width, def.contentWidth(), 20);
}

TEST_F(OrderPrintTest, ThePrintToolsPrintTheListedOrdersUnderTheClassName) {
    struct Case {
        qint32 orderClass;
        const char* title;
    };
    std::shared_ptr<const report::Document> purchaseList;
    // Both classes, each through both print tools; the title must be the class name, and the rows
    // must be the listed orders in the list's order.
    for (const Case& c : {Case{1010, "现款采购"}, Case{2010, "现款销售"}}) {
        frmOrder* w = openAll(c.orderClass);
        ASSERT_NE(w, nullptr);
        const QStringList listed = numbersOf(*w->mixList->rows());
        for (const char* key : {"miFilePrintPreview", "miFilePrint"}) {
            shown.clear();
            w->abMain_ToolClick(QString::fromLatin1(key));
            // Preview and print alike go through the preview hook, so each tool must hand over
            // exactly one document.
            ASSERT_EQ(shown.size(), 1) << key;
            const report::Document& doc = *shown.first();
            EXPECT_EQ(text(doc, "lblTitle"), QString::fromUtf8(c.title));
            EXPECT_EQ(numbersOf(doc.rows()), listed);
            // The count reads e.g. "3条记录" for three listed orders.
            EXPECT_EQ(text(doc, "lblCountTotal"), QString::number(listed.size()) + QStringLiteral("条记录"));
            EXPECT_EQ(text(doc, "lblPriceMarketTotal"), QString());
            EXPECT_EQ(text(doc, "lblCorpName"), gLang().APP_NAME + QLatin1Char(' ') + gLang().APP_WEB_HOME);
            EXPECT_EQ(text(doc, "lblPageNo"), QStringLiteral("第1页 共1页"));
        }
        // shown was cleared before each tool, so this keeps the purchase document made by
        // miFilePrint, the last key of the inner loop.
        if (c.orderClass == 1010) purchaseList = shown.first();
    }
    // A placeholder prints its Null contact and remark as empty fields and its amounts as 0.
    ASSERT_TRUE(purchaseList);
    const report::Document& purchases = *purchaseList;
    // Rows are found by order number, so the checks hold whatever order the list uses.
    const int row = int(numbersOf(purchases.rows()).indexOf(kPlaceholder));
    EXPECT_EQ(text(purchases, "txtContact", row), QString());
    EXPECT_EQ(text(purchases, "txtRemark", row), QString());
    EXPECT_EQ(text(purchases, "txtPrice", row), QStringLiteral("0.00"));
    EXPECT_EQ(text(purchases, "txtStatus", row), QStringLiteral("未保存"));
    EXPECT_EQ(text(purchases, "txtType", row), QStringLiteral("现款采购"));
    const int first = int(numbersOf(purchases.rows()).indexOf(kPurchase));
    EXPECT_EQ(text(purchases, "txtPrice", first), QStringLiteral("120.50"));
    EXPECT_EQ(text(purchases, "txtRemark", first), QStringLiteral("首批"));
    // No message box of any kind appeared during either class's prints.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// Bad SQL makes Init return null, show one system error box, and log under the method's name.
TEST_F(OrderPrintTest, AFailedPreparationShowsTheErrorAndNoPreview) {
    LogCapture log;
    EXPECT_EQ(rptOrderList::Init(QStringLiteral("现款采购"), SqlText(QStringLiteral("SELECT nonsense FROM nowhere"))),
              nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().sysError);
    EXPECT_TRUE(log.text().contains(QStringLiteral("rptOrderList.Init()")));
}

TEST_F(OrderPrintTest, ManyOrdersGoOverPagesAndMakeAPdf) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils missing (scripts/setup-deps.sh installs it)";
    QString out = qEnvironmentVariable("QV_PRINT_OUT");
    // Without QV_PRINT_OUT the PDF goes under the fixture's dir, out of sight.
    if (out.isEmpty()) out = dir.filePath(QStringLiteral("pdf"));
    QDir().mkpath(out);

    const QString order = QStringLiteral(
        "INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,price_total,price_act,status,remark) "
        "VALUES (1010,?,?,?,?,?,'0110',?)");
    // 40 purchase orders with contacts 100001 and 100002 in turn and amounts 1234.5·i; every fifth
    // (i = 5, 10, …) gets a remark wider than its column. Numbers are padded to four digits, e.g.
    // i = 7 gives DIDA-20230301-0007.
    for (int i = 1; i <= 40; ++i)
        conn().execute(order,
                       {i % 2 ? 100001 : 100002, QStringLiteral("DIDA-20230301-%1").arg(i, 4, 10, QLatin1Char('0')),
                        "2023-03-01", 1234.5 * i, 1200.0 * i,
                        i % 5 ? QStringLiteral("第%1批").arg(i)
                              : QStringLiteral("很长的备注文字超出了备注栏的宽度第%1批").arg(i)});
    frmOrder* w = openAll(1010);
    w->abMain_ToolClick(QStringLiteral("miFilePrint"));
    ASSERT_EQ(shown.size(), 1);
    const report::Document& doc = *shown.first();
    // 47 rows: the 40 added plus the 7 class 1010 orders the file already holds, which openAll
    // lists whatever their date.
    ASSERT_EQ(doc.rows().rowCount(), 47);
    ASSERT_GE(doc.pageCount(), 2);
    const int pages = doc.pageCount();
    // The last page's number names itself and the total, e.g. 第3页 共3页 for three pages.
    EXPECT_EQ(text(doc, "lblPageNo", -1, pages - 1), QStringLiteral("第%1页 共%1页").arg(pages));

    const QString path = QDir(out).filePath(QStringLiteral("orderlist.pdf"));
    ASSERT_TRUE(report::writePdf(doc, path));
    QProcess toText;
    // pdftotext with -layout writes to standard output ("-"), read once the process ends within 20
    // seconds.
    toText.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(toText.waitForFinished(20000));
    const QString pdfText = QString::fromUtf8(toText.readAllStandardOutput());
    // Fixture order DIDA-20240105-0001 and the placeholder's status 未保存 must come through the PDF
    // as text, not only as drawn shapes.
    for (const QString& t : {QStringLiteral("现款采购"), QStringLiteral("单号"), QStringLiteral("实际金额"),
                             QStringLiteral("DIDA-20240105-0001"), QStringLiteral("未保存"), QStringLiteral("47条记录"),
                             QStringLiteral("第1页 共%1页").arg(pages)})
        EXPECT_TRUE(pdfText.contains(t)) << t.toStdString();

    // The first page as a picture: landscape, and not blank.
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm missing";
    // With -singlefile pdftoppm writes png plus ".png", with no page number added; -r 80 and -f 1
    // -l 1 render only page 1 at 80 dpi.
    const QString png = QDir(out).filePath(QStringLiteral("orderlist-page1"));
    ASSERT_EQ(QProcess::execute(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                           QStringLiteral("1"), QStringLiteral("-singlefile"), path, png}),
              0);
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    // Every other pixel in each direction, a quarter of the page, is sampled; grey below 128
    // counts as dark, and more than 500 of them shows printed content.
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            if (qGray(page.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 500);
}
