// Start-up, splash and tip hand-over, login and password change, driven on the offscreen
// platform against a data file built from the real schema.
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/globals.h"
#include "app/core/toolslib.h"
#include "app/db/datafilecheck.h"
#include "app/db/datafilekeys.h"
#include "app/db/login.h"
#include "app/db/modcommondb.h"
#include "app/db/passwordhash.h"
#include "shell/frmchgpwd.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/frmsplash.h"
#include "shell/frmtip.h"
#include "shell/modmain.h"
#include "shell/singleinstance.h"
#include "tests/pipewatch.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString uniqueKey() {
    return QStringLiteral("QuorvelTest-") + QUuid::createUuid().toString(QUuid::Id128);
}

// A program folder of the test's own: settings file, tips file and (on request) a data file.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withData = true) {
        QDir().mkpath(path() + QStringLiteral("/help"));
        QDir().mkpath(path() + QStringLiteral("/data"));
        QFile::copy(QStringLiteral(QV_SOURCE_DIR "/shipped/Quorvel.ini"), path() + QStringLiteral("/Quorvel.ini"));
        QFile::setPermissions(path() + QStringLiteral("/Quorvel.ini"), QFile::ReadOwner | QFile::WriteOwner);
        writeFile(QStringLiteral("/help/Tips.ini"), "[Tips]\r\n1=tip one\r\n2=tip two\r\n3=tip three\r\n");
        if (withData) buildTestDataFile(dataFile());
        gAppInfo().setFilePaths(path());
    }
    QString path() const { return m_dir.path(); }
    QString dataFile() const { return path() + QStringLiteral("/data/Quorvel.zid"); }
    QString ini() const { return path() + QStringLiteral("/Quorvel.ini"); }
    void writeFile(const QString& rel, const QByteArray& bytes) const {
        QFile f(path() + rel);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

// Closes every window a test left behind and the shared connection.
void closeEverything() {
    // Deleted rather than closed: closing the tip window would open a login window.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    modCommonDB::ConnectionClose(modCommonDB::gConn());
    gMainWindowLoaded = false;
}

template <typename T> T* topLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadToolsForTests();
        modMain::installHandOvers();
    }
    void TearDown() override { closeEverything(); }
    ScriptedMessages boxes;
};

} // namespace

TEST_F(StartupTest, NormalStartWritesThreeInformationLinesAndShowsTheSplash) {
    ProgramFolder folder;
    SingleInstance instance(uniqueKey());
    ASSERT_TRUE(modMain::Main(folder.path(), instance));

    const QString logFile =
        folder.path() + QStringLiteral("/log/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + ".log";
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << logFile.toStdString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    const QRegularExpression head(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \[Info\] modMain\.Main\(\): )"));
    const QStringList messages = {gLang().APP_VERSION, QStringLiteral("Before load AppInfo."),
                                  QStringLiteral("Before load AppStyle.")};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(head.match(lines[2 * i]).hasMatch()) << lines[2 * i].toStdString();
        EXPECT_TRUE(lines[2 * i].endsWith(QStringLiteral(": ") + messages[i])) << lines[2 * i].toStdString();
        EXPECT_EQ(lines[2 * i + 1], QString(63, QLatin1Char('-')));
    }
    EXPECT_EQ(Msg::appTitle(), gLang().APP_NAME);
    EXPECT_EQ(gAppInfo().AppVersion, gLang().APP_VERSION);
    frmSplash* splash = topLevel<frmSplash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->lblVersion->text(), gLang().APP_VERSION);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A killed restore or backup leaves scratch copies as large as the data file: they go at start. A
// safety copy may hold the only copy of the data before a failed restore: it stays, named once.
TEST_F(StartupTest, ScratchCopiesOfARestoreOrBackupGoAndASafetyCopyIsKeptAndNamed) {
    ProgramFolder folder;
    const QStringList scratch = {
        QStringLiteral("/data/Quorvel.zid.restore"), QStringLiteral("/data/Quorvel.zid.a1B2c3.restore"),
        QStringLiteral("/data/Quorvel.zid.restore-journal"), QStringLiteral("/data/QuorvelBak(2026-12-01).zid.part"),
        QStringLiteral("/data/QuorvelBak(2026-12-02).zid.x9Y8z7.part"),
        // Safety and staged copies a kill cut short, under the names they are written under.
        QStringLiteral("/data/Quorvel.zid.Qw3rTy.safety.part"),
        QStringLiteral("/data/Quorvel.zid.restore.k4L5m6.part")};
    const QStringList kept = {QStringLiteral("/data/Quorvel.zid.safety"),
                              QStringLiteral("/data/Quorvel.zid.Qw3rTy.safety"), QStringLiteral("/data/notes.part")};
    for (const QString& rel : scratch + kept)
        folder.writeFile(rel, "copy of the data " + rel.toUtf8());
    SingleInstance instance(uniqueKey());
    ASSERT_TRUE(modMain::Main(folder.path(), instance));

    for (const QString& rel : scratch)
        EXPECT_FALSE(QFileInfo::exists(folder.path() + rel)) << rel.toStdString();
    for (const QString& rel : kept) {
        QFile f(folder.path() + rel);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << rel.toStdString();
        EXPECT_EQ(f.readAll(), "copy of the data " + rel.toUtf8());
    }
    QFile log(folder.path() + QStringLiteral("/log/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
              ".log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("Removed 7 file(s) left by an interrupted restore or backup.")), 1)
        << text.toStdString();
    for (const QString& rel : kept.mid(0, 2))
        EXPECT_EQ(text.count(QFileInfo(folder.path() + rel).fileName()), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("notes.part")));
}

TEST_F(StartupTest, SecondStartSaysSoRaisesTheFirstAndWritesNothing) {
    const QString key = uniqueKey();
    SingleInstance first(key);
    ASSERT_TRUE(first.acquire());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    ProgramFolder folder(false);
    SingleInstance second(key);
    EXPECT_FALSE(modMain::Main(folder.path(), second));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("程序已经在运行!"));
    EXPECT_EQ(boxes.shown[0].icon, Msg::Icon::Warning);
    EXPECT_TRUE(until([&] { return raised.count() > 0; })) << "the first was not asked to come up";
    EXPECT_FALSE(QDir(folder.path() + QStringLiteral("/log")).exists());
}

