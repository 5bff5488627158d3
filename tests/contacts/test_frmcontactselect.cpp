// The contact picker and the contact list print-out on a real data file: the pick handed back as
// a small result, the picker searched with the caller's text, its own item tools, the print-out
// of the listed contacts from the contact window and the picker with its pages, count line and
// PDF, and screenshots of the dialog and the picker when QV_SCREENSHOT_DIR names a folder.
#include "tests/contacts/contactbook.h"

#include "app/core/clslangchs.h"
#include "app/print/reportpainter.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "app/ui/screenfit.h"
#include "classes/navtrees.h"
#include "contacts/contactpicker.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactitem.h"
#include "contacts/frmcontactselect.h"
#include "contacts/rptcontactlist.h"
#include "tests/screenshots.h"
#include "tests/until.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace contactTest;
using modCommonDB::gConn;

namespace {

class ContactPicker : public ContactBook {
protected:
    void SetUp() override {
        ContactBook::SetUp();
        if (HasFatalFailure()) return;
        report::setPreviewHook([this](const std::shared_ptr<const report::Document>& doc) { previews.append(doc); });
    }
    void TearDown() override {
        report::setPreviewHook({});
        ContactBook::TearDown();
    }
    // Runs step inside the picker's own event loop once it shows, then closes it if still open.
    static void drive(std::function<void(frmContactSelect*)> step) {
        QTimer::singleShot(0, [step] {
            auto* p = qobject_cast<frmContactSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(p, nullptr);
            step(p);
            if (p->isVisible()) p->abMain_ToolClick(QStringLiteral("miFileExit"));
        });
    }
    static void choose(ContactNavigator* nav, const char* key) {
        nav->setCurrTab(0);
        nav->treClass->setCurrentItem(navTree::find(nav->treClass, QString::fromLatin1(key)));
    }
    static QString text(const report::Document& doc, const char* control, int row = -1, int page = 0) {
        const report::Control* c = doc.definition().control(QString::fromLatin1(control));
        return c ? doc.text(*c, row, page) : QStringLiteral("<no control>");
    }

    ScriptedMessages boxes;
    QList<std::shared_ptr<const report::Document>> previews;
};

} // namespace

TEST_F(ContactPicker, APickSearchedWithTheTypedTextHandsBackTheContact) {
    QString title, keyword;
    int listed = -1;
    bool selectShown = false;
    drive([&](frmContactSelect* p) {
        title = p->windowTitle();
        keyword = p->mixNav->txtText->text();
        listed = p->mixList->RecordCount();
        selectShown = p->abMain()->toolVisible(QStringLiteral("miItemSelect"));
        p->abMain_ToolClick(QStringLiteral("miItemSelect"));
    });
    const std::optional<ContactPick> pick = pickContact(nullptr, QStringLiteral(" O'Brien "));
    EXPECT_EQ(title, QStringLiteral("联系人"));
    EXPECT_EQ(keyword, QStringLiteral("O'Brien"));
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(selectShown);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->contactId, 100002);
    EXPECT_EQ(pick->contactName, QStringLiteral("O'Brien"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();

    // The search looks at more than the lookup (here contact 100002's id and 100005's remark):
    // the first row is current and a double click picks it.
    RecordId current = kNoRecord;
    drive([&](frmContactSelect* p) {
        listed = p->mixList->RecordCount();
        current = p->mixItem->IDCurr;
        EXPECT_TRUE(p->abMain()->toolEnabled(QStringLiteral("miItemSelect")));
        emit p->mixList->ListDblClick();
    });
    const std::optional<ContactPick> first = pickContact(nullptr, QStringLiteral("100002"));
    EXPECT_EQ(listed, 2);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->contactId, current);
}

