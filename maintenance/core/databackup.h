// Backup of the data file, apart from its window: the default backup name, and the copy itself.
//
// The copy is written by the engine, keyed with the current format's password, under a scratch
// name beside the target; it is read back with that password and checked before it is renamed
// to the backup's name. A backup that fails therefore never leaves a broken file under that
// name, and an older backup of the same name stays as it was.
#pragma once

#include "app/core/apperror.h"
#include "app/db/connection.h"
#include "app/db/longjob.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

namespace maintenance {

// "<data folder>/QuorvelBak(yyyy-mm-dd).zid" for the day.
QString defaultBackupFileName(const QString& dataFolder, const QDate& day = QDate::currentDate());

// The picker's filter of backup and restore: "Quorvel Database (*.zid)".
QString backupFileFilter();

// True when the two paths name the same file: the same path after cleaning, a link to it, or
// another name of the same file on the disk.
bool isSameFile(const QString& a, const QString& b);

// Called with the scratch copy's path before it is checked; a throw counts as a failure of the
// backup (tests make a run fail there).
using BackupHook = std::function<void(const QString& scratchPath)>;

// The data file failed the check a backup runs on it before copying it (the login's check): its
// description is for the log, damage() is what the check found, one finding a line.
class DamagedDataFileError : public AppError {
public:
    explicit DamagedDataFileError(const QStringList& problems);
    const QString& damage() const { return m_damage; }

private:
    QString m_damage;
};

// Writes a checked copy of the open data file (conn, open on dataFile) to target, replacing a
// file of that name. Refuses (AppError 75) a target that is the data file itself or a folder, and
// (DamagedDataFileError) a data file that fails the login's check, before anything is written.
// Throws on any failure; then no file of the target's name has changed and no scratch file is
// left. The connection stays open throughout.
void backupDataFile(db::Connection& conn, const QString& dataFile, const QString& target, const QString& password,
                    const BackupHook& beforeCheck = BackupHook());
// The same as a long job: on connections of the job's own to dataFile (never the shared one), the
// steps named in control and stoppable until the finished copy takes the backup's name. A stop
// throws (db::isJobStop) with no file of the target's name changed and no scratch file left.
void backupDataFile(db::JobControl& control, const QString& dataFile, const QString& target, const QString& password,
                    const BackupHook& beforeCheck = BackupHook());
// The explanation of a failed backup for the error window: a full disk is the target folder's
// (the copy is written there), not the data file's; else nothing beyond the error itself.
QString backupFailureExplanation(const std::exception& e, const QString& target);

} // namespace maintenance