TEST_F(StartupTest, LockAndSocketLiveInTheUsersPrivateRuntimeFolder) {
    SingleInstance instance(uniqueKey());
    const QFileInfo folder(SingleInstance::runtimeFolder());
    EXPECT_EQ(QFileInfo(instance.lockPath()).absolutePath(), folder.absoluteFilePath());
    EXPECT_EQ(QFileInfo(instance.socketPath()).absolutePath(), folder.absoluteFilePath());
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(folder.ownerId(), uint(getuid()));
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    ASSERT_TRUE(instance.acquire());
    EXPECT_TRUE(QFileInfo::exists(instance.lockPath()));
    EXPECT_TRUE(QFileInfo::exists(instance.socketPath()));
}

TEST_F(StartupTest, LockThatNoInstanceAnswersForIsTakenOver) {
    // Left by a crash (a process that is gone), cut short while being written, damaged, or
    // written on another host: none may keep the program from starting.
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // The length comes from the array, so the embedded NUL is kept and nothing past it is read.
    static const char garbage[] = "\x01\xff\xfe not a lock \n\n\n\x00";
    const std::pair<const char*, QByteArray> cases[] = {
        {"crashed", "999999\nQuorvel\n" + host + "\n"},
        {"empty", QByteArray()},
        {"garbage", QByteArray(garbage, sizeof garbage - 1)},
        {"foreign host", QByteArray::number(getpid()) + "\nQuorvel\nsome-other-host.example\n"},
    };
    for (const auto& [name, content] : cases) {
        QTemporaryDir folder;
        const QString key = uniqueKey();
        SingleInstance instance(key, nullptr, folder.path());
        QFile lock(instance.lockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        EXPECT_TRUE(instance.acquire()) << name;
        // and it is a working lock again: a second start is refused.
        SingleInstance second(key, nullptr, folder.path());
        EXPECT_FALSE(second.acquire()) << name;
    }
}

TEST_F(StartupTest, FolderAtTheLockPathDoesNotBlockTheStart) {
    for (const bool holdsFiles : {false, true}) {
        QTemporaryDir folder;
        const QString key = uniqueKey();
        SingleInstance instance(key, nullptr, folder.path());
        ASSERT_TRUE(QDir().mkdir(instance.lockPath()));
        const QString inside = QDir(instance.lockPath()).filePath(QStringLiteral("kept.txt"));
        if (holdsFiles) {
            QFile file(inside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("a user's file");
        }
        EXPECT_TRUE(instance.acquire()) << holdsFiles;
        // An empty folder gives way to the lock; one with files in it is left as it was.
        EXPECT_EQ(QFileInfo(instance.lockPath()).isFile(), !holdsFiles);
        EXPECT_EQ(QFileInfo::exists(inside), holdsFiles);
        // Either way a second start finds the first and is refused.
        SingleInstance second(key, nullptr, folder.path());
        EXPECT_FALSE(second.acquire()) << holdsFiles;
    }
}

// A folder or a pipe where the settings file or the data file belongs: the start says so through
// the message service and goes on, to the tip or the login, without waiting in an open of the pipe
// (which held the start for good, with no window, and the single-instance lock with it).
TEST_F(StartupTest, APathThatIsNoRegularFileIsSaidAndTheStartGoesOn) {
    const struct {
        const char* what;
        bool settings; // else the data file
        bool pipe;     // else a folder
        const char* said;
    } cases[] = {
        {"a folder at the settings file", true, false, "设置文件的位置上不是一个普通文件"},
        {"a pipe at the settings file", true, true, "设置文件的位置上不是一个普通文件"},
        {"a folder at the data file", false, false, "数据文件不是普通文件"},
        {"a pipe at the data file", false, true, "数据文件不是普通文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        const QString path = c.settings ? folder.ini() : folder.dataFile();
        QFile::remove(path);
        if (c.pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkdir(path));
        PipeWatch watch(path);
        boxes.shown.clear();
        SingleInstance instance(uniqueKey());
        ASSERT_TRUE(modMain::Main(folder.path(), instance));
        frmSplash* splash = topLevel<frmSplash>();
        ASSERT_NE(splash, nullptr);
        splash->myQuit();
        if (frmTip* tip = topLevel<frmTip>()) tip->close();
        EXPECT_NE(topLevel<frmLogin>(), nullptr) << "the start did not reach the login";
        ASSERT_TRUE(until([&] {
            for (const ShownBox& box : boxes.shown)
                if (box.text.startsWith(QString::fromUtf8(c.said))) return true;
            return false;
        })) << "nothing was said";
        if (c.settings) {
            bool named = false;
            for (const ShownBox& box : boxes.shown)
                named = named || box.text.contains(QDir::toNativeSeparators(path));
            EXPECT_TRUE(named) << "the message names the path";
        }
        closeEverything();
        EXPECT_TRUE(watch.end()) << "the start waited in an open of the pipe";
        QFile::remove(path);
        QDir().rmdir(path);
    }
}

TEST_F(StartupTest, SplashHandsOverToTipOrLoginByAutoStart) {
    struct Case {
        const char* value;
        bool tip;
    };
    const Case cases[] = {{"true", true}, {" TRUE ", true}, {"False", false}, {"", false}};
    for (const Case& c : cases) {
        ProgramFolder folder;
        iniSet(folder.ini(), QStringLiteral("Tips"), QStringLiteral("AutoStart"), QString::fromUtf8(c.value));
        auto* splash = new frmSplash;
        splash->show();
        splash->myQuit();
        EXPECT_EQ(topLevel<frmTip>() != nullptr, c.tip) << c.value;
        EXPECT_EQ(topLevel<frmLogin>() != nullptr, !c.tip) << c.value;
        closeEverything();
    }
}

TEST_F(StartupTest, TipRotationShowsTheStoredTipAndStoresTheNext) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* next;
    };
    const Case cases[] = {
        {"", "", "1"}, {"1", "tip one", "2"}, {"2", "tip two", "3"}, {"3", "tip three", "1"}, {"7x", "", "1"}};
    ProgramFolder folder;
    const QString tips = folder.path() + QStringLiteral("/help/Tips.ini");
    for (const Case& c : cases) {
        iniSet(folder.ini(), QStringLiteral("Tips"), QStringLiteral("CurrentTipsNo"), QString::fromUtf8(c.stored));
        EXPECT_EQ(frmTip::advanceTip(folder.ini(), tips), QString::fromUtf8(c.shown)) << c.stored;
        EXPECT_EQ(iniGet(folder.ini(), QStringLiteral("Tips"), QStringLiteral("CurrentTipsNo")),
                  QString::fromUtf8(c.next))
            << c.stored;
    }
    // A missing tips file keeps the number at 1.
    EXPECT_EQ(frmTip::advanceTip(folder.ini(), folder.path() + QStringLiteral("/none.ini")), QString());
    EXPECT_EQ(iniGet(folder.ini(), QStringLiteral("Tips"), QStringLiteral("CurrentTipsNo")), QStringLiteral("1"));
}

TEST_F(StartupTest, ClosingTheTipWindowLeadsToTheLoginAndKeepsTheChoice) {
    ProgramFolder folder;
    auto* tip = new frmTip;
    tip->show();
    tip->chkAutoStart->setChecked(false);
    tip->close();
    EXPECT_NE(topLevel<frmLogin>(), nullptr);
    EXPECT_EQ(iniGet(folder.ini(), QStringLiteral("Tips"), QStringLiteral("AutoStart")), QStringLiteral("False"));
}

class LoginTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        folder = std::make_unique<ProgramFolder>();
    }
    void TearDown() override {
        StartupTest::TearDown();
        folder.reset();
    }
    frmLogin* login(const QString& id, const QString& password) {
        auto* w = new frmLogin;
        w->show();
        w->cboUser->setCurrentText(id);
        w->txtPassword->setText(password);
        return w;
    }
    db::Connection& conn() { return modCommonDB::gConn(); }
    std::unique_ptr<ProgramFolder> folder;
};

