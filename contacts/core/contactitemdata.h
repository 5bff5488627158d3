// What the contact pane reads, free of widgets: one contact of vContact with every field and its
// picture bytes, and the orders placed with it.
//
// Ids come as text, as the windows hold them, and reach SQL only as bound numbers: a text that is
// not a whole number throws 13 "Type mismatch". Everything runs on the shared connection and
// throws on failure for the pane's error tail.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/domainfacts.h"
#include "app/core/recordid.h"
#include "app/db/recordset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace db {
class Connection;
}

namespace contactItem {

// The two entries of the sex list, by position: 0 "女", 1 "男".
inline const QString kSexFemale = QStringLiteral("女");
inline const QString kSexMale = QStringLiteral("男");
// The list position a stored sex names; -1 ("not chosen") for anything that names no position:
// "", Null, a text that is no whole number, a number other than 0 and 1.
int sexIndexOf(const QString& stored);

// One contact as vContact gives it. Texts take "" for Null.
struct ContactRecord {
    RecordId contactId = kNoRecord;
    QString classCode;
    QString className;
    QString contactName;
    QString nickName;
    QString birthday;
    QString sex;       // as stored
    int sexIndex = -1; // the list position it names, -1 for none
    QString tel;
    QString mobile;
    QString email;
    QString website; // home_website
    QString messenger;
    QString companyName;
    QString companyAddress;
    QString companyZip;
    QString companyFax;
    QString companyTel;
    QString companyWebsite;
    QString department;
    QString office;
    QString duty;
    QString work;
    QString hobby;
    QString consort;
    QString homeAddress;
    QString homeZip;
    QString homeFax;
    QString homeTel;
    // "0" when the home address is the postal address, "1" for anything else (Null included), so
    // a record loaded and saved unchanged keeps its value.
    QString postAddressIndex;
    QString remark;
    QByteArray pic;
    QString picExt;

    // A stored picture counts only with an extension of exactly three characters.
    bool hasPicture() const { return picExt.size() == 3; }
};

// The contact with that id; nothing when no row has it. kNoRecord is no contact.
std::optional<ContactRecord> loadContact(db::Connection& conn, RecordId contactId);
// The reads that fill a contact's pane (its record and its trades), as texts whose tables the
// engine can name.
QStringList paneReads();

// The contact's orders (every class and status) with the fields of the orders columns, by order
// number descending; no rows for kNoRecord. A column setting whose field is no plain name
// throws 3265.
std::shared_ptr<db::Recordset> queryOrders(db::Connection& conn, const XArray& columns, RecordId contactId);
// The caption of the orders tab: "交易记录" without a contact, "交易记录(n)" with one.
QString ordersCaption(RecordId contactId, int count);
// Whether a row of the orders is a purchase ("in" row), from its order_class_code.
bool isPurchase(const QVariant& orderClassCode);

} // namespace contactItem
