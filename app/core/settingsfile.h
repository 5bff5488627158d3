// The keys of the settings file the program reads and writes outside the two settings objects:
// section Tips (whether the tip window opens at start, the next tip) and the sizes the picker
// windows keep in section Settings. One reader and one writer each, so the splash, the tip window
// and the options read a key alike, and every write goes through one settings save (one message
// should the file refuse it, never one box a key).
#pragma once

#include <QString>

namespace SettingsFile {

// Whether the tip window opens at start: the stored text reads "true" in any letter case, blanks
// around it ignored; anything else, a missing key included, is off.
bool tipsAutoStart(const QString& file);
// Writes "True" or "False" only when the stored text differs from it; answers whether it wrote.
bool setTipsAutoStart(const QString& file, bool on);

// The number of the tip to show next, as stored ("" when none is).
QString currentTip(const QString& file);
void setCurrentTip(const QString& file, const QString& number);

// A window's kept size in twips, its two keys of section Settings written as the number table
// keeps them (SettingsText::writtenNumber), and only when either differs from what is stored.
void writeWindowSize(const QString& file, const QString& widthKey, const QString& heightKey, qint64 widthTwips,
                     qint64 heightTwips);

// What the user is told when the settings file's name holds no regular file (a folder, a pipe, a
// device): it is read as missing, and nothing the program keeps there can be saved; "" when the
// name holds a regular file or nothing at all.
QString notAFileText(const QString& file);

} // namespace SettingsFile
