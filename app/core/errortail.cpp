/*
 * Turns a caught exception into what the user and the log are told. descriptionOf gives the text
 * to inspect, and failureKind sorts that text into a FailureKind by searching it for the engine's
 * and the system's phrases. failureTitle and failureAdvice give each kind its Chinese headline and
 * advice. errorText builds the "Define:" + title and explanation + TAB + "Sys:" text that
 * reportError, logError and showErrorOnly pass on. sysErrorNotice later reads that text's Define
 * part back to pick a notice, so it relies on the titles staying as failureTitle gives them.
 */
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
#include <initializer_list>

namespace modCommon {

// With a blank explanation the system part stands alone: ("", "5 x") gives "5 x", while ("磁盘空间不足",
// "5 x") gives "Define:磁盘空间不足\tSys:5 x". Blank means spaces only.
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

namespace {

// An AppError's own description is used, so the checks read the text the program put there; any
// other exception is judged by its what() bytes read as UTF-8.
QString descriptionOf(const std::exception& e) {
    const auto* app = dynamic_cast<const AppError*>(&e);
    return app ? app->description() : QString::fromUtf8(e.what());
}

// Case-insensitive substring test; true at the first part found.
bool holdsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts)
        if (text.contains(QLatin1String(part), Qt::CaseInsensitive)) return true;
    return false;
}

// The marker diskFullFolderText puts before a folder and sysErrorNotice searches for; both must
// use this same text.
const QString kDiskFullFolder = QStringLiteral("空间不足的文件夹：");

} // namespace

bool isDiskFull(const std::exception& e) {
    return holdsAny(descriptionOf(e), {"database or disk is full", "No space left on device", "Disk quota exceeded"});
}

