// The print preview worked by the keys alone: every tool answers the key its tooltip names, Tab
// walks the tools from the pages, each tool shows an icon of the program's one set; and its page
// set-up keeps a refused choice to be mended and the accepted one for the next print-out.
#include "app/core/messageservice.h"
#include "app/db/connection.h"
#include "app/print/listreport.h"
#include "app/print/reportdocument.h"
#include "app/print/reportpreview.h"
#include "app/ui/listgrid.h"
#include "app/ui/themeicons.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPageLayout>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class PreviewTools : public ::testing::Test {
protected:
    void SetUp() override { conn.create(dir.filePath(QStringLiteral("t.db")), QStringLiteral("pw")); }
    void TearDown() override {
        report::PreviewDialog::setPageSetupHook({});
        report::PreviewDialog::setSavePathHook({});
        report::PreviewDialog::forgetChosenPageSetup();
        report::setToolIcons({});
    }
    // A list of n rows (the query's one value) whose two columns need 240 mm of paper width.
    static report::Definition definition() {
        return report::listReport(
            QStringLiteral("rptTest"), QStringLiteral("测试"),
            {{"lblId", "编号", "txtId", "id", 0, 900}, {"lblName", "名称", "txtName", "name", 900, 12700}});
    }
    static QString query() {
        return QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<?) SELECT i AS "
                              "id, '名称' || i AS name FROM s");
    }
    std::shared_ptr<report::Document> document(int n) { return report::prepare(conn, definition(), query(), {n}); }
    static void showActive(report::PreviewDialog& dlg) {
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }
    static QAction* tool(report::PreviewDialog& dlg, const char* name) {
        return dlg.toolBar()->findChild<QAction*>(QLatin1String(name));
    }
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    }
    QTemporaryDir dir;
    db::Connection conn;
    ScriptedMessages boxes;
};

} // namespace

