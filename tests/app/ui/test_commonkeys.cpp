// The keys every window shares, pressed as the user presses them: the pages of a tab widget by
// Tab and Ctrl+PageDown/Ctrl+PageUp (and Ctrl+Tab in a dialog) wherever the focus is in it, Enter
// on a focused button, no Tab stop that shows nothing, Tab out of a date box at once.
#include "app/core/clsappstyle.h"
#include "app/ui/commonkeys.h"
#include "app/ui/gridlooks.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window with a box above a tab widget of three pages, a box on each, the last page disabled
// where asked; a dialog or a plain window.
struct PagedWindow {
    explicit PagedWindow(bool dialog) {
        if (dialog)
            window.reset(new QDialog);
        else
            window.reset(new QWidget);
        auto* layout = new QVBoxLayout(window.get());
        above = new QLineEdit(window.get());
        layout->addWidget(above);
        tabs = new QTabWidget(window.get());
        for (const char* name : {"一", "二", "三"}) {
            auto* page = new QWidget;
            auto* box = new QLineEdit(page);
            box->setObjectName(QString::fromUtf8(name));
            boxes.append(box);
            tabs->addTab(page, QString::fromUtf8(name));
        }
        layout->addWidget(tabs);
        // The shipped settings: no focus rectangle drawn by the style.
        clsAppStyle looks = gAppStyle();
        looks.TabShowFocusRect = 0;
        modCommon::setTabStyle(tabs, looks);
        window->resize(400, 300);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(to, Qt::Key(key), modifiers);
    }
    std::unique_ptr<QWidget> window;
    QLineEdit* above = nullptr;
    QTabWidget* tabs = nullptr;
    QList<QLineEdit*> boxes;
};

} // namespace

// From the box above, Tab reaches the tab bar and shows the keys in its tooltip; from the bar and
// from a box on a page, Ctrl+PageDown and Ctrl+PageUp turn the pages (round, past a disabled one)
// and leave the focus on the bar, in a dialog and in a plain window alike.
TEST(CommonKeys, TheTabPagesAreReachedAndTurnedByTheKeys) {
    for (bool dialog : {true, false}) {
        SCOPED_TRACE(dialog ? "dialog" : "window");
        PagedWindow w(dialog);
        w.tabs->setTabEnabled(2, false);
        w.above->setFocus();
        w.press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w.tabs->tabBar());
        EXPECT_TRUE(w.tabs->tabBar()->tabToolTip(0).contains(QStringLiteral("Ctrl+PageDown")));

        struct Step {
            const char* name;
            QWidget* from;
            int key;
            int page;
        };
        const Step steps[] = {
            {"next from the bar", w.tabs->tabBar(), Qt::Key_PageDown, 1},
            {"next past the disabled page", w.boxes[1], Qt::Key_PageDown, 0},
            {"back round", w.boxes[0], Qt::Key_PageUp, 1},
            {"back from the bar", w.tabs->tabBar(), Qt::Key_PageUp, 0},
        };
        for (const Step& s : steps) {
            s.from->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), s.from) << s.name;
            w.press(s.key, Qt::ControlModifier);
            EXPECT_EQ(w.tabs->currentIndex(), s.page) << s.name;
            EXPECT_EQ(QApplication::focusWidget(), w.tabs->tabBar()) << s.name;
        }
        // Out of the tab widget the page keys turn nothing.
        w.above->setFocus();
        w.press(Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(w.tabs->currentIndex(), 0);
    }
}

// In a dialog Ctrl+Tab and Ctrl+Shift+Tab turn its pages; without pages around the focus they do
// nothing and are not handed on.
TEST(CommonKeys, CtrlTabTurnsTheDialogsPagesAndGoesNoFurther) {
    PagedWindow w(true);
    w.boxes[0]->setFocus();
    w.press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.tabs->currentIndex(), 1);
    w.press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.tabs->currentIndex(), 0);
    w.press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.tabs->currentIndex(), 2);

    struct Seen : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) ++presses;
            return false;
        }
    } seen;
    w.window->installEventFilter(&seen);
    w.above->setFocus();
    w.press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.tabs->currentIndex(), 2);
    EXPECT_EQ(seen.presses, 0) << "Ctrl+Tab went on to the dialog";
}

// Enter on a focused push button presses it, as Space does.
TEST(CommonKeys, EnterPressesTheFocusedButton) {
    commonKeys::install();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("加入"), &window);
    layout->addWidget(box);
    layout->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    for (int key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(button, Qt::Key(key));
    EXPECT_EQ(clicks, 2);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
}

// A scroll area is no Tab stop: Tab goes from the box before it into the box it holds. Tab leaves
// a date box at once, Shift+Tab too, whichever part of the date the caret is in.
TEST(CommonKeys, NoInvisibleStopAndOneStopADate) {
    commonKeys::install();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* area = new QScrollArea(&window);
    auto* inner = new QWidget;
    auto* inside = new QLineEdit(inner);
    area->setWidget(inner);
    auto* date = new QDateEdit(QDate(2024, 3, 5), &window);
    auto* after = new QLineEdit(&window);
    for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(area), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(after)})
        layout->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(area->focusPolicy(), Qt::NoFocus);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), inside);
    QTest::keyClick(inside, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), date);
    date->setCurrentSectionIndex(0);
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), date);
    date->setCurrentSectionIndex(2);
    QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), inside);
}

// The setting 显示焦点虚线框 changes how the focused tab bar looks: on, its current tab shows the
// dotted rectangle besides the focus frame; off, the frame alone. The bar stays a Tab stop either
// way, and a bar without the focus looks the same under both.
TEST(CommonKeys, TheFocusRectangleSettingChangesTheFocusedTabBar) {
    PagedWindow w(false);
    QTabBar* bar = w.tabs->tabBar();
    const auto pictureWith = [&](int flag) {
        clsAppStyle looks = gAppStyle();
        looks.TabShowFocusRect = flag;
        modCommon::setTabStyle(w.tabs, looks);
        EXPECT_EQ(bar->focusPolicy(), Qt::TabFocus);
        return bar->grab().toImage();
    };
    w.above->setFocus();
    const QImage unfocusedOff = pictureWith(0);
    const QImage unfocusedOn = pictureWith(1);
    EXPECT_EQ(unfocusedOff, unfocusedOn);

    w.press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), bar);
    const QImage off = pictureWith(0);
    const QImage on = pictureWith(1);
    EXPECT_NE(off, on);
    EXPECT_NE(off, unfocusedOff);
    EXPECT_EQ(pictureWith(0), off);
}
