// Saving and deleting one contact, free of widgets: the input check in its fixed order, the save
// of the tContact row with its picture, and the delete with its refusals.
//
// The editable contact pane gathers what it shows into a ContactInput and hands it here;
// messages and questions go through the message service, so tests answer them without a window.
//
// One save is one transaction (the row and its picture). A failure rolls it back and throws for
// the caller's error tail, which keeps the user's input in place.
#pragma once

#include "app/browse/browsehost.h"
#include "stamps/stampedit.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace contactEdit {

// The item action modes a save acts on; any other mode writes nothing.
inline constexpr qint16 kModeNew = qint16(ActionMode::New); // also a copy
inline constexpr qint16 kModeModify = qint16(ActionMode::Modify);

// The text columns of tContact the pane edits, contact_name to remark. Each is written as the
// box's text, never Null, so a contact reads back as it was saved.
const QStringList& textColumns();

// The box a failed check puts the focus into.
enum class Focus { None, Class, ContactName };

struct ContactInput {
    qint16 actionMode = kModeNew;
    QString contactId;     // modify: the contact to change
    QString classCode;     // the class box's tag
    QString className;     // as the class box shows it
    QString nameLoaded;    // the name box's tag
    QMap<QString, QString> texts; // column -> text, for textColumns()
    QString sex;              // the list position: "0" female, "1" male, "-1" none chosen
    QString postAddressIndex; // "0" the home address, "1" the business address
    bool fieldsChanged = false; // a box differs from its loaded value (picture not counted)
    stampEdit::PictureState picture;
};

// The first check that fails shows its warning (or, for a duplicate name, its question answered
// No) and names the box to focus; Focus::None when the input may be saved. The name is judged
// trimmed, as it is stored.
Focus checkInput(const ContactInput& in);

struct SaveResult {
    bool saved = false;   // false: refused or declined; nothing was written
    bool written = false; // the contact's fields were written (the lists must follow)
    QString contactId;    // the saved contact; a new contact's new id
    Focus focus = Focus::None;
};
// Checks and saves in one transaction on the shared connection. Refusals and declined questions
// answer saved=false; failures throw after the rollback.
SaveResult saveContact(const ContactInput& in);

// Refuses a shipped contact to everyone but the built-in administrator and a contact named by
// any order, asks Q_ITEM_DELETE_CONFIRM, then deletes the contact with its picture. True when
// deleted; failures throw.
bool deleteContact(const QString& contactId);

} // namespace contactEdit
