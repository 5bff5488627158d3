// The helpers over plain controls: read-only looks, the loaded value kept as a tag, tab captions.
#include "app/core/apperror.h"
#include "app/ui/widgethelpers.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Counts the layout requests a widget receives.
class LayoutRequests : public QObject {
public:
    int count = 0;
    // It lets every event through and only counts, so the tab widget lays out as it would without
    // it.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

} // namespace

// Making a control read-only keeps its base colour, and a colour is applied only when one is
// given. A control without a read-only mode and a null control throw with the numbers the test
// expects.
TEST(ModCommonControls, SetReadOnlyAndBackColour) {
    QLineEdit edit;
    const QColor before = edit.palette().color(QPalette::Base);
    modCommon::setReadOnly(&edit, true);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), before);

    modCommon::setReadOnly(&edit, false, QColor(0xCC, 0xFF, 0x00));
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0xCC, 0xFF, 0x00));

    QPushButton button;
    EXPECT_EQ(thrownNumber([&] { modCommon::setReadOnly(&button, true); }), 438);
    EXPECT_EQ(thrownNumber([] { modCommon::setReadOnly(nullptr, true); }), 91);
}

// The tag holds the loaded value apart from the text, so an edit makes the two differ; an empty
// variant clears both.
TEST(ModCommonControls, TagKeepsTheLoadedValue) {
    QLineEdit edit;
    modCommon::setTagText(&edit, QStringLiteral("中国邮票"));
    EXPECT_EQ(edit.text(), QStringLiteral("中国邮票"));
    EXPECT_EQ(modCommon::tagOf(&edit), QStringLiteral("中国邮票"));
    edit.setText(QStringLiteral("changed"));
    EXPECT_NE(edit.text(), modCommon::tagOf(&edit));
    modCommon::setTagText(&edit, QVariant());
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(modCommon::tagOf(&edit), QString());

    QSpinBox spin;
    spin.setRange(0, 1000);
    modCommon::setTagValue(&spin, 12);
    EXPECT_EQ(spin.value(), 12);
    EXPECT_EQ(modCommon::tagOf(&spin), QStringLiteral("12"));
    // A text that is not a number, an empty variant, the wrong control for a value and a null
    // control each throw their own number.
    EXPECT_EQ(thrownNumber([&] { modCommon::setTagValue(&spin, QStringLiteral("abc")); }), 13);
    EXPECT_EQ(thrownNumber([&] { modCommon::setTagValue(&spin, QVariant()); }), 94);
    EXPECT_EQ(thrownNumber([&] { modCommon::setTagValue(&edit, 1); }), 438);
    EXPECT_EQ(thrownNumber([&] { modCommon::setTagText(nullptr, 1); }), 91);
}

TEST(ModCommonControls, TabCaptionLaysTheTabsOutOnlyWhenItChanges) {
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("查询结果(0)"));
    tabs.addTab(new QWidget, QStringLiteral("统计信息"));
    tabs.show();
    // Events from showing the tabs are processed before the filter is installed, so only requests
    // caused by the caption changes are counted.
    QApplication::processEvents();
    LayoutRequests requests;
    tabs.installEventFilter(&requests);

    // Setting the caption already shown causes no layout request, while a new caption changes only
    // its own tab and does cause one.
    modCommon::setTabCaption(&tabs, 0, QStringLiteral("查询结果(0)"));
    QApplication::processEvents();
    EXPECT_EQ(requests.count, 0);

    modCommon::setTabCaption(&tabs, 0, QStringLiteral("查询结果(记录数:1000)"));
    QApplication::processEvents();
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("查询结果(记录数:1000)"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("统计信息"));
    EXPECT_GT(requests.count, 0);
    // A null tab widget is expected to return without throwing, since an escaping exception would
    // fail the test.
    modCommon::setTabCaption(nullptr, 0, QStringLiteral("x"));
}
