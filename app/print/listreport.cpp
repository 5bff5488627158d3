/*
 * Builds the definition shared by the list print-outs from a column list, and prepares a document
 * from a definition and a query. listReport lays out the bands in twips, giving each column a bold
 * caption in the page header and a bound field in the detail band. prepareList fills in the footer
 * texts, then either reuses a list window's recordset or opens the query afresh.
 */
#include "app/print/listreport.h"

#include "app/core/clslangchs.h"
#include "app/db/connection.h"

namespace report {

namespace {

Control label(const QString& name, const QString& text, int left, int width, int top, Align align = Align::Left) {
    Control c;
    c.name = name;
    c.text = text;
    c.left = left;
    c.width = width;
    c.top = top;
    c.align = align;
    return c;
}

} // namespace

Definition listReport(const QString& name, const QString& title, const QList<Column>& columns, int detailHeight) {
    Definition def;
    def.name = name;
    // A content width of 13958 gives 13612; both rules, under the captions and at the top of the
    // page footer, span this width.
    const int width = def.contentWidth() - 346; // 13612: the width the print-outs were drawn to

    def.reportHeader.height = 690;
    // The title box runs from 3402 to 10197, with its text centred in it.
    Control t = label(QStringLiteral("lblTitle"), title, 3402, 6795, 120, Align::Center);
    t.height = 405;
    t.bold = true;
    t.pointSize = 16;
    def.reportHeader.controls.append(t);

    def.pageHeader.height = 450;
    def.detail.height = detailHeight;
    for (const Column& col : columns) {
        Control caption = label(col.captionName, col.caption, col.left, col.width, 60, col.align);
        caption.bold = true;
        def.pageHeader.controls.append(caption);
        Control field;
        field.name = col.fieldName;
        field.field = col.field;
        field.left = col.left;
        // A fieldWidth of 0 or less gives the field its caption's width.
        field.width = col.fieldWidth > 0 ? col.fieldWidth : col.width;
        field.top = 0;
        // A field is never taller than the detail band, so a band of 200 gives fields 200 high.
        field.height = std::min(300, detailHeight);
        field.format = col.format;
        field.align = col.align;
        def.detail.controls.append(field);
    }
    def.pageHeader.rules.append({400, 0, width});

    def.pageFooter.height = 450;
    def.pageFooter.rules.append({30, 0, width});
    def.pageFooter.controls.append(label(QStringLiteral("lblCorpName"), QString(), 20, 9060, 90));
    def.pageFooter.controls.append(
        label(QStringLiteral("lblPrintDate"), QStringLiteral("打印日期：%d"), 9071, 2836, 90));
    def.pageFooter.controls.append(
        label(QStringLiteral("lblPageNo"), QStringLiteral("第%p页 共%P页"), 11906, 1695, 90, Align::Right));

    def.reportFooter.height = 375;
    def.reportFooter.controls.append(label(QStringLiteral("lblTotal"), QStringLiteral("合计："), 9638, 1125, 45));
    def.reportFooter.controls.append(label(QStringLiteral("lblCountTotal"), QString(), 10772, 1134, 45));
    def.reportFooter.controls.append(
        label(QStringLiteral("lblPriceMarketTotal"), QString(), 11906, 1691, 45, Align::Right));
    return def;
}

QString companyLine() {
    return gLang().APP_NAME + QLatin1Char(' ') + gLang().APP_WEB_HOME;
}

std::shared_ptr<Document> prepareList(db::Connection& conn, Definition def, const QString& sql,
                                      const QVariantList& params, const QDate& printDate,
                                      std::shared_ptr<db::Recordset> listed) {
    // The definition is taken by value, so these texts change only this print-out's copy.
    def.setText(QStringLiteral("lblCorpName"), companyLine());
    def.setText(QStringLiteral("lblPriceMarketTotal"), QString());
    // A list still reading gives its rows as they come; one whose reading stopped short gives none.
    const bool sameRows =
        listed && listed->isOpen() && !listed->isCut() && listed->sql() == sql && listed->params() == params;
    // The document calls this with the number of rows it read; 12 rows give "12" followed by
    // gLang().RECORDS.
    auto count = [](Definition& d, int rows) {
        d.setText(QStringLiteral("lblCountTotal"), QString::number(rows) + gLang().RECORDS);
    };
    if (!sameRows)
        return std::make_shared<Document>(std::move(def), conn.openWholeQuery(sql, params), printDate, count);
    // The last argument reopens the query when the document needs the rows again. It captures conn
    // by reference, so the connection must outlive the document.
    return std::make_shared<Document>(std::move(def), std::move(listed), printDate, count,
                                      [&conn, sql, params] { return conn.openWholeQuery(sql, params); });
}

} // namespace report
