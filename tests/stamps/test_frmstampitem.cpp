// The stamp dialog over a stamp window as its host, on a real data file: new, copy and change with
// the host's list following, a failed save that keeps the dialog and the input, the close
// question, save-and-new, pictures, and the picture import dialog.
#include "app/db/modcommondb.h"
#include "tests/browsedialogfixture.h"
#include "tests/stamps/referencelist.h"
#include "tests/stamps/stampcatalogue.h"
#include "tests/until.h"

#include "app/core/clslangchs.h"
#include "app/ui/actionbar.h"
#include "app/ui/frmpictureimport.h"
#include "app/ui/listgrid.h"
#include "app/ui/longtextbox.h"
#include "app/ui/memobox.h"
#include "app/ui/showntext.h"
#include "app/ui/telvonpicturebox.h"
#include "classes/core/modclass.h"
#include "classes/frmbaseinfo.h"
#include "classes/navtrees.h"
#include "stamps/core/stampitemdata.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace stampTest;
using modCommonDB::gConn;

namespace {

class StampDialog : public BrowseDialogFixture<Catalogue, frmStamp, frmStampItem> {
protected:
    StampDialog() : BrowseDialogFixture("stamp_id") {}
    template <typename T> T* box(const char* name) {
        T* w = dialog->mixItem->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void type(const char* name, const QString& text) { box<QLineEdit>(name)->setText(text); }
    void typeNumber(const char* name, const QString& text) {
        box<QDoubleSpinBox>(name)->findChild<QLineEdit*>()->setText(text);
    }
    qint64 count(const QString& sql) { return gConn().scalar(sql).toLongLong(); }
    QString currentHostStamp() { return currentHostKey(); }
};

} // namespace

TEST_F(StampDialog, ANewStampStartsInTheNavigatorsClassAndTheListStandsOnItAfterTheSave) {
    choose("G_17");
    open(frmStampItem::kModeNew);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("邮品 - 新建"));
    EXPECT_FALSE(dialog->chkHoldData->isChecked());
    EXPECT_EQ(dialog->mixItem->classCode(), QStringLiteral("17"));
    EXPECT_EQ(dialog->mixItem->ClassName(), modClass::getClassName(*gxStampClass, QStringLiteral("17")));
    EXPECT_FALSE(dialog->mixItem->TypeCode().isEmpty());
    EXPECT_FALSE(dialog->abMain()->toolVisible(QStringLiteral("miPicExport")));
    EXPECT_TRUE(dialog->abMain()->toolEnabled(QStringLiteral("miPicImport")));
    EXPECT_FALSE(dialog->abMain()->toolEnabled(QStringLiteral("miPicDelete")));

    type("txtStampCode", QStringLiteral("P9"));
    type("txtStampName", QStringLiteral("新明信片"));
    typeNumber("txtPriceMarketNew", QStringLiteral("6.5"));
    click("miItemSave");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    const RecordId id = dialog->mixItem->IDCurr;
    EXPECT_EQ(id, 100007);
    EXPECT_EQ(host->mixItem->IDCurr, id);
    EXPECT_EQ(host->mixList->RecordCount(), 3);
    EXPECT_EQ(currentHostStamp(), recordIdText(id));
    EXPECT_EQ(host->mixItem->StampName(), QStringLiteral("新明信片"));
    EXPECT_DOUBLE_EQ(host->mixItem->PriceMarketNew(), 6.5);
}

TEST_F(StampDialog, AFailedSaveKeepsTheDialogOpenWithTheInput) {
    gConn().execute(QStringLiteral(
        "CREATE TEMP TRIGGER forcedFailure BEFORE INSERT ON tStampQuotation BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    choose("G_17");
    open(frmStampItem::kModeNew);
    type("txtStampCode", QStringLiteral("P9"));
    type("txtStampName", QStringLiteral("新明信片"));
    dialog->mixItem->themeArray()->setValue(0, 0, 1);
    const qint64 stamps = count(QStringLiteral("SELECT count(*) FROM tStamp"));
    click("miItemSave");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown.first().sysError);
    EXPECT_TRUE(boxes.shown.first().text.contains(QStringLiteral("forced")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->mixItem->StampCode(), QStringLiteral("P9"));
    EXPECT_EQ(dialog->mixItem->ActionMode, ActionMode::New);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp")), stamps);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id>100006")), 0);

    // Mended, the same input saves.
    gConn().execute(QStringLiteral("DROP TRIGGER forcedFailure"));
    click("miItemSave");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp")), stamps + 1);
}

TEST_F(StampDialog, AChangeOfThePricesAloneIsSavedAndTheListShowsIt) {
    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeModify);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("邮品 - 修改"));
    EXPECT_FALSE(dialog->abMain()->toolEnabled(QStringLiteral("miItemSaveNew")));
    EXPECT_FALSE(dialog->chkHoldData->isEnabled());
    EXPECT_FALSE(dialog->mixItem->ItemChanged());
    EXPECT_FALSE(dialog->mixItem->QuotationChanged());
    typeNumber("txtPriceMarketCancel", QStringLiteral("40"));
    EXPECT_FALSE(dialog->mixItem->ItemChanged());
    EXPECT_TRUE(dialog->mixItem->QuotationChanged(QStringLiteral("txtPriceMarketCancel")));
    EXPECT_FALSE(dialog->mixItem->QuotationChanged(QStringLiteral("txtPriceMarketNew")));
    click("miItemSave");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT price_market_cancel_ori FROM tStampQuotation WHERE stamp_id=100004 AND quotation_id=4")),
              40);
    EXPECT_EQ(currentHostStamp(), QStringLiteral("100004"));
    EXPECT_DOUBLE_EQ(host->mixItem->PriceMarketCancel(), 40.0);
}

