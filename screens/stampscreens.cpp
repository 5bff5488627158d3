// Pictures of the stamp dialog (new and modify), the picture import dialog and the stamp picker as
// a user sees them, for a person to look at. Runs only when QV_SCREENSHOT_DIR names a folder;
// under a real display ("-platform xcb" on Xvfb) it also takes the whole screen.
#include "tests/screenshots.h"
#include "tests/stamps/stampcatalogue.h"

#include "app/ui/frmpictureimport.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/frmstampselect.h"
#include "stamps/stampitemtab.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTreeWidget>

using namespace stampTest;

namespace {

// Each test gets stamp 100004 with a stored JPEG picture, a remark and one more theme row, plus
// two picture files in a temporary folder for the import dialog.
class StampScreens : public screenshots::Shots<Catalogue> {
protected:
    void SetUp() override {
        Shots::SetUp();
        // Without a folder, or after a fatal catalogue failure, nothing is drawn or stored.
        if (!ready()) return;
        // A stamp with a picture and two themes.
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(QColor(230, 210, 160));
        QPainter p(&image);
        p.fillRect(12, 12, 216, 136, QColor(150, 30, 30));
        p.setPen(Qt::white);
        p.drawText(QRect(12, 12, 216, 136), Qt::AlignCenter, QStringLiteral("信封乙"));
        p.end();
        // The same image is saved twice, as JPEG and as BMP, so the import dialog finds files of
        // two kinds.
        image.save(m_pics.filePath(QStringLiteral("信封乙.jpg")), "JPEG");
        image.save(m_pics.filePath(QStringLiteral("纪念封.bmp")), "BMP");
        QFile f(m_pics.filePath(QStringLiteral("信封乙.jpg")));
        f.open(QIODevice::ReadOnly);
        // The JPEG's bytes are read back from disk and bound as the only parameter, so pic holds
        // the file exactly as written and pic_ext matches it.
        modCommonDB::gConn().execute(QStringLiteral("UPDATE tStamp SET pic=?, pic_ext='jpg', remark='首日实寄' "
                                                    "WHERE stamp_id=100004"),
                                     {f.readAll()});
        modCommonDB::gConn().execute(QStringLiteral("INSERT INTO tStampTheme VALUES (100004, 3)"));
    }
    // Most pictures wait 600 ms; the import dialog asks for 1500.
    static void settle(int ms = 600) { screenshots::settle(ms); }
    void shoot(QWidget* w, const QString& name) { EXPECT_TRUE(screenshots::shoot(w, m_folder, name)); }
    // The first navigator tab is made current before the node is looked up in its tree.
    void choose(frmStamp& host, const char* key) {
        QTreeWidget* tree = host.mixNav->treClass;
        host.mixNav->setCurrTab(0);
        tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(key)));
    }

    ScriptedMessages boxes;
    // QTemporaryDir removes the folder and both pictures when the fixture is destroyed.
    QTemporaryDir m_pics;
};

} // namespace

TEST_F(StampScreens, StampDialogNewAndModify) {
    frmStamp host;
    host.resize(1000, 700);
    // G_18 is chosen before either dialog opens, so Init sees a host with that node listed.
    choose(host, "G_18");
    {
        frmStampItem dialog;
        dialog.Init(&host, frmStampItem::kModeNew);
        shoot(&dialog, QStringLiteral("stampdialog-new"));
        dialog.hide();
    }
    // The row of stamp 100004 is searched for because its place in the list is not fixed; if
    // several rows matched, the last one would be current.
    for (int r = 0; r < host.mixList->tdgList->rowCount(); ++r)
        if (host.mixList->tdgList->cellValue(r, QStringLiteral("stamp_id")).toLongLong() == 100004)
            host.mixList->tdgList->setCurrentRow(r);
    frmStampItem dialog;
    // Opened with that row current, the modify dialog shows the picture and remark stored in
    // SetUp.
    dialog.Init(&host, frmStampItem::kModeModify);
    shoot(&dialog, QStringLiteral("stampdialog-modify"));
    dialog.hide();
}

TEST_F(StampScreens, PictureImportDialog) {
    // The recent image path points at the temporary folder, so the dialog opens on the two saved
    // pictures. The longer wait of 1500 ms gives it time to show them.
    gAppInfo().setRecentImagePath(m_pics.path());
    frmPictureImport dialog;
    settle(1500);
    shoot(&dialog, QStringLiteral("pictureimport"));
    dialog.hide();
}

TEST_F(StampScreens, StampPicker) {
    frmStampSelect picker;
    picker.Init(true);
    picker.show();
    QTreeWidget* tree = picker.mixNav->treClass;
    picker.mixNav->setCurrTab(0);
    tree->setCurrentItem(navTree::find(tree, QStringLiteral("G_18")));
    // Row 0 is made current so the picture shows a chosen stamp.
    picker.mixList->tdgList->setCurrentRow(0);
    shoot(&picker, QStringLiteral("stamppicker"));
    picker.hide();
}
