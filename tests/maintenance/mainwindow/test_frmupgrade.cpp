// The import window "数据导入": its checks as a table, the window driven as a user drives it (the
// version list, the picker, the question), a real 3.5 import through it and a failed one that
// keeps the window open and the data unchanged; a screenshot when QV_SCREENSHOT_DIR is set.
#include "app/core/clsappinfo.h"
#include "app/core/globals.h"
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "maintenance/core/upgradechoice.h"
#include "maintenance/frmupgrade.h"
#include "shell/frmmain.h"
#include "tests/maintenance/fixture35.h"
#include "tests/screenshots.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using modCommonDB::gConn;
using upgrade::ChoiceCheck;
using upgrade::OldVersion;

namespace {

// Holds the import's thread inside a step until the window's thread has acted on what it shows;
// a test that never opens it lets the import go on after until()'s deadline rather than hang.
// A wait on a condition variable, not until(): the import's thread has no event loop to turn.
class ImportGate {
public:
    void holdHere(bool /*toldAlready*/) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached = true;
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(kUntilDeadlineMs), [this] { return m_open.load(); }))
            m_timedOut = true;
    }
    void open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool reached() const { return m_reached.load(); }
    bool opened() const { return m_open.load(); }
    // The window's thread never acted while the import's thread was held: it was not turning.
    bool timedOut() const { return m_timedOut.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_reached{false}, m_open{false}, m_timedOut{false};
};

