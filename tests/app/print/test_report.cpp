// The report engine without a window: pages and rows from the layout arithmetic, the texts of
// footers and totals, number formats, and the preview drawing only the pages it shows; long
// texts shrunk or wrapped with nothing lost, rows grown for them, the page set-up laying the
// pages out again, and the PDF's proposed name and title.
#include "app/core/apperror.h"
#include "app/db/connection.h"
#include "app/print/exportleftovers.h"
#include "app/print/listreport.h"
#include "app/print/reportdocument.h"
#include "app/print/reportpainter.h"
#include "app/print/reportpreview.h"
#include "app/print/textfit.h"
#include "tests/screenshots.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Paper 10000 twips high with margins of 1000: the page footer starts at 8600; the first page has
// room for 22 rows of 300 (after report and page header), later pages for 24.
report::Definition smallDefinition() {
    report::Definition def;
    def.name = QStringLiteral("rptTest");
    def.paperWidth = 14000;
    def.paperHeight = 10000;
    def.marginLeft = def.marginTop = def.marginRight = def.marginBottom = 1000;
    def.reportHeader.height = 500;
    def.pageHeader.height = 400;
    def.detail.height = 300;
    def.pageFooter.height = 400;
    def.reportFooter.height = 300;
    report::Control id;
    id.name = QStringLiteral("txtId");
    id.field = QStringLiteral("id");
    id.width = 1000;
    def.detail.controls.append(id);
    return def;
}

struct LayoutCase {
    int rows;
    int pages;
    QList<int> rowsPerPage;
    int footerPage; // the page that holds the report footer
};

class Rows : public ::testing::Test {
protected:
    void SetUp() override { conn.create(dir.filePath(QStringLiteral("t.db")), QStringLiteral("pw")); }
    // n rows: id 1..n, a name and a price.
    db::Recordset rows(int n) {
        return conn.query(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 WHERE ?>0 UNION ALL SELECT i+1 FROM s "
                                         "WHERE i<?) SELECT i AS id, '名称' || i AS name, i*1234.5 AS price FROM s"),
                          {n, n});
    }
    QTemporaryDir dir;
    db::Connection conn;
};

} // namespace

TEST(ReportLayout, PagesAndRowsFollowFromTheBandHeights) {
    const report::Definition def = smallDefinition();
    const QList<LayoutCase> cases = {
        {0, 1, {0}, 0},                   // an empty list: headers and the report footer alone
        {21, 1, {21}, 0},                 // the footer still fits under the last row
        {22, 2, {22, 0}, 1},              // a full first page: the footer opens a page of its own
        {23, 2, {22, 1}, 1},              // one row over: it goes to the next page
        {46, 3, {22, 24, 0}, 2},          // a full second page
        {100, 5, {22, 24, 24, 24, 6}, 4}, //
    };
    for (const LayoutCase& c : cases) {
        const report::Layout layout(def, c.rows);
        ASSERT_EQ(layout.pageCount(), c.pages) << c.rows;
        int expectedRow = 0;
        for (int p = 0; p < c.pages; ++p) {
            EXPECT_EQ(layout.rowsOn(p), c.rowsPerPage[p]) << c.rows << " page " << p;
            const QList<report::PlacedBand> bands = layout.page(p);
            // Report header on the first page only, page header and footer on every page.
            EXPECT_EQ(bands.first().kind, p == 0 ? report::BandKind::ReportHeader : report::BandKind::PageHeader);
            EXPECT_EQ(bands.last().kind, report::BandKind::PageFooter);
            EXPECT_EQ(bands.last().top, 8600);
            bool footer = false;
            for (const report::PlacedBand& b : bands) {
                if (b.kind == report::BandKind::Detail) {
                    // Every row once, in order, and never into the page footer.
                    EXPECT_EQ(b.row, expectedRow++);
                    EXPECT_LE(b.top + def.detail.height, 8600) << "row " << b.row;
                }
                if (b.kind == report::BandKind::ReportFooter) {
                    footer = true;
                    EXPECT_LE(b.top + def.reportFooter.height, 8600);
                }
            }
            EXPECT_EQ(footer, p == c.footerPage) << c.rows << " page " << p;
        }
        EXPECT_EQ(expectedRow, c.rows);
    }
    // The row that would cross the page edge: the 23rd would end at 8800, past the footer.
    const report::Layout layout(def, 30);
    EXPECT_EQ(layout.pageOfRow(21), 0);
    EXPECT_EQ(layout.pageOfRow(22), 1);
    EXPECT_EQ(layout.page(1)[1], (report::PlacedBand{report::BandKind::Detail, 1400, 22}));
}

TEST(ReportLayout, BandsWithoutRoomForARowAreRefused) {
    report::Definition def = smallDefinition();
    def.pageHeader.height = 7000;
    EXPECT_THROW(report::Layout(def, 1), AppError);
    def = smallDefinition();
    def.detail.height = 0;
    EXPECT_THROW(report::Layout(def, 1), AppError);
}

