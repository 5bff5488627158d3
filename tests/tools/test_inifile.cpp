// Settings-file access through the library: the Windows profile-file rules on read, in-place
// rewrites that keep every other byte, and the box a failed write shows.
#include "app/core/toolslib.h"
#include "tests/testsupport.h"
#include "tests/tools/printers.h"
#include "tests/until.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets a fresh temporary folder and its own library file object; boxes is declared
// first, so it is built before the object and destroyed after it, and it catches every box for the
// object's whole life.
class IniTest : public ::testing::Test {
protected:
    // The library is loaded once for the suite, before any SetUp calls ToolsLib::create.
    static void SetUpTestSuite() { loadToolsForTests(); }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // ToolsLib::create answers an untyped pointer, so the cast to the interface type is the
        // caller's; the unique_ptr then deletes the object at the end of each test.
        file.reset(static_cast<_clsFile*>(ToolsLib::create(TELVON_CLSID_CLSFILE)));
        ASSERT_TRUE(file);
    }

    QString get(QString fileName, QString section, QString key) { return file->getINIData(fileName, section, key); }
    // Every test expects an empty text back from setINIData, both when the write works and when a
    // box is shown, so whether a write worked is told by the file's bytes and by boxes.shown.
    QString set(QString fileName, QString section, QString key, QString value) {
        return file->setINIData(fileName, section, key, value);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the bytes as the whole file through Qt, not through the library; f closes the file
    // when it goes out of scope, before the next library call.
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing or unreadable file gives an empty array, which no case uses as an expected file.
    QByteArray bytes(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lists files and folders alike, so a temporary file left by a write, or a folder made by a
    // read, shows up.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    ScriptedMessages boxes;
    QTemporaryDir dir;
    std::unique_ptr<_clsFile> file;
};

} // namespace

