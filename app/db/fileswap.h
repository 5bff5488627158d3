// Replacing a file safely: the new content is written under a scratch name in the same folder,
// checked, and renamed over the old file in one step. Until the rename the old file is never
// touched, so any failure leaves it as it was. Compaction uses it; backup and restore will.
#pragma once

#include <QString>
#include <QStringList>

namespace db {

// A free scratch name beside target ending in suffix ("<target><suffix>" when it can be had). A
// scratch file left by a run that was killed is ours and goes; when it cannot be removed a fresh
// name is taken instead, so it never blocks the next run. Only the name is reserved: the engine
// refuses to export into an existing file. Throws AppError 75 when no name can be had.
QString scratchNameBeside(const QString& target, const QString& suffix);

// Renames from over to in one step (rename(2)): a reader sees the old file or the new one, never
// a mixture or no file at all. Throws AppError 75 on failure; then both files are as they were.
void replaceFile(const QString& from, const QString& to);

// A name beside target ending in suffix that no file bears: "<target><suffix>" when free, else a
// fresh "<target>.XXXXXX<suffix>". Unlike scratchNameBeside it removes nothing, for copies that
// may be the only copy of something and so are never deleted or overwritten by the program.
// Throws AppError 75 when no name can be had.
QString freshNameBeside(const QString& target, const QString& suffix);

// The files beside target named by scratchNameBeside or freshNameBeside with suffix (journals
// aside), in name order.
QStringList filesBeside(const QString& target, const QString& suffix);

// Removes the scratch files (name ending in suffix) that a killed run left beside target, with
// their journals; answers how many files went. Run at start, when no copy can be in progress.
int removeScratchLeftovers(const QString& target, const QString& suffix);

// Removes a data file and its rollback journal, where they exist.
void removeWithJournal(const QString& path);

} // namespace db
