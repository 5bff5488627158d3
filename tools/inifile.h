// Reading and writing single values of INI files by the rules of the Windows profile-file
// functions, so hand-edited settings files read the way their authors expect.
//
// Files are UTF-8 (a leading byte-order mark is accepted and kept), with CR LF or LF line ends.
// A rewrite changes only the one line it must and keeps every other byte of the file.
#pragma once

#include <QByteArray>
#include <QString>

namespace IniFile {

// Longest value a read hands back, in bytes.
constexpr int MaxValueBytes = 999;

// The value of the key in the first section of that name (names match without regard to case),
// trimmed of surrounding blanks and of one pair of enclosing quotes, cut to MaxValueBytes on a
// character boundary. Empty when the file, section or key is missing or unreadable.
QString readValue(const QString& fileName, const QString& section, const QString& key);

// Sets the key's value, creating file, section and key as needed; the new file replaces the old
// one only once it is completely written. False when nothing could be written.
bool writeValue(const QString& fileName, const QString& section, const QString& key, const QString& value);

// The same two operations on the file's bytes.
QString findValue(const QByteArray& content, const QString& section, const QString& key);
// False when the names or the value cannot be stored in a line of an INI file.
bool setValue(QByteArray& content, const QString& section, const QString& key, const QString& value);

} // namespace IniFile
