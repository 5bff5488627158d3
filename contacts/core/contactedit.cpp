#include "contacts/core/contactedit.h"

#include "app/core/boxtext.h"

#include "app/core/apperror.h"
#include "app/core/clsappinfo.h"
#include "app/core/clslangchs.h"
#include "app/core/modcommon.h"
#include "app/db/ids.h"
#include "app/db/modcommondb.h"
#include "classes/core/modclass.h"
#include "contacts/core/modcontact.h"

#include <QDateTime>
#include <QVariantMap>

namespace contactEdit {

namespace {

const QString kContactGone = QStringLiteral("记录不存在！");
const QString kContactTraded = QStringLiteral("该联系人有交易单据记录，不能删除!");

Check refuse(const QString& text, Focus focus) {
    return {focus, text, QString()};
}

// The two one-digit codes read "0" or "1" and nothing else: a list with no choice, or a value
// that names no position, is stored as the default a new contact starts with.
QString digitCode(const QString& value) {
    return value.trimmed() == QLatin1String("0") ? QStringLiteral("0") : QStringLiteral("1");
}

// Every text column is written as text, an empty box as "", never as Null.
QString textOf(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// The row's columns from contact_class_code to remark.
QVariantMap rowValues(const ContactInput& in) {
    QVariantMap v;
    v.insert(QStringLiteral("contact_class_code"), modCommon::toWholeNumber(in.classCode));
    for (const QString& column : textColumns())
        v.insert(column, textOf(in.texts.value(column)));
    v.insert(QStringLiteral("contact_name"),
             textOf(boxText::storedName(in.texts.value(QStringLiteral("contact_name")))));
    v.insert(QStringLiteral("sex"), digitCode(in.sex));
    v.insert(QStringLiteral("post_address_index"), digitCode(in.postAddressIndex));
    return v;
}

void putPicture(QVariantMap& v, const domain::PictureState& p) {
    if (p.present && !p.bytes.isEmpty() && p.ext.size() == 3) {
        v.insert(QStringLiteral("pic"), p.bytes);
        v.insert(QStringLiteral("pic_ext"), p.ext);
    } else {
        v.insert(QStringLiteral("pic"), QVariant(QMetaType::fromType<QByteArray>()));
        v.insert(QStringLiteral("pic_ext"), QStringLiteral(""));
    }
}

QString now() {
    return modCommon::formatDateTime(QDateTime::currentDateTime());
}

} // namespace

const QStringList& textColumns() {
    static const QStringList columns = {QStringLiteral("contact_name"), QStringLiteral("nick_name"),
                                        QStringLiteral("birthday"),     QStringLiteral("tel"),
                                        QStringLiteral("mobile"),       QStringLiteral("email"),
                                        QStringLiteral("home_website"), QStringLiteral("messenger"),
                                        QStringLiteral("company_name"), QStringLiteral("company_address"),
                                        QStringLiteral("company_zip"),  QStringLiteral("company_fax"),
                                        QStringLiteral("company_tel"),  QStringLiteral("company_website"),
                                        QStringLiteral("department"),   QStringLiteral("office"),
                                        QStringLiteral("duty"),         QStringLiteral("work"),
                                        QStringLiteral("hobby"),        QStringLiteral("consort"),
                                        QStringLiteral("home_address"), QStringLiteral("home_zip"),
                                        QStringLiteral("home_fax"),     QStringLiteral("home_tel"),
                                        QStringLiteral("remark")};
    return columns;
}

Check checkInput(db::Connection& conn, const ContactInput& in) {
    const clsLangChs& lang = gLang();
    if (in.className.trimmed().isEmpty()) return refuse(lang.ERR_CLASS_NAME_NOT_BLANK, Focus::Class);
    // Blanks alone are no name: the save would store it empty. An empty name has no duplicate
    // worth asking about, so the blank test answers it.
    const QString name = boxText::storedName(in.texts.value(QStringLiteral("contact_name")));
    const bool testName =
        !name.isEmpty() &&
        (in.actionMode == kModeNew || (in.actionMode == kModeModify && name != boxText::storedName(in.nameLoaded)));
    if (testName && !in.duplicateNameConfirmed && modContact::checkContactNameExist(conn, name))
        return {Focus::ContactName, QString(), lang.Q_CONTACT_NAME_EXIST};
    if (name.isEmpty()) return refuse(lang.ERR_NAME_BLANK, Focus::ContactName);
    return {};
}

SaveResult saveContact(db::Connection& conn, const ContactInput& in) {
    SaveResult result;
    result.contactId = in.contactId;
    static_cast<Check&>(result) = checkInput(conn, in);
    if (result.focus != Focus::None) return result;

    const bool isNew = in.actionMode == kModeNew;
    if (!isNew && in.actionMode != kModeModify) {
        // Nothing to write: an idle pane saves successfully.
        result.saved = true;
        return result;
    }

    if (isNew) {
        db::Transaction tx(conn);
        const qint32 id = modStamp::getNewId(conn, QStringLiteral("tContact"), QStringLiteral("contact_id"));
        if (id == -1) {
            result.warning = modStamp::idLimitText();
            return result;
        }
        if (id <= 0) throw AppError(3021, QStringLiteral("No contact id could be allocated."));
        QVariantMap row = rowValues(in);
        row.insert(QStringLiteral("contact_id"), id);
        if (in.picture.present) putPicture(row, in.picture);
        row.insert(QStringLiteral("created_by"), gAppInfo().UserId);
        row.insert(QStringLiteral("created_date_time"), now());
        conn.insertRow(QStringLiteral("tContact"), row);
        tx.commit();
        result.saved = result.written = true;
        result.contactId = id;
        return result;
    }

    if (!in.fieldsChanged && !in.picture.changed) {
        result.saved = true;
        result.stored = in.loaded;
        return result;
    }
    // A contact deleted since the dialog opened leaves the pane without an id.
    if (in.contactId == kNoRecord) {
        result.warning = kContactGone;
        return result;
    }
    const RecordId contact = in.contactId;
    db::Transaction tx(conn);
    if (!conn.scalar(QStringLiteral("SELECT contact_id FROM tContact WHERE contact_id=?"), {contact}).isValid()) {
        result.warning = kContactGone;
        return result;
    }
    // Every box is written as the dialog holds it, so a change another copy made meanwhile would
    // silently go back to what this dialog loaded.
    if (in.loaded.isTaken()) {
        const db::RowSnapshot::Verdict verdict = in.loaded.compare(conn);
        if (verdict == db::RowSnapshot::Verdict::Gone) {
            result.warning = kContactGone;
            return result;
        }
        if (verdict == db::RowSnapshot::Verdict::Changed) {
            result.changedElsewhere = true;
            return result;
        }
    }
    QVariantMap row;
    if (in.fieldsChanged) row = rowValues(in);
    if (in.picture.changed) putPicture(row, in.picture);
    row.insert(QStringLiteral("last_updated_by"), gAppInfo().UserId);
    row.insert(QStringLiteral("last_updated_date_time"), now());
    conn.updateRow(QStringLiteral("tContact"), QStringLiteral("contact_id"), contact, row);
    result.stored = readStored(conn, contact);
    tx.commit();
    result.saved = true;
    // A new picture alone is stored but leaves the lists as they are.
    result.written = in.fieldsChanged;
    return result;
}

db::RowSnapshot readStored(db::Connection& conn, RecordId contactId) {
    db::RowSnapshot s;
    s.read(conn,
           QStringLiteral("SELECT contact_class_code, ") + textColumns().join(QStringLiteral(", ")) +
               QStringLiteral(", sex, post_address_index, pic, pic_ext FROM tContact WHERE contact_id=?"),
           {contactId});
    return s;
}

QString deleteRefusal(db::Connection& conn, RecordId contactId) {
    if (!modQuotation::canDeleteInfo(contactId)) return gLang().ERR_CANT_DELETE_SYSINFO;
    if (modContact::checkContactHasOrder(conn, contactId)) return kContactTraded;
    return QString();
}

void deleteContact(db::Connection& conn, RecordId contactId) {
    // The data file refuses the delete of a contact an order names, should one have come since.
    conn.execute(QStringLiteral("DELETE FROM tContact WHERE contact_id=?"), {contactId});
}

} // namespace contactEdit
