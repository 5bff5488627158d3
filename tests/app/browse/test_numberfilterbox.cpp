// The search's number boxes (面值, 行情, 数量) take full-width digits, typed by an input method or
// pasted, as the digits they are, as every number box of the program does.
#include "app/browse/numberfilterbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(NumberFilterBoxes, FullWidthDigitsAreTakenAsDigits) {
    NumberFilterBox filter;
    filter.chk->setChecked(true);
    filter.panel->setVisible(true);
    filter.show();
    QApplication::setActiveWindow(&filter);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&filter));
    struct Way {
        const char* name;
        void (*give)(QLineEdit*, const QString&);
    };
    const Way ways[] = {{"paste",
                         [](QLineEdit* b, const QString& t) {
                             QGuiApplication::clipboard()->setText(t);
                             QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
                         }},
                        {"input method", [](QLineEdit* b, const QString& t) {
                             QInputMethodEvent commit;
                             commit.setCommitString(t);
                             QCoreApplication::sendEvent(b, &commit);
                         }}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QLineEdit* box = filter.txtOne;
        box->clear();
        box->setFocus();
        way.give(box, QStringLiteral("１２．５"));
        EXPECT_EQ(box->text(), QStringLiteral("12.5"));
        way.give(box, QStringLiteral("０"));
        EXPECT_EQ(box->text(), QStringLiteral("12.50"));
    }
}
