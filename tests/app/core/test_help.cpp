// The shipped help pages: a contents page that reaches every page, a way back from each, no
// stray blanks in Chinese sentences, and nothing promised that the program does not have.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString kFolder = QStringLiteral(QV_SOURCE_DIR "/shipped/help/html");

QString page(const QString& name) {
    QFile f(kFolder + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QSet<QString> links(const QString& html) {
    QSet<QString> out;
    const QRegularExpression href(QStringLiteral(R"re(href="([^"#:]+\.htm)")re"));
    for (auto it = href.globalMatch(html); it.hasNext();)
        out.insert(it.next().captured(1));
    return out;
}

} // namespace

TEST(HelpPages, ContentsReachEveryPageAndEveryPageLeadsBack) {
    const QStringList pages = QDir(kFolder).entryList({QStringLiteral("*.htm")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.htm")));
    ASSERT_GE(pages.size(), 6);
    const QSet<QString> fromContents = links(page(QStringLiteral("index.htm")));
    for (const QString& name : pages) {
        const QString html = page(name);
        EXPECT_TRUE(html.contains(QStringLiteral("lang=\"zh-CN\""))) << name.toStdString();
        if (name == QLatin1String("index.htm")) continue;
        EXPECT_TRUE(fromContents.contains(name)) << name.toStdString() << " is not in the contents";
        EXPECT_TRUE(links(html).contains(QStringLiteral("index.htm"))) << name.toStdString();
        for (const QString& target : links(html))
            EXPECT_TRUE(pages.contains(target)) << name.toStdString() << " links to " << target.toStdString();
    }
}

TEST(HelpPages, NoLineBreakInsideAChineseSentenceAndNoMenuThatDoesNotExist) {
    // A line break between two Chinese characters shows as a blank in the page.
    const QRegularExpression brokenSentence(
        QStringLiteral(R"re([\x{3000}-\x{9fff}\x{ff00}-\x{ffef}]\s*\n\s*[\x{3000}-\x{9fff}\x{ff00}-\x{ffef}])re"));
    for (const QString& name : QDir(kFolder).entryList({QStringLiteral("*.htm")}, QDir::Files)) {
        const QString html = page(name);
        EXPECT_FALSE(brokenSentence.match(html).hasMatch()) << name.toStdString();
        EXPECT_FALSE(html.contains(QStringLiteral("右键"))) << name.toStdString() << ": the trees have no context menu";
    }
}
