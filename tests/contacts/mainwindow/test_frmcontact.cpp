// The contact window inside the main window: opening once, its tools, the navigator's class tree
// and search face driving the list, the read-only pane on its five tabs, the class delete, the
// navigator width and the ordering the main window writes at exit.
#include "app/db/modcommondb.h"
#include "tests/contacts/contactbook.h"
#include "tests/screenshots.h"

#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/globals.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "app/ui/telvonpicturebox.h"
#include "classes/navtrees.h"
#include "contacts/frmcontact.h"
#include "shell/frmmain.h"
#include "tests/mainwindowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

using namespace contactTest;

namespace {

// Opens the main window over the contact book with the navigator width preset to 4500 twips. The
// helpers reach frmContact by object name and drive its tree and list; ScriptedMessages records
// every message box shown.
class ContactWindowTest : public ContactBook {
protected:
    void SetUp() override {
        ContactBook::SetUp();
        // If the base SetUp failed an ASSERT, it returns without opening a window over a data file
        // that did not load.
        if (HasFatalFailure()) return;
        gAppStyle().ContactNavWidth = 4500;
        main = testWindows::openMainWindow(1400, 900);
    }
    // The window closes first, while the connection is still open; the base TearDown then closes
    // the connection.
    void TearDown() override {
        testWindows::closeMainWindow(main);
        ContactBook::TearDown();
    }

    // Null while no contact window is open; the first test relies on this after dispatch.
    frmContact* window() const { return qobject_cast<frmContact*>(main->child(QStringLiteral("frmContact"))); }
    bool tool(const char* key) const { return window()->abMain()->toolEnabled(QString::fromLatin1(key)); }
    // Switches the navigator to its class face, then makes the keyed node current, which is what
    // lists that node's contacts.
    void click(const QString& key) {
        QTreeWidget* tree = window()->mixNav->treClass;
        window()->mixNav->setCurrTab(0);
        tree->setCurrentItem(navTree::find(tree, key));
    }
    // Before any choice the list has no recordset, and that reads as an empty id list.
    QList<qint64> listed() const {
        auto rows = window()->mixList->rows();
        return rows ? idsOf(*rows) : QList<qint64>();
    }
    ContactItemTab* pane() const { return window()->mixItem; }
    // Making a row current loads its contact into the pane. An ASSERT here returns only from this
    // helper, so callers follow it with their own check of IDCurr.
    void showContact(qint64 id) {
        const QList<qint64> ids = listed();
        ASSERT_TRUE(ids.contains(id));
        window()->mixList->tdgList->setCurrentRow(int(ids.indexOf(id)));
    }

    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

} // namespace

// miContact opens the window maximised with its tool checked. With nothing chosen, only class-new
// is on and the list stays at zero, even after miFind. Showing the stamp window unchecks the tool,
// and showing contacts again raises the same frmContact rather than a second one, so two
// sub-windows remain.
TEST_F(ContactWindowTest, OpensOnceMaximisedFromTheContactToolWhichShowsPressed) {
    ASSERT_TRUE(main->dispatch(QStringLiteral("miContact")));
    ASSERT_NE(window(), nullptr);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* sub = main->mdiArea()->subWindowList().first();
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("联系人"));
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(main->abMain->toolChecked(QStringLiteral("miContact")));
    EXPECT_FALSE(window()->abMain()->toolVisible(QStringLiteral("miItemSelect")));
    EXPECT_TRUE(tool("miClassNew"));
    for (const char* key : {"miClassModify", "miClassDelete", "miClassMove", "miItemNew", "miItemNewCopy",
                            "miItemModify", "miItemDelete"})
        EXPECT_FALSE(tool(key)) << key;
    EXPECT_EQ(window()->mixList->tabMain->tabText(0), QStringLiteral("查询结果(0)"));
    // The list stays empty until a choice, also when refreshed.
    window()->abMain_ToolClick(QStringLiteral("miFind"));
    EXPECT_EQ(window()->mixList->RecordCount(), 0);
    QStringList tabs;
    for (int i = 0; i < pane()->tabMain->count(); ++i)
        tabs << pane()->tabMain->tabText(i);
    EXPECT_EQ(tabs.join('|'), QStringLiteral("常规|商务|家庭|照片|交易记录"));
    EXPECT_EQ(window()->mixNav->tabMain->tabText(0) + '|' + window()->mixNav->tabMain->tabText(1),
              QStringLiteral("分类|搜索"));