TEST(ReportFormat, NumbersTakeTheFormatsWithTheProgramsGrouping) {
    struct Case {
        QVariant value;
        const char* format;
        const char* text;
    };
    const QList<Case> cases = {
        {1234.5, "#,##0.000", "1,234.500"},
        {0.8, "#,##0.000", "0.800"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {-0.004, "#,##0.00", "0.00"},
        {QStringLiteral("12.5"), "#,##0.00", "12.50"},
        {QStringLiteral("abc"), "#,##0.00", "abc"},
        {QVariant(), "#,##0.00", ""},
        {qlonglong(1234567), "0", "1234567"},
        {0.8, "", "0.8"},
        {qlonglong(3), "", "3"},
        {QStringLiteral("J1"), "", "J1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report::formatValue(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.value.toString().toStdString() << " " << c.format;
}

TEST(ReportFormat, PlaceholdersGiveDatePageAndPageCount) {
    EXPECT_EQ(report::expandPlaceholders(QStringLiteral("第%p页 共%P页"), QStringLiteral("2026-12-14"), 2, 3),
              QStringLiteral("第2页 共3页"));
    EXPECT_EQ(report::expandPlaceholders(QStringLiteral("打印日期：%d"), QStringLiteral("2026-12-14"), 1, 1),
              QStringLiteral("打印日期：2026-12-14"));
    EXPECT_EQ(report::expandPlaceholders(QStringLiteral("50%折扣 %x %"), QString(), 1, 1),
              QStringLiteral("50%折扣 %x %"));
}

TEST_F(Rows, DocumentTextsFooterAndTotalsOfAListPrintOut) {
    report::Definition def = report::listReport(
        QStringLiteral("rptTest"), QStringLiteral("测试"),
        {{"lblId", "编号", "txtId", "id", 0, 900},
         {"lblName", "名称", "txtName", "name", 900, 2000},
         {"lblPrice", "价格", "txtPrice", "price", 2900, 1500, QStringLiteral("#,##0.00"), report::Align::Right}});
    def.setText(QStringLiteral("lblCorpName"), report::companyLine());
    def.setText(QStringLiteral("lblCountTotal"), QStringLiteral("60条记录"));
    EXPECT_THROW(def.setText(QStringLiteral("lblNoSuchLabel"), QString()), AppError);
    const report::Document doc(std::move(def), rows(60), QDate(2026, 12, 14));
    // 300-twip rows on landscape A4: 24 on the first page, 27 on the others.
    EXPECT_EQ(doc.layout().rowsOnFirstPage(), 24);
    EXPECT_EQ(doc.layout().rowsPerPage(), 27);
    ASSERT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(doc.layout().rowsOn(2), 9);
    const report::Definition& d = doc.definition();
    EXPECT_EQ(doc.text(*d.control(QStringLiteral("lblPageNo")), -1, 1), QStringLiteral("第2页 共3页"));
    EXPECT_EQ(doc.text(*d.control(QStringLiteral("lblPrintDate")), -1, 0), QStringLiteral("打印日期：2026-12-14"));
    EXPECT_TRUE(doc.text(*d.control(QStringLiteral("lblCorpName")), -1, 0).startsWith(QStringLiteral("Quorvel")));
    EXPECT_EQ(doc.text(*d.control(QStringLiteral("lblCountTotal")), -1, 2), QStringLiteral("60条记录"));
    EXPECT_EQ(doc.text(*d.control(QStringLiteral("lblTotal")), -1, 2), QStringLiteral("合计："));
    EXPECT_EQ(doc.text(*d.control(QStringLiteral("txtPrice")), 1, 0), QStringLiteral("2,469.00"));
    EXPECT_EQ(doc.text(*d.control(QStringLiteral("txtName")), 59, 2), QStringLiteral("名称60"));
    // The report footer follows the last row of the last page.
    const QList<report::PlacedBand> last = doc.layout().page(2);
    EXPECT_EQ(last[last.size() - 2].kind, report::BandKind::ReportFooter);
}

TEST_F(Rows, AFieldMissingFromTheQueryIsAnErrorNotAnEmptyColumn) {
    report::Definition def = smallDefinition();
    def.detail.controls[0].field = QStringLiteral("no_such_field");
    try {
        report::prepare(conn, def, QStringLiteral("SELECT 1 AS id"));
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 3265);
    }
}

TEST_F(Rows, ThePreviewDrawsOnlyThePagesOnTheScreen) {
    auto doc = report::prepare(conn,
                               report::listReport(QStringLiteral("rptTest"), QStringLiteral("测试"),
                                                  {{"lblId", "编号", "txtId", "id", 0, 900}}),
                               QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE "
                                              "i<5000) SELECT i AS id FROM s"));
    ASSERT_GT(doc->pageCount(), 180);
    report::PreviewDialog dlg(doc);
    dlg.resize(1000, 700);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Opened at the page's width: the first page and at most a part of the second are drawn.
    EXPECT_NEAR(dlg.view()->zoom() * doc->definition().paperWidth / 15, dlg.view()->viewport()->width() - 32, 2);
    const QPixmap shot = dlg.grab();
    // With QV_PRINT_OUT set the window is kept as a picture to be looked at.
    if (!qEnvironmentVariableIsEmpty("QV_PRINT_OUT"))
        shot.save(QDir(qEnvironmentVariable("QV_PRINT_OUT")).filePath(QStringLiteral("preview.png")));
    ASSERT_FALSE(dlg.view()->lastPainted().isEmpty());
    EXPECT_LE(dlg.view()->lastPainted().size(), 2);
    EXPECT_EQ(dlg.view()->lastPainted().first(), 0);

    dlg.view()->showPage(150);
    EXPECT_EQ(dlg.view()->currentPage(), 150);
    dlg.view()->viewport()->grab();
    EXPECT_TRUE(dlg.view()->lastPainted().contains(150));
    EXPECT_FALSE(dlg.view()->lastPainted().contains(0));

    // Zooming keeps the page in view.
    dlg.view()->setZoom(2.0);
    EXPECT_EQ(dlg.view()->currentPage(), 150);
    dlg.view()->fitPage();
    dlg.view()->viewport()->grab();
    EXPECT_EQ(dlg.view()->lastPainted(), QList<int>{150});
}

TEST_F(Rows, PagesDrawTextInsideThePaper) {
    auto doc = report::prepare(conn,
                               report::listReport(QStringLiteral("rptTest"), QStringLiteral("测试"),
                                                  {{"lblName", "名称", "txtName", "name", 0, 2000}}),
                               QStringLiteral("SELECT '名称' AS name"));
    // A page at 96 dpi: something dark is drawn, and nothing within the margins' outer half.
    QImage page(1123, 794, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        report::PagePainter::scaleToTwips(p, 96, 96);
        report::PagePainter(*doc).paint(p, 0);
    }
    int dark = 0, outside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                ++dark;
                if (x < 48 || y < 48 || x >= page.width() - 48 || y >= page.height() - 48) ++outside;
            }
    EXPECT_GT(dark, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(Rows, APdfThatCannotBeWrittenLeavesTheOldFile) {
    auto doc = report::prepare(conn, smallDefinition(), QStringLiteral("SELECT 1 AS id"));
    EXPECT_FALSE(report::writePdf(*doc, dir.filePath(QStringLiteral("no/such/folder/x.pdf"))));
    const QString path = dir.filePath(QStringLiteral("x.pdf"));
    ASSERT_TRUE(report::writePdf(*doc, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

// The allocator goes on choosing for itself after an export: glibc maps a block over its threshold
// and, once it is freed, raises the threshold to that size, so a smaller block after it comes from
// the heap. An export that fixed the thresholds (even back at their starting values) would leave
// the smaller block mapped too, and every large buffer of the program mapped and unmapped anew.
TEST_F(Rows, AnExportLeavesTheAllocatorChoosingItsThresholds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
#elif !defined(__GLIBC__)
    GTEST_SKIP() << "glibc's thresholds only";
#else
    auto doc = report::prepare(conn, smallDefinition(), QStringLiteral("SELECT 1 AS id"));
    ASSERT_TRUE(report::writePdf(*doc, dir.filePath(QStringLiteral("x.pdf"))));
    void* volatile large = std::malloc(size_t(30) << 20);
    std::free(large);
    const size_t mappedBefore = mallinfo2().hblks;
    void* volatile smaller = std::malloc(size_t(24) << 20);
    const size_t mappedWithIt = mallinfo2().hblks;
    std::free(smaller);
    EXPECT_EQ(mappedWithIt, mappedBefore) << "a block under the largest freed one was mapped: the thresholds are fixed";
#endif
}

namespace {

QString pdfText(const QString& path, bool layout = false) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) return QString();
    QStringList args;
    if (layout) args << QStringLiteral("-layout");
    args << path << QStringLiteral("-");
    QProcess toText;
    toText.start(pdftotext, args);
    toText.waitForFinished(20000);
    return QString::fromUtf8(toText.readAllStandardOutput());
}

// What a tool says (its output and its errors) about a file; a null text where it is not
// installed.
QString toolOutput(const QString& tool, const QStringList& args, int* exitCode = nullptr) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return QString();
    QProcess run;
    run.start(program, args);
    run.waitForFinished(20000);
    if (exitCode) *exitCode = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    return QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
}

QString withoutBlanks(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// A name of 60 characters: Chinese, and Latin words.
const QString kLongChinese = QStringLiteral("中华人民共和国成立五十周年纪念邮票小型张北京天安门广场国庆"
                                            "大典阅兵式群众游行焰火晚会全景图案特别发行珍藏版本第一组全套票");
const QString kLongLatin = QStringLiteral("Commemorative souvenir sheet of the fiftieth anniversary 199");

} // namespace

// A PDF stopped from its progress leaves nothing under the chosen name (an earlier file there
// stays whole) and no part-written file beside it, even when the pages were all drawn before the
// stop was asked for (the caller's window slow to answer).
TEST_F(Rows, APdfStoppedOnTheWayLeavesNothingHalfWritten) {
    auto doc = report::prepare(conn, smallDefinition(),
                               QStringLiteral("SELECT * FROM (%1)")
                                   .arg(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 "
                                                       "FROM s WHERE i<100) SELECT i AS id FROM s")));
    ASSERT_GE(doc->pageCount(), 4);
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QList<int> told;
    auto stopAtTwo = [&](int done, int total) {
        // A caller slow to answer: the writer draws on meanwhile, and no sign of it stands for a condition.
        if (told.isEmpty()) QThread::msleep(300);
        told.append(done);
        EXPECT_EQ(total, doc->pageCount());
        return done < 2;
    };
    EXPECT_FALSE(report::writePdf(*doc, path, stopAtTwo));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_GE(told.last(), 2);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    EXPECT_FALSE(report::writePdf(*doc, path, stopAtTwo));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    told.clear();
    EXPECT_TRUE(report::writePdf(*doc, path, [&](int done, int) {
        told.append(done);
        return true;
    }));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), doc->pageCount());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

namespace {

// A document of many pages whose footer names each page, for PDFs written in parts.
std::shared_ptr<report::Document> numberedPages(db::Recordset rows) {
    report::Definition def = smallDefinition();
    report::Control pageNo;
    pageNo.name = QStringLiteral("lblPageNo");
    pageNo.text = QStringLiteral("page %p of %P");
    pageNo.width = 4000;
    def.pageFooter.controls.append(pageNo);
    return std::make_shared<report::Document>(std::move(def), std::move(rows));
}

// The number of the object a key of a dictionary refers to ("/Pages 3 0 R"), or -1.
int refAfter(const QByteArray& dict, const char* key) {
    const QRegularExpression re(QStringLiteral("%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(key)));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Checks a PDF's structure as a reader finds it: every entry of its cross-reference table points
// at its object, the catalog's Pages node counts the pages and is every page's parent. Answers the
// pages in the order of the node.
QList<int> checkedPages(const QByteArray& pdf) {
    QList<int> kids;
    const qsizetype start = pdf.lastIndexOf("startxref");
    EXPECT_GE(start, 0);
    if (start < 0) return kids;
    const qsizetype xref = pdf.mid(start + 9, 24).trimmed().split('\n').first().toLongLong();
    EXPECT_TRUE(pdf.mid(xref).startsWith("xref")) << xref;
    const QList<QByteArray> head = pdf.mid(xref, 64).split('\n');
    const int size = head.value(1).split(' ').value(1).toInt();
    const qsizetype entries = pdf.indexOf('\n', pdf.indexOf('\n', xref) + 1) + 1;
    std::map<int, qsizetype> offsets;
    for (int n = 1; n < size; ++n) {
        const QByteArray entry = pdf.mid(entries + 20 * n, 20);
        EXPECT_TRUE(entry.endsWith(" n \n") || entry.endsWith(" f \n")) << n;
        if (!entry.contains(" n ")) continue;
        offsets[n] = entry.left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(offsets[n]).startsWith(QByteArray::number(n) + " 0 obj")) << n;
    }
    auto object = [&](int n) {
        const qsizetype at = offsets.count(n) ? offsets[n] : -1;
        return at < 0 ? QByteArray() : pdf.mid(at, pdf.indexOf("endobj", at) - at);
    };
    const QByteArray trailer = pdf.mid(pdf.indexOf("trailer", xref));
    const int pages = refAfter(object(refAfter(trailer, "/Root")), "/Pages");
    const QByteArray node = object(pages);
    EXPECT_TRUE(node.contains("/Type /Pages")) << node.constData();
    const QString list = QString::fromLatin1(node.mid(node.indexOf("/Kids")));
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("(\\d+) 0 R")).globalMatch(list.left(list.indexOf(QLatin1Char(']'))));
    while (it.hasNext())
        kids.append(it.next().captured(1).toInt());
    const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("/Count (\\d+)")).match(list);
    EXPECT_EQ(count.captured(1).toInt(), kids.size());
    for (int kid : kids) {
        EXPECT_TRUE(object(kid).contains("/Type /Page\n")) << kid;
        EXPECT_EQ(refAfter(object(kid), "/Parent"), pages) << kid;
    }
    // No page is left over outside the node.
    EXPECT_EQ(pdf.count("/Type /Page\n"), kids.size());
    return kids;
}

} // namespace

// A long PDF is one well-formed document (its table, its one Pages node, every page's parent)
// with every page in the document's order, the document's title and creator, accepted by an
// independent checker where there is one; progress is told the pages done in order, to the last.
TEST_F(Rows, APdfIsOneDocumentWithThePagesInOrder) {
    auto doc = numberedPages(rows(300));
    const int pages = doc->pageCount();
    ASSERT_GE(pages, 12);
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QList<int> told;
    ASSERT_TRUE(report::writePdf(*doc, path, [&](int done, int total) {
        told.append(done);
        EXPECT_EQ(total, pages);
        return true;
    }));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), pages);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(checkedPages(readAll(path)).size(), pages);

    const QStringList text = pdfText(path).split(QLatin1Char('\f'));
    ASSERT_GE(text.size(), pages) << "poppler-utils missing (scripts/setup-deps.sh installs it)";
    for (int page = 0; page < pages; ++page) {
        const QString own = QStringLiteral("page %1 of %2").arg(page + 1).arg(pages);
        const QString firstRow = QString::number(doc->layout().firstRow(page) + 1);
        EXPECT_TRUE(text[page].contains(own)) << page << text[page].toStdString();
        EXPECT_TRUE(text[page].split(QLatin1Char('\n')).contains(firstRow)) << page << text[page].toStdString();
    }
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {path});
    if (!info.isNull()) {
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: *rptTest\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator: *Quorvel\n")))) << info.toStdString();
    }
    int exitCode = -1;
    const QString check = toolOutput(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &exitCode);
    if (!check.isNull()) {
        EXPECT_EQ(exitCode, 0) << check.toStdString();
        EXPECT_FALSE(check.contains(QStringLiteral("WARNING"))) << check.toStdString();
    }
}

