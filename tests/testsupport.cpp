/*
 * Helpers shared by the tests. They cover a message service that records boxes and answers them
 * from a script, loading the tools library, and a data file built once per test program and copied
 * for each test. They also capture the log into a temporary folder, check a class table's tree
 * rules, and provide small file and byte helpers. setUpLoggedIn chains several of them: tools,
 * paths, config, data file, shared connection and user. Some helpers report through gtest macros
 * instead of exceptions.
 */
#include "tests/testsupport.h"

#include "app/core/clsappinfo.h"
#include "app/core/toolslib.h"
#include "app/db/connection.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLockFile>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Registers itself as the message service. Destroying any instance clears the service, even one
// registered later.
ScriptedMessages::ScriptedMessages() {
    Msg::setService(this);
}
ScriptedMessages::~ScriptedMessages() {
    Msg::setService(nullptr);
}

// Records each box with whether the shared connection was in a transaction. Answers come from
// answers in order. Once they run out, boxes offering Ok get Ok and all others get Yes.
Msg::Answer ScriptedMessages::box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) {
    const db::Connection& conn = modCommonDB::gConn();
    shown.append({icon, title, text, buttons, false, conn.isOpen() && conn.inTransaction()});
    // A box up while the shared connection holds the write lock keeps every other writer waiting
    // for as long as the user reads it: no test may pass with one.
    if (shown.last().inTransaction) ADD_FAILURE() << "box shown inside a transaction: " << text.toStdString();
    if (!answers.isEmpty()) return answers.takeFirst();
    return (buttons == Msg::Buttons::Ok || buttons == Msg::Buttons::OkCancel ||
            buttons == Msg::Buttons::OkCancelDefaultCancel)
               ? Msg::Answer::Ok
               : Msg::Answer::Yes;
}

// Recorded with the bool field that box leaves false set to true, plus the same transaction check;
// no failure is added and no answer is returned.
void ScriptedMessages::sysError(const QString& title, const QString& errorText) {
    const db::Connection& conn = modCommonDB::gConn();
    shown.append(
        {Msg::Icon::Critical, title, errorText, Msg::Buttons::Ok, true, conn.isOpen() && conn.inTransaction()});
}

// Loads from the folder given by QV_STAGE_DIR, and throws with the library's error text on
// failure.
void loadToolsForTests() {
    QString error;
    if (!ToolsLib::load(QStringLiteral(QV_STAGE_DIR), &error))
        throw std::runtime_error(("cannot load the tools library: " + error).toStdString());
}

// Reads every .sql file in the source tree's schema folder, sorted by file name, so the names set
// the list's order. An unreadable file or an empty folder throws.
QList<db::SchemaScript> schemaScripts() {
    const QDir dir(QStringLiteral(QV_SOURCE_DIR "/app/db/schema"));
    QList<db::SchemaScript> scripts;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + name.toStdString());
        scripts.append({name, QString::fromUtf8(file.readAll())});
    }
    if (scripts.isEmpty()) throw std::runtime_error("no schema scripts in " QV_SOURCE_DIR "/app/db/schema");
    return scripts;
}

// Building a data file hashes two passwords and derives the file's key, most of a small test's
// time. Each test program builds the file once, beside its executable under a name that carries a
// hash of the schema scripts (so a changed script makes a new one), and every test copies it.
// ctest runs the tests of one program in parallel processes: a lock file lets one build it.
bool anotherProgramWritesUnderOurLock(const QString& path, const std::function<void()>& act) {
    const QString key = db::currentFormatPassword();
    int go[2];
    if (::pipe(go) != 0) throw std::runtime_error("no pipe");
    // The forked child waits on the pipe until the parent holds an immediate transaction and has
    // run act, then tries one update. Exit 0 means the update went through, 1 that it threw, and 3
    // that the pipe closed without a byte.
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("no child");
    if (child == 0) {
        ::close(go[1]);
        char b = 0;
        // read returns 0 when the parent closes the pipe without writing, which gives exit code 3.
        if (::read(go[0], &b, 1) != 1) _exit(3);
        try {
            db::Connection other;
            other.open(path, key, 0);
            other.execute(QStringLiteral("UPDATE tStamp SET memo='other'"));
            // _exit skips destructors and exit handlers copied from the parent.
            _exit(0);
        } catch (...) {
            _exit(1);
        }
    }
    ::close(go[0]);
    int status = 0;
    {
        db::Connection holding;
        holding.open(path, key);
        // BEGIN IMMEDIATE takes the write lock before the child is released, so the child's update
        // meets a held lock.
        holding.execute(QStringLiteral("BEGIN IMMEDIATE"));
        act();
        const char b = 'w';
        const bool told = ::write(go[1], &b, 1) == 1;
        ::close(go[1]);
        // The parent waits for the child while still in the transaction, so the child's whole
        // attempt happens under the lock; only then does the parent roll back.
        if (!told || waitpid(child, &status, 0) != child) throw std::runtime_error("the other program was lost");
        holding.execute(QStringLiteral("ROLLBACK"));
    }
    // A signal or an exit code above 1 counts as failure. The result is true only when the child's
    // update succeeded despite the lock.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) throw std::runtime_error("the other program failed");
    return WEXITSTATUS(status) == 0;
}

