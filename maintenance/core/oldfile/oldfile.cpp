/*
 * Maps each older format to the password and Jet format name its reader opens it with, and opens
 * an older data file through openJetFile. When the chosen format's password is refused,
 * openOldFile tries the other formats in turn. If one of them opens the file, that tells which
 * version wrote it, and the WrongPassword error is thrown again naming that version's list items.
 * If none opens it, the user is asked to check the version.
 */
#include "maintenance/core/oldfile/oldfile.h"

#include "maintenance/core/oldfile/jetfile.h"

#include "app/db/datafilekeys.h"

namespace oldfile {

QString formatPassword(OldFormat format) {
    switch (format) {
    case OldFormat::V5:
        return db::currentFormatPassword();
    case OldFormat::V4:
        return db::legacy4xPassword();
    case OldFormat::V35:
        return db::legacy35Password();
    }
    // Reached only for a value outside the three enumerators; it gives an empty password.
    return QString();
}

QVariant OldTable::field(const QString& name) const {
    const int col = fieldIndex(name);
    // Reports the table's name and the missing field's name; otherwise the value is read by column
    // index.
    if (col < 0)
        throw OldFileError(OldFileError::NoField, QStringLiteral("表 %1 中没有字段 %2。").arg(this->name(), name));
    return field(col);
}

namespace {

JetOpenSettings settingsOf(OldFormat format) {
    JetOpenSettings s;
    s.password = formatPassword(format);
    switch (format) {
    case OldFormat::V5:
        s.formatName = QStringLiteral("5.x");
        break;
    case OldFormat::V4:
        s.formatName = QStringLiteral("4.x");
        break;
    case OldFormat::V35:
        s.formatName = QStringLiteral("3.5");
        break;
    }
    return s;
}

// The versions of the import's list that write a format, as the user chooses them.
QString versionsOf(OldFormat format) {
    switch (format) {
    case OldFormat::V5:
        return QStringLiteral("5.5 或 5.2");
    case OldFormat::V4:
        return QStringLiteral("5.1、5.0 或 4.x");
    case OldFormat::V35:
        return QStringLiteral("3.5");
    }
    return QString();
}

} // namespace

std::unique_ptr<OldFile> openOldFile(const QString& path, OldFormat format) {
    try {
        return openJetFile(path, settingsOf(format));
    } catch (const OldFileError& e) {
        // Only a refused password leads to the retry; every other failure reaches the caller
        // unchanged.
        if (e.number() != OldFileError::WrongPassword) throw;
        // A file of another version was chosen: the password of the version it was written by
        // opens it, which tells the user which version to choose instead.
        for (const OldFormat other : {OldFormat::V5, OldFormat::V4, OldFormat::V35}) {
            if (other == format) continue;
            try {
                // The file opened here is dropped at once: only whether the open succeeds matters,
                // and any OldFileError moves on to the next format.
                openJetFile(path, settingsOf(other));
            } catch (const OldFileError&) {
                continue;
            }
            // Example: a 4.x file opened as V5 is refused, V5 is skipped here, and V4 opens it, so
            // the message appends "5.1、5.0 或 4.x" to the original description.
            throw OldFileError(OldFileError::WrongPassword,
                               e.description() +
                                   QStringLiteral("这个文件是 %1 版的数据文件，请在版本列表中选择 %1 后再导入。")
                                       .arg(versionsOf(other)));
        }
        throw OldFileError(OldFileError::WrongPassword,
                           e.description() +
                               QStringLiteral("请确认该文件的版本，在版本列表中选择它实际的版本后再导入。"));
    }
}

} // namespace oldfile
