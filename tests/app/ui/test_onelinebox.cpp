// One-line boxes hold what reaches them as one line, however it arrives.
#include "app/ui/commonkeys.h"
#include "app/ui/longtextbox.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct Way {
    const char* name;
    std::function<void(QLineEdit*, const QString&)> give;
};

const Way kWays[] = {
    {"Ctrl+V",
     [](QLineEdit* b, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
     }},
    {"Shift+Insert",
     [](QLineEdit* b, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         QTest::keyClick(b, Qt::Key_Insert, Qt::ShiftModifier);
     }},
    {"an input method's commit",
     [](QLineEdit* b, const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QCoreApplication::sendEvent(b, &commit);
     }},
    {"a drop",
     [](QLineEdit* b, const QString& t) {
         QMimeData data;
         data.setText(t);
         const QPoint at(b->width() - 2, b->height() / 2);
         QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &enter);
         QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &move);
         QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &drop);
     }},
};

} // namespace

// A text pasted, committed or dropped into a one-line box (a plain box, a name's long-text box):
// line breaks and tabs become blanks, other control characters are left out, and the text after
// a NUL stays.
TEST(OneLineBoxes, APastedTextIsOneLineAndNothingElseIsLost) {
    commonKeys::install();
    struct Case {
        QString given;
        QString held;
    };
    const Case cases[] = {
        {QStringLiteral("蓝军邮\r\n第二行"), QStringLiteral("蓝军邮 第二行")},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a b c d")},
        {QStringLiteral("前") + QChar(0) + QStringLiteral("后"), QStringLiteral("前后")},
        {QStringLiteral("x\x01\x1b\x7fy"), QStringLiteral("xy")},
        {QStringLiteral("一行\u2028二行"), QStringLiteral("一行 二行")},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + " " + c.held.toStdString());
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* plain = new QLineEdit(&window);
            auto* name = new LongTextBox(&window);
            layout->addWidget(plain);
            layout->addWidget(name);
            window.show();
            QApplication::setActiveWindow(&window);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            for (QLineEdit* box : {plain, static_cast<QLineEdit*>(name)}) {
                box->setFocus();
                way.give(box, c.given);
                EXPECT_EQ(box->text(), c.held);
            }
        }
    }
}
