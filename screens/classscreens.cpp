// Pictures of the class dialog and the reference-list dialog as a user sees them, for a person to
// look at. Runs only when QV_SCREENSHOT_DIR names a folder; under a real display (for example
// "-platform xcb" on Xvfb) it also takes the whole screen with ImageMagick's import.
#include "app/db/modcommondb.h"
#include "app/ui/listgrid.h"
#include "classes/frmbaseinfo.h"
#include "classes/frmbaseinfomove.h"
#include "classes/frmclass.h"
#include "tests/classes/classtreecheck.h"
#include "tests/screenshots.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>

using namespace classtest;

namespace {

class Screens : public screenshots::Shots<ClassData> {
protected:
    static void settle() { screenshots::settle(); }
    // A picture that fails marks the test failed without stopping it (EXPECT, not ASSERT); the
    // widget is hidden afterwards so it is not left open over the later windows.
    void shoot(QWidget* w, const QString& name) {
        EXPECT_TRUE(screenshots::shoot(w, m_folder, name));
        w->hide();
    }
    // Takes the message boxes the dialogs open; the test ends by checking that none was shown.
    ScriptedMessages boxes;
};

} // namespace

TEST_F(Screens, ClassDialogAndReferenceLists) {
    QTreeWidget classTree, searchTree;
    // A class whose name holds a quote and Chinese characters is added next to class 16, and the
    // class array is read again right after so the trees built from it hold the new class.
    modClass::addClass(modCommonDB::gConn(), QStringLiteral("tStampClass"), QStringLiteral("Tom's 外国邮票"), 16,
                       modClass::Position::After);
    modClass::loadClassArray(modCommonDB::gConn(), QStringLiteral("tStampClass"), *gxStampClass);
    modTrueDBGrid::initStampTrees(&classTree, &searchTree);

    // Each frmClass is handed the class tree, so the tree's selection is set before setActionType.
    navTree::select(&classTree, navTree::find(&classTree, QStringLiteral("G_8")));
    frmClass newClass;
    newClass.setActionType(QStringLiteral("tStampClass"), gxStampClass, frmClass::ModeNew, &classTree, &searchTree,
                           nullptr);
    newClass.cboPosition->setCurrentIndex(2);
    newClass.txtClassName->setText(QStringLiteral("J字头小型张"));
    shoot(&newClass, QStringLiteral("frmClass-new"));

    navTree::select(&classTree, navTree::find(&classTree, QStringLiteral("G_18")));
    frmClass move;
    move.setActionType(QStringLiteral("tStampClass"), gxStampClass, frmClass::ModeMove, &classTree, &searchTree,
                       nullptr);
    move.treClass->setCurrentItem(navTree::find(move.treClass, QStringLiteral("G_16")));
    shoot(&move, QStringLiteral("frmClass-move"));

    frmBaseInfo themes;
    themes.setTableName(QStringLiteral("tTheme"), false, nullptr);
    themes.show();
    themes.tdgList->setCurrentRow(3);
    shoot(&themes, QStringLiteral("frmBaseInfo-theme"));

    frmBaseInfo units;
    QLineEdit box;
    // The box handed to the unit list for picking carries a tag property, set here before
    // setTableName.
    box.setProperty("tag", QStringLiteral("2"));
    units.setTableName(QStringLiteral("tUnitClass"), true, &box);
    shoot(&units, QStringLiteral("frmBaseInfo-unit-pick"));

    // The unit list is shown before the move dialog is built over it and initialised from it.
    units.show();
    frmBaseInfoMove mover(&units);
    mover.Init(&units);
    mover.tdgList->setCurrentRow(4);
    mover.cboPosition->setCurrentIndex(1);
    shoot(&mover, QStringLiteral("frmBaseInfoMove"));
    // Any message box shown would be recorded in boxes.shown; when one appeared, its last text is
    // printed with the failure.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}
