// The holdings totals of a list: added up while its rows arrive and followed row by row, or read
// from the statistics query; both must say the same for every value a file can hold.
#include "stamps/core/holdingstotals.h"
#include "stamps/core/stampquery.h"
#include "tests/stamps/stampcatalogue.h"

#include "app/core/modcommon.h"

#include <limits>
#include <vector>

using modCommonDB::gConn;
using namespace stampTest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Held {
    qint64 id;
    int countNew, countCancel;
    double priceNew, priceCancel;
};

struct TotalsCase {
    const char* what;
    std::vector<Held> stamps; // our five listed stamps
};

// The six cells and the caption's value as the windows show them, Null said as such.
QStringList shown(const stampHoldings::Totals& t) {
    QStringList out;
    for (int c = 0; c < 6; ++c) {
        const QVariant& v = t.cells[c];
        if (!v.isValid() || v.isNull())
            out << QStringLiteral("Null");
        else
            out << (c % 2 == 0 ? QString::number(v.toLongLong()) : modCommon::formatMoney(v));
    }
    out << modCommon::formatMoney(t.marketValue);
    return out;
}

} // namespace

class HoldingsTotals : public Catalogue {
protected:
    // The statistics query over our stamps but those left out.
    stampHoldings::Totals fromQuery(const QList<qint64>& leftOut) {
        StampListQuery q;
        q.Init(StampQuery::kFunctionStamp);
        q.QuerySqlWhereOption = where(leftOut);
        const SqlText sum = q.QuerySqlSum();
        return stampHoldings::fromStatRow(gConn().query(sum.text, sum.params));
    }
    static SqlText where(const QList<qint64>& leftOut) {
        QString text = QStringLiteral("stamp_id>=100001");
        for (qint64 id : leftOut)
            text += QStringLiteral(" AND stamp_id<>") + QString::number(id);
        return SqlText(text);
    }
};

// Every stored value, the infinities, 0 copies at ∞ (the engine's Null) and sums of both
// infinities among them: the totals followed as rows are taken out and put back say what the
// statistics query says over the same rows, and the caption never shows "非数值".
TEST_F(HoldingsTotals, RunningTotalsEqualTheStatisticsQueryForEveryStoredValue) {
    const std::vector<TotalsCase> cases = {
        {"finite",
         {{100001, 2, 0, 10, 5},
          {100002, 0, 0, 0, 0},
          {100003, -1, 3, -0.5, 0.01},
          {100004, 7, 1, 0.1, 0.2},
          {100006, 1, 1, 1, 1}}},
        {"one ∞ held",
         {{100001, 2, 0, kInf, 5},
          {100002, 0, 0, 0, 0},
          {100003, -1, 3, -0.5, 0.01},
          {100004, 7, 1, 0.1, 0.2},
          {100006, 1, 1, 1, 1}}},
        {"∞ and -∞ held",
         {{100001, 2, 0, kInf, 5},
          {100002, 1, 0, -kInf, 0},
          {100003, -1, 3, -0.5, 0.01},
          {100004, 7, 1, 0.1, 0.2},
          {100006, 1, 1, 1, 1}}},
        {"a negative count at ∞",
         {{100001, 2, 0, kInf, 5},
          {100002, 0, 0, 0, 0},
          {100003, -1, 3, kInf, 0.01},
          {100004, 7, 1, 0.1, 0.2},
          {100006, 1, 1, 1, 1}}},
        {"0 copies at ∞",
         {{100001, 0, 0, kInf, kInf},
          {100002, 0, 0, -kInf, 0},
          {100003, -1, 3, -0.5, 0.01},
          {100004, 7, 1, 0.1, 0.2},
          {100006, 1, 1, 1, 1}}},
        {"only 0 copies at ∞ for mint",
         {{100001, 0, 1, kInf, 5},
          {100002, 0, 0, kInf, 0},
          {100003, 0, 3, -kInf, 0.01},
          {100004, 0, 1, kInf, 0.2},
          {100006, 0, 1, kInf, 1}}},
        {"∞ in both columns",
         {{100001, 1, 0, kInf, 0},
          {100002, 0, 1, 0, -kInf},
          {100003, -1, 3, -0.5, 0.01},
          {100004, 7, 1, 0.1, 0.2},
          {100006, 1, 1, 1, 1}}},
        {"the largest amounts",
         {{100001, 1, 1, 1.7e308, 1e15},
          {100002, 1, 0, 1e-300, 0},
          {100003, -1, 3, 123.45, 0.01},
          {100004, 32767, -32768, 99999999.99, 0.07},
          {100006, 1, 1, 1, 1}}},
    };
    const QString update = QStringLiteral("UPDATE tStamp SET count_new=?,count_cancel=? WHERE stamp_id=?");
    const QString price = QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=?,price_market_cancel_ori=? "
                                         "WHERE stamp_id=? AND quotation_id=4");
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Held& h : c.stamps) {
            gConn().execute(update, {h.countNew, h.countCancel, h.id});
            gConn().execute(price, {h.priceNew, h.priceCancel, h.id});
        }
        StampListQuery q;
        q.Init(StampQuery::kFunctionStamp);
        q.QuerySqlWhereOption = where({});
        const SqlText sql = q.QuerySql(QStringLiteral(" ORDER BY stamp_code ASC"));
        const db::Recordset rows = gConn().query(sql.text, sql.params);
        ASSERT_EQ(rows.rowCount(), 5);
        stampHoldings::RunningTotals running;
        ASSERT_TRUE(running.restart(&rows));
        running.addRead();
        EXPECT_EQ(shown(running.totals()), shown(fromQuery({})));
        stampHoldings::Totals whole;
        ASSERT_TRUE(stampHoldings::fromRows(rows, whole));
        EXPECT_EQ(shown(whole), shown(fromQuery({})));
        // Rows taken out one after another, then put back in another order.
        QList<qint64> out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            running.takeOut(r);
            out << idsOf(rows).at(r);
            const stampHoldings::Totals now = running.totals();
            EXPECT_EQ(shown(now), shown(fromQuery(out))) << "without " << out.size() << " rows";
        }
        for (int r = rows.rowCount() - 1; r >= 0; --r) {
            running.putIn(r);
            out.removeOne(idsOf(rows).at(r));
            EXPECT_EQ(shown(running.totals()), shown(fromQuery(out))) << "back to " << rows.rowCount() - out.size();
        }
        for (const stampHoldings::Totals& t : {running.totals(), fromQuery({})}) {
            EXPECT_FALSE(std::isnan(t.marketValue));
            EXPECT_NE(modCommon::formatMoney(t.marketValue), QStringLiteral("非数值"));
        }
    }
}
