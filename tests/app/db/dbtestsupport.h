// Fixtures of the database tests: temporary data files with a small schema built in code, and a
// log folder of the test's own.
#pragma once

#include "app/db/connection.h"
#include "tests/testsupport.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder; file(name) is a path inside it.
class TempFolder {
public:
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The test key of the fixture files.
inline const QString kTestKey = QStringLiteral("fixture-key-7");

// A stamp table with a class parent, enough for texts, numbers, NULLs, blobs and foreign keys.
void createFixtureSchema(db::Connection& conn);
// Creates a keyed file with the fixture schema and a few rows, closed again.
void makeFixtureFile(const QString& path, const QString& key = kTestKey);
// The first bytes of a file.
QByteArray fileHead(const QString& path, int size = 16);
// Writes a plain SQLite file (no key) with one table, through the engine directly.
void makePlainSqliteFile(const QString& path);
