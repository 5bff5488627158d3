// The totals of the holdings over a list of stamps: copies held mint and used, their sum, and the
// market value of each. The stamp list shows them on its statistics tab and in its caption; the
// print-outs add the same figures under their lists.
#pragma once

#include <QVariant>

class XArray;
namespace db {
class Recordset;
}

namespace stampHoldings {

struct Totals {
    // False when there was nothing to add up (a statistics query without its row).
    bool found = false;
    // Mint copies, their value, used copies, their value, all copies, their value; empty when
    // no stamp was listed, as the statistics query gives them.
    QVariant cells[6];
    // The value of all copies, 0 when none or when the engine's sum is Null (∞ and -∞ both
    // held); ±∞ when a held copy's price is; never NaN.
    double marketValue = 0;
};

// Adds the totals up from listed rows that carry count_new, count_cancel, price_market_new and
// price_market_cancel; false when a field is missing.
bool fromRows(const db::Recordset& rows, Totals& totals);

// The same totals added up while a list's rows are still being read: each call of addRead takes
// the rows read since the last one, so a long list is added up slice by slice as it arrives and
// never walked a second time.
class RunningTotals {
public:
    // Starts over on rows (null: none); false when they lack a field the totals need.
    bool restart(const db::Recordset* rows);
    // Whether the rows restart was given carry the fields.
    bool usable() const { return m_rows != nullptr; }
    // Adds the rows read since the last call.
    void addRead();
    // Every row read so far is added.
    bool allAdded() const;
    // A few rows written in place, so that the totals follow them without adding every row up
    // again: each row's part taken out before it changes or leaves, put in once it has changed or
    // come; then rowsFollowed() says the rows as they are now are all added.
    void takeOut(int row);
    void putIn(int row);
    void rowsFollowed();
    Totals totals() const;

private:
    // The row's part added to the totals, sign times.
    void add(int row, int sign);

    // A value column's sum kept as the engine's sum() would give it over the rows in, whatever the
    // order they came and went in: the finite terms apart, the infinite ones counted, terms the
    // engine makes Null (0 × ∞, a Null) left out. A sum of doubles alone goes to NaN for good once
    // an ∞ is taken out again, and reads 0 × ∞ as NaN where the engine reads Null.
    struct ValueSum {
        // The finite terms summed exactly, in fixed point over every double's bits (2^-1074 to
        // 2^1024, 32 of them a limb): taking a term out gives back exactly what was there before,
        // however far apart the amounts are; only the value read is rounded.
        static constexpr int kLimbs = 69;
        qint64 limbs[kLimbs] = {};
        int unsettled = 0; // adds since the carries were last settled
        qint64 terms = 0;  // the terms that are not Null, infinite ones included
        qint64 plusInfinite = 0, minusInfinite = 0;
        void add(double term, int sign);
        void settle();
        double finiteValue();
        // The engine's sum: Null (invalid) over no terms or over both infinities.
        QVariant value();
    };

    const db::Recordset* m_rows = nullptr;
    int m_fields[4] = {-1, -1, -1, -1}; // count_new, count_cancel, price_market_new, price_market_cancel
    int m_added = 0;
    qint64 m_rowsIn = 0; // rows added less rows taken out
    qint64 m_sumNew = 0, m_sumCancel = 0;
    ValueSum m_valueNew, m_valueCancel;
};

// What the statistics query gives for a sum of two sums: Null when either is, or when they are
// the two infinities.
QVariant addedSums(const QVariant& a, const QVariant& b);
// What the engine makes of a count times a price: Null (NaN here) for 0 × ∞.
double engineProduct(double count, double price);
// Reads the totals from the one row of the statistics query (the *_stat fields).
Totals fromStatRow(const db::Recordset& stat);
// Writes them into row 0 of the list's statistics array ("市值" and the six cells); a totals
// without its row leaves the array as it is.
void writeStatRow(const Totals& totals, XArray& stat);

} // namespace stampHoldings
