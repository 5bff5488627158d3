// The one way the program writes a file of its own (an exported PDF or picture, a restored copy
// of the data file): the bytes go to a scratch file beside the target, every write and the close
// are checked, the scratch file is flushed to the disk, and only a whole file takes the target's
// name, in one rename. Whatever fails (a full disk above all), the earlier file under the name is
// left as it was, the scratch file goes, and failureText() says in Chinese what happened.
//
// It is a QIODevice, so that a writer that writes only to a device (the PDF writer) goes through
// it too: such writers do not report their failed writes, the device does.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class SafeFile : public QIODevice {
public:
    // What a file already bearing the target's name gets: replaced, or the write refused (EEXIST).
    enum class Existing { Replace, Refuse };

    // mode: the new file's permission bits exactly, whatever the umask says; -1 gives those of the
    // file replaced, or a new file's usual ones. scratch: the scratch file's name, which no file
    // may bear; empty gives "<target>.part", or a fresh "<target>.XXXXXX.part" when that is taken.
    explicit SafeFile(const QString& target, Existing existing = Existing::Replace, int mode = -1,
                      const QString& scratch = QString());
    // A file never committed is cancelled: the scratch file goes, the target stays.
    ~SafeFile() override;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the scratch file; only writing is offered.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Flushes the scratch file to the disk and gives it the target's name, the folder flushed
    // too; false after any failed write, or when this fails (the target then is as it was).
    bool commit();
    // Removes the scratch file; the target stays as it was.
    void cancel();

    QString target() const { return m_target; }
    QString scratchName() const { return m_scratch; }
    // The system's number of the first failure; 0 while there was none.
    int failure() const { return m_failure; }
    // What happened, in Chinese, with what to do; empty while there was no failure.
    QString failureText() const;

    // Writes bytes as the whole new content of target. failure (when given) receives failureText().
    static bool writeWhole(const QString& target, const QByteArray& bytes, QString* failure = nullptr,
                           Existing existing = Existing::Replace, int mode = -1);

    // Gives the file at from the second name to (a hard link). False, with errno set, where the
    // file system has none, and while tests simulate such a file system.
    static bool linkName(const QString& from, const QString& to);
    // Tests: the file systems have neither hard links nor a rename that refuses to replace.
    static void simulateNoLinksForTests(bool on);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int err);
    bool placeNoReplace();

    QString m_target;
    QString m_scratch;
    Existing m_existing;
    int m_mode;
    int m_fd = -1;
    int m_failure = 0;
    bool m_committed = false;
};

// Flushes the folder that holds path, so that a name just given there outlives a power cut; for
// files the program cannot write through SafeFile (a data file the engine writes and flushes).
void flushFolderOf(const QString& path);

// The Chinese text of a failure to write path with the system's number err: a full disk (the
// text begins with modCommon::kDiskFullText), a read-only place, a name taken, anything else.
// Every one says that the earlier file is as it was.
QString writeFailureText(int err, const QString& path);
