// Making a new data file from the schema scripts: the tables, views and shipped rows, keyed with
// the current format's password, and the passwords of the two built-in users.
#pragma once

#include "app/core/domainfacts.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace db {

struct SchemaScript {
    QString name; // file name; scripts run in the lexical order of their names
    QString text;
};

// The login user every new data file offers, with its initial password, and the built-in
// administrator.
using domain::kDefaultUserId;
inline const QString kDefaultUserPassword = QStringLiteral("539");
using domain::kAdminUserId;

// Builds the file at outPath: all scripts in one transaction, then the hashed passwords of the
// two users (when the scripts made tUser), then the integrity and foreign-key checks. The file
// is built under a temporary name beside outPath and renamed into place only when complete;
// an existing outPath is never touched. Throws AppError; answers warnings (a built-in user the
// scripts did not ship).
QStringList buildDataFile(const QString& outPath, QList<SchemaScript> scripts, const QString& adminPassword);

} // namespace db