namespace {

// The calling thread's CPU time.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Names of n distinct characters each, so that the PDF's font subsets are large and their
// embedding at the end of the file takes long.
QString manyCharacters(int first, int n) {
    QString text;
    for (int i = 0; i < n; ++i)
        text += QChar(char16_t(0x4E00 + first + i));
    return text;
}

} // namespace

// The window that exports answers throughout, the end of the file (the fonts' embedding) included:
// the PDF is written on a thread of its own, and the calling thread is told how far it is a few
// times a second until the file is done. Probed as the benches time a freeze: the longest the
// caller went without being told, from the start to the return, in the calling thread's own CPU
// time (the work done on the window's thread meanwhile; other processes on a loaded machine
// stretch the wall time between two calls, but not that), with the wall time beside it.
TEST_F(Rows, TheWindowAnswersThroughAnExportToItsEnd) {
    report::Definition def = report::listReport(QStringLiteral("rptTest"), QStringLiteral("测试"),
                                                {{"lblName", "名称", "txtName", "name", 0, 12000}});
    QStringList names;
    for (int i = 0; i < 16; ++i)
        names << manyCharacters(i * 1000, 1000);
    QString sql = QStringLiteral("SELECT ? AS name");
    for (int i = 1; i < names.size(); ++i)
        sql += QStringLiteral(" UNION ALL SELECT ?");
    QVariantList params;
    for (const QString& n : names)
        params << n;
    auto doc = report::prepare(conn, def, sql, params);
    const QString path = dir.filePath(QStringLiteral("glyphs.pdf"));
    QElapsedTimer clock, sinceTold;
    double longest = 0, longestWall = 0, cpuAtTold = threadCpuMs();
    int calls = 0;
    clock.start();
    sinceTold.start();
    auto told = [&] {
        longest = std::max(longest, threadCpuMs() - cpuAtTold);
        longestWall = std::max(longestWall, sinceTold.nsecsElapsed() / 1e6);
    };
    ASSERT_TRUE(report::writePdf(*doc, path, [&](int, int) {
        told();
        ++calls;
        QApplication::processEvents(); // the window's own turn at each report, as its progress takes it
        sinceTold.restart();
        cpuAtTold = threadCpuMs();
        return true;
    }));
    told();
    const double total = clock.nsecsElapsed() / 1e6;
    EXPECT_LE(longest, 100) << "of " << total << " ms, told " << calls << " times; longest wall " << longestWall;
    // The probe means something only where the end alone takes longer than a freeze may.
    EXPECT_GT(total, 150) << "the export is too short to show a freeze";
}

// A killed export leaves its partial file beside the chosen name and its note; the next start
// removes both (and never the chosen name), and the folders of parts an earlier version left in
// the temporary folder, but not a folder there that holds anything else.
TEST_F(Rows, AnExportStoppedByAKillLeavesNothingAtTheNextStart) {
    const QString notes = dir.filePath(QStringLiteral("notes"));
    const QString path = dir.filePath(QStringLiteral("killed.pdf"));
    if (qEnvironmentVariableIsSet("QV_EXPORT_TO_KILL")) {
        // The child: an export that runs until it is killed, telling the parent once it writes.
        report::setExportNotesFolder(qEnvironmentVariable("QV_EXPORT_NOTES"));
        auto doc = numberedPages(rows(60000));
        bool said = false;
        report::writePdf(*doc, qEnvironmentVariable("QV_EXPORT_TO_KILL"), [&](int done, int) {
            if (done > 0 && !said) {
                std::printf("writing\n");
                std::fflush(stdout);
                said = true;
            }
            QThread::msleep(50); // the child's pages drawn slowly, so the parent's kill finds it writing
            return true;
        });
        std::_Exit(3); // not reached: the parent kills it first
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QV_EXPORT_TO_KILL"), path);
    env.insert(QStringLiteral("QV_EXPORT_NOTES"), notes);
    // The child runs this one test whatever shard of the suite this process is.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    // The killed child's own temporary files go with this test's folder.
    QDir().mkpath(dir.filePath(QStringLiteral("childtemp")));
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("childtemp")));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Rows.AnExportStoppedByAKillLeavesNothingAtTheNextStart")});
    QByteArray out;
    until(
        [&] {
            out += child.readAllStandardOutput();
            return out.contains("writing") || child.state() == QProcess::NotRunning;
        },
        kLongWorkDeadlineMs);
    ASSERT_TRUE(out.contains("writing")) << out.constData();
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".part")));
    EXPECT_EQ(QDir(notes).entryList(QDir::Files).size(), 1);
    child.kill();
    child.waitForFinished();

    // What an earlier version left: a folder of numbered PDF parts, written long ago; beside it a
    // folder of the same kind of name holding something else.
    const QString app = QCoreApplication::applicationName();
    QTemporaryDir old(QDir::tempPath() + QLatin1Char('/') + app + QStringLiteral("-XXXXXX"));
    QTemporaryDir other(QDir::tempPath() + QLatin1Char('/') + app + QStringLiteral("-XXXXXX"));
    for (const QString& name : {QStringLiteral("0"), QStringLiteral("1")}) {
        QFile part(old.filePath(name));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write("%PDF-1.4\n");
        part.flush();
        part.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    {
        QFile mine(other.filePath(QStringLiteral("0")));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("not a part");
        mine.flush();
        mine.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }

    EXPECT_EQ(report::removeExportLeftovers(notes), 3);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(notes).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(old.path()));
    EXPECT_TRUE(QFileInfo::exists(other.filePath(QStringLiteral("0"))));
    // A second start finds nothing more.
    EXPECT_EQ(report::removeExportLeftovers(notes), 0);
}

// A list print-out is prepared in slices, reading and measuring a part of its rows each time, and
// ends with the same pages as one prepared at once; the rows a list has read of the same query to
// its end are printed as they are, not read again.
// A list print-out of 5,000 rows; every 700th name is too long for one line, so those rows grow.
struct GrowingList {
    report::Definition def = report::listReport(
        QStringLiteral("rptTest"), QStringLiteral("测试"),
        {{"lblId", "编号", "txtId", "id", 0, 900}, {"lblName", "名称", "txtName", "name", 900, 3401}});
    QString sql = QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<?) "
        "SELECT i AS id, CASE WHEN i % 700 = 0 THEN ? ELSE '纪念邮票第' || i || '号 Commemorative issue' END AS name "
        "FROM s");
    QVariantList params = {5000, kLongChinese};

    // The same pages as expected, and "5000条记录"; the rows taller than the band are those of the
    // long name (every 700th; measured by the threads in chunks of thousands, so this tells each
    // chunk's rows were put back in their places), but for a row last on its page.
    static void expectPagesOf(const report::Document& expected, const report::Document& doc) {
        ASSERT_TRUE(doc.isPrepared());
        EXPECT_EQ(doc.rows().rowCount(), 5000);
        ASSERT_EQ(doc.pageCount(), expected.pageCount());
        for (int p = 0; p < expected.pageCount(); ++p)
            ASSERT_EQ(doc.layout().page(p), expected.layout().page(p)) << p;
        QList<int> tall, longNamed;
        for (int p = 0; p < doc.pageCount(); ++p) {
            QList<report::PlacedBand> rows;
            for (const report::PlacedBand& b : doc.layout().page(p))
                if (b.kind == report::BandKind::Detail) rows.append(b);
            for (int i = 0; i + 1 < rows.size(); ++i) {
                if (rows[i + 1].top - rows[i].top > doc.definition().detail.height) tall.append(rows[i].row);
                if ((rows[i].row + 1) % 700 == 0) longNamed.append(rows[i].row);
            }
        }
        EXPECT_GE(longNamed.size(), 5);
        EXPECT_EQ(tall, longNamed);
        EXPECT_EQ(doc.text(*doc.definition().control(QStringLiteral("lblCountTotal")), -1, 0),
                  QStringLiteral("5000条记录"));
    }
};

