// The contact an order names: what the lookup from typed text and the contact picker hand back to
// the window that asked, which decides where the values go.
#pragma once

#include "app/core/recordid.h"

#include <QString>
#include <optional>

namespace db {
class Connection;
}

struct ContactPick {
    RecordId contactId = kNoRecord;
    QString contactName;
};

namespace modContact {

// The one contact whose name contains the typed text (read as names are stored, matched literally)
// or, for a whole number, whose id is that number: both together must be one row. Nothing when no
// contact or several match, or when the data file cannot be read (logged): the caller then opens the
// picker searched with the same text.
std::optional<ContactPick> setContactIdAndName(db::Connection& conn, const QString& text);

} // namespace modContact
