/*
 * Describes the ten columns of the stamp list report and prepares the report from the list's
 * query, a print date and the rows already listed.
 */
#include "stamps/rptstamplist.h"

#include "app/browse/listprint.h"
#include "app/print/listreport.h"

namespace rptStampList {

// Each column gives a caption label with its caption, a text box with its field, then a left
// position and a width, with an optional format, alignment and text box width.
report::Definition definition() {
    using report::Align;
    const QString money = QStringLiteral("#,##0.00");
    // The text boxes of id, issue date and the prices are a little narrower than their captions.
    const QList<report::Column> columns = {
        {"lblCount", "编号", "txtID", "stamp_id", 0, 900, {}, Align::Left, 800},
        {"lblClassName", "分类", "txtClassName", "stamp_class_name", 900, 1935},
        {"lblStampCode", "志号", "txtCode", "stamp_code", 2835, 1140},
        {"lblStampName", "名称", "txtTitle", "stamp_name", 3969, 3401},
        {"lblPublishDate", "发行日期", "txtPublishDate", "publish_date", 7370, 1134, {}, Align::Left, 1129},
        {"lblPriceOri", "面值", "txtPriceOri", "price_ori", 8504, 1125, QStringLiteral("#,##0.000"), Align::Right},
        {"lblUnitName", "单位", "txtUnitName", "unit_name", 9638, 570},
        {"lblTypeName", "品种", "txtTypeName", "type_name", 10205, 1140},
        {"lblPriceMarketNew", "新票行情", "txtPriceMarketNew", "price_market_new", 11339, 1140, money, Align::Right,
         1134},
        {"lblPriceMarketCancel", "盖销票行情", "txtPriceMarketCancel", "price_market_cancel", 12473, 1125, money,
         Align::Right, 1134},
    };
    return report::listReport(QStringLiteral("rptStampList"), QStringLiteral("邮品资料"), columns);
}

std::shared_ptr<report::Document> Init(const SqlText& sql, const QDate& printDate,
                                       std::shared_ptr<db::Recordset> listed) {
    // The listed rows are moved in, so the report reads the same recordset the list shows.
    return report::prepareListPrint(definition(), sql, printDate, std::move(listed));
}

} // namespace rptStampList
