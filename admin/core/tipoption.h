// The program's one general option: whether the tip window opens at start, kept as the key
// AutoStart of section Tips in the settings file.
#pragma once

#include <QString>

namespace TipOption {

// The stored text counts as on when it reads "true" in any letter case (blanks around it
// ignored, as the splash window reads it); anything else, a missing key included, is off.
bool isOn(const QString& stored);
// The option as the settings file holds it.
bool load(const QString& configFile);
// Writes "True" or "False" only when the stored text differs from it (letter case included);
// answers whether the file was written.
bool save(const QString& configFile, bool on);

} // namespace TipOption
