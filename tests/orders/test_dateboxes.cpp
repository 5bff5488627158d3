// The program's masked date boxes typed into as a user types: after a click anywhere in the box,
// on an emptied box, or reached by the keys, every digit typed is kept, ASCII or full-width, by
// key or by an input method; leaving the box applies the box's own rule.
#include "app/db/columnsettingsdb.h"
#include "app/ui/actionbar.h"
#include "app/ui/amountbox.h"
#include "app/ui/datebox.h"
#include "classes/core/modclass.h"
#include "contacts/contactitemtab.h"
#include "orders/frmorderitem.h"
#include "stamps/core/modquotation.h"
#include "stamps/stampitemtab.h"
#include "tests/orders/orderbook.h"
#include "tests/orders/orderkeys.h"
#include "tests/until.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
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
        box->setText(QStringLiteral("2026-12-15"));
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
                    // A number of that day; those the windows before took and gave up are not given again.
                    EXPECT_TRUE(open.order->txtOrderNo->text().startsWith(QStringLiteral("DIDA-20250101-")))
                        << open.order->txtOrderNo->text().toStdString();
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

namespace {

// Full-width forms of the digits and separators, as an input method or a Chinese table gives them.
QString fullWidthText(const QString& text) {
    QString wide;
    for (QChar c : text)
        wide += c == QLatin1Char(' ') ? QChar(0x3000) : QChar(char16_t(c.unicode() - 0x21 + 0xFF01));
    return wide;
}

// Ways a text reaches a box.
struct Arrival {
    const char* name;
    std::function<void(QLineEdit*, const QString&)> give;
};

void paste(QLineEdit* box, const QString& text, QKeyCombination keys) {
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, keys.key(), keys.keyboardModifiers());
}

const Arrival kArrivals[] = {
    {"keys",
     [](QLineEdit* b, const QString& t) {
         for (QChar c : t)
             QTest::sendKeyEvent(QTest::Click, b, Qt::Key_unknown, QString(c), Qt::NoModifier);
     }},
    {"an input method's commit",
     [](QLineEdit* b, const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QCoreApplication::sendEvent(b, &commit);
     }},
    {"Ctrl+V", [](QLineEdit* b, const QString& t) { paste(b, t, Qt::CTRL | Qt::Key_V); }},
    {"Shift+Insert", [](QLineEdit* b, const QString& t) { paste(b, t, Qt::SHIFT | Qt::Key_Insert); }},
    {"the context menu's 粘贴",
     [](QLineEdit* b, const QString& t) {
         QGuiApplication::clipboard()->setText(t);
         QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), b->mapToGlobal(QPoint(5, 5)));
         QCoreApplication::sendEvent(b, &request);
         QMenu* menu = b->findChild<QMenu*>();
         ASSERT_NE(menu, nullptr);
         QAction* pasteAction = nullptr;
         for (QAction* a : menu->actions())
             if (a->objectName() == QLatin1String("edit-paste")) pasteAction = a;
         ASSERT_NE(pasteAction, nullptr);
         pasteAction->trigger();
         menu->close();
         settleTurns(); // the close's own events, before the focus is given back
         // The closed menu gives the focus back to the box, as on a desktop.
         QApplication::setActiveWindow(b->window());
         b->setFocus(Qt::PopupFocusReason);
     }},
    {"a drop",
     [](QLineEdit* b, const QString& t) {
         QMimeData data;
         data.setText(t);
         const QPointF at(b->width() / 2.0, b->height() / 2.0);
         // As a drag arrives: entering, moving over, then dropped.
         QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &enter);
         QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &move);
         QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(b, &drop);
     }},
};

} // namespace

