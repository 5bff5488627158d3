#include "contacts/contactpick.h"

// Until the contact picker window exists, nothing can be picked.
std::optional<ContactPick> pickContact(QWidget*, const QString&) {
    return std::nullopt;
}
