/*
 * Checks the Chinese text table clsLangChs, reached through gLang() or built with a creation date.
 * kMembers pairs each member's name with a pointer to that member, so the loops can visit every
 * text without naming one. The tests then require that no text is empty, pin some texts and pairs
 * of texts to exact strings, require that a text with a %1 marker takes its value in exactly one
 * place, hold certain texts to half-width or full-width end marks, and check that the error report
 * names the log file of its creation day.
 */
#include "app/core/clslangchs.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One row of kMembers: the member's name, used only in failure messages, and a pointer-to-member
// that `lang.*m.text` turns into that text of any clsLangChs object.
struct Member {
    const char* name;
    const QString clsLangChs::*text;
};

// Each name in QV_LANG_MEMBERS expands to {"NAME", &clsLangChs::NAME}, so the loops also check a
// member added to that list. The helper macro is undefined right after use so its name is free for
// later code.
const Member kMembers[] = {
#define QV_LANG_ENTRY(name) {#name, &clsLangChs::name},
    QV_LANG_MEMBERS(QV_LANG_ENTRY)
#undef QV_LANG_ENTRY
};

} // namespace

TEST(LangChs, EveryMemberHasText) {
    const clsLangChs& lang = gLang();
    for (const Member& m : kMembers)
        EXPECT_FALSE((lang.*m.text).isEmpty()) << m.name;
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

TEST(LangChs, TwinTextsReadAlike) {
    const clsLangChs& lang = gLang();
    EXPECT_EQ(lang.ALL, QStringLiteral("全部"));
    EXPECT_EQ(lang.ORDER_ALL, lang.ALL);
    EXPECT_EQ(lang.ERR_STAMP_CODE_BLANK, QStringLiteral("请输入志号!"));
    EXPECT_EQ(lang.ERR_STAMP_CODE_NOT_BLANK, lang.ERR_STAMP_CODE_BLANK);
}

// A text with a place for a value (the code of a record gone, the file of a backup) takes it in
// that one place, and the other texts have none a caller could leave unfilled.
TEST(LangChs, TextsWithAPlaceTakeTheirValueOnce) {
    const clsLangChs& lang = gLang();
    int withPlace = 0;
    for (const Member& m : kMembers) {
        const QString& text = lang.*m.text;
        // A text without %1 may hold no %digit marker at all, so no caller can leave a marker
        // unfilled on screen.
        if (!text.contains(QStringLiteral("%1"))) {
            EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("%[0-9]")))) << m.name;
            continue;
        }
        ++withPlace;
        // The filler appears in no text, so counting it is exact: arg() replaces every %1, so a
        // text with %1 twice gives 2, and a stray %2 survives the fill and fails the next check.
        const QString filled = text.arg(QStringLiteral("⟨值⟩"));
        EXPECT_EQ(filled.count(QStringLiteral("⟨值⟩")), 1) << m.name;
        EXPECT_FALSE(filled.contains(QRegularExpression(QStringLiteral("%[0-9]")))) << m.name;
    }
    // This floor makes the test fail if the texts that take values lose their markers, rather than
    // pass with no text checked.
    EXPECT_GE(withPlace, 8);
    EXPECT_EQ(lang.ERR_STAMP_GONE.arg(100001),
              QStringLiteral("邮品（内部码 100001）已不存在，可能已在其他窗口中删除。"));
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
    // The date passed here becomes the eight-digit name of the log file that ERR_REPORT points to,
    // under the application folder's log directory.
    const clsLangChs lang(QDate(2011, 2, 11));
    const QString expectedPath = QCoreApplication::applicationDirPath() + QStringLiteral("/log/20110211.log");
    EXPECT_TRUE(lang.ERR_REPORT.contains(expectedPath)) << lang.ERR_REPORT.toStdString();
    EXPECT_TRUE(lang.ERR_REPORT.contains(QStringLiteral("\r\nE-mail：") + lang.APP_EMAIL_ADDRESS + "\r\n\r\n"));
    EXPECT_TRUE(lang.ERR_REPORT.endsWith(QStringLiteral("\r\n\r\n")));
    // The first line, a blank line, then the request.
    EXPECT_EQ(lang.ERR_REPORT.indexOf(QStringLiteral("\r\n\r\n")), lang.ERR_REPORT.indexOf(QStringLiteral("\r\n")));
    EXPECT_FALSE(lang.APP_EMAIL_ADDRESS.contains(QLatin1Char(':')));
    EXPECT_TRUE(lang.APP_WEB_HOME.startsWith(QStringLiteral("https://")));
    EXPECT_EQ(lang.createdOn(), QDate(2011, 2, 11));
}
