// Reading one contact and its orders without the pane: every field of a full record, a stored sex
// that names no list position, a Null postal address, an id with no row, the orders and their
// caption.
#include "app/db/modcommondb.h"
#include "contacts/core/contactitemdata.h"
#include "tests/contacts/contactbook.h"

#include "app/core/apperror.h"

using namespace contactTest;

namespace {

// A fixture of its own over the contact book's data file, adding nothing to it.
class ContactItemData : public ContactBook {};

// Finds the member of a loaded record that matches a tContact column name, so the full-record test
// can compare each column with fullRecord(). A name missing from the table records a non-fatal
// failure and returns an empty string, and that string then also fails the value comparison.
QString fieldOf(const contactItem::ContactRecord& c, const QString& column) {
    // Keys are the column names used by fullRecord(), not the member names, which differ in
    // places: home_website reads c.website.
    const std::pair<const char*, QString> fields[] = {{"contact_name", c.contactName},
                                                      {"nick_name", c.nickName},
                                                      {"birthday", c.birthday},
                                                      {"tel", c.tel},
                                                      {"mobile", c.mobile},
                                                      {"email", c.email},
                                                      {"home_website", c.website},
                                                      {"messenger", c.messenger},
                                                      {"company_name", c.companyName},
                                                      {"company_address", c.companyAddress},
                                                      {"company_zip", c.companyZip},
                                                      {"company_fax", c.companyFax},
                                                      {"company_tel", c.companyTel},
                                                      {"company_website", c.companyWebsite},
                                                      {"department", c.department},
                                                      {"office", c.office},
                                                      {"duty", c.duty},
                                                      {"work", c.work},
                                                      {"hobby", c.hobby},
                                                      {"consort", c.consort},
                                                      {"home_address", c.homeAddress},
                                                      {"home_zip", c.homeZip},
                                                      {"home_fax", c.homeFax},
                                                      {"home_tel", c.homeTel},
                                                      {"remark", c.remark}};
    for (const auto& [name, value] : fields)
        if (column == QLatin1String(name)) return value;
    ADD_FAILURE() << "no field " << column.toStdString();
    return QString();
}

} // namespace

// Contact 100001 was inserted with every fullRecord() column, class 2, sex "1", post index "0" and
// a 60 by 40 PNG. Each value must come back unchanged: the sex as list position 1, the post index
// as the text "0", and the class as its shipped name.
TEST_F(ContactItemData, AFullRecordLoadsEveryFieldAndThePictureBytes) {
    const auto c = contactItem::loadContact(modCommonDB::gConn(), 100001);
    // Stops the test here when there is no record, since every check below dereferences the
    // optional.
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->contactId, 100001);
    EXPECT_EQ(c->classCode, QStringLiteral("2"));
    EXPECT_EQ(c->className, QStringLiteral("本地邮友"));
    for (const auto& [column, value] : fullRecord())
        EXPECT_EQ(fieldOf(*c, column), value) << column.toStdString();
    EXPECT_EQ(c->sexIndex, 1);
    EXPECT_EQ(c->postAddressIndex, QStringLiteral("0"));
    EXPECT_TRUE(c->hasPicture());
    EXPECT_EQ(c->pic, pngBytes(60, 40));
}

// Each stored sex is written to contact 100003 in turn. Only "0" and "1" name a list position; out
// of range, empty, non-digit, negative and Null all give -1, while the name and the partial
// birthday still load.
TEST_F(ContactItemData, ABadSexLoadsAsNotChosenAndTheRestStillLoads) {
    struct Case {
        QVariant stored;
        int index;
    };
    const Case cases[] = {{"0", 0}, {"1", 1}, {"7", -1}, {"", -1}, {"男", -1}, {"-1", -1}, {QVariant(), -1}};
    for (const Case& k : cases) {
        // Every case overwrites the same row before reloading it, so no case depends on the one
        // before.
        modCommonDB::gConn().execute(QStringLiteral("UPDATE tContact SET sex=? WHERE contact_id=100003"), {k.stored});
        const auto c = contactItem::loadContact(modCommonDB::gConn(), 100003);
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->sexIndex, k.index) << k.stored.toString().toStdString();
        EXPECT_EQ(c->contactName, QStringLiteral("李_四"));
        EXPECT_EQ(c->birthday, QStringLiteral("1980-05"));
    }
}

