// Failures the error window says in words of its own rather than asking for the log: beside the
// full disk (errortail.h), a data file another copy of the program holds, and a full disk that is
// not the data file's.
#pragma once

#include <QString>
#include <exception>

namespace modCommon {

// The main text of the error window when another connection (another copy of the program, on
// this or another account, or over a shared folder) held the data file longer than the busy wait.
inline const QString kDataFileBusyText = QStringLiteral("另一个程序正在写入数据文件");
// True when the failure is the engine's "database is locked": the file was held by another
// connection for longer than the wait. errorText then says kDataFileBusyText first, and the error
// window's notice that nothing was changed and to try again.
bool isDataFileBusy(const std::exception& e);

// The engine's description of a write refused because the data file this connection has open no
// longer bears its name: another program (another copy restoring or compacting it) put another
// file in its place, moved it or deleted it. The data layer throws it (number 8) instead of the
// engine's bare "attempt to write a readonly database".
inline const QString kDataFileReplacedSysText =
    QStringLiteral("attempt to write a readonly database: the data file was replaced, moved or deleted");
// The main text of the error window for such a write.
inline const QString kDataFileReplacedText = QStringLiteral("数据文件已被另一个程序替换");
// True when the failure is such a refused write. errorText then says kDataFileReplacedText first,
// and the error window's notice what happened and that the program must be started again.
bool isDataFileReplaced(const std::exception& e);

// Kinds of refusal from the engine or the file system that the program says in its own words,
// whatever window, import or tool meets them: one translation, so that no engine English and no
// error number reaches a user.
enum class FailureKind {
    None,            // any other failure: the program's generic notice, the details in the log
    Busy,            // another connection held the data file past the busy wait
    Replaced,        // the data file was replaced, moved or deleted under this connection
    DiskFull,        // the disk is full
    ReadOnly,        // the data file (or its folder, or its disk) cannot be written
    NoLinks,         // the folder's file system keeps no second name for a file
    NotARegularFile, // at the data file's path is a folder, a pipe or a device
    Damaged,         // the engine found a damaged page or tree
    FileAccess,      // a file at a path the failure names could not be made, opened or written
};
FailureKind failureKind(const std::exception& e);

// The engine's text of a write refused because the data file cannot be written (a read-only
// file, an immutable file, a read-only mount), and the system's own words for the same.
inline const QString kReadOnlySysText = QStringLiteral("attempt to write a readonly database");
inline const QString kDataFileReadOnlyText = QStringLiteral("数据文件是只读的");
// The description the program throws for a path that is no regular file; it refuses it before
// anything opens it (a pipe would block the open for good).
inline const QString kNotARegularFileSysText = QStringLiteral("not a regular file");
inline const QString kNotARegularFileText = QStringLiteral("数据文件不是普通文件");
// The description thrown when a folder's file system cannot give a file a second name (the
// restore's staging needs it where the system cannot refuse a replacing rename).
inline const QString kNoLinksSysText = QStringLiteral("the file system keeps no hard links");
inline const QString kNoLinksText = QStringLiteral("文件系统不支持所需的操作");
inline const QString kDataFileDamagedText = QStringLiteral("数据文件已损坏");
inline const QString kFileAccessText = QStringLiteral("无法创建或写入文件");

// The main text of the error window for the kind (kDataFileBusyText, kDiskFullText, ...); empty
// for None.
QString failureTitle(FailureKind kind);
// What happened and what to do, in the program's words, for a kind other than None (empty for
// None): the error window's notice, and what the import window and qvimport say.
QString failureAdvice(FailureKind kind);
// failureAdvice of the failure's kind, naming the file a FileAccess failure is about; empty when
// it is of no kind the program names.
QString failureAdvice(const std::exception& e);
// True when text holds a character of the program's language (a finding of the data file's check
// that is already worded for the user). Failures are never judged by it: a path the user typed
// in Chinese sits inside the engine's English as well.
bool isOwnWords(const QString& text);
// What a user is told of any failure: the kind's advice (with the path of a file failure); else
// the description of a failure thrown in the program's own words (AppError::Voice::Own, without
// its number); else the generic notice that the details are in the log. Never the engine's or the
// system's English nor an error number.
QString failureSaid(const std::exception& e);

// What a command that failed leaves said of it: failed (what was not done and that nothing
// changed), then the advice of the failure's kind; for a full disk the advice names folder (the
// folder the command writes into). failed alone for a failure of no kind named (the log holds it).
QString failedBecause(const QString& failed, FailureKind kind, const QString& folder = QString());

// The explanation naming the folder whose disk is full, for a write outside the data file's
// folder (a backup to another disk): the error window's notice names it instead of the data
// file's folder.
QString diskFullFolderText(const QString& folder);

} // namespace modCommon
