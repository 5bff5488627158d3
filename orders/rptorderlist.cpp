#include "orders/rptorderlist.h"

#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/db/modcommondb.h"
#include "app/print/listreport.h"
#include "app/ui/waitcursor.h"

namespace rptOrderList {

report::Definition definition() {
    using report::Align;
    const QString money = QStringLiteral("#,##0.00");
    const QList<report::Column> columns = {
        {"lblType", "类型", "txtType", "order_class_name", 0, 1134},
        {"lblOrderNo", "单号", "txtOrderNo", "order_no", 1134, 2268},
        {"lblOrderDate", "日期", "txtOrderDate", "order_date", 3402, 1140},
        {"lblContact", "联系人", "txtContact", "contact_name", 4535, 1701},
        {"lblPrice", "金额", "txtPrice", "price_total", 6236, 1701, money, Align::Right},
        {"lblPriceAct", "实际金额", "txtPriceAct", "price_act", 7937, 1701, money, Align::Right},
        {"lblStatus", "状态", "txtStatus", "status_name", 9638, 1128},
        {"lblRemark", "备注", "txtRemark", "remark", 10772, 2835},
    };
    return report::listReport(QStringLiteral("rptOrderList"), QStringLiteral("单据"), columns, 390);
}

std::shared_ptr<report::Document> Init(const QString& title, const SqlText& sql, const QDate& printDate) {
    WaitCursor wait;
    try {
        report::Definition def = definition();
        def.setText(QStringLiteral("lblTitle"), title);
        def.setText(QStringLiteral("lblCorpName"), report::companyLine());
        // No amount total on this print-out.
        def.setText(QStringLiteral("lblPriceMarketTotal"), QString());
        // The rows are read beside the window, as of one state of the file (a save meanwhile
        // neither loses a row nor prints one twice); the count goes in once every row was read.
        return std::make_shared<report::Document>(
            std::move(def), modCommonDB::gConn().openWholeQuery(sql.text, sql.params), printDate,
            [](report::Definition& d, int rows) {
                d.setText(QStringLiteral("lblCountTotal"), QString::number(rows) + gLang().RECORDS);
            });
    } catch (const std::exception& e) {
        wait.release();
        modCommon::reportError(QStringLiteral("rptOrderList.Init()"), e);
        return nullptr;
    }
}

} // namespace rptOrderList
