// What the benchmark programs share: finding and reading the schema scripts.
#pragma once

#include "app/db/databuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// The folder of the schema scripts: the one given, else beside the build or the source tree.
inline QString findSchemaDir(const QString& given) {
    QStringList candidates;
    if (!given.isEmpty()) candidates << given;
    candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../../app/db/schema")
               << QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../app/db/schema")
               << QStringLiteral("app/db/schema");
    for (const QString& dir : candidates)
        if (!QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files).isEmpty()) return QDir(dir).absolutePath();
    return QString();
}

inline QList<db::SchemaScript> readScripts(const QString& dir) {
    QList<db::SchemaScript> scripts;
    for (const QString& name : QDir(dir).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly)) scripts.append({name, QString::fromUtf8(f.readAll())});
    }
    return scripts;
}
