#include "app/core/apperror.h"
#include "app/core/recordid.h"

#include <gtest/gtest.h>

namespace {

struct IdCase {
    const char* name;
    QVariant value;
    bool valid;  // toRecordId answers
    RecordId id; // what it answers
    bool none;   // toRecordIdOrNone answers kNoRecord without throwing
};

// A cell or typed text becomes an id only when it spells one whole number; what could change a
// statement's meaning fails where it is read.
TEST(RecordId, ReadsOnlyWholeNumbers) {
    const IdCase cases[] = {
        {"a number", QVariant(qint64(100004)), true, 100004, false},
        {"an int", QVariant(7), true, 7, false},
        {"digits", QVariant(QStringLiteral("100004")), true, 100004, false},
        {"digits with blanks", QVariant(QStringLiteral(" 5001 ")), true, 5001, false},
        {"an empty text", QVariant(QString()), false, 0, true},
        {"a blank text", QVariant(QStringLiteral("  ")), false, 0, true},
        {"a null", QVariant(), false, 0, true},
        {"a condition", QVariant(QStringLiteral("5001 OR 1=1")), false, 0, false},
        {"a second statement", QVariant(QStringLiteral("5001;DELETE FROM tStamp")), false, 0, false},
        {"a quoted number", QVariant(QStringLiteral("'5001'")), false, 0, false},
        {"a fraction", QVariant(QStringLiteral("1.5")), false, 0, false},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.valid) {
            EXPECT_EQ(toRecordId(c.value), c.id);
            EXPECT_EQ(toRecordIdOrNone(c.value), c.id);
            continue;
        }
        try {
            toRecordId(c.value);
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.number(), 13);
        }
        if (c.none)
            EXPECT_EQ(toRecordIdOrNone(c.value), kNoRecord);
        else
            EXPECT_THROW(toRecordIdOrNone(c.value), AppError);
    }
}

TEST(RecordId, ShowsNoRecordAsNothing) {
    EXPECT_EQ(recordIdText(kNoRecord), QString());
    EXPECT_EQ(recordIdText(100004), QStringLiteral("100004"));
}

} // namespace
