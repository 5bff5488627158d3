// Pictures of the stamp window at several main-window sizes, the calendar pop-up of the search
// face, a reference list and the help window, for a person to look at. Runs only when
// QV_SCREENSHOT_DIR names a folder.
#include "tests/screenshots.h"
#include "tests/stamps/stampcatalogue.h"

#include "app/core/clsappinfo.h"
#include "app/core/globals.h"
#include "classes/frmbaseinfo.h"
#include "classes/navtrees.h"
#include "shell/frmmain.h"
#include "shell/helpwindow.h"
#include "shell/modmain.h"
#include "stamps/frmstamp.h"
#include "stamps/stampnavigator.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QMdiArea>
#include <QTabWidget>
#include <QTreeWidget>

using namespace stampTest;

namespace {

class StampWindowScreens : public screenshots::Shots<Catalogue> {
protected:
    void TearDown() override {
        delete main;
        gMainWindowLoaded = false;
        Shots::TearDown();
    }
    static void settle() {
        const QDeadlineTimer until(500);
        while (!until.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    void save(QWidget* w, const QString& name) {
        settle();
        EXPECT_TRUE(w->grab().save(m_folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
    ScriptedMessages boxes;
    frmMain* main = nullptr;
};

} // namespace

TEST_F(StampWindowScreens, StampWindowAtSeveralSizesCalendarReferenceListAndHelp) {
    modMain::setChineseLocale();
    // Whole dates and money with grouping, the widest texts the shipped columns must hold.
    modCommonDB::gConn().execute(QStringLiteral("UPDATE tStamp SET publish_date='1985-01-15'"));
    main = new frmMain;
    main->showNormal();
    auto* stamp = qobject_cast<frmStamp*>(main->child(QStringLiteral("frmStamp")));
    ASSERT_NE(stamp, nullptr);
    QTreeWidget* tree = stamp->mixNav->treClass;
    tree->setCurrentItem(navTree::find(tree, QStringLiteral("G_16")));
    for (const QSize size : {QSize(1600, 1000), QSize(1024, 700), QSize(800, 500)}) {
        main->resize(size);
        save(main, QStringLiteral("stamp-%1x%2").arg(size.width()).arg(size.height()));
    }
    main->resize(1600, 1000);

    // The calendar of the search face, as it pops up.
    stamp->mixNav->tabMain->setCurrentIndex(2);
    auto* date = stamp->mixNav->findChild<QDateEdit*>();
    ASSERT_NE(date, nullptr);
    date->setEnabled(true);
    QCalendarWidget* cal = date->calendarWidget();
    cal->setSelectedDate(QDate(2026, 12, 14));
    cal->resize(cal->sizeHint());
    cal->show();
    save(cal, QStringLiteral("calendar"));
    cal->hide();

    frmBaseInfo units;
    units.setTableName(QStringLiteral("tUnitClass"), false, nullptr);
    units.show();
    save(&units, QStringLiteral("reference-list"));

    HelpWindow::showPage(QStringLiteral(QV_SOURCE_DIR "/shipped/help/html/index.htm"), main);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmHelp")) save(w, QStringLiteral("help"));
}
