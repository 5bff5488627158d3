// The stamp navigator and the stamp list pane together, in a host of their own, on a known
// catalogue: what each tree node and search lists, the caption and totals, the tool states after
// each refresh, the re-click rule, the ordering and the row colours.
#include "tests/stamps/stampcatalogue.h"
#include "tests/until.h"

#include "app/core/appevents.h"
#include "app/core/clsappstyle.h"
#include "app/core/modcommon.h"
#include "app/ui/actionbar.h"
#include "app/ui/gridlooks.h"
#include "classes/navtrees.h"
#include "stamps/core/holdingstotals.h"
#include "stamps/stampitemtab.h"
#include "stamps/stamplisttab.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <cstring>
#include <functional>
#include <sqlite3.h>

using namespace stampTest;

namespace {

// A browse window reduced to its panes and tools, counting the refreshes the navigator asks for.
class Host : public QWidget, public BrowseHostOf<StampNavigator, StampItemTab>, public ListPane {
public:
    Host() {
        bar = new ActionBar(this);
        bar->addToolBar(QStringLiteral("barMain"));
        for (const char* key : {"miClassNew", "miClassModify", "miClassDelete", "miClassMove", "miItemNew",
                                "miItemNewCopy", "miItemModify", "miItemDelete", "miItemSelect"})
            bar->addTool(QStringLiteral("barMain"), QString::fromLatin1(key), QString::fromLatin1(key));
        nav = new StampNavigator(this);
        list = new StampListTab(this);
        item = new StampItemTab(this);
        nav->Init(this, QStringLiteral("STAMP"));
        list->Init(this);
        item->Init(true);
        nav->SetStyle();
        list->SetStyle();
    }
    ActionBar* abMain() override { return bar; }
    StampNavigator* browseNav() override { return nav; }
    StampItemTab* browseItem() override { return item; }
    ListPane* navigatorList() override { return this; }
    void RefreshList(bool blnReGet, ActionMode mode) override {
        ++refreshes;
        list->RefreshList(blnReGet, mode);
    }

    ActionBar* bar;
    StampNavigator* nav;
    StampListTab* list;
    StampItemTab* item;
    int refreshes = 0;
};

class StampListTest : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        host = std::make_unique<Host>();
    }
    void TearDown() override {
        host.reset();
        Catalogue::TearDown();
    }

    void click(const char* key) {
        QTreeWidgetItem* node = navTree::find(host->nav->treClass, QString::fromLatin1(key));
        ASSERT_NE(node, nullptr) << key;
        host->nav->setCurrTab(0);
        host->nav->treClass->setCurrentItem(node); // the user's click selects and applies it
    }
    QList<qint64> listed() const { return idsOf(*host->list->rows()); }
    bool tool(const char* key) const { return host->bar->toolEnabled(QString::fromLatin1(key)); }
    QString caption() const { return host->list->tabMain->tabText(0); }

    ScriptedMessages boxes;
    std::unique_ptr<Host> host;
};

} // namespace

TEST_F(StampListTest, BeforeTheFirstChoiceTheListIsEmpty) {
    EXPECT_EQ(caption(), QStringLiteral("查询结果(0)"));
    EXPECT_EQ(host->refreshes, 0);
    EXPECT_EQ(host->list->tdgList->rowCount(), 0);
    EXPECT_EQ(host->nav->QuerySqlWhereOption().text, QStringLiteral("1=0"));
}

TEST_F(StampListTest, AClassListsItsStampsWithCountValueTotalsAndTools) {
    click("G_17");
    EXPECT_EQ(listed(), (QList<qint64>{100001, 100002}));
    EXPECT_EQ(caption(), QStringLiteral("查询结果(记录数:2 收藏市值:20.00)"));
    const XArray& stat = *host->list->statArray();
    EXPECT_EQ(stat.value(0, 0).toString(), QStringLiteral("市值"));
    EXPECT_EQ(stat.value(0, 1).toInt(), 2);
    EXPECT_DOUBLE_EQ(stat.value(0, 2).toDouble(), 20.0);
    EXPECT_EQ(stat.value(0, 5).toInt(), 2);
    EXPECT_DOUBLE_EQ(stat.value(0, 6).toDouble(), 20.0);
    EXPECT_FALSE(stat.value(1, 0).isValid());
    // The grid stands on the first row and the item pane shows its stamp.
    EXPECT_TRUE(host->item->HasRecord);
    EXPECT_EQ(host->item->IDCurr, 100001);
    EXPECT_EQ(host->item->StampCode(), QStringLiteral("P1"));
    for (const char* key : {"miClassNew", "miClassModify", "miClassDelete", "miClassMove", "miItemNew", "miItemNewCopy",
                            "miItemModify", "miItemDelete"})
        EXPECT_TRUE(tool(key)) << key;
}

