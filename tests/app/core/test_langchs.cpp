#include "app/core/clslangchs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <iterator>

namespace {

struct Member {
    const char* name;
    const QString clsLangChs::*text;
};

const Member kMembers[] = {
#define QV_LANG_ENTRY(name) {#name, &clsLangChs::name},
    QV_LANG_MEMBERS(QV_LANG_ENTRY)
#undef QV_LANG_ENTRY
};

// A text member declared outside the list would leave room in the object the list does not cover.
static_assert(sizeof(clsLangChs) == std::size(kMembers) * sizeof(QString) + sizeof(QDate),
              "every text member is in the list");

QSet<QString> memberNames() {
    QSet<QString> names;
    for (const Member& m : kMembers)
        names.insert(QString::fromLatin1(m.name));
    return names;
}

// Every catalogue name the program's sources read, with the file that reads it: straight from
// gLang() and through a reference to it held in a local name.
QMap<QString, QString> namesTheSourcesRead() {
    static const QRegularExpression direct(QStringLiteral(R"(gLang\(\)\s*\.\s*([A-Za-z_]\w*))"));
    static const QRegularExpression alias(
        QStringLiteral(R"((?:clsLangChs|auto)\s*&\s*([A-Za-z_]\w*)\s*=\s*gLang\(\))"));
    QMap<QString, QString> found;
    const QDir root(QStringLiteral(QV_SOURCE_DIR));
    for (const QString& top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (top.startsWith(QLatin1String("build"))) continue;
        QDirIterator it(root.filePath(top), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(file.readAll());
            const QString where = root.relativeFilePath(path);
            for (auto m = direct.globalMatch(text); m.hasNext();)
                found.insert(m.next().captured(1), where);
            for (auto a = alias.globalMatch(text); a.hasNext();) {
                const QRegularExpression use(QStringLiteral(R"(\b%1\s*\.\s*([A-Za-z_]\w*))")
                                                 .arg(QRegularExpression::escape(a.next().captured(1))));
                for (auto m = use.globalMatch(text); m.hasNext();)
                    found.insert(m.next().captured(1), where);
            }
        }
    }
    return found;
}

} // namespace

TEST(LangChs, EveryMemberHasText) {
    const clsLangChs& lang = gLang();
    for (const Member& m : kMembers)
        EXPECT_FALSE((lang.*m.text).isEmpty()) << m.name;
}

TEST(LangChs, EveryNameIsListedOnce) {
    EXPECT_EQ(size_t(memberNames().size()), std::size(kMembers));
}

// Every text a window or routine reads from the catalogue is one the catalogue holds (the one
// exception: createdOn, the catalogue's date rather than a text).
TEST(LangChs, EveryNameTheSourcesReadIsInTheCatalogue) {
    const QSet<QString> names = memberNames();
    const QMap<QString, QString> read = namesTheSourcesRead();
    ASSERT_GT(read.size(), 20) << "the sources were not found under " << QV_SOURCE_DIR;
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        if (it.key() != QLatin1String("createdOn")) {
            EXPECT_TRUE(names.contains(it.key())) << it.key().toStdString() << " read in " << it.value().toStdString();
        }
    }
}

TEST(LangChs, ExactTexts) {
    const clsLangChs& lang = gLang();
    EXPECT_EQ(lang.CMD_OK, QStringLiteral("确定(&O)"));
    EXPECT_EQ(lang.APP_NAME, QStringLiteral("Quorvel - 大陆目录版"));
    EXPECT_EQ(lang.APP_VERSION, QStringLiteral("版本：5.6 大陆目录版 Build 110211"));
    EXPECT_EQ(lang.WELCOME_TO_USE, QStringLiteral("欢迎使用 Quorvel - 大陆目录版"));
    EXPECT_EQ(lang.LOGIN_TIPS, QStringLiteral("(默认用户：Quorvel  初始密码：539)"));
    EXPECT_EQ(lang.CURRENCY_FLAG, QStringLiteral("￥"));
    EXPECT_EQ(lang.Q_CLASS_DELETE_CONFIRM,
              QStringLiteral("确定删除此类别吗？\r\n\r\n将删除此类别包含的所有子类别和记录。"));
    EXPECT_EQ(lang.ERR_CANT_DELETE_SYSINFO,
              QStringLiteral("您不能删除系统数据!只能删除自己添加的数据.\r\n(提示：这是便于升级的考虑。)"));
    EXPECT_EQ(lang.ERR_PRICE_ORI_INVALID, QStringLiteral("请正确输入面值!\r\n\r\n要求：不能为空；不小于零。"));
}

TEST(LangChs, TwinTextsStayDistinctMembers) {
    const clsLangChs& lang = gLang();
    EXPECT_EQ(lang.ALL, QStringLiteral("全部"));
    EXPECT_EQ(lang.ORDER_ALL, lang.ALL);
    EXPECT_NE(&lang.ORDER_ALL, &lang.ALL);
    EXPECT_EQ(lang.ERR_STAMP_CODE_BLANK, QStringLiteral("请输入志号!"));
    EXPECT_EQ(lang.ERR_STAMP_CODE_NOT_BLANK, lang.ERR_STAMP_CODE_BLANK);
}

TEST(LangChs, HalfAndFullWidthPunctuation) {
    const clsLangChs& lang = gLang();
    EXPECT_TRUE(lang.Q_QUOTATION_CHANGE_CONFIRM.endsWith(QLatin1Char('?')));
    EXPECT_TRUE(lang.DO_YOU_KNOW.endsWith(QLatin1Char('?')));
    EXPECT_TRUE(lang.Q_ITEM_DELETE_CONFIRM.endsWith(QStringLiteral("？")));
    EXPECT_TRUE(lang.BACKUP_OK.endsWith(QStringLiteral("！")));
    EXPECT_TRUE(lang.RESTORE_OK.endsWith(QStringLiteral("！")));
    EXPECT_TRUE(lang.ERR_PATH_NOT_EXIST.contains(QStringLiteral("！")));
    EXPECT_TRUE(lang.ERR_APP_ALREADY_RUNNING.endsWith(QLatin1Char('!')));
}

TEST(LangChs, ErrorReportNamesTheCreationDaysLogFile) {
    const clsLangChs lang(QDate(2011, 2, 11));
    const QString expectedPath = QCoreApplication::applicationDirPath() + QStringLiteral("/log/20110211.log");
    EXPECT_TRUE(lang.ERR_REPORT.contains(expectedPath)) << lang.ERR_REPORT.toStdString();
    EXPECT_TRUE(lang.ERR_REPORT.contains(QStringLiteral("\r\nE-mail：") + lang.APP_EMAIL_ADDRESS + "\r\n\r\n"));
    EXPECT_TRUE(lang.ERR_REPORT.endsWith(QStringLiteral("\r\n\r\n")));
    // The first line, a blank line, then the request.
    EXPECT_EQ(lang.ERR_REPORT.indexOf(QStringLiteral("\r\n\r\n")), lang.ERR_REPORT.indexOf(QStringLiteral("\r\n")));
    EXPECT_FALSE(lang.APP_EMAIL_ADDRESS.contains(QLatin1Char(':')));
    EXPECT_TRUE(lang.APP_WEB_HOME.startsWith(QStringLiteral("https://")));
}
