// The backup, restore and administration windows driven as a user drives them, and what the
// main window does around them: the administrator-only check at the dispatch, the reload after
// a restore, and the way back to the login when the logged-in user is gone.
#include "app/core/boxtext.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/globals.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/commonkeys.h"
#include "maintenance/core/databackup.h"
#include "maintenance/frmadmin.h"
#include "maintenance/frmdatabackup.h"
#include "maintenance/frmdatarestore.h"
#include "shell/frmmain.h"
#include "stamps/core/modquotation.h"
#include "tests/admin/admintestdata.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using modCommonDB::gConn;

namespace {

class MaintenanceWindows : public ::testing::Test {
protected:
    void SetUp() override { setUpLoggedIn(dir.path()); }
    void TearDown() override {
        DataFileWindow::setFilePicker(nullptr);
        frmDataRestore::setReopen(nullptr);
        modCommonDB::ConnectionClose(gConn());
        gMainWindowLoaded = false;
    }
    QString dataFile() const { return gAppInfo().MainDataFile; }

    QTemporaryDir dir;
    ScriptedMessages boxes;
};

} // namespace

TEST_F(MaintenanceWindows, BackupWindowWritesTheDefaultNameAndAsksBeforeReplacing) {
    frmDataBackup w;
    const QString expected = maintenance::defaultBackupFileName(gAppInfo().MainDataFilePath);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据备份"));
    EXPECT_EQ(w.txtPath->text(), expected);
    w.cmdOK_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(QFileInfo::exists(expected));
    EXPECT_TRUE(gConn().isOpen());

    // The second time the file exists: the question; No leaves everything as it was.
    const QByteArray first = admintest::fileHash(expected);
    boxes.shown.clear();
    boxes.answer(Msg::Answer::No);
    gConn().execute(QStringLiteral("UPDATE tStamp SET memo='later' WHERE stamp_id=5001"));
    w.cmdOK_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), expected + QStringLiteral("已存在备份文件，是否替换？"));
    EXPECT_EQ(admintest::fileHash(expected), first);

    // The picker fills the box; a cancelled picker puts the day's default name back.
    DataFileWindow::setFilePicker(
        [&](QWidget*, const QString& title, const QString& preset, const QString& filter, bool saving) {
            EXPECT_EQ(title, QStringLiteral("请选择备份的目标文件"));
            EXPECT_EQ(preset, expected);
            EXPECT_EQ(filter, QStringLiteral("Quorvel Database (*.zid)"));
            EXPECT_TRUE(saving);
            return dir.filePath(QStringLiteral("chosen.zid"));
        });
    w.DropOpen();
    EXPECT_EQ(w.txtPath->text(), dir.filePath(QStringLiteral("chosen.zid")));
    DataFileWindow::setFilePicker(
        [](QWidget*, const QString&, const QString&, const QString&, bool) { return QString(); });
    w.DropOpen();
    EXPECT_EQ(w.txtPath->text(), expected);

    // The data file itself is refused before anything happens.
    boxes.shown.clear();
    w.txtPath->setText(dataFile());
    const QByteArray data = admintest::fileHash(dataFile());
    w.cmdOK_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("备份文件不能是当前的数据文件本身，请另选文件名。"));
    EXPECT_EQ(admintest::fileHash(dataFile()), data);
}

// A path the picker gave names the file as it is: a zero-width character or a blank at the end of
// a file's name is part of it, so the backup writes that very file, without a word, and leaving the
// box keeps it; only a path typed or pasted is folded.
TEST_F(MaintenanceWindows, APickedPathIsUsedAsThePickerGaveIt) {
    frmDataBackup w;
    w.show();
    const QString picked = dir.filePath(QStringLiteral("bk\u200B1.zid "));
    DataFileWindow::setFilePicker(
        [&](QWidget*, const QString&, const QString&, const QString&, bool) { return picked; });
    w.DropOpen();
    EXPECT_EQ(w.txtPath->text(), picked);
    w.txtPath->setFocus();
    w.cmdOK->setFocus();
    EXPECT_EQ(w.txtPath->text(), picked);
    boxes.shown.clear();
    w.cmdOK_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(QFileInfo(picked).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("bk1.zid"))));
}

// The restore window's file dialog opens in the data folder, where the backup window writes.
TEST_F(MaintenanceWindows, RestorePickerOpensWhereBackupsAreWritten) {
    frmDataRestore w;
    QString asked;
    DataFileWindow::setFilePicker(
        [&](QWidget*, const QString& title, const QString& preset, const QString& filter, bool saving) {
            EXPECT_EQ(title, QStringLiteral("请选择备份文件"));
            EXPECT_EQ(filter, QStringLiteral("Quorvel Database (*.zid)"));
            EXPECT_FALSE(saving);
            asked = preset;
            return QString();
        });
    w.DropOpen();
    EXPECT_TRUE(QFileInfo(asked).isDir()) << asked.toStdString();
    EXPECT_EQ(QDir(asked).absolutePath(),
              QFileInfo(maintenance::defaultBackupFileName(gAppInfo().MainDataFilePath)).absolutePath());
}