TEST_F(Rows, AListPrintOutIsPreparedInSlicesFromTheListsRows) {
    const GrowingList list;
    const report::Definition& def = list.def;
    const QString& sql = list.sql;
    const QVariantList& params = list.params;
    const auto atOnce = report::prepare(conn, def, sql, params);

    auto inSlices = report::prepareList(conn, def, sql, params, QDate::currentDate());
    EXPECT_FALSE(inSlices->isPrepared());
    EXPECT_EQ(inSlices->pageCount(), 0);
    int slices = 0;
    bool sawReading = false, sawMeasuring = false;
    while (!inSlices->prepareSome(0)) {
        ++slices;
        sawReading = sawReading || inSlices->isReading();
        sawMeasuring = sawMeasuring || (!inSlices->isReading() && inSlices->measuredPart() < 1);
    }
    EXPECT_GE(slices, 4);
    EXPECT_TRUE(sawReading);
    EXPECT_TRUE(sawMeasuring);
    GrowingList::expectPagesOf(*atOnce, *inSlices);

    // The list's rows, read to the end: taken as they are.
    auto listed = conn.openQuery(sql, params);
    listed->fetchAll();
    auto fromList = report::prepareList(conn, def, sql, params, QDate::currentDate(), listed);
    EXPECT_EQ(&fromList->rows(), listed.get());
    fromList->prepareAll();
    EXPECT_EQ(fromList->pageCount(), atOnce->pageCount());
    EXPECT_EQ(fromList->text(*fromList->definition().control(QStringLiteral("lblCountTotal")), -1, 0),
              QStringLiteral("5000条记录"));
    // Rows of other values, or a list that stopped reading, are no answer: the query runs itself.
    auto other = conn.openQuery(sql, {4000, kLongChinese});
    other->fetchAll();
    EXPECT_NE(&report::prepareList(conn, def, sql, params, QDate::currentDate(), other)->rows(), other.get());
    auto partial = conn.openQuery(sql, params);
    partial->fetchMore(100);
    partial->cancelFetch();
    auto fromPartial = report::prepareList(conn, def, sql, params, QDate::currentDate(), partial);
    EXPECT_NE(&fromPartial->rows(), partial.get());
    fromPartial->prepareAll();
    EXPECT_EQ(fromPartial->rows().rowCount(), 5000);
}

// The threads that measure long lists are the run's: a second list's preparing starts none, and a
// print-out dropped while its rows are being measured leaves them to the next, whose pages come out
// as the first's.
TEST_F(Rows, TheThreadsThatMeasureAreKeptFromOneListToTheNext) {
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one CPU: the rows are measured on the caller's thread";
    GrowingList list;
    // Long enough for the threads: more than a chunk of rows left to measure once all are read.
    list.params[0] = 20000;
    auto prepared = [&] {
        auto doc = report::prepareList(conn, list.def, list.sql, list.params, QDate::currentDate());
        while (!doc->prepareSome(0)) {
        }
        return doc;
    };
    const auto first = prepared();
    const int started = report::Document::measuringThreadsStarted();
    EXPECT_GT(started, 0);
    {
        auto dropped = report::prepareList(conn, list.def, list.sql, list.params, QDate::currentDate());
        // Read, then a chunk handed out at each step.
        for (int step = 0; step < 16 && !dropped->isPrepared(); ++step)
            dropped->prepareSome(0);
    }
    const auto second = prepared();
    EXPECT_EQ(report::Document::measuringThreadsStarted(), started);
    ASSERT_EQ(second->pageCount(), first->pageCount());
    int tall = 0;
    for (int p = 0; p < first->pageCount(); ++p) {
        const QList<report::PlacedBand> bands = first->layout().page(p);
        ASSERT_EQ(second->layout().page(p), bands) << p;
        for (int i = 0; i + 1 < bands.size(); ++i)
            tall += bands[i].kind == report::BandKind::Detail && bands[i + 1].kind == report::BandKind::Detail &&
                    bands[i + 1].top - bands[i].top > list.def.detail.height;
    }
    // The long names' rows, every 700th, but those last on their page.
    EXPECT_GE(tall, 20);
}

// A list still reading shares its rows as they come: the print-out measures what the list has
// read and waits for the rest without stepping the list's statement, and ends as from the whole
// list. Rows the list lets go of are read on; rows that stop short or are dropped under it give
// way to the print-out's own query.
TEST_F(Rows, AListStillReadingIsPrintedFromItsOwnRowsAsTheyCome) {
    const GrowingList list;
    const auto whole = report::prepare(conn, list.def, list.sql, list.params);
    auto fromList = [&](const std::shared_ptr<db::Recordset>& listed) {
        return report::prepareList(conn, list.def, list.sql, list.params, QDate::currentDate(), listed);
    };

    auto listed = conn.openQuery(list.sql, list.params);
    listed->fetchMore(200);
    auto doc = fromList(listed);
    EXPECT_EQ(&doc->rows(), listed.get());
    int slices = 0;
    for (;;) {
        const int read = listed->rowCount();
        if (doc->prepareSome(100000)) break;
        ASSERT_LT(++slices, 100);
        EXPECT_TRUE(doc->isReading());
        EXPECT_EQ(listed->rowCount(), read);
        listed->fetchMore(900); // the list's next slice
    }
    EXPECT_GE(slices, 5);
    EXPECT_EQ(&doc->rows(), listed.get());
    GrowingList::expectPagesOf(*whole, *doc);

    // The list lets go of its rows (its query changed, its window closed): read on here.
    listed = conn.openQuery(list.sql, list.params);
    listed->fetchMore(300);
    doc = fromList(listed);
    doc->prepareSome(100000);
    const db::Recordset* shared = listed.get();
    listed.reset();
    doc->prepareAll();
    EXPECT_EQ(&doc->rows(), shared);
    GrowingList::expectPagesOf(*whole, *doc);

    const std::function<void(db::Recordset&)> stops[] = {
        [](db::Recordset& rs) { rs.cancelFetch(); }, // reading stopped, or ended by an error
        [](db::Recordset& rs) { rs.close(); },
        [](db::Recordset& rs) { rs.requery(); }, // the list run anew: other rows under the numbers
    };
    for (const auto& stop : stops) {
        listed = conn.openQuery(list.sql, list.params);
        listed->fetchMore(1500);
        doc = fromList(listed);
        doc->prepareSome(100000);
        stop(*listed);
        while (!doc->prepareSome(100000))
            listed->fetchMore(900);
        EXPECT_NE(&doc->rows(), listed.get());
        GrowingList::expectPagesOf(*whole, *doc);
    }
}

// The preview of a document still being prepared shows how far it is and offers only 关闭; the
// pages and the other tools come when it is done, without a call that waits for all of it.
TEST_F(Rows, ThePreviewPreparesItsDocumentWhileTheWindowStaysLive) {
    report::Definition def = report::listReport(QStringLiteral("rptTest"), QStringLiteral("测试"),
                                                {{"lblId", "编号", "txtId", "id", 0, 900}});
    const QString sql = QStringLiteral(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<3000) SELECT i AS id FROM s");
    auto doc = report::prepareList(conn, def, sql, {}, QDate::currentDate());
    report::PreviewDialog dlg(doc);
    auto action = [&](const char* name) { return dlg.toolBar()->findChild<QAction*>(QLatin1String(name)); };
    ASSERT_NE(action("actPdf"), nullptr);
    EXPECT_FALSE(action("actPdf")->isEnabled());
    EXPECT_FALSE(action("actPrint")->isEnabled());
    EXPECT_TRUE(action("actClose")->isEnabled());
    dlg.show();
    ASSERT_TRUE(until([&] { return doc->isPrepared(); }, kLongWorkDeadlineMs));
    EXPECT_TRUE(action("actPdf")->isEnabled());
    EXPECT_TRUE(action("actPrint")->isEnabled());
    EXPECT_EQ(doc->pageCount(), 112);
    bool shown = false;
    for (const QLabel* l : dlg.findChildren<QLabel*>())
        shown = shown || l->text() == QStringLiteral(" / 112 ");
    EXPECT_TRUE(shown);
    dlg.view()->viewport()->repaint();
    EXPECT_FALSE(dlg.view()->lastPainted().isEmpty());
}