TEST_F(LoginTest, DefaultUserLogsInInAnyLetterCaseAndTheLoginTimeIsWritten) {
    // In any letter case, and with what a paste brings around a name (blanks, a zero-width space).
    for (const char* typed : {"Quorvel", "quorvel", " Quorvel ", "Quorvel\u200b"}) {
        frmLogin* w = login(QString::fromUtf8(typed), QStringLiteral("539"));
        ASSERT_TRUE(w->cmdOK_Click()) << typed << boxes.lastText().toStdString();
        EXPECT_EQ(gAppInfo().UserId, QStringLiteral("Quorvel"));
        EXPECT_TRUE(w->txtPassword->text().isEmpty()) << "no clear password outlives the login";
        EXPECT_NE(topLevel<frmMain>(), nullptr);
        ASSERT_TRUE(modCommonDB::ConnectionOpen(conn(), folder->dataFile(), db::currentFormatPassword()));
        EXPECT_FALSE(
            conn().scalar(QStringLiteral("SELECT login_time FROM tUser WHERE user_id='Quorvel'")).toString().isEmpty());
        closeEverything();
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The password's hash takes up to a second: it runs beside the window, which turns meanwhile,
// says it is checking, takes no second 确定 (neither the key nor a call) and takes 取消 at once;
// a cancelled check lets no one in.
TEST_F(LoginTest, ThePasswordCheckLeavesTheWindowAnswering) {
    struct Seen {
        int turns = 0;
        bool checkingShown = false, okHeld = false, secondOkTaken = false;
    };
    const auto duringCheck = [](frmLogin* w, Seen& seen, const std::function<void()>& then) {
        auto* tick = new QTimer(w);
        QObject::connect(tick, &QTimer::timeout, w, [w, &seen, then, tick] {
            ++seen.turns;
            if (w->C1Elastic2->text() != QStringLiteral("正在验证…")) return;
            seen.checkingShown = true;
            seen.okHeld = !w->cmdOK->isEnabled() && !w->txtPassword->isEnabled() && !w->cboUser->isEnabled();
            QTest::keyClick(w, Qt::Key_Return);
            seen.secondOkTaken = w->cmdOK_Click() || topLevel<frmMain>() != nullptr;
            tick->stop();
            if (then) then();
        });
        tick->start(0);
    };

    {
        SCOPED_TRACE("确定");
        frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
        const QString hint = w->C1Elastic2->text();
        Seen seen;
        duringCheck(w, seen, nullptr);
        ASSERT_TRUE(w->cmdOK_Click()) << boxes.lastText().toStdString();
        EXPECT_GT(seen.turns, 0) << "the window's thread did not turn during the check";
        EXPECT_TRUE(seen.checkingShown);
        EXPECT_TRUE(seen.okHeld);
        EXPECT_FALSE(seen.secondOkTaken);
        EXPECT_EQ(gAppInfo().UserId, QStringLiteral("Quorvel"));
        EXPECT_NE(topLevel<frmMain>(), nullptr);
        EXPECT_NE(hint, QStringLiteral("正在验证…"));
        closeEverything();
    }
    for (const char* how : {"取消", "the window's close"}) {
        SCOPED_TRACE(how);
        gAppInfo().UserId.clear();
        frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
        const QPointer<frmLogin> window(w);
        Seen seen;
        const bool byButton = std::strcmp(how, "取消") == 0;
        duringCheck(w, seen, [w, byButton] {
            if (byButton)
                QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
            else
                w->close();
            EXPECT_FALSE(w->isVisible()) << "取消 waits for the check";
        });
        EXPECT_FALSE(w->cmdOK_Click());
        EXPECT_TRUE(seen.checkingShown);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << "the login window stays after 取消";
        EXPECT_EQ(topLevel<frmMain>(), nullptr);
        EXPECT_TRUE(gAppInfo().UserId.isEmpty());
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
}

TEST_F(LoginTest, RefusalsSayWhyAndKeepTheWindow) {
    frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("wrong"));
    EXPECT_FALSE(w->cmdOK_Click());
    EXPECT_EQ(boxes.lastText(), gLang().ERR_USER_ID_OR_PASSWORD_IS_WRONG);
    EXPECT_EQ(w->txtPassword->selectedText(), QStringLiteral("wrong"));
    EXPECT_EQ(w->cboUser->currentText(), QStringLiteral("Quorvel"));

    // The password is matched letter for letter (the id is not).
    {
        db::Connection c;
        c.open(folder->dataFile(), db::currentFormatPassword());
        c.execute(
            QStringLiteral("INSERT INTO tUser (user_id, user_pwd, is_show, login_time, owner) VALUES (?,?,0,'','U')"),
            {QStringLiteral("Mixed"), db::hashPassword(QStringLiteral("AbcD"))});
    }
    w->cboUser->setCurrentText(QStringLiteral("mixed"));
    for (const char* wrong : {"abcd", "ABCD", "AbcD "}) {
        w->txtPassword->setText(QString::fromUtf8(wrong));
        EXPECT_FALSE(w->cmdOK_Click()) << wrong;
    }
    w->cboUser->setCurrentText(QStringLiteral("Quorvel"));

    w->cboUser->setCurrentText(QStringLiteral("   "));
    EXPECT_FALSE(w->cmdOK_Click());
    EXPECT_EQ(boxes.lastText(), gLang().ERR_USER_ID_MUST_NOT_BLANK);
    w->cboUser->setCurrentText(QStringLiteral("Quorvel"));
    w->txtPassword->setText(QStringLiteral("  "));
    EXPECT_FALSE(w->cmdOK_Click());
    EXPECT_EQ(boxes.lastText(), gLang().ERR_PASSWORD_MUST_NOT_BLANK);
    EXPECT_EQ(topLevel<frmMain>(), nullptr);
}

TEST_F(LoginTest, EnterInTheUserBoxMovesToThePasswordAndConfirmsNothing) {
    frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
    w->activateWindow();
    w->cboUser->setFocus();
    QTest::keyClick(w->cboUser, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->txtPassword);
    EXPECT_EQ(topLevel<frmMain>(), nullptr);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(LoginTest, DataFileOfAnotherEditionIsRefusedBeforeThePassword) {
    {
        db::Connection c;
        c.open(folder->dataFile(), db::currentFormatPassword());
        c.execute(QStringLiteral("UPDATE tAppInfo SET db_catalog='HK'"));
    }
    frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("whatever"));
    EXPECT_FALSE(w->cmdOK_Click());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("您要打开的数据库和程序版本不一致!"));
}

TEST_F(LoginTest, UserListShowsListedUsersLastLoginFirstAndApostropheIdsLogIn) {
    {
        db::Connection c;
        c.open(folder->dataFile(), db::currentFormatPassword());
        const QString hash = db::hashPassword(QStringLiteral("pw'1"));
        c.execute(
            QStringLiteral("INSERT INTO tUser (user_id, user_pwd, is_show, login_time, owner) VALUES (?,?,1,?,'U')"),
            {QStringLiteral("O'Brien"), hash, QStringLiteral("2011-02-01 10:00:00")});
        c.execute(
            QStringLiteral("INSERT INTO tUser (user_id, user_pwd, is_show, login_time, owner) VALUES (?,?,0,?,'U')"),
            {QStringLiteral("hidden"), hash, QStringLiteral("2011-03-01 10:00:00")});
    }
    frmLogin* w = login(QString(), QString());
    QStringList listed;
    for (int i = 0; i < w->cboUser->count(); ++i)
        listed << w->cboUser->itemText(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("O'Brien"), QStringLiteral("Quorvel")}));

    w->cboUser->setCurrentText(QStringLiteral("o'brien"));
    w->txtPassword->setText(QStringLiteral("pw'1"));
    EXPECT_TRUE(w->cmdOK_Click()) << boxes.lastText().toStdString();
    EXPECT_EQ(gAppInfo().UserId, QStringLiteral("O'Brien"));
}