TEST_F(StampListTest, TheClassRootListsNothingAndOffersOnlyANewClass) {
    click("G_17");
    click("G_0");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(caption(), QStringLiteral("查询结果(记录数:0 收藏市值:0.00)"));
    EXPECT_FALSE(host->item->HasRecord);
    EXPECT_EQ(host->item->IDCurr, kNoRecord);
    EXPECT_TRUE(tool("miClassNew"));
    for (const char* key : {"miClassModify", "miClassDelete", "miClassMove", "miItemNew", "miItemNewCopy",
                            "miItemModify", "miItemDelete", "miItemSelect"})
        EXPECT_FALSE(tool(key)) << key;
}

TEST_F(StampListTest, AllStampsTypesAndThemesNeedARecordForTheItemToolsAndOfferNoClassTools) {
    click("A_all");
    EXPECT_EQ(listed().size(), 18);
    EXPECT_EQ(host->nav->classCode(), QString());
    for (const char* key : {"miClassNew", "miClassModify", "miClassDelete", "miClassMove", "miItemNew"})
        EXPECT_FALSE(tool(key)) << key;
    EXPECT_TRUE(tool("miItemModify"));
    EXPECT_TRUE(tool("miItemNewCopy"));

    click("T_11");
    EXPECT_EQ(setOf(listed()), (QSet<qint64>{100003, 100004}));
    click("M_9");
    EXPECT_EQ(listed(), (QList<qint64>{100004}));
    click("M_0");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(tool("miItemModify"));
}

TEST_F(StampListTest, ASecondClickOnTheNodeInForceRunsNothingButAfterASearchItDoes) {
    click("G_17");
    EXPECT_EQ(host->refreshes, 1);
    host->nav->treClass_NodeClick(navTree::find(host->nav->treClass, QStringLiteral("G_17")));
    EXPECT_EQ(host->refreshes, 1);
    host->nav->cmdSearch_Click();
    EXPECT_EQ(host->refreshes, 2);
    host->nav->setCurrTab(0);
    host->nav->treClass_NodeClick(navTree::find(host->nav->treClass, QStringLiteral("G_17")));
    EXPECT_EQ(host->refreshes, 3);
    EXPECT_EQ(listed(), (QList<qint64>{100001, 100002}));
}