// A price the data file holds but no box takes (an older build's ∞) and a negative face value of an
// older file are shown as the lists show them, in the stamp window's pane and in the dialog; a save
// that leaves them alone keeps them as stored and is not refused for them; a price typed over one
// is saved as typed.
TEST_F(StampDialog, AnAmountNoBoxTakesIsShownAsTheListsShowItAndASaveLeavesItAlone) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double face, mint;
        const char* faceText;
        const char* mintText;
    } rows[] = {{inf, -inf, "∞", "-∞"}, {-1.5, -10, "-1.500", "-10.00"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.faceText);
        boxes.shown.clear();
        gConn().execute(QStringLiteral("UPDATE tStamp SET price_ori=? WHERE stamp_id=100004"), {r.face});
        gConn().execute(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=? WHERE stamp_id=100004 AND "
                                       "quotation_id=4"),
                        {r.mint});
        // A stamp window that reads them.
        dialog.reset();
        host = std::make_unique<frmStamp>();
        host->resize(1000, 700);
        choose("G_18");
        standOn(100004);
        // The stamp window's own pane.
        EXPECT_EQ(host->mixItem->findChild<QDoubleSpinBox*>(QStringLiteral("txtPriceOri"))->text(),
                  QString::fromUtf8(r.faceText));
        EXPECT_EQ(host->mixItem->findChild<QDoubleSpinBox*>(QStringLiteral("txtPriceMarketNew"))->text(),
                  QString::fromUtf8(r.mintText));

        open(frmStampItem::kModeModify);
        EXPECT_EQ(box<QDoubleSpinBox>("txtPriceOri")->text(), QString::fromUtf8(r.faceText));
        EXPECT_EQ(box<QDoubleSpinBox>("txtPriceMarketNew")->text(), QString::fromUtf8(r.mintText));
        EXPECT_FALSE(dialog->mixItem->ItemChanged());
        EXPECT_FALSE(dialog->mixItem->QuotationChanged());
        type("txtStampName", QStringLiteral("改名"));
        typeNumber("txtPriceMarketCancel", QStringLiteral("40"));
        click("miItemSave");
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(gConn()
                      .scalar(QStringLiteral("SELECT stamp_name||'|'||price_ori FROM tStamp WHERE stamp_id=100004"))
                      .toString(),
                  QStringLiteral("改名|") +
                      gConn().scalar(QStringLiteral("SELECT CAST(? AS TEXT)"), {r.face}).toString());
        const db::Recordset prices = gConn().query(
            QStringLiteral("SELECT price_market_new_ori,price_market_cancel_ori FROM tStampQuotation WHERE "
                           "stamp_id=100004 AND quotation_id=4"));
        EXPECT_EQ(prices.value(0, 0).toDouble(), r.mint);
        EXPECT_EQ(prices.value(0, 1).toDouble(), 40.0);
    }

    // Typed over, the price is one the user typed, checked and saved as such.
    open(frmStampItem::kModeModify);
    typeNumber("txtPriceOri", QStringLiteral("2.5"));
    click("miItemSave");
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT price_ori FROM tStamp WHERE stamp_id=100004")).toDouble(), 2.5);
}

TEST_F(StampDialog, ClosingAsksAndAnswersAsTheUserSays) {
    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeModify);
    type("txtStampName", QStringLiteral("信封丁"));
    expectCloseAsksThenNoCloses();
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")).toString(),
              QStringLiteral("信封乙"));

    // Yes saves and closes.
    open(frmStampItem::kModeModify);
    type("txtStampName", QStringLiteral("信封丁"));
    boxes.answer(Msg::Answer::Yes);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")).toString(),
              QStringLiteral("信封丁"));
    EXPECT_EQ(host->mixItem->StampName(), QStringLiteral("信封丁"));

    // Cancel tool: no question, nothing saved.
    open(frmStampItem::kModeModify);
    type("txtStampName", QStringLiteral("信封戊"));
    const int shown = boxes.shown.size();
    click("miItemCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(boxes.shown.size(), shown);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")).toString(),
              QStringLiteral("信封丁"));
}

// The close question comes whether or not anything was changed, by every way of closing but 取消:
// Cancel keeps the dialog, No closes it, Yes saves what it shows; a stamp saved as it was loaded
// keeps every byte of its row, its prices and its themes.
TEST_F(StampDialog, ClosingAsksWhetherOrNotAnythingChanged) {
    choose("G_18");
    standOn(100004);
    const auto stored = [] {
        QStringList rows;
        for (const char* sql : {"SELECT * FROM tStamp WHERE stamp_id=100004",
                                "SELECT * FROM tStampQuotation WHERE stamp_id=100004 ORDER BY quotation_id",
                                "SELECT * FROM tStampTheme WHERE stamp_id=100004 ORDER BY 1,2"}) {
            const db::Recordset rs = gConn().query(QString::fromLatin1(sql));
            for (int r = 0; r < rs.rowCount(); ++r)
                for (int c = 0; c < rs.columnCount(); ++c)
                    rows << rs.text(r, c);
        }
        return rows;
    };
    const QStringList before = stored();
    const struct {
        const char* way;
        std::function<void(frmStampItem*)> close;
    } ways[] = {
        {"the window's close button", [](frmStampItem* d) { d->close(); }},
        {"Escape",
         [](frmStampItem* d) {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
         }},
    };
    const struct {
        Msg::Answer answer;
        bool staysOpen;
    } answers[] = {{Msg::Answer::Cancel, true}, {Msg::Answer::No, false}, {Msg::Answer::Yes, false}};
    for (const auto& way : ways)
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(way.way) + ", answer " + std::to_string(int(a.answer)));
            open(frmStampItem::kModeModify);
            QApplication::setActiveWindow(dialog.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
            ASSERT_FALSE(dialog->mixItem->anythingChanged());
            boxes.shown.clear();
            boxes.answer(a.answer);
            way.close(dialog.get());
            ASSERT_EQ(boxes.shown.size(), 1) << "asked once";
            EXPECT_EQ(boxes.lastText(), QStringLiteral("您还未保存当前记录。确认保存吗？"));
            EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::YesNoCancel);
            EXPECT_EQ(dialog->isVisible(), a.staysOpen);
            EXPECT_EQ(stored(), before) << "nothing new written";
            if (a.staysOpen) {
                boxes.answer(Msg::Answer::No);
                dialog->reject();
                EXPECT_FALSE(dialog->isVisible());
            }
        }
    // 取消 closes without a question.
    open(frmStampItem::kModeModify);
    boxes.shown.clear();
    click("miItemCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(StampDialog, SaveAndNewWithTheDataKeptMakesTwoStampsAndAsksForTheSecondCode) {
    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeNewCopy);
    EXPECT_TRUE(dialog->chkHoldData->isChecked());
    EXPECT_EQ(dialog->mixItem->StampCode(), QStringLiteral("E21"));
    type("txtStampCode", QStringLiteral("E22"));
    click("miItemSaveNew");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->actionMode(), frmStampItem::kModeNew);
    EXPECT_TRUE(boxes.shown.isEmpty());
    boxes.answer(Msg::Answer::Yes);
    click("miItemSaveNew");
    EXPECT_EQ(boxes.lastText(), gLang().Q_STAMP_CODE_EXIST);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_code='E22'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE theme_id=9")), 3);
    EXPECT_EQ(host->mixList->RecordCount(), 4);
    // Unticked, the next stamp starts empty in the same class.
    dialog->chkHoldData->setChecked(false);
    type("txtStampCode", QStringLiteral("E23"));
    click("miItemSaveNew");
    EXPECT_TRUE(dialog->mixItem->StampCode().isEmpty());
    EXPECT_EQ(dialog->mixItem->classCode(), QStringLiteral("18"));
}

