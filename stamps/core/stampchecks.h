// Questions the stamp catalogue asks the data file before it changes data: is a stamp code in
// use, was a stamp ever traded, was any stamp of a set of classes ever traded. Each runs one
// read-only query on the shared connection and writes nothing; what to do with the answer is the
// caller's.
//
// Order lines of cancelled orders count as trades too, so a stamp or class that was ever traded
// stays in use. A usage check that cannot get its answer (closed connection, no id or class)
// logs the failure and answers "in use": answering "free" would let a traded stamp or class be
// deleted.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/recordid.h"
#include "classes/core/modclass.h"

#include <QString>

namespace modStamp {

// True when a stamp has this code as codes are stored (boxText::storedName, on both sides: a code
// kept with blanks around it is the code it looks like), without regard to case as the data file
// compares codes. On failure: logged under "modStamp.CheckStampCode()", false.
bool CheckStampCode(db::Connection& conn, const QString& code);
// True when an order line names the stamp. On failure, kNoRecord among them: logged under
// "modStamp.checkStampInOrder()", true.
bool checkStampInOrder(db::Connection& conn, RecordId stampId);
// True when an order line names a stamp of any class in the list (bound, one value a code). On
// failure, an empty list among them: logged under "modStamp.checkClassInOrder()", true.
bool checkClassInOrder(db::Connection& conn, const QList<qint64>& classCodes);

// Deletes a stamp class with its subtree and its stamps (modClass::deleteClass): refused when
// a stamp of the subtree was ever traded, with the warning "此类别下的邮品有交易记录，不能删除!".
modClass::DeleteResult deleteStampClass(db::Connection& conn, XArray& array, qint32 classCode, qint32 parentCode,
                                        const db::StepListener& steps = db::StepListener());

} // namespace modStamp
