// Saving and deleting one contact, free of widgets: the input check in its fixed order, the save
// of the tContact row with its picture, and the delete with its refusals.
//
// The editable contact pane gathers what it shows into a ContactInput and hands it here. Nothing
// here shows a box or asks: each refusal comes back as its text, and a question as the text the
// pane asks before it saves again, so no box is ever up while a transaction is open.
//
// One save is one transaction (the row and its picture). A failure rolls it back and throws for
// the caller's error tail, which keeps the user's input in place.
#pragma once

#include "app/core/domainfacts.h"
#include "app/core/recordid.h"
#include "app/db/rowsnapshot.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace contactEdit {

// The item action modes a save acts on; any other mode writes nothing.
inline constexpr ActionMode kModeNew = ActionMode::New; // also a copy
inline constexpr ActionMode kModeModify = ActionMode::Modify;

// The text columns of tContact the pane edits, contact_name to remark. Each is written as the
// box's text, never Null, so a contact reads back as it was saved.
const QStringList& textColumns();

// The box a failed check puts the focus into.
enum class Focus { None, Class, ContactName };

struct ContactInput {
    ActionMode actionMode = kModeNew;
    RecordId contactId = kNoRecord;      // modify: the contact to change
    QString classCode;                   // the class box's tag
    QString className;                   // as the class box shows it
    QString nameLoaded;                  // the name box's tag
    bool duplicateNameConfirmed = false; // the user answered Yes to Q_CONTACT_NAME_EXIST
    QMap<QString, QString> texts;        // column -> text, for textColumns()
    QString sex;                         // the list position: "0" female, "1" male, "-1" none chosen
    QString postAddressIndex;            // "0" the home address, "1" the business address
    bool fieldsChanged = false;          // a box differs from its loaded value (picture not counted)
    domain::PictureState picture;
    // The contact as the dialog read it (readStored): a change is saved only over that.
    db::RowSnapshot loaded;
};

// The first check that fails: the box to focus with the warning to show, or, for a duplicate name
// not yet confirmed, the question Q_CONTACT_NAME_EXIST (Yes/No). Focus::None when the input may
// be saved. The name is judged trimmed, as it is stored.
struct Check {
    Focus focus = Focus::None;
    QString warning;
    QString question;
};
Check checkInput(db::Connection& conn, const ContactInput& in);

// Not saved: the check's focus and question, or the warning of a check or of a refusal found
// inside the transaction, which the pane shows once it is closed. Yes to the question saves
// again, confirmed.
struct SaveResult : Check {
    bool saved = false;             // false: refused or declined; nothing was written
    bool written = false;           // the contact's fields were written (the lists must follow)
    RecordId contactId = kNoRecord; // the saved contact; a new contact's new id
    // Refused: another copy of the program changed the contact since the dialog read it. Nothing
    // was written; the pane keeps what was typed and offers to load the stored contact.
    bool changedElsewhere = false;
    // The contact as the save left it, for the next save of the same dialog to compare with.
    db::RowSnapshot stored;
};
// Checks and saves in one transaction on the shared connection. Refusals and questions answer
// saved=false and write nothing; failures throw after the rollback.
SaveResult saveContact(db::Connection& conn, const ContactInput& in);

// What a save of the contact writes over, as the file holds it now: its class, its texts, the two
// choices and the picture. Throws what the engine throws.
db::RowSnapshot readStored(db::Connection& conn, RecordId contactId);

// Why the contact may not be deleted: ERR_CANT_DELETE_SYSINFO for a shipped contact and anyone
// but the built-in administrator, "该联系人有交易单据记录，不能删除!" for a contact named by any
// order; "" when it may. The pane shows the refusal or asks Q_ITEM_DELETE_CONFIRM before
// deleteContact.
QString deleteRefusal(db::Connection& conn, RecordId contactId);
// Deletes the contact with its picture. Failures throw.
void deleteContact(db::Connection& conn, RecordId contactId);

} // namespace contactEdit
