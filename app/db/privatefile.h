// Files that hold the data file's content (the data file itself, its backups, compacted copies
// and restored files) are readable by their owner only: the data file carries every user's
// records and password hashes under a key that may well be the shipped default.
//
// A copy is created with its final mode from the first byte on. Creating it with the default
// mode and tightening it later would let another account open it in between and keep reading.
#pragma once

#include <QString>

namespace db {

struct FileId;

// Owner read and write only.
constexpr unsigned kPrivateFileMode = 0600;

// The permission bits of an existing file, so that a copy keeps what the user chose for the
// data file; kPrivateFileMode when the file is missing.
unsigned fileModeOf(const QString& path);

// Creates path as a new empty file with the given permission bits, whatever the umask says.
// Throws AppError 75 when the file exists already or cannot be made.
void createPrivateFile(const QString& path, unsigned mode = kPrivateFileMode);

// Copies from into the new file to, with from's permission bits or, when mode is given, with
// those (a restored backup takes the data file's mode). The name to is only ever a whole copy:
// the bytes go to the scratch file "<to>.part" (a fresh "<to>.XXXXXX.part" when that name cannot
// be had), which is flushed to the disk and then renamed to to. A copy cut short by a kill leaves
// only the scratch file, which the next copy to the same name or the start-up clean-up removes.
// Throws AppError 75 when to exists or on any failure; the scratch file is then gone. The copy is
// written by SafeFile, so a file system without hard links nor a rename that refuses to replace
// gets it too. With expected, only that very file is copied: when the name leads to another, the
// data layer's "replaced" failure (8, modCommon::isDataFileReplaced) is thrown and nothing made.
void copyPrivately(const QString& from, const QString& to, int mode = -1, const FileId* expected = nullptr);

} // namespace db