TEST_F(LoginTest, MissingOrForeignDataFileLeavesOnlyCancel) {
    QFile::remove(folder->dataFile());
    frmLogin* w = login(QString(), QString());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Database not existed!"));
    EXPECT_FALSE(w->cmdOK->isEnabled());
    closeEverything();

    // A foreign file and one cut to nothing both get the "cannot open" message, never the error window.
    for (const QByteArray& content : {QByteArray(4096, 'x'), QByteArray()}) {
        boxes.shown.clear();
        QFile::remove(folder->dataFile());
        folder->writeFile(QStringLiteral("/data/Quorvel.zid"), content);
        w = login(QString(), QString());
        EXPECT_FALSE(w->cmdOK->isEnabled());
        EXPECT_FALSE(w->cmdOK_Click());
        ASSERT_FALSE(boxes.shown.isEmpty()) << content.size();
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("数据文件无法打开"))) << content.size();
        for (const ShownBox& b : boxes.shown)
            EXPECT_FALSE(b.sysError) << b.text.toStdString();
        closeEverything();
    }
}

// A data file the engine can open for reading only (a read-only file, an immutable one, a
// read-only mount; the test opens it read-only, since a test run as root writes any file) is
// refused at the window's opening with what it is and what to do, never the error window.
TEST_F(LoginTest, AReadOnlyDataFileIsSaidInChineseAtTheLogin) {
    conn().openReadOnly(folder->dataFile(), db::currentFormatPassword());
    frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(boxes.shown[0].sysError);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("数据文件是只读的")))
        << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("取消“只读”"))) << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_FALSE(w->cmdOK_Click());
    for (const ShownBox& b : boxes.shown)
        EXPECT_FALSE(b.sysError) << b.text.toStdString();
    closeEverything();
}

