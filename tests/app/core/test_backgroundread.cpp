// Reading a file in the background: a regular file's bytes come back to the caller's thread; a
// FIFO, a folder, a missing file and a file over the cap are refused, and refused unread, so the
// answer comes even where a read would wait for ever; a receiver gone meanwhile gets nothing.
#include "app/core/backgroundread.h"
#include "tests/until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

std::optional<backgroundRead::Result> readAndWait(const QString& path, qint64 limit) {
    QObject receiver;
    std::optional<backgroundRead::Result> answer;
    backgroundRead::readFile(path, limit, &receiver, [&](const backgroundRead::Result& r) { answer = r; });
    until([&] { return answer.has_value(); });
    return answer;
}

} // namespace

TEST(BackgroundRead, AnswersEveryPathAndReadsOnlyRegularFilesUpToTheCap) {
    QTemporaryDir dir;
    const QByteArray content(100000, 'p');
    {
        QFile f(dir.filePath(QStringLiteral("a.jpg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Opened for reading, a FIFO without a writer waits for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);
    QDir(dir.path()).mkdir(QStringLiteral("sub.jpg"));

    struct Case {
        const char* name;
        qint64 limit;
        bool ok;
    };
    const Case cases[] = {
        {"a.jpg", 1 << 20, true},     {"a.jpg", 100000, true},     {"a.jpg", 99999, false},
        {"pipe.jpg", 1 << 20, false}, {"sub.jpg", 1 << 20, false}, {"none.jpg", 1 << 20, false},
    };
    for (const Case& c : cases) {
        const auto answer = readAndWait(dir.filePath(QLatin1String(c.name)), c.limit);
        ASSERT_TRUE(answer.has_value()) << c.name;
        EXPECT_EQ(answer->ok, c.ok) << c.name << " " << c.limit;
        EXPECT_EQ(answer->bytes, c.ok ? content : QByteArray()) << c.name;
    }
}

TEST(BackgroundRead, AReceiverGoneBeforeTheAnswerGetsNothing) {
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(QStringLiteral("a.jpg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    bool called = false;
    auto* receiver = new QObject;
    backgroundRead::readFile(dir.filePath(QStringLiteral("a.jpg")), 100, receiver,
                             [&](const backgroundRead::Result&) { called = true; });
    delete receiver;
    // Whenever the first read ends, nothing of it reaches the caller: a second read's answer
    // comes through the same event loop.
    EXPECT_TRUE(readAndWait(dir.filePath(QStringLiteral("a.jpg")), 100).has_value());
    settleTurns();
    EXPECT_FALSE(called);
}
