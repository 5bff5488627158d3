// Why a file cannot be used as a data file, as far as the file itself tells: the messages for a
// chosen backup say damaged, of another kind, or a wrong password, each only when it is so.
#pragma once

#include <QString>

namespace db {

enum class FileVerdict {
    Sound,         // opens with the password and passes the integrity check
    Missing,       // no ordinary file at the path
    Damaged,       // the password opens its first page, but the file is cut short or pages are changed
    PlainDatabase, // a database without a key: not a data file of this program
    OlderDataFile, // an older version's data file (Jet); it is imported, not restored
    KeyOrKind,     // the first page does not open: another password, another kind of file, or a
                   // first page that is damaged itself; the file cannot tell these apart
};

// Reads the file only; never changes it. An empty password tries it as a file without a key.
FileVerdict diagnoseDataFile(const QString& path, const QString& password);

} // namespace db