TEST_F(MaintenanceWindows, AFailedBackupClosesTheWindowAfterTheErrorWindow) {
    frmDataBackup w;
    w.show();
    // A name longer than the file system takes: the write itself fails.
    w.txtPath->setText(dir.filePath(QString(300, QLatin1Char('b')) + QStringLiteral(".zid")));
    w.cmdOK_Click();
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_NE(boxes.lastText(), QStringLiteral("备份成功！"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(gConn().isOpen());
}

// A path pasted with its line end or blanks around is the path the box shows: the backup is
// written under it and the restore and import read it; a folder, or a folder that is not there, is
// said in Chinese with the path before anything is written, and the window stays to mend it.
TEST_F(MaintenanceWindows, APathIsTakenAsTheBoxShowsIt) {
    commonKeys::install();
    frmDataBackup w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const QString file = dir.filePath(QStringLiteral("bk1.zid"));
    w.txtPath->setFocus();
    w.txtPath->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral(" ") + file + QStringLiteral("\n"));
    QTest::keyClick(w.txtPath, Qt::Key_V, Qt::ControlModifier);
    w.cmdOK_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("备份成功！"));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_FALSE(QFileInfo::exists(file + QLatin1Char(' ')));

    const QString missing = dir.filePath(QStringLiteral("无此文件夹/b.zid"));
    for (const QString& bad : {dir.path(), missing}) {
        SCOPED_TRACE(bad.toStdString());
        frmDataBackup again;
        again.show();
        boxes.shown.clear();
        again.txtPath->setText(bad);
        again.cmdOK_Click();
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), boxText::pathWriteProblem(bad));
        EXPECT_TRUE(boxes.lastText().contains(bad));
        EXPECT_TRUE(again.isVisible());
    }

    frmDataRestore restore;
    restore.show();
    QApplication::setActiveWindow(&restore);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&restore));
    boxes.shown.clear();
    restore.txtPath->setFocus();
    QGuiApplication::clipboard()->setText(file + QStringLiteral("\r\n"));
    QTest::keyClick(restore.txtPath, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(restore.txtPath->text(), file);
    boxes.answer(Msg::Answer::No);
    restore.cmdOK_Click();
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown[0].text, gLang().Q_RESTORE) << "the backup was found and the restore asked about";

    // A backup dropped from a file manager arrives as its address: the restore reads the file it
    // names and says which.
    frmDataRestore dropped;
    dropped.show();
    QApplication::setActiveWindow(&dropped);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dropped));
    boxes.shown.clear();
    const QString address = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QMimeData data;
    data.setText(address + QStringLiteral("\r\n"));
    const QPoint at(4, dropped.txtPath->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dropped.txtPath, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dropped.txtPath, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dropped.txtPath, &drop);
    EXPECT_EQ(dropped.txtPath->text(), address);
    boxes.answers.clear();
    boxes.answer(Msg::Answer::Ok);
    boxes.answer(Msg::Answer::No);
    dropped.cmdOK_Click();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[0].text, boxText::pathTakenText(address));
    EXPECT_TRUE(boxes.shown[0].text.contains(file));
    EXPECT_EQ(boxes.shown[1].text, gLang().Q_RESTORE) << "the backup was found and the restore asked about";
    EXPECT_EQ(dropped.txtPath->text(), file);

    // A name without its folder names a file of the working folder, which the box does not show:
    // the window takes the whole path and says which file it is.
    const QString workedIn = QDir::currentPath();
    QDir::setCurrent(QFileInfo(file).absolutePath());
    frmDataRestore named;
    named.show();
    QApplication::setActiveWindow(&named);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&named));
    named.txtPath->clear();
    named.txtPath->setFocus();
    QTest::keyClicks(named.txtPath, QFileInfo(file).fileName());
    boxes.shown.clear();
    boxes.answers.clear();
    boxes.answer(Msg::Answer::Ok);
    boxes.answer(Msg::Answer::No);
    named.cmdOK_Click();
    QDir::setCurrent(workedIn);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown[0].text.contains(QFileInfo(file).absoluteFilePath())) << boxes.shown[0].text.toStdString();
    EXPECT_EQ(boxes.shown[1].text, gLang().Q_RESTORE) << "the backup was found and the restore asked about";
    EXPECT_EQ(named.txtPath->text(), QFileInfo(file).absoluteFilePath());
}

