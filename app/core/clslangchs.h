// The simplified-Chinese message catalogue: the shared texts windows and routines show (title and
// version, button captions, labels, tree-root names, comparison words, questions, warnings and
// success notices). One instance, reached through gLang(), is made on first use and kept until
// the program ends; its texts never change after it is made.
#pragma once

#include <QDate>
#include <QString>

// Every member of the catalogue, in one list, so the class and the checks that every text is
// filled share the same names.
#define QV_LANG_MEMBERS(X)                                                                                             \
    X(APP_NAME)                                                                                                        \
    X(APP_VERSION)                                                                                                     \
    X(APP_COPYRIGHT)                                                                                                   \
    X(APP_COMPANY)                                                                                                     \
    X(APP_EMAIL_ADDRESS)                                                                                               \
    X(APP_WEB_HOME)                                                                                                    \
    X(APP_WEB_FORUM)                                                                                                   \
    X(CMD_OK)                                                                                                          \
    X(CMD_CANCEL)                                                                                                      \
    X(CMD_HELP)                                                                                                        \
    X(CMD_NEXT)                                                                                                        \
    X(ACT_DATE)                                                                                                        \
    X(ACTION)                                                                                                          \
    X(ALL)                                                                                                             \
    X(AUTO_START_WHEN_START)                                                                                           \
    X(BACKUP_OK)                                                                                                       \
    X(BUY)                                                                                                             \
    X(CLASS_CODE)                                                                                                      \
    X(CLASS_NAME)                                                                                                      \
    X(CONTACT_CLASS)                                                                                                   \
    X(CONTACT_ALL)                                                                                                     \
    X(COUNT)                                                                                                           \
    X(CURRENCY_FLAG)                                                                                                   \
    X(DO_YOU_KNOW)                                                                                                     \
    X(EQUAL)                                                                                                           \
    X(EQUAL_AND_LARGER_THAN)                                                                                           \
    X(EQUAL_AND_LESS_THAN)                                                                                             \
    X(LARGER_THAN)                                                                                                     \
    X(LESS_THAN)                                                                                                       \
    X(LOGIN)                                                                                                           \
    X(LOGIN_TIPS)                                                                                                      \
    X(NAME)                                                                                                            \
    X(ORDER_CLASS)                                                                                                     \
    X(ORDER_ALL)                                                                                                       \
    X(PARENT_CLASS_CODE)                                                                                               \
    X(PARENT_CLASS_NAME)                                                                                               \
    X(PASSWORD)                                                                                                        \
    X(PRICE_IN)                                                                                                        \
    X(PRICE_IN_SUM)                                                                                                    \
    X(PRICE_MARKET)                                                                                                    \
    X(PRICE_MARKET_SUM)                                                                                                \
    X(PRICE_ORI)                                                                                                       \
    X(PRICE_ORI_SUM)                                                                                                   \
    X(PRICE_UNIT)                                                                                                      \
    X(PUBLISH_DATE)                                                                                                    \
    X(RECORDS)                                                                                                         \
    X(REMARK)                                                                                                          \
    X(RESTORE_OK)                                                                                                      \
    X(SELECT_BACKUP_PATH)                                                                                              \
    X(SELECT_RESTORE_PATH)                                                                                             \
    X(SELL)                                                                                                            \
    X(STAMP_ALL)                                                                                                       \
    X(STAMP_CLASS)                                                                                                     \
    X(STAMP_CODE)                                                                                                      \
    X(STAMP_ID)                                                                                                        \
    X(STAMP_QUOTATION_HISTORY)                                                                                         \
    X(SUM)                                                                                                             \
    X(SUM_SUB)                                                                                                         \
    X(TIPS)                                                                                                            \
    X(UNIT)                                                                                                            \
    X(UPDATE_TIME)                                                                                                     \
    X(USER_ID)                                                                                                         \
    X(VIEW_BY_STAMP_THEME)                                                                                             \
    X(VIEW_BY_STAMP_TYPE)                                                                                              \
    X(WELCOME_TO_USE)                                                                                                  \
    X(Q_CLASS_DELETE_CONFIRM)                                                                                          \
    X(Q_CLASS_NAME_EXIST)                                                                                              \
    X(Q_CONTACT_NAME_EXIST)                                                                                            \
    X(Q_HISTORY_DELETE_CONFIRM)                                                                                        \
    X(Q_ITEM_DELETE_CONFIRM)                                                                                           \
    X(Q_QUOTATION_CHANGE_CONFIRM)                                                                                      \
    X(Q_REPLACE_FILE)                                                                                                  \
    X(Q_RESTORE)                                                                                                       \
    X(Q_STAMP_CODE_EXIST)                                                                                              \
    X(Q_STAMP_DELETE_CONFIRM)                                                                                          \
    X(ERR_APP_ALREADY_RUNNING)                                                                                         \
    X(ERR_BACKUP_DATA_NOT_FOUND)                                                                                       \
    X(ERR_CANT_DELETE_SYSINFO)                                                                                         \
    X(ERR_CANT_DELETE_SYSUSER)                                                                                         \
    X(ERR_CLASS_CODE_EXIST)                                                                                            \
    X(ERR_CLASS_CODE_INVALID_CODING)                                                                                   \
    X(ERR_CLASS_CODE_MUST_BE_NUMERIC)                                                                                  \
    X(ERR_CLASS_CODE_NOT_BLANK)                                                                                        \
    X(ERR_CLASS_NAME_NOT_BLANK)                                                                                        \
    X(ERR_COUNT_NOT_BLANK)                                                                                             \
    X(ERR_INVALID_INT)                                                                                                 \
    X(ERR_INVALID_NUMERIC)                                                                                             \
    X(ERR_MUST_LARGER_THAN_0)                                                                                          \
    X(ERR_NAME_BLANK)                                                                                                  \
    X(ERR_NO_RECORD_TO_PRINT)                                                                                          \
    X(ERR_PASSWORD_MUST_NOT_BLANK)                                                                                     \
    X(ERR_PATH_NOT_EXIST)                                                                                              \
    X(ERR_PATH_IS_BLANK)                                                                                               \
    X(ERR_PRICE_MARKET_INVALID)                                                                                        \
    X(ERR_PRICE_MARKET_NOT_BLANK)                                                                                      \
    X(ERR_PRICE_NOT_BLANK)                                                                                             \
    X(ERR_PRICE_ORI_NOT_BLANK)                                                                                         \
    X(ERR_PRICE_ORI_INVALID)                                                                                           \
    X(ERR_QUOTATION_DATE_NOT_BLANK)                                                                                    \
    X(ERR_REPORT)                                                                                                      \
    X(ERR_STAMP_CODE_BLANK)                                                                                            \
    X(ERR_STAMP_CODE_NOT_BLANK)                                                                                        \
    X(ERR_USER_ID_MUST_NOT_BLANK)                                                                                      \
    X(ERR_USER_ID_EXIST)                                                                                               \
    X(ERR_USER_ID_OR_PASSWORD_IS_WRONG)                                                                                \
    X(ERR_CLASS_GONE)                                                                                                  \
    X(ERR_ROW_GONE)                                                                                                    \
    X(ERR_STAMP_GONE)                                                                                                  \
    X(ERR_QUOTATION_SET_GONE)                                                                                          \
    X(ERR_QUOTATION_SET_NO_DELETE)                                                                                     \
    X(ERR_QUOTATION_CURRENT_NO_DELETE)                                                                                 \
    X(ERR_BACKUP_OVER_DATA_FILE)                                                                                       \
    X(ERR_BACKUP_IS_FOLDER)                                                                                            \
    X(ERR_COPY_CHECK_FAILED)                                                                                           \
    X(ERR_DATA_FILE_UNFINISHED)

