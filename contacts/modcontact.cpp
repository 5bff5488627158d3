#include "modcontact.h"

#include "classes/modclass.h"
#include "errortail.h"
#include "modcommondb.h"

namespace modContact {

bool checkContactClassHasOrder(const QString& classCodeList) {
    static const QString ctx = QStringLiteral("modContact.checkContactClassHasOrder()");
    try {
        // Parsed and written back, so only numbers reach the statement.
        const QString list = modClass::joinCodeList(modClass::parseCodeList(classCodeList));
        return modCommonDB::gConn()
                   .scalar(QStringLiteral("SELECT COUNT(1) FROM vOrder WHERE contact_class_code IN (") +
                           list + QLatin1Char(')'))
                   .toLongLong() != 0;
    } catch (const std::exception& e) {
        modCommon::logError(ctx, e);
        return true;
    }
}

} // namespace modContact