// A print-out whose rows take long to read shows its first page while the rest is still read
// beside the window, more pages as the rows come; closing the preview ends the read.
TEST_F(Rows, ThePreviewShowsItsFirstPageWhileTheRestIsRead) {
    conn.execute(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
                                "INSERT INTO t SELECT i FROM n"));
    // Each row counts over the whole table: a page's rows come in moments, all of them in minutes.
    const QString sql = QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<100000) "
                                       "SELECT i AS id, (SELECT count(*) FROM t WHERE v % 7 = i % 7) AS n FROM s");
    const report::Definition def = report::listReport(QStringLiteral("rptTest"), QStringLiteral("测试"),
                                                      {{"lblId", "编号", "txtId", "id", 0, 900}});
    auto doc = report::prepareList(conn, def, sql, {}, QDate::currentDate());
    ASSERT_TRUE(doc->rows().readsBeside());
    const std::weak_ptr<report::Document> held = doc;
    bool shownWhileRead = false, printOffered = true;
    int pagesShown = 0, pagesLater = 0;
    QElapsedTimer waited;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<report::PreviewDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        const auto d = held.lock();
        if (!shownWhileRead && d && dlg->view()->lastPainted().contains(0)) {
            shownWhileRead = d->isReading() && !d->isPrepared();
            pagesShown = dlg->view()->pages();
            printOffered = dlg->toolBar()->findChild<QAction*>(QStringLiteral("actPrint"))->isEnabled();
        }
        // More pages come while the read goes on; then 关闭.
        if ((shownWhileRead && dlg->view()->pages() > pagesShown) || waited.elapsed() > kLongWorkDeadlineMs) {
            pagesLater = dlg->view()->pages();
            watch.stop();
            dlg->reject();
        }
    });
    waited.start();
    watch.start();
    report::showPreview(std::move(doc), nullptr);
    EXPECT_TRUE(shownWhileRead) << "the first page waited for every row";
    EXPECT_GE(pagesShown, 1);
    EXPECT_GT(pagesLater, pagesShown);
    EXPECT_FALSE(printOffered) << "打印 before every page was laid out";
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(until([&] { return conn.readsBeside() == 0; })) << "closing the preview left its read running";
}

// A write that lands while a print-out's rows are read beside makes the read start over: the
// pages start over on the rows of the new state, never some rows of each.
TEST_F(Rows, APrintOutsRowsAreOfOneStateWhenAWriteLandsWhileTheyAreRead) {
    conn.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, note TEXT)"));
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200000) "
                                "INSERT INTO t SELECT i, printf('row %08d', i) FROM n"));
    const QString sql = QStringLiteral("SELECT id, note FROM t ORDER BY id");
    const report::Definition def = report::listReport(
        QStringLiteral("rptTest"), QStringLiteral("测试"),
        {{"lblId", "编号", "txtId", "id", 0, 900}, {"lblNote", "备注", "txtNote", "note", 900, 3000}});
    const auto ids = [](const db::Recordset& rows) {
        std::vector<qint64> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out.push_back(rows.value(r, 0).toLongLong());
        return out;
    };
    const std::vector<qint64> before = ids(conn.query(sql));
    auto doc = report::prepareList(conn, def, sql, {}, QDate::currentDate());
    ASSERT_TRUE(doc->rows().readsBeside());
    // Some rows taken and laid out, the rest still to come.
    ASSERT_TRUE(until([&] {
        doc->prepareSome(0);
        return doc->rowsRead() > 0;
    }));
    ASSERT_TRUE(doc->isReading());
    // The first row moves to the end.
    conn.execute(QStringLiteral("UPDATE t SET id = 1000000 WHERE id = 1"));
    doc->prepareAll();
    const db::Recordset after = conn.query(sql);
    const std::vector<qint64> printed = ids(doc->rows());
    EXPECT_TRUE(printed == ids(after) || printed == before) << "rows of both states";
    // The pages as those of the same rows read at once (the usual case: the write landed mid-read).
    if (printed == ids(after)) {
        const report::Document atOnce(def, conn.query(sql));
        ASSERT_EQ(doc->pageCount(), atOnce.pageCount());
        for (int p = 0; p < atOnce.pageCount(); ++p)
            ASSERT_EQ(doc->layout().page(p), atOnce.layout().page(p)) << p;
    }
}

TEST(ReportTextFit, ATextShrinksThenWrapsAndKeepsEveryCharacter) {
    ASSERT_EQ(kLongChinese.size(), 60);
    ASSERT_EQ(kLongLatin.size(), 60);
    const report::TextFitter fitter(report::kFontFamily);
    struct Case {
        QString text;
        double width;
        double room;
        int lines;    // expected number of lines
        bool smaller; // below the report's 9 points
        bool tallerThanRoom;
    };
    const QList<Case> cases = {
        {QStringLiteral("纪念邮票"), 2000, 300, 1, false, false},          // fits as it is
        {QStringLiteral("中华人民共和国成立"), 1500, 300, 1, true, false}, // 1620 at 9 pt: one line, smaller
        {kLongChinese, 3321, 390, 3, true, true},  // too long for one line at 7 pt: the row grows
        {kLongChinese, 6000, 390, 2, true, false}, // two lines within the row's room
        {kLongLatin, 1200, 300, 4, true, true},
    };
    for (const Case& c : cases) {
        const report::FittedText f = fitter.fit(c.text, 9, false, c.width, c.room);
        const std::string what = c.text.toStdString() + " in " + std::to_string(int(c.width));
        EXPECT_EQ(f.lines.size(), c.lines) << what;
        EXPECT_EQ(f.points < 9, c.smaller) << what;
        EXPECT_GE(f.points, report::kMinPoints) << what;
        EXPECT_EQ(f.height() > c.room, c.tallerThanRoom) << what;
        // Nothing lost, nothing added: the lines are the text, broken at blanks or anywhere.
        EXPECT_EQ(withoutBlanks(f.lines.join(QString())), withoutBlanks(c.text)) << what;
        EXPECT_FALSE(f.lines.join(QString()).contains(QChar(0x2026))) << what;
        for (const QString& line : f.lines)
            EXPECT_LE(fitter.metrics(f.points, false).horizontalAdvance(line), c.width + 1) << what;
    }
}

namespace {

// The fitter as it was before it judged sizes from one measurement: every size measured, and
// wrapped at every size the room might take; the reference the fitter's results must equal.
report::FittedText fitAtEverySize(const report::TextFitter& fitter, const QString& text, double basePoints, bool bold,
                                  double width, double room) {
    constexpr double step = 0.25;
    auto wrap = [&](double points) {
        QStringList lines;
        QTextLayout layout(text, fitter.font(points, bold));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString part = text.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            lines.append(part);
        }
        layout.endLayout();
        if (lines.isEmpty()) lines.append(text);
        return lines;
    };
    const QFontMetricsF& base = fitter.metrics(basePoints, bold);
    const double advance = base.horizontalAdvance(text);
    if (advance <= width || width <= 0 || text.isEmpty()) return {basePoints, {text}, base.height(), advance};
    double points = std::floor(basePoints * width / advance / step) * step;
    for (; points >= report::kMinPoints; points -= step) {
        const double shrunk = fitter.metrics(points, bold).horizontalAdvance(text);
        if (shrunk <= width) return {points, {text}, fitter.metrics(points, bold).height(), shrunk};
    }
    for (points = basePoints; points >= report::kMinPoints; points -= step) {
        const double lineHeight = fitter.metrics(points, bold).height();
        if (2 * lineHeight > room) continue;
        const QStringList lines = wrap(points);
        if (lines.size() * lineHeight <= room) return {points, lines, lineHeight};
    }
    return {report::kMinPoints, wrap(report::kMinPoints), fitter.metrics(report::kMinPoints, bold).height()};
}

// Names as collectors type them: Chinese of many characters, Latin words, punctuation, blanks.
QStringList collectorsNames() {
    const QString pool = QStringLiteral("中华人民共和国成立五十周年纪念邮票小型张北京天安门广场国庆大典阅兵式群众游行"
                                        "焰火晚会全景图案特别发行珍藏版本第一组全套票山水花鸟鱼虫龙凤麒麟熊猫长城黄河"
                                        "长江泰山黄山庐山峨眉（）《》，、。");
    const QStringList words = {QStringLiteral("Olympic"), QStringLiteral("Expo 2010"), QStringLiteral("souvenir sheet"),
                               QStringLiteral("WWII"), QStringLiteral("UPU")};
    QStringList names;
    quint32 seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % 100000);
    };
    for (int n = 0; n < 60; ++n) {
        QString name;
        const int length = 8 + next() % 80;
        while (name.size() < length) {
            if (next() % 9 == 0)
                name += QLatin1Char(' ') + words[next() % words.size()] + QLatin1Char(' ');
            else
                name += pool[next() % pool.size()];
        }
        names << name.trimmed();
    }
    names << kLongChinese << kLongLatin << QStringLiteral("纪念邮票第12345号 Commemorative issue 12345")
          << QStringLiteral("AVATAR WAVE Toy LTA WAVE AVATAR") << QStringLiteral("WWWWWWWWWWMMMMMMMMMMWWWWWWWWWW");
    return names;
}

} // namespace

// The fitter judges the sizes from one measurement of a text, and wraps it about once: its
// results are those of measuring and wrapping at every size, on names of every length in boxes
// of many widths and rooms, and it shapes a text a bounded number of times.
TEST(ReportTextFit, SizesJudgedFromOneMeasurementGiveTheResultsOfEverySize) {
    int fits = 0, worst = 0, total = 0, everySize = 0;
    for (const bool bold : {false, true}) {
        const report::TextFitter fitter(report::kFontFamily);
        for (const QString& text : collectorsNames())
            for (double width : {600.0, 1100.0, 1900.0, 3321.0, 5200.0})
                for (double room : {300.0, 390.0, 600.0, 900.0}) {
                    const std::string what = text.toStdString() + " in " + std::to_string(int(width)) + " room " +
                                             std::to_string(int(room)) + (bold ? " bold" : "");
                    const report::FittedText expected = fitAtEverySize(fitter, text, 9, bold, width, room);
                    const int before = fitter.measurements();
                    const report::FittedText f = fitter.fit(text, 9, bold, width, room);
                    const int shaped = fitter.measurements() - before;
                    EXPECT_EQ(f.points, expected.points) << what;
                    EXPECT_EQ(f.lines, expected.lines) << what;
                    EXPECT_EQ(f.lineHeight, expected.lineHeight) << what;
                    EXPECT_EQ(f.advance, expected.advance) << what;
                    // One measurement, one size checked on one line, the largest size the room
                    // may take wrapped, and a few halvings of the sizes below it at the most.
                    EXPECT_LE(shaped, 7) << what;
                    worst = std::max(worst, shaped);
                    total += shaped;
                    ++fits;
                    if (expected.lines.size() > 1) everySize += 1;
                }
    }
    EXPECT_GT(everySize, 100);
    // Nearly always once or twice.
    EXPECT_LT(double(total) / fits, 2.5) << "worst " << worst;
}