TEST_F(ContactPicker, NothingFoundOrNothingPickedHandsBackNothing) {
    int listed = -1;
    QString caption;
    drive([&](frmContactSelect* p) {
        listed = p->mixList->RecordCount();
        caption = p->mixList->tabMain->tabText(0);
        // A double click on the empty list and the pick tool do nothing; the picker stays.
        emit p->mixList->ListDblClick();
        p->abMain_ToolClick(QStringLiteral("miItemSelect"));
        EXPECT_TRUE(p->isVisible());
        EXPECT_FALSE(p->abMain()->toolEnabled(QStringLiteral("miItemSelect")));
    });
    EXPECT_FALSE(pickContact(nullptr, QStringLiteral("不存在的人")).has_value());
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(caption, QStringLiteral("查询结果(0)"));

    // Without a text the list stays empty until a node is chosen; closing picks nothing.
    drive([&](frmContactSelect* p) {
        listed = p->mixList->RecordCount();
        choose(p->mixNav, "G_2");
        EXPECT_EQ(p->mixList->RecordCount(), 1);
    });
    EXPECT_FALSE(pickContact(nullptr, QString()).has_value());
    EXPECT_EQ(listed, 0);

    // Outside pick mode the picker is a plain browser: no tool and no double click picks.
    frmContactSelect browser;
    browser.Init(false, QStringLiteral("张三"));
    EXPECT_FALSE(browser.abMain()->toolVisible(QStringLiteral("miItemSelect")));
    EXPECT_EQ(browser.mixList->RecordCount(), 1);
    emit browser.mixList->ListDblClick();
    browser.ItemSelect();
    EXPECT_FALSE(browser.picked().has_value());
}

// A contact added through the picker's own dialog is selected in its list and can be picked.
TEST_F(ContactPicker, AContactAddedInThePickerCanBePicked) {
    std::optional<ContactPick> pick;
    drive([&](frmContactSelect* p) {
        choose(p->mixNav, "G_3");
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmContactItem*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->mixItem->txtContactName->setText(QStringLiteral("郑十一"));
            d->abMain_ToolClick(QStringLiteral("miItemSave"));
        });
        p->abMain_ToolClick(QStringLiteral("miItemNew"));
        EXPECT_EQ(p->mixItem->ContactName(), QStringLiteral("郑十一"));
        p->abMain_ToolClick(QStringLiteral("miItemSelect"));
        pick = p->picked();
    });
    const std::optional<ContactPick> handed = pickContact(nullptr, QString());
    ASSERT_TRUE(handed.has_value());
    EXPECT_EQ(handed->contactId, 100006);
    EXPECT_EQ(handed->contactName, QStringLiteral("郑十一"));
}

