// Saving and deleting one stamp, free of widgets: the input check in its fixed order, the save of
// the stamp row with its price row in the current quotation set and its theme links, the picture
// as bytes with its stored extension, the picture export and the delete with its refusals.
//
// The editable stamp pane gathers what it shows into a StampInput and hands it here; messages and
// questions go through the message service, so tests answer them without a window.
//
// One save is one transaction: the stamp row, its price row and its theme-link inserts and
// deletes are committed together or not at all. A failure rolls everything back and throws for
// the caller's error tail, which keeps the user's input in place.
#pragma once

#include "app/browse/browsehost.h"
#include "app/core/columnsettings.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace stampEdit {

// The item action modes a save acts on; any other mode writes nothing.
inline constexpr qint16 kModeNew = qint16(ActionMode::New); // also a copy
inline constexpr qint16 kModeModify = qint16(ActionMode::Modify);

// The box a failed check puts the focus into.
enum class Focus { None, Class, StampCode, StampName, PriceOri, PriceMarketNew, PriceMarketCancel };

// What the stamp row stores; the texts as the boxes show them (the save trims code and name).
struct StampFields {
    QString classCode;
    QString stampCode;
    QString stampName;
    QString publishDate; // stored form
    QString unitCode;
    QString typeCode;
    QString valueMoneyCode;
    QString remark;
    QString memo;
    qint16 hasScattered = 0;
};

// The picture as the pane holds it.
struct PictureState {
    bool present = false; // the pane shows a picture
    bool changed = false; // imported or removed since the load
    QByteArray bytes;     // the picture file's bytes
    QString ext;          // stored extension, three letters
};

struct StampInput {
    qint16 actionMode = kModeNew;
    QString stampId; // modify: the stamp to change
    QString className; // as the class box shows it
    StampFields fields;
    QString stampCodeLoaded; // the code box's tag
    // The number boxes' texts as typed.
    QString priceOriText;
    QString priceMarketNewText;
    QString priceMarketCancelText;
    bool fieldsChanged = false; // a field of the stamp row differs from its loaded value
    bool pricesChanged = false; // a market price differs from its loaded value
    PictureState picture;
    // Theme tick arrays (tick, code, name), now and as loaded.
    XArrayPtr themes;
    XArrayPtr themesLoaded;
};

// The first check that fails shows its warning (or, for a duplicate code, its question answered
// No) and names the box to focus; Focus::None when the input may be saved.
Focus checkInput(const StampInput& in);

// The links to add and remove: a new stamp links every ticked theme; a changed one only what
// differs from the ticks as loaded (a tick reads non-zero, whatever its sign).
struct ThemeChanges {
    QList<qint64> link;
    QList<qint64> unlink;
};
ThemeChanges themeChanges(const XArray& ticks, const XArray& ticksLoaded, bool newStamp);

struct SaveResult {
    bool saved = false;    // false: refused, or declined; nothing was written
    bool written = false;  // the stamp row or its prices were written (the lists must follow)
    QString stampId;       // the saved stamp; a new stamp's new id
    Focus focus = Focus::None;
};
// Checks and saves in one transaction on the shared connection. A new stamp is refused before
// the checks when no quotation set is current. Refusals and declined questions answer
// saved=false; failures throw after the rollback.
SaveResult saveStamp(const StampInput& in);

// --- Pictures ----------------------------------------------------------------------------------
// The extension a picture file is stored with: the suffix after the last dot in lower case,
// "jpeg" as "jpg"; "" when the name has no dot.
QString storedPictureExtension(const QString& fileName);
// A picture file read for storing. ok false: refused, with the warning already shown (a file
// that cannot be read, is no picture Qt can show, or whose extension the data file cannot hold).
struct PictureFile {
    bool ok = false;
    QByteArray bytes;
    QString ext;
};
PictureFile readPictureFile(const QString& path);

// The file name an exported picture gets: code, "-", name, ".", extension, with path separators,
// ".." and characters no file name may hold replaced, so the file stays in its folder.
QString exportFileName(const QString& stampCode, const QString& stampName, const QString& ext);
// Writes the picture into folder (made when missing), replacing a file of the same name through
// a temporary file. Only the built-in administrator exports. Shows the outcome: success with the
// path, "暂无图片可导出！" without a picture, or a warning naming the path that could not be
// written. Answers the path written, "" when nothing was.
QString exportPicture(const QString& folder, const QString& stampCode, const QString& stampName,
                      const PictureState& picture);

// --- Delete ------------------------------------------------------------------------------------
// Refuses a shipped stamp to everyone but the built-in administrator and a stamp named on any
// order line, asks Q_ITEM_DELETE_CONFIRM, then deletes the stamp (its price rows and theme links
// go with it). True when deleted; failures throw.
bool deleteStamp(const QString& stampId);

} // namespace stampEdit
