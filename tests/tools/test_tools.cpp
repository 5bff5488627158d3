// Object creation by class identifier, folder creation, the folder picker and the three boxes.
#include "app/core/toolslib.h"
#include "tests/testsupport.h"
#include "tests/tools/printers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ToolsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadToolsForTests(); }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file.reset(static_cast<_clsFile*>(ToolsLib::create(TELVON_CLSID_CLSFILE)));
        ASSERT_TRUE(file);
    }
    QTemporaryDir dir;
    std::unique_ptr<_clsFile> file;
};

// Runs the check on the folder dialog once it is up, then closes it with the chosen button.
void whenDialogOpens(const std::function<void(QFileDialog*)>& act) {
    // The timer has no parent and is deleted through deleteLater once the dialog is found; it must
    // be started before the blocking SelectPath call so that it fires inside the dialog's own
    // event loop.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Captures act by value, so the check outlives the caller's reference; polls every 20 ms until
    // the active modal widget is a QFileDialog.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before act, so a later tick cannot run act a second time.
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

} // namespace

TEST_F(ToolsTest, ObjectsAreCreatedByClassIdentifierOnly) {
    const char* known[] = {TELVON_CLSID_CLSLOG,
                           TELVON_CLSID_CLSFILE,
                           TELVON_CLSID_CLSSYSTEM,
                           "{26570b0b-fd33-43ce-afe2-1045a4c681d1}",
                           "741EA2EA-34F8-496A-9D08-D2D656A14472",
                           " {db359348-7152-4E24-B382-EFA331A2E0C5} "};
    // kind[i] names what known[i] must create: 0 a log, 1 a file object, 2 a system object. The
    // last three identifiers are written in lower case with braces, without braces, and in mixed
    // case padded by spaces.
    const int kind[] = {0, 1, 2, 0, 1, 2};
    for (int i = 0; i < 6; ++i) {
        void* p = ToolsLib::create(known[i]);
        ASSERT_NE(p, nullptr) << known[i];
        // Each object is released as its own interface type, and one small call shows it works: a
        // new log is off, and MakeDir of an empty path fails.
        if (kind[i] == 0) {
            std::unique_ptr<_clsLog> log(static_cast<_clsLog*>(p));
            EXPECT_FALSE(log->Enabled());
        } else if (kind[i] == 1) {
            std::unique_ptr<_clsFile> f(static_cast<_clsFile*>(p));
            EXPECT_FALSE(f->MakeDir(""));
        } else {
            delete static_cast<_clsSystem*>(p);
        }
    }
    // Interface identifiers are not class identifiers; also rejected are empty text, empty braces,
    // a class name, one hex digit short, a missing closing brace and a null pointer.
    const char* unknown[] = {TELVON_IID_CLSLOG,
                             TELVON_IID_CLSFILE,
                             TELVON_IID_CLSSYSTEM,
                             "",
                             "{}",
                             "clsLog",
                             "{26570B0B-FD33-43CE-AFE2-1045A4C681D}",
                             "{26570B0B-FD33-43CE-AFE2-1045A4C681D1",
                             nullptr};
    for (const char* id : unknown)
        EXPECT_EQ(ToolsLib::create(id), nullptr) << (id ? id : "nullptr");
}