    // Kept to compare identity after switching to the stamp window and back.
    frmContact* first = window();
    showStampWindow();
    EXPECT_FALSE(main->abMain->toolChecked(QStringLiteral("miContact")));
    showContactWindow();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(window(), first);
    EXPECT_TRUE(main->abMain->toolChecked(QStringLiteral("miContact")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// G_3 lists its two contacts and turns every class and item tool on, and the first row goes into
// the pane. G_0 lists nothing, resets the pane to kNoRecord and leaves only class-new on. A_all
// lists all seven and allows modifying items but neither new classes nor new items.
TEST_F(ContactWindowTest, ClassNodesListTheirContactsAndSetTheTools) {
    showContactWindow();
    click(QStringLiteral("G_3"));
    EXPECT_EQ(setOf(listed()), (QSet<qint64>{100002, 100003}));
    EXPECT_EQ(window()->mixList->tabMain->tabText(0), QStringLiteral("查询结果(2)"));
    for (const char* key : {"miClassNew", "miClassModify", "miClassDelete", "miClassMove", "miItemNew", "miItemNewCopy",
                            "miItemModify", "miItemDelete"})
        EXPECT_TRUE(tool(key)) << key;
    // The first row (by name) is in the pane.
    EXPECT_EQ(pane()->IDCurr, listed().first());

    click(QStringLiteral("G_0"));
    EXPECT_EQ(window()->mixList->RecordCount(), 0);
    EXPECT_EQ(pane()->IDCurr, kNoRecord);
    EXPECT_TRUE(tool("miClassNew"));
    EXPECT_FALSE(tool("miClassDelete"));
    EXPECT_FALSE(tool("miItemNew"));

    click(QStringLiteral("A_all"));
    EXPECT_EQ(window()->mixList->RecordCount(), 7);
    EXPECT_FALSE(tool("miClassNew"));
    EXPECT_TRUE(tool("miItemModify"));
    EXPECT_FALSE(tool("miItemNew"));
}

TEST_F(ContactWindowTest, ThePaneShowsEveryFieldThePictureAndTheOrders) {
    showContactWindow();
    // 100001 is the only contact in class 2, so G_2 puts it in the pane. Sex "1" shows as 男, and
    // post index "0" ticks only the first post-address box.
    click(QStringLiteral("G_2"));
    ASSERT_EQ(pane()->IDCurr, 100001);
    for (const auto& [column, value] : fullRecord())
        EXPECT_EQ(pane()->boxText(column), value) << column.toStdString();
    EXPECT_EQ(pane()->ClassName(), QStringLiteral("本地邮友"));
    EXPECT_EQ(pane()->cboSex->currentText(), QStringLiteral("男"));
    EXPECT_EQ(pane()->PostAddressIndex(), QStringLiteral("0"));
    EXPECT_TRUE(pane()->chkPostAddressIndex[0]->isChecked());
    EXPECT_FALSE(pane()->chkPostAddressIndex[1]->isChecked());
    EXPECT_TRUE(pane()->HasPicture());
    EXPECT_EQ(pane()->imgSmall->Caption(), QStringLiteral("暂无图片"));
    // The read-only pane keeps no bytes once they are shown.
    EXPECT_TRUE(pane()->pictureData().isEmpty());
    EXPECT_TRUE(pane()->txtContactName->isReadOnly());
    EXPECT_FALSE(pane()->cboSex->isEnabled());

    // Rows follow the order-number sort: row 0 is the sale, rows 1 and 2 are purchases. Rows 1 and
    // 2 must therefore share a background that differs from row 0's.
    EXPECT_EQ(pane()->tabMain->tabText(4), QStringLiteral("交易记录(3)"));
    ListGrid* orders = pane()->tdgOrder;
    ASSERT_EQ(orders->rowCount(), 3);
    // Purchases and sales are styled apart (by back colour with the shipped looks).
    const QVariant sale = orders->model()->data(orders->model()->index(0, 1), Qt::BackgroundRole);
    const QVariant purchase = orders->model()->data(orders->model()->index(1, 1), Qt::BackgroundRole);
    EXPECT_NE(sale, purchase);
    EXPECT_EQ(purchase, orders->model()->data(orders->model()->index(2, 1), Qt::BackgroundRole));
    // With orders listed, the button opens the current one in the order window.
    EXPECT_TRUE(pane()->cmdOrderView->isEnabled());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Moving from 100001 to 100003 must drop everything of the first contact. The stored sex "7"
// leaves nothing chosen and reads back as "-1", the empty tel shows empty, and with no orders the
// caption reads (0).
TEST_F(ContactWindowTest, ABadSexAMissingIdAndAClearLeaveNothingOfTheContactBefore) {
    showContactWindow();
    click(QStringLiteral("A_all"));
    showContact(100001);
    ASSERT_EQ(pane()->IDCurr, 100001);
    showContact(100003);
    EXPECT_EQ(pane()->IDCurr, 100003);
    EXPECT_EQ(pane()->cboSex->currentIndex(), -1);
    EXPECT_EQ(pane()->Sex(), QStringLiteral("-1"));
    EXPECT_EQ(pane()->ContactName(), QStringLiteral("李_四"));
    EXPECT_EQ(pane()->Birthday(), QStringLiteral("1980-05"));
    EXPECT_EQ(pane()->boxText(QStringLiteral("tel")), QString());
    EXPECT_FALSE(pane()->HasPicture());
    EXPECT_EQ(pane()->tabMain->tabText(4), QStringLiteral("交易记录(0)"));
    EXPECT_TRUE(boxes.shown.isEmpty());

    showContact(100001);
    // A contact deleted behind the window's back: the pane clears completely.
    modCommonDB::gConn().execute(QStringLiteral("DELETE FROM tOrder WHERE contact_id=100001"));
    modCommonDB::gConn().execute(QStringLiteral("DELETE FROM tContact WHERE contact_id=100001"));
    pane()->setItem(100001);
    EXPECT_EQ(pane()->IDCurr, kNoRecord);
    for (const auto& [column, value] : fullRecord())
        EXPECT_EQ(pane()->boxText(column), QString()) << column.toStdString();
    EXPECT_TRUE(pane()->ClassName().isEmpty());
    EXPECT_FALSE(pane()->HasPicture());
    EXPECT_EQ(pane()->tdgOrder->rowCount(), 0);
    EXPECT_EQ(pane()->tabMain->tabText(4), QStringLiteral("交易记录"));
    EXPECT_EQ(pane()->cboSex->currentText(), QStringLiteral("男"));
    EXPECT_EQ(pane()->PostAddressIndex(), QStringLiteral("1"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The search face opens with the birthday range hidden and its begin date on the first of this
// month. Search() moves to tab 1 and node key G_0 and clears the class code, so class tools are
// off while item tools stay on.
TEST_F(ContactWindowTest, TheSearchFaceRunsItsConditionsAndKeepsTheClassToolsOff) {
    showContactWindow();
    ContactNavigator* nav = window()->mixNav;
    EXPECT_FALSE(nav->picSearchBirthday->isVisibleTo(nav));
    EXPECT_EQ(nav->dtpBirthdayBegin->date(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    nav->Search(QStringLiteral("张三"));
    EXPECT_EQ(nav->CurrTab(), 1);
    EXPECT_EQ(nav->NodeKey(), QStringLiteral("G_0"));
    EXPECT_EQ(listed(), (QList<qint64>{100001}));
    EXPECT_TRUE(nav->classCode().isEmpty());
    EXPECT_FALSE(tool("miClassNew"));
    EXPECT_TRUE(tool("miItemModify"));

    nav->txtText->clear();
    nav->chkBirthday->click();
    EXPECT_TRUE(nav->picSearchBirthday->isVisibleTo(nav));
    nav->dtpBirthdayBegin->setDate(QDate(1980, 5, 1));
    nav->dtpBirthdayEnd->setDate(QDate(1980, 5, 31));
    // Range G_1 with children covers classes 1 to 3, and May 1980 finds 100001 and 100003 there.
    // Without children only class 1's 100004 is searched, and its empty birthday never matches.
    nav->treSearchRange->setCurrentItem(navTree::find(nav->treSearchRange, QStringLiteral("G_1")));
    nav->cmdSearch->click();
    EXPECT_EQ(setOf(listed()), (QSet<qint64>{100001, 100003}));
    nav->chkIncludeChildren->setChecked(false);
    nav->cmdSearch->click();
    EXPECT_TRUE(listed().isEmpty());

    // After a search the node in force applies again when clicked.
    nav->setCurrTab(0);
    nav->treClass->setCurrentItem(navTree::find(nav->treClass, QStringLiteral("G_2")));
    EXPECT_EQ(listed(), (QList<qint64>{100001}));
    nav->Search(QStringLiteral("nobody"));
    nav->setCurrTab(0);
    // G_2 is still the current item, and Qt sends no change signal for an item that is already
    // current. So the click handler is called directly, showing that clicking the node in force
    // runs its list again after a search.
    nav->treClass_NodeClick(navTree::find(nav->treClass, QStringLiteral("G_2")));
    EXPECT_EQ(listed(), (QList<qint64>{100001}));
}

// Picking 生日 and descending only changes the combo boxes. Running the list reads them and stores
// birthday and 1 in gAppInfo, and saveOnExit writes both to the Settings section of the config
// file.
TEST_F(ContactWindowTest, TheOrderingIsStoredWhenTheListRunsAndWrittenAtExit) {
    showContactWindow();
    ContactNavigator* nav = window()->mixNav;
    EXPECT_EQ(nav->cboOrderByField->currentText(), QStringLiteral("名称"));
    nav->cboOrderByField->setCurrentText(QStringLiteral("生日"));
    nav->cboOrderBySort->setCurrentIndex(1);
    // Choosing changes nothing until the list runs.
    EXPECT_EQ(gAppInfo().ContactOrderByField, QStringLiteral("contact_name"));
    click(QStringLiteral("A_all"));
    EXPECT_EQ(listed().first(), 100001);
    EXPECT_EQ(gAppInfo().ContactOrderByField, QStringLiteral("birthday"));
    EXPECT_EQ(gAppInfo().ContactOrderBySort, 1);
    main->saveOnExit();
    const QString ini = gAppInfo().ConfigFileName;
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("ContactOrderByField")),
              QStringLiteral("birthday"));
    EXPECT_EQ(iniGet(ini, QStringLiteral("Settings"), QStringLiteral("ContactOrderBySort")).trimmed(),
              QStringLiteral("1"));
}

// A stored field with no entry in the combo leaves it unselected. The query then orders by
// contact_id with the stored direction, where 1 means DESC, so 100005 comes first. The stored
// field stays as it was and no message is shown.
TEST_F(ContactWindowTest, AStoredSortFieldWithoutItsColumnOrdersByTheKeyQuietly) {
    gAppInfo().ContactOrderByField = QStringLiteral("no_such_field");
    gAppInfo().ContactOrderBySort = 1;
    showContactWindow();
    ContactNavigator* nav = window()->mixNav;
    EXPECT_EQ(nav->cboOrderByField->currentIndex(), -1);
    EXPECT_TRUE(nav->QuerySql().text.endsWith(QStringLiteral(" ORDER BY contact_id DESC")));
    click(QStringLiteral("A_all"));
    EXPECT_EQ(listed().first(), 100005);
    EXPECT_EQ(gAppInfo().ContactOrderByField, QStringLiteral("no_such_field"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The 4500 twips set the first splitter pane. Dragging it to 280 pixels and exiting stores
// twips::fromPixels(280), which the next opening turns back into 280 pixels.
TEST_F(ContactWindowTest, TheNavigatorWidthIsKeptInContactNavWidth) {
    showContactWindow();
    QSplitter* split = window()->ceMain;
    EXPECT_EQ(split->sizes().first(), twips::toPixels(4500));
    split->setSizes({280, split->width() - 280});
    window()->abMain_ToolClick(QStringLiteral("miFileExit"));
    // Flushes the pending deferred deletes so the closed window is really gone before isChildOpen
    // is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main->isChildOpen(QStringLiteral("frmContact")));
    EXPECT_FALSE(main->abMain->toolChecked(QStringLiteral("miContact")));
    EXPECT_EQ(gAppStyle().ContactNavWidth, twips::fromPixels(280));
    showContactWindow();
    EXPECT_EQ(window()->ceMain->sizes().first(), 280);
    // As at start-up: the looks live in the program's settings file.
    gAppStyle().ConfigFileName = gAppInfo().ConfigFileName;
    main->saveOnExit();
    EXPECT_EQ(iniGet(gAppStyle().ConfigFileName, QStringLiteral("Style"), QStringLiteral("ContactNavWidth")).trimmed(),
              QString::number(twips::fromPixels(280)));
}

// Two top-level classes are added and 100004 is moved into 100010, and the arrays are reloaded so
// the trees show them. Deleting 100010 shows two boxes, the last one refusing because 100004 has a
// sale, and both trees keep the node.
TEST_F(ContactWindowTest, AClassWhoseContactsHaveOrdersIsNotDeletedAnEmptyOneIs) {
    modCommonDB::gConn().execute(QStringLiteral(
        "INSERT INTO tContactClass (class_code,class_name,parent_class_code,has_children,class_level,important) "
        "VALUES (100010,'我的客户',0,0,1,5),(100011,'空类别',0,0,1,6)"));
    modCommonDB::gConn().execute(
        QStringLiteral("UPDATE tContact SET contact_class_code=100010 WHERE contact_id=100004"));
    modClass::loadClassArrays(modCommonDB::gConn());
    showContactWindow();
    ContactNavigator* nav = window()->mixNav;

    click(QStringLiteral("G_100010"));
    ASSERT_EQ(listed(), (QList<qint64>{100004}));
    window()->abMain_ToolClick(QStringLiteral("miClassDelete"));
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown.last().text, QStringLiteral("此类别下的联系人有交易记录，不能删除!"));
    EXPECT_NE(navTree::find(nav->treClass, QStringLiteral("G_100010")), nullptr);
    EXPECT_NE(navTree::find(nav->treSearchRange, QStringLiteral("G_100010")), nullptr);

    boxes.shown.clear();
    // The empty class shows only the confirm box, and the delete goes ahead. The class leaves both
    // trees and the class array, and the navigator's node key then matches whatever item is
    // current.
    click(QStringLiteral("G_100011"));
    window()->abMain_ToolClick(QStringLiteral("miClassDelete"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, gLang().Q_CLASS_DELETE_CONFIRM);
    EXPECT_EQ(navTree::find(nav->treClass, QStringLiteral("G_100011")), nullptr);
    EXPECT_EQ(navTree::find(nav->treSearchRange, QStringLiteral("G_100011")), nullptr);
    EXPECT_EQ(modClass::findClassRow(*gxContactClass, 0, modClass::kClassCode, 100011), -1);
    EXPECT_EQ(nav->NodeKey(), navTree::key(nav->treClass->currentItem()));
}

// With no list run there is nothing to print, so each print tool shows exactly the no-record
// message.
TEST_F(ContactWindowTest, PrintToolsWarnWhenThereIsNothingToPrint) {
    showContactWindow();
    for (const char* key : {"miFilePrintPreview", "miFilePrint"}) {
        boxes.shown.clear();
        window()->abMain_ToolClick(QString::fromLatin1(key));
        ASSERT_EQ(boxes.shown.size(), 1) << key;
        EXPECT_EQ(boxes.shown.first().text, gLang().ERR_NO_RECORD_TO_PRINT);
    }
}

// What the pictures show (taken when QV_SCREENSHOT_DIR names a folder): each tab of the item pane
// over a listed contact, and the search face with its birthday range open.
TEST_F(ContactWindowTest, EachPaneTabAndTheSearchFaceWithItsBirthdayRange) {
    // The larger size gives the shots room. Each tab must still be current after its shot, and
    // shootIfAsked is expected to return true whether or not a folder is set.
    main->resize(1500, 950);
    showContactWindow();
    click(QStringLiteral("G_2"));
    for (int tab = 0; tab < 5; ++tab) {
        pane()->setCurrTab(tab);
        EXPECT_TRUE(screenshots::shootIfAsked(main, QStringLiteral("contact-class-tab%1").arg(tab)));
        EXPECT_EQ(pane()->CurrTab(), tab);
    }
    // The search face is shot after a search for 张 with the birthday box ticked, and its range
    // must still be shown.
    ContactNavigator* nav = window()->mixNav;
    nav->setCurrTab(1);
    nav->chkBirthday->click();
    nav->txtText->setText(QStringLiteral("张"));
    nav->cmdSearch->click();
    EXPECT_TRUE(screenshots::shootIfAsked(main, QStringLiteral("contact-search-face")));
    EXPECT_EQ(nav->CurrTab(), 1);
    EXPECT_TRUE(nav->picSearchBirthday->isVisibleTo(nav));
}
