#include "app/core/errortail.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/toolslib.h"

#include <QFileInfo>

namespace modCommon {

QString formatErrorText(const QString& explanation, const QString& systemPart) {
    if (isBlank(explanation)) return systemPart;
    return QStringLiteral("Define:") + explanation + QLatin1Char('\t') + QStringLiteral("Sys:") + systemPart;
}

void showSysError(const QString& errorText) {
    Msg::service().sysError(Msg::appTitle(), errorText);
}

void logInfo(const QString& caller, const QString& message) {
    gLog()->Info(caller, message);
}

bool isDiskFull(const std::exception& e) {
    const auto* app = dynamic_cast<const AppError*>(&e);
    const QString text = app ? app->description() : QString::fromUtf8(e.what());
    return text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive);
}

QString sysErrorNotice(const QString& errorText) {
    if (!errorText.startsWith(QStringLiteral("Define:") + kDiskFullText)) return gLang().ERR_REPORT;
    const QString folder = QFileInfo(gAppInfo().MainDataFile).absolutePath();
    return QStringLiteral("磁盘空间不足，操作没有完成。\r\n\r\n"
                          "请删除磁盘上不需要的文件，腾出空间后再试") +
           (gAppInfo().MainDataFile.isEmpty()
                ? QString()
                : QStringLiteral("（数据文件所在的文件夹：") + folder + QStringLiteral("）")) +
           QStringLiteral("。");
}

QString errorText(const std::exception& e, const QString& explanation) {
    QString systemPart;
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        systemPart = app->systemPart();
    else
        systemPart = QStringLiteral("0 ") + QString::fromUtf8(e.what());
    if (isDiskFull(e))
        return formatErrorText(
            isBlank(explanation) ? kDiskFullText : kDiskFullText + QStringLiteral("。") + explanation, systemPart);
    return formatErrorText(explanation, systemPart);
}

void reportError(const QString& context, const std::exception& e, const QString& explanation) {
    const QString text = errorText(e, explanation);
    showSysError(text);
    // The log writer answers False on a failed write and never throws; a failure here has
    // nowhere further to go.
    gLog()->Error(context, text);
}

void logError(const QString& context, const std::exception& e, const QString& explanation) {
    gLog()->Error(context, errorText(e, explanation));
}

void showErrorOnly(const std::exception& e, const QString& explanation) {
    showSysError(errorText(e, explanation));
}

} // namespace modCommon
