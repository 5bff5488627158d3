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

// The explanation naming the folder whose disk is full, for a write outside the data file's
// folder (a backup to another disk): the error window's notice names it instead of the data
// file's folder.
QString diskFullFolderText(const QString& folder);

} // namespace modCommon
