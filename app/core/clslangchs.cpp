/*
 * Builds the single simplified-Chinese catalogue. The constructor fills every const text member in
 * its initialiser list: most come from literals, the name and version from modCommon, and the
 * error-report notice from the creation date. gLang() hands out one function-local static instance
 * made on its first call. Texts holding %1 are templates for callers to fill with QString::arg.
 * Multi-line texts are joined from literal pieces at compile time through CRLF, which is undefined
 * again right after the constructor.
 */
#include "app/core/clslangchs.h"

#include "app/core/modcommon.h"

#include <QCoreApplication>

namespace {

// This is a macro rather than a QString constant so that adjacent string literals inside
// QStringLiteral merge into one literal, with a carriage return and line feed ending each line.
#define CRLF "\r\n"

// Both APP_EMAIL_ADDRESS and the error report read this one constant, so the two always show the
// same address.
const QString kSupportEmail = QStringLiteral("support@example.org");

QString appName() {
    // APP_NAME is filled from this, and WELCOME_TO_USE later appends the APP_NAME member rather
    // than calling again.
    return modCommon::getAppName();
}

// The error window's notice: what happened, which file to send and where it lies, and where to.
QString errorReport(const QDate& createdOn) {
    // The path is the executable's folder, then "/log/", then the given date as
    // modCommon::formatDate renders it with an empty format, then ".log". It uses the date passed
    // in, not today's. For example, an executable in /opt/app gives /opt/app/log/<formatted
    // date>.log.
    const QString logFile = QCoreApplication::applicationDirPath() + QStringLiteral("/log/") +
                            modCommon::formatDate(createdOn, QString()) + QStringLiteral(".log");
    // Only the fixed pieces can sit inside QStringLiteral. The log path and address are known only
    // at run time, so they are joined with +, once per catalogue.
    return QStringLiteral("程序运行时发生了错误。" CRLF CRLF
                          "请将日志文件夹 log 中以当天日期命名的日志文件发送给我们，以便我们尽快解决问题。" CRLF) +
           QStringLiteral("（例如：") + logFile + QStringLiteral("）" CRLF CRLF "E-mail：") + kSupportEmail +
           QStringLiteral(CRLF CRLF);
}

} // namespace

