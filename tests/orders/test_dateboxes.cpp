// The program's masked date boxes typed into as a user types: after a click anywhere in the box,
// on an emptied box, or reached by the keys, every digit typed is kept, ASCII or full-width, by
// key or by an input method; leaving the box applies the box's own rule.
#include "app/db/columnsettingsdb.h"
#include "app/ui/actionbar.h"
#include "app/ui/datebox.h"
#include "classes/core/modclass.h"
#include "contacts/contactitemtab.h"
#include "orders/frmorderitem.h"
#include "stamps/core/modquotation.h"
#include "stamps/stampitemtab.h"
#include "tests/orders/orderbook.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace orderTest;

namespace {

enum class Box { PublishDate, Birthday, OrderDate };

const char* nameOf(Box box) {
    switch (box) {
    case Box::PublishDate:
        return "发行日期";
    case Box::Birthday:
        return "生日";
    case Box::OrderDate:
        return "日期";
    }
    return "";
}

// One box in its own window, shown and active, holding 2026-12-15.
struct OpenBox {
    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
    frmOrderItem* order = nullptr;

    explicit OpenBox(Box which) {
        switch (which) {
        case Box::PublishDate: {
            auto* pane = new StampItemTab;
            pane->Init(false);
            pane->SetStyle();
            pane->setClassCode(QStringLiteral("8"));
            pane->setItem(kNoRecord);
            window.reset(pane);
            box = pane->findChild<QLineEdit*>(QStringLiteral("txtPublishDate"));
            break;
        }
        case Box::Birthday: {
            auto* pane = new ContactItemTab;
            pane->Init(false);
            pane->SetStyle();
            pane->setItem(kNoRecord);
            window.reset(pane);
            box = pane->findChild<QLineEdit*>(QStringLiteral("txtBirthday"));
            break;
        }
        case Box::OrderDate:
            order = new frmOrderItem;
            window.reset(order);
            EXPECT_TRUE(order->Init(1010, ActionMode::New, QString()));
            box = order->txtOrderDate;
            break;
        }
        window->resize(900, 600);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (which != Box::OrderDate) box->setText(QStringLiteral("2026-12-15"));
    }
    ~OpenBox() {
        // The new order's placeholder goes with its window.
        if (order) order->abMain_ToolClick(QStringLiteral("miItemCancel"));
    }
};

// Where the caret is put before typing.
struct Click {
    const char* name;
    std::function<void(QLineEdit*)> put;
};

void clickAt(QLineEdit* box, int position) {
    box->setCursorPosition(position);
    const QRect caret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    box->setCursorPosition(position == 0 ? 10 : 0);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(caret.center().x(), box->height() / 2));
}

// A box reached by a key: the focus is taken elsewhere first.
void reachBy(QLineEdit* box, Qt::FocusReason reason) {
    box->window()->setFocus();
    box->clearFocus();
    box->setFocus(reason);
}

const Click kClicks[] = {
    {"a click between \"2026-1\" and \"2-15\"", [](QLineEdit* b) { clickAt(b, 6); }},
    {"a click at the start", [](QLineEdit* b) { clickAt(b, 0); }},
    {"a click in the year", [](QLineEdit* b) { clickAt(b, 2); }},
    {"a click on a separator", [](QLineEdit* b) { clickAt(b, 4); }},
    {"a click at the end", [](QLineEdit* b) { clickAt(b, 10); }},
    {"a click past the end",
     [](QLineEdit* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 4, b->height() / 2)); }},
    {"a click past the end of an emptied box",
     [](QLineEdit* b) {
         clickAt(b, 6);
         b->selectAll();
         QTest::keyClick(b, Qt::Key_Delete);
         QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 4, b->height() / 2));
     }},
    {"a click in the middle of an emptied box",
     [](QLineEdit* b) {
         clickAt(b, 6);
         b->selectAll();
         QTest::keyClick(b, Qt::Key_Backspace);
         clickAt(b, 6);
     }},
    {"reached by Tab", [](QLineEdit* b) { reachBy(b, Qt::TabFocusReason); }},
    {"reached by Shift+Tab", [](QLineEdit* b) { reachBy(b, Qt::BacktabFocusReason); }},
    {"as the window opens", [](QLineEdit*) {}},
};

// How the digits are typed.
struct Typing {
    const char* name;
    std::function<void(QLineEdit*, const QString&)> type;
};

