// The contact class check on a real data file.
#include "contacts/core/modcontact.h"
#include "tests/classes/classtestsupport.h"

using namespace classtest;

namespace {

// Files a sale (class 2010) for a contact with a chosen status. m_orders gives each inserted row a
// distinct order_no.
class ContactChecks : public ClassData {
protected:
    void order(qint64 contactId, const QString& status) {
        conn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code, contact_id, order_no, status) "
                                      "VALUES (2010, ?, ?, ?)"),
                       {contactId, QStringLiteral("DIDA-20240101-%1").arg(++m_orders), status});
    }
    int m_orders = 0;
};

} // namespace

// Class 5 holds shipped contact 1, so a single cancelled order puts the class in use. A list is in
// use if any class in it has an ordered contact. Class 6 holds contact 2, which has no orders.
TEST_F(ContactChecks, AnOrderOfAnyStatusKeepsTheClassInUse) {
    EXPECT_FALSE(modContact::checkContactClassHasOrder(modCommonDB::gConn(), QList<qint64>{5}));
    order(1, QStringLiteral("0102")); // cancelled; contact 1 is filed under class 5
    EXPECT_TRUE(modContact::checkContactClassHasOrder(modCommonDB::gConn(), QList<qint64>{5}));
    EXPECT_TRUE(modContact::checkContactClassHasOrder(modCommonDB::gConn(), QList<qint64>{1, 2, 3, 5}));
    EXPECT_FALSE(modContact::checkContactClassHasOrder(modCommonDB::gConn(), QList<qint64>{1, 2, 3}));
    EXPECT_FALSE(
        modContact::checkContactClassHasOrder(modCommonDB::gConn(), QList<qint64>{6})); // a contact without orders
}

// With an empty list or a closed connection the check cannot answer, so it returns true and logs
// under its own name. A delete that relies on it is then refused.
TEST_F(ContactChecks, ACheckThatCannotAnswerSaysInUse) {
    LogCapture log;
    EXPECT_TRUE(modContact::checkContactClassHasOrder(modCommonDB::gConn(), QList<qint64>()));
    conn().close();
    EXPECT_TRUE(modContact::checkContactClassHasOrder(modCommonDB::gConn(), QList<qint64>{6}));
    EXPECT_TRUE(log.text().contains(QStringLiteral("modContact.checkContactClassHasOrder()")));
}
