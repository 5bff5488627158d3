// Checks that guard the deleting of contacts and contact classes.
#pragma once

#include "app/core/columnsettings.h"

#include <QString>

namespace modContact {

// True when an order (of any status) names a contact of any class in the list (codes joined by
// ","). A check that cannot get its answer (closed connection, empty or malformed list) logs the
// failure under "modContact.checkContactClassHasOrder()" and answers true, so a class whose
// contacts may have orders is never deleted on a guess.
bool checkContactClassHasOrder(const QString& classCodeList);

// Deletes a contact class with its subtree and its contacts (modClass::deleteClass): refused
// when a contact of the subtree has an order, with "此类别下的联系人有交易记录，不能删除!".
bool deleteContactClass(XArray& array, qint32 classCode, qint32 parentCode);

} // namespace modContact