// Contact 100004 was stored with a Null post index and 100002 with "1", and both read back as "1".
// 100002 was inserted without a pic column, so it reports no picture.
TEST_F(ContactItemData, ANullPostalAddressReadsAsTheBusinessAddress) {
    EXPECT_EQ(contactItem::loadContact(modCommonDB::gConn(), 100004)->postAddressIndex, QStringLiteral("1"));
    EXPECT_EQ(contactItem::loadContact(modCommonDB::gConn(), 100002)->postAddressIndex, QStringLiteral("1"));
    EXPECT_FALSE(contactItem::loadContact(modCommonDB::gConn(), 100002)->hasPicture());
}

// 999999 has no row, and kNoRecord is the no-selection id; both give an empty optional, not an
// error. For text that is no number, either toRecordId or loadContact may throw, and both calls
// sit inside EXPECT_THROW.
TEST_F(ContactItemData, AnIdWithNoRowIsNoContactAndAnIdThatIsNoNumberIsRefused) {
    EXPECT_FALSE(contactItem::loadContact(modCommonDB::gConn(), 999999).has_value());
    EXPECT_FALSE(contactItem::loadContact(modCommonDB::gConn(), kNoRecord).has_value());
    EXPECT_THROW(contactItem::loadContact(modCommonDB::gConn(), toRecordId(QStringLiteral("1 OR 1=1"))), AppError);
}

// Contact 100001 has three orders: purchases DIDA-20240105-0001 and DIDA-20240301-0001 (class
// 1010), and sale XSXK-20240210-0001 (class 2010). By order number descending, XSXK comes first,
// then DIDA-20240301 and DIDA-20240105, so row 0 is the sale and row 1 a purchase.
TEST_F(ContactItemData, OrdersOfAContactNewestNumberFirstWithTheirCaption) {
    auto rs = contactItem::queryOrders(modCommonDB::gConn(), *gxListColsContactOrder, 100001);
    ASSERT_EQ(rs->rowCount(), 3);
    // Columns are found by name because the layout comes from gxListColsContactOrder. The ASSERTs
    // stop the test before a -1 is used as an index.
    const int no = rs->fieldIndex(QStringLiteral("order_no"));
    const int cls = rs->fieldIndex(QStringLiteral("order_class_code"));
    ASSERT_GE(no, 0);
    ASSERT_GE(cls, 0);
    EXPECT_EQ(rs->text(0, no), QStringLiteral("XSXK-20240210-0001"));
    EXPECT_EQ(rs->text(2, no), QStringLiteral("DIDA-20240105-0001"));
    EXPECT_FALSE(contactItem::isPurchase(rs->value(0, cls)));
    EXPECT_TRUE(contactItem::isPurchase(rs->value(1, cls)));
    // A real id gets its count in brackets, zero included, while kNoRecord gets the bare caption.
    EXPECT_EQ(contactItem::ordersCaption(100001, rs->rowCount()), QStringLiteral("交易记录(3)"));
    EXPECT_EQ(contactItem::queryOrders(modCommonDB::gConn(), *gxListColsContactOrder, 100002)->rowCount(), 0);
    EXPECT_EQ(contactItem::ordersCaption(100002, 0), QStringLiteral("交易记录(0)"));
    EXPECT_EQ(contactItem::queryOrders(modCommonDB::gConn(), *gxListColsContactOrder, kNoRecord)->rowCount(), 0);
    EXPECT_EQ(contactItem::ordersCaption(kNoRecord, 0), QStringLiteral("交易记录"));
}
