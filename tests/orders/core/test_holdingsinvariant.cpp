// The holdings stay the sum of their parts through a long mixed run of writes: purchases, sales,
// changed and deleted orders and opening counts, some of them refused, each through the code the
// windows call, among them a second editor of an order saving after the first and the
// opening-stock grid's buffer writing a count typed before other writes. After every step each stamp holds its opening
// count plus what the saved purchases brought minus what the saved sales took, counted here from the tables themselves;
// a refused step changes no count at all.
#include "app/db/holdings.h"
#include "orders/core/orderitemdata.h"
#include "stamps/core/batchedits.h"
#include "tests/orders/orderbook.h"

#include <QMap>
#include <optional>
#include <random>

using namespace orderTest;

namespace {

struct Counts {
    qint64 mint = 0, used = 0, mintInit = 0, usedInit = 0;
    bool operator==(const Counts& o) const {
        return mint == o.mint && used == o.used && mintInit == o.mintInit && usedInit == o.usedInit;
    }
};

class HoldingsInvariant : public OrderBook {
protected:
    void SetUp() override {
        OrderBook::SetUp();
        // Start from holdings that are their opening counts, as in a file without orders.
        conn().execute(QStringLiteral("UPDATE tStamp SET (count_new, count_cancel) = "
                                      "(count_new_init, count_cancel_init)"));
        const db::Recordset rs = conn().query(QStringLiteral("SELECT stamp_id FROM tStamp ORDER BY stamp_id"));
        for (int r = 0; r < rs.rowCount(); ++r)
            stamps.append(rs.value(r, 0).toLongLong());
    }

    static QMap<qint64, Counts> stored() {
        QMap<qint64, Counts> out;
        const db::Recordset rs = conn().query(
            QStringLiteral("SELECT stamp_id, count_new, count_cancel, count_new_init, count_cancel_init FROM tStamp"));
        for (int r = 0; r < rs.rowCount(); ++r)
            out.insert(rs.value(r, 0).toLongLong(), {rs.value(r, 1).toLongLong(), rs.value(r, 2).toLongLong(),
                                                     rs.value(r, 3).toLongLong(), rs.value(r, 4).toLongLong()});
        return out;
    }

    // Opening count + saved purchases - saved sales, per stamp, from the tables.
    static void expectHoldingsAreTheirSum(int step) {
        const db::Recordset rs = conn().query(
            QStringLiteral("SELECT s.stamp_id, s.count_new, s.count_cancel, "
                           "s.count_new_init + coalesce((SELECT sum(CASE o.order_class_code WHEN 1010 THEN w.count_new "
                           "  ELSE -w.count_new END) FROM tOrderWare w JOIN tOrder o ON o.order_no = w.order_no "
                           "  WHERE w.stamp_id = s.stamp_id AND o.status = '0110'), 0), "
                           "s.count_cancel_init + coalesce((SELECT sum(CASE o.order_class_code WHEN 1010 THEN "
                           "w.count_cancel "
                           "  ELSE -w.count_cancel END) FROM tOrderWare w JOIN tOrder o ON o.order_no = w.order_no "
                           "  WHERE w.stamp_id = s.stamp_id AND o.status = '0110'), 0) "
                           "FROM tStamp s"));
        for (int r = 0; r < rs.rowCount(); ++r) {
            EXPECT_EQ(rs.value(r, 1).toLongLong(), rs.value(r, 3).toLongLong())
                << "step " << step << " stamp " << rs.value(r, 0).toLongLong() << " mint";
            EXPECT_EQ(rs.value(r, 2).toLongLong(), rs.value(r, 4).toLongLong())
                << "step " << step << " stamp " << rs.value(r, 0).toLongLong() << " used";
        }
    }

    QList<qint64> stamps;
};

} // namespace

