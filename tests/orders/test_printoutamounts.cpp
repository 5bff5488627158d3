// The amounts of every print-out: the largest the program accepts prints on one line in its
// column, at the report's size where the column is wide enough and smaller where it is not, in
// the rows and in the totals. An amount broken over two lines reads as two amounts.
#include "app/print/reportdefinition.h"
#include "app/print/textfit.h"
#include "contacts/rptcontactlist.h"
#include "orders/rptorderlist.h"
#include "stamps/rptstamplist.h"
#include "stamps/rptstampmylist.h"

#include <gtest/gtest.h>

TEST(PrintOutAmounts, TheLargestAmountPrintsOnOneLineInEveryPrintOut) {
    const struct {
        const char* name;
        report::Definition def;
    } printOuts[] = {
        {"stamp list", rptStampList::definition()},
        {"holdings", rptStampMyList::definition()},
        {"contacts", rptContactList::definition()},
        {"orders", rptOrderList::definition()},
    };
    const report::TextFitter fitter(report::kFontFamily);
    int amounts = 0;
    for (const auto& p : printOuts) {
        for (const report::Band* band : {&p.def.detail, &p.def.reportFooter}) {
            for (const report::Control& c : band->controls) {
                if (c.format.isEmpty() || !c.format.contains(QLatin1Char('0'))) continue;
                ++amounts;
                for (const double value : {999999999.99, -999999999.99}) {
                    const QString text = report::formatValue(value, c.format);
                    const double points = c.pointSize > 0 ? c.pointSize : p.def.pointSize;
                    const report::FittedText f =
                        fitter.fit(text, points, c.bold, report::textBox(c).width, band->height - c.top);
                    const std::string what =
                        std::string(p.name) + " " + c.name.toStdString() + " " + text.toStdString();
                    ASSERT_EQ(f.lines.size(), 1) << what;
                    EXPECT_EQ(f.lines.first(), text) << what;
                    EXPECT_LE(fitter.metrics(f.points, c.bold).horizontalAdvance(text), report::textBox(c).width + 0.5)
                        << what;
                }
            }
        }
    }
    // The market prices and values of the stamp print-outs and the orders' amounts at the least.
    EXPECT_GE(amounts, 6);
}