// 类似新建 copies the source's fields, while the figures of the new stamp are its own: no market
// value and no quotation history yet, where the source shows its own.
TEST_F(StampDialog, ACopyShowsTheNewStampsOwnFigures) {
    gConn().execute(QStringLiteral("UPDATE tStamp SET count_new=2, count_cancel=1 WHERE stamp_id=100004"));
    choose("G_18");
    standOn(100004);
    const auto sum = [this] { return box<QDoubleSpinBox>("txtPriceMarketSum")->value(); };
    const auto quotations = [this] { return dialog->mixItem->tabMain->tabText(2); };
    open(frmStampItem::kModeModify);
    EXPECT_DOUBLE_EQ(sum(), 10.0);
    EXPECT_EQ(quotations(), QStringLiteral("行情走势(1)"));
    click("miItemCancel");

    open(frmStampItem::kModeNewCopy);
    EXPECT_EQ(dialog->mixItem->StampCode(), QStringLiteral("E21"));
    EXPECT_DOUBLE_EQ(sum(), 0.0);
    EXPECT_EQ(quotations(), QStringLiteral("行情走势"));
}

TEST_F(StampDialog, APictureImportedIsStoredAndShownAgainFromTheDataFile) {
    QTemporaryDir pics;
    const QString path = pics.filePath(QStringLiteral("a.gif"));
    {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(path, "GIF") || image.save(path, "BMP"));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();

    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeModify);
    dialog->mixItem->setImage(QStringLiteral("new"), path);
    EXPECT_TRUE(dialog->abMain()->toolEnabled(QStringLiteral("miPicDelete")));
    EXPECT_TRUE(dialog->abMain()->toolEnabled(QStringLiteral("miPicView")));
    click("miPicView");
    EXPECT_EQ(dialog->mixItem->CurrTab(), 1);
    click("miItemSave");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto s = stampItem::loadStamp(modCommonDB::gConn(), 100004, currentQuotation().id());
    EXPECT_EQ(s->pic, bytes);
    EXPECT_EQ(s->picExt, QStringLiteral("gif"));
    EXPECT_TRUE(host->mixItem->HasPicture());

    expectNonPictureRefusedThenDeleteSaved(pics, bytes);
    EXPECT_FALSE(gConn().scalar(QStringLiteral("SELECT pic FROM tStamp WHERE stamp_id=100004")).isValid());
}

// The import tool opens the picture import dialog; its OK puts the picture into the pane.
TEST_F(StampDialog, TheImportToolTakesThePictureChosenInTheImportDialog) {
    QTemporaryDir pics;
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString path = pics.filePath(QStringLiteral("a.jpg"));
    ASSERT_TRUE(image.save(path, "JPEG"));
    gAppInfo().setRecentImagePath(pics.path());
    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeModify);
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<frmPictureImport*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        sawDialog = true;
        EXPECT_TRUE(until([d] { return d->imgPhoto->hasPicture(); })) << "the first picture is previewed";
        d->cmdOk_Click();
        if (d->isVisible()) d->reject();
    });
    click("miPicImport");
    EXPECT_TRUE(sawDialog);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(dialog->mixItem->pictureData(), f.readAll());
    EXPECT_EQ(dialog->mixItem->pictureExt(), QStringLiteral("jpg"));
    EXPECT_TRUE(dialog->abMain()->toolEnabled(QStringLiteral("miPicDelete")));
}

TEST_F(StampDialog, TheExportToolIsTheAdministratorsOnly) {
    gAppInfo().UserId = QStringLiteral("QORBEX");
    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeModify);
    EXPECT_TRUE(dialog->abMain()->toolVisible(QStringLiteral("miPicExport")));
    gAppInfo().UserId = QStringLiteral("Quorvel");
    // The hidden tool, run anyway, refuses.
    click("miPicExport");
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("只有系统管理员才能导出图片！"));
}

