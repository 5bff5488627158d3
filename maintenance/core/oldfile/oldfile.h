// Reading the data files of the older versions. Each older format is opened by its own reader
// behind one interface; the importers see tables of rows whose fields come by name as typed
// values, the way they read their second connection. Nothing here ever writes to the file.
//
// Values, as QVariant:
//  - NULL: an invalid QVariant, never an empty text (an empty text is an empty, non-null QString);
//  - texts (Text, Memo, GUID, Numeric): QString;
//  - whole numbers (Byte, Integer, Long, Yes/No as 1/0): qlonglong;
//  - Single, Double and Currency: double;
//  - Date/Time: QDateTime without a time zone (carried as UTC so that no wall-clock time falls
//    into a daylight-saving gap);
//  - Binary and OLE (pictures): QByteArray, whole.
#pragma once

#include "app/core/apperror.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace oldfile {

// The older formats, each with its own database password (settings in app/db/datafilekeys.h).
enum class OldFormat {
    V5,  // 5.2 and 5.5: the current format's password
    V4,  // 4.x, 5.0 and 5.1
    V35, // 3.5: a Jet 3 file with GBK texts, or a Jet 4 file
};

// The password a format's files are protected with (the setting, or its default).
QString formatPassword(OldFormat format);

// Failures of the older-file layer. The description is the message for the user and the log; it
// never holds a password.
class OldFileError : public AppError {
public:
    enum Number : int {
        NotFound = 3024,      // no ordinary file at the path
        NotReadable = 3051,   // the file cannot be opened for reading
        NotADatabase = 3343,  // not a Jet file of a known version, or damaged beyond reading
        WrongPassword = 3031, // the stored password differs from the format's
        NoTable = 3078,       // no such table
        NoField = 3265,       // no such column
        Damaged = 3049,       // a damaged table or value found while reading
    };
    OldFileError(int number, QString description) : AppError(number, std::move(description), Voice::Own) {}
};

struct OldColumn {
    QString name;
};

// A forward-only walk over one table's rows in the order the file keeps them.
class OldTable {
public:
    virtual ~OldTable() = default;
    virtual const QString& name() const = 0;
    virtual const QList<OldColumn>& columns() const = 0;
    // Column by name without regard to case, as the older code looked fields up; -1 if none.
    virtual int fieldIndex(const QString& name) const = 0;
    // Moves to the next row; false at the end. A damaged value throws OldFileError.
    virtual bool next() = 0;
    // Fields of the current row; an unknown name throws OldFileError (NoField).
    virtual QVariant field(int col) const = 0;
    QVariant field(const QString& name) const;
    bool isNull(const QString& name) const { return !field(name).isValid(); }
    // The row count the table definition states, and the rows handed out so far. After the
    // last row they differ only when rows were skipped or the count is stale; rowCountMismatch()
    // then says so (and the reader has logged it).
    virtual qint64 statedRowCount() const = 0;
    virtual qint64 rowsRead() const = 0;
    virtual bool atEnd() const = 0;
    bool rowCountMismatch() const { return atEnd() && rowsRead() != statedRowCount(); }
};

class OldFile {
public:
    virtual ~OldFile() = default;
    // The user tables, in the catalogue's order.
    virtual QStringList tables() const = 0;
    // Opens a walk over a table (name without regard to case); throws OldFileError (NoTable).
    virtual std::unique_ptr<OldTable> table(const QString& name) = 0;
};

// Opens an older data file read-only and checks its database password against the format's
// setting. Throws OldFileError with a message for the user on every failure. One opened file
// belongs to one thread.
std::unique_ptr<OldFile> openOldFile(const QString& path, OldFormat format);

} // namespace oldfile