QString fullWidth(const QString& digits) {
    QString wide;
    for (QChar c : digits)
        wide += QChar(0xFF10 + c.digitValue());
    return wide;
}

const Typing kTypings[] = {
    {"keys", [](QLineEdit* b, const QString& d) { QTest::keyClicks(b, d); }},
    {"full-width keys",
     [](QLineEdit* b, const QString& d) {
         for (QChar c : fullWidth(d))
             QTest::sendKeyEvent(QTest::Click, b, Qt::Key_unknown, QString(c), Qt::NoModifier);
     }},
    {"an input method",
     [](QLineEdit* b, const QString& d) {
         QInputMethodEvent commit;
         commit.setCommitString(fullWidth(d));
         QCoreApplication::sendEvent(b, &commit);
     }},
};

const Box kBoxes[] = {Box::PublishDate, Box::Birthday, Box::OrderDate};

} // namespace

class DateBoxes : public OrderBook {
protected:
    void SetUp() override {
        OrderBook::SetUp();
        modXArrayDB::loadColumnSettings();
        modClass::loadClassArrays(conn());
        ASSERT_TRUE(modQuotation::getCurrQuotation(conn()));
    }
    ScriptedMessages boxes;
};

// Each box, each way the caret is put and each way of typing: the eight digits typed are the date,
// never shifted into the digits that stood there; Tab leaves the box with that date taken, and the
// order is renumbered for it.
TEST_F(DateBoxes, EveryDateBoxKeepsWhatIsTypedAfterAnyClick) {
    for (Box which : kBoxes) {
        for (const Click& click : kClicks) {
            for (const Typing& typing : kTypings) {
                SCOPED_TRACE(std::string(nameOf(which)) + ", " + click.name + ", " + typing.name);
                OpenBox open(which);
                QLineEdit* box = open.box;
                if (std::string(click.name) == "as the window opens") {
                    if (which != Box::OrderDate) box->setFocus();
                    ASSERT_EQ(QApplication::focusWidget(), box);
                    box->setCursorPosition(10);
                }
                click.put(box);
                ASSERT_EQ(QApplication::focusWidget(), box);
                typing.type(box, QStringLiteral("20250101"));
                EXPECT_EQ(box->displayText(), QStringLiteral("2025-01-01"));
                QTest::keyClick(box, Qt::Key_Tab);
                EXPECT_NE(QApplication::focusWidget(), box);
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
                EXPECT_EQ(dateBox::read(box), QStringLiteral("2025-01-01"));
                if (open.order) {
                    EXPECT_EQ(open.order->txtOrderNo->text(), QStringLiteral("DIDA-20250101-0001"));
                    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tOrder WHERE order_date = '2025-01-01'")), 1);
                }
            }
        }
    }
}

// Digits that make no whole date, typed after a click in the middle and left by Tab: the issue
// date and the birthday become the date they make and the focus moves on, with no word; the
// order's date must be whole, so it is refused and the focus stays in the box.
TEST_F(DateBoxes, LeavingABoxAppliesItsOwnRule) {
    struct Case {
        const char* typed;
        const char* made;
    };
    const Case cases[] = {{"19871345", "1987"}, {"19870", "1987"}, {"19870230", "1987-02-30"}, {"1987131", "1987"}};
    for (Box which : kBoxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(which)) + " " + c.typed);
            OpenBox open(which);
            QLineEdit* box = open.box;
            const QString numberBefore = open.order ? open.order->txtOrderNo->text() : QString();
            clickAt(box, 0);
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            QTest::keyClick(box, Qt::Key_Tab);
            if (!open.order) {
                EXPECT_NE(QApplication::focusWidget(), box);
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
                EXPECT_EQ(dateBox::read(box), QString::fromLatin1(c.made));
                continue;
            }
            const QString made = QString::fromLatin1(c.made);
            if (made.size() == 10) {
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
                EXPECT_EQ(open.order->txtOrderNo->text(),
                          QStringLiteral("DIDA-") + QString(made).remove(u'-') + QStringLiteral("-0001"));
                continue;
            }
            EXPECT_EQ(boxes.lastText(), QStringLiteral("请输入完整日期!"));
            boxes.shown.clear();
            EXPECT_EQ(QApplication::focusWidget(), box);
            EXPECT_EQ(open.order->txtOrderNo->text(), numberBefore);
        }
    }
}
