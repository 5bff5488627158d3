// The stamp picker on a real data file: it opens listing every stamp, at a size the screen shows
// whole; a pick hands back the current stamp as a result object,
// a pick without a stamp or outside pick mode does nothing, a delete leaves the list on its first
// row, and the navigator width is never stored.
#include "tests/stamps/stampcatalogue.h"

#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/toolslib.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "app/ui/screenfit.h"
#include "classes/navtrees.h"
#include "stamps/frmstampselect.h"
#include "stamps/stampitemtab.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <sys/resource.h>

using namespace stampTest;

namespace {

class StampPicker : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        gAppStyle().StampNavWidth = 3000;
    }
    void choose(frmStampSelect& p, const char* key) {
        QTreeWidget* tree = p.mixNav->treClass;
        p.mixNav->setCurrTab(0);
        tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(key)));
    }
    static void standOn(frmStampSelect& p, qint64 stampId) {
        ListGrid* grid = p.mixList->tdgList;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->cellValue(r, QStringLiteral("stamp_id")).toLongLong() == stampId) grid->setCurrentRow(r);
        ASSERT_EQ(p.mixItem->IDCurr, stampId);
    }
    ScriptedMessages boxes;
};

} // namespace

TEST_F(StampPicker, APickHandsBackTheCurrentStamp) {
    frmStampSelect p;
    p.Init(true);
    p.show();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("邮品管理"));
    EXPECT_TRUE(p.abMain()->toolVisible(QStringLiteral("miItemSelect")));
    // It opens on 全部邮品 with every stamp listed: a stamp is picked without choosing a class.
    EXPECT_EQ(p.mixNav->treClass->currentItem(), p.mixNav->treClass->topLevelItem(0));
    EXPECT_EQ(p.mixNav->treClass->currentItem()->text(0), QStringLiteral("全部邮品"));
    EXPECT_EQ(p.mixList->RecordCount(), 18); // the catalogue's stamps of every class
    EXPECT_TRUE(p.abMain()->toolEnabled(QStringLiteral("miItemSelect")));

    choose(p, "G_18");
    EXPECT_TRUE(p.abMain()->toolEnabled(QStringLiteral("miItemSelect")));
    standOn(p, 100003);
    p.abMain_ToolClick(QStringLiteral("miItemSelect"));
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.result(), QDialog::Accepted);
    ASSERT_TRUE(p.picked().has_value());
    EXPECT_EQ(p.picked()->stampId, 100003);
    EXPECT_EQ(p.picked()->stampCode, QStringLiteral("E_1"));
    EXPECT_EQ(p.picked()->stampName, QStringLiteral("O'Brien"));
    EXPECT_EQ(p.picked()->unitName, modClass::getClassName(*gxUnitClass, QStringLiteral("1")));
    EXPECT_FALSE(p.picked()->unitName.isEmpty());
}

TEST_F(StampPicker, ADoubleClickPicksOnlyInPickMode) {
    {
        frmStampSelect p;
        p.Init(true);
        p.show();
        choose(p, "G_17");
        standOn(p, 100002);
        emit p.mixList->ListDblClick();
        ASSERT_TRUE(p.picked().has_value());
        EXPECT_EQ(p.picked()->stampCode, QStringLiteral("P2"));
    }
    frmStampSelect browser;
    browser.Init(false);
    browser.show();
    EXPECT_FALSE(browser.abMain()->toolVisible(QStringLiteral("miItemSelect")));
    choose(browser, "G_17");
    emit browser.mixList->ListDblClick();
    browser.abMain_ToolClick(QStringLiteral("miItemSelect"));
    EXPECT_TRUE(browser.isVisible());
    EXPECT_FALSE(browser.picked().has_value());
}

TEST_F(StampPicker, AfterADeleteTheListStandsOnItsFirstRowAndThePickTakesIt) {
    frmStampSelect p;
    p.Init(true);
    p.show();
    choose(p, "G_18");
    standOn(p, 100003);
    boxes.answer(Msg::Answer::Ok);
    p.abMain_ToolClick(QStringLiteral("miItemDelete"));
    EXPECT_EQ(boxes.lastText(), gLang().Q_ITEM_DELETE_CONFIRM);
    EXPECT_EQ(p.mixList->RecordCount(), 1);
    EXPECT_EQ(p.mixList->tdgList->currentRow(), 0);
    p.abMain_ToolClick(QStringLiteral("miItemSelect"));
    ASSERT_TRUE(p.picked().has_value());
    EXPECT_EQ(p.picked()->stampId, 100004);
}

