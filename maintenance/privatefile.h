// Copies of the data file (backups, the safety copy a restore keeps while it works) hold every
// row the data file holds, so only their owner may read them.
#pragma once

#include <QString>

namespace maintenance {

// Gives the file read and write for its owner only (mode 0600). Throws AppError 75 when the mode
// cannot be set.
void makeOwnerOnly(const QString& path);

// Copies from into to (which must not exist yet), owner-only, flushed to the disk before it
// returns, so a copy that is renamed into place afterwards is complete. Throws AppError 75 with
// the path on failure and leaves no partial file behind.
void copyOwnerOnly(const QString& from, const QString& to);

} // namespace maintenance
