/*
 * Reads ids through modCommon::toWholeNumber; kNoRecord stands for an empty value, shows as "" and
 * is refused by requireRecordId.
 */
#include "app/core/recordid.h"

#include "app/core/apperror.h"
#include "app/core/modcommon.h"

RecordId toRecordId(const QVariant& value) {
    return modCommon::toWholeNumber(value);
}

RecordId toRecordIdOrNone(const QVariant& value) {
    // A null or blank value is caught here first, since toRecordId would throw 13 on it.
    if (value.isNull() || value.toString().trimmed().isEmpty()) return kNoRecord;
    return toRecordId(value);
}

RecordId requireRecordId(RecordId id) {
    if (id == kNoRecord) throw AppError::typeMismatch();
    return id;
}

QString recordIdText(RecordId id) {
    return id == kNoRecord ? QString() : QString::number(id);
}