TEST_F(ContactPicker, TheListPrintsFromTheContactWindowAndThePicker) {
    frmContact window;
    choose(window.mixNav, "A_all");
    const QList<qint64> listed = idsOf(*window.mixList->rows());
    ASSERT_EQ(listed.size(), 7);
    for (const char* key : {"miFilePrintPreview", "miFilePrint"}) {
        previews.clear();
        window.abMain_ToolClick(QString::fromLatin1(key));
        ASSERT_EQ(previews.size(), 1) << key;
        const report::Document& doc = *previews.first();
        EXPECT_EQ(doc.definition().name, QStringLiteral("rptContactList"));
        EXPECT_EQ(text(doc, "lblTitle"), QStringLiteral("联系人"));
        // The navigator's query run anew: the list's rows in the list's order.
        EXPECT_EQ(idsOf(doc.rows()), listed);
        EXPECT_EQ(text(doc, "lblCountTotal"), QStringLiteral("7条记录"));
        EXPECT_EQ(text(doc, "lblTotal"), QStringLiteral("合计："));
        EXPECT_EQ(text(doc, "lblPriceMarketTotal"), QString());
        EXPECT_EQ(text(doc, "lblPageNo"), QStringLiteral("第1页 共1页"));
        EXPECT_EQ(text(doc, "lblCorpName"), gLang().APP_NAME + QLatin1Char(' ') + gLang().APP_WEB_HOME);
        const int zhang = int(listed.indexOf(100001)), obrien = int(listed.indexOf(100002));
        EXPECT_EQ(text(doc, "txtContactName", obrien), QStringLiteral("O'Brien"));
        EXPECT_EQ(text(doc, "txtClassName", obrien), QStringLiteral("外地邮友"));
        EXPECT_EQ(text(doc, "txtTel", obrien), QString());
        EXPECT_EQ(text(doc, "txtCompanyAddress", zhang), QStringLiteral("长安街1号"));
        EXPECT_EQ(text(doc, "txtCompanyTel", zhang), QStringLiteral("010-8765"));
        EXPECT_EQ(text(doc, "txtContactId", zhang), QStringLiteral("100001"));
    }
    // A contact saved since the list was read is printed: the query runs anew.
    gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                   "VALUES (100020,4,'新来的')"));
    previews.clear();
    window.abMain_ToolClick(QStringLiteral("miFilePrint"));
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(text(*previews.first(), "lblCountTotal"), QStringLiteral("8条记录"));

    // An empty list warns and opens nothing, in the window and in the picker.
    choose(window.mixNav, "G_0");
    ASSERT_EQ(window.mixList->RecordCount(), 0);
    frmContactSelect picker;
    picker.Init(true);
    previews.clear();
    for (QWidget* w : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&picker)}) {
        boxes.shown.clear();
        if (w == &window)
            window.abMain_ToolClick(QStringLiteral("miFilePrint"));
        else
            picker.abMain_ToolClick(QStringLiteral("miFilePrintPreview"));
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("暂无可打印数据!"));
        EXPECT_EQ(boxes.shown.first().icon, Msg::Icon::Warning);
    }
    EXPECT_TRUE(previews.isEmpty());
    // The picker prints its own list.
    picker.mixNav->Search(QStringLiteral("张"));
    picker.abMain_ToolClick(QStringLiteral("miFilePrint"));
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(text(*previews.first(), "lblCountTotal"), QStringLiteral("1条记录"));
}

TEST_F(ContactPicker, AFailedPreparationShowsTheErrorAndNoPreview) {
    LogCapture log;
    EXPECT_EQ(rptContactList::Init(SqlText(QStringLiteral("SELECT contact_id FROM vContact"))), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().sysError);
    EXPECT_TRUE(log.text().contains(QStringLiteral("rptContactList.Init()")));
}

// The print-out as a PDF over several pages: the Chinese texts come out as text in the embedded
// report font. With QV_PRINT_OUT set the file stays in that folder to be looked at.
TEST_F(ContactPicker, TheListPrintOutWritesAPdfOverSeveralPages) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "poppler-utils missing (scripts/setup-deps.sh installs it)";
    QString out = qEnvironmentVariable("QV_PRINT_OUT");
    if (out.isEmpty()) out = dir.filePath(QStringLiteral("pdf"));
    QDir().mkpath(out);
    for (int i = 0; i < 45; ++i)
        gConn().execute(
            QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name,tel,mobile,email,"
                           "company_zip,company_address,company_tel) VALUES (?,?,?,?,?,?,?,?,?)"),
            {100100 + i, 2 + i % 4, QStringLiteral("邮友%1").arg(i), QStringLiteral("010-%1").arg(6000 + i),
             QStringLiteral("139%1").arg(10000000 + i), QStringLiteral("friend%1@example.cn").arg(i),
             QStringLiteral("1000%1").arg(i % 10),
             i % 5 ? QStringLiteral("北京市西城区长安街%1号").arg(i)
                   : QStringLiteral("北京市西城区复兴门内大街一百二十三号院二号楼三单元%1室").arg(i),
             QStringLiteral("010-%1").arg(8000 + i)});
    frmContact window;
    choose(window.mixNav, "A_all");
    window.abMain_ToolClick(QStringLiteral("miFilePrint"));
    ASSERT_EQ(previews.size(), 1);
    const report::Document& doc = *previews.first();
    EXPECT_EQ(doc.rows().rowCount(), 52);
    // 19 lines on the first page under the title, 20 on each next one.
    EXPECT_EQ(doc.pageCount(), 3);
    const QString path = QDir(out).filePath(QStringLiteral("contactlist.pdf"));
    ASSERT_TRUE(report::writePdf(doc, path));
    QProcess toText;
    toText.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(toText.waitForFinished(20000));
    const QString pdfText = QString::fromUtf8(toText.readAllStandardOutput());
    for (const char* t :
         {"联系人", "编号", "分类", "常用电话", "移动电话", "电邮", "商务邮编", "商务地址", "商务电话", "第1页 共3页",
          "第3页 共3页", "合计：", "52条记录", "打印日期：", "O'Brien", "friend44@example.cn"})
        EXPECT_TRUE(pdfText.contains(QString::fromUtf8(t))) << t;
}