// Rows are measured only where the quick answer cannot tell a value stays on one line: that
// answer must never be wrong (the page count would change), and for the names of a real list it
// must be given (Chinese counted at the widest glyph sent nearly every row to the slow fitting).
// A number in a number format is measured by its length alone where it can be: the length bound
// is never short of the text formatValue writes (roundings that carry into one digit more, groups,
// signs), and a bound within the characters the box surely holds means one line as it stands.
TEST(ReportTextFit, ANumbersLengthBoundHoldsItsTextAndItsLine) {
    const report::TextFitter fitter(report::kFontFamily);
    const double values[] = {0,          0.004,      -0.004,          0.5,      -0.5,         9.995,     -9.995,
                             99.9996,    999.995,    -999.995,        999999.5, -1234567.891, 123456789, 999999999.5,
                             1e13 - 0.5, -1e14 + 1., 99999999999999.9};
    int quick = 0;
    for (const char* format : {"#,##0.00", "#,##0.000", "0", "0.00", "#,##0"}) {
        const report::NumberFormat number = report::numberFormat(QString::fromLatin1(format));
        for (const bool bold : {false, true})
            for (double width = 300; width <= 3000; width *= 1.07) {
                const int most = fitter.surelyOneLineChars(QStringLiteral("0123456789,.-"), 9, bold, width);
                for (const double value : values) {
                    const QString text = report::formatValue(value, QString::fromLatin1(format));
                    const int bound = report::numberTextLength(value, number);
                    const std::string what = text.toStdString() + " in " + std::to_string(int(width));
                    EXPECT_GE(bound, text.size()) << what;
                    if (bound > most) continue;
                    ++quick;
                    const report::FittedText fitted = fitter.fit(text, 9, bold, width, 300);
                    EXPECT_EQ(fitted.lines.size(), 1) << what;
                    EXPECT_EQ(fitted.lines.value(0), text) << what;
                    EXPECT_TRUE(fitter.surelyOneLine(text, 9, bold, width)) << what;
                }
            }
    }
    EXPECT_GT(quick, 500);
    EXPECT_EQ(report::numberTextLength(1e15, report::numberFormat(QStringLiteral("0"))), -1);
}

TEST(ReportTextFit, TheQuickOneLineAnswerAgreesWithFittingAndIsTight) {
    const report::TextFitter fitter(report::kFontFamily);
    const QStringList texts = {
        QStringLiteral("纪念邮票"),
        QStringLiteral("测试分类12"),
        QStringLiteral("纪念邮票第12345号 Commemorative issue 12345"),
        QStringLiteral("中华人民共和国成立"),
        kLongChinese,
        kLongLatin,
        QStringLiteral("J1000-10"),
        QStringLiteral("全套8枚"),
        QStringLiteral("1,234,567.890"),
        QStringLiteral("AVATAR WAVE Toy LTA"), // pairs a font may kern
        QStringLiteral("ＡＢＣ全角，标点。"),
        QStringLiteral("邮票😀小型张"),     // outside the basic plane
        QStringLiteral("Cafe\u0301 ăâ ệ"), // combining marks
        QStringLiteral("WWWWWWWWWWMMMMMMMMMM"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiii"),
    };
    int quick = 0, cases = 0;
    for (const double points : {9.0, 16.0})
        for (const bool bold : {false, true})
            for (const QString& text : texts)
                for (double width = 300; width <= 9000; width *= 1.07) {
                    const std::string what = text.toStdString() + " at " + std::to_string(points) + " pt in " +
                                             std::to_string(int(width)) + (bold ? " bold" : "");
                    const report::FittedText slow = fitter.fit(text, points, bold, width, 300);
                    const bool sure = fitter.surelyOneLine(text, points, bold, width);
                    ++cases;
                    if (sure) {
                        ++quick;
                        EXPECT_EQ(slow.lines.size(), 1) << what;
                        EXPECT_EQ(slow.lines.value(0), text) << what;
                    }
                    // Tight: a text with room to spare at the smallest size is answered at once
                    // (a character outside the basic plane is rare enough to count at the widest).
                    const double atMin = fitter.metrics(report::kMinPoints, bold).horizontalAdvance(text);
                    const bool basicPlane =
                        std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.isSurrogate(); });
                    if (basicPlane && atMin * 1.02 < width) {
                        EXPECT_TRUE(sure) << what;
                    }
                }
    EXPECT_GT(quick, cases / 2);
}

// A row whose name wraps over more lines than the band holds is taller; the rows after it move
// down, and the page count follows.
TEST_F(Rows, ARowWithAWrappedNameIsTallerAndThePagesFollow) {
    report::Definition def = report::listReport(
        QStringLiteral("rptTest"), QStringLiteral("测试"),
        {{"lblId", "编号", "txtId", "id", 0, 900}, {"lblName", "名称", "txtName", "name", 900, 3401}});
    auto doc =
        report::prepare(conn, def,
                        QStringLiteral("SELECT i AS id, CASE WHEN i IN (2,5) THEN ? ELSE '名称' || i END AS name "
                                       "FROM (WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s "
                                       "WHERE i<24) SELECT i FROM s)"),
                        {kLongChinese});
    const QList<report::PlacedBand> first = doc->layout().page(0);
    QList<int> tops;
    for (const report::PlacedBand& b : first)
        if (b.kind == report::BandKind::Detail) tops.append(b.top);
    ASSERT_GE(tops.size(), 3);
    EXPECT_EQ(tops[1] - tops[0], 300);
    EXPECT_GT(tops[2] - tops[1], 300 + 150); // three lines of 7 points
    // 24 rows of 300 fill the first page; the two tall ones push the last one over.
    EXPECT_EQ(doc->layout().rowsOn(0) + doc->layout().rowsOn(1), 24);
    EXPECT_LT(doc->layout().rowsOn(0), 24);
    EXPECT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(doc->layout().pageOfRow(23), 1);
    // Every row once, in order, above the page footer.
    int expected = 0;
    for (int p = 0; p < doc->pageCount(); ++p)
        for (const report::PlacedBand& b : doc->layout().page(p)) {
            if (b.kind == report::BandKind::Detail) {
                EXPECT_EQ(b.row, expected++);
            }
        }
    EXPECT_EQ(expected, 24);
}

// On paper no text is lost: a 60-character name comes out whole, without "…", and the program's
// own labels (a count of a large list) print whole too.
TEST_F(Rows, ALongNameComesOutWholeInThePdf) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "poppler-utils missing (scripts/setup-deps.sh installs it)";
    report::Definition def = report::listReport(QStringLiteral("rptTest"), QStringLiteral("测试"),
                                                {{"lblName", "名称", "txtName", "name", 0, 3401}});
    def.setText(QStringLiteral("lblCountTotal"), QStringLiteral("100013条记录"));
    for (const QString& name : {kLongChinese, kLongLatin, QStringLiteral("中华人民共和国成立五十周年纪念邮票")}) {
        auto doc = report::prepare(conn, def, QStringLiteral("SELECT ? AS name"), {name});
        const QString path = dir.filePath(QStringLiteral("wide.pdf"));
        ASSERT_TRUE(report::writePdf(*doc, path));
        const QString text = pdfText(path);
        EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
        EXPECT_TRUE(withoutBlanks(text).contains(withoutBlanks(name))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("100013条记录"))) << text.toStdString();
    }
}

// A name longer than a page (10,000 characters) is printed whole: it starts on the first page
// under the header, runs on over as many pages as it needs, each of its lines once, none of them
// into a page footer, and the rows after it follow.
TEST_F(Rows, ATextLongerThanAPageIsPrintedWholeOverThePagesItNeeds) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "poppler-utils missing (scripts/setup-deps.sh installs it)";
    report::Definition def = report::listReport(
        QStringLiteral("rptTest"), QStringLiteral("测试"),
        {{"lblId", "编号", "txtId", "id", 0, 900}, {"lblName", "名称", "txtName", "name", 900, 3401}});
    // Of characters none of the print-out's own texts use.
    QString own = report::companyLine();
    for (const report::Band* band : {&def.reportHeader, &def.pageHeader, &def.pageFooter, &def.reportFooter})
        for (const report::Control& c : band->controls)
            own += c.text;
    QString alphabet;
    for (char16_t u = 0x4E00; alphabet.size() < 512; ++u)
        if (!own.contains(QChar(u))) alphabet += QChar(u);
    QString name;
    for (int i = 0; i < 10000; ++i)
        name += alphabet[(i * 7) % 512];
    auto ofName = [&](QChar ch) { return alphabet.contains(ch); };
    auto doc = report::prepare(conn, def,
                               QStringLiteral("SELECT i AS id, CASE WHEN i = 2 THEN ? ELSE 'row ' || i END AS name "
                                              "FROM (WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s "
                                              "WHERE i<30) SELECT i FROM s)"),
                               {name});
    ASSERT_GE(doc->pageCount(), 3);
    // Page 1 holds the first row and the start of the long one.
    QList<int> onFirst;
    for (const report::PlacedBand& b : doc->layout().page(0))
        if (b.kind == report::BandKind::Detail) onFirst.append(b.row);
    EXPECT_EQ(onFirst, QList<int>({0, 1}));

    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(report::writePdf(*doc, path));
    const QString text = pdfText(path);
    QString printed;
    for (QChar ch : text)
        if (ofName(ch)) printed += ch;
    EXPECT_EQ(printed.size(), name.size());
    EXPECT_TRUE(printed == name) << "every character once, in order";
    EXPECT_TRUE(text.contains(QStringLiteral("row 30")));

    // Where every word of the name is on its page: above the page footer.
    const QString bbox = dir.filePath(QStringLiteral("long.html"));
    toolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, bbox});
    QFile html(bbox);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const report::Definition& d = doc->definition();
    const double footerTop = (d.paperHeight - d.marginBottom - d.pageFooter.height) / 20.0;
    QRegularExpressionMatchIterator words =
        QRegularExpression(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" "
                                          "yMax=\"([\\d.]+)\">([^<]*)</word>"))
            .globalMatch(QString::fromUtf8(html.readAll()));
    int checked = 0;
    while (words.hasNext()) {
        const QRegularExpressionMatch w = words.next();
        const QString word = w.captured(3);
        if (!std::any_of(word.begin(), word.end(), ofName)) continue;
        ++checked;
        EXPECT_LE(w.captured(2).toDouble(), footerTop + 0.5) << word.left(10).toStdString();
    }
    EXPECT_GT(checked, 50);
}