// The stamp window's item tools open the dialog modal over it; the delete refreshes the list.
TEST_F(StampDialog, TheStampWindowsItemToolsNewCopyModifyAndDelete) {
    choose("G_18");
    // The dialog runs modal: it is driven from inside its own event loop.
    auto drive = [this](std::function<void(frmStampItem*)> step) {
        QTimer::singleShot(0, [step] {
            auto* d = qobject_cast<frmStampItem*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            step(d);
            if (d->isVisible()) d->abMain_ToolClick(QStringLiteral("miItemCancel"));
        });
    };
    ActionMode mode = ActionMode::Idle;
    drive([&](frmStampItem* d) {
        mode = d->actionMode();
        d->mixItem->findChild<QLineEdit*>(QStringLiteral("txtStampCode"))->setText(QStringLiteral("E30"));
        d->mixItem->findChild<QLineEdit*>(QStringLiteral("txtStampName"))->setText(QStringLiteral("新封"));
        d->abMain_ToolClick(QStringLiteral("miItemSave"));
    });
    host->abMain_ToolClick(QStringLiteral("miItemNew"));
    EXPECT_EQ(mode, frmStampItem::kModeNew);
    EXPECT_EQ(host->mixList->RecordCount(), 3);
    EXPECT_EQ(currentHostStamp(), QStringLiteral("100007"));
    EXPECT_EQ(host->mixItem->StampName(), QStringLiteral("新封"));

    drive([&](frmStampItem* d) {
        mode = d->actionMode();
        EXPECT_EQ(d->mixItem->StampCode(), QStringLiteral("E30"));
    });
    host->abMain_ToolClick(QStringLiteral("miItemNewCopy"));
    EXPECT_EQ(mode, frmStampItem::kModeNewCopy);
    drive([&](frmStampItem* d) { mode = d->actionMode(); });
    host->abMain_ToolClick(QStringLiteral("miItemModify"));
    EXPECT_EQ(mode, frmStampItem::kModeModify);
    EXPECT_EQ(host->mixList->RecordCount(), 3);

    // Delete: the list stands on its first row.
    boxes.answer(Msg::Answer::Ok);
    host->abMain_ToolClick(QStringLiteral("miItemDelete"));
    EXPECT_EQ(boxes.lastText(), gLang().Q_ITEM_DELETE_CONFIRM);
    EXPECT_EQ(host->mixList->RecordCount(), 2);
    EXPECT_EQ(host->mixList->tdgList->currentRow(), 0);
    EXPECT_EQ(host->mixItem->IDCurr, host->mixList->tdgList->cellValue(0, QStringLiteral("stamp_id")).toLongLong());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=100007")), 0);

    // A refused delete changes nothing.
    choose("G_8");
    standOn(5003);
    boxes.shown.clear();
    host->abMain_ToolClick(QStringLiteral("miItemDelete"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), gLang().ERR_CANT_DELETE_SYSINFO);
    EXPECT_EQ(host->mixItem->IDCurr, 5003);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=5003")), 1);
}

// --- Picture import dialog ---------------------------------------------------------------------

class PictureImport : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(pics.filePath(QStringLiteral("a.jpg")), "JPEG"));
        ASSERT_TRUE(image.save(pics.filePath(QStringLiteral("c.BMP")), "BMP"));
        QFile fake(pics.filePath(QStringLiteral("b.gif")));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write("no picture");
        fake.close();
        QFile text(pics.filePath(QStringLiteral("0.txt")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.close();
        QDir(pics.path()).mkdir(QStringLiteral("empty"));
        gAppInfo().setRecentImagePath(pics.path());
    }
    static void waitForFiles(frmPictureImport& d, int rows) {
        EXPECT_TRUE(until([&] { return d.filePhoto->model()->rowCount(d.filePhoto->rootIndex()) >= rows; }));
        settleTurns(); // the listing's sort, due at the turn after its rows
    }
    // The preview is read in the background: until it shows the file, or the time runs out.
    static void waitForPreview(frmPictureImport& d, const QString& file) {
        EXPECT_TRUE(until([&] { return d.imgPhoto->FileName() == file; })) << file.toStdString();
    }
    // The background read of the file made current answers the dialog by a queued call, whether or
    // not the file is a picture: a check that the preview stayed empty waits for that answer.
    struct Answers : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MetaCall) ++count;
            return false;
        }
    };
    static void makeCurrentAndAwaitItsRead(frmPictureImport& d, const std::function<void()>& makeCurrent) {
        Answers answers;
        d.installEventFilter(&answers);
        makeCurrent();
        EXPECT_TRUE(until([&] { return answers.count > 0; })) << "the file's read answered";
        d.removeEventFilter(&answers);
    }
    void showActive(frmPictureImport& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    }
    QString pic(const char* name) const { return pics.filePath(QLatin1String(name)); }
    // Shown and active with its first picture previewed, the keys in the file list.
    void openByKeys(frmPictureImport& d) {
        d.Init([this](const QString& action, const QString& file) { handed << action << file; });
        showActive(d);
        waitForFiles(d, 3);
        waitForPreview(d, pic("a.jpg"));
        d.filePhoto->setFocus();
    }
    ScriptedMessages boxes;
    QTemporaryDir pics;
    QStringList handed;
};