TEST(UpgradeChoice, ChecksRefuseInOrderWithTheirMessages) {
    QTemporaryDir dir;
    const QString oldFile = dir.filePath(QStringLiteral("old.qvd"));
    const QString dataFile = dir.filePath(QStringLiteral("Quorvel.zid"));
    for (const QString& f : {oldFile, dataFile}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    struct Case {
        int version;
        QString path;
        ChoiceCheck check;
        const char* message;
        bool focusVersion;
    };
    const Case cases[] = {
        {0, oldFile, ChoiceCheck::NoVersion, "请选择您欲升级数据库的版本!", true},
        {0, QString(), ChoiceCheck::NoVersion, "请选择您欲升级数据库的版本!", true},
        {6, QString(), ChoiceCheck::BlankPath, "请输入数据文件的存放位置!", false},
        {1, QStringLiteral("   "), ChoiceCheck::BlankPath, "请输入数据文件的存放位置!", false},
        {5, dir.path(), ChoiceCheck::NoFile, "低版本数据库不存在!", false},
        {3, dir.filePath(QStringLiteral("missing.qvd")), ChoiceCheck::NoFile, "低版本数据库不存在!", false},
        {6, dataFile, ChoiceCheck::CurrentDataFile,
         "所选文件是当前正在使用的数据文件，不能导入。请选择低版本的数据库。", false},
        {6, dir.path() + QStringLiteral("/./Quorvel.zid"), ChoiceCheck::CurrentDataFile,
         "所选文件是当前正在使用的数据文件，不能导入。请选择低版本的数据库。", false},
        {6, oldFile, ChoiceCheck::Ok, "", false},
        {4, oldFile, ChoiceCheck::Ok, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " / " + std::to_string(c.version));
        const upgrade::ChoiceVerdict v = upgrade::checkChoice(c.version, c.path, dataFile);
        EXPECT_EQ(v.check, c.check);
        EXPECT_EQ(v.message, QString::fromUtf8(c.message));
        EXPECT_EQ(v.focusVersion, c.focusVersion);
    }
}

TEST(UpgradeChoice, VersionListHintsAndPicker) {
    struct Case {
        int index;
        const char* text;
        std::optional<OldVersion> version;
    };
    const Case cases[] = {{0, "请选择版本...", std::nullopt}, {1, "5.5", OldVersion::V55}, {2, "5.2", OldVersion::V52},
                          {3, "5.1", OldVersion::V51},        {4, "5.0", OldVersion::V50}, {5, "4.x", OldVersion::V4x},
                          {6, "3.5", OldVersion::V35},        {7, "", std::nullopt}};
    ASSERT_EQ(upgrade::versionItems().size(), 7);
    for (const Case& c : cases) {
        if (c.index < 7) {
            EXPECT_EQ(upgrade::versionItems().at(c.index), QString::fromUtf8(c.text));
        }
        EXPECT_EQ(upgrade::versionAt(c.index), c.version) << c.index;
    }
    EXPECT_EQ(upgrade::versionHint(0), QStringLiteral("提示：数据库放置在程序的安装路径下。"));
    EXPECT_EQ(upgrade::versionHint(6),
              QStringLiteral("提示：数据库放置在程序的安装路径下。如：C:\\Program Files\\Telvon "
                             "Studio\\Quorvel 3.5\\data\\Quorvel.qvd"));
    EXPECT_EQ(upgrade::versionHint(5),
              QStringLiteral("提示：数据库放置在程序的安装路径下。如：C:\\Program Files\\Telvon "
                             "Studio\\Quorvel 4.x\\data\\Quorvel.qvd"));
    EXPECT_EQ(upgrade::pickerTitle(QStringLiteral("3.5")), QStringLiteral("请选择3.5版本的数据库"));
    EXPECT_TRUE(upgrade::pickerFilter().startsWith(QStringLiteral("Quorvel Database (*.qvd);;")));
}

class UpgradeWindow : public ::testing::Test {
protected:
    void SetUp() override { setUpLoggedIn(dir.path()); }
    void TearDown() override {
        DataFileWindow::setFilePicker(nullptr);
        frmUpgrade::setImportRunner(nullptr);
        modCommonDB::ConnectionClose(gConn());
    }
    QString oldFile() const { return oldDir.filePath(QStringLiteral("Quorvel.qvd")); }
    qint64 count(const QString& sql) { return gConn().scalar(sql).toLongLong(); }

    QTemporaryDir dir, oldDir;
    ScriptedMessages boxes;
};

TEST_F(UpgradeWindow, VersionListPathBoxAndPickerFollowTheChoice) {
    frmUpgrade w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据导入"));
    EXPECT_EQ(w.cboVersion->count(), 7);
    EXPECT_EQ(w.cboVersion->currentText(), QStringLiteral("请选择版本..."));
    EXPECT_TRUE(w.txtPath->text().isEmpty());
    EXPECT_FALSE(w.txtPath->isEnabled());
    EXPECT_EQ(w.lblTips->text(), QStringLiteral("提示：数据库放置在程序的安装路径下。"));
    EXPECT_EQ(w.cmdOK->text(), QStringLiteral("导入"));

    QStringList titles;
    QString answer = oldFile();
    DataFileWindow::setFilePicker(
        [&](QWidget*, const QString& title, const QString& preset, const QString& filter, bool saving) {
            titles << title;
            EXPECT_TRUE(preset.isEmpty());
            EXPECT_EQ(filter, upgrade::pickerFilter());
            EXPECT_FALSE(saving);
            return answer;
        });
    w.cboVersion->setCurrentIndex(1);
    EXPECT_TRUE(w.txtPath->isEnabled());
    w.DropOpen();
    EXPECT_EQ(w.txtPath->text(), oldFile());
    EXPECT_EQ(w.txtPath->toolTip(), oldFile());

    // Another version keeps the path (a wrong version is corrected without typing it again) and
    // shows its hint; a cancelled picker keeps the box.
    w.cboVersion->setCurrentIndex(5);
    EXPECT_EQ(w.txtPath->text(), oldFile());
    EXPECT_TRUE(w.lblTips->text().contains(QStringLiteral("Quorvel 4.x")));
    w.cboVersion->setCurrentIndex(6);
    w.txtPath->setText(QStringLiteral("typed"));
    answer.clear();
    w.DropOpen();
    EXPECT_EQ(w.txtPath->text(), QStringLiteral("typed"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("请选择5.5版本的数据库"), QStringLiteral("请选择3.5版本的数据库")}));

    w.cboVersion->setCurrentIndex(0);
    EXPECT_EQ(w.txtPath->text(), QStringLiteral("typed"));
    EXPECT_FALSE(w.txtPath->isEnabled());
    EXPECT_EQ(w.lblTips->text(), QStringLiteral("提示：数据库放置在程序的安装路径下。"));
}

