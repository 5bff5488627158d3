#include "stamps/rptstampmylist.h"

#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/print/listreport.h"
#include "app/print/reportpreview.h"
#include "app/ui/waitcursor.h"
#include "stamps/core/modquotation.h"

namespace rptStampMyList {

namespace {
// The totals' columns beside each row.
const QString kTotalCount = QStringLiteral("totals_rs_count");
const QString kTotalValue = QStringLiteral("totals_price_market_stat");
} // namespace

report::Definition definition() {
    using report::Align;
    const QString money = QStringLiteral("#,##0.00");
    const QList<report::Column> columns = {
        {"lblStampCode", "志号", "txtCode", "stamp_code", 0, 1140},
        {"lblStampName", "名称", "txtTitle", "stamp_name", 1134, 2268},
        {"lblPublishDate", "发行日期", "txtPublishDate", "publish_date", 3402, 1125},
        {"lblTypeName", "品种", "txtTypeName", "type_name", 4535, 1140},
        {"lblPriceOri", "面值", "txtPriceOri", "price_ori", 5669, 1125, QStringLiteral("#,##0.000"), Align::Right},
        {"lblPriceMarketNew", "新票行情", "txtPriceMarketNew", "price_market_new", 6803, 1140, money, Align::Right},
        {"lblPriceMarketCancel", "盖销票行情", "txtPriceMarketCancel", "price_market_cancel", 7937, 1125, money,
         Align::Right},
        {"Label2", "新票期初数", "txtCountNewInit", "count_new_init", 9071, 1140, {}, Align::Right},
        {"Label1", "盖销期初数", "txtCountCancelInit", "count_cancel_init", 10205, 1140, {}, Align::Right},
        {"lblCount", "收藏总数", "txtCount", "count_sum", 11339, 1140, {}, Align::Right},
        {"lblPriceMarketSum", "收藏市值", "txtPriceMarketSum", "price_market_sum", 12472, 1135, money, Align::Right},
    };
    report::Definition def = report::listReport(QStringLiteral("rptStampMyList"), QString(), columns);
    // The totals stand under the holdings columns: the count under 收藏总数, the value ending
    // with 收藏市值, wide enough for a large collection's sum.
    def.control(QStringLiteral("lblTotal"))->left = 9071;
    def.control(QStringLiteral("lblCountTotal"))->left = 10205;
    def.control(QStringLiteral("lblCountTotal"))->width = 1134;
    def.control(QStringLiteral("lblPriceMarketTotal"))->left = 11339;
    def.control(QStringLiteral("lblPriceMarketTotal"))->width = 2268;
    return def;
}

std::shared_ptr<report::Document> Init(const QString& title, const SqlText& sql, const SqlText& sqlSum,
                                       const QDate& printDate) {
    WaitCursor wait;
    try {
        report::Definition def = definition();
        def.setText(QStringLiteral("lblTitle"), title);
        def.setText(QStringLiteral("lblCorpName"), report::companyLine());
        db::Connection& conn = modCommonDB::gConn();
        // The rows and their totals are read beside the window (each a scan of every stamp) by one
        // statement, so as of one state of the file: a save meanwhile never prints totals of
        // another state than the rows', some rows as they were before it and others as they are
        // after it, nor one row twice. The totals' one row goes beside each row (the engine works
        // it out once); the rows keep their order, being the outer loop.
        const QString both = QStringLiteral("SELECT rows_.*, totals_.rs_count AS %1, totals_.price_market_stat AS %2 "
                                            "FROM (%3) AS rows_ CROSS JOIN (%4) AS totals_")
                                 .arg(kTotalCount, kTotalValue, sql.text, sqlSum.text);
        std::shared_ptr<db::Recordset> rows = conn.openWholeQuery(both, sql.params + sqlSum.params);
        // The document holds the rows: the totals only look at them once all were read.
        auto totals = [read = std::weak_ptr<db::Recordset>(rows)](report::Definition& d, int) {
            QString count = QStringLiteral("0"), total = modCommon::formatCurrency(QVariant());
            // No row: nothing matches, a count of 0 and an empty sum, as the aggregate gives.
            if (const auto rs = read.lock(); rs && rs->rowCount() > 0) {
                count = modCommon::formatZeroPad(rs->value(0, rs->fieldIndex(kTotalCount)), 0);
                total = modCommon::formatCurrency(rs->value(0, rs->fieldIndex(kTotalValue)));
            }
            d.setText(QStringLiteral("lblCountTotal"), count + gLang().RECORDS);
            d.setText(QStringLiteral("lblPriceMarketTotal"), total);
        };
        return std::make_shared<report::Document>(std::move(def), std::move(rows), printDate, totals);
    } catch (const std::exception& e) {
        wait.release();
        modCommon::reportError(QStringLiteral("rptStampMyList.Init()"), e);
        return nullptr;
    }
}

bool holdingsQueries(Holdings kind, SqlText& list, SqlText& sum) {
    if (!currentQuotation().isSet()) return false;
    StampListQuery query;
    query.Init(StampQuery::kFunctionStamp);
    query.QuerySqlWhereOption =
        SqlText(kind == Holdings::Collection ? QStringLiteral("count_sum>0") : QStringLiteral("has_scattered<>0"));
    list = query.QuerySql(QString());
    sum = query.QuerySqlSum();
    return true;
}

void showHoldings(Holdings kind, QWidget* parent) {
    SqlText list, sum;
    if (!holdingsQueries(kind, list, sum)) {
        Msg::warning(kNoCurrentQuotation);
        return;
    }
    const QString title = kind == Holdings::Collection ? QStringLiteral("我的收藏") : QStringLiteral("我的散票");
    report::showPreview(Init(title, list, sum), parent);
}

} // namespace rptStampMyList
