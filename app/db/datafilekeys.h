// Passwords of the data files: the current format and the two older formats the import reads.
// Each is a setting: the environment variable named below when it is set, else the built-in
// default. They live in the environment rather than in the settings file, which anyone can
// read. Never log or show them.
#pragma once

#include <QString>

namespace db {

// QUORVEL_DB_KEY
QString currentFormatPassword();
// QUORVEL_DB_KEY_4X
QString legacy4xPassword();
// QUORVEL_DB_KEY_35
QString legacy35Password();

} // namespace db