// The template name joins the executable's file name and the first 16 hex digits of a SHA-256 over
// every script's name and text.
void buildTestDataFile(const QString& path) {
    const QList<db::SchemaScript> scripts = schemaScripts();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const db::SchemaScript& script : scripts) {
        hash.addData(script.name.toUtf8());
        hash.addData(script.text.toUtf8());
    }
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/testdata");
    QDir().mkpath(folder);
    const QString stem = folder + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                         QLatin1Char('-') + QString::fromLatin1(hash.result().toHex().left(16));
    const QString templ = stem + QStringLiteral(".zid");
    // The check runs before and after locking: the first skips the lock when the template exists,
    // and the second stops a process that waited on the lock from building it again.
    if (!QFileInfo::exists(templ)) {
        QLockFile lock(stem + QStringLiteral(".lock"));
        // A stale time of 0 keeps QLockFile from treating a slow build's lock as stale by age.
        lock.setStaleLockTime(0);
        if (!lock.lock()) throw std::runtime_error("cannot lock the test data file");
        if (!QFileInfo::exists(templ)) {
            // Built under a name of this process and renamed, so no test copies half a file.
            const QString building = stem + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
            // Removes any leftover file from an earlier process with the same process id.
            QFile::remove(building);
            db::buildDataFile(building, scripts, QStringLiteral("admin-test-pw"));
            if (!QFile::rename(building, templ)) {
                QFile::remove(building);
                throw std::runtime_error("cannot put the test data file in place");
            }
        }
    }
    // The target must not exist yet, so a test cannot quietly reuse an old file.
    if (QFileInfo::exists(path)) throw std::runtime_error("test data file exists: " + path.toStdString());
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFile::copy(templ, path)) throw std::runtime_error("cannot copy the test data file to " + path.toStdString());
    // The copy gets owner read and write only, whatever the template's permissions are.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Saves the log's enabled flag and path, then sends the log to the temporary folder m_dir; the
// destructor restores both.
LogCapture::LogCapture() {
    loadToolsForTests();
    m_enabled = gLog()->Enabled();
    m_path = gLog()->Path();
    gLog()->setEnabled(true);
    gLog()->setPath(m_dir.path());
}

LogCapture::~LogCapture() {
    gLog()->setEnabled(m_enabled);
    gLog()->setPath(m_path);
}

// Joins every .log file in the folder in entryList order and skips files that cannot be opened.
QString LogCapture::text() const {
    QString all;
    const QDir dir(m_dir.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) all += QString::fromUtf8(f.readAll());
    }
    return all;
}