TEST_F(HoldingsInvariant, TwoHundredMixedWritesKeepEveryHoldingTheSumOfItsParts) {
    ASSERT_GE(stamps.size(), 3);
    std::mt19937 random(20261214);
    const auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    QStringList saved;
    int refused = 0, done = 0;
    // An order window left open on an order while other windows write, saved some steps later.
    std::optional<OrderItemData> openEditor;
    // The opening-stock grid: its rows read once, a count typed into one and written steps later.
    BatchEdits grid(BatchEdits::Target::StockInit);
    grid.setRows(std::make_shared<db::Recordset>(
        conn().query(QStringLiteral("SELECT stamp_id, count_new_init, count_cancel_init, count_new, count_cancel "
                                    "FROM tStamp ORDER BY stamp_id"))));
    enum Op { Purchase, Sale, Modify, Delete, Opening, SecondEditor, GridOpening };
    for (int step = 0; step < 200; ++step) {
        const Op op = Op(pick(7));
        const QMap<qint64, Counts> before = stored();
        bool ok = true;
        switch (op) {
        case Purchase:
        case Sale: {
            OrderItemData order(op == Purchase ? 1010 : 2010);
            ASSERT_TRUE(
                order.startNew(conn(), QStringLiteral("2025-03-%1").arg(1 + pick(28), 2, 10, QLatin1Char('0'))).ok);
            order.setContact(1, QStringLiteral("集邮门市部"));
            const int lines = 1 + pick(3);
            for (int l = 0; l < lines; ++l) {
                OrderLine line;
                line.stampId = stamps[pick(int(stamps.size()))];
                line.countNew = pick(op == Purchase ? 6 : 4);
                line.countCancel = pick(op == Purchase ? 4 : 3);
                line.priceNew = 1;
                order.addLine(line);
            }
            const OrderCheck r = order.save(conn(), QStringLiteral("Quorvel"));
            ok = r.ok;
            if (ok)
                saved << order.orderNo();
            else
                order.dropPlaceholder(conn());
            break;
        }
        case Modify: {
            if (saved.isEmpty()) continue;
            OrderItemData order;
            ASSERT_TRUE(order.load(conn(), saved[pick(int(saved.size()))]));
            const int row = pick(int(order.lines().size()));
            const OrderLine& l = order.lines()[row];
            ASSERT_TRUE(order.setLineValues(row, pick(7), l.priceNew, pick(5), l.priceCancel));
            ok = order.save(conn(), QStringLiteral("Quorvel")).ok;
            break;
        }
        case Delete: {
            if (saved.isEmpty()) continue;
            const int at = pick(int(saved.size()));
            ok = orderHoldings::deleteOrder(conn(), saved[at]).ok;
            if (ok) saved.removeAt(at);
            break;
        }
        case Opening: {
            const qint64 stamp = stamps[pick(int(stamps.size()))];
            const qint64 value = pick(6);
            ok = pick(2) ? holdings::setOpening(conn(), stamp, &value, nullptr).ok
                         : holdings::setOpening(conn(), stamp, nullptr, &value).ok;
            break;
        }
        case SecondEditor: {
            if (!openEditor) {
                if (saved.isEmpty()) continue;
                openEditor.emplace();
                ASSERT_TRUE(openEditor->load(conn(), saved[pick(int(saved.size()))]));
                continue;
            }
            const int row = pick(int(openEditor->lines().size()));
            const OrderLine& l = openEditor->lines()[row];
            ASSERT_TRUE(openEditor->setLineValues(row, pick(7), l.priceNew, pick(5), l.priceCancel));
            ok = openEditor->save(conn(), QStringLiteral("Quorvel")).ok;
            openEditor.reset();
            break;
        }
        case GridOpening: {
            if (!grid.hasPending()) {
                const BatchEdits::Verdict typed =
                    grid.edit(pick(grid.rows()->rowCount()),
                              pick(2) ? QStringLiteral("count_new_init") : QStringLiteral("count_cancel_init"),
                              QString::number(pick(6)));
                if (!typed.accepted) ++refused;
                continue;
            }
            ok = grid.writePending(conn()).ok;
            break;
        }
        }
        if (ok)
            ++done;
        else {
            ++refused;
            EXPECT_TRUE(stored() == before) << "a refused step changed counts at step " << step;
        }
        expectHoldingsAreTheirSum(step);
        if (HasFailure()) break;
    }
    // The run did both.
    EXPECT_GT(refused, 5);
    EXPECT_GT(done, 100);
}

