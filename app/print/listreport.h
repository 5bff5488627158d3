// The shape every list print-out of the program shares: a title across the middle of the first
// page, one caption per column over a rule, one line per row, the page footer with the company
// line, "打印日期：%d" and "第%p页 共%P页" under a rule, and the report footer "合计：" with the
// record count and a total. A print-out is its columns and, where it differs, a few changes to
// the definition this gives.
#pragma once

#include "app/print/reportdocument.h"

namespace report {

struct Column {
    Column(QString captionName_, QString caption_, QString fieldName_, QString field_, int left_, int width_,
           QString format_ = QString(), Align align_ = Align::Left, int fieldWidth_ = 0)
        : captionName(std::move(captionName_)), caption(std::move(caption_)), fieldName(std::move(fieldName_)),
          field(std::move(field_)), left(left_), width(width_), format(std::move(format_)), align(align_),
          fieldWidth(fieldWidth_) {}

    QString captionName; // the caption label: "lblStampCode"
    QString caption;     // "志号"
    QString fieldName;   // the detail text box: "txtCode"
    QString field;       // "stamp_code"
    int left = 0;
    int width = 0;
    QString format;
    Align align = Align::Left;
    int fieldWidth = 0; // the text box's own width where it differs from the caption's
};

// Band heights and control places in twips; the controls are 300 high, the title 405.
Definition listReport(const QString& name, const QString& title, const QList<Column>& columns, int detailHeight = 300);

// The company line of the page footer: the application's name, a blank and its home page.
QString companyLine();

// A list print-out to show: the company line, the rows of the query with its bound values,
// "N条记录" and an empty total. The rows a list window has read of the same query to its end
// (listed) are printed as they are, not read again; else the query is started and its rows are
// read while the document is prepared (Document::prepareSome). Throws what report::prepare throws.
std::shared_ptr<Document> prepareList(db::Connection& conn, Definition def, const QString& sql,
                                      const QVariantList& params, const QDate& printDate,
                                      std::shared_ptr<db::Recordset> listed = {});

} // namespace report
