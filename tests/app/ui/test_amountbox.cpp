// The amount box: an amount it cannot hold is shown as the lists show it and kept, exactly, until
// the user types; one it holds is shown as a number.
#include "app/ui/amountbox.h"
#include "app/ui/widgethelpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(AmountBox, AnAmountItCannotHoldIsShownAsTheListsShowItAndKeptUntilTyped) {
    const double inf = std::numeric_limits<double>::infinity();
    QWidget window;
    auto* box = new AmountBox(&window);
    // As the stamp panes set their boxes up.
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::DefaultNumberOptions);
    box->setLocale(numbers);
    box->setGroupSeparatorShown(true);
    box->setDecimals(2);
    box->setRange(-1e12, 1e12);
    box->setKeyboardTracking(false);
    auto* other = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const struct {
        double amount;
        const char* text;
    } rows[] = {{inf, "∞"},
                {-inf, "-∞"},
                {std::nan(""), "非数值"},
                {1e308, "1e+308"},
                {-2e12, "-2,000,000,000,000.00"},
                {1234.5, "1,234.50"},
                {-1.5, "-1.50"},
                {0.125, "0.13"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // As the panes load it: through the property.
        modCommon::setTagValue(box, r.amount);
        EXPECT_EQ(box->text(), QString::fromUtf8(r.text));
        ASSERT_TRUE(box->untouched().has_value());
        if (std::isnan(r.amount))
            EXPECT_TRUE(std::isnan(*box->untouched()));
        else
            EXPECT_EQ(*box->untouched(), r.amount);
        // The focus passing through leaves it as it was.
        box->setFocus();
        other->setFocus();
        EXPECT_EQ(box->text(), QString::fromUtf8(r.text));
        EXPECT_TRUE(box->untouched().has_value());
    }

    // Typed over, the box holds what was typed.
    modCommon::setTagValue(box, inf);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("12.5"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->untouched().has_value());
    EXPECT_EQ(box->value(), 12.5);
    EXPECT_EQ(box->amount(), 12.5);
}
