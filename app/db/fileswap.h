// Replacing a file safely: the new content is written under a scratch name in the same folder,
// checked, and renamed over the old file in one step. Until the rename the old file is never
// touched, so any failure leaves it as it was. Compaction, backup and restore use it.
#pragma once

#include "app/db/connection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class JobControl;

// A file's identity on the disk: another file put under the same name has another one.
struct FileId {
    quint64 device = 0;
    quint64 inode = 0;
    bool valid = false;
    bool operator==(const FileId& o) const { return valid && o.valid && device == o.device && inode == o.inode; }
    bool operator!=(const FileId& o) const { return !(*this == o); }
};
// The identity of the file the name leads to now; not valid when there is none.
FileId fileIdOf(const QString& path);
// The identity of an open file.
FileId fileIdOf(int fd);
// The file conn has open, when it is the one the name path leads to now; not valid otherwise.
FileId openFileOf(Connection& conn, const QString& path);

// How long taking a WriteLock waits for another program's write to end, as long as the program's
// own connection waits for one.
inline constexpr int kWriteLockWaitMs = 5000;

// While one lives, no other connection (another copy of the program above all) can write the data
// file at path: a connection of its own holds the file's write lock, in a transaction that writes
// nothing. A file copied aside or replaced under it can therefore lose no write made meanwhile,
// and no journal of a write half-done is left to be played into the file that takes its place.
// Readers go on reading. A write in progress is waited for up to waitMs; then the constructor
// throws the engine's 5 "database is locked" (modCommon::isDataFileBusy), and nothing was done.
//
// The lock is on the file the name names once the wait is over: another copy of the program that
// compacted or restored the file meanwhile put a new file under the name, and a lock on the old,
// unlinked one would keep nobody from writing the new one. Such a lock is let go and taken again
// on the file that now bears the name, within the same wait.
//
// A job (control given) that is asked to stop while the lock waits ends the wait within a few
// milliseconds: the constructor then throws JobCancelled, and nothing was done. Each try of the wait
// is a sign of life of the job.
class WriteLock {
public:
    WriteLock(const QString& path, const QString& password, int waitMs = kWriteLockWaitMs,
              JobControl* control = nullptr);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // The file locked, as it was named when the lock was taken.
    const FileId& lockedFile() const { return m_file; }
    // Throws the data layer's "replaced" failure (8, modCommon::isDataFileReplaced) unless the
    // name still names the locked file: only that file may be copied or replaced under the lock.
    void requireNamed() const;
    // Throws as requireNamed unless conn has the locked file open (the very file, not merely one
    // under the same name).
    void requireSameFile(Connection& conn) const;

    // Called each time a lock waits a step for another connection; tests let another copy of the
    // program act there. Empty in the program.
    static void setWaitHook(std::function<void()> hook);

private:
    Connection m_conn;
    QString m_path;
    FileId m_file;
};

// While one lives, this copy of the program has a job whose scratch copies lie beside dataFile (or
// beside a backup of it): another copy of the program, starting or working on the same data file
// meanwhile, takes none of them for a killed run's leftovers. Every claim this copy holds on one
// data file shares one read lock on "<dataFile>.jobs" (a lock of the process, so a kill lets it
// go); the last claim to end removes that file unless another copy holds it too, and a start
// after a kill removes it with the leftovers. A claim waits while another copy clears leftovers,
// up to kJobClaimWaitMs, and then goes on without the lock; so it does where the folder takes no
// new file (the job's own copies cannot be made there either). Any thread may make or end one.
class JobClaim {
public:
    explicit JobClaim(const QString& dataFile);
    ~JobClaim();
    JobClaim(const JobClaim&) = delete;
    JobClaim& operator=(const JobClaim&) = delete;

private:
    QString m_lockPath; // empty: held without the lock
};

// How long a JobClaim waits for another copy's clearing of leftovers.
inline constexpr int kJobClaimWaitMs = 10000;

// Runs clear and answers true when no other copy of the program holds a JobClaim on dataFile;
// none can take one until clear has run. Answers false, and runs nothing, when one does.
bool whileNoOtherCopyWorks(const QString& dataFile, const std::function<void()>& clear);

// A free scratch name beside target ending in suffix ("<target><suffix>" when it can be had). A
// scratch file of that name left by a run that was killed is removed, unless another copy of the
// program has a job under way (a JobClaim) on a data file this copy holds a claim on: the file may
// then be that job's, and a fresh name is taken instead, as it is when the file cannot be removed,
// so it never blocks the next run. Only the name is reserved: the engine refuses to export into an
// existing file. Throws AppError 75 when no name can be had.
QString scratchNameBeside(const QString& target, const QString& suffix);

// Renames from over to in one step (rename(2)): a reader sees the old file or the new one, never
// a mixture or no file at all. Throws AppError 75 on failure; then both files are as they were.
void replaceFile(const QString& from, const QString& to);

// A name beside target ending in suffix that no file bears: "<target><suffix>" when free, else a
// fresh "<target>.XXXXXX<suffix>". Unlike scratchNameBeside it removes nothing, for copies that
// may be the only copy of something and so are never deleted or overwritten by the program.
// Throws AppError 75 when no name can be had.
QString freshNameBeside(const QString& target, const QString& suffix);

// The files beside target named by scratchNameBeside or freshNameBeside with suffix (journals
// aside), in name order.
QStringList filesBeside(const QString& target, const QString& suffix);

// Removes the scratch files (name ending in suffix) that a killed run left beside target, with
// their journals; answers how many files went. Run at start; nothing goes while another copy of the
// program has a job on target (a JobClaim), whose copies they may be.
int removeScratchLeftovers(const QString& target, const QString& suffix);

// Removes a data file and its rollback journal, where they exist.
void removeWithJournal(const QString& path);

} // namespace db