TEST_F(UpgradeWindow, OkWarnsAsksAndRunsTheChosenVersionOnly) {
    QList<OldVersion> ran;
    frmUpgrade::setImportRunner(
        [&](OldVersion v, db::Connection&, const QString& path, const upgrade::ImportListener&) {
            ran << v;
            EXPECT_EQ(path, oldFile());
            return upgrade::ImportOutcome{true, false, QStringLiteral("ok")};
        });
    jetfixture::writeFile(oldFile(), fixtures35::database(jetfixture::JetVersion::Jet4));
    frmUpgrade w;
    w.show();

    w.cmdOK_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("请选择您欲升级数据库的版本!"));
    EXPECT_EQ(boxes.shown.last().icon, Msg::Icon::Warning);

    // No changes nothing.
    w.cboVersion->setCurrentIndex(4);
    w.txtPath->setText(oldFile());
    boxes.answer(Msg::Answer::No);
    w.cmdOK_Click();
    EXPECT_EQ(boxes.lastText(), upgrade::importQuestion());
    // The import replaces the current data: the question opens on No.
    EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::YesNoDefaultNo);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_FALSE(w.imported());

    // "5.0" and "5.1" each run with their own version; the import answers for both.
    for (int index : {4, 3}) {
        w.cboVersion->setCurrentIndex(index);
        w.txtPath->setText(oldFile());
        w.cmdOK_Click();
    }
    EXPECT_EQ(ran, (QList<OldVersion>{OldVersion::V50, OldVersion::V51}));
    EXPECT_EQ(boxes.lastText(), upgrade::importSucceeded());
    EXPECT_EQ(boxes.shown.last().icon, Msg::Icon::Information);
    EXPECT_TRUE(w.imported());
}

TEST_F(UpgradeWindow, ImportsA35FileAndReportsAFailureWithoutChange) {
    frmUpgrade w;
    w.show();

    // A file of another kind, chosen as 3.5: the error, the window open, the data unchanged.
    {
        QFile junk(oldFile());
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'j'));
    }
    const qint64 users = count(QStringLiteral("SELECT count(*) FROM tUser"));
    w.cboVersion->setCurrentIndex(6);
    w.txtPath->setText(oldFile());
    w.cmdOK_Click();
    EXPECT_EQ(boxes.shown.first().text, upgrade::importQuestion());
    EXPECT_EQ(boxes.shown.last().icon, Msg::Icon::Warning);
    EXPECT_NE(boxes.lastText(), upgrade::importSucceeded());
    EXPECT_FALSE(w.imported());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tUser")), users);

    // The current data file itself is refused before the question.
    boxes.shown.clear();
    w.txtPath->setText(gAppInfo().MainDataFile);
    w.cmdOK_Click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("当前正在使用的数据文件")));

    // A real 3.5 file.
    jetfixture::writeFile(oldFile(), fixtures35::database(jetfixture::JetVersion::Jet3));
    const QStringList dataFolder = QDir(gAppInfo().MainDataFilePath).entryList(QDir::Files | QDir::Hidden);
    boxes.shown.clear();
    w.txtPath->setText(oldFile());
    w.cmdOK_Click();
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("数据导入成功!\r\n\r\n")));
    EXPECT_TRUE(boxes.lastText().endsWith(QStringLiteral("\r\n\r\n请重新启动本软件使用导入后的新数据。")));
    EXPECT_TRUE(w.imported());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tUser WHERE user_id='张三'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder")), 4);
    EXPECT_EQ(QDir(gAppInfo().MainDataFilePath).entryList(QDir::Files | QDir::Hidden), dataFolder);
}