TEST_F(MaintenanceWindows, RestoreWindowRefusesJunkAndRestoresABackup) {
    const QString backup = dir.filePath(QStringLiteral("b.zid"));
    maintenance::backupDataFile(gConn(), dataFile(), backup, db::currentFormatPassword());
    gConn().execute(QStringLiteral("UPDATE tStamp SET memo='after' WHERE stamp_id=5001"));

    frmDataRestore w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据恢复"));
    EXPECT_TRUE(w.txtPath->text().isEmpty());
    // A cancelled picker keeps the backup chosen before.
    w.txtPath->setText(backup);
    DataFileWindow::setFilePicker(
        [](QWidget*, const QString&, const QString&, const QString&, bool) { return QString(); });
    w.DropOpen();
    EXPECT_EQ(w.txtPath->text(), backup);
    // A file that would be refused is refused before the question, which never comes: no path,
    // the live data file itself, a file of no data.
    const QString junk = dir.filePath(QStringLiteral("junk.zid"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(9000, 'x'));
    }
    const QByteArray data = admintest::fileHash(dataFile());
    for (const QString& refused : {QString(), dataFile(), junk}) {
        boxes.shown.clear();
        w.txtPath->setText(refused);
        w.cmdOK_Click();
        ASSERT_EQ(boxes.shown.size(), 1) << refused.toStdString();
        EXPECT_NE(boxes.lastText(), QStringLiteral("确定恢复吗？恢复后将替换掉全部数据。"));
        EXPECT_FALSE(w.restored());
    }
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("数据文件未被改动"))) << boxes.lastText().toStdString();
    EXPECT_EQ(admintest::fileHash(dataFile()), data);

    // No at the question: nothing.
    boxes.shown.clear();
    boxes.answer(Msg::Answer::No);
    w.txtPath->setText(backup);
    w.cmdOK_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确定恢复吗？恢复后将替换掉全部数据。"));
    EXPECT_FALSE(w.restored());
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=5001")).toString(),
              QStringLiteral("after"));

    boxes.shown.clear();
    w.txtPath->setText(backup);
    w.cmdOK_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("恢复成功！"));
    EXPECT_TRUE(w.restored());
    ASSERT_TRUE(gConn().isOpen());
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT memo FROM tStamp WHERE stamp_id=5001")).toString(), QString());
}

// By the keys: Enter on 浏览 opens the picker; once a backup is picked, the next Enter asks the
// restore's question rather than opening the picker again; a picker closed by Esc keeps the
// backup in the box.
TEST_F(MaintenanceWindows, RestorePickerKeepsThePathAndEnterThenRestores) {
    const QString backup = dir.filePath(QStringLiteral("b.zid"));
    maintenance::backupDataFile(gConn(), dataFile(), backup, db::currentFormatPassword());
    // The program's keys, as at every start: Enter presses the focused button.
    commonKeys::install();
    frmDataRestore w;
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    int opened = 0;
    QString answer = backup;
    DataFileWindow::setFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) {
        ++opened;
        return answer;
    });
    w.cmdBrowse->setFocus();
    QTest::keyClick(w.cmdBrowse, Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(w.txtPath->text(), backup);

    boxes.answer(Msg::Answer::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    // The restore's question, declined.
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(w.restored());

    answer.clear();
    w.cmdBrowse->setFocus();
    QTest::keyClick(w.cmdBrowse, Qt::Key_Space);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(w.txtPath->text(), backup);
}

TEST_F(MaintenanceWindows, RestoreWindowNamesASafetyCopyLeftBeside) {
    {
        frmDataRestore w;
        EXPECT_TRUE(w.lblStatus->isHidden());
    }
    const QString safety = dataFile() + QStringLiteral(".safety");
    {
        QFile f(safety);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the data before");
    }
    frmDataRestore w;
    w.show();
    EXPECT_TRUE(w.lblStatus->isVisible());
    EXPECT_TRUE(w.lblStatus->text().contains(safety)) << w.lblStatus->text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(safety));
}

TEST_F(MaintenanceWindows, AFailedDataResetIsReportedAfterTheRollback) {
    int reloaded = 0;
    frmAdmin w({[] { return true; }, [&] { ++reloaded; }, {}});
    gConn().executeScript(QStringLiteral(
        "CREATE TRIGGER tFailContactDelete BEFORE DELETE ON tContact BEGIN SELECT RAISE(ABORT,'x'); END;"));
    gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                   "SELECT 100001,min(class_code),'甲' FROM tContactClass"));
    LogCapture log;
    w.cmdInitData_Click();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("确认初始化全部数据吗？"));
    EXPECT_TRUE(boxes.shown[1].sysError);
    EXPECT_FALSE(boxes.shown[1].inTransaction);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[Error] modCommonDB.initData(): ")));
    EXPECT_EQ(reloaded, 0);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100001")).toLongLong(), 1);
}