TEST_F(PictureImport, OpensInTheRememberedFolderWithItsFirstPictureAndOkHandsItOver) {
    frmPictureImport d;
    d.Init([this](const QString& action, const QString& file) { handed << action << file; });
    EXPECT_EQ(d.windowTitle(), QStringLiteral("导入图片"));
    EXPECT_EQ(d.currentFolder(), QDir(pics.path()).absolutePath());
    waitForFiles(d, 3);
    EXPECT_EQ(d.filePhoto->model()->rowCount(d.filePhoto->rootIndex()), 3); // not the .txt
    waitForPreview(d, pic("a.jpg"));
    EXPECT_EQ(d.imgPhoto->FileName(), pics.filePath(QStringLiteral("a.jpg")));
    EXPECT_TRUE(d.imgPhoto->hasPicture());
    d.cmdOk_Click();
    EXPECT_EQ(handed, (QStringList{QStringLiteral("new"), pics.filePath(QStringLiteral("a.jpg"))}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(gAppInfo().RecentImagePath(), QDir(pics.path()).absolutePath());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Moving to a folder with the keys lists its files, as a click does.
TEST_F(PictureImport, AFolderReachedByTheKeysListsItsFiles) {
    frmPictureImport d;
    d.Init([this](const QString& action, const QString& file) { handed << action << file; });
    waitForFiles(d, 3);
    auto* dirs = qobject_cast<QFileSystemModel*>(d.dirPhoto->model());
    ASSERT_NE(dirs, nullptr);
    const QString empty = pics.filePath(QStringLiteral("empty"));
    d.dirPhoto->selectionModel()->setCurrentIndex(dirs->index(empty), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(d.currentFolder(), QDir(empty).absolutePath());
    settleTurns(); // the listing of a folder without files makes no file current
    EXPECT_TRUE(d.imgPhoto->FileName().isEmpty());
    d.dirPhoto->selectionModel()->setCurrentIndex(dirs->index(pics.path()), QItemSelectionModel::ClearAndSelect);
    waitForFiles(d, 3);
    waitForPreview(d, pic("a.jpg"));
    EXPECT_EQ(d.imgPhoto->FileName(), pics.filePath(QStringLiteral("a.jpg")));
}

TEST_F(PictureImport, NothingShownIsNothingTakenAndCancelRemembersNothing) {
    const QString remembered = gAppInfo().RecentImagePath();
    frmPictureImport d;
    d.Init([this](const QString& action, const QString& file) { handed << action << file; });
    waitForFiles(d, 3);
    // A file that is no picture: the preview stays empty and OK asks for a picture.
    const QModelIndex fake = d.filePhoto->model()->index(1, 0, d.filePhoto->rootIndex());
    ASSERT_EQ(fake.data().toString(), QStringLiteral("b.gif"));
    makeCurrentAndAwaitItsRead(d, [&] { d.filePhoto->setCurrentIndex(fake); });
    EXPECT_TRUE(d.imgPhoto->FileName().isEmpty());
    EXPECT_EQ(d.imgPhoto->Caption(), QStringLiteral("缩略图"));
    d.cmdOk_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请选择照片!"));
    // An empty folder shows no picture either.
    d.setFolder(pics.filePath(QStringLiteral("empty")));
    settleTurns(); // the listing of a folder without files makes no file current
    EXPECT_TRUE(d.imgPhoto->FileName().isEmpty());
    d.cmdOk_Click();
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(handed.isEmpty());
    // Esc cancels and the folder last taken from stays remembered.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(gAppInfo().RecentImagePath(), remembered);
}

// The file the arrow keys make current is the one previewed, and Enter takes it; a file that is no
// picture shows nothing and Enter asks for a picture rather than taking the one shown before.
TEST_F(PictureImport, TheFileChosenByTheKeysIsPreviewedAndEnterTakesIt) {
    frmPictureImport d;
    openByKeys(d);
    makeCurrentAndAwaitItsRead(d, [&] { QTest::keyClick(d.filePhoto, Qt::Key_Down); });
    EXPECT_EQ(d.filePhoto->currentIndex().data().toString(), QStringLiteral("b.gif"));
    EXPECT_FALSE(d.imgPhoto->hasPicture());
    QTest::keyClick(d.filePhoto, Qt::Key_Return);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请选择照片!"));
    EXPECT_TRUE(handed.isEmpty());

    QTest::keyClick(d.filePhoto, Qt::Key_Down);
    waitForPreview(d, pic("c.BMP"));
    EXPECT_TRUE(d.imgPhoto->hasPicture());
    QTest::keyClick(d.filePhoto, Qt::Key_Return);
    EXPECT_EQ(handed, (QStringList{QStringLiteral("new"), pic("c.BMP")}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Listing a folder opens none of its files: the type of a file without a telling name (the kernel's
// log under /proc) would be read from its content, and that read never ends. A FIFO beside the
// pictures is passed over.
TEST_F(PictureImport, ListingAFolderOpensNoneOfItsFiles) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(pic("d.jpg")).constData(), 0600), 0);
    const QString unknown = pic("kmsg");
    {
        QFile f(unknown);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, '\0'));
    }
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(unknown).constData(), IN_OPEN), 0);

    frmPictureImport d;
    openByKeys(d);
    QTest::keyClick(d.filePhoto, Qt::Key_End);
    waitForPreview(d, pic("c.BMP"));
    EXPECT_TRUE(d.imgPhoto->hasPicture());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();

    char events[4096];
    EXPECT_LE(::read(watch, events, sizeof events), 0) << "a listed file was opened";
    ::close(watch);
}

namespace {

// The name a Tab walk shows for the focused widget: a number box's inner line is the box.
QString focusedName() {
    QWidget* w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

QStringList tabWalk(int steps) {
    QStringList walked;
    for (int i = 0; i < steps; ++i) {
        walked << focusedName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return walked;
}

} // namespace

// The first keystrokes land in 名称; Tab walks the boxes that take input in reading order, with
// the lookup buttons where their read-only boxes stand, and leaves 介绍 instead of typing a tab into it.
TEST_F(StampDialog, OpensWithTheNameFocusedAndTabFollowsTheReadingOrder) {
    choose("G_17");
    open(frmStampItem::kModeNew);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(QApplication::focusWidget(), box<QLineEdit>("txtStampName"));
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    EXPECT_EQ(box<QLineEdit>("txtStampName")->text(), QStringLiteral("ab"));

    // The boxes filled by a lookup button are read-only: the keys reach their buttons instead.
    const QStringList order = {"txtStampName",
                               "txtStampCode",
                               "txtPublishDate",
                               "txtPriceOri",
                               "cmdLookup_tMoneyClass",
                               "cmdLookup_tUnitClass",
                               "txtPriceMarketNew",
                               "txtPriceMarketCancel",
                               "cmdLookup_tTypeClass",
                               "txtDescription",
                               "imgSmall",
                               "cmdLookup_tStampClass",
                               "tdgTheme"};
    EXPECT_EQ(tabWalk(int(order.size())), order);
    EXPECT_TRUE(box<QPlainTextEdit>("txtDescription")->toPlainText().isEmpty());
}

// 导入图片, 删除图片, 欣赏原图 and 保存并新建 answer the keys their tooltips name, pressed in a
// box of the record (whose own editing keys they leave alone).
TEST_F(StampDialog, ThePictureToolsAndSaveAndNewAnswerTheKeysTheirTooltipsName) {
    QTemporaryDir pics;
    const QString path = pics.filePath(QStringLiteral("a.bmp"));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "BMP"));
    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeModify);
    dialog->mixItem->setImage(QStringLiteral("new"), path);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    ActionBar* bar = dialog->abMain();
    const struct {
        const char* tool;
        const char* tip;
    } tips[] = {{"miPicImport", "导入图片 (Ctrl+I)"},
                {"miPicDelete", "删除图片 (Ctrl+Shift+Del)"},
                {"miPicView", "欣赏原图 (F3)"},
                {"miItemSaveNew", "保存并新建 (Ctrl+Shift+S)"}};
    for (const auto& t : tips)
        EXPECT_EQ(bar->toolActions(QString::fromLatin1(t.tool)).at(0)->toolTip(), QString::fromUtf8(t.tip)) << t.tool;

    QLineEdit* name = box<QLineEdit>("txtStampName");
    name->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    EXPECT_EQ(dialog->mixItem->CurrTab(), 1);

    dialog->mixItem->setCurrTab(0);
    name->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dialog->mixItem->pictureData().isEmpty());
    EXPECT_FALSE(bar->toolEnabled(QStringLiteral("miPicDelete")));

    bool sawImport = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<frmPictureImport*>(QApplication::activeModalWidget());
        sawImport = d != nullptr;
        if (d) d->reject();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(sawImport);

    // 保存并新建 works on a new stamp: it is stored and the dialog stays for the next one.
    open(frmStampItem::kModeNewCopy);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    type("txtStampCode", QStringLiteral("E22"));
    box<QLineEdit>("txtStampName")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_code='E22'")), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->actionMode(), frmStampItem::kModeNew);
}