// A row running over many pages is fitted once, when it is measured: drawing its pages fits
// only the short rows, each on its one page, and every page draws the lines whose tops fall in
// its piece of the row, as fitting the whole text for that page did.
TEST_F(Rows, ARowOverManyPagesIsFittedOnceForTheDocument) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "poppler-utils missing (scripts/setup-deps.sh installs it)";
    // No texts but the rows' own: every Chinese character on the pages is the long name's.
    report::Definition def = smallDefinition();
    def.detail.controls[0].name = QStringLiteral("txtName");
    def.detail.controls[0].field = QStringLiteral("name");
    def.detail.controls[0].width = 3000;
    QString name;
    for (int i = 0; i < 6000; ++i)
        name += QChar(char16_t(0x4E00 + (i * 37) % 2000));
    auto doc = report::prepare(
        conn, def, QStringLiteral("SELECT 'first' AS name UNION ALL SELECT ? UNION ALL SELECT 'last'"), {name});
    const int pages = doc->pageCount();
    ASSERT_GE(pages, 4);

    const int before = doc->fitter().measurements();
    const report::PagePainter painter(*doc);
    QImage image(800, 600, QImage::Format_RGB32);
    for (int p = 0; p < pages; ++p) {
        QPainter qp(&image);
        report::PagePainter::scaleToTwips(qp, 96, 96);
        painter.paint(qp, p);
    }
    EXPECT_EQ(doc->fitter().measurements() - before, 2) << pages << " pages";

    // The lines of the whole text fitted anew, by the pieces of the row on each page.
    const report::Control& c = doc->definition().detail.controls[0];
    const report::FittedText whole = doc->fit(c, name, report::BandKind::Detail);
    QStringList expected(pages);
    for (int p = 0; p < pages; ++p)
        for (const report::PlacedBand& b : doc->layout().page(p)) {
            if (b.row != 1) continue;
            double lineTop = c.top + std::max(0.0, (c.height - whole.height()) / 2);
            for (const QString& line : whole.lines) {
                if (b.height < 0 || (lineTop >= b.offset && lineTop < b.offset + b.height)) expected[p] += line;
                lineTop += whole.lineHeight;
            }
        }
    EXPECT_EQ(expected.join(QString()), name);
    const QString path = dir.filePath(QStringLiteral("pieces.pdf"));
    ASSERT_TRUE(report::writePdf(*doc, path));
    const QStringList printed = pdfText(path).split(QLatin1Char('\f'));
    ASSERT_GE(printed.size(), pages);
    for (int p = 0; p < pages; ++p) {
        QString ofName;
        for (QChar ch : printed[p])
            if (ch.unicode() >= 0x4E00 && ch.unicode() < 0x4E00 + 2000) ofName += ch;
        EXPECT_TRUE(ofName == expected[p]) << "page " << p + 1;
    }
}

// A text of hundreds of thousands of characters takes longer to shape than a step of the preview
// may last: its row is measured on a measuring thread while the steps go on, and only the short
// rows on the caller's thread. Its pages are laid out for it all the same.
TEST_F(Rows, ARowOfAVeryLongTextIsMeasuredOffTheCallersThread) {
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "no measuring threads on one CPU";
    report::Definition def = report::listReport(
        QStringLiteral("rptTest"), QStringLiteral("测试"),
        {{"lblId", "编号", "txtId", "id", 0, 900}, {"lblName", "名称", "txtName", "name", 900, 3401}});
    QString name;
    for (int i = 0; i < 200000; ++i)
        name += QChar(char16_t(0x4E00 + (i * 37) % 2000));
    auto doc = std::make_shared<report::Document>(
        def,
        conn.openQuery(QStringLiteral("SELECT i AS id, CASE WHEN i = 5 THEN ? ELSE 'row ' || i END AS name "
                                      "FROM (WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s "
                                      "WHERE i<40) SELECT i FROM s)"),
                       {name}),
        QDate(2024, 1, 1));
    int steps = 0;
    while (!doc->prepareSome(30))
        ASSERT_LT(++steps, 100000);
    EXPECT_EQ(doc->fitter().measurements(), 0) << "the long text was shaped on the caller's thread";
    const report::Control& c = doc->definition().detail.controls[1];
    ASSERT_NE(doc->keptFit(c, 4), nullptr);
    EXPECT_EQ(doc->keptFit(c, 4)->lines.join(QString()), name);
    EXPECT_GT(doc->pageCount(), 20);
    EXPECT_EQ(doc->layout().pageOfRow(39), doc->pageCount() - 1);
}

// On a machine of one CPU the document has no measuring threads: the window's thread measures
// the rows itself, in steps, and a step of names that all wrap keeps to its budget (told in the
// thread's CPU time, which another process's load does not stretch), never 100 ms.
TEST_F(Rows, OnOneCpuAStepOfWrappingNamesKeepsTheWindowAnswering) {
#if defined(__SANITIZE_ADDRESS__)
    // The CPU time of a step is the figure judged, and a sanitizer's build measures text several
    // times slower than the program does.
    GTEST_SKIP() << "CPU time of a step is not the program's under the sanitizers";
#endif
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    struct Restore {
        cpu_set_t set;
        ~Restore() { sched_setaffinity(0, sizeof set, &set); }
    } restore{all};
    ASSERT_EQ(QThread::idealThreadCount(), 1);

    report::Definition def = report::listReport(
        QStringLiteral("rptTest"), QStringLiteral("测试"),
        {{"lblId", "编号", "txtId", "id", 0, 900}, {"lblName", "名称", "txtName", "name", 900, 1701}}, 600);
    const QStringList names = collectorsNames();
    QString sql = QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM s WHERE i<2999) "
                                 "SELECT i AS id, CASE i % 5");
    QVariantList params;
    for (int k = 0; k < 5; ++k) {
        sql += QStringLiteral(" WHEN %1 THEN ? || i").arg(k);
        params << names[k * 7];
    }
    sql += QStringLiteral(" END AS name FROM s");
    auto doc = std::make_shared<report::Document>(def, conn.openQuery(sql, params), QDate(2024, 1, 1));
    double longest = 0;
    int steps = 0;
    for (bool done = false; !done; ++steps) {
        const double before = threadCpuMs();
        done = doc->prepareSome(30);
        longest = std::max(longest, threadCpuMs() - before);
        ASSERT_LT(steps, 100000);
    }
    EXPECT_LE(longest, 100) << steps << " steps";
    EXPECT_GT(steps, 3);
    EXPECT_EQ(doc->rows().rowCount(), 3000);
}

TEST(ReportTextFit, TabsAndLineBreaksPrintAsBlanksAndBreaks) {
    const report::TextFitter fitter(report::kFontFamily);
    EXPECT_EQ(fitter.fit(QStringLiteral("纪念\t邮票"), 9, false, 3000, 300).lines,
              QStringList({QStringLiteral("纪念 邮票")}));
    EXPECT_EQ(fitter.fit(QStringLiteral("第一行\r\n第二行\n\n第四行\r第五行"), 9, false, 3000, 2000).lines,
              QStringList({QStringLiteral("第一行"), QStringLiteral("第二行"), QString(), QStringLiteral("第四行"),
                           QStringLiteral("第五行")}));
    EXPECT_FALSE(fitter.surelyOneLine(QStringLiteral("纪念\n邮票"), 9, false, 3000));
    // A line break makes its row taller, as a wrapped name does.
    const report::FittedText f = fitter.fit(QStringLiteral("纪念\n邮票"), 9, false, 3000, 300);
    EXPECT_EQ(f.lines, QStringList({QStringLiteral("纪念"), QStringLiteral("邮票")}));
}