// The question says that the import replaces every record of the data file, the users and their
// passwords among them, and opens on No; a
// file of another version says which version to choose, without an error number, and the path
// typed stays while the version is changed; a completed 3.5 import says what it left out, as the
// log does.
TEST_F(UpgradeWindow, TheQuestionSaysAllIsReplacedAndAWrongVersionNamesTheFilesOwn) {
    EXPECT_TRUE(upgrade::importQuestion().startsWith(QStringLiteral("准备升级低版本数据，是否继续？")));
    EXPECT_TRUE(upgrade::importQuestion().contains(QStringLiteral("替换掉当前数据文件中的全部数据")));
    // The users' passwords go too: the next login takes the older file's.
    EXPECT_TRUE(upgrade::importQuestion().contains(QStringLiteral("用户和他们的密码")));
    jetfixture::writeFile(oldFile(), fixtures35::database(jetfixture::JetVersion::Jet4));
    frmUpgrade w;
    w.show();
    const QRegularExpression number(QStringLiteral("[0-9]{4} "));
    const struct {
        int index;       // the version chosen
        const char* own; // the version the text names
    } wrong[] = {{1, "3.5"}, {5, "3.5"}};
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.index);
        boxes.shown.clear();
        w.cboVersion->setCurrentIndex(c.index);
        w.txtPath->setText(oldFile());
        w.cmdOK_Click();
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_EQ(boxes.shown.first().buttons, Msg::Buttons::YesNoDefaultNo);
        const QString text = boxes.lastText();
        EXPECT_EQ(boxes.shown.last().icon, Msg::Icon::Warning);
        EXPECT_FALSE(text.contains(number)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("这个文件是 %1 版的数据文件").arg(QString::fromLatin1(c.own))))
            << text.toStdString();
        EXPECT_FALSE(w.imported());
    }
    // The right version chosen: the path stays as it was typed.
    w.cboVersion->setCurrentIndex(6);
    EXPECT_EQ(w.txtPath->text(), oldFile());
    boxes.shown.clear();
    w.cmdOK_Click();
    ASSERT_TRUE(w.imported());
    const QString done = boxes.lastText();
    EXPECT_TRUE(done.startsWith(QStringLiteral("数据导入成功!\r\n\r\n"))) << done.toStdString();
    EXPECT_TRUE(done.contains(QStringLiteral("未导入")) || done.contains(QStringLiteral("已记为")))
        << done.toStdString();
}

// The menu item: child windows closed first, the state reloaded after a completed import, and
// back to the login window when the logged-in user did not survive it.
TEST_F(UpgradeWindow, MenuItemReloadsAfterAnImportAndLeavesWhenTheUserIsGone) {
    jetfixture::writeFile(oldFile(), fixtures35::database(jetfixture::JetVersion::Jet4));
    auto* main = new frmMain;
    main->show();
    bool userGone = false;
    frmUpgrade::setImportRunner(
        [&](OldVersion v, db::Connection& conn, const QString& path, const upgrade::ImportListener& listener) {
            upgrade::ImportOutcome out = upgrade::runImport(v, conn, path, listener);
            if (userGone) conn.execute(QStringLiteral("DELETE FROM tUser WHERE user_id='Quorvel'"));
            return out;
        });
    auto driveDialog = [&] {
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frmUpgrade*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            w->cboVersion->setCurrentIndex(6);
            w->txtPath->setText(oldFile());
            w->cmdOK_Click();
            if (w->isVisible()) w->reject();
        });
    };

    driveDialog();
    ASSERT_TRUE(main->dispatch(QStringLiteral("miFileUpdate")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tUser WHERE user_id='张三'")), 1);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(boxes.lastText().startsWith(upgrade::importSucceeded().left(7)));

    userGone = true;
    boxes.shown.clear();
    driveDialog();
    ASSERT_TRUE(main->dispatch(QStringLiteral("miFileUpdate")));
    QStringList texts;
    for (const ShownBox& box : boxes.shown)
        texts << box.text;
    EXPECT_TRUE(texts.filter(QStringLiteral("数据导入成功!")).size() == 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("当前用户在数据文件中已不存在，请重新登录。")));
    EXPECT_FALSE(main->isVisible());
    // Deleting a login window deletes the windows it owns, which may stand later in the list.
    QList<QPointer<QWidget>> logins;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmLogin")) logins << w;
    for (const QPointer<QWidget>& w : logins)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    gMainWindowLoaded = false;
}

