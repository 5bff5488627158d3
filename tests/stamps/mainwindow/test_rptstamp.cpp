// The stamp print-outs: the stamp list and the holdings print-out from the stamp window's print
// tools and the main window's two holdings tools, their rows, totals and footers, what happens
// with no rows, no current quotation set or a failing query, and the PDF each one writes.
#include "tests/stamps/stampcatalogue.h"

#include "app/core/clslangchs.h"
#include "app/core/globals.h"
#include "app/core/modcommon.h"
#include "app/print/reportpainter.h"
#include "app/print/reportpreview.h"
#include "classes/navtrees.h"
#include "shell/frmmain.h"
#include "stamps/frmstamp.h"
#include "stamps/rptstamplist.h"
#include "stamps/rptstampmylist.h"
#include "stamps/stampitemtab.h"
#include "stamps/stamplisttab.h"
#include "tests/mainwindowfixture.h"

#include <QDir>
#include <QMdiArea>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeWidget>

using namespace stampTest;

namespace {

// Each test starts from the Catalogue data file with a 1200×800 main window open. Every report
// that would be previewed or printed is collected in shown, and boxes records the message boxes
// the code raises.
class PrintOutTest : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        // Stops after a fatal failure in the catalogue set-up, so no hook is installed and no
        // window is opened on a data file that was only half built.
        if (HasFatalFailure()) return;
        report::setPreviewHook([this](const std::shared_ptr<const report::Document>& doc) { shown.append(doc); });
        main = testWindows::openMainWindow(1200, 800);
    }
    void TearDown() override {
        // The hook is cleared before the window closes and the catalogue tears down, so the
        // lambda's captured this is not called after the fixture is gone.
        report::setPreviewHook({});
        testWindows::closeMainWindow(main);
        Catalogue::TearDown();
    }

    // qobject_cast gives null when no frmStamp child is found, so callers must have run
    // showStampWindow first.
    frmStamp* window() const { return qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp"))); }
    void click(const char* key) {
        QTreeWidget* tree = window()->mixNav->treClass;
        // Switches the navigator to its first tab before looking up the node by key. Selecting the
        // node sets which rows the list holds, e.g. A_all for every listed stamp and G_18 for
        // class 18.
        window()->mixNav->setCurrTab(0);
        tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(key)));
    }
    static QString text(const report::Document& doc, const char* control, int row = -1, int page = 0) {
        // A control name the definition lacks yields "<no control>" instead of a null dereference,
        // so the expectation fails with a readable mismatch. Row -1 with page 0 is used for
        // header, total and footer labels.
        const report::Control* c = doc.definition().control(QString::fromLatin1(control));
        return c ? doc.text(*c, row, page) : QStringLiteral("<no control>");
    }
    static QList<qint64> ids(const report::Document& doc) { return idsOf(doc.rows()); }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
    // Documents in the order the hook received them. Tests clear it before each tool so that
    // exactly one new document can be counted.
    QList<std::shared_ptr<const report::Document>> shown;
};

} // namespace

