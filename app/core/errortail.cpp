#include "app/core/errortail.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/failurekinds.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/toolslib.h"

#include <QDir>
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

bool isDataFileBusy(const std::exception& e) {
    const auto* app = dynamic_cast<const AppError*>(&e);
    const QString text = app ? app->description() : QString::fromUtf8(e.what());
    return text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

bool isDataFileReplaced(const std::exception& e) {
    const auto* app = dynamic_cast<const AppError*>(&e);
    const QString text = app ? app->description() : QString::fromUtf8(e.what());
    return text.contains(kDataFileReplacedSysText, Qt::CaseInsensitive);
}

namespace {
const QString kDiskFullFolder = QStringLiteral("空间不足的文件夹：");
}

QString diskFullFolderText(const QString& folder) {
    return kDiskFullFolder + QDir::toNativeSeparators(folder);
}

QString sysErrorNotice(const QString& errorText) {
    if (errorText.startsWith(QStringLiteral("Define:") + kDataFileBusyText))
        return QStringLiteral("本程序的另一个副本（可能由另一个用户运行）正在写入同一个数据文件，"
                              "本次操作没有完成，数据没有任何改动。\r\n\r\n请等它写完后再试一次。");
    if (errorText.startsWith(QStringLiteral("Define:") + kDataFileReplacedText))
        return QStringLiteral("本程序的另一个副本恢复或压缩了数据文件（或有别的程序移走、删除了它），本程序打开的"
                              "已不是现在的数据文件。本次操作没有完成，没有写入任何数据；窗口中输入的内容仍然保留。"
                              "\r\n\r\n请记下还没有保存的内容，关闭本程序后重新启动，再输入一次。");
    if (!errorText.startsWith(QStringLiteral("Define:") + kDiskFullText)) return gLang().ERR_REPORT;
    // The folder the caller named, else the data file's, where nearly every write goes.
    const QString define = errorText.left(errorText.indexOf(QLatin1Char('\t')));
    const int named = define.indexOf(kDiskFullFolder);
    QString where;
    if (named >= 0)
        where = QStringLiteral("（") + define.mid(named) + QStringLiteral("）");
    else if (!gAppInfo().MainDataFile.isEmpty())
        where = QStringLiteral("（数据文件所在的文件夹：") +
                QDir::toNativeSeparators(QFileInfo(gAppInfo().MainDataFile).absolutePath()) + QStringLiteral("）");
    return QStringLiteral("磁盘空间不足，操作没有完成。\r\n\r\n"
                          "请删除磁盘上不需要的文件，腾出空间后再试") +
           where + QStringLiteral("。");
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
    if (isDataFileReplaced(e))
        return formatErrorText(isBlank(explanation) ? kDataFileReplacedText
                                                    : kDataFileReplacedText + QStringLiteral("。") + explanation,
                               systemPart);
    if (isDataFileBusy(e))
        return formatErrorText(isBlank(explanation) ? kDataFileBusyText
                                                    : kDataFileBusyText + QStringLiteral("。") + explanation,
                               systemPart);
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