// While an import runs the window shows its steps on a progress bar and takes nothing but Cancel;
// the import runs beside the window, which answers throughout: Cancel clicked while the import's
// thread is held inside a step stops it, the import rolls back, the data file is byte for byte as
// it was and the window stays open for another try.
TEST_F(UpgradeWindow, ShowsTheStepsAndCancelLeavesTheDataFileByteIdentical) {
    jetfixture::writeFile(oldFile(), fixtures35::database(jetfixture::JetVersion::Jet4));
    const auto sha256 = [] {
        QFile f(gAppInfo().MainDataFile);
        if (!f.open(QIODevice::ReadOnly)) return QByteArray();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = sha256();
    frmUpgrade w;
    w.show();
    EXPECT_TRUE(w.pbImport->isHidden());
    EXPECT_TRUE(w.lblStep->isHidden());

    ImportGate gate;
    std::atomic<int> stepsAfterCancel{0};
    // The window shows the latest step it is told of; the import's thread waits (a while at most)
    // for it to have shown one before it goes on to the next, so that each is seen.
    std::atomic<int> stepsSeen{0};
    int stepsBegun = 0;
    frmUpgrade::setImportRunner(
        [&](OldVersion v, db::Connection& conn, const QString& path, const upgrade::ImportListener& listener) {
            return upgrade::runImport(v, conn, path, [&](const upgrade::ImportStep& step) {
                if (gate.opened()) ++stepsAfterCancel;
                if (!step.finished && ++stepsBegun > 1) {
                    until([&] { return stepsSeen.load() >= 1; });
                }
                if (step.name == QStringLiteral("导入邮票") && !step.finished) gate.holdHere(listener(step));
                return listener(step);
            });
        });
    QStringList shownSteps;
    bool duringImport = false;
    QString afterCancel;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shownSteps.isEmpty() || shownSteps.last() != w.lblStep->text()) shownSteps << w.lblStep->text();
        stepsSeen = int(shownSteps.filter(QStringLiteral("…")).size());
        if (!gate.reached() || !w.lblStep->text().startsWith(QStringLiteral("导入邮票"))) return;
        watch.stop();
        // The import's thread is held inside a step: this turn of the window is beside it.
        duringImport = w.importing() && w.pbImport->isVisible() && !w.cmdOK->isEnabled() &&
                       !w.cboVersion->isEnabled() && !w.txtPath->isEnabled() && w.cmdCancel->isEnabled();
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        afterCancel = w.lblStep->text();
        gate.open();
    });
    watch.start();
    w.cboVersion->setCurrentIndex(6);
    w.txtPath->setText(oldFile());
    w.cmdOK_Click();

    EXPECT_TRUE(gate.reached());
    EXPECT_FALSE(gate.timedOut()) << "the window did not answer while the import ran";
    EXPECT_TRUE(duringImport);
    // The steps before it as well: the window showed the import's steps as they came.
    EXPECT_GE(shownSteps.filter(QStringLiteral("…")).size(), 2) << shownSteps.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(afterCancel, QStringLiteral("正在取消，已写入的数据将全部撤销…"));
    EXPECT_EQ(stepsAfterCancel.load(), 0) << "the import stopped at the step it was in";
    EXPECT_EQ(boxes.lastText(), QStringLiteral("导入已取消，当前数据未作任何改动。"));
    EXPECT_EQ(boxes.shown.last().icon, Msg::Icon::Information);
    EXPECT_FALSE(w.imported());
    EXPECT_TRUE(w.isVisible()) << "Cancel during the import closes nothing";
    EXPECT_TRUE(w.pbImport->isHidden());
    EXPECT_TRUE(w.cmdOK->isEnabled());
    EXPECT_TRUE(w.txtPath->isEnabled());
    EXPECT_FALSE(gConn().inTransaction());
    EXPECT_EQ(sha256(), before);

    // Once no import runs, Cancel closes the window again.
    w.cmdCancel->click();
    EXPECT_FALSE(w.isVisible());
}