TEST_F(PreviewTools, EveryToolAnswersTheKeyItsTooltipNames) {
    auto doc = document(200);
    report::PreviewDialog dlg(doc);
    showActive(dlg);
    ASSERT_GT(doc->pageCount(), 3);
    report::PageView* view = dlg.view();
    EXPECT_EQ(QApplication::focusWidget(), view);

    struct Case {
        const char* tool;
        QString tip;
    };
    const Case tips[] = {
        {"actFirst", QStringLiteral("首页 (Ctrl+Home)")},
        {"actPrevious", QStringLiteral("上一页 (PgUp)")},
        {"actNext", QStringLiteral("下一页 (PgDown)")},
        {"actLast", QStringLiteral("末页 (Ctrl+End)")},
        {"actZoomOut", QStringLiteral("缩小 (Ctrl+-)")},
        {"actZoomIn", QStringLiteral("放大 (Ctrl++)")},
        {"actFitWidth", QStringLiteral("适合宽度 (W)")},
        {"actFitPage", QStringLiteral("整页 (F)")},
        {"actPageSetup", QStringLiteral("页面设置 (Ctrl+Shift+P)")},
        {"actPrint", QStringLiteral("打印 (Ctrl+P)")},
        {"actPdf", QStringLiteral("导出PDF (Ctrl+S)")},
        {"actClose", QStringLiteral("关闭 (Esc)")},
    };
    for (const Case& c : tips) {
        QAction* a = tool(dlg, c.tool);
        ASSERT_NE(a, nullptr) << c.tool;
        EXPECT_EQ(a->toolTip(), c.tip) << c.tool;
    }
    auto* pageBox = dlg.findChild<QSpinBox*>(QStringLiteral("pageBox"));
    ASSERT_NE(pageBox, nullptr);
    EXPECT_EQ(pageBox->toolTip(), QStringLiteral("转到页 (Ctrl+G)"));

    // Paging.
    press(Qt::Key_PageDown);
    EXPECT_EQ(view->currentPage(), 1);
    press(Qt::Key_PageDown);
    press(Qt::Key_PageUp);
    EXPECT_EQ(view->currentPage(), 1);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->currentPage(), doc->pageCount() - 1);
    EXPECT_EQ(pageBox->value(), doc->pageCount());
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->currentPage(), 0);
    // Ctrl+G puts the focus in the page box: a number and Enter go to that page.
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), pageBox);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    press(Qt::Key_Return);
    EXPECT_EQ(view->currentPage(), 2);

    // Zoom.
    view->setFocus();
    const double zoom = view->zoom();
    press(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_NEAR(view->zoom(), zoom * 1.25, 1e-9);
    press(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_NEAR(view->zoom(), zoom * 1.25 * 1.25, 1e-9);
    press(Qt::Key_Minus, Qt::ControlModifier);
    press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_NEAR(view->zoom(), zoom, 1e-9);
    press(Qt::Key_Plus, Qt::ControlModifier);
    press(Qt::Key_F);
    EXPECT_LE(view->zoom(), zoom); // the whole page is no wider than the view
    press(Qt::Key_Plus, Qt::ControlModifier);
    press(Qt::Key_W);
    EXPECT_NEAR(view->zoom(), zoom, 1e-9); // the preview opens fitted to the width

    // The page set-up, the print dialog, the PDF and the close.
    int setups = 0;
    report::PreviewDialog::setPageSetupHook([&](QPageLayout&) {
        ++setups;
        return false;
    });
    press(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(setups, 1);
    QStringList saves;
    report::PreviewDialog::setSavePathHook([&](const QString& proposed) {
        saves << proposed;
        return QString();
    });
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves.size(), 1);
    QString printTitle;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w != &dlg) {
            printTitle = w->windowTitle();
            w->close();
        }
    });
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(printTitle.isEmpty());
    EXPECT_TRUE(dlg.isVisible());
    showActive(dlg);
    press(Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

// Tab from the pages walks every tool left to right, and Space on one runs it.
TEST_F(PreviewTools, TabWalksTheToolsAndSpaceRunsThem) {
    report::setToolIcons(themeIcons::icon);
    auto doc = document(200);
    report::PreviewDialog dlg(doc);
    // The size the preview takes on a 1024×768 screen: every tool shows, none is behind "»".
    dlg.resize(1024 * 4 / 5, 768 * 9 / 10);
    showActive(dlg);
    QStringList walked;
    for (int i = 0; i < 14; ++i) {
        press(Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        if (auto* button = qobject_cast<QToolButton*>(w))
            walked << button->defaultAction()->objectName();
        else if (w == dlg.view())
            walked << QStringLiteral("view");
        else if (qobject_cast<QSpinBox*>(w))
            walked << w->objectName();
        else
            walked << (w ? w->metaObject()->className() : "none");
    }
    const QStringList expected = {"actFirst",   "actPrevious", "pageBox",     "actNext",    "actLast",
                                  "actZoomOut", "actZoomIn",   "actFitWidth", "actFitPage", "actPageSetup",
                                  "actPrint",   "actPdf",      "actClose",    "view"};
    EXPECT_EQ(walked.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());

    // Tab to 末页, then Space.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(qobject_cast<QToolButton*>(QApplication::focusWidget())->defaultAction(), tool(dlg, "actLast"));
    press(Qt::Key_Space);
    EXPECT_EQ(dlg.view()->currentPage(), doc->pageCount() - 1);
}

// The tools show the program's icons, a different one for each; 关闭 and 打印 the same as
// everywhere else in the program.
TEST_F(PreviewTools, EveryToolShowsAnIconOfTheProgramsSet) {
    report::setToolIcons(themeIcons::icon);
    auto doc = document(10);
    report::PreviewDialog dlg(doc);
    QStringList seen;
    for (QAction* a : dlg.toolBar()->actions()) {
        if (a->isSeparator() || a->objectName().isEmpty()) continue;
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        EXPECT_FALSE(seen.contains(a->icon().name())) << a->icon().name().toStdString();
        seen << a->icon().name();
    }
    EXPECT_EQ(seen.size(), 12);
    EXPECT_EQ(tool(dlg, "actClose")->icon().name(), themeIcons::icon("window-close").name());
    EXPECT_EQ(tool(dlg, "actPrint")->icon().name(), themeIcons::icon("document-print").name());
}

// A paper the print-out cannot be laid out on is refused with the reason and the set-up comes back
// with the user's choices in it; the set-up accepted is the paper of the next print-out.
TEST_F(PreviewTools, ARefusedPaperKeepsTheChoicesAndTheAcceptedOneIsKept) {
    auto doc = document(200);
    const int a4Width = doc->definition().paperWidth;
    QList<QPageLayout> shown;
    const QPageLayout portrait(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 14, 16, 18),
                               QPageLayout::Millimeter);
    const QPageLayout a3(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);
    {
        report::PreviewDialog dlg(doc);
        report::PreviewDialog::setPageSetupHook([&](QPageLayout& layout) {
            shown << layout;
            if (shown.size() == 1) layout = portrait; // 159 mm wide: refused
            if (shown.size() == 2) return false;      // cancelled, with the refused choice in view
            return true;
        });
        dlg.pageSetup();
        ASSERT_EQ(shown.size(), 2);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("无法排版"))) << boxes.lastText().toStdString();
        EXPECT_TRUE(shown[1].isEquivalentTo(portrait));
        EXPECT_EQ(doc->definition().paperWidth, a4Width);

        // Mended in the set-up that came back: A3 landscape fits.
        shown.clear();
        report::PreviewDialog::setPageSetupHook([&](QPageLayout& layout) {
            shown << layout;
            layout = shown.size() == 1 ? portrait : a3;
            return true;
        });
        dlg.pageSetup();
        EXPECT_EQ(shown.size(), 2);
        EXPECT_TRUE(shown[1].isEquivalentTo(portrait));
        EXPECT_EQ(doc->definition().paperWidth, 23811);
    }
    // The next print-out opens on A3 too, and its set-up shows it.
    auto next = document(20);
    report::PreviewDialog again(next);
    EXPECT_EQ(next->definition().paperWidth, 23811);
    EXPECT_EQ(next->definition().marginTop, 567);
    shown.clear();
    report::PreviewDialog::setPageSetupHook([&](QPageLayout& layout) {
        shown << layout;
        return false;
    });
    again.pageSetup();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].pageSize().id(), QPageSize::A3);
}

