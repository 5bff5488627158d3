// Checks that guard the saving and deleting of contacts and contact classes. Every value reaches
// the data file bound. A check that cannot get its answer logs the failure and answers so that
// nothing is written on a guess: "a contact of that name exists" (the user is asked), "in use".
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/recordid.h"
#include "classes/core/modclass.h"

#include <QString>

namespace modContact {

// True when an order (of any status) names a contact of any class in the list (bound, one value a
// code). A check that cannot get its answer (closed connection, empty list) logs the failure under
// "modContact.checkContactClassHasOrder()" and answers true, so a class whose contacts may have
// orders is never deleted on a guess.
bool checkContactClassHasOrder(db::Connection& conn, const QList<qint64>& classCodes);

// True when a contact has this name as names are stored (boxText::storedName, on both sides: a
// name kept with blanks around it is the name it looks like), without regard to case as the data
// file compares names. On failure: logged under "modContact.checkContactNameExist()", true.
bool checkContactNameExist(db::Connection& conn, const QString& name);
// True when an order of any status names the contact. On failure, kNoRecord among them: logged
// under "modContact.checkContactHasOrder()", true.
bool checkContactHasOrder(db::Connection& conn, RecordId contactId);

// Deletes a contact class with its subtree and its contacts (modClass::deleteClass): refused
// when a contact of the subtree has an order, with the warning
// "此类别下的联系人有交易记录，不能删除!".
modClass::DeleteResult deleteContactClass(db::Connection& conn, XArray& array, qint32 classCode, qint32 parentCode,
                                          const db::StepListener& steps = db::StepListener());

} // namespace modContact
