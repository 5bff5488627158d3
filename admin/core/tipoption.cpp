/*
 * Thin wrappers for the tip window's start option: isOn reads stored text itself, while load and
 * save hand over to SettingsFile.
 */
#include "admin/core/tipoption.h"

#include "app/core/settingsfile.h"

namespace TipOption {

bool isOn(const QString& stored) {
    return stored.trimmed().toLower() == QLatin1String("true");
}

bool load(const QString& configFile) {
    return SettingsFile::tipsAutoStart(configFile);
}

bool save(const QString& configFile, bool on) {
    return SettingsFile::setTipsAutoStart(configFile, on);
}

} // namespace TipOption
