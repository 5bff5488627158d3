// The holdings print-out: stamps with opening stock, holdings and market values under a title
// the caller gives, with the number of stamps and their total market value at the end. The main
// window prints the whole collection ("我的收藏") and the loose stamps ("我的散票") with it, the
// stamp window its current list ("邮品收藏信息").
#pragma once

#include "app/print/reportdocument.h"
#include "stamps/core/stampquery.h"

#include <memory>

class QWidget;

namespace rptStampMyList {

report::Definition definition();

// Runs the list query and the sum query (one row: rs_count, price_market_stat) and sets the
// title, the company line, "N条记录" and "￥" with the total. An empty result prints "0条记录"
// and "￥0.00". A failure shows the error window, writes "rptStampMyList.Init()" to the log and
// answers nullptr.
std::shared_ptr<report::Document> Init(const QString& title, const SqlText& sql, const SqlText& sqlSum,
                                       const QDate& printDate = QDate::currentDate());

// The main window's two holdings print-outs.
enum class Holdings { Collection, Scattered };
inline const QString kNoCurrentQuotation = QStringLiteral("当前没有设置行情，请先在行情管理中设置当前行情!");

// The list and sum queries, built as the stamp window builds its own (column group 0 as select
// list, the current quotation set bound) with the holdings condition as the option. False when
// no quotation set is current.
bool holdingsQueries(Holdings kind, SqlText& list, SqlText& sum);
// The tools miStatQuorvel and miStatMyScattered: without a current set a warning and nothing
// else; otherwise the print-out in the preview, modal over parent.
void showHoldings(Holdings kind, QWidget* parent);

} // namespace rptStampMyList