TEST_F(ToolsTest, MakeDirCreatesAbsolutePathsLevelByLevel) {
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("one"));
    ASSERT_TRUE(QDir(root).mkpath("empty"));
    QFile plain(root + "/plain.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    // Only absolute paths are accepted; a path already present, even as a file, counts as success,
    // while a file in the middle of the path fails.
    const struct {
        QString path;
        bool result;
        const char* why;
    } cases[] = {
        {"", false, "empty"},
        {"relative/path", false, "relative"},
        {"C:\\Quorvel\\log", false, "drive letters mean nothing here"},
        {"/", true, "the root exists"},
        {root + "/empty", true, "existing folder"},
        {root + "/plain.txt", true, "an existing file of that name"},
        {root + "/one/two/three", true, "second and third level made"},
        {root + "//deep///a/b/", true, "doubled and trailing separators"},
        {root + "/plain.txt/sub", false, "a level is a file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file->MakeDir(c.path), c.result) << c.why;

    EXPECT_TRUE(QDir(root + "/one/two/three").exists());
    EXPECT_TRUE(QDir(root + "/deep/a/b").exists());
    EXPECT_TRUE(QDir(root + "/empty").isEmpty());
    EXPECT_FALSE(QFileInfo::exists("relative"));
    // Root ends up holding exactly the four expected entries, and doubled separators made plain
    // nested folders.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"deep", "empty", "one", "plain.txt"}));
}

TEST_F(ToolsTest, SelectPathStartsAtHomeAndCancelGivesNothing) {
    QString startedAt;
    // Armed before SelectPath, since the dialog blocks until it is closed.
    whenDialogOpens([&](QFileDialog* d) {
        startedAt = d->directory().absolutePath();
        d->reject();
    });
    // The stale value shows that a cancel clears the output rather than leaving it.
    QString chosen = "stale";
    EXPECT_FALSE(file->SelectPath("选择图片目录", nullptr, chosen));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(startedAt, QDir::homePath());

    // An owner widget checks that the dialog is parented to it.
    QWidget owner;
    QWidget* parent = nullptr;
    QString title;
    whenDialogOpens([&](QFileDialog* d) {
        parent = d->parentWidget();
        title = d->windowTitle();
        // The path is typed into the file-name field, found by its Qt object name, which exists
        // only in Qt's own widget-based dialog; accept then takes it as the choice.
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(dir.path());
        // Called by name through the meta-object system, as QFileDialog's accept slot.
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_TRUE(file->SelectPath("选择图片目录", &owner, chosen));
    // Compared as absolute paths, so a trailing separator or a relative form does not matter.
    EXPECT_EQ(QDir(chosen).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(title, "选择图片目录");
}

TEST_F(ToolsTest, SystemBoxesBearTheApplicationName) {
    ScriptedMessages boxes;
    std::unique_ptr<_clsSystem> sys(static_cast<_clsSystem*>(ToolsLib::create(TELVON_CLSID_CLSSYSTEM)));
    ASSERT_TRUE(sys);
    // Application names are process-wide, so both are saved and restored for later tests.
    const QString saved = QGuiApplication::applicationDisplayName();

    QGuiApplication::setApplicationDisplayName("集邮之家");
    sys->MsgAppErr("应用错误");
    sys->MsgSysErr("系统错误");
    sys->MsgInfo("完成");
    QGuiApplication::setApplicationDisplayName(QString());
    const QString savedName = QCoreApplication::applicationName();
    // Without a display name Qt falls back to the application name, so that is cleared too; the
    // box title then falls back to a fixed name of the library's own.
    QCoreApplication::setApplicationName(QString());
    sys->MsgInfo("无名");
    QCoreApplication::setApplicationName(savedName);
    QGuiApplication::setApplicationDisplayName(saved);

    ASSERT_EQ(boxes.shown.size(), 4);
    const struct {
        Msg::Icon icon;
        const char* title;
        const char* text;
    } expected[] = {{Msg::Icon::Warning, "集邮之家", "应用错误"},
                    {Msg::Icon::Critical, "集邮之家", "系统错误"},
                    {Msg::Icon::Information, "集邮之家", "完成"},
                    {Msg::Icon::Information, "TelvonTools", "无名"}};
    // Application errors are warnings, system errors critical and information informational, each
    // with only an Ok button.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(boxes.shown[i].icon, expected[i].icon) << i;
        EXPECT_EQ(boxes.shown[i].title, QString::fromUtf8(expected[i].title)) << i;
        EXPECT_EQ(boxes.shown[i].text, QString::fromUtf8(expected[i].text)) << i;
        EXPECT_EQ(boxes.shown[i].buttons, Msg::Buttons::Ok) << i;
    }
}
