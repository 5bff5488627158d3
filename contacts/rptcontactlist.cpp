#include "contacts/rptcontactlist.h"

#include "app/browse/listprint.h"
#include "app/print/listreport.h"

namespace rptContactList {

report::Definition definition() {
    // One size for every column: the side margins are narrower than the other print-outs' so
    // that a six-digit id, an eleven-digit mobile number and a longer name fit their columns at
    // the report's size.
    const QList<report::Column> columns = {
        {"lblContactId", "编号", "txtContactId", "contact_id", 0, 800},
        {"lblClassName", "分类", "txtClassName", "contact_class_name", 800, 1300},
        {"lblContactName", "名称", "txtContactName", "contact_name", 2100, 1600},
        {"lblTel", "常用电话", "txtTel", "tel", 3700, 1700},
        {"lblMobile", "移动电话", "txtMobile", "mobile", 5400, 1300},
        {"lblEmail", "电邮", "txtEmail", "email", 6700, 2400},
        {"lblCompanyZip", "商务邮编", "txtCompanyZip", "company_zip", 9100, 1000},
        {"lblCompanyAddress", "商务地址", "txtCompanyAddress", "company_address", 10100, 3178},
        {"lblCompanyTel", "商务电话", "txtCompanyTel", "company_tel", 13278, 1400},
    };
    report::Definition def =
        report::listReport(QStringLiteral("rptContactList"), QStringLiteral("联系人"), columns, 390);
    const int drawnWidth = def.contentWidth() - 346; // the width the other print-outs use
    def.marginLeft = def.marginRight = 1080;
    const int width = def.contentWidth();
    const int wider = width - drawnWidth;
    // The title stays in the middle, the footers' right-hand texts end at the right edge.
    def.control(QStringLiteral("lblTitle"))->left += wider / 2;
    def.control(QStringLiteral("lblCorpName"))->width += wider;
    for (const char* name : {"lblPrintDate", "lblPageNo", "lblTotal", "lblCountTotal", "lblPriceMarketTotal"})
        def.control(QString::fromLatin1(name))->left += wider;
    def.pageHeader.rules.first().width = width;
    def.pageFooter.rules.first().width = width;
    return def;
}

std::shared_ptr<report::Document> Init(const SqlText& sql, const QDate& printDate) {
    return report::prepareListPrint(definition(), sql, printDate);
}

} // namespace rptContactList
