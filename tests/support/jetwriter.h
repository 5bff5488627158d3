// Test support only: writes small Jet 3 and Jet 4 files from a description (tables, typed
// columns, rows, database password), as fixtures for the older-file reader and the importers.
// The files carry what libmdb needs to read them (header, catalogue, table definitions, usage
// maps, data and long-value pages) and nothing else: no indexes, no properties.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace jetfixture {

enum class JetVersion { Jet3, Jet4 };

// Jet's own type codes.
enum class ColumnType : quint8 {
    Bool = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    DateTime = 8,
    Binary = 9,
    Text = 10,
    Ole = 11,
    Memo = 12
};

struct Column {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 50;        // Text: characters; Binary: bytes
    bool compressed = true; // Jet 4 Text and Memo: use the compressed form where it is shorter
};

// Row values as QVariant: invalid = NULL, QString for Text/Memo, numbers, QDateTime, bool,
// QByteArray for Binary/OLE.
struct Table {
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;
};

struct Database {
    JetVersion version = JetVersion::Jet4;
    QString password;        // empty = none; at most 20 characters
    quint16 codePage = 936;  // Jet 3: the text code page (936 GBK, 1252 western)
    int headerCodePage = -1; // Jet 3: the code page the header names, when it differs
    double creationDate = 45123.5;
    QList<Table> tables;
};

class WriterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray build(const Database& db);
// Writes the file; throws WriterError when it cannot.
void writeFile(const QString& path, const Database& db);

// The RC4 keystream the header is masked with (key C7 DA 39 6B), for the reader's tests.
QByteArray headerKeystream(int length);

} // namespace jetfixture