// The folder tree walks like a file manager's: the folder it opens at is current, in view and not
// opened; Down passes folders without opening them, Right opens one and Left closes it, then goes
// to the parent. The file list shows the files of the folder only, never a folder visited before.
// The dialog can be resized and opens again at the size it was left at.
TEST_F(PictureImport, TheFolderTreeWalksLikeAFileManagersAndTheSizeIsKept) {
    for (const char* folder : {"sub1", "sub1/inner", "sub2"})
        ASSERT_TRUE(QDir(pics.path()).mkpath(QLatin1String(folder)));
    auto d = std::make_unique<frmPictureImport>();
    d->Init([this](const QString& action, const QString& file) { handed << action << file; });
    showActive(*d);
    waitForFiles(*d, 3);
    auto* dirs = qobject_cast<QFileSystemModel*>(d->dirPhoto->model());
    ASSERT_NE(dirs, nullptr);
    auto pathOf = [&](const QModelIndex& i) { return QDir(dirs->filePath(i)).absolutePath(); };
    auto folder = [&](const char* name) { return QDir(pics.filePath(QLatin1String(name))).absolutePath(); };
    // Held as persistent: the rows of the folders around it move as other folders come and go.
    const QPersistentModelIndex start(d->dirPhoto->currentIndex());
    ASSERT_EQ(pathOf(start), QDir(pics.path()).absolutePath());
    EXPECT_FALSE(d->dirPhoto->isExpanded(start));
    // Other programs' folders come and go in the parent folder meanwhile; the tree keeps
    // bringing its folder back into view as they do.
    auto inView = [&] { return d->dirPhoto->viewport()->rect().contains(d->dirPhoto->visualRect(start).center()); };
    // Each wait ends on the state it waits for; the bound is for a run under heavy load.
    EXPECT_TRUE(until(inView, kLongWorkDeadlineMs)) << "the folder it opens at is out of view";

    // The folders in it are read in the background first, as a user waits for the tree to fill.
    dirs->fetchMore(start);
    EXPECT_TRUE(until([&] { return dirs->rowCount(start) >= 3; }, kLongWorkDeadlineMs));
    ASSERT_EQ(dirs->rowCount(start), 3); // empty, sub1, sub2
    d->dirPhoto->setFocus();
    ASSERT_EQ(QPersistentModelIndex(d->dirPhoto->currentIndex()), start);
    QTest::keyClick(d->dirPhoto, Qt::Key_Right);
    EXPECT_TRUE(until([&] { return d->dirPhoto->isExpanded(start); }, kLongWorkDeadlineMs));
    struct Step {
        Qt::Key key;
        const char* current;
        bool sub1Open;
    };
    const Step steps[] = {
        {Qt::Key_Down, "empty", false}, {Qt::Key_Down, "sub1", false}, {Qt::Key_Down, "sub2", false},
        {Qt::Key_Up, "sub1", false},    {Qt::Key_Right, "sub1", true}, {Qt::Key_Left, "sub1", false},
        {Qt::Key_Left, ".", false},
    };
    for (const Step& s : steps) {
        // Pressed at once, whatever the tree has read by now: the tree answers it from what it has
        // read, so its outcome is the same at any load, and is waited for.
        QTest::keyClick(d->dirPhoto, s.key);
        const auto reached = [&] {
            return d->currentFolder() == folder(s.current) &&
                   pathOf(d->dirPhoto->currentIndex()) == folder(s.current) &&
                   d->dirPhoto->isExpanded(dirs->index(folder("sub1"))) == s.sub1Open;
        };
        until(reached, kLongWorkDeadlineMs);
        EXPECT_EQ(d->currentFolder(), folder(s.current)) << s.current;
        EXPECT_EQ(pathOf(d->dirPhoto->currentIndex()), folder(s.current)) << s.current;
        EXPECT_EQ(d->dirPhoto->isExpanded(dirs->index(folder("sub1"))), s.sub1Open) << s.current;
    }
    waitForFiles(*d, 3);
    const QAbstractItemModel* listed = d->filePhoto->model();
    const QModelIndex root = d->filePhoto->rootIndex();
    ASSERT_EQ(listed->rowCount(root), 3) << "a folder visited is listed";
    for (int r = 0; r < listed->rowCount(root); ++r)
        EXPECT_TRUE(QFileInfo(pics.filePath(listed->index(r, 0, root).data().toString())).isFile());

    EXPECT_LT(d->minimumWidth(), d->maximumWidth());
    d->resize(d->width() + 50, d->height() + 30);
    const QSize left = d->size();
    d->cmdCancel_Click();
    d = std::make_unique<frmPictureImport>();
    // Kept in twips: a pixel either way.
    EXPECT_NEAR(d->width(), left.width(), 1);
    EXPECT_NEAR(d->height(), left.height(), 1);
}