// The page set-up starts from the print-out's own paper (landscape A4, margins of an inch) and
// what is chosen there lays the pages out again: rows per page from the new height; paper too
// narrow for the columns or too low for a row is refused with the reason, and nothing changes.
TEST_F(Rows, PageSetUpShowsTheRealPageAndChangesRowsPerPage) {
    ScriptedMessages boxes;
    auto doc = report::prepare(conn,
                               report::listReport(QStringLiteral("rptTest"), QStringLiteral("测试"),
                                                  {{"lblId", "编号", "txtId", "id", 0, 900},
                                                   {"lblName", "名称", "txtName", "name", 900, 12700}}),
                               QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE "
                                              "i<200) SELECT i AS id, '名称' || i AS name FROM s"));
    report::PreviewDialog dlg(doc);
    EXPECT_EQ(doc->layout().rowsPerPage(), 27);
    const int a4Pages = doc->pageCount();

    QPageLayout shown;
    report::PreviewDialog::setPageSetupHook([&](QPageLayout& layout) {
        shown = layout;
        layout.setPageSize(QPageSize(QPageSize::A3));
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMargins(QMarginsF(10, 10, 10, 10));
        return true;
    });
    dlg.pageSetup();
    report::PreviewDialog::setPageSetupHook({});
    EXPECT_EQ(shown.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(shown.pageSize().id(), QPageSize::A4);
    const QMarginsF mm = shown.margins(QPageLayout::Millimeter);
    EXPECT_NEAR(mm.left(), 25.4, 0.05);
    EXPECT_NEAR(mm.top(), 25.4, 0.05);
    EXPECT_NEAR(mm.right(), 25.4, 0.05);
    EXPECT_NEAR(mm.bottom(), 25.4, 0.05);

    // A3 landscape with 10 mm margins: 297 mm high, much more room for rows.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(doc->definition().paperWidth, 23811);
    EXPECT_EQ(doc->definition().paperHeight, 16838);
    EXPECT_EQ(doc->definition().marginTop, 567);
    EXPECT_EQ(doc->layout().rowsPerPage(), (16838 - 567 - 567 - 450 - 450) / 300);
    EXPECT_LT(doc->pageCount(), a4Pages);
    EXPECT_EQ(dlg.view()->currentPage(), 0);
    // The preview's page box and the page texts follow.
    const QString pageNo = doc->text(*doc->definition().control(QStringLiteral("lblPageNo")), -1, 0);
    EXPECT_EQ(pageNo, QStringLiteral("第1页 共%1页").arg(doc->pageCount()));

    struct Case {
        QPageSize::PageSizeId size;
        QPageLayout::Orientation orientation;
        double sides, topBottom; // margins in mm
        bool fits;
        int rowsPerPage;
    };
    // The columns need 13600 twips, 240 mm; page header and footer 900 twips.
    const QList<Case> cases = {
        {QPageSize::A4, QPageLayout::Landscape, 25.4, 25.4, true, 27},
        {QPageSize::A4, QPageLayout::Landscape, 25.4, 50, true, (11906 - 2 * 2835 - 900) / 300},
        {QPageSize::A4, QPageLayout::Portrait, 25.4, 25.4, false, 0}, // 159 mm wide
        {QPageSize::A5, QPageLayout::Landscape, 5, 5, false, 0},      // 200 mm wide
        {QPageSize::A4, QPageLayout::Landscape, 10, 95, false, 0},    // no room for one row
        {QPageSize::Letter, QPageLayout::Landscape, 10, 10, true, (12240 - 2 * 567 - 900) / 300},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        const int before = doc->layout().rowsPerPage();
        const int pagesBefore = doc->pageCount();
        const QPageLayout layout(QPageSize(c.size), c.orientation,
                                 QMarginsF(c.sides, c.topBottom, c.sides, c.topBottom), QPageLayout::Millimeter);
        EXPECT_EQ(dlg.applyPageLayout(layout), c.fits) << c.size << " " << c.topBottom;
        if (c.fits) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            EXPECT_EQ(doc->layout().rowsPerPage(), c.rowsPerPage) << c.size << " " << c.topBottom;
        } else {
            ASSERT_EQ(boxes.shown.size(), 1) << c.size << " " << c.topBottom;
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("无法排版"))) << boxes.lastText().toStdString();
            EXPECT_EQ(doc->layout().rowsPerPage(), before);
            EXPECT_EQ(doc->pageCount(), pagesBefore);
        }
    }
    // What is printed follows the set-up too: the PDF's pages are Letter, landscape.
    const QString path = dir.filePath(QStringLiteral("letter.pdf"));
    ASSERT_TRUE(report::writePdf(*doc, path));
    const QString out = toolOutput(QStringLiteral("pdfinfo"), {path});
    if (!out.isNull()) {
        EXPECT_TRUE(out.contains(QStringLiteral("792 x 612"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages: *%1\n").arg(doc->pageCount()))))
            << out.toStdString();
    }
}

// 导出PDF proposes the title as the file name in the documents folder, then in the folder last
// written to; the PDF's Title is the print-out's title.
TEST_F(Rows, PdfExportProposesTheTitleAndWritesItAsTheDocumentTitle) {
    ScriptedMessages boxes;
    report::Definition def = report::listReport(QStringLiteral("rptOrderList"), QStringLiteral("单据"),
                                                {{"lblId", "编号", "txtId", "id", 0, 900}});
    def.setText(QStringLiteral("lblTitle"), QStringLiteral("现款采购"));
    auto doc = report::prepare(conn, def, QStringLiteral("SELECT 1 AS id"));
    report::PreviewDialog dlg(doc);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QStringList proposals;
    const QString chosen = dir.filePath(QStringLiteral("out/采购单.pdf"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    report::PreviewDialog::setSavePathHook([&](const QString& proposed) {
        proposals.append(proposed);
        return proposals.size() == 1 ? chosen : QString();
    });
    dlg.exportPdf();
    dlg.exportPdf(); // cancelled
    report::PreviewDialog::setSavePathHook({});
    ASSERT_EQ(proposals.size(), 2);
    EXPECT_EQ(proposals[0], QDir(documents).filePath(QStringLiteral("现款采购.pdf")));
    EXPECT_EQ(proposals[1], dir.filePath(QStringLiteral("out/现款采购.pdf")));
    EXPECT_TRUE(boxes.shown.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(chosen));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    ASSERT_FALSE(pdfinfo.isEmpty()) << "poppler-utils missing (scripts/setup-deps.sh installs it)";
    QProcess info;
    info.start(pdfinfo, {chosen});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Title: *现款采购\n")))) << out.toStdString();
}

// The preview and its page set-up as a user sees them, at both screen sizes the program supports;
// only when QV_SCREENSHOT_DIR names a folder.
TEST_F(Rows, Screenshots) {
    const QString folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "QV_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    auto doc = report::prepare(
        conn,
        report::listReport(
            QStringLiteral("rptTest"), QStringLiteral("测试"),
            {{"lblId", "编号", "txtId", "id", 0, 900},
             {"lblName", "名称", "txtName", "name", 900, 3401},
             {"lblPrice", "面值", "txtPrice", "price", 4301, 1125, QStringLiteral("#,##0.000"), report::Align::Right},
             {"lblUnit", "单位", "txtUnit", "unit", 5426, 570}}),
        QStringLiteral(
            "SELECT i AS id, CASE i % 3 WHEN 0 THEN ? WHEN 1 THEN '中华人民共和国成立五十周年纪念邮票小型张' "
            "ELSE '名称' || i END AS name, i*1234.5 AS price, '枚' AS unit FROM (WITH RECURSIVE s(i) AS "
            "(SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<60) SELECT i FROM s)"),
        {kLongChinese});
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    {
        // A long list while it is prepared: how far it is, and only 关闭 offered.
        auto preparing = report::prepareList(
            conn,
            report::listReport(QStringLiteral("rptTest"), QStringLiteral("测试"),
                               {{"lblId", "编号", "txtId", "id", 0, 900}}),
            QStringLiteral(
                "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<3000000) SELECT i AS id FROM s"),
            {}, QDate::currentDate());
        report::PreviewDialog busy(preparing);
        EXPECT_TRUE(screenshots::shoot(&busy, folder, QStringLiteral("preview-preparing-") + size));
    }
    report::PreviewDialog dlg(doc);
    EXPECT_TRUE(screenshots::shoot(&dlg, folder, QStringLiteral("preview-") + size));
    QTimer::singleShot(800, [&] {
        QWidget* setup = QApplication::activeModalWidget();
        if (setup && setup != &dlg) {
            screenshots::shoot(setup, folder, QStringLiteral("pagesetup-") + size);
            setup->close();
        }
    });
    dlg.pageSetup();
}

// An export goes on without its note, but a note that cannot be written is said in the log, with
// what stood in its way: its folder cannot be made, or its name is taken by a folder.
TEST(ExportNotes, ANoteThatCannotBeWrittenIsLogged) {
    QTemporaryDir dir;
    writeAll(dir.filePath(QStringLiteral("file")), "x");
    const QString taken = dir.filePath(QStringLiteral("taken"));
    // The notes are named "<process>-<number>.export", the numbers counting up from 1.
    for (int n = 1; n <= 200; ++n)
        ASSERT_TRUE(QDir().mkpath(
            QDir(taken).filePath(QStringLiteral("%1-%2.export").arg(QCoreApplication::applicationPid()).arg(n))));
    const struct {
        const char* what;
        QString folder;
    } cases[] = {{"a folder under a file", dir.filePath(QStringLiteral("file/notes"))},
                 {"the note's name taken", taken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        report::setExportNotesFolder(c.folder);
        { report::ExportNote note(dir.filePath(QStringLiteral("out.pdf.part"))); }
        report::setExportNotesFolder(QString());
        EXPECT_TRUE(log.text().contains(QStringLiteral("report.ExportNote()"))) << log.text().toStdString();
    }
}
