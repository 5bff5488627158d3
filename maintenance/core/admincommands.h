// The built-in administrator's maintenance commands, apart from their window: clearing all
// orders, copying the old prices of one fixed quotation set into another, and exporting every
// stamp picture to a folder tree. (Clearing all user data is the data reset, modCommonDB::initData.)
//
// Each change runs in one transaction on the connection it is given: it is complete when the
// call returns and absent when it throws.
#pragma once

#include "app/db/connection.h"
#include "app/db/longjob.h"

#include <QString>
#include <QStringList>

namespace maintenance {

// Deletes every order; their lines go with them. Holdings (the stamps' counts) stay as they are.
// Answers the number of orders deleted.
int clearAllOrders(db::Connection& conn);

// The two clears as long jobs: on a connection of the job's own to dataFile (never the shared
// one), the steps named in control and stoppable until their commit; a stop rolls everything back
// and throws (db::isJobStop). clearAllOrders answers as above.
int clearAllOrders(db::JobControl& control, const QString& dataFile, const QString& password);
void resetAllData(db::JobControl& control, const QString& dataFile, const QString& password);

// The fixed sets and bound of the old-price copy: the prices of set 3 go to set 4 for the stamps
// with ids up to 1701.
inline constexpr qint64 kOldPriceSourceSet = 3;
inline constexpr qint64 kOldPriceTargetSet = 4;
inline constexpr qint64 kOldPriceLastStamp = 1701;

// Copies the prices as above into the rows set 4 already has (no row is added); answers the
// number of rows changed.
int copyOldPrices(db::Connection& conn);

// A name that can stand as one file or folder name: separators, characters file systems refuse
// and control characters become "_", double quotes are dropped, and "." or ".." become
// underscores, so the name can never lead out of the folder it is put in. Empty stays empty.
// Long names are cut to a length every file system takes.
QString safeFileName(const QString& name);

struct PictureExport {
    int written = 0;
    // One line per picture that could not be written (the path and why) or read (the stamp and
    // why; each such failure is logged too).
    QStringList failures;
};

// Writes every stamp picture with a three-letter extension to
// "<programFolder>/pic/新中国/<class name>/<stamp code>.<ext>", each name made safe; a stamp of a
// class without a row goes straight into "新中国". Folders are created as needed; a file of the
// same name is replaced whole. Two stamps that would get the same file name get distinct ones
// ("T46.jpg", "T46(2).jpg"), in the order of their ids, so a second export writes the same names.
// A picture that cannot be read (a damaged page) or written is listed and the export goes on.
PictureExport exportPictures(db::Connection& conn, const QString& programFolder);

// The export's root folder under the program folder.
QString pictureExportFolder(const QString& programFolder);

} // namespace maintenance