TEST_F(StampListTest, YearsAndMonthsOfTheIssueDateTree) {
    host->nav->setCurrTab(1);
    QTreeWidget* tree = host->nav->trePublishDate;
    tree->setCurrentItem(navTree::find(tree, QStringLiteral("G_2008")));
    EXPECT_EQ(setOf(listed()), (QSet<qint64>{100001, 100002, 100003}));
    // Class tools follow the class tab only.
    EXPECT_EQ(host->nav->classCode(), QString());
    EXPECT_FALSE(host->nav->IsClassNode(true));
    EXPECT_FALSE(tool("miClassNew"));
    tree->setCurrentItem(navTree::find(tree, QStringLiteral("G_2008-03")));
    EXPECT_EQ(setOf(listed()), (QSet<qint64>{100002, 100003}));
    tree->setCurrentItem(navTree::find(tree, QStringLiteral("G_root")));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(StampListTest, TheSearchFaceWithRangeSubclassesKeywordAndNumbers) {
    StampNavigator* nav = host->nav;
    nav->setCurrTab(2);
    nav->treSearchRange->setCurrentItem(navTree::find(nav->treSearchRange, QStringLiteral("G_16")));
    nav->chkIncludeChildren->setChecked(true);
    nav->cmdSearch->click();
    EXPECT_EQ(setOf(listed()), (QSet<qint64>{100001, 100002, 100003, 100004, 100006}));
    nav->chkIncludeChildren->setChecked(false);
    nav->cmdSearch->click();
    EXPECT_EQ(listed(), (QList<qint64>{100006}));

    nav->treSearchRange->setCurrentItem(navTree::find(nav->treSearchRange, QStringLiteral("G_0")));
    nav->txtText->setText(QStringLiteral("'"));
    nav->cmdSearch->click();
    EXPECT_EQ(listed(), (QList<qint64>{100003}));
    EXPECT_TRUE(boxes.shown.isEmpty());

    nav->txtText->clear();
    nav->chkCount->click();
    EXPECT_TRUE(nav->picSearchCount->isVisibleTo(nav));
    nav->cboCount->setCurrentText(QStringLiteral("盖销数量"));
    nav->cboCountOne->setCurrentIndex(3); // 大于等于
    nav->txtCountOne->setText(QStringLiteral("1"));
    nav->cmdSearch->click();
    EXPECT_EQ(setOf(listed()), (QSet<qint64>{100003, 100006}));

    // The range from .. to, with the range boxes opened by the option.
    nav->optCount[1]->click();
    EXPECT_TRUE(nav->txtCountOne->isReadOnly());
    EXPECT_FALSE(nav->txtCountBegin->isReadOnly());
    EXPECT_FALSE(nav->cboCountOne->isEnabled());
    nav->txtCountBegin->setText(QStringLiteral("2"));
    nav->txtCountEnd->setText(QStringLiteral("3"));
    nav->cmdSearch->click();
    EXPECT_EQ(listed(), (QList<qint64>{100003}));
    // Unticking keeps the values but leaves them out.
    nav->chkCount->click();
    EXPECT_FALSE(nav->picSearchCount->isVisibleTo(nav));
    EXPECT_EQ(nav->txtCountBegin->text(), QStringLiteral("2"));
}

TEST_F(StampListTest, AMissingNumberIsRefusedAndTheListStaysAsItWas) {
    click("G_17");
    const int before = host->refreshes;
    const SqlText option = host->nav->QuerySqlWhereOption();
    StampNavigator* nav = host->nav;
    nav->chkPrice->click();
    nav->txtPriceOne->clear();
    nav->cmdSearch->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().text, QStringLiteral("请输入数字！"));
    EXPECT_EQ(boxes.shown.first().icon, Msg::Icon::Warning);
    EXPECT_EQ(host->refreshes, before);
    EXPECT_EQ(host->nav->QuerySqlWhereOption(), option);
    EXPECT_EQ(listed(), (QList<qint64>{100001, 100002}));

    // A blank bound of a range is refused the same way.
    nav->optPrice[1]->click();
    nav->txtPriceBegin->setText(QStringLiteral("1"));
    nav->cmdSearch->click();
    EXPECT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(host->refreshes, before);

    // A text that is no number is kept in its box and refused the same way, the box given back.
    nav->setCurrTab(2);
    nav->optPrice[0]->click();
    nav->txtPriceOne->setFocus();
    QGuiApplication::clipboard()->setText(QStringLiteral("inf"));
    QTest::keyClick(nav->txtPriceOne, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(nav->txtPriceOne->text(), QStringLiteral("inf"));
    nav->cmdSearch->setFocus();
    nav->cmdSearch->click();
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_EQ(boxes.shown.last().text, QStringLiteral("请输入数字！"));
    EXPECT_EQ(host->refreshes, before);
    EXPECT_EQ(nav->window()->focusWidget(), nav->txtPriceOne);
    EXPECT_EQ(nav->txtPriceOne->selectedText(), QStringLiteral("inf"));
}

TEST_F(StampListTest, SearchWithATextStartsFromTheClassRootOnTheSearchTab) {
    click("G_17");
    host->nav->Search(QStringLiteral("E_1"));
    EXPECT_EQ(host->nav->NodeKey(), QStringLiteral("G_0"));
    EXPECT_EQ(host->nav->CurrTab(), 2);
    EXPECT_EQ(host->nav->txtText->text(), QStringLiteral("E_1"));
    EXPECT_EQ(listed(), (QList<qint64>{100003}));
}

TEST_F(StampListTest, OrderingDescendingIsAppliedAndStoredAtTheNextRefresh) {
    click("G_17");
    EXPECT_EQ(listed(), (QList<qint64>{100001, 100002}));
    host->nav->cboOrderBySort->setCurrentIndex(1);
    EXPECT_EQ(gAppInfo().StampOrderBySort, 0); // nothing happens until the list runs again
    click("G_16");
    click("G_17");
    EXPECT_EQ(listed(), (QList<qint64>{100002, 100001}));
    EXPECT_EQ(gAppInfo().StampOrderBySort, 1);
    host->nav->cboOrderByField->setCurrentText(QStringLiteral("新票行情"));
    EXPECT_TRUE(host->nav->QuerySql().text.endsWith(QStringLiteral(" ORDER BY price_market_new DESC")));
    EXPECT_EQ(gAppInfo().StampOrderByField, QStringLiteral("price_market_new"));
}

TEST_F(StampListTest, ASavedFieldNoLongerOrderedFallsBackToTheFirstOrderingColumnQuietly) {
    host.reset();
    gAppInfo().StampOrderByField = QStringLiteral("unit_name");
    host = std::make_unique<Host>();
    EXPECT_EQ(host->nav->cboOrderByField->currentText(), QStringLiteral("编号"));
    click("G_17");
    click("G_18");
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(listed(), (QList<qint64>{100003, 100004}));
    EXPECT_EQ(gAppInfo().StampOrderByField, QStringLiteral("stamp_id"));
}

TEST_F(StampListTest, WithoutACurrentSetTheListIsEmptyAndNothingIsShown) {
    currentQuotation().clear();
    click("A_all");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(caption(), QStringLiteral("查询结果(记录数:0 收藏市值:0.00)"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(StampListTest, HeldRowsAndImplausibleCellsAreColoured) {
    click("A_all");
    const db::Recordset& rs = *host->list->rows();
    const int idCol = rs.fieldIndex(QStringLiteral("stamp_id"));
    const int sumCol = rs.fieldIndex(QStringLiteral("count_sum"));
    const QColor yes = modCommon::toQColor(gAppStyle().TdgStampHasYesBackColor);
    const QColor no = modCommon::toQColor(gAppStyle().TdgStampHasNoBackColor);
    ASSERT_NE(yes, no);
    int held = 0;
    for (int r = 0; r < rs.rowCount(); ++r) {
        CellStyle s;
        ASSERT_TRUE(host->list->rowStyle(r, s));
        const bool isHeld = rs.value(r, sumCol).toInt() > 0;
        held += isHeld;
        EXPECT_EQ(s.background, isHeld ? yes : no) << rs.value(r, idCol).toLongLong();
    }
    EXPECT_EQ(held, 3); // 100001 (2), 100003 (-1 + 3), 100006 (1 + 1)

    // Text colours instead, in the other mode.
    gAppStyle().TdgStampDiffType = 1;
    host->list->SetStyle();
    for (int r = 0; r < rs.rowCount(); ++r) {
        CellStyle s;
        host->list->rowStyle(r, s);
        EXPECT_FALSE(s.background.isValid());
        EXPECT_EQ(s.foreground,
                  modCommon::toQColor(rs.value(r, sumCol).toInt() > 0 ? gAppStyle().TdgStampHasYesForeColor
                                                                      : gAppStyle().TdgStampHasNoForeColor));
    }
    gAppStyle().TdgStampDiffType = 0;

    auto red = [&](qint64 id, const char* field) {
        int row = -1;
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.value(r, idCol).toLongLong() == id) row = r;
        const int column = host->list->tdgList->columnOfField(QString::fromLatin1(field));
        CellStyle s;
        return host->list->cellStyle(row, column, s) && s.foreground == QColor(Qt::red);
    };
    EXPECT_TRUE(red(100002, "price_market_new"));     // 0
    EXPECT_TRUE(red(100003, "price_market_new"));     // -0.5
    EXPECT_FALSE(red(100003, "price_market_cancel")); // 0.01
    EXPECT_FALSE(red(100001, "price_market_new"));    // 10
    EXPECT_TRUE(red(100002, "price_ori"));            // 0
    EXPECT_TRUE(red(100003, "count_new"));            // -1
    EXPECT_FALSE(red(100002, "count_new"));           // 0
    EXPECT_FALSE(red(100003, "stamp_code"));          // not a styled column
}

TEST_F(StampListTest, AfterASaveOrDeleteTheListStandsOnTheStampOrOnItsFirstRow) {
    click("G_17");
    host->item->IDCurr = 100002;
    host->list->RefreshList(false, ActionMode::Saved);
    EXPECT_EQ(host->list->tdgList->currentRow(), 1);
    EXPECT_EQ(host->item->IDCurr, 100002);
    // A delete: the stamp is gone, the first row is current.
    modCommonDB::gConn().execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=100002"));
    host->list->RefreshList(false, ActionMode::Deleted);
    EXPECT_EQ(listed(), (QList<qint64>{100001}));
    EXPECT_EQ(host->list->tdgList->currentRow(), 0);
    EXPECT_EQ(host->item->IDCurr, 100001);
    EXPECT_EQ(caption(), QStringLiteral("查询结果(记录数:1 收藏市值:20.00)"));
}

TEST_F(StampListTest, MovingToAnotherRowLoadsItsStamp) {
    click("G_18");
    host->list->tdgList->setCurrentRow(1);
    EXPECT_EQ(host->item->IDCurr, 100003);
    EXPECT_EQ(host->item->StampName(), QStringLiteral("O'Brien"));
}

TEST_F(StampListTest, AFailingQueryIsReportedByTheListPane) {
    host->nav->setQuerySqlWhereOption(SqlText(QStringLiteral("no_such_column=1")));
    host->list->RefreshList(true, ActionMode::View);
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_TRUE(boxes.shown.last().sysError);
}

// A list read to its end adds its totals up from its rows; a long one still being read takes them
// from the statistics query. Both must give the same figures for the same choice.
TEST_F(StampListTest, TotalsAddedUpFromTheRowsEqualThoseOfTheStatisticsQuery) {
    for (const char* key : {"A_all", "G_18", "G_17", "M_1", "T_0", "G_3"}) {
        click(key);
        const XArray& fromRows = *host->list->statArray();
        const SqlText sum = host->nav->QuerySqlSum();
        const stampHoldings::Totals fromQuery =
            stampHoldings::fromStatRow(modCommonDB::gConn().query(sum.text, sum.params));
        ASSERT_TRUE(fromQuery.found) << key;
        EXPECT_NEAR(host->list->MarketValue(), fromQuery.marketValue, 1e-6) << key;
        for (int c = 0; c < 6; ++c) {
            const QVariant a = fromRows.value(0, c + 1), b = fromQuery.cells[c];
            EXPECT_EQ(a.isValid(), b.isValid()) << key << " column " << c + 1;
            EXPECT_NEAR(a.toDouble(), b.toDouble(), 1e-6) << key << " column " << c + 1;
        }
    }
}

// Cells as the engine may hold them (whole, real, null, a number typed as text): summed as their
// values are, whichever way each row is taken.
TEST_F(StampListTest, TotalsOfCellsOfEveryKindAreThoseOfTheirValues) {
    const db::Recordset rows = modCommonDB::gConn().query(
        QStringLiteral("SELECT 3 AS count_new, NULL AS count_cancel, 2.5 AS price_market_new, 1 AS price_market_cancel "
                       "UNION ALL SELECT NULL, 2, NULL, 4.25 UNION ALL SELECT '4', 1, '1.5', 2 "
                       "UNION ALL SELECT 2, 5000000000, 7, 0.5 UNION ALL SELECT 1, 1, 'x', NULL"));
    stampHoldings::Totals totals;
    ASSERT_TRUE(stampHoldings::fromRows(rows, totals));
    // count_new, its value, count_cancel, its value, both counts, both values.
    const double want[6] = {10,           3 * 2.5 + 4 * 1.5 + 2 * 7,
                            5000000004.0, 2 * 4.25 + 1 * 2 + 5000000000.0 * 0.5,
                            5000000014.0, 3 * 2.5 + 4 * 1.5 + 2 * 7 + 2 * 4.25 + 1 * 2 + 5000000000.0 * 0.5};
    for (int c = 0; c < 6; ++c)
        EXPECT_DOUBLE_EQ(totals.cells[c].toDouble(), want[c]) << c;
}

TEST_F(StampListTest, AFailedQueryLeavesNoTotalsOfTheRowsBefore) {
    click("G_17");
    host->nav->setQuerySqlWhereOption(SqlText(QStringLiteral("no_such_column=1")));
    host->list->RefreshList(true, ActionMode::View);
    EXPECT_FALSE(host->list->statArray()->value(0, 1).isValid());
    // Nothing of the choice before stays: neither its rows nor its value.
    EXPECT_EQ(host->list->tdgList->rowCount(), 0);
    EXPECT_EQ(host->item->IDCurr, kNoRecord);
    EXPECT_EQ(caption(), QStringLiteral("查询结果(记录数:0（读取未完成） 收藏市值:未能计算)"));
}

TEST_F(StampListTest, EnterInTheKeywordBoxSearchesAndIsSwallowed) {
    host->nav->setCurrTab(2);
    host->nav->txtText->setText(QStringLiteral("P2"));
    host->nav->chkText->setChecked(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(host->nav->txtText, &press));
    EXPECT_TRUE(press.isAccepted());
    EXPECT_EQ(listed(), (QList<qint64>{100002}));
}

namespace {

// 3,000 stamps more, with their prices in set 4, in the classes classOf gives each: lists long
// enough to be read in slices.
void addLongList(db::Connection& c, const std::function<int(int)>& classOf) {
    db::Transaction tx(c);
    for (int i = 0; i < 3000; ++i) {
        c.execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                                 "unit_code,type_code,value_money_code,count_new,count_cancel) "
                                 "VALUES (?,?,?,?,1,10,1,?,?)"),
                  {200000 + i, classOf(i), QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0')),
                   QStringLiteral("长%1").arg(i), i % 3, i % 4});
        c.execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,?,?)"),
                  {200000 + i, 0.5 * (i % 7), 0.25 * (i % 5)});
    }
    tx.commit();
}

