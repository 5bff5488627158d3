#include "contacts/rptcontactlist.h"

#include "app/browse/listprint.h"
#include "app/print/listreport.h"

namespace rptContactList {

report::Definition definition() {
    const QList<report::Column> columns = {
        {"lblContactId", "编号", "txtContactId", "contact_id", 0, 567},
        {"lblClassName", "分类", "txtClassName", "contact_class_name", 567, 1134},
        {"lblContactName", "名称", "txtContactName", "contact_name", 1701, 1134},
        {"lblTel", "常用电话", "txtTel", "tel", 2835, 1710},
        {"lblMobile", "移动电话", "txtMobile", "mobile", 4535, 1140},
        {"lblEmail", "电邮", "txtEmail", "email", 5669, 2268},
        {"lblCompanyZip", "商务邮编", "txtCompanyZip", "company_zip", 7937, 1125},
        {"lblCompanyAddress", "商务地址", "txtCompanyAddress", "company_address", 9071, 3401},
        {"lblCompanyTel", "商务电话", "txtCompanyTel", "company_tel", 12472, 1140},
    };
    report::Definition def =
        report::listReport(QStringLiteral("rptContactList"), QStringLiteral("联系人"), columns, 390);
    // The layout's widths were drawn for half-width digits; in the report font a six-digit id and
    // an eleven-digit mobile number fit their columns only a little smaller.
    def.control(QStringLiteral("txtContactId"))->pointSize = 7;
    def.control(QStringLiteral("txtMobile"))->pointSize = 8;
    // The rules end at the last column's right edge.
    constexpr int kRuleWidth = 13605;
    def.pageHeader.rules.first().width = kRuleWidth;
    def.pageFooter.rules.first().width = kRuleWidth;
    return def;
}

std::shared_ptr<report::Document> Init(const SqlText& sql, const QDate& printDate) {
    return report::prepareListPrint(definition(), sql, printDate);
}

} // namespace rptContactList