TEST_F(IniTest, ValuesSurviveARoundTrip) {
    // Values that look like profile syntax (an equals sign, a semicolon, a bracketed header), an
    // empty value and Chinese text must all come back unchanged.
    const QString values[] = {
        "true", "42",         "集邮 收藏 新中国", "a=b=c", "", "/home/用户/图片", "x;y", "[not a section]",
        "单",   "&H00FFFFFF&"};
    const QString ini = path("Quorvel.ini");
    int i = 0;
    for (const QString& v : values)
        EXPECT_EQ(set(ini, "设置", QString("键%1").arg(i++), v), QString());
    i = 0;
    for (const QString& v : values)
        EXPECT_EQ(get(ini, "设置", QString("键%1").arg(i++)), v);

    // Rewriting every key in place, in reverse, changes nothing else.
    i = 0;
    // Appending "!" makes each value one character longer, so every in-place rewrite shifts all
    // the bytes after its line.
    for (const QString& v : values)
        set(ini, "设置", QString("键%1").arg(i++), v + "!");
    i = 0;
    for (const QString& v : values)
        EXPECT_EQ(get(ini, "设置", QString("键%1").arg(i++)), v + "!");
    EXPECT_EQ(entries(), QStringList{"Quorvel.ini"}); // no temporary file left behind
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(IniTest, ReadsFollowTheProfileFileRules) {
    // One text covers the read rules: section and key names match without regard to case and
    // surrounding spaces, values are trimmed, one matching pair of double or single quotes is
    // stripped, a mismatched or lone quote stays, and only the first section of a name counts.
    const QByteArray text = "; comment=not a key\n"
                            "top=before any section\n"
                            "[Settings]\n"
                            "  PictureFolder  =   /home/集邮/图片   \n"
                            "Quoted1=\"  spaced  \"\n"
                            "Quoted2='single'\n"
                            "Mismatch=\"abc'\n"
                            "Lone=\"\n"
                            "Empty=\n"
                            "Eq=a=b\n"
                            "NoEquals\n"
                            "[ Style ]\n"
                            "NodeText=1\n"
                            "[settings]\n"
                            "Later=a second section of the same name is not read\n"
                            "PictureFolder=not this one\n";
    // A line with no equals sign reads empty like a missing key, and "top", above every section,
    // is not found under Settings.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Settings", "PictureFolder", "/home/集邮/图片"},
        {"SETTINGS", "picturefolder", "/home/集邮/图片"},
        {"Settings", "Quoted1", "  spaced  "},
        {"Settings", "Quoted2", "single"},
        {"Settings", "Mismatch", "\"abc'"},
        {"Settings", "Lone", "\""},
        {"Settings", "Empty", ""},
        {"Settings", "Eq", "a=b"},
        {"Settings", "NoEquals", ""},
        {"style", "NODETEXT", "1"},
        {"Settings", "Later", ""},
        {"Settings", "top", ""},
        {"Tips", "AutoStart", ""},
        {"Settings", "Missing", ""},
    };
    QByteArray crlf = text;
    // Each LF becomes CRLF; text holds no CR of its own, so no line ends up with a doubled CR.
    crlf.replace("\n", "\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"lf.ini", text}, {"crlf.ini", crlf}, {"bom.ini", "\xEF\xBB\xBF" + crlf}};
    for (const auto& f : files) {
        put(f.name, f.bytes);
        for (const auto& c : cases)
            EXPECT_EQ(get(path(f.name), c.section, c.key), QString::fromUtf8(c.value))
                << f.name << " " << c.section << "/" << c.key;
        // Reads must never rewrite the file, not even to normalise its line ends.
        EXPECT_EQ(bytes(f.name), f.bytes) << "reading changed " << f.name;
    }
}

TEST_F(IniTest, WritesChangeOnlyTheirOwnLine) {
    // Each case gives the exact bytes before and after one write. In the first, the old value's
    // trailing spaces go with it while "Unknown=keep  " keeps its own; a file ending without a
    // line end gets one in its own style before new text, and one with no line end at all, or an
    // empty one, gets CRLF.
    const struct {
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    } cases[] = {
        // Replaced in place: the name as spelt in the file and its spacing stay.
        {"\xEF\xBB\xBF; 集邮设置\r\n\r\n[Settings]\r\nPictureFolder = /old  \r\nUnknown=keep  "
         "\r\n\r\n[Style]\r\n",
         "settings", "PICTUREFOLDER", "/新/图片",
         "\xEF\xBB\xBF; 集邮设置\r\n\r\n[Settings]\r\nPictureFolder = /新/图片\r\nUnknown=keep  "
         "\r\n\r\n[Style]\r\n"},
        // A new key goes after the section's last entry, before the blank line.
        {"[Settings]\r\nA=1\r\n; note\r\n\r\n[Style]\r\nB=2\r\n", "Settings", "RestoreCheck", "1",
         "[Settings]\r\nA=1\r\n; note\r\nRestoreCheck=1\r\n\r\n[Style]\r\nB=2\r\n"},
        {"[Settings]\r\nA=1\r\n\r\n[Style]\r\nB=2\r\n", "Style", "TabStyle", "2",
         "[Settings]\r\nA=1\r\n\r\n[Style]\r\nB=2\r\nTabStyle=2\r\n"},
        // A new section goes at the end, in the file's own line-end style.
        {"[A]\nk=1\n", "Tips", "AutoStart", "true", "[A]\nk=1\n[Tips]\nAutoStart=true\n"},
        {"[A]\r\nk=1", "Tips", "AutoStart", "true", "[A]\r\nk=1\r\n[Tips]\r\nAutoStart=true\r\n"},
        {"[A]\r\nk=1", "A", "n", "2", "[A]\r\nk=1\r\nn=2\r\n"},
        {"[A]", "a", "k", "v", "[A]\r\nk=v\r\n"},
        {"\xEF\xBB\xBF", "A", "k", "v", "\xEF\xBB\xBF[A]\r\nk=v\r\n"},
        {"", "A", "k", "v", "[A]\r\nk=v\r\n"},
        // Only the first of two sections of one name is written.
        {"[A]\nk=1\n[a]\nk=2\n", "A", "k", "3", "[A]\nk=3\n[a]\nk=2\n"},
        {"[A]\nx=1\n[a]\nk=2\n", "A", "k", "3", "[A]\nx=1\nk=3\n[a]\nk=2\n"},
        {"[A]\nk==v\n", "A", "k", "=w=", "[A]\nk==w=\n"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A fresh file per case, w0.ini, w1.ini and so on, so no case sees another's leftovers.
        const QString name = QString("w%1.ini").arg(i++);
        put(name, c.before);
        EXPECT_EQ(set(path(name), c.section, c.key, QString::fromUtf8(c.value)), QString());
        EXPECT_EQ(bytes(name), c.after) << name.toStdString();
        // Reading back shows the written line is one the read rules accept: "k==w=" reads as
        // "=w=", the key ending at the first equals sign.
        EXPECT_EQ(get(path(name), c.section, c.key), QString::fromUtf8(c.value)) << name.toStdString();
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(IniTest, LongValuesReadBackCutTo999BytesOnACharacterBoundary) {
    const QString chinese = "a" + QString("中").repeated(500); // 1501 bytes; byte 999 splits a character
    // In the third case "a" is byte 1 and the k-th 中 takes bytes 3k-1 to 3k+1, so 332 characters
    // end at byte 997 and the 333rd would reach byte 1000; it is dropped whole rather than cut.
    const struct {
        QString written;
        QString read;
    } cases[] = {
        {QString(999, 'x'), QString(999, 'x')},
        {QString(1000, 'x'), QString(999, 'x')},
        {chinese, "a" + QString("中").repeated(332)},
    };
    for (const auto& c : cases) {
        set(path("long.ini"), "S", "k", c.written);
        EXPECT_TRUE(bytes("long.ini").contains(c.written.toUtf8())) << "the file keeps the whole value";
        const QString got = get(path("long.ini"), "S", "k");
        EXPECT_EQ(got, c.read);
        // The bound is in UTF-8 bytes, not characters: 333 of 中 are only 333 characters but 999
        // bytes plus the "a".
        EXPECT_LE(got.toUtf8().size(), 999);
    }
}

TEST_F(IniTest, MissingFileReadsEmptyAndOnlyAWriteCreatesIt) {
    EXPECT_EQ(get(path("none.ini"), "Tips", "AutoStart"), QString());
    EXPECT_EQ(get(path("no/folder.ini"), "Tips", "AutoStart"), QString());
    // A read of a missing file, even in a missing folder, creates neither the file nor the folder
    // "no".
    EXPECT_TRUE(entries().isEmpty());

    EXPECT_EQ(set(path("none.ini"), "Tips", "AutoStart", "true"), QString());
    // A write to a missing file creates it in CRLF style, as for an empty file.
    EXPECT_EQ(bytes("none.ini"), "[Tips]\r\nAutoStart=true\r\n");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(IniTest, DamagedFilesReadEmpty) {
    // 64 KiB from a fixed seed, so every run feeds the reader the same bytes.
    QByteArray noise(64 * 1024, '\0');
    QRandomGenerator rng(20240403);
    for (char& b : noise)
        b = char(rng.bounded(256));
    noise.replace('=', 'x'); // so no chance line can pass for an entry
    // Other damage: all NUL bytes, a header without its closing bracket, one 2 MiB line without a
    // line end, and nothing but CRs; each must give an empty value.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"noise.ini", noise},
        {"nul.ini", QByteArray(4096, '\0')},
        {"header.ini", "[Settings"},
        {"longline.ini", "[Settings]" + QByteArray(2 * 1024 * 1024, 'k')},
        {"cr.ini", QByteArray(1000, '\r')},
    };
    for (const auto& c : cases) {
        put(c.name, c.bytes);
        EXPECT_EQ(get(path(c.name), "Settings", "PictureFolder"), QString()) << c.name;
    }
    // A folder under the settings file's name must read empty too.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    EXPECT_EQ(get(path("folder.ini"), "Settings", "PictureFolder"), QString());
}

// A pipe at the settings file's name reads as no file at once: an open that waited for a writer
// kept the start there for good, with the one-copy lock held. A write refuses it as it refuses a
// folder, and the pipe stays.
TEST_F(IniTest, APipeAtTheNameReadsAsMissingWithoutWaiting) {
    const QString pipe = path("Quorvel.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    std::atomic<bool> done{false};
    QString read = QStringLiteral("unset");
    // The read runs on its own thread with its own library object, so a read blocked in its open
    // cannot stall the test thread.
    std::thread reader([&] {
        auto reading = ToolsLib::create(TELVON_CLSID_CLSFILE);
        std::unique_ptr<_clsFile> own(static_cast<_clsFile*>(reading));
        QString p = pipe, section = QStringLiteral("Style"), key = QStringLiteral("TabStyle");
        read = own->getINIData(p, section, key);
        // done is set only after read is assigned, and the test thread looks at read only after
        // join, so the string is never used by both threads at once.
        done = true;
    });
    const bool answered = until([&] { return done.load(); });
    // A reader blocked in its open is let go, so that the test ends either way.
    if (!answered) ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK));
    // Joined before any ASSERT, because an ASSERT returns from the test and a still-joinable
    // std::thread destroyed at scope end calls std::terminate.
    reader.join();
    ASSERT_TRUE(answered) << "the read waits in its open";
    EXPECT_EQ(read, QString());

    // The write is refused with one box, as for a folder in the way, and does not replace the pipe
    // with a regular file.
    EXPECT_EQ(set(pipe, "Style", "TabStyle", "2"), QString());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Unknown item:Style/TabStyle");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it is";
}

TEST_F(IniTest, FailedWriteShowsTheUnknownItemBox) {
    // Three failures: a path level that is a plain file, a folder at the file's name, and a value
    // whose CRLF would add a section of its own; safe.ini holds a valid entry, so the third case
    // also shows the old line survives.
    put("plain", "a file, not a folder");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    put("safe.ini", "[Style]\r\nTabStyle=1\r\n");
    const struct {
        QString file;
        const char* value;
        const char* why;
    } cases[] = {
        {path("plain/Quorvel.ini"), "2", "the folder is a file"},
        {path("folder.ini"), "2", "the settings file is a folder"},
        {path("safe.ini"), "2\r\n[Evil]\r\nx=1", "a line break would add lines of its own"},
    };
    for (const auto& c : cases) {
        // Cleared per case, so the size check counts only this case's box.
        boxes.shown.clear();
        EXPECT_EQ(set(c.file, "Style", "TabStyle", c.value), QString()) << c.why;
        ASSERT_EQ(boxes.shown.size(), 1) << c.why;
        EXPECT_EQ(boxes.shown[0].icon, Msg::Icon::Warning);
        EXPECT_EQ(boxes.shown[0].buttons, Msg::Buttons::Ok);
        // The same title and the "Unknown item:section/key" text appear whatever made the write
        // fail.
        EXPECT_EQ(boxes.shown[0].title, "Read system.ini failed!");
        EXPECT_EQ(boxes.shown[0].text, "Unknown item:Style/TabStyle");
    }
    // Nothing refused changed a byte, and no temporary file was left next to any target.
    EXPECT_EQ(bytes("plain"), "a file, not a folder");
    EXPECT_EQ(bytes("safe.ini"), "[Style]\r\nTabStyle=1\r\n");
    EXPECT_EQ(entries(), (QStringList{"folder.ini", "plain", "safe.ini"}));
}

TEST_F(IniTest, WriteThatRunsOutOfSpaceKeepsTheOldFile) {
    // The disk fills while the new file is written: the process may not grow a file past a
    // limit set below the file's size, so the buffered write fails only when it goes out.
    QByteArray old = "[Settings]\r\nStampOrderByField=stamp_code\r\n[Style]\r\n";
    // Each line is "Key", its number, "=", 20 v's and CRLF, 27 to 30 bytes; 3000 of them come to
    // about 89 000 bytes, well above the 16 KiB limit set below.
    for (int i = 0; i < 3000; ++i)
        old += "Key" + QByteArray::number(i) + "=" + QByteArray(20, 'v') + "\r\n";
    put("Quorvel.ini", old);
    ASSERT_GT(old.size(), 64 * 1024);

    struct rlimit saved {};
    // The current limits are saved so the soft limit can be raised back; a process may lower its
    // soft limit and raise it again up to the hard one.
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignored so that going past RLIMIT_FSIZE makes the write fail with EFBIG instead of the
    // signal's default action ending the test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    set(path("Quorvel.ini"), "Settings", "StampOrderByField", "issue_date");
    // Restored right after the one write and before any assertion, so a failing check cannot leave
    // later tests unable to grow files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // The failure shows one box, leaves the old bytes and no temporary file, and the old value
    // still reads.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Unknown item:Settings/StampOrderByField");
    EXPECT_EQ(bytes("Quorvel.ini"), old);
    EXPECT_EQ(entries(), QStringList{"Quorvel.ini"});
    EXPECT_EQ(get(path("Quorvel.ini"), "Settings", "StampOrderByField"), "stamp_code");
}

TEST_F(IniTest, ReadsSeeEveryRewriteOfTheFile) {
    // Values are read from an index of the file; a rewrite of the same size right after a read
    // must still be seen, by hand or through the library.
    for (const char* value : {"1", "2", "3"}) {
        // Each put makes a file of the same length as the last, differing in one byte, right after
        // the previous value was read.
        put("a.ini", QByteArray("[Style]\r\nTabStyle=") + value + "\r\n");
        EXPECT_EQ(get(path("a.ini"), "Style", "TabStyle"), value);
    }
    set(path("a.ini"), "Style", "TabStyle", "4");
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(get(path("a.ini"), "Style", "TabStyle"), "4");
    // Asked names are also matched with case and surrounding spaces ignored, not only the names in
    // the file.
    EXPECT_EQ(get(path("a.ini"), "style", " TABSTYLE "), "4");
    QFile::remove(path("a.ini"));
    // Once the file is gone, nothing kept from the earlier reads may answer.
    EXPECT_EQ(get(path("a.ini"), "Style", "TabStyle"), QString());
}