// Two order windows on one order: once the first has saved or deleted it, the second one's save
// is refused (it would put back what both loaded), and the holdings stay the sum of the lines the
// file holds.
TEST_F(HoldingsInvariant, TwoEditorsOfOneOrderKeepTheHoldingsTheSumOfItsParts) {
    ASSERT_GE(stamps.size(), 2);
    const qint64 first = stamps[0], second = stamps[1];
    enum class First { ChangesTheCount, SwapsTheLine, DeletesTheOrder };
    struct Case {
        const char* what;
        First first;
        QString linesKept; // the order's lines after the second save, as stamp:count
    } cases[] = {
        {"both change the count", First::ChangesTheCount, QStringLiteral("%1:4").arg(first)},
        {"the first swaps the line for another stamp", First::SwapsTheLine, QStringLiteral("%1:5").arg(second)},
        {"the first deletes the order", First::DeletesTheOrder, QString()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderItemData order(1010);
        ASSERT_TRUE(order.startNew(conn(), QStringLiteral("2025-03-02")).ok);
        order.setContact(1, QStringLiteral("集邮门市部"));
        OrderLine line;
        line.stampId = first;
        line.countNew = 2;
        line.priceNew = 1;
        order.addLine(line);
        ASSERT_TRUE(order.save(conn(), QStringLiteral("Quorvel")).ok);
        const QString no = order.orderNo();

        OrderItemData one, two;
        ASSERT_TRUE(one.load(conn(), no));
        ASSERT_TRUE(two.load(conn(), no));
        switch (c.first) {
        case First::ChangesTheCount:
            ASSERT_TRUE(one.setLineValues(0, 4, 1, 0, 0));
            ASSERT_TRUE(one.save(conn(), QStringLiteral("Quorvel")).ok);
            break;
        case First::SwapsTheLine: {
            one.removeLine(0);
            OrderLine other = line;
            other.stampId = second;
            other.countNew = 5;
            one.addLine(other);
            ASSERT_TRUE(one.save(conn(), QStringLiteral("Quorvel")).ok);
            break;
        }
        case First::DeletesTheOrder:
            ASSERT_TRUE(orderHoldings::deleteOrder(conn(), no).ok);
            break;
        }
        expectHoldingsAreTheirSum(0);
        const QMap<qint64, Counts> before = stored();
        ASSERT_TRUE(two.setLineValues(0, 3, 1, 0, 0));
        const OrderCheck r = two.save(conn(), QStringLiteral("Quorvel"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.changedElsewhere, !c.linesKept.isEmpty()) << r.message.toStdString();
        EXPECT_TRUE(two.isChanged()); // what the second window holds is still there
        expectHoldingsAreTheirSum(1);
        EXPECT_TRUE(stored() == before);
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("SELECT ifnull(group_concat(stamp_id || ':' || count_new), '') "
                                             "FROM tOrderWare WHERE order_no = ?"),
                              {no})
                      .toString(),
                  c.linesKept);
    }
}

// The counts stay inside 16 bits and never newly below 0, however they are reached.
TEST_F(HoldingsInvariant, CountsStayInsideTheirRange) {
    const qint64 stamp = stamps.first();
    const QMap<qint64, Counts> start = stored();
    struct Case {
        const char* what;
        QList<holdings::Delta> deltas;
        bool ok;
    } cases[] = {
        {"up to the top", {{stamp, holdings::kCountMax - start[stamp].mint, 0}}, true},
        {"one more", {{stamp, 1, 0}}, false},
        {"a merged pair passing the top", {{stamp, -1, 0}, {stamp, 2, 0}}, false},
        {"all the way down", {{stamp, -holdings::kCountMax, 0}}, true},
        {"below 0", {{stamp, -1, 0}}, false},
        {"an opening count below 0", {{stamp, 0, 0, -1 - start[stamp].mintInit}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QMap<qint64, Counts> before = stored();
        const holdings::Result r = holdings::apply(conn(), c.deltas);
        EXPECT_EQ(r.ok, c.ok) << r.message.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(stored() == before);
        }
    }
    const qint64 tooMany = holdings::kCountMax + 1;
    EXPECT_FALSE(holdings::setOpening(conn(), stamp, &tooMany, nullptr).ok);
}