// Counts the statements run on a connection whose text holds a given piece.
class StatementCounter {
public:
    StatementCounter(sqlite3* db, const char* piece) : m_db(db), m_piece(piece) {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementCounter::seen, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    int count = 0;

private:
    static int seen(unsigned, void* self, void*, void* text) {
        auto* me = static_cast<StatementCounter*>(self);
        if (std::strstr(static_cast<const char*>(text), me->m_piece)) ++me->count;
        return 0;
    }
    sqlite3* m_db;
    const char* m_piece;
};

} // namespace

// A long list is read in slices; its count and totals are added up from the slices as they
// arrive, so the statistics query, which would read every row again, never runs for it. The
// caption counts the rows read so far meanwhile and settles on the whole list.
TEST_F(StampListTest, ALongListAddsItsTotalsUpAsItsRowsArrive) {
    db::Connection& c = modCommonDB::gConn();
    addLongList(c, [](int) { return 18; });
    click("T_0");
    int statQueries = 0;
    QStringList captions;
    {
        StatementCounter stats(c.handle(), "rs_count");
        click("A_all");
        ASSERT_TRUE(host->list->isLoading()) << "the list should still be reading";
        captions << caption();
        // Each caption the list shows on the way is noted as the loop turns.
        until(
            [&] {
                if (captions.last() != caption()) captions << caption();
                return !host->list->isLoading();
            },
            kLongWorkDeadlineMs);
        ASSERT_FALSE(host->list->isLoading());
        statQueries = stats.count;
    }
    EXPECT_EQ(statQueries, 0);
    const SqlText sum = host->nav->QuerySqlSum();
    const db::Recordset statRow = c.query(sum.text, sum.params);
    const stampHoldings::Totals want = stampHoldings::fromStatRow(statRow);
    const qint64 count = statRow.field(QStringLiteral("rs_count")).toLongLong();
    ASSERT_GT(count, 3000);
    EXPECT_EQ(host->list->RecordCount(), count);
    EXPECT_EQ(host->list->rows()->rowCount(), count);
    EXPECT_NEAR(host->list->MarketValue(), want.marketValue, 1e-6);
    for (int col = 0; col < 6; ++col)
        EXPECT_NEAR(host->list->statArray()->value(0, col + 1).toDouble(), want.cells[col].toDouble(), 1e-6) << col;
    EXPECT_EQ(
        captions.last(),
        QStringLiteral("查询结果(记录数:%1 收藏市值:%2)").arg(count).arg(modCommon::formatMoney(want.marketValue)));
    // The first caption counted the first screen's rows, not the whole list.
    EXPECT_NE(captions.first(), captions.last());
}