TEST_F(MaintenanceWindows, AdministrationCommandsAskAndReport) {
    int closed = 0, reloaded = 0;
    QList<TableChanges> written;
    frmAdmin w({[&] {
                    ++closed;
                    return true;
                },
                [&] { ++reloaded; }, [&](const TableChanges& changes) { written << changes; }});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("系统管理"));

    boxes.answer(Msg::Answer::No);
    w.cmdInitData_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("确认初始化全部数据吗？"));
    EXPECT_EQ(closed, 0);

    gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                   "SELECT 100001,min(class_code),'甲' FROM tContactClass"));
    boxes.shown.clear();
    w.cmdInitData_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("初始化成功!"));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reloaded, 1);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tContact WHERE contact_id=100001")).toLongLong(), 0);

    boxes.shown.clear();
    w.cmdInitOrder_Click();
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("确认初始化(删除)单据吗？"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("单据初始化成功!"));
    // The orders and their lines were written, on a connection no window hears: the open windows
    // are told those two tables, and the windows showing neither read nothing again.
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written[0].everything());
    EXPECT_TRUE(written[0].allRowsOf(QStringLiteral("tOrder")));
    EXPECT_TRUE(written[0].allRowsOf(QStringLiteral("tOrderWare")));
    EXPECT_EQ(written[0].tables().size(), 2);

    boxes.shown.clear();
    w.cmdUpdateQuotation_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("操作成功!\r\n共复制了 0 条行情。"));
    // Written through the shared connection, whose commit the windows hear of by itself.
    EXPECT_EQ(written.size(), 1);

    // Nothing to export is not an export that succeeded; one picture is.
    boxes.shown.clear();
    w.cmdExportPic_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("没有可导出的图片：没有邮票带有图片。"));
    gConn().execute(QStringLiteral("UPDATE tStamp SET pic=?,pic_ext='png' WHERE stamp_id=5002"),
                    {QByteArray("\x89PNG picture")});
    boxes.shown.clear();
    w.cmdExportPic_Click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("导出成功!"));
    EXPECT_EQ(frmAdmin::programFolder(), QFileInfo(dir.path()).absoluteFilePath());
}

TEST_F(MaintenanceWindows, MainWindowRefusesAdministrationToOthersAndLeavesWhenTheUserIsGone) {
    auto* main = new frmMain;
    main->show();
    boxes.shown.clear();
    ASSERT_TRUE(main->dispatch(QStringLiteral("miAdmin")));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("只有系统管理员才能进行系统维护!"));

    // A restore that replaced the data file: what the window holds is loaded again.
    gConn().execute(QStringLiteral("UPDATE tQuotation SET active_status=0"));
    gConn().execute(QStringLiteral("UPDATE tQuotation SET active_status=1 WHERE quotation_id=2"));
    main->reloadDataState();
    EXPECT_EQ(currentQuotation().id(), 2);
    EXPECT_TRUE(main->keepSessionOrReturnToLogin());

    // The logged-in user is no longer in the data file: back to the login window.
    gConn().execute(QStringLiteral("DELETE FROM tUser WHERE user_id='Quorvel'"));
    boxes.shown.clear();
    EXPECT_FALSE(main->keepSessionOrReturnToLogin());
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("当前用户在数据文件中已不存在，请重新登录。"));
    QWidget* login = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmLogin") && w->isVisible()) login = w;
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(gConn().isOpen()) << "the login window has the connection open again";
    delete login;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmMain::instance(), nullptr);
}

// Tab from the path reaches 浏览 before the buttons: Tab then Space opens the picker and writes no
// backup; the next Tab reaches OK. In both windows.
TEST_F(MaintenanceWindows, TabFromThePathReachesBrowseBeforeTheButtons) {
    frmDataBackup backup;
    frmDataRestore restore;
    for (DataFileWindow* w : {static_cast<DataFileWindow*>(&backup), static_cast<DataFileWindow*>(&restore)}) {
        const std::string name = w->objectName().toStdString();
        int picked = 0;
        DataFileWindow::setFilePicker([&](QWidget*, const QString&, const QString&, const QString&, bool) {
            ++picked;
            return QString();
        });
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << name;
        ASSERT_EQ(QApplication::focusWidget(), w->txtPath) << name;
        boxes.shown.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w->cmdBrowse) << name;
        EXPECT_EQ(w->cmdBrowse->toolTip(), QStringLiteral("浏览...")) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(picked, 1) << name;
        EXPECT_TRUE(boxes.shown.isEmpty()) << name;
        EXPECT_TRUE(w->isVisible()) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w->cmdOK) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w->cmdCancel) << name;
        w->hide();
    }
    EXPECT_FALSE(QFileInfo::exists(maintenance::defaultBackupFileName(gAppInfo().MainDataFilePath)));
}
