// Checks that guard the deleting of contacts and contact classes.
#pragma once

#include <QString>

namespace modContact {

// True when an order (of any status) names a contact of any class in the list (codes joined by
// ","). A check that cannot get its answer (closed connection, empty or malformed list) logs the
// failure under "modContact.checkContactClassHasOrder()" and answers true, so a class whose
// contacts may have orders is never deleted on a guess.
bool checkContactClassHasOrder(const QString& classCodeList);

} // namespace modContact
