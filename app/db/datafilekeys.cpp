#include "app/db/datafilekeys.h"

#include <QtGlobal>

namespace db {

namespace {

// A variable that is set but blank counts as unset: an empty key would make the engine create
// and write an unencrypted data file.
QString setting(const char* variable, const char* fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.trimmed().isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

QString currentFormatPassword() {
    return setting("QUORVEL_DB_KEY", "Vantrix5147");
}
QString legacy4xPassword() {
    return setting("QUORVEL_DB_KEY_4X", "Pellond3826");
}
QString legacy35Password() {
    return setting("QUORVEL_DB_KEY_35", "Brenquist7Halloway42");
}

} // namespace db