// The stamp dialog's pages by the keys: F3 shows the picture with the keys on it, where the Menu
// key and Shift+F10 open the picture menu; Ctrl+PageUp leads back to 详细信息 and Ctrl+PageDown
// or Ctrl+Tab on through every page and round, the dialog keeping the keys all along.
TEST_F(StampDialog, EveryPageIsReachedByTheKeysAndF3LeadsBack) {
    QTemporaryDir pics;
    const QString path = pics.filePath(QStringLiteral("a.bmp"));
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path, "BMP"));
    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeModify);
    dialog->mixItem->setImage(QStringLiteral("new"), path);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTabWidget* tabs = dialog->mixItem->tabMain;
    auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), mods);
    };
    box<QLineEdit>("txtStampName")->setFocus();
    press(Qt::Key_F3);
    ASSERT_EQ(dialog->mixItem->CurrTab(), 1);
    ASSERT_EQ(QApplication::focusWidget(), dialog->mixItem->imgBig);
    QMenu* menu = dialog->abMain()->popupMenu(QStringLiteral("mnuPic"));
    ASSERT_NE(menu, nullptr);
    for (const auto& [key, mods] : {std::pair<int, Qt::KeyboardModifiers>{Qt::Key_Menu, Qt::NoModifier},
                                    std::pair<int, Qt::KeyboardModifiers>{Qt::Key_F10, Qt::ShiftModifier}}) {
        press(key, mods);
        EXPECT_TRUE(menu->isVisible()) << key;
        menu->hide();
    }
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(dialog->mixItem->CurrTab(), 0);
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar());
    QList<int> seen{0};
    for (int i = 1; i < tabs->count(); ++i) {
        press(i % 2 ? Qt::Key_PageDown : Qt::Key_Tab, Qt::ControlModifier);
        seen << tabs->currentIndex();
        EXPECT_EQ(QApplication::activeWindow(), dialog.get());
    }
    EXPECT_EQ(seen.size(), tabs->count());
    EXPECT_EQ(QSet<int>(seen.begin(), seen.end()).size(), tabs->count());
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// 单位, 品种 and 币种 "…" open their lists with 新建/修改/删除: the box follows what was written
// there. The row the box names renamed: the box shows the new name and the record is unchanged
// (Esc closes without a question). A row picked and then deleted there: the box is emptied and
// says so, and a save refuses a code that names no row, the box named.
TEST_F(StampDialog, AReferenceRowDeletedInItsPickerLeavesTheBox) {
    const struct {
        const char* table;
        const char* box;
        const char* column;
        const char* caption;
    } lookups[] = {{"tUnitClass", "txtUnit", "unit_code", "单位"},
                   {"tTypeClass", "txtStampType", "type_code", "品种"},
                   {"tMoneyClass", "txtValueMoney", "value_money_code", "币种"}};
    choose("G_18");
    standOn(100004);
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.table);
        const QString table = QLatin1String(l.table);
        const QString caption = QString::fromUtf8(l.caption);
        const QString stored =
            QStringLiteral("SELECT ") + QLatin1String(l.column) + QStringLiteral(" FROM tStamp WHERE stamp_id=100004");
        const qint64 loaded = gConn().scalar(stored).toLongLong();
        boxes.shown.clear();

        // Renamed in the list: the new name, and nothing to ask about.
        open(frmStampItem::kModeModify);
        QLineEdit* box = this->box<QLineEdit>(l.box);
        onTheReferenceList([&](frmBaseInfo* d) {
            gConn().execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET class_name=? WHERE class_code=?"),
                            {QStringLiteral("改名") + caption, loaded});
            d->DataChanged = true;
        });
        dialog->mixItem->openLookup(table);
        EXPECT_EQ(box->text(), QStringLiteral("改名") + caption);
        EXPECT_EQ(box->property("tag").toString().toLongLong(), loaded);
        // The close asks as always; saved, the stamp is written as it was.
        EXPECT_FALSE(dialog->mixItem->anythingChanged());
        const QVariant updated =
            gConn().scalar(QStringLiteral("SELECT last_updated_date_time FROM tStamp WHERE stamp_id=100004"));
        boxes.answer(Msg::Answer::Yes);
        dialog->reject();
        EXPECT_FALSE(dialog->isVisible());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), QStringLiteral("您还未保存当前记录。确认保存吗？"));
        EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT last_updated_date_time FROM tStamp WHERE stamp_id=100004")),
                  updated);
        EXPECT_EQ(gConn().scalar(stored).toLongLong(), loaded);
        boxes.shown.clear();

        // Made, picked, then deleted in the list: the box lets it go and says so.
        // A row of the user's own: the built-in ones (codes up to 100000) are never deleted.
        const qint64 made =
            gConn().scalar(QStringLiteral("SELECT max(max(class_code)+1,100001) FROM ") + table).toLongLong();
        gConn().execute(QStringLiteral("INSERT INTO ") + table +
                            QStringLiteral(" (class_code,class_name,important) VALUES (?,?,0)"),
                        {made, QStringLiteral("临时") + caption});
        modClass::loadClassArray(gConn(), table, *modClass::classArrayOf(table));
        open(frmStampItem::kModeModify);
        box = this->box<QLineEdit>(l.box);
        onTheReferenceList([&](frmBaseInfo* d) {
            standOnCode(d, made);
            d->itemSelect();
        });
        dialog->mixItem->openLookup(table);
        ASSERT_EQ(box->property("tag").toString().toLongLong(), made);
        onTheReferenceList([&](frmBaseInfo* d) {
            standOnCode(d, made);
            boxes.answer(Msg::Answer::Ok);
            d->itemDelete();
        });
        dialog->mixItem->openLookup(table);
        ASSERT_FALSE(
            gConn()
                .scalar(QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE class_code=?"), {made})
                .isValid());
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(box->property("tag").toString(), QString());
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("%1“临时%1”已被删除，请重新选择%1!").arg(caption));

        // Saved as it is: refused, the box named; the stamp keeps the row it named.
        click("miItemSave");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("所选%1已不存在，请重新选择%1!").arg(caption));
        EXPECT_EQ(gConn().scalar(stored).toLongLong(), loaded);
        // A code that names nothing, however it came into the box, is refused too.
        box->setProperty("tag", QString::number(made));
        click("miItemSave");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("所选%1已不存在，请重新选择%1!").arg(caption));
        EXPECT_EQ(gConn().scalar(stored).toLongLong(), loaded);
        boxes.answer(Msg::Answer::No);
        dialog->reject();
    }
}