// This is a plain holder of const QString members, one per name in QV_LANG_MEMBERS, plus the
// creation date. Because every member is const, an instance can be built or copied but never
// assigned. Members are initialised in declaration order, so the constructor's initialisers must
// follow the list. A name added to the list but left out of the constructor still compiles,
// because QString has a default constructor, and that text is silently empty. Any new text
// therefore needs both a list entry and an initialiser at the same position.
class clsLangChs {
public:
    // The example log path inside ERR_REPORT carries the catalogue's creation date, so a program
    // that runs past midnight keeps naming the start-up day.
    explicit clsLangChs(const QDate& createdOn = QDate::currentDate());

private:
    // Declared first: ERR_REPORT is built from it.
    const QDate m_createdOn;

public:
// Each name in the list becomes one public const QString member, declared in list order. This is
// why WELCOME_TO_USE, which comes after APP_NAME, may read APP_NAME in its initialiser.
#define QV_LANG_DECLARE(name) const QString name;
    // The expansion runs here, after m_createdOn, so the date member is initialised before any
    // text member.
    QV_LANG_MEMBERS(QV_LANG_DECLARE)
#undef QV_LANG_DECLARE

    QDate createdOn() const {
        // Returns a copy of the date fixed at construction, which cannot change afterwards because
        // the member is const.
        return m_createdOn;
    }
};

// The program's catalogue, made on the first call.
const clsLangChs& gLang();
