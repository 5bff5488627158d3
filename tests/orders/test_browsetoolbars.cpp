// The tool bars of the browse windows, tool by tool, as a user reads them: the key, the caption,
// the hint the status bar shows and whether the tool shows, in order, a separator as "-". The
// windows put their bars together from shared runs of tools; each bar must come out as the window
// has always had it.
#include "tests/orders/orderlistbook.h"

#include "app/ui/actionbar.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactselect.h"
#include "orders/frmorder.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampselect.h"

#include <QAction>
#include <QToolBar>
#include <functional>
#include <memory>

using namespace orderListTest;

namespace {

// "key|caption|hint" for a tool, with "|hidden" after a tool that does not show; "-" for a
// separator.
QStringList barOf(ActionBar* bar) {
    QStringList tools;
    // Only the actions of the bar's "barMain" tool bar are read, in the order that bar holds them,
    // so each separator lands between the same tools as on screen.
    for (QAction* a : bar->toolBar(QStringLiteral("barMain"))->actions()) {
        if (a->isSeparator()) {
            tools << QStringLiteral("-");
            continue;
        }
        // The key is the action's object name; the caption is asked of the ActionBar by that key
        // rather than taken from the action's text, and an empty status tip leaves a trailing bar,
        // as in "miClassNew|新建类别|".
        const QString key = a->objectName();
        QString tool = key + QLatin1Char('|') + bar->toolCaption(key) + QLatin1Char('|') + a->statusTip();
        // The mark goes after the hint, so a hidden tool with no hint reads
        // "miItemSelect|选择||hidden".
        if (!bar->toolVisible(key)) tool += QStringLiteral("|hidden");
        tools << tool;
    }
    return tools;
}

// The class tools end in their own separator, which parts them from the item tools that follow in
// the stamp and contact bars.
const QStringList kClassTools = {QStringLiteral("miClassNew|新建类别|"), QStringLiteral("miClassModify|更改类名|"),
                                 QStringLiteral("miClassMove|移动类别|"), QStringLiteral("miClassDelete|删除类别|"),
                                 QStringLiteral("-")};
// Added at the end of those bars; it opens with a separator and its tools have no hints, unlike
// the order window's 刷新 and 关闭.
const QStringList kRefreshClose = {QStringLiteral("-"), QStringLiteral("miFind|刷新|"), QStringLiteral("-"),
                                   QStringLiteral("miFileExit|关闭|")};

// Only the select tool differs between the stamp bars: its hint and whether it shows, so each case
// passes its own entry.
QStringList stampItems(const QString& select) {
    return {QStringLiteral("miItemNew|新建|"), QStringLiteral("miItemNewCopy|类似新建|类似创建"),
            QStringLiteral("miItemModify|修改|"), QStringLiteral("miItemDelete|删除|"), select};
}

// The same run for frmContact and frmContactSelect: the select tool hidden, no hints, and the
// print tools before the refresh run.
QStringList contactItems() {
    return {QStringLiteral("miItemNew|新建|"),
            QStringLiteral("miItemNewCopy|类似新建|"),
            QStringLiteral("miItemModify|修改|"),
            QStringLiteral("miItemDelete|删除|"),
            QStringLiteral("miItemSelect|选择||hidden"),
            QStringLiteral("-"),
            QStringLiteral("miFilePrintPreview|打印预览|"),
            QStringLiteral("miFilePrint|预览/打印|")};
}

// make builds the window, bar finds that window's ActionBar in it, and tools is the whole bar
// expected from barOf.
struct BarCase {
    const char* window;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<ActionBar*(QWidget*)> bar;
    QStringList tools;
};

// The cast relies on W being the type that the case's make built, since make hands the window back
// as a plain QWidget.
template <class W> std::function<ActionBar*(QWidget*)> barIn() {
    return [](QWidget* w) { return static_cast<W*>(w)->abMain(); };
}

class BrowseToolBars : public OrderLists {};

} // namespace

TEST_F(BrowseToolBars, EachBrowseWindowHasItsToolsInOrder) {
    // frmOrder's bar is written out whole: it has no class tools, and every tool carries a hint.
    const BarCase cases[] = {
        {"frmStamp", [] { return std::unique_ptr<QWidget>(new frmStamp); }, barIn<frmStamp>(),
         kClassTools + stampItems(QStringLiteral("miItemSelect|选择|选择当前邮品|hidden")) +
             QStringList{QStringLiteral("-"), QStringLiteral("miFilePrintPreview|打印预览|打印预览"),
                         QStringLiteral("miFilePrint|邮品资料|打印/预览邮品资料信息"),
                         QStringLiteral("miFileMyPrint|收藏信息|打印/预览收藏信息")} +
             kRefreshClose},
        {"frmStampSelect, picking",
         [] {
             auto* picker = new frmStampSelect;
             // Init(true) is the picking case, whose select tool shows with its hint; Init(false)
             // below hides it.
             picker->Init(true);
             return std::unique_ptr<QWidget>(picker);
         },
         barIn<frmStampSelect>(),
         kClassTools + stampItems(QStringLiteral("miItemSelect|选择|选择当前邮品")) + kRefreshClose},
        {"frmStampSelect, browsing",
         [] {
             auto* picker = new frmStampSelect;
             picker->Init(false);
             return std::unique_ptr<QWidget>(picker);
         },
         barIn<frmStampSelect>(),
         kClassTools + stampItems(QStringLiteral("miItemSelect|选择|选择当前邮品|hidden")) + kRefreshClose},
        {"frmContact", [] { return std::unique_ptr<QWidget>(new frmContact); }, barIn<frmContact>(),
         kClassTools + contactItems() + kRefreshClose},
        {"frmContactSelect", [] { return std::unique_ptr<QWidget>(new frmContactSelect); }, barIn<frmContactSelect>(),
         kClassTools + contactItems() + kRefreshClose},
        {"frmOrder",
         [] { return std::unique_ptr<QWidget>(new frmOrder(1010)); },
         barIn<frmOrder>(),
         {QStringLiteral("miItemNew|新建|新建"), QStringLiteral("miItemNewCopy|类似新建|类似创建"),
          QStringLiteral("miItemModify|修改|修改"), QStringLiteral("miItemDelete|删除|删除"),
          QStringLiteral("miItemView|查看|查看凭证"), QStringLiteral("-"),
          QStringLiteral("miFilePrintPreview|打印预览|打印预览"), QStringLiteral("miFilePrint|预览/打印|打印"),
          QStringLiteral("-"), QStringLiteral("miFind|刷新|刷新"), QStringLiteral("-"),
          QStringLiteral("miFileExit|关闭|关闭")}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.window);
        // Each window is owned for one pass only and is destroyed before the next case builds its
        // own.
        const std::unique_ptr<QWidget> window = c.make();
        ASSERT_NE(window, nullptr);
        // The whole list is compared, so a tool that is moved, missing, extra or given another
        // caption fails the case.
        EXPECT_EQ(barOf(c.bar(window.get())), c.tools);
    }
}