// A pipe (or a folder) at the data file's path is refused before anything opens it, and closing
// the window then ends at once.
TEST_F(LoginTest, APipeAtTheDataFilesPathIsRefusedAndTheWindowCloses) {
    QFile::remove(folder->dataFile());
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder->dataFile()).constData(), 0600), 0);
    PipeWatch watch(folder->dataFile());
    frmLogin* w = login(QString(), QString());
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("数据文件不是普通文件")))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(w->cmdOK->isEnabled());
    closeEverything();
    EXPECT_TRUE(watch.end()) << "the login or its closing waited in an open of the pipe";
    QFile::remove(folder->dataFile());
}

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds the data file's check back on its worker until released; released at the latest when the
// test ends, so that no window waits for it forever.
class HeldCheck {
public:
    HeldCheck() {
        db::DataFileCheck::setHoldForTests([this] { released.wait(); });
    }
    ~HeldCheck() {
        release();
        db::DataFileCheck::setHoldForTests({});
    }
    void release() {
        if (!done.exchange(true)) promise.set_value();
    }

private:
    std::promise<void> promise;
    std::shared_future<void> released = promise.get_future().share();
    std::atomic<bool> done{false};
};

} // namespace

// A data file that opens but has a damaged page is not logged into and not written: 确定 says it
// is damaged, with what was found, and leaves only Cancel.
TEST_F(LoginTest, DamagedDataFileIsRefusedWithTheDamageAndNotWritten) {
    const int page = damageMiddlePage(folder->dataFile(), db::currentFormatPassword());
    const QByteArray before = bytesOf(folder->dataFile());

    frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << "the window opens while the file is checked";
    w->activateWindow();
    w->txtPassword->setFocus();
    QTest::keyClick(w->txtPassword, Qt::Key_Return);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(boxes.shown[0].sysError);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("数据文件已损坏"))) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(boxes.shown[0].text.contains(folder->dataFile()));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("第 %1 页").arg(page)))
        << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(w->cmdOK->isEnabled());
    EXPECT_TRUE(w->cmdCancel->isEnabled());
    EXPECT_FALSE(w->cmdOK_Click());
    EXPECT_FALSE(conn().isOpen());
    EXPECT_EQ(topLevel<frmMain>(), nullptr);
    EXPECT_TRUE(bytesOf(folder->dataFile()) == before) << "not a byte of the data file changed";
}