// Once the commit has begun the import can no longer be undone: Cancel is disabled and the window
// says so, Esc and the close box do nothing, the import is told throughout the commit, and it
// completes.
TEST_F(UpgradeWindow, DuringTheCommitCancelIsDisabledAndTheImportCompletes) {
    jetfixture::writeFile(oldFile(), fixtures35::database(jetfixture::JetVersion::Jet4));
    frmUpgrade w;
    w.show();
    ImportGate gate;
    std::atomic<int> commitTold{0};
    frmUpgrade::setImportRunner(
        [&](OldVersion v, db::Connection& conn, const QString& path, const upgrade::ImportListener& listener) {
            return upgrade::runImport(v, conn, path, [&](const upgrade::ImportStep& step) {
                const bool goOn = listener(step);
                if (step.name == QStringLiteral("提交导入") && !step.finished) {
                    ++commitTold;
                    if (!gate.reached()) gate.holdHere(goOn);
                }
                return goOn;
            });
        });
    bool cancelDuringCommit = true;
    QString commitText;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!gate.reached() || !w.lblStep->text().startsWith(QStringLiteral("提交导入"))) return;
        watch.stop();
        // The user presses Esc and clicks the close box as the commit begins.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &w, Qt::Key_Escape);
        w.close();
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
        cancelDuringCommit = w.cmdCancel->isEnabled();
        commitText = w.lblStep->text();
        gate.open();
    });
    watch.start();
    w.cboVersion->setCurrentIndex(6);
    w.txtPath->setText(oldFile());
    w.cmdOK_Click();

    ASSERT_TRUE(gate.reached());
    EXPECT_FALSE(gate.timedOut()) << "the window did not answer while the import ran";
    EXPECT_GT(commitTold.load(), 3) << "told between the parts of the commit";
    EXPECT_FALSE(cancelDuringCommit);
    EXPECT_EQ(commitText, QStringLiteral("提交导入…（正在写入数据文件，已无法取消，请稍候）"));
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("数据导入成功!")));
    EXPECT_TRUE(w.imported());
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT count(*) FROM tOrder")).toInt(), 4);
}

TEST_F(UpgradeWindow, TheVersionListShowsFiveRowsAtATime) {
    frmUpgrade w;
    w.show();
    w.cboVersion->showPopup();
    QAbstractItemView* view = w.cboVersion->view();
    ASSERT_TRUE(view->isVisible());
    // Rows wholly inside the list's visible part.
    int whole = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->viewport()->rect().contains(view->visualRect(view->model()->index(r, 0)))) ++whole;
    EXPECT_EQ(whole, 5);
    w.cboVersion->hidePopup();
}