// A choice made while the list of the previous one is still being read: the old reading stops,
// the list holds exactly the new choice's rows once read, and the caption's count and the totals
// agree with those rows.
TEST_F(StampListTest, AQueryReplacedWhileTheListIsLoadingLeavesExactlyTheNewList) {
    db::Connection& c = modCommonDB::gConn();
    addLongList(c, [](int i) { return i % 2 ? 18 : 19; });
    const qint64 quotation = 4;
    const struct {
        const char* first;
        const char* then;
        const char* where;
    } cases[] = {
        {"A_all", "G_17", "stamp_class_code=17"}, // a long list replaced by a short one
        {"A_all", "G_18", "stamp_class_code=18"}, // by another long one
        {"G_18", "G_19", "stamp_class_code=19"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.then);
        click("T_0");
        click(k.first);
        ASSERT_TRUE(host->list->isLoading()) << "the first list should still be reading";
        click(k.then);
        ASSERT_TRUE(until([&] { return !host->list->isLoading(); }, kLongWorkDeadlineMs));

        QList<qint64> expected;
        const db::Recordset want = c.query(QStringLiteral("SELECT stamp_id FROM vStamp WHERE quotation_id=? "
                                                          "AND ") +
                                               QLatin1String(k.where) + QStringLiteral(" ORDER BY stamp_code"),
                                           {quotation});
        for (int r = 0; r < want.rowCount(); ++r)
            expected << want.value(r, 0).toLongLong();
        EXPECT_EQ(listed(), expected);
        EXPECT_EQ(host->list->tdgList->rowCount(), expected.size());

        const db::Recordset& rows = *host->list->rows();
        const int cn = rows.fieldIndex(QStringLiteral("count_new")),
                  cc = rows.fieldIndex(QStringLiteral("count_cancel"));
        const int pn = rows.fieldIndex(QStringLiteral("price_market_new"));
        const int pc = rows.fieldIndex(QStringLiteral("price_market_cancel"));
        ASSERT_TRUE(cn >= 0 && cc >= 0 && pn >= 0 && pc >= 0);
        qint64 sumNew = 0, sumCancel = 0;
        double value = 0;
        for (int r = 0; r < rows.rowCount(); ++r) {
            sumNew += rows.value(r, cn).toLongLong();
            sumCancel += rows.value(r, cc).toLongLong();
            value += rows.value(r, cn).toDouble() * rows.value(r, pn).toDouble() +
                     rows.value(r, cc).toDouble() * rows.value(r, pc).toDouble();
        }
        EXPECT_EQ(host->list->RecordCount(), expected.size());
        const XArray& stat = *host->list->statArray();
        EXPECT_EQ(stat.value(0, 1).toLongLong(), sumNew);
        EXPECT_EQ(stat.value(0, 3).toLongLong(), sumCancel);
        EXPECT_NEAR(stat.value(0, 6).toDouble(), value, 1e-6);
        EXPECT_EQ(
            caption(),
            QStringLiteral("查询结果(记录数:%1 收藏市值:%2)").arg(expected.size()).arg(modCommon::formatMoney(value)));
    }
}

