// Compaction of the data file: the main window's "compact and repair" command.
//
// The engine writes a compacted copy of the data file under a scratch name in the data folder,
// keyed with the same password; the copy is checked and then renamed over the data file in one
// step. Until that rename the data file is never touched, so any failure leaves it as it was. The
// copy gets fresh query statistics before it is checked. From the copy to the rename no other copy
// of the program can write the data file (db::WriteLock); one in the middle of a write that does
// not end within the wait makes the compaction refuse, saying so.
#pragma once

#include "app/db/fileswap.h"
#include "app/db/longjob.h"

#include <QString>
#include <functional>

namespace modMain {

// Called (on the job's thread) with the path of the finished copy before it is checked and put in
// place; a throw from it counts as a failure of the compaction. Tests use it to make a run fail after the copy.
using CompactHook = std::function<void(const QString& copyPath)>;

// Asks "确定压缩和修复数据库吗?" (Yes/No). On Yes it closes the shared connection, compacts
// gAppInfo().MainDataFile beside the window (compactDataFile, with its progress window and 取消)
// and opens the connection on it again. True only when the file was compacted and the connection
// is open again, which "压缩和修复数据库成功!" then confirms; 取消 says the file was not changed. A failure is logged
// under "modMain.CompactDB()" and shown as a warning; the data file keeps its content under its own name and the
// connection is opened again. A data file that fails the login's check is not copied: the warning names the damage. No
// leaves everything as it was and shows nothing more.
bool CompactDB(const CompactHook& afterCopy = CompactHook());

// The compaction itself, as a long job on connections of its own (the shared one closed by the
// caller): stoppable until the rename, after which it completes. Throws on failure or stop
// (db::isJobStop); then the data file is as it was and no scratch copy is left. damage receives what
// the data file's own check found, when it refused the file. checked (when given) receives the
// identity of the copy whose every page was checked, which now bears the data file's name: opening
// it again needs no second check of the same bytes.
void compactDataFile(db::JobControl& control, const QString& dataFile, const QString& password,
                     const CompactHook& afterCopy = CompactHook(), QString* damage = nullptr,
                     db::FileId* checked = nullptr);

// Removes the full-size scratch copies that a compaction killed half-way left beside dataFile.
// Start-up runs it before the data file is opened; answers how many files went.
int removeCompactionLeftovers(const QString& dataFile);

} // namespace modMain