// What the pictures show (taken when QV_SCREENSHOT_DIR names a folder): the contact dialog new and
// modifying, on both tabs, and the picker opened on a typed text with its rows listed.
TEST_F(ContactPicker, TheDialogAndThePickerAsTheyOpen) {
    frmContact host;
    host.resize(1100, 700);
    choose(host.mixNav, "G_2");
    {
        frmContactItem dialog;
        dialog.Init(&host, frmContactItem::kModeNew);
        dialog.mixItem->txtContactName->setText(QStringLiteral("钱七"));
        EXPECT_TRUE(screenshots::shootIfAsked(&dialog, QStringLiteral("contact-dialog-new")));
        EXPECT_EQ(dialog.mixItem->txtContactName->text(), QStringLiteral("钱七"));
        EXPECT_FALSE(dialog.mixItem->txtContactName->isReadOnly());
        dialog.abMain_ToolClick(QStringLiteral("miItemCancel"));
    }
    {
        frmContactItem dialog;
        dialog.Init(&host, frmContactItem::kModeModify);
        EXPECT_TRUE(screenshots::shootIfAsked(&dialog, QStringLiteral("contact-dialog-modify")));
        EXPECT_FALSE(dialog.mixItem->txtContactName->text().isEmpty());
        dialog.mixItem->setCurrTab(1);
        EXPECT_TRUE(screenshots::shootIfAsked(&dialog, QStringLiteral("contact-dialog-modify-business")));
        EXPECT_EQ(dialog.mixItem->CurrTab(), 1);
        dialog.abMain_ToolClick(QStringLiteral("miItemCancel"));
    }
    frmContactSelect picker;
    picker.Init(true, QStringLiteral("100002"));
    EXPECT_TRUE(screenshots::shootIfAsked(&picker, QStringLiteral("contact-picker")));
    EXPECT_EQ(picker.mixNav->txtText->text(), QStringLiteral("100002"));
    EXPECT_EQ(picker.mixList->RecordCount(), 2);
    EXPECT_TRUE(picker.abMain()->toolVisible(QStringLiteral("miItemSelect")));
    picker.abMain_ToolClick(QStringLiteral("miFileExit"));
}

// On a 1024×768 screen the picker is as wide as the screen less its frame: every tool shows, none
// is left behind the tool bar's "»".
TEST_F(ContactPicker, EveryToolShowsOnA1024PixelScreen) {
    frmContactSelect p;
    p.Init(true);
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
    settleTurns(); // the layout the show asked for
    // It opens as wide as its tools ask where the screen allows (the test's screen is narrower).
    for (QToolBar* bar : p.findChildren<QToolBar*>())
        EXPECT_GE(p.width(), std::min(bar->sizeHint().width(), screenFit::room(nullptr).width()));
    // On a 1024-pixel screen the widest it can be is 1024 less the frame.
    p.resize(1024 - 12, p.height());
    settleTurns(); // the tool bars laid out at the new width
    for (QToolBar* bar : p.findChildren<QToolBar*>()) {
        auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(more, nullptr);
        EXPECT_FALSE(more->isVisible()) << bar->width() << " < " << bar->sizeHint().width();
    }
}
