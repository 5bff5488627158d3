// What the stamp item pane reads and works out, free of widgets: one stamp with its prices in the
// current quotation set, its themes, its trades, its prices over
// every set in the order of the dates they spell, and the holdings statistics.
//
// Ids reach SQL only as bound numbers. Everything runs on the shared connection and
// throws on failure for the pane's error tail.
#pragma once

#include "app/core/columnsettings.h"
#include "app/core/domainfacts.h"
#include "app/core/recordid.h"
#include "app/db/recordset.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

namespace db {
class Connection;
}

namespace stampItem {

// One stamp as vStamp gives it for one quotation set.
struct StampRecord {
    RecordId stampId = kNoRecord;
    QString classCode;
    QString stampCode;
    QString stampName;
    QString publishDate;
    QString unitCode;
    QString typeCode;
    QString valueMoneyCode;
    QString remark;
    QString memo;
    qint16 hasScattered = 0;
    double priceOri = 0;
    qint16 countNewInit = 0;
    qint16 countCancelInit = 0;
    qint16 countNew = 0;
    qint16 countCancel = 0;
    double priceMarketNew = 0;
    double priceMarketCancel = 0;
    double priceMarketSum = 0;
    QByteArray pic;
    QString picExt;

    // A stored picture counts only with an extension of exactly three characters.
    bool hasPicture() const { return picExt.size() == 3; }
};

// The stamp in that quotation set; nothing when the set is kNoRecord (no set is current) or the stamp
// has no row in it. The texts take "" for Null; a Null in a number or code column throws
// 94 "Invalid use of Null", and a count beyond 16 bits 6 "Overflow".
std::optional<StampRecord> loadStamp(db::Connection& conn, RecordId stampId, RecordId quotationId);
// The reads above and below that fill a stamp's pane (its record, themes, trades and prices), as
// texts whose tables the engine can name.
QStringList paneReads();

// The tick array of the theme grid: a row per row of the theme class array, in its order, with
// columns tick (0), code and name.
XArrayPtr makeThemeArray(const XArray& themes);
// The theme codes linked to the stamp; none for kNoRecord.
QSet<qint64> stampThemeIds(db::Connection& conn, RecordId stampId);
// Ticks exactly the rows whose code is linked.
void tickThemes(XArray& themeArray, const QSet<qint64>& linked);

// --- Trades ----------------------------------------------------------------------------------
// Status of a cancelled order: its lines are no trades.
inline const QString kOrderCancelled = QString::fromLatin1(domain::kStatusCancelled);
// The stamp's order lines with the fields of the trades columns, cancelled orders left out, by
// order number descending; no rows for kNoRecord.
std::shared_ptr<db::Recordset> queryHistory(db::Connection& conn, const XArray& columns, RecordId stampId);

// --- Price history ---------------------------------------------------------------------------
// The date a quotation set's free-text date spells, as a key that sorts as text: "2009-9",
// "2009-09" and "2009年9月" give one key, which sorts before that of "2009-10"; "20090901" gives
// that of "2009-9-1". A text that spells no date (no four-digit year first) keeps its own text
// behind a lower mark, so it sorts before every date.
QString quotationDateKey(const QString& dateText);
// a is older than b by the dates they spell (ties by the text itself).
bool quotationDateLess(const QString& a, const QString& b);

// The stamp's prices in every set with the fields of the quotation columns, the newest date
// first; no rows for kNoRecord.
std::shared_ptr<db::Recordset> queryQuotations(db::Connection& conn, const XArray& columns, RecordId stampId);

// The chart's points, oldest first, read from the rows queryQuotations gives.
struct ChartPoints {
    QStringList labels;
    QVector<double> mint;
    QVector<double> used;
};
ChartPoints chartPoints(db::Recordset& quotations);

// --- Statistics ------------------------------------------------------------------------------
struct Holdings {
    qint16 countNewInit = 0;
    qint16 countCancelInit = 0;
    qint16 countNew = 0;
    qint16 countCancel = 0;
    double priceMarketNew = 0;
    double priceMarketCancel = 0;
    double priceMarketSum = 0;
};
// The 3 x 4 statistics: opening stock, copies held (counts and their 32-bit sums) and market value
// (money texts).
XArrayPtr makeStatArray(const Holdings& h);
// The same bounds with every cell empty, for no stamp.
XArrayPtr emptyStatArray();

} // namespace stampItem