// The preview of a list still reading: the list reads on in its own slices while the preview
// waits for its rows, the print-out is made of the list's own rows, and the list shows them all.
TEST_F(PreviewTools, AListStillReadingReadsOnUnderThePreviewOfItsRows) {
    ListGrid grid;
    grid.setRecordset(conn.openQuery(query(), {20000}));
    ASSERT_TRUE(grid.isLoading());
    const auto doc = report::prepareList(conn, definition(), query(), {20000}, QDate::currentDate(), grid.recordset());
    report::PreviewDialog dlg(doc);
    dlg.show();
    ASSERT_TRUE(until([&] { return doc->isPrepared() && !grid.isLoading(); }, kLongWorkDeadlineMs));
    EXPECT_EQ(&doc->rows(), grid.recordset().get());
    EXPECT_EQ(doc->rows().rowCount(), 20000);
    EXPECT_EQ(grid.rowCount(), 20000);
}

// A page number in full-width digits, typed or committed by an input method, turns to that page as
// ASCII digits do; the box refused them without a word.
TEST_F(PreviewTools, ThePageBoxTakesFullWidthDigits) {
    auto doc = document(200);
    report::PreviewDialog dlg(doc);
    showActive(dlg);
    ASSERT_GT(doc->pageCount(), 3);
    auto* box = dlg.findChild<QSpinBox*>(QStringLiteral("pageBox"));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("３"));
    QApplication::sendEvent(box, &typed);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(dlg.view()->currentPage(), 2);

    box->selectAll();
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("２"));
    QApplication::sendEvent(box, &committed);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(dlg.view()->currentPage(), 1);

    // A page pasted with its line end, or with a character that shows nothing, is that page, as
    // every number box reads it; it was said to be no page.
    const struct {
        QString pasted;
        int page; // counted from 0
    } pastes[] = {{QStringLiteral("3\n"), 2}, {QStringLiteral("\u200B4\r\n"), 3}, {QStringLiteral(" 2 "), 1}};
    for (const auto& [pasted, page] : pastes) {
        SCOPED_TRACE(pasted.toStdString());
        boxes.shown.clear();
        box->setFocus();
        box->selectAll();
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Enter);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        EXPECT_EQ(dlg.view()->currentPage(), page);
    }
}

// What is no page of the print-out, typed or pasted into the page box (a word, 0, a page past the
// last), stays in the box and is said by Enter or by leaving the box; the page shown stays. The box
// went back to the page shown without a word.
TEST_F(PreviewTools, ThePageBoxSaysWhatIsNoPageAndKeepsIt) {
    auto doc = document(200);
    report::PreviewDialog dlg(doc);
    showActive(dlg);
    const int pages = doc->pageCount();
    ASSERT_GT(pages, 3);
    auto* box = dlg.findChild<QSpinBox*>(QStringLiteral("pageBox"));
    ASSERT_NE(box, nullptr);
    const QString past = QString::number(pages + 1);
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("0"), past, QStringLiteral("1e2")}) {
        for (const bool byEnter : {true, false}) {
            SCOPED_TRACE(typed.toStdString() + (byEnter ? " Enter" : " left"));
            boxes.shown.clear();
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, typed);
            EXPECT_EQ(box->text(), typed);
            if (byEnter)
                QTest::keyClick(box, Qt::Key_Enter);
            else
                QTest::keyClick(box, Qt::Key_Tab);
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("转到页"))) << boxes.lastText().toStdString();
            EXPECT_TRUE(boxes.lastText().contains(typed)) << boxes.lastText().toStdString();
            EXPECT_EQ(box->text(), typed);
            EXPECT_EQ(dlg.view()->currentPage(), 0);
        }
    }
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(dlg.view()->currentPage(), 1);
}