// Each box, each way a text arrives, each caret place: a date given whole, in half- or full-width,
// with or without separators, with a blank before it, is the box's date, every digit where the
// text puts it; Tab takes it with no word, and the order is renumbered for it.
TEST_F(DateBoxes, EveryWayTextArrivesKeepsWhatTheUserGave) {
    const char* texts[] = {"2025-03-01", "20250301", " 2025-03-01", "2025/3/1", "2025.03.01", "2025年3月1日"};
    const Click places[] = {
        kClicks[0], kClicks[1], kClicks[3], kClicks[4], {"the whole date selected", [](QLineEdit* b) {
                                                             clickAt(b, 6);
                                                             b->selectAll();
                                                         }}};
    for (Box which : kBoxes) {
        for (const Arrival& arrival : kArrivals) {
            for (const Click& place : places) {
                for (const char* ascii : texts) {
                    for (bool wide : {false, true}) {
                        const QString text = QString::fromUtf8(ascii);
                        if (text.contains(u'年') && wide) continue;
                        const QString given = wide ? fullWidthText(text) : text;
                        SCOPED_TRACE(std::string(nameOf(which)) + ", " + arrival.name + ", " + place.name + ", \"" +
                                     given.toStdString() + "\"");
                        OpenBox open(which);
                        QLineEdit* box = open.box;
                        place.put(box);
                        ASSERT_EQ(QApplication::focusWidget(), box);
                        arrival.give(box, given);
                        EXPECT_TRUE(until([&] { return dateBox::read(box) == QStringLiteral("2025-03-01"); }))
                            << box->displayText().toStdString();
                        QTest::keyClick(box, Qt::Key_Tab);
                        settleTurns();
                        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
                        boxes.shown.clear();
                        EXPECT_EQ(box->displayText(), QStringLiteral("2025-03-01"));
                        if (open.order) {
                            EXPECT_TRUE(open.order->txtOrderNo->text().startsWith(QStringLiteral("DIDA-20250301-")))
                                << open.order->txtOrderNo->text().toStdString();
                        }
                    }
                }
            }
        }
    }
}

// A year pasted after "2026-" is a year, never a month and a day; a part pasted is typed at the
// caret; what is no date is refused with a word and the box keeps its date.
TEST_F(DateBoxes, APasteIsADateOrAPartOrIsSaid) {
    struct Case {
        int caret;
        const char* pasted;
        const char* shown; // right after the paste
        const char* said;  // the start of the word said, "" for none
    };
    const Case cases[] = {
        {5, "1987", "1987-  -  ", ""},
        {5, "１９８７０３１５", "1987-03-15", ""},
        {8, "01", "2026-12-01", ""},
        {10, "01", "2026-12-15", "日期已写满，多出的“01”未收下"},
        {5, "abc", "2026-12-15", "“abc”不是日期"},
        {5, "2025-03-01-02", "2026-12-15", "“2025-03-01-02”不是日期"},
        {5, "202503011", "2026-12-15", "“202503011”不是日期"},
    };
    for (Box which : {Box::PublishDate, Box::OrderDate}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nameOf(which)) + " " + c.pasted);
            boxes.shown.clear();
            OpenBox open(which);
            QLineEdit* box = open.box;
            const QString shown = QString::fromUtf8(c.shown);
            clickAt(box, c.caret);
            paste(box, QString::fromUtf8(c.pasted), Qt::CTRL | Qt::Key_V);
            if (*c.said) {
                EXPECT_TRUE(until([&] { return !boxes.shown.isEmpty(); })) << "nothing was said";
            }
            settleTurns();
            EXPECT_EQ(box->displayText(), shown);
            if (*c.said) {
                EXPECT_TRUE(boxes.lastText().startsWith(QString::fromUtf8(c.said))) << boxes.lastText().toStdString();
            } else {
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            }
        }
    }
}

// One digit more than the places hold: the date typed earlier stays, and the box says the digit it
// left out; leaving keeps that date (the issue date and birthday by their rule, the order's whole).
TEST_F(DateBoxes, OneDigitTooManyKeepsTheEarlierDate) {
    for (Box which : kBoxes) {
        SCOPED_TRACE(nameOf(which));
        OpenBox open(which);
        QLineEdit* box = open.box;
        clickAt(box, 0);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("19870315"));
        // "105" typed before the day: the day is 10, the 5 has no place.
        clickAt(box, 8);
        QTest::keyClicks(box, QStringLiteral("105"));
        EXPECT_EQ(box->displayText(), QStringLiteral("1987-03-10"));
        const auto said = boxes.shown.size();
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_TRUE(until([&] { return boxes.shown.size() > said; })) << "the dropped digit is said";
        EXPECT_EQ(boxes.lastText(), QStringLiteral("日期已写满，多出的“5”未收下，日期仍是 1987-03-10。"));
        EXPECT_EQ(dateBox::read(box), QStringLiteral("1987-03-10"));
        if (open.order) {
            EXPECT_EQ(open.order->txtOrderNo->text(), QStringLiteral("DIDA-19870310-0001"));
        }
    }
}