TEST_F(PrintOutTest, StampWindowPrintsItsListInTheListsOrderWithCountAndFooter) {
    showStampWindow();
    click("A_all");
    const QList<qint64> listed = idsOf(*window()->mixList->rows());
    ASSERT_EQ(listed.size(), 18); // the shipped 13 and ours in set 4
    // Preview and print both reach the preview hook, so each tool must add exactly one document
    // built from the same rows.
    for (const char* key : {"miFilePrintPreview", "miFilePrint"}) {
        shown.clear();
        window()->abMain_ToolClick(QString::fromLatin1(key));
        ASSERT_EQ(shown.size(), 1) << key;
        const report::Document& doc = *shown.first();
        EXPECT_EQ(doc.definition().name, QStringLiteral("rptStampList"));
        EXPECT_EQ(text(doc, "lblTitle"), QStringLiteral("邮品资料"));
        // The navigator's query run anew: the list's rows in the list's order.
        EXPECT_EQ(ids(doc), listed);
        // 18 rows in the list give "18条记录". The plain list carries no market total, so that label
        // renders empty.
        EXPECT_EQ(text(doc, "lblCountTotal"), QStringLiteral("18条记录"));
        EXPECT_EQ(text(doc, "lblPriceMarketTotal"), QString());
        EXPECT_EQ(text(doc, "lblPageNo"), QStringLiteral("第1页 共1页"));
        EXPECT_EQ(text(doc, "lblCorpName"), gLang().APP_NAME + QLatin1Char(' ') + gLang().APP_WEB_HOME);
        // Face value with three decimals, market prices of the current set with two.
        const int e21 = int(listed.indexOf(100004)), obrien = int(listed.indexOf(100003));
        EXPECT_EQ(text(doc, "txtPriceOri", e21), QStringLiteral("3.000"));
        // 100003's new price in set 4 is -0.5 and is printed as it is, sign included, with two
        // decimals.
        EXPECT_EQ(text(doc, "txtPriceMarketNew", obrien), QStringLiteral("-0.50"));
        EXPECT_EQ(text(doc, "txtPriceMarketCancel", obrien), QStringLiteral("0.01"));
        EXPECT_EQ(text(doc, "txtTitle", obrien), QStringLiteral("O'Brien"));
        // E_1 (100003) and E21 (100004) are both in class 18, so their class name cells must
        // match.
        EXPECT_EQ(text(doc, "txtClassName", obrien), text(doc, "txtClassName", e21));
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();

    // The holdings print-out of the same list: its totals are the list's.
    click("G_18");
    // Class 18 holds only 100003 and 100004, hence two records.
    ASSERT_EQ(window()->mixList->RecordCount(), 2);
    shown.clear();
    window()->abMain_ToolClick(QStringLiteral("miFileMyPrint"));
    ASSERT_EQ(shown.size(), 1);
    const report::Document& mine = *shown.first();
    EXPECT_EQ(mine.definition().name, QStringLiteral("rptStampMyList"));
    EXPECT_EQ(text(mine, "lblTitle"), QStringLiteral("邮品收藏信息"));
    EXPECT_EQ(ids(mine), idsOf(*window()->mixList->rows()));
    // -1×-0.5 + 3×0.01 and 0
    EXPECT_EQ(text(mine, "lblPriceMarketTotal"), QStringLiteral("￥0.53"));
    EXPECT_EQ(text(mine, "lblCountTotal"), QStringLiteral("2条记录"));
    // 100003 has count_new -1 and count_cancel 3, so its held count is -1 + 3 = 2.
    EXPECT_EQ(text(mine, "txtCount", int(ids(mine).indexOf(100003))), QStringLiteral("2"));
}

TEST_F(PrintOutTest, EmptyStampListWarnsAndOpensNothing) {
    showStampWindow();
    click("G_19"); // 邮简 has no price in the current set
    // 100005 is priced only in set 3, so class 19 lists nothing under current set 4.
    ASSERT_EQ(window()->mixList->RecordCount(), 0);
    // All three print tools check for rows before building a report, and each shows the same
    // single box with no document.
    for (const char* key : {"miFilePrintPreview", "miFilePrint", "miFileMyPrint"}) {
        boxes.shown.clear();
        window()->abMain_ToolClick(QString::fromLatin1(key));
        ASSERT_EQ(boxes.shown.size(), 1) << key;
        EXPECT_EQ(boxes.shown.first().text, QStringLiteral("暂无可打印数据!"));
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(PrintOutTest, MainWindowPrintsHoldingsAndLooseStampsOfTheCurrentSet) {
    db::Connection& c = modCommonDB::gConn();
    // 100005 is flagged as well but lacks a set-4 price. This checks that the scattered print-out
    // is limited to the current set.
    c.execute(QStringLiteral("UPDATE tStamp SET has_scattered=1 WHERE stamp_id IN (100001, 100005)"));
    struct Case {
        const char* tool;
        const char* title;
        const char* condition;
    };
    for (const Case& k : {Case{"miStatQuorvel", "我的收藏", "count_sum>0"},
                          Case{"miStatMyScattered", "我的散票", "has_scattered<>0"}}) {
        shown.clear();
        ASSERT_TRUE(main->dispatch(QString::fromLatin1(k.tool)));
        ASSERT_EQ(shown.size(), 1) << k.tool;
        const report::Document& doc = *shown.first();
        EXPECT_EQ(text(doc, "lblTitle"), QString::fromUtf8(k.title));
        // The expected rows and total are recomputed straight from vStamp with the same set and
        // condition as the tool's print-out.
        const QString where = QStringLiteral(" FROM vStamp WHERE quotation_id=4 AND ") + QLatin1String(k.condition);
        const db::Recordset expected =
            c.query(QStringLiteral("SELECT stamp_id") + where + QStringLiteral(" ORDER BY stamp_id"));
        QList<qint64> got = ids(doc);
        // Only membership is compared, so the report's row order is sorted away.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, idsOf(expected)) << k.tool;
        const QVariant total = c.scalar(QStringLiteral("SELECT sum(price_market_sum)") + where);
        EXPECT_EQ(text(doc, "lblCountTotal"), QString::number(expected.rowCount()) + QStringLiteral("条记录"));
        // The total is formatted with modCommon::formatCurrency from the same sum, so the report
        // and the query must agree on every row.
        EXPECT_EQ(text(doc, "lblPriceMarketTotal"), modCommon::formatCurrency(total));
    }
    // 我的散票 of set 4: 100001 only, since 100005 has no price in it.
    EXPECT_EQ(ids(*shown.first()), QList<qint64>{100001});
    // Neither holdings tool may raise a message box when rows exist.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(PrintOutTest, HoldingsWithNothingHeldPrintAnEmptyReportWithZeroTotals) {
    // Every count and scattered flag is zeroed, so neither holdings query matches any row.
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tStamp SET count_new=0, count_cancel=0, has_scattered=0"));
    for (const char* tool : {"miStatQuorvel", "miStatMyScattered"}) {
        shown.clear();
        main->dispatch(QString::fromLatin1(tool));
        ASSERT_EQ(shown.size(), 1) << tool;
        const report::Document& doc = *shown.first();
        EXPECT_EQ(doc.rows().rowCount(), 0);
        // An empty holdings report still has one page that carries the header, the zero count and
        // the zero total.
        EXPECT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(text(doc, "lblCountTotal"), QStringLiteral("0条记录"));
        EXPECT_EQ(text(doc, "lblPriceMarketTotal"), QStringLiteral("￥0.00"));
    }
}

TEST_F(PrintOutTest, HoldingsWithoutACurrentSetWarnAndOpenNothing) {
    // The sets are deactivated in the data file and the in-memory current quotation is cleared, so
    // neither source can supply a set.
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tQuotation SET active_status=0"));
    currentQuotation().clear();
    for (const char* tool : {"miStatQuorvel", "miStatMyScattered"}) {
        boxes.shown.clear();
        main->dispatch(QString::fromLatin1(tool));
        ASSERT_EQ(boxes.shown.size(), 1) << tool;
        EXPECT_EQ(boxes.shown.first().text, rptStampMyList::kNoCurrentQuotation);
        EXPECT_EQ(boxes.shown.first().icon, Msg::Icon::Warning);
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(PrintOutTest, AFailedPreparationShowsTheErrorAndNoPreview) {
    LogCapture log;
    // Init with this bare stamp_id query returns null, shows exactly one system-error box and logs
    // an entry naming rptStampList.Init().
    EXPECT_EQ(rptStampList::Init(SqlText(QStringLiteral("SELECT stamp_id FROM vStamp"))), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().sysError);
    EXPECT_TRUE(log.text().contains(QStringLiteral("rptStampList.Init()")));

    boxes.shown.clear();
    // The third argument queries a table the data file lacks, so Init fails and is expected to log
    // under rptStampMyList.Init().
    EXPECT_EQ(rptStampMyList::Init(QStringLiteral("我的收藏"), SqlText(QStringLiteral("SELECT * FROM vStamp")),
                                   SqlText(QStringLiteral("SELECT nonsense FROM nowhere"))),
              nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().sysError);
    EXPECT_TRUE(log.text().contains(QStringLiteral("rptStampMyList.Init()")));
}

// Each print-out as a PDF: the Chinese texts come out as text in the embedded report font. With
// QV_PRINT_OUT set the files stay in that folder to be looked at.
TEST_F(PrintOutTest, EachPrintOutWritesAPdfWithItsTextsInTheEmbeddedFont) {
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Only pdffonts is asserted, because both tools come from poppler-utils.
    ASSERT_FALSE(pdffonts.isEmpty()) << "poppler-utils missing (scripts/setup-deps.sh installs it)";
    QString out = qEnvironmentVariable("QV_PRINT_OUT");
    // Without QV_PRINT_OUT the PDFs go into the fixture's temporary folder and are removed with
    // it.
    if (out.isEmpty()) out = dir.filePath(QStringLiteral("pdf"));
    QDir().mkpath(out);

    // Enough stamps for a second page, some with names wider than their column, one of 60
    // characters that no single line holds.
    const QString longName = QStringLiteral("中华人民共和国成立五十周年纪念邮票小型张北京天安门广场国庆"
                                            "大典阅兵式群众游行焰火晚会全景图案特别发行珍藏版本第一组全套票");
    ASSERT_EQ(longName.size(), 60);
    db::Connection& c = modCommonDB::gConn();
    // Adds stamps 100100..100139 in class 17. Stamp i=1 gets the 60-character name, and every i
    // divisible by 7 gets the long prefixed name, e.g. i=7 gives "…小型张第7号". The counts cycle
    // through i%4, i%3 and i%5.
    for (int i = 0; i < 40; ++i) {
        const qint64 id = 100100 + i;
        c.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,publish_date,"
                                 "unit_code,type_code,value_money_code,price_ori,count_new,count_cancel,"
                                 "count_new_init,has_scattered) VALUES (?,17,?,?,?,1,10,1,?,?,?,?,?)"),
                  {id, QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')),
                   i == 1  ? longName
                   : i % 7 ? QStringLiteral("纪念邮票第%1号").arg(i)
                           : QStringLiteral("中华人民共和国成立五十周年纪念邮票小型张第%1号").arg(i),
                   QStringLiteral("19%1-10-01").arg(50 + i), 1234.5 * i, i % 4, i % 3, i % 5, i % 2});
        // Set-4 prices for each stamp are 1500.25×i new and 0.5×i cancelled, e.g. i=2 gives 3000.5
        // and 1.0.
        c.execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,?,?)"), {id, 1500.25 * i, 0.5 * i});
    }
    showStampWindow();
    click("A_all");
    window()->abMain_ToolClick(QStringLiteral("miFilePrint"));
    // The order of the three tools fixes shown[0], [1] and [2] to match the entries in expects.
    // Scattered flags are cleared before the third tool, so that print-out is empty.
    main->dispatch(QStringLiteral("miStatQuorvel"));
    c.execute(QStringLiteral("UPDATE tStamp SET has_scattered=0"));
    main->dispatch(QStringLiteral("miStatMyScattered"));
    ASSERT_EQ(shown.size(), 3);

    struct Expect {
        const char* file;
        int pages;
        QStringList texts;
    };
    // The list holds the 18 earlier rows plus 40 new ones, giving "58条记录" over 3 pages. A pages
    // value of 0 leaves the holdings page count unchecked.
    const QList<Expect> expects = {
        {"stamplist.pdf",
         3,
         {"邮品资料", "编号", "盖销票行情", "第1页 共3页", "第3页 共3页", "58条记录", "打印日期："}},
        {"holdings.pdf", 0, {"我的收藏", "收藏市值", "新票期初数", "合计：", "￥"}},
        {"scattered-empty.pdf", 1, {"我的散票", "0条记录", "￥0.00", "第1页 共1页"}},
    };
    for (int i = 0; i < expects.size(); ++i) {
        const Expect& e = expects[i];
        const QString path = QDir(out).filePath(QString::fromLatin1(e.file));
        ASSERT_TRUE(report::writePdf(*shown[i], path)) << e.file;
        if (e.pages > 0) {
            EXPECT_EQ(shown[i]->pageCount(), e.pages) << e.file;
        }

        QProcess fonts;
        fonts.start(pdffonts, {path});
        ASSERT_TRUE(fonts.waitForFinished(20000));
        const QString fontList = QString::fromUtf8(fonts.readAllStandardOutput());
        EXPECT_TRUE(fontList.contains(QStringLiteral("WenQuanYi"))) << fontList.toStdString();
        // mid(2) skips pdffonts' heading and rule lines. Each remaining font row must show a " yes
        // " column, and any row without one fails.
        for (const QString& line : fontList.split(QLatin1Char('\n')).mid(2)) {
            if (!line.trimmed().isEmpty()) {
                EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
            }
        }

        QProcess toText;
        // -layout keeps column positions so headings and labels come out as separate words; "-"
        // sends the text to standard output.
        toText.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        ASSERT_TRUE(toText.waitForFinished(20000));
        const QString pdfText = QString::fromUtf8(toText.readAllStandardOutput());
        for (const QString& t : e.texts) {
            EXPECT_TRUE(pdfText.contains(t)) << e.file << ": " << t.toStdString();
        }
        // No text is cut short: no "…", and the long name's lines follow each other whole.
        EXPECT_FALSE(pdfText.contains(QChar(0x2026))) << e.file;
        QProcess plain;
        // A second extraction without -layout, with all whitespace removed, rejoins the long name
        // after it wraps over several lines.
        plain.start(pdftotext, {path, QStringLiteral("-")});
        ASSERT_TRUE(plain.waitForFinished(20000));
        QString flowing = QString::fromUtf8(plain.readAllStandardOutput());
        flowing.remove(QRegularExpression(QStringLiteral("\\s")));
        // The scattered print-out has no rows, so only the first two PDFs can contain the long
        // name.
        if (i < 2) {
            EXPECT_TRUE(flowing.contains(longName)) << e.file;
        }
    }
}
