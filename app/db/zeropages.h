// Pages of zeros in a keyed data file. The cipher takes a page that is all zeros for an empty
// page without checking it, so the engine's own checks pass it (the last overflow page of a
// picture, zeroed, reads as zeros and the check answers ok), while every page the cipher writes,
// free ones included, is encrypted and never all zeros. Reading the raw file finds them.
#pragma once

#include <QString>
#include <QStringList>

namespace db {

// One line per page of zeros in the file at path ("第 5 页的内容全为零"), read in pages of
// pageSize; empty when there is none, when the file is a database without a key (its pages may
// be zeros) or when it cannot be read (the engine's own check says why). The page the engine
// never writes (the one holding the lock byte at 1 GiB) is passed over. Reads the file only.
QStringList zeroPages(const QString& path, int pageSize);

} // namespace db