// The check of every page does not hold the window back: it shows and lists the users while the
// check is still to run, nothing is written before the verdict, and 确定 waits for the verdict with
// the window answering and its buttons disabled, then logs in. Closed while the check is held,
// the window goes without a verdict.
TEST_F(LoginTest, TheWindowShowsAndListsTheUsersBeforeTheCheckEndsAndWritesNothingBeforeIt) {
    const QByteArray before = bytesOf(folder->dataFile());
    {
        HeldCheck held;
        frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
        ASSERT_TRUE(w->isVisible());
        EXPECT_GE(w->cboUser->findText(QStringLiteral("Quorvel")), 0);
        EXPECT_TRUE(conn().isOpen());
        EXPECT_TRUE(bytesOf(folder->dataFile()) == before);

        bool waited = false;
        QTimer::singleShot(0, [&] {
            waited = !w->cmdOK->isEnabled() && !w->cmdCancel->isEnabled();
            EXPECT_TRUE(bytesOf(folder->dataFile()) == before) << "nothing is written before the verdict";
            EXPECT_EQ(topLevel<frmMain>(), nullptr);
            held.release();
        });
        w->activateWindow();
        w->txtPassword->setFocus();
        QTest::keyClick(w->txtPassword, Qt::Key_Return);
        EXPECT_TRUE(waited) << "确定 waited for the verdict in a loop that kept the window answering";
        EXPECT_NE(topLevel<frmMain>(), nullptr);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    }
    closeEverything();

    HeldCheck held;
    QPointer<frmLogin> w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
    w->reject();
    held.release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(conn().isOpen()) << "left for the program's end to close, unwritten";
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// The check of the data file's pages starts as the program starts, while the splash shows and
// before any login window, so that the splash and the typing of the password cover it; the login
// window takes that check over rather than start a second one, and logs in on its verdict.
TEST_F(StartupTest, TheDataFilesCheckStartsWithTheProgramAndTheLoginTakesItOver) {
    ProgramFolder folder;
    std::atomic<int> started{0};
    db::DataFileCheck::setHoldForTests([&] { ++started; });
    SingleInstance instance(uniqueKey());
    ASSERT_TRUE(modMain::Main(folder.path(), instance));
    ASSERT_TRUE(until([&] { return started.load() > 0; })) << "the check started as the program started";
    EXPECT_EQ(started.load(), 1);
    frmSplash* splash = topLevel<frmSplash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(topLevel<frmLogin>(), nullptr);
    // The splash's own hand-over (the tip or the login, after its wait) is not this test's.
    delete splash;

    auto* w = new frmLogin;
    w->show();
    w->cboUser->setCurrentText(QStringLiteral("Quorvel"));
    w->txtPassword->setText(QStringLiteral("539"));
    w->activateWindow();
    w->txtPassword->setFocus();
    QTest::keyClick(w->txtPassword, Qt::Key_Return);
    EXPECT_NE(topLevel<frmMain>(), nullptr);
    // The login waited for its check's verdict: a check of its own would have passed the hold on
    // the way to it.
    EXPECT_EQ(started.load(), 1) << "the login window took the started check over";
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
    db::DataFileCheck::setHoldForTests({});
}

// From the program's start to the main window nothing is written into the data file before its
// check has passed: not while the check is held back and 确定 waits for it, not the login's record
// of the login time; once it passes, the login writes that time. A file that fails the check (a
// picture's page lost to zeros on the disk) is never written at all.
TEST_F(StartupTest, NoWriteReachesAFileBeforeItsCheckPasses) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "sound");
        ProgramFolder folder;
        int lastPage = 0;
        if (damaged) {
            {
                db::Connection c;
                c.open(folder.dataFile(), db::currentFormatPassword());
                c.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                                         "unit_code,type_code,value_money_code,pic,pic_ext) VALUES "
                                         "(100001,1,'U1','有图',1,1,1,?,'png')"),
                          {QByteArray(3 * db::kCipherPageSize + 100, 'p')});
            }
            QByteArray bytes = readAll(folder.dataFile());
            lastPage = int(bytes.size() / db::kCipherPageSize);
            bytes.replace(bytes.size() - db::kCipherPageSize, db::kCipherPageSize,
                          QByteArray(db::kCipherPageSize, '\0'));
            writeAll(folder.dataFile(), bytes);
        }
        const QByteArray before = bytesOf(folder.dataFile());
        auto unwritten = [&] {
            return bytesOf(folder.dataFile()) == before &&
                   !QFileInfo::exists(folder.dataFile() + QStringLiteral("-journal"));
        };
        {
            HeldCheck held;
            SingleInstance instance(uniqueKey());
            ASSERT_TRUE(modMain::Main(folder.path(), instance));
            frmSplash* splash = topLevel<frmSplash>();
            ASSERT_NE(splash, nullptr);
            delete splash;

            auto* w = new frmLogin;
            w->show();
            w->activateWindow();
            w->cboUser->setCurrentText(QStringLiteral("Quorvel"));
            w->txtPassword->setFocus();
            QTest::keyClicks(w->txtPassword, QStringLiteral("539"));
            EXPECT_TRUE(unwritten());
            bool heldAtOk = false;
            QTimer::singleShot(0, [&] {
                heldAtOk = !w->cmdOK->isEnabled();
                EXPECT_TRUE(unwritten()) << "nothing written while 确定 waits for the verdict";
                EXPECT_EQ(topLevel<frmMain>(), nullptr);
                held.release();
            });
            QTest::keyClick(w->txtPassword, Qt::Key_Return);
            EXPECT_TRUE(heldAtOk);
        }
        if (damaged) {
            EXPECT_EQ(topLevel<frmMain>(), nullptr);
            ASSERT_FALSE(boxes.shown.isEmpty());
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("第 %1 页的内容全为零").arg(lastPage)))
                << boxes.lastText().toStdString();
            EXPECT_FALSE(modCommonDB::gConn().isOpen());
            EXPECT_TRUE(unwritten()) << "a file that failed its check is never written";
        } else {
            EXPECT_NE(topLevel<frmMain>(), nullptr);
            EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            EXPECT_FALSE(unwritten()) << "after the verdict the login writes its time";
            EXPECT_FALSE(modCommonDB::gConn()
                             .scalar(QStringLiteral("SELECT login_time FROM tUser WHERE user_id='Quorvel'"))
                             .toString()
                             .isEmpty());
        }
        closeEverything();
        boxes.shown.clear();
    }
}