// The initialisers follow the member list in its order; the compiler's reorder warning guards it.
clsLangChs::clsLangChs(const QDate& createdOn)
    : m_createdOn(createdOn), APP_NAME(appName()), APP_VERSION(modCommon::getAppVersion()),
      APP_COPYRIGHT(QStringLiteral("Copyright © 2004-2011 Quorvel Studio")),
      APP_COMPANY(QStringLiteral("Quorvel Studio.")), APP_EMAIL_ADDRESS(kSupportEmail),
      APP_WEB_HOME(QStringLiteral("https://www.example.org/")),
      APP_WEB_FORUM(QStringLiteral("https://forum.example.org/forum.php?board=quorvel")),
      CMD_OK(QStringLiteral("确定(&O)")), CMD_CANCEL(QStringLiteral("取消(&C)")), CMD_HELP(QStringLiteral("帮助(&H)")),
      CMD_NEXT(QStringLiteral("下一条(&N)")), ACT_DATE(QStringLiteral("日期")), ACTION(QStringLiteral("操作")),
      ALL(QStringLiteral("全部")), AUTO_START_WHEN_START(QStringLiteral("每次启动时显示(&S)")),
      BACKUP_OK(QStringLiteral("备份成功！")), BUY(QStringLiteral("购入")), CLASS_CODE(QStringLiteral("类别代码")),
      CLASS_NAME(QStringLiteral("类别名称")), CONTACT_CLASS(QStringLiteral("联系人")),
      CONTACT_ALL(QStringLiteral("全部联系人")), COUNT(QStringLiteral("数量")), CURRENCY_FLAG(QStringLiteral("￥")),
      DO_YOU_KNOW(QStringLiteral("您知道吗?")), EQUAL(QStringLiteral("等于")),
      EQUAL_AND_LARGER_THAN(QStringLiteral("大于等于")), EQUAL_AND_LESS_THAN(QStringLiteral("小于等于")),
      LARGER_THAN(QStringLiteral("大于")), LESS_THAN(QStringLiteral("小于")), LOGIN(QStringLiteral("登录")),
      LOGIN_TIPS(QStringLiteral("(默认用户：Quorvel  初始密码：539)")), NAME(QStringLiteral("名称")),
      ORDER_CLASS(QStringLiteral("交易")), ORDER_ALL(QStringLiteral("全部")),
      PARENT_CLASS_CODE(QStringLiteral("父类代码")), PARENT_CLASS_NAME(QStringLiteral("父类名称")),
      PASSWORD(QStringLiteral("密码")), PRICE_IN(QStringLiteral("购入均价")),
      PRICE_IN_SUM(QStringLiteral("购入价小计")), PRICE_MARKET(QStringLiteral("市价")),
      PRICE_MARKET_SUM(QStringLiteral("市价小计")), PRICE_ORI(QStringLiteral("面值")),
      PRICE_ORI_SUM(QStringLiteral("面值小计")), PRICE_UNIT(QStringLiteral("单价")),
      PUBLISH_DATE(QStringLiteral("发行日期")), RECORDS(QStringLiteral("条记录")), REMARK(QStringLiteral("备注")),
      RESTORE_OK(QStringLiteral("恢复成功！")), SELECT_BACKUP_PATH(QStringLiteral("选择备份数据的文件夹")),
      SELECT_RESTORE_PATH(QStringLiteral("选择备份数据所在的文件夹")), SELL(QStringLiteral("卖出")),
      STAMP_ALL(QStringLiteral("全部邮品")), STAMP_CLASS(QStringLiteral("邮品分类")),
      STAMP_CODE(QStringLiteral("志号")), STAMP_ID(QStringLiteral("内部码")),
      STAMP_QUOTATION_HISTORY(QStringLiteral("行情走势")), SUM(QStringLiteral("合计")), SUM_SUB(QStringLiteral("小计")),
      TIPS(QStringLiteral("日积月累")), UNIT(QStringLiteral("单位")), UPDATE_TIME(QStringLiteral("更新时间")),
      USER_ID(QStringLiteral("用户名")), VIEW_BY_STAMP_THEME(QStringLiteral("题材/专题")),
      VIEW_BY_STAMP_TYPE(QStringLiteral("按品种查看")), WELCOME_TO_USE(QStringLiteral("欢迎使用 ") + APP_NAME),
      Q_CLASS_DELETE_CONFIRM(QStringLiteral("确定删除此类别吗？" CRLF CRLF "将删除此类别包含的所有子类别和记录。")),
      Q_CLASS_NAME_EXIST(QStringLiteral("此类别名称已存在，确定继续吗？")),
      Q_CONTACT_NAME_EXIST(QStringLiteral("此联系人已存在，确定继续保存吗？")),
      Q_HISTORY_DELETE_CONFIRM(QStringLiteral("确定删除此历史记录吗？")),
      Q_ITEM_DELETE_CONFIRM(QStringLiteral("确定删除此记录吗？")),
      Q_QUOTATION_CHANGE_CONFIRM(QStringLiteral("确定重新设置当前行情吗?")),
      Q_REPLACE_FILE(QStringLiteral("已存在备份文件，是否替换？")),
      Q_RESTORE(QStringLiteral("确定恢复吗？恢复后将替换掉全部数据。")),
      Q_STAMP_CODE_EXIST(QStringLiteral("此志号已存在，确定继续保存吗？")),
      Q_STAMP_DELETE_CONFIRM(QStringLiteral("确定删除此记录吗？" CRLF CRLF "同时将删除其所有的收藏历史记录。")),
      ERR_APP_ALREADY_RUNNING(QStringLiteral("程序已经在运行!")),
      ERR_BACKUP_DATA_NOT_FOUND(QStringLiteral("找不到备份数据，无法恢复!")),
      ERR_CANT_DELETE_SYSINFO(
          QStringLiteral("您不能删除系统数据!只能删除自己添加的数据." CRLF "(提示：这是便于升级的考虑。)")),
      ERR_CANT_DELETE_SYSUSER(QStringLiteral("您不能删除系统用户!")),
      ERR_CLASS_CODE_EXIST(QStringLiteral("类别编码已存在，请重新输入!")),
      ERR_CLASS_CODE_INVALID_CODING(QStringLiteral("类别编码位数错误，应为父类编码+2位编码!")),
      ERR_CLASS_CODE_MUST_BE_NUMERIC(QStringLiteral("类别编码必须是数字!")),
      ERR_CLASS_CODE_NOT_BLANK(QStringLiteral("请输入类别编码!")),
      ERR_CLASS_NAME_NOT_BLANK(QStringLiteral("请输入类别名称!")), ERR_COUNT_NOT_BLANK(QStringLiteral("请输入数量!")),
      ERR_INVALID_INT(QStringLiteral("请输入整数!")), ERR_INVALID_NUMERIC(QStringLiteral("请输入数字!")),
      ERR_MUST_LARGER_THAN_0(QStringLiteral("请输入大于零的数值!")), ERR_NAME_BLANK(QStringLiteral("请输入名称!")),
      ERR_NO_RECORD_TO_PRINT(QStringLiteral("暂无可打印数据!")),
      ERR_PASSWORD_MUST_NOT_BLANK(QStringLiteral("请输入密码!")),
      ERR_PATH_NOT_EXIST(QStringLiteral("路径不存在！请正确输入。")),
      ERR_PATH_IS_BLANK(QStringLiteral("请选择数据存放的路径!")),
      ERR_PRICE_MARKET_INVALID(QStringLiteral("请正确输入行情价格!" CRLF CRLF "要求：不能为空；不小于零。")),
      ERR_PRICE_MARKET_NOT_BLANK(QStringLiteral("请输入当前行情!")), ERR_PRICE_NOT_BLANK(QStringLiteral("请输入价格!")),
      ERR_PRICE_ORI_NOT_BLANK(QStringLiteral("请输入面值!")),
      ERR_PRICE_ORI_INVALID(QStringLiteral("请正确输入面值!" CRLF CRLF "要求：不能为空；不小于零。")),
      ERR_QUOTATION_DATE_NOT_BLANK(QStringLiteral("请输入行情日期!")), ERR_REPORT(errorReport(createdOn)),
      ERR_STAMP_CODE_BLANK(QStringLiteral("请输入志号!")), ERR_STAMP_CODE_NOT_BLANK(QStringLiteral("请输入志号!")),
      ERR_USER_ID_MUST_NOT_BLANK(QStringLiteral("请输入用户名!")), ERR_USER_ID_EXIST(QStringLiteral("此用户名已存在!")),
      ERR_USER_ID_OR_PASSWORD_IS_WRONG(QStringLiteral("无效的用户名或密码!")),
      // A record another window deleted meanwhile; %1 is its code.
      ERR_CLASS_GONE(QStringLiteral("类别（编码 %1）已不存在，可能已在其他窗口中删除。")),
      ERR_ROW_GONE(QStringLiteral("此记录（编码 %1）已不存在，可能已在其他窗口中删除。")),
      ERR_STAMP_GONE(QStringLiteral("邮品（内部码 %1）已不存在，可能已在其他窗口中删除。")),
      ERR_QUOTATION_SET_GONE(QStringLiteral("此行情（编号 %1）已不存在，可能已在其他窗口中删除。")),
      ERR_QUOTATION_SET_NO_DELETE(QStringLiteral("此行情（编号 %1）不能删除。")),
      ERR_QUOTATION_CURRENT_NO_DELETE(QStringLiteral("当前行情不能删除。")),
      // Backup and restore; %1 is the file, or what the check found.
      ERR_BACKUP_OVER_DATA_FILE(QStringLiteral("备份不能覆盖数据文件本身：%1")),
      ERR_BACKUP_IS_FOLDER(QStringLiteral("备份文件名是一个文件夹：%1")),
      ERR_COPY_CHECK_FAILED(QStringLiteral("复制出的文件未通过完整性检查：%1")),
      ERR_DATA_FILE_UNFINISHED(QStringLiteral("数据文件有未完成的事务，不能替换：%1")) {}

#undef CRLF

// The function-local static is built on the first call and destroyed at program exit. C++ makes
// its initialisation run once even if threads race on that first call. The default constructor
// argument reads QDate::currentDate() at that moment, so ERR_REPORT names the day of the first
// call.
const clsLangChs& gLang() {
    // Every later call returns this same object, and nothing can change its const texts.
    static const clsLangChs catalogue;
    // The reference stays valid until the program ends, so callers may keep it instead of calling
    // again.
    return catalogue;
}