TEST_F(StampPicker, ClosingWithoutAPickGivesNothingAndKeepsTheNavigatorWidth) {
    {
        frmStampSelect p;
        p.Init(true);
        p.show();
        choose(p, "G_18");
        p.ceMain->setSizes({320, 400});
        p.abMain_ToolClick(QStringLiteral("miFileExit"));
        EXPECT_FALSE(p.isVisible());
        EXPECT_EQ(p.result(), QDialog::Rejected);
        EXPECT_FALSE(p.picked().has_value());
    }
    EXPECT_EQ(gAppStyle().StampNavWidth, 3000);
}

// The way a caller uses it: modal, and the pick comes back as the answer.
TEST_F(StampPicker, PickStampRunsModalAndAnswersThePick) {
    QTimer::singleShot(0, [this] {
        auto* p = qobject_cast<frmStampSelect*>(QApplication::activeModalWidget());
        ASSERT_NE(p, nullptr);
        choose(*p, "G_17");
        standOn(*p, 100001);
        p->abMain_ToolClick(QStringLiteral("miItemSelect"));
    });
    const std::optional<StampPick> pick = frmStampSelect::pickStamp(nullptr);
    ASSERT_TRUE(pick.has_value());
    EXPECT_EQ(pick->stampId, 100001);
    EXPECT_EQ(pick->stampName, QStringLiteral("明信片甲"));

    QTimer::singleShot(0, [] {
        if (auto* p = qobject_cast<frmStampSelect*>(QApplication::activeModalWidget())) p->close();
    });
    EXPECT_FALSE(frmStampSelect::pickStamp(nullptr).has_value());
}

// The picker opens large enough for the picture and the themes (as large as the screen allows)
// and opens next time at the size the user left it.
TEST_F(StampPicker, OpensLargeAndRemembersItsSize) {
    const QSize room = screenFit::room(nullptr);
    QSize first;
    {
        frmStampSelect p;
        first = p.size();
        EXPECT_EQ(first, QSize(1040, 720).boundedTo(room));
        // Title bar and frame included, it stands whole on the screen's free area.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize frame = free.size() - room;
        EXPECT_TRUE(free.contains(QRect(p.pos(), first + frame)))
            << p.x() << "," << p.y() << " " << first.width() << "x" << first.height();
        p.resize(first - QSize(40, 30));
        p.show();
        p.abMain_ToolClick(QStringLiteral("miFileExit"));
    }
    frmStampSelect again;
    EXPECT_EQ(again.size(), first - QSize(40, 30));
}

// A kept size no screen holds (the twips would overflow the pixels) or text opens the picker at
// its own size.
TEST_F(StampPicker, ASizeOutOfRangeInTheSettingsOpensAtItsOwnSize) {
    const QString file = gAppInfo().ConfigFileName;
    ASSERT_FALSE(file.isEmpty());
    for (const auto& [width, height] : {std::pair{"2147483647", "2147483641"}, std::pair{"-15000", "abc"}}) {
        SCOPED_TRACE(std::string(width) + "x" + height);
        iniSet(file, QStringLiteral("Settings"), QStringLiteral("StampSelectWidth"), QString::fromLatin1(width));
        iniSet(file, QStringLiteral("Settings"), QStringLiteral("StampSelectHeight"), QString::fromLatin1(height));
        frmStampSelect p;
        EXPECT_EQ(p.size(), QSize(1040, 720).boundedTo(screenFit::room(nullptr)));
    }
}

// The size the picker keeps is written in one settings save: a file the disk refuses (the process
// may not write past a limit below its size) is said once, in the program's words, as every other
// settings write is, never as a box of the settings library's own per key.
TEST_F(StampPicker, AKeptSizeTheDiskRefusesIsSaidOnce) {
    const QString file = gAppInfo().ConfigFileName;
    ASSERT_FALSE(file.isEmpty());
    iniSet(file, QStringLiteral("Settings"), QStringLiteral("StampSelectWidth"), QStringLiteral("9000"));
    QFile grown(file);
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write(QByteArray(4096, ';') + "\r\n");
    grown.close();
    ScriptedMessages boxes;
    {
        frmStampSelect p;
        p.show();
        p.resize(p.size() - QSize(40, 30));
        struct rlimit saved {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        p.abMain_ToolClick(QStringLiteral("miFileExit"));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), SettingsSave::refusedText(file));
    EXPECT_EQ(iniGet(file, QStringLiteral("Settings"), QStringLiteral("StampSelectWidth")), QStringLiteral("9000"));
}
