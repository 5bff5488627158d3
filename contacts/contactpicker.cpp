/*
 * Shows frmContactSelect modally and returns its pick; a thrown error is reported and gives no
 * contact.
 */
#include "contacts/contactpicker.h"

#include "app/core/errortail.h"
#include "contacts/frmcontactselect.h"

std::optional<ContactPick> pickContact(QWidget* parent, const QString& searchText, AppEvents* events) {
    try {
        frmContactSelect picker(parent);
        picker.setAppEvents(events);
        // The search text is trimmed first.
        picker.Init(true, searchText.trimmed());
        picker.exec();
        return picker.picked();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmContactSelect.pickContact()"), e);
        return std::nullopt;
    }
}