bool isDataFileBusy(const std::exception& e) {
    return descriptionOf(e).contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

bool isDataFileReplaced(const std::exception& e) {
    return descriptionOf(e).contains(kDataFileReplacedSysText, Qt::CaseInsensitive);
}

// Checks run in a fixed order and the first match wins: a text holding phrases of several kinds
// takes the earliest, so moving a check changes the result for such texts.
FailureKind failureKind(const std::exception& e) {
    const QString text = descriptionOf(e);
    // The replaced file's text carries the engine's "readonly" words: it is asked first.
    if (isDataFileReplaced(e)) return FailureKind::Replaced;
    if (text.contains(kNotARegularFileSysText, Qt::CaseInsensitive)) return FailureKind::NotARegularFile;
    if (text.contains(kNoLinksSysText, Qt::CaseInsensitive)) return FailureKind::NoLinks;
    if (isDiskFull(e)) return FailureKind::DiskFull;
    if (isDataFileBusy(e)) return FailureKind::Busy;
    if (holdsAny(text, {"attempt to write a readonly database", "Read-only file system"})) return FailureKind::ReadOnly;
    if (holdsAny(text, {"database disk image is malformed", "The data file is damaged"})) return FailureKind::Damaged;
    // The last resort is any AppError carrying a non-empty path that matched none of the phrases
    // above; a plain std::exception never gets FileAccess.
    if (const auto* app = dynamic_cast<const AppError*>(&e); app && !app->path().isEmpty())
        return FailureKind::FileAccess;
    return FailureKind::None;
}

QString failureTitle(FailureKind kind) {
    switch (kind) {
    case FailureKind::None:
        return QString();
    case FailureKind::Busy:
        return kDataFileBusyText;
    case FailureKind::Replaced:
        return kDataFileReplacedText;
    case FailureKind::DiskFull:
        return kDiskFullText;
    case FailureKind::ReadOnly:
        return kDataFileReadOnlyText;
    case FailureKind::NoLinks:
        return kNoLinksText;
    case FailureKind::NotARegularFile:
        return kNotARegularFileText;
    case FailureKind::Damaged:
        return kDataFileDamagedText;
    case FailureKind::FileAccess:
        return kFileAccessText;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QString();
}

QString failureAdvice(FailureKind kind) {
    switch (kind) {
    case FailureKind::None:
        return QString();
    case FailureKind::Busy:
        return QStringLiteral("本程序的另一个副本（可能由另一个用户运行）正在写入同一个数据文件，"
                              "本次操作没有完成，数据没有任何改动。\r\n\r\n请等它写完后再试一次。");
    case FailureKind::Replaced:
        return QStringLiteral("本程序的另一个副本恢复或压缩了数据文件（或有别的程序移走、删除了它），本程序打开的"
                              "已不是现在的数据文件。本次操作没有完成，没有写入任何数据；窗口中输入的内容仍然保留。"
                              "\r\n\r\n请记下还没有保存的内容，关闭本程序后重新启动，再输入一次。");
    case FailureKind::DiskFull:
        return QStringLiteral("磁盘空间不足，操作没有完成。\r\n\r\n请删除磁盘上不需要的文件，腾出空间后再试。");
    case FailureKind::ReadOnly:
        return QStringLiteral("数据文件（或它所在的文件夹、磁盘）是只读的，程序不能写入它，本次操作没有完成，"
                              "数据没有任何改动。\r\n\r\n请在文件的属性中取消“只读”、解除锁定，或把数据文件"
                              "复制到可以写入的文件夹和磁盘上，再试一次。");
    case FailureKind::NoLinks:
        return QStringLiteral("数据文件所在的磁盘（文件系统）不支持本操作所需的文件操作，操作没有完成，数据文件"
                              "未被改动。\r\n\r\n请把程序和数据文件放到本机的磁盘上（如用户目录所在的磁盘）后再试。");
    case FailureKind::NotARegularFile:
        return QStringLiteral("数据文件的位置上不是普通的文件（而是文件夹、管道或设备），程序没有打开它，"
                              "也没有改动它。\r\n\r\n请把它移走，换上数据文件或备份数据文件后再试。");
    case FailureKind::Damaged:
        return QStringLiteral("数据文件已损坏，本次操作没有完成。\r\n\r\n请用“数据恢复”从损坏之前的备份"
                              "恢复数据文件。");
    case FailureKind::FileAccess:
        return QStringLiteral(
            "程序不能在所给的位置创建、打开或写入文件，本次操作没有完成。\r\n\r\n可能是路径中的"
            "文件夹不存在、这个名字已被一个文件或文件夹占用、名字的开头或结尾有空格，或者没有写入的权限。"
            "请检查路径后再试一次。");
    }
    return QString();
}

// For FileAccess the advice is headed by kFileAccessText, "：" and the native path, then a blank
// line and the general advice. The cast relies on failureKind giving FileAccess only to an
// AppError.
QString failureAdvice(const std::exception& e) {
    const FailureKind kind = failureKind(e);
    if (kind == FailureKind::FileAccess)
        return kFileAccessText + QStringLiteral("：") +
               QDir::toNativeSeparators(static_cast<const AppError&>(e).path()) + QStringLiteral("\r\n\r\n") +
               failureAdvice(kind);
    return failureAdvice(kind);
}

// Any character from U+3000 to U+9FFF counts, and one such character anywhere is enough.
bool isOwnWords(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) return true;
    return false;
}

// Three tiers in order: a named kind's advice, then an own-words AppError's description, then the
// generic notice; a text of no kind thus never reaches the user raw.
QString failureSaid(const std::exception& e) {
    const QString advice = failureAdvice(e);
    if (!advice.isEmpty()) return advice;
    if (const auto* app = dynamic_cast<const AppError*>(&e); app && app->isOwnWords()) return app->description();
    return QStringLiteral("程序运行时发生了意外的错误，操作没有完成，数据没有任何改动。详细情况已写入日志文件。");
}

// A DiskFull with a folder gets advice naming that folder instead of failureAdvice(DiskFull),
// which names none; any other kind appends failureAdvice after a blank line.
QString failedBecause(const QString& failed, FailureKind kind, const QString& folder) {
    if (kind == FailureKind::None) return failed;
    if (kind == FailureKind::DiskFull && !folder.isEmpty())
        return failed + QStringLiteral("\r\n\r\n磁盘空间不足：文件夹（%1）所在的磁盘没有足够的空间。请删除该磁盘上"
                                       "不需要的文件，腾出空间后再试。")
                            .arg(QDir::toNativeSeparators(folder));
    return failed + QStringLiteral("\r\n\r\n") + failureAdvice(kind);
}

QString diskFullFolderText(const QString& folder) {
    return kDiskFullFolder + QDir::toNativeSeparators(folder);
}

QString sysErrorNotice(const QString& errorText) {
    // The part before the first tab is the Define part; with no tab, indexOf gives -1 and left(-1)
    // keeps the whole text. DiskFull is left out of the loop below because its notice also names a
    // folder.
    const QString define = errorText.left(errorText.indexOf(QLatin1Char('\t')));
    for (const FailureKind kind :
         {FailureKind::Busy, FailureKind::Replaced, FailureKind::ReadOnly, FailureKind::NoLinks,
          FailureKind::NotARegularFile, FailureKind::Damaged, FailureKind::FileAccess})
        if (define.startsWith(QStringLiteral("Define:") + failureTitle(kind))) return failureAdvice(kind);
    if (!errorText.startsWith(QStringLiteral("Define:") + kDiskFullText)) return gLang().ERR_REPORT;
    // The folder the caller named, else the data file's, where nearly every write goes.
    const int named = define.indexOf(kDiskFullFolder);
    QString where;
    // A Define part "磁盘空间不足。空间不足的文件夹：/mnt/bak" gives "（空间不足的文件夹：/mnt/bak）", since mid takes
    // everything from the marker up to the tab.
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
    // A non-AppError's system part is "0 " followed by its what() text.
    QString systemPart;
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        systemPart = app->systemPart();
    else
        systemPart = QStringLiteral("0 ") + QString::fromUtf8(e.what());
    const FailureKind kind = failureKind(e);
    QString title = failureTitle(kind);
    // The error window's first line names the file, whose path the user gave or knows.
    if (kind == FailureKind::FileAccess)
        title += QStringLiteral("：") + QDir::toNativeSeparators(static_cast<const AppError&>(e).path());
    // A known kind puts its title first: title "磁盘空间不足" with explanation "保存失败" gives the Define
    // part "磁盘空间不足。保存失败". A blank explanation leaves the title alone, and no kind leaves the
    // caller's explanation alone.
    if (!title.isEmpty())
        return formatErrorText(isBlank(explanation) ? title : title + QStringLiteral("。") + explanation, systemPart);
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