// 修改密码 hashes twice (the old password checked, the new one stored): each beside the window,
// which turns meanwhile, says it is checking and takes no second 确定; 取消 meanwhile writes nothing.
TEST_F(LoginTest, ThePasswordChangeHashesBesideTheWindow) {
    frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
    ASSERT_TRUE(w->cmdOK_Click());
    // The label saying so, marked once seen so that the next check is told apart.
    const auto checking = [](frmChgPwd& dlg) {
        for (QLabel* label : dlg.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("正在验证…")) {
                label->setText(QStringLiteral("正在验证… (seen)"));
                return true;
            }
        return false;
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "取消" : "确定");
        frmChgPwd dlg;
        dlg.show();
        dlg.txtOldPwd->setText(cancel ? QStringLiteral("new'pw") : QStringLiteral("539"));
        dlg.txtNewPwd->setText(cancel ? QStringLiteral("other") : QStringLiteral("new'pw"));
        dlg.txtNewPwd1->setText(dlg.txtNewPwd->text());
        int turns = 0, seen = 0;
        bool secondOkTaken = false, held = true;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &dlg, [&] {
            ++turns;
            if (!checking(dlg)) return;
            ++seen;
            held = held && !dlg.cmdOK->isEnabled() && !dlg.txtNewPwd->isEnabled();
            secondOkTaken = secondOkTaken || dlg.cmdOK_Click();
            if (cancel) QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
        });
        tick.start(0);
        EXPECT_EQ(dlg.cmdOK_Click(), !cancel);
        tick.stop();
        EXPECT_GT(turns, 0);
        EXPECT_EQ(seen, cancel ? 1 : 2);
        EXPECT_TRUE(held);
        EXPECT_FALSE(secondOkTaken);
        if (cancel) {
            EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        }
        EXPECT_FALSE(dlg.isVisible());
    }
    // The change made stands; the cancelled one wrote nothing.
    EXPECT_EQ(Login::authenticate(modCommonDB::gConn(), QStringLiteral("Quorvel"), QStringLiteral("new'pw")),
              QStringLiteral("Quorvel"));
}