class NumberBoxes : public DateBoxes {};

// 面值 and the order line's 新票单价 and 新票数量, each given its text by keys, an input method and a
// paste: full-width digits, groups and an exponent are read as the boxes show numbers, the same
// in every box; a number beyond 面值's range is said, never cut to fewer digits.
TEST_F(NumberBoxes, EveryWayTextArrivesIsReadAsTheBoxShowsNumbers) {
    struct Case {
        const char* text;
        double price;
    };
    const Case cases[] = {{"1,234.50", 1234.5}, {"１２３４.５", 1234.5}, {"１，２３４．５０", 1234.5}, {"1e5", 100000},
                          {" 12 ", 12},         {"１ｅ２", 100}};
    const Arrival* ways[] = {&kArrivals[0], &kArrivals[1], &kArrivals[2]};
    for (const Arrival* way : ways) {
        for (const Case& c : cases) {
            const QString text = QString::fromUtf8(c.text);
            SCOPED_TRACE(std::string(way->name) + " \"" + c.text + "\"");
            {
                OpenBox open(Box::PublishDate);
                auto* value = open.window->findChild<AmountBox*>(QStringLiteral("txtPriceOri"));
                ASSERT_NE(value, nullptr);
                value->setFocus();
                value->findChild<QLineEdit*>()->selectAll();
                way->give(value->findChild<QLineEdit*>(), text);
                QTest::keyClick(value, Qt::Key_Tab);
                EXPECT_TRUE(until([&] { return value->value() == c.price; })) << "面值 " << value->value();
                settleTurns();
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
            }
            {
                OpenBox open(Box::OrderDate);
                frmOrderItem* w = open.order;
                orderKeys::type(w->txtWareName, QStringLiteral("F1"));
                ASSERT_TRUE(w->isStampListVisible());
                orderKeys::enter(w->txtWareName);
                for (QLineEdit* box : {w->txtPriceNew, w->txtCountNew}) {
                    box->setFocus();
                    box->selectAll();
                    way->give(box, box == w->txtCountNew ? QStringLiteral("２") : text);
                }
                orderKeys::enter(w->txtCountCancel);
                EXPECT_TRUE(until([&] { return w->order().lines().size() == 1; })) << "the line is added";
                settleTurns();
                EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.lastText().toStdString();
                ASSERT_EQ(w->order().lines().size(), 1);
                EXPECT_DOUBLE_EQ(w->order().lines().first().priceNew, c.price) << "新票单价";
                EXPECT_EQ(w->order().lines().first().countNew, 2) << "新票数量";
            }
        }
    }
    // A 13th digit in 面值 is kept on screen and said; the box keeps the focus for it to be mended.
    OpenBox open(Box::PublishDate);
    auto* value = open.window->findChild<AmountBox*>(QStringLiteral("txtPriceOri"));
    value->setFocus();
    value->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(value, QStringLiteral("1234567890123"));
    EXPECT_EQ(value->findChild<QLineEdit*>()->text(), QStringLiteral("1234567890123"));
    const auto said = boxes.shown.size();
    QTest::keyClick(value, Qt::Key_Tab);
    EXPECT_TRUE(until([&] { return boxes.shown.size() > said; })) << "the refusal is said";
    EXPECT_EQ(boxes.lastText(), QStringLiteral("面值不能大于 1,000,000,000,000.00!"));
    EXPECT_EQ(value->findChild<QLineEdit*>()->text(), QStringLiteral("1234567890123"));
    EXPECT_TRUE(until([&] { return value->hasFocus(); })) << "the focus given back to the box";
    // A text that is no number names the box it is in.
    boxes.shown.clear();
    OpenBox order(Box::OrderDate);
    frmOrderItem* w = order.order;
    orderKeys::type(w->txtWareName, QStringLiteral("F1"));
    orderKeys::enter(w->txtWareName);
    orderKeys::type(w->txtPriceNew, QStringLiteral("1"));
    orderKeys::type(w->txtCountNew, QStringLiteral("二"));
    orderKeys::enter(w->txtCountCancel);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("新票数量请输入不小于零的整数!"));
    EXPECT_EQ(QApplication::focusWidget(), w->txtCountNew);
}
