/*
 * Creates the opening-stock grid window with the stock-init function, a StockInitList pane and the
 * window's title.
 */
#include "stamps/frmstockinit.h"

#include "stamps/core/stampquery.h"

frmStockInit::frmStockInit(QWidget* parent)
    : BatchGridWindow(QStringLiteral("frmStockInit"), StampQuery::kFunctionStockInit, parent) {
    setPane(new StockInitList(this));
    mixList->setObjectName(QStringLiteral("mixList"));
    Form_Load(QStringLiteral("邮品期初库存设置"));
}
