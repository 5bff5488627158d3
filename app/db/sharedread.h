// Reading a file the engine of this process may hold open and locked: the data file above all.
// The system lets go of every lock a process holds on a file as soon as any descriptor of that file
// is closed, whichever descriptor it was; the engine would not notice and go on as if it still held
// them, and another copy of the program could then write where a lock of this one keeps it out (a
// copy or a swap under way). A file read here is opened by the engine's own file layer, which knows
// every lock of the process on every file it opened: while one of them is held, the close of this
// descriptor waits until the lock is let go (the engine keeps the descriptor till then), so no lock
// is lost. Every read of such a file by its name goes through here, never through a descriptor of
// its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct sqlite3_file;

namespace db {

struct FileId;

class SharedRead {
public:
    // Opens path for reading; isOpen() tells whether it could be opened, error() the system's errno.
    explicit SharedRead(const QString& path);
    ~SharedRead();
    SharedRead(const SharedRead&) = delete;
    SharedRead& operator=(const SharedRead&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    int error() const { return m_errno; }
    // The file's size in bytes, -1 when it cannot be told.
    qint64 size() const;
    // Up to amount bytes at offset: fewer at the file's end, an empty array past it or on failure
    // (failed() then tells).
    QByteArray read(qint64 offset, qint64 amount);
    // Reads into buffer; the number of bytes read (fewer at the file's end), -1 on failure.
    qint64 read(qint64 offset, char* buffer, qint64 amount);
    bool failed() const { return m_failed; }
    // True while the name the file was opened by still leads to the file open here.
    bool stillNamed() const;

private:
    QByteArray m_name; // the engine's layer keeps a pointer to it while the file is open
    sqlite3_file* m_file = nullptr;
    int m_errno = 0;
    bool m_failed = false;
};

// True when the two files hold the same bytes, read through SharedRead.
bool sameBytes(const QString& a, const QString& b);

} // namespace db