// Returns one message per broken rule, or an empty list when all hold. The rules are: codes above
// 0, every parent present, level 1 at the root and the parent's level plus 1 below it,
// has_children equal to the counted children, and each parent's children having important values
// 1..n once sorted. Siblings with important values 1 and 3 fail at the second.
QStringList classInvariantViolations(db::Connection& conn, const QString& table) {
    struct Row {
        qint64 parent, children, level, important;
    };
    QHash<qint64, Row> rows;
    db::Recordset rs = conn.query(QStringLiteral("SELECT class_code,parent_class_code,has_children,class_level,"
                                                 "important FROM ") +
                                  table);
    for (int r = 0; r < rs.rowCount(); ++r)
        rows.insert(rs.value(r, 0).toLongLong(), {rs.value(r, 1).toLongLong(), rs.value(r, 2).toLongLong(),
                                                  rs.value(r, 3).toLongLong(), rs.value(r, 4).toLongLong()});
    QStringList problems;
    QHash<qint64, qint64> childCount;
    QHash<qint64, QList<qint64>> positions;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const qint64 code = it.key();
        const Row& row = it.value();
        const QString at = table + QStringLiteral(" class ") + QString::number(code) + QStringLiteral(": ");
        if (code <= 0) problems << at + QStringLiteral("code must be above 0");
        if (row.parent != 0 && !rows.contains(row.parent)) problems << at + QStringLiteral("parent is missing");
        // A missing parent reads as a zeroed Row from QHash::value, so its children are expected
        // at level 1 while the missing parent is reported separately.
        const qint64 expectedLevel = row.parent == 0 ? 1 : rows.value(row.parent).level + 1;
        if (row.level != expectedLevel)
            problems << at + QStringLiteral("level %1, expected %2").arg(row.level).arg(expectedLevel);
        // Roots are grouped under parent 0, so their important values must also run 1..n.
        ++childCount[row.parent];
        positions[row.parent].append(row.important);
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (it.value().children != childCount.value(it.key()))
            problems << table + QStringLiteral(" class %1: has_children %2, counted %3")
                                    .arg(it.key())
                                    .arg(it.value().children)
                                    .arg(childCount.value(it.key()));
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        QList<qint64>& list = it.value();
        std::sort(list.begin(), list.end());
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i) != i + 1) {
                problems
                    << table + QStringLiteral(" children of %1: important is not 1..%2").arg(it.key()).arg(list.size());
                break;
            }
    }
    return problems;
}

// Makes a PNG of the given size with a two-pixel yellow border around dark red.
QByteArray pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QPainter p(&image);
    p.fillRect(2, 2, width - 4, height - 4, Qt::darkRed);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Paths are set first. The shipped ini is then copied to ConfigFileName and made writable, and
// only after that are both LoadData calls made. The data file is then built at MainDataFile and
// opened on the shared connection, and a failure to open throws.
void setUpLoggedIn(const QString& folder) {
    loadToolsForTests();
    gAppInfo().setFilePaths(folder);
    gAppInfoStart().setFilePaths(folder);
    QFile::copy(QStringLiteral(QV_SOURCE_DIR "/shipped/Quorvel.ini"), gAppInfo().ConfigFileName);
    QFile::setPermissions(gAppInfo().ConfigFileName, QFile::ReadOwner | QFile::WriteOwner);
    gAppInfo().LoadData();
    gAppInfoStart().LoadData();
    buildTestDataFile(gAppInfo().MainDataFile);
    if (!modCommonDB::ConnectionOpen(modCommonDB::gConn(), gAppInfo().MainDataFile, db::currentFormatPassword()))
        throw std::runtime_error("cannot open the test data file");
    gAppInfo().UserId = QStringLiteral("Quorvel");
}

// Overwrites 64 bytes with 0x5a in the middle of page pages/2 + 1, counting from 1, and returns
// that page number. With 10 pages of 4096 bytes it hits page 6 from byte 5*4096 + 2048 = 22528.
// The connection is closed by leaving its block before the file is opened.
int damageMiddlePage(const QString& path, const QString& password) {
    qint64 pageSize = 0, pages = 0, free = -1;
    {
        db::Connection c;
        c.open(path, password);
        pageSize = c.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        pages = c.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        free = c.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    }
    EXPECT_EQ(free, 0) << "a free page would not be read";
    EXPECT_GE(pages, 8);
    const qint64 page = pages / 2 + 1;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_EQ(f.size(), pages * pageSize);
    f.seek((page - 1) * pageSize + pageSize / 2);
    f.write(QByteArray(64, '\x5a'));
    return int(page);
}

// An unreadable file gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros return only from this function on failure, not from the calling test.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

// The same seed always gives the same bytes, and bounded(1, 256) never yields 0, so the result
// holds no zero byte.
QByteArray noise(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random.bounded(1, 256));
    return bytes;
}