// The stamp dialog saves and asks the host's list to stand on the saved stamp; in a list that is
// still reading, that stamp may lie beyond the rows read so far, so the whole list is read first.
TEST_F(StampListTest, ASaveInAListStillReadingStandsOnTheSavedStampBeyondTheFirstRows) {
    db::Connection& c = modCommonDB::gConn();
    {
        db::Transaction tx(c);
        for (int i = 0; i < 3000; ++i) {
            c.execute(
                QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,"
                               "unit_code,type_code,value_money_code) VALUES (?,18,?,?,1,10,1)"),
                {200000 + i, QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("长%1").arg(i)});
            c.execute(QStringLiteral("INSERT INTO tStampQuotation VALUES (?,4,1,1)"), {200000 + i});
        }
        tx.commit();
    }
    click("T_0");
    click("G_18");
    ASSERT_TRUE(host->list->tdgList->isLoading()) << "the list should still be reading";
    // The last stamp in code order.
    host->item->IDCurr = 202999;
    host->list->RefreshList(false, ActionMode::Saved);
    // The rest of the list comes in its slices, not in one call; the list stands on the stamp once
    // its row is read, the pane showing it meanwhile.
    EXPECT_TRUE(host->list->tdgList->isLoading());
    EXPECT_EQ(host->item->IDCurr, 202999);
    EXPECT_TRUE(until([&] { return !host->list->tdgList->isLoading(); }, kLongWorkDeadlineMs));
    const QList<qint64> ids = listed();
    ASSERT_EQ(ids.size(), host->list->tdgList->rowCount());
    const int row = host->list->tdgList->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(ids.value(row), 202999);
    EXPECT_EQ(host->item->IDCurr, 202999);
}

