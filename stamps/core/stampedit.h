// Saving and deleting one stamp, free of widgets: the input check in its fixed order, the save of
// the stamp row with its price row in the current quotation set and its theme links, the picture
// as bytes with its stored extension, the picture export and the delete with its refusals.
//
// The editable stamp pane gathers what it shows into a StampInput and hands it here. Nothing here
// shows a box or asks: each refusal comes back as its text, and a question as the text the pane
// asks before it saves again, so no box is ever up while a transaction is open.
//
// One save is one transaction: the stamp row, its price row and its theme-link inserts and
// deletes are committed together or not at all. A failure rolls everything back and throws for
// the caller's error tail, which keeps the user's input in place.
#pragma once

#include <optional>

#include "app/core/columnsettings.h"
#include "app/core/domainfacts.h"
#include "app/core/recordid.h"
#include "app/db/rowsnapshot.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace db {
class Connection;
}

namespace stampEdit {

// The item action modes a save acts on; any other mode writes nothing.
inline constexpr ActionMode kModeNew = ActionMode::New; // also a copy
inline constexpr ActionMode kModeModify = ActionMode::Modify;

// The box a failed check puts the focus into.
enum class Focus {
    None,
    Class,
    StampCode,
    StampName,
    PriceOri,
    PriceMarketNew,
    PriceMarketCancel,
    Unit,
    Type,
    ValueMoney
};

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
using PictureState = domain::PictureState;

struct StampInput {
    ActionMode actionMode = kModeNew;
    RecordId stampId = kNoRecord; // modify: the stamp to change
    QString className;            // as the class box shows it
    StampFields fields;
    QString stampCodeLoaded;             // the code box's tag
    bool duplicateCodeConfirmed = false; // the user answered Yes to Q_STAMP_CODE_EXIST
    // The number boxes' texts as typed.
    QString priceOriText;
    QString priceMarketNewText;
    QString priceMarketCancelText;
    // A price of a stamp being changed whose box the user left alone: stored as it was loaded,
    // without the checks of a typed price, so that a save never refuses (nor changes) a price the
    // user did not type, such as an older build's ∞ or a negative face value of an older file.
    std::optional<double> priceOriKept;
    std::optional<double> priceMarketNewKept;
    std::optional<double> priceMarketCancelKept;
    bool fieldsChanged = false; // a field of the stamp row differs from its loaded value
    // The long texts of a stamp being changed: one the user left alone is not written again, so
    // that a save never rewrites a text it did not change.
    bool nameChanged = true;
    bool remarkChanged = true;
    bool memoChanged = true;
    bool pricesChanged = false; // a market price differs from its loaded value
    PictureState picture;
    // Theme tick arrays (tick, code, name), now and as loaded.
    XArrayPtr themes;
    XArrayPtr themesLoaded;
    // The stamp as the dialog read it (readStored): a change is saved only over that.
    db::RowSnapshot loaded;
    // The quotation set whose prices the dialog read and shows: a change of them is written
    // there, even when another set has become current since. kNoRecord: the current set.
    RecordId priceSet = kNoRecord;
};

// The first check that fails: the box to focus with the warning to show, or, for a duplicate code
// not yet confirmed, the question Q_STAMP_CODE_EXIST (Yes/No). Focus::None when the input may be
// saved.
struct Check {
    Focus focus = Focus::None;
    QString warning;
    QString question;
};
Check checkInput(db::Connection& conn, const StampInput& in);

// The links to add and remove: a new stamp links every ticked theme; a changed one only what
// differs from the ticks as loaded (a tick reads non-zero, whatever its sign).
struct ThemeChanges {
    QList<qint64> link;
    QList<qint64> unlink;
};
ThemeChanges themeChanges(const XArray& ticks, const XArray& ticksLoaded, bool newStamp);

// Not saved: the check's focus and question, or the warning of a check or of a refusal found
// inside the transaction, which the pane shows once it is closed. Yes to the question saves
// again, confirmed.
struct SaveResult : Check {
    bool saved = false;           // false: refused, or declined; nothing was written
    bool written = false;         // the stamp row or its prices were written (the lists must follow)
    RecordId stampId = kNoRecord; // the saved stamp; a new stamp's new id
    // Refused: another copy of the program changed the stamp since the dialog read it. Nothing
    // was written; the pane keeps what was typed and offers to load the stored stamp.
    bool changedElsewhere = false;
    // The stamp as the save left it, for the next save of the same dialog to compare with.
    db::RowSnapshot stored;
};
// Checks and saves in one transaction on the shared connection. A new stamp is refused before
// the checks when no quotation set is current. Refusals and questions answer saved=false and
// write nothing; failures throw after the rollback.
SaveResult saveStamp(db::Connection& conn, const StampInput& in);

// What a save of the stamp writes over, as the file holds it now: the stamp row's own fields and
// picture, its prices in that quotation set and its theme links (not its holdings, which the
// orders move). Throws what the engine throws.
db::RowSnapshot readStored(db::Connection& conn, RecordId stampId, RecordId quotationId);

// --- Pictures ----------------------------------------------------------------------------------
// The file name an exported picture gets: code, "-", name, ".", extension, with path separators,
// ".." and characters no file name may hold replaced, so the file stays in its folder.
QString exportFileName(const QString& stampCode, const QString& stampName, const QString& ext);
// Writes the picture into folder (made when missing), replacing a file of the same name through
// a temporary file. Only the built-in administrator exports. The outcome is for the pane to show:
// the path written and a note naming it, or "" and the warning ("暂无图片可导出！" without a
// picture, or one naming the path that could not be written).
struct PictureExport {
    QString path;
    QString message; // an information when path is set, else a warning
};
PictureExport exportPicture(const QString& folder, const QString& stampCode, const QString& stampName,
                            const PictureState& picture);

// --- Delete ------------------------------------------------------------------------------------
// Why the stamp may not be deleted: ERR_CANT_DELETE_SYSINFO for a shipped stamp and anyone but
// the built-in administrator, "该邮品有交易单据记录，不能删除!" for a stamp named on any order line;
// "" when it may. The pane shows the refusal or asks Q_ITEM_DELETE_CONFIRM before deleteStamp.
QString deleteRefusal(db::Connection& conn, RecordId stampId);
// Deletes the stamp; its price rows and theme links go with it. Failures throw.
void deleteStamp(db::Connection& conn, RecordId stampId);

} // namespace stampEdit
