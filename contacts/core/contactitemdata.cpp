/*
 * Reads one contact of vContact into a ContactRecord and builds the orders query and tab caption
 * for the contact pane. loadContact runs the bound read and copies each column as text through
 * textOf. It also derives sexIndex, folds post_address_index to "0" or "1", and fetches the
 * picture bytes only when hasPicture allows. queryOrders checks every column's data field before
 * joining them into the select list, so field names are the only unbound text in that query.
 * paneReads returns the same two texts the pane runs.
 */
#include "contacts/core/contactitemdata.h"

#include "app/core/apperror.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/db/sqltext.h"

namespace contactItem {

namespace {

// A Null field comes back as "" through toString, and the field name is given as a Latin-1
// literal.
QString textOf(const db::Recordset& rs, const char* field) {
    return rs.field(QString::fromLatin1(field)).toString();
}

const QString kContactRead = QStringLiteral("SELECT * FROM vContact WHERE contact_id=?");
const QString kOrdersFrom = QStringLiteral(" FROM vOrder");

} // namespace

int sexIndexOf(const QString& stored) {
    bool ok = false;
    const int n = stored.trimmed().toInt(&ok);
    // Only a trimmed whole number 0 or 1 passes: " 1 " gives 1, while "2", "男" and "" all give -1.
    return ok && (n == 0 || n == 1) ? n : -1;
}

QStringList paneReads() {
    // Every column of the view: what the trades tab shows of it is the user's choice of columns.
    return {kContactRead, QStringLiteral("SELECT *") + kOrdersFrom};
}

std::optional<ContactRecord> loadContact(db::Connection& conn, RecordId contactId) {
    // kNoRecord answers nothing without touching the connection.
    if (contactId == kNoRecord) return std::nullopt;
    db::Recordset rs = conn.query(kContactRead, {contactId});
    if (rs.isEOF()) return std::nullopt;
    // Every field below is read from the first row.
    rs.moveFirst();

    ContactRecord c;
    c.classCode = textOf(rs, "contact_class_code");
    c.className = textOf(rs, "contact_class_name");
    c.contactId = toRecordId(rs.field(QStringLiteral("contact_id")));
    c.contactName = textOf(rs, "contact_name");
    c.nickName = textOf(rs, "nick_name");
    c.birthday = textOf(rs, "birthday");
    c.sex = textOf(rs, "sex");
    c.sexIndex = sexIndexOf(c.sex);
    c.tel = textOf(rs, "tel");
    c.mobile = textOf(rs, "mobile");
    c.email = textOf(rs, "email");
    c.website = textOf(rs, "home_website");
    c.messenger = textOf(rs, "messenger");
    c.companyName = textOf(rs, "company_name");
    c.companyAddress = textOf(rs, "company_address");
    c.companyZip = textOf(rs, "company_zip");
    c.companyFax = textOf(rs, "company_fax");
    c.companyTel = textOf(rs, "company_tel");
    c.companyWebsite = textOf(rs, "company_website");
    c.department = textOf(rs, "department");
    c.office = textOf(rs, "office");
    c.duty = textOf(rs, "duty");
    c.work = textOf(rs, "work");
    c.hobby = textOf(rs, "hobby");
    c.consort = textOf(rs, "consort");
    c.homeAddress = textOf(rs, "home_address");
    c.homeZip = textOf(rs, "home_zip");
    c.homeFax = textOf(rs, "home_fax");
    c.homeTel = textOf(rs, "home_tel");
    // After trimming, "0" stays "0"; "1", "2", "" and Null all become "1".
    c.postAddressIndex =
        textOf(rs, "post_address_index").trimmed() == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1");
    c.remark = textOf(rs, "remark");
    c.picExt = textOf(rs, "pic_ext");
    // The pic column is read only for a three-character extension: picExt "jpeg" leaves pic empty.
    if (c.hasPicture()) c.pic = rs.field(QStringLiteral("pic")).toByteArray();
    return c;
}

std::shared_ptr<db::Recordset> queryOrders(db::Connection& conn, const XArray& columns, RecordId contactId) {
    for (int r = 0; r < columns.rowCount(); ++r) {
        const QString field = columns.value(r, modXArrayDB::kColDataField).toString();
        // Every field is checked before any SQL is built, so one bad column throws 3265 and no
        // query runs.
        if (!db::isPlainIdentifier(field))
            throw AppError(3265, QStringLiteral("Column setting with an invalid data field: ") + field);
    }
    const QString head = QStringLiteral("SELECT ") + modXArrayDB::getFieldList(columns) + kOrdersFrom;
    // WHERE 1=0 returns no rows but still has the chosen columns, so the tab can lay out its grid
    // without a contact.
    if (contactId == kNoRecord) return std::make_shared<db::Recordset>(conn.query(head + QStringLiteral(" WHERE 1=0")));
    return std::make_shared<db::Recordset>(
        conn.query(head + QStringLiteral(" WHERE contact_id=? ORDER BY order_no DESC"), {contactId}));
}

QString ordersCaption(RecordId contactId, int count) {
    const QString caption = QStringLiteral("交易记录");
    if (contactId == kNoRecord) return caption;
    // For example, contact 5 with 3 orders gives "交易记录(3)".
    return caption + QLatin1Char('(') + QString::number(count) + QLatin1Char(')');
}

bool isPurchase(const QVariant& orderClassCode) {
    bool ok = false;
    // A Null or non-numeric code leaves ok false, so the row is not a purchase.
    const qint64 code = orderClassCode.toLongLong(&ok);
    return ok && code == domain::kOrderPurchase;
}

} // namespace contactItem