// What the pictures show (taken when QV_SCREENSHOT_DIR names a folder): the window before an
// import, and half-way through a real one the step with its rows and the bar, with the choices
// closed while it runs.
TEST_F(UpgradeWindow, HalfWayThroughAnImportTheStepAndItsBarShow) {
    frmUpgrade w;
    w.cboVersion->setCurrentIndex(6);
    w.txtPath->setText(QStringLiteral("/home/集邮/旧版/Quorvel.qvd"));
    EXPECT_TRUE(screenshots::shootIfAsked(&w, QStringLiteral("frmUpgrade")));
    EXPECT_FALSE(w.lblStep->isVisible());
    EXPECT_FALSE(w.pbImport->isVisible());

    // Half-way through a real import: the step, its rows and the bar.
    jetfixture::writeFile(oldFile(), fixtures35::database(jetfixture::JetVersion::Jet4));
    ImportGate gate;
    std::atomic<int> stepIndex{-1}, stepCount{0};
    frmUpgrade::setImportRunner(
        [&](OldVersion v, db::Connection& conn, const QString& path, const upgrade::ImportListener& listener) {
            return upgrade::runImport(v, conn, path, [&](const upgrade::ImportStep& step) {
                const bool goOn = listener(step);
                if (step.name == QStringLiteral("导入邮票") && step.finished && !gate.reached()) {
                    stepIndex = step.index;
                    stepCount = step.count;
                    gate.holdHere(goOn);
                }
                return goOn;
            });
        });
    bool shot = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!gate.reached() || w.pbImport->value() != stepIndex + 1) return;
        watch.stop();
        shot = screenshots::shootIfAsked(&w, QStringLiteral("frmUpgrade-importing"));
        EXPECT_TRUE(w.lblStep->isVisible());
        EXPECT_TRUE(w.lblStep->text().startsWith(QStringLiteral("导入邮票…"))) << w.lblStep->text().toStdString();
        EXPECT_TRUE(w.pbImport->isVisible());
        EXPECT_EQ(w.pbImport->maximum(), stepCount.load());
        EXPECT_FALSE(w.cboVersion->isEnabled());
        EXPECT_FALSE(w.cmdOK->isEnabled());
        gate.open();
    });
    watch.start();
    w.show();
    w.txtPath->setText(oldFile());
    w.cmdOK_Click();
    EXPECT_FALSE(gate.timedOut());
    EXPECT_TRUE(shot);
}

} // namespace

// The import has the shared connection to itself on its thread: the main window's watch of the
// figures' refresh, which turns with this window and takes new figures into use on that
// connection once the refresh ends, finds no refresh at work while the import runs. The refresh
// is held at its write by another program's write, let go a moment after the import was asked.
TEST_F(UpgradeWindow, NoStatisticsRefreshIsAtWorkWhileTheImportHasTheConnection) {
    gConn().execute(QStringLiteral("ANALYZE"));
    gConn().execute(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl='tStamp'"));
    db::Connection other;
    other.open(gConn().path(), db::currentFormatPassword());
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    modCommonDB::startQueryStatisticsRefresh();
    ASSERT_FALSE(modCommonDB::queryStatisticsRefreshDone());

    // The import runs until the window's thread has turned beside it both before and after the
    // other program let go of its write, each by what was seen rather than by the clock.
    std::atomic<bool> importing{false}, released{false};
    std::atomic<int> turnsWhileImporting{0}, turnsAfterRelease{0};
    std::atomic<bool> refreshSeenAtWork{false};
    frmUpgrade::setImportRunner([&](OldVersion, db::Connection&, const QString&, const upgrade::ImportListener&) {
        importing = true;
        EXPECT_TRUE(until([&] { return released && turnsAfterRelease >= 2; }));
        importing = false;
        return upgrade::ImportOutcome{true, false, QStringLiteral("ok")};
    });
    // As the main window looks: every few milliseconds, on the window's thread.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!importing) return;
        ++turnsWhileImporting;
        if (released) ++turnsAfterRelease;
        if (!modCommonDB::queryStatisticsRefreshDone()) refreshSeenAtWork = true;
    });
    watch.start();
    std::thread release([&] {
        EXPECT_TRUE(until([&] { return turnsWhileImporting >= 1; }));
        other.execute(QStringLiteral("ROLLBACK"));
        released = true;
    });
    jetfixture::writeFile(oldFile(), fixtures35::database(jetfixture::JetVersion::Jet4));
    frmUpgrade w;
    w.show();
    w.cboVersion->setCurrentIndex(6);
    w.txtPath->setText(oldFile());
    w.cmdOK_Click();
    release.join();
    watch.stop();
    EXPECT_TRUE(w.imported());
    EXPECT_FALSE(refreshSeenAtWork) << "the window's thread would take the figures into use on the import's connection";
    EXPECT_TRUE(modCommonDB::queryStatisticsRefreshDone());
}