// 修改 on a stamp named with 1,000,000 characters: opened, typed into (a key, an input method's
// commit, Backspace, a paste, all selected and typed over), the name box lays out no more than a
// few of its widths at any step, which is what each key and each caret blink costs; the name as
// edited is what the save stores, and 类似新建 and a close without a change work on it as well.
// A description and a remark of 1,000,000 characters: the pane standing on the stamp and the dialog
// over it hold a window of a few screenfuls of each, and the description is saved whole as edited.
TEST_F(StampDialog, AVeryLongDescriptionIsEditedThroughAWindowAndSavedWhole) {
    QString million;
    million.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        million += QChar(char16_t(0x4E00 + (qint64(i) * 7919) % 3000));
    gConn().execute(QStringLiteral("UPDATE tStamp SET remark=?, memo=? WHERE stamp_id=100004"), {million, million});
    choose("G_18");
    standOn(100004);
    const auto laidOut = [](const MemoBox* box) { return box->document()->characterCount() - 1; };
    for (const char* name : {"txtDescription", "txtMemo"}) {
        const auto* box = host->mixItem->findChild<MemoBox*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(box->editsThroughWindow()) << name;
        EXPECT_LE(laidOut(box), 2 * box->windowSize() + 2) << name;
        EXPECT_EQ(box->text(), million) << name;
    }
    EXPECT_EQ(host->mixItem->Description(), million);

    open(frmStampItem::kModeModify);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* box = dialog->mixItem->findChild<MemoBox*>(QStringLiteral("txtDescription"));
    ASSERT_NE(box, nullptr);
    EXPECT_LE(laidOut(box), 2 * box->windowSize() + 2);
    EXPECT_FALSE(dialog->mixItem->anythingChanged());
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Z);
    EXPECT_LE(laidOut(box), 2 * box->windowSize() + 2);
    EXPECT_TRUE(dialog->mixItem->anythingChanged());
    click("miItemSave");
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT remark FROM tStamp WHERE stamp_id=100004")).toString(),
              million + QStringLiteral("z"));
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=100004")).toString(), million);
    EXPECT_EQ(host->mixItem->Description(), million + QStringLiteral("z"));
}

TEST_F(StampDialog, AVeryLongNameIsEditedThroughAFewBoxWidthsAndSavedWhole) {
    QString million;
    million.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        million += QChar(char16_t(0x4E00 + (qint64(i) * 7919) % 3000));
    gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_name=? WHERE stamp_id=100004"), {million});
    choose("G_18");
    standOn(100004);
    EXPECT_EQ(host->mixItem->StampName(), million);

    open(frmStampItem::kModeModify);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* name = dialog->mixItem->findChild<LongTextBox*>(QStringLiteral("txtStampName"));
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), name);
    const int shown = shownText::mostShown(name->font(), name->contentsRect().width());
    const qsizetype most = 2 * std::max(256, 4 * shown) + 2;
    const auto laidOut = [&name] { return static_cast<QLineEdit*>(name)->QLineEdit::text().size(); };
    EXPECT_LE(laidOut(), most);
    EXPECT_FALSE(dialog->mixItem->anythingChanged());

    QString now = million;
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(name, k, m);
        EXPECT_LE(laidOut(), most) << "after key " << k;
    };
    key(Qt::Key_End);
    key(Qt::Key_A);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("邮票"));
    QApplication::sendEvent(name, &commit);
    EXPECT_LE(laidOut(), most);
    key(Qt::Key_Backspace);
    now += QStringLiteral("a邮");
    EXPECT_EQ(name->text(), now);
    key(Qt::Key_Home);
    QApplication::clipboard()->setText(QString(1000, QLatin1Char('p')));
    key(Qt::Key_V, Qt::ControlModifier);
    now.prepend(QString(1000, QLatin1Char('p')));
    EXPECT_EQ(name->text(), now);
    EXPECT_TRUE(dialog->mixItem->anythingChanged());

    // Closed without saving: nothing written.
    boxes.answer(Msg::Answer::No);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")).toString(),
              million);

    // Opened again and closed unchanged: asked, and No writes nothing.
    open(frmStampItem::kModeModify);
    boxes.answer(Msg::Answer::No);
    dialog->reject();
    EXPECT_FALSE(dialog->isVisible());
    const int asked = boxes.shown.size();

    // Typed into and saved: the whole name as edited.
    open(frmStampItem::kModeModify);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    name = dialog->mixItem->findChild<LongTextBox*>(QStringLiteral("txtStampName"));
    ASSERT_EQ(QApplication::focusWidget(), name);
    key(Qt::Key_End);
    key(Qt::Key_Z);
    click("miItemSave");
    EXPECT_TRUE(boxes.shown.size() == asked) << boxes.lastText().toStdString();
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")).toString(),
              million + QStringLiteral("z"));
    EXPECT_EQ(host->mixItem->StampName(), million + QStringLiteral("z"));

    // 类似新建: all of it selected, typed over, saved as a new stamp of that one name.
    open(frmStampItem::kModeNewCopy);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    name = dialog->mixItem->findChild<LongTextBox*>(QStringLiteral("txtStampName"));
    ASSERT_EQ(QApplication::focusWidget(), name);
    EXPECT_LE(laidOut(), most);
    EXPECT_EQ(name->text(), million + QStringLiteral("z"));
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Q);
    EXPECT_EQ(name->text(), QStringLiteral("q"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name->text(), million + QStringLiteral("z"));
    click("miItemCancel");
    EXPECT_FALSE(dialog->isVisible());
}