TEST_F(StampListTest, HoldingsMovedElsewhereShowInTheirRowsWithoutListingAgain) {
    click("G_17");
    const std::shared_ptr<db::Recordset> rows = host->list->rows();
    const int countCol = rows->fieldIndex(QStringLiteral("count_new"));
    ASSERT_GE(countCol, 0);
    db::Connection& c = modCommonDB::gConn();
    // Written unheard: a row the notice does not name stays as it was read.
    c.execute(QStringLiteral("UPDATE tStamp SET count_new = count_new + 5 WHERE stamp_id = 100001"));
    // From here the list hears the engine's notices as the program hands them.
    AppEvents events;
    host->list->followStamps(&events);
    c.setChangeListener([&events](const TableChanges& changes) { events.tablesWritten(changes); });
    const auto unhook = qScopeGuard([&c] { c.setChangeListener(nullptr); });
    c.execute(QStringLiteral("UPDATE tStamp SET count_new = count_new + 5 WHERE stamp_id IN (100002, 424242)"));
    EXPECT_EQ(host->list->rows(), rows); // the same rows, not a new list
    EXPECT_EQ(rows->value(0, countCol).toInt(), 2);
    EXPECT_EQ(rows->value(1, countCol).toInt(), 5);
    EXPECT_EQ(rows->text(1, rows->fieldIndex(QStringLiteral("stamp_code"))), QStringLiteral("P2"));
    c.execute(QStringLiteral("UPDATE tStamp SET count_new = count_new + 0 WHERE stamp_id = 100001"));
    EXPECT_EQ(host->list->rows(), rows);
    EXPECT_EQ(rows->value(0, countCol).toInt(), 7);
    EXPECT_EQ(host->item->CountNew, 7); // the stamp the item pane shows
    EXPECT_EQ(rows->rowCount(), 2);
    // The statistics and the caption follow the new holdings.
    const SqlText sum = host->nav->QuerySqlSum();
    const stampHoldings::Totals now = stampHoldings::fromStatRow(modCommonDB::gConn().query(sum.text, sum.params));
    EXPECT_EQ(host->list->statArray()->value(0, 1).toLongLong(), now.cells[0].toLongLong());
    EXPECT_NEAR(host->list->MarketValue(), now.marketValue, 1e-6);
    EXPECT_EQ(caption(), QStringLiteral("查询结果(记录数:2 收藏市值:%1)").arg(modCommon::formatMoney(now.marketValue)));
}
