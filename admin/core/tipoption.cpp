#include "admin/core/tipoption.h"

#include "app/core/toolslib.h"

namespace TipOption {

namespace {
const QString kSection = QStringLiteral("Tips");
const QString kKey = QStringLiteral("AutoStart");
} // namespace

bool isOn(const QString& stored) {
    return stored.trimmed().toLower() == QLatin1String("true");
}

bool load(const QString& configFile) {
    return isOn(iniGet(configFile, kSection, kKey));
}

bool save(const QString& configFile, bool on) {
    const QString value = on ? QStringLiteral("True") : QStringLiteral("False");
    if (iniGet(configFile, kSection, kKey) == value) return false;
    iniSet(configFile, kSection, kKey, value);
    return true;
}

} // namespace TipOption
