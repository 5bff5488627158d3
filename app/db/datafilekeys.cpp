#include "app/db/datafilekeys.h"

#include <QtGlobal>

namespace db {

namespace {

QString setting(const char* variable, const char* fallback) {
    return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable)
                                               : QString::fromLatin1(fallback);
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