TEST_F(LoginTest, PasswordChangeRefusalsAndTheNewPasswordLogsIn) {
    frmLogin* w = login(QStringLiteral("Quorvel"), QStringLiteral("539"));
    ASSERT_TRUE(w->cmdOK_Click());

    frmChgPwd dlg;
    struct Case {
        const char* oldPwd;
        const char* newPwd;
        const char* confirm;
        const char* message;
        const char* focus;
    };
    const Case refusals[] = {
        {"", "a", "a", "请输入旧密码！", "old"},           {"538", "a", "a", "旧密码错误！请重新输入。", "old"},
        {"539", "", "a", "请输入新密码！", "new"},         {"539", "   ", "   ", "请输入新密码！", "new"},
        {"539", "a", "", "请输入新密码确认！", "confirm"}, {"539", "a", "b", "新密码不一致！", "new"},
    };
    dlg.show();
    for (const Case& c : refusals) {
        dlg.txtOldPwd->setText(QString::fromUtf8(c.oldPwd));
        dlg.txtNewPwd->setText(QString::fromUtf8(c.newPwd));
        dlg.txtNewPwd1->setText(QString::fromUtf8(c.confirm));
        EXPECT_FALSE(dlg.cmdOK_Click()) << c.message;
        EXPECT_EQ(boxes.lastText(), QString::fromUtf8(c.message));
        QLineEdit* expected = QLatin1String(c.focus) == QLatin1String("old")   ? dlg.txtOldPwd
                              : QLatin1String(c.focus) == QLatin1String("new") ? dlg.txtNewPwd
                                                                               : dlg.txtNewPwd1;
        EXPECT_EQ(dlg.focusWidget(), expected) << c.message;
    }
    dlg.txtOldPwd->setText(QStringLiteral("539"));
    dlg.txtNewPwd->setText(QStringLiteral("new'pw"));
    dlg.txtNewPwd1->setText(QStringLiteral("new'pw"));
    ASSERT_TRUE(dlg.cmdOK_Click());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("密码修改成功！"));

    db::Connection& c = modCommonDB::gConn();
    // The current password is checked against the stored hash: a change made elsewhere since the
    // login (the user administration) counts, the password typed at login no longer does.
    ASSERT_EQ(Login::changePassword(c, QStringLiteral("Quorvel"), QStringLiteral("by-admin")), 1);
    for (const auto& [oldPwd, accepted] : {std::pair{"new'pw", false}, std::pair{"by-admin", true}}) {
        frmChgPwd next;
        next.txtOldPwd->setText(QString::fromUtf8(oldPwd));
        next.txtNewPwd->setText(QStringLiteral("new'pw"));
        next.txtNewPwd1->setText(QStringLiteral("new'pw"));
        EXPECT_EQ(next.cmdOK_Click(), accepted) << oldPwd;
        if (!accepted) {
            EXPECT_EQ(boxes.lastText(), QStringLiteral("旧密码错误！请重新输入。"));
        }
    }

    EXPECT_EQ(Login::authenticate(c, QStringLiteral("Quorvel"), QStringLiteral("new'pw")), QStringLiteral("Quorvel"));
    EXPECT_TRUE(Login::authenticate(c, QStringLiteral("Quorvel"), QStringLiteral("539")).isEmpty());
    db::Recordset rs = c.query(QStringLiteral("SELECT user_pwd FROM tUser"));
    for (int r = 0; r < rs.rowCount(); ++r) {
        EXPECT_NE(rs.text(r, 0), QStringLiteral("new'pw"));
        EXPECT_NE(rs.text(r, 0), QStringLiteral("539"));
        EXPECT_TRUE(rs.text(r, 0).startsWith(QStringLiteral("$argon2id$"))) << rs.text(r, 0).toStdString();
    }

    // A user whose row has gone is told the change failed.
    c.execute(QStringLiteral("DELETE FROM tUser WHERE user_id='Quorvel'"));
    frmChgPwd again;
    again.txtOldPwd->setText(QStringLiteral("new'pw"));
    again.txtNewPwd->setText(QStringLiteral("x"));
    again.txtNewPwd1->setText(QStringLiteral("x"));
    EXPECT_FALSE(again.cmdOK_Click());
    EXPECT_NE(boxes.lastText(), QStringLiteral("密码修改成功！"));
}

// Qt's standard dialogs speak Chinese: the file dialog's "Folder" and buttons, the key names.
TEST(QtTranslations, AreLoadedOnceForTheStandardDialogs) {
    ASSERT_TRUE(modMain::loadQtTranslations());
    EXPECT_TRUE(modMain::loadQtTranslations()); // a second call installs nothing more
    for (const auto& [context, text] :
         {std::pair{"QAbstractFileIconProvider", "Folder"}, std::pair{"QFileDialog", "Open"},
          std::pair{"QPlatformTheme", "Cancel"}, std::pair{"QPrintPreviewDialog", "Page Setup"}})
        EXPECT_NE(QCoreApplication::translate(context, text), QString::fromLatin1(text)) << context << " " << text;
}
