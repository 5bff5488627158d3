// The stamp item pane on a data file built from the schema: loading a stamp fills every box and
// tab, clearing leaves nothing of the last stamp, and pictures that cannot be shown show the
// caption.
#include "stamps/stampitemtab.h"

#include "app/core/clsappstyle.h"
#include "app/core/modcommon.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/datebox.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/telvonpicturebox.h"
#include "classes/core/modclass.h"
#include "classes/frmbaseinfo.h"
#include "classes/frmclass.h"
#include "stamps/core/modquotation.h"
#include "stamps/pricechart.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using modCommonDB::gConn;

namespace {

// Fixture that builds a fresh data file in a temporary directory for each test, opens the shared
// connection on it, seeds one fully stocked stamp and its orders, and then builds a read-only
// stamp pane over it.
class StampPane : public ::testing::Test {
protected:
    // The order matters: the tools, the file and the open connection come first, because column
    // settings, class arrays and the current price set are all read through the global connection.
    void SetUp() override {
        loadToolsForTests();
        // Each test gets its own file, which the temporary directory removes afterwards, so rows
        // one test writes never reach another.
        const QString path = m_dir.filePath(QStringLiteral("Quorvel.zid"));
        buildTestDataFile(path);
        ASSERT_TRUE(modCommonDB::ConnectionOpen(gConn(), path, db::currentFormatPassword()));
        modXArrayDB::loadColumnSettings();
        modClass::loadClassArrays(modCommonDB::gConn());
        // The pane reads prices from the current set, so the tests assume set 4 is current. The
        // seeded row (100001,4,1.5,2.25) is therefore the one the price boxes and statistics show.
        ASSERT_TRUE(modQuotation::getCurrQuotation(modCommonDB::gConn()));
        ASSERT_EQ(currentQuotation().id(), 4);
        // The starting directory is kept so that the picture test can check that loading wrote no
        // picture file beside the program.
        m_program = QDir::currentPath();

        // Statements go through the global connection with optional bound parameters; the picture
        // bytes go in as the one '?' parameter.
        auto exec = [](const QString& sql, const QVariantList& params = {}) { gConn().execute(sql, params); };
        // A stamp with everything: picture, themes, opening stock, trades and prices in six sets,
        // two of them with dates that sort differently as text.
        exec(
            QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_code,stamp_name,publish_date,unit_code,"
                           "type_code,value_money_code,price_ori,remark,memo,has_scattered,count_new,count_cancel,"
                           "count_new_init,count_cancel_init,pic,pic_ext) VALUES "
                           "(100001,8,'T46-A','庚申年(样张)','1980-02',"
                           "2,2,1,0.08,'第一轮生肖','品相上佳',5,3,4,2,1,?,'png')"),
            {pngBytes(300, 200)});
        // The sets are spelled '2009-9' and '2009-10'. As text, '2009-9' sorts after '2009-10', so
        // the price history can only come out newest first if it is ordered by the date the text
        // spells.
        exec(QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date) VALUES (5,'2009-9'),(6,'2009-10')"));
        // The six price rows give stamp 100001 one row per set 1 to 6; set 4 (new 1.5, cancelled
        // 2.25) is current and set 6 (2 and 1) is the newest.
        exec(QStringLiteral("INSERT INTO tStampQuotation VALUES (100001,1,1,0.5),(100001,2,1.1,0.6),"
                            "(100001,3,1.2,0.7),(100001,4,1.5,2.25),(100001,5,1.8,0.9),(100001,6,2,1)"));
        exec(QStringLiteral("INSERT INTO tStampTheme VALUES (100001,3),(100001,5)"));
        // Two orders of different classes (1010 and 2010) with the same status, and a third whose
        // status '0102' differs; the trade tests expect only the first two to be listed.
        exec(QStringLiteral("INSERT INTO tOrder (order_class_code,order_no,order_date,status) VALUES "
                            "(1010,'DIDA-20240101-0001','2024-01-01','0110'),"
                            "(2010,'DIDA-20240102-0001','2024-01-02','0110'),"
                            "(1010,'DIDA-20240103-0001','2024-01-03','0102')"));
        // The third order also holds stamp 5003. Since that is 5003's only line, stamp 5003 ends
        // up with no trades at all.
        exec(QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id,count_new,price_new,price_total) VALUES "
                            "('DIDA-20240101-0001',100001,5,1.2,6),('DIDA-20240102-0001',100001,2,1.6,3.2),"
                            "('DIDA-20240103-0001',100001,9,1,9),('DIDA-20240103-0001',5003,1,200,200)"));

        m_pane = std::make_unique<StampItemTab>();
        m_pane->resize(900, 600);
        // Init(true) builds the read-only pane used by most tests; the editable one is built with
        // Init(false) where a test needs it.
        m_pane->Init(true);
        m_pane->SetStyle();
    }
    // The pane is destroyed before the connection it loaded from is closed.
    void TearDown() override {
        m_pane.reset();
        modCommonDB::ConnectionClose(gConn());
    }

    // Looks a widget up by object name and reports the missing name through a non-fatal
    // expectation, so the test goes on and lists each missing widget.
    template <typename T> T* child(const char* name) {
        T* w = m_pane->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* box) { return child<QLineEdit>(box)->text(); }
    // Reads the dynamic "tag" property through QWidget, because tags sit on line edits, spin boxes
    // and check boxes alike.
    QString tag(const char* box) {
        return m_pane->findChild<QWidget*>(QString::fromLatin1(box))->property("tag").toString();
    }
    // Returns the spin box's shown text, so decimals and thousands separators are checked as
    // displayed, e.g. "0.080" for a stored 0.08.
    QString number(const char* box) { return child<QDoubleSpinBox>(box)->text(); }
    QString tabText(int tab) { return child<QTabWidget>("tabMain")->tabText(tab); }
    QString scalarText(const QString& sql) { return gConn().scalar(sql).toString(); }
    // Collects one field's cell values over every grid row, in grid order, so that ordering can be
    // compared as a list.
    QStringList column(ListGrid* grid, const char* field) {
        QStringList values;
        for (int r = 0; r < grid->rowCount(); ++r)
            values.append(grid->cellValue(r, QString::fromLatin1(field)).toString());
        return values;
    }
    // Reads the displayed text of every column of one statistics row: the label first, then new,
    // cancelled and sum.
    QStringList statRow(int row) {
        auto* grid = child<ListGrid>("tdgStat");
        QStringList cells;
        for (int c = 0; c < grid->gridColumnCount(); ++c)
            cells.append(grid->cellText(row, c));
        return cells;
    }
    // Theme array rows hold a tick flag in column 0 and the theme code in column 1; codes of rows
    // with a non-zero flag are returned in row order.
    QStringList ticked() {
        QStringList codes;
        const XArrayPtr themes = m_pane->themeArray();
        for (int r = 0; r < themes->rowCount(); ++r)
            if (themes->value(r, 0).toInt() != 0) codes.append(themes->value(r, 1).toString());
        return codes;
    }
    // What a cleared pane must show. It is shared by the tests for an empty id, an unknown id, a
    // stamp without current prices and a missing current set.
    void expectCleared() {
        for (const char* box :
             {"txtStampName", "txtStampCode", "txtClass", "txtUnit", "txtStampType", "txtValueMoney"}) {
            EXPECT_EQ(text(box), QString()) << box;
            EXPECT_EQ(tag(box), QString()) << box;
        }
        EXPECT_EQ(m_pane->PublishDate(), QString());
        EXPECT_EQ(child<QPlainTextEdit>("txtDescription")->toPlainText(), QString());
        EXPECT_EQ(child<QPlainTextEdit>("txtMemo")->toPlainText(), QString());
        // Zero is still shown in each box's own precision: three decimals for the issue price, two
        // for the market prices.
        EXPECT_EQ(number("txtPriceOri"), QStringLiteral("0.000"));
        EXPECT_EQ(number("txtPriceMarketNew"), QStringLiteral("0.00"));
        EXPECT_EQ(number("txtPriceMarketSum"), QStringLiteral("0.00"));
        EXPECT_FALSE(child<QCheckBox>("chkHasScattered")->isChecked());
        EXPECT_FALSE(m_pane->HasPicture());
        EXPECT_EQ(child<TelvonPictureBox>("imgSmall")->Caption(), QStringLiteral("暂无图片"));
        EXPECT_FALSE(child<TelvonPictureBox>("imgSmall")->captionLabel()->isHidden());
        EXPECT_TRUE(ticked().isEmpty());
        // Tab captions go back to their bare text; a loaded stamp adds its counts in brackets.
        EXPECT_EQ(tabText(2), QStringLiteral("行情走势"));
        EXPECT_EQ(tabText(3), QStringLiteral("我的收藏"));
        EXPECT_EQ(child<ListGrid>("tdgHistory")->rowCount(), 0);
        EXPECT_EQ(child<ListGrid>("tdgQuotation")->rowCount(), 0);
        EXPECT_EQ(child<PriceChart>("chart2DQuotation")->pointCount(), 0);
        EXPECT_FALSE(child<QPushButton>("cmdOrderView")->isEnabled());
        // The holding row still exists but has empty cells, so it holds no numbers left from the
        // last stamp.
        EXPECT_EQ(statRow(1), (QStringList{QString(), QString(), QString(), QString()}));
    }

    QTemporaryDir m_dir;
    QString m_program;
    std::unique_ptr<StampItemTab> m_pane;
};

} // namespace

// Loads the seeded stamp and checks every box, the tags behind them, the counts, both pictures and
// the picture signal.
TEST_F(StampPane, LoadingFillsEveryBox) {
    ScriptedMessages messages;
    // The spy is attached before loading so that it sees the PictureChange emitted by setItem.
    QSignalSpy pictures(m_pane.get(), &StampItemTab::PictureChange);
    m_pane->setItem(100001);
    // ScriptedMessages records any message box instead of showing it; an empty record means
    // loading raised none.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();

    EXPECT_EQ(m_pane->IDCurr, 100001);
    EXPECT_EQ(text("txtStampName"), QStringLiteral("庚申年(样张)"));
    EXPECT_EQ(tag("txtStampName"), QStringLiteral("庚申年(样张)"));
    EXPECT_EQ(text("txtStampCode"), QStringLiteral("T46-A"));
    EXPECT_EQ(number("txtPriceOri"), QStringLiteral("0.080"));
    EXPECT_EQ(tag("txtPriceOri"), QStringLiteral("0.08"));
    // The date box shows a masked form, with blanks for a missing day, while PublishDate() and the
    // tag return the stored text "1980-02".
    EXPECT_EQ(child<QLineEdit>("txtPublishDate")->displayText(), QStringLiteral("1980-02-  "));
    EXPECT_EQ(m_pane->PublishDate(), QStringLiteral("1980-02"));
    EXPECT_EQ(tag("txtPublishDate"), QStringLiteral("1980-02"));
    EXPECT_EQ(number("txtPriceMarketNew"), QStringLiteral("1.50"));
    EXPECT_EQ(number("txtPriceMarketCancel"), QStringLiteral("2.25"));
    // Trace: 3 new × 1.5 + 4 cancelled × 2.25 = 4.5 + 9 = 13.50, from the counts in the seeded
    // tStamp row and the set 4 prices.
    EXPECT_EQ(number("txtPriceMarketSum"), QStringLiteral("13.50"));
    EXPECT_DOUBLE_EQ(m_pane->PriceMarketSum(), 13.5);

    // Lookup boxes: the code in the tag, the name as text.
    struct Lookup {
        const char* box;
        const char* code;
        QString name;
    };
    // The class name is read from the data file rather than written out, so this check follows
    // whatever the schema seeds for class 8.
    const Lookup lookups[] = {
        {"txtClass", "8", scalarText(QStringLiteral("SELECT class_name FROM tStampClass WHERE class_code=8"))},
        {"txtUnit", "2", QStringLiteral("套")},
        {"txtStampType", "2", QStringLiteral("小型张")},
        {"txtValueMoney", "1", QStringLiteral("元")},
    };
    for (const Lookup& l : lookups) {
        EXPECT_EQ(tag(l.box), QString::fromLatin1(l.code)) << l.box;
        EXPECT_EQ(text(l.box), l.name) << l.box;
    }
    EXPECT_EQ(text("txtClass"), QStringLiteral("T字头邮票"));
    EXPECT_EQ(m_pane->classCode(), QStringLiteral("8"));
    EXPECT_EQ(m_pane->UnitName(), QStringLiteral("套"));

    EXPECT_EQ(child<QPlainTextEdit>("txtDescription")->toPlainText(), QStringLiteral("第一轮生肖"));
    EXPECT_EQ(child<QPlainTextEdit>("txtMemo")->toPlainText(), QStringLiteral("品相上佳"));
    // Any non-zero value ticks the box.
    EXPECT_TRUE(child<QCheckBox>("chkHasScattered")->isChecked());
    EXPECT_EQ(tag("chkHasScattered"), QStringLiteral("1"));
    EXPECT_EQ(m_pane->HasScattered(), 1);
    // The seeded row holds count_new 3, count_cancel 4, count_new_init 2 and count_cancel_init 1.
    // The checks pair each field with its own value, not the values in column order.
    EXPECT_EQ(m_pane->CountNewInit, 2);
    EXPECT_EQ(m_pane->CountCancelInit, 1);
    EXPECT_EQ(m_pane->CountNew, 3);
    EXPECT_EQ(m_pane->CountCancel, 4);

    // Both pictures, from the stored bytes; a read-only pane keeps no copy of them.
    auto* small = child<TelvonPictureBox>("imgSmall");
    auto* big = child<TelvonPictureBox>("imgBig");
    EXPECT_TRUE(small->hasPicture());
    EXPECT_TRUE(big->hasPicture());
    // The small box stretches the picture to fit; the big box shows it at its own size, so its
    // width is the 300 pixels it was made with.
    EXPECT_EQ(small->Stretch(), 1);
    EXPECT_EQ(big->Stretch(), 0);
    EXPECT_EQ(big->PictureWidth(), 300);
    EXPECT_TRUE(m_pane->HasPicture());
    EXPECT_EQ(small->Caption(), QStringLiteral("T46-A 庚申年(样张)"));
    EXPECT_EQ(small->ToolTip(), small->Caption());
    EXPECT_EQ(big->Caption(), small->Caption());
    // Only the editable pane keeps the bytes (see the editable check further down); a read-only
    // load leaves pictureData() empty.
    EXPECT_TRUE(m_pane->pictureData().isEmpty());
    ASSERT_FALSE(pictures.isEmpty());
    // The last emission's first argument names the picture state; "edit_has" follows a picture
    // that loaded and "edit_no" follows none.
    EXPECT_EQ(pictures.last().at(0).toString(), QStringLiteral("edit_has"));
    // Nothing was written beside the program.
    EXPECT_TRUE(QDir(m_program).entryList({QStringLiteral("pic.*")}, QDir::Files).isEmpty());
}

// Each stored publish date is written, then the stamp is reloaded, and both the masked display and
// the value read back are checked.
TEST_F(StampPane, IssueDatesShowInTheirDisplayForm) {
    struct Case {
        const char* stored;
        const char* display;
        const char* read;
    };
    // Parts missing from the stored text show as blanks in the mask, and reading back gives the
    // stored text again; an empty date shows only the separators.
    const Case cases[] = {{"1980-02-15", "1980-02-15", "1980-02-15"},
                          {"1980-02", "1980-02-  ", "1980-02"},
                          {"1980", "1980-  -  ", "1980"},
                          {"", "    -  -  ", ""}};
    for (const Case& c : cases) {
        gConn().execute(QStringLiteral("UPDATE tStamp SET publish_date=? WHERE stamp_id=100001"),
                        {QString::fromLatin1(c.stored)});
        m_pane->setItem(100001);
        EXPECT_EQ(child<QLineEdit>("txtPublishDate")->displayText(), QString::fromLatin1(c.display)) << c.stored;
        EXPECT_EQ(m_pane->PublishDate(), QString::fromLatin1(c.read)) << c.stored;
    }
}

// Checks that exactly the stamp's themes are ticked, that the original and working theme arrays
// start equal, and that the grid's colours and checks follow the ticks.
TEST_F(StampPane, ThemesOfTheStampAreTicked) {
    m_pane->setItem(100001);
    EXPECT_EQ(ticked(), (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
    // After a load the working copy equals the original, which gives later edits a baseline to
    // compare against.
    EXPECT_EQ(*m_pane->themeArrayOri(), *m_pane->themeArray());
    const int themes = gConn().scalar(QStringLiteral("SELECT count(*) FROM tTheme")).toInt();
    // The theme array has one row for every theme in tTheme, ticked or not.
    EXPECT_EQ(m_pane->themeArray()->rowCount(), themes);

    // Ticked rows and the others take their own colours.
    auto* grid = child<ListGrid>("tdgTheme");
    const QColor yes = modCommon::toQColor(gAppStyle().TdgStampHasYesBackColor);
    const QColor no = modCommon::toQColor(gAppStyle().TdgStampHasNoBackColor);
    for (int r = 0; r < grid->rowCount(); ++r) {
        const bool tick = m_pane->themeArray()->value(r, 0).toInt() != 0;
        // Column 2 carries the background colour and column 0 the check state; both are chosen per
        // row from the tick flag.
        EXPECT_EQ(grid->model()->index(r, 2).data(Qt::BackgroundRole).value<QColor>(), tick ? yes : no) << r;
        EXPECT_EQ(grid->model()->index(r, 0).data(Qt::CheckStateRole).toInt(), tick ? Qt::Checked : Qt::Unchecked);
    }
    // Read-only: the ticks cannot be changed.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsUserCheckable);

    // Switching to another stamp replaces the ticks entirely; none of 100001's codes 3 and 5 stay
    // ticked.
    m_pane->setItem(5002);
    EXPECT_EQ(ticked(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// Checks the trade list, its colours, the view button and the stamp that has no trades left.
TEST_F(StampPane, TradesLeaveOutCancelledOrders) {
    m_pane->setItem(100001);
    EXPECT_EQ(tabText(3), QStringLiteral("我的收藏(2)"));
    auto* grid = child<ListGrid>("tdgHistory");
    // Newest first: the order of 2024-01-02 comes before the one of 2024-01-01, and the third
    // order is left out.
    EXPECT_EQ(column(grid, "order_no"),
              (QStringList{QStringLiteral("DIDA-20240102-0001"), QStringLiteral("DIDA-20240101-0001")}));
    EXPECT_TRUE(child<QPushButton>("cmdOrderView")->isEnabled());

    // Purchases and sales in their colours (the shipped look tells them apart by back colour).
    ASSERT_EQ(gAppStyle().TdgHistoryDiffType, 0);
    // The colour is read from the column that shows order_no, because the grid's column index need
    // not match the field's index in the rows.
    const int visible = grid->columnOfField(QStringLiteral("order_no"));
    EXPECT_EQ(grid->model()->index(0, visible).data(Qt::BackgroundRole).value<QColor>(),
              modCommon::toQColor(gAppStyle().TdgHistoryOutBackColor));
    EXPECT_EQ(grid->model()->index(1, visible).data(Qt::BackgroundRole).value<QColor>(),
              modCommon::toQColor(gAppStyle().TdgHistoryInBackColor));

    // The button opens the order of the current line.
    qint32 openedClass = 0;
    QString openedNo;
    // The viewer hook replaces the window that would open the order, so the test receives the
    // class and number that the click passes on.
    StampItemTab::setOrderViewer([&](QWidget*, qint32 orderClass, const QString& orderNo) {
        openedClass = orderClass;
        openedNo = orderNo;
    });
    grid->setCurrentRow(1);
    child<QPushButton>("cmdOrderView")->click();
    // The hook is reset at once so that no later test calls a lambda holding references to this
    // test's locals.
    StampItemTab::setOrderViewer(nullptr);
    EXPECT_EQ(openedClass, 1010);
    EXPECT_EQ(openedNo, QStringLiteral("DIDA-20240101-0001"));

    // A stamp whose only line belongs to a cancelled order has no trades.
    m_pane->setItem(5003);
    EXPECT_EQ(tabText(3), QStringLiteral("我的收藏(0)"));
    EXPECT_FALSE(child<QPushButton>("cmdOrderView")->isEnabled());
}

// Checks the price history grid and chart, the chart's series, and that the chosen chart type
// holds for the next stamp.
TEST_F(StampPane, PriceHistoryIsNewestFirstByTheDateItSpells) {
    m_pane->setItem(100001);
    EXPECT_EQ(tabText(2), QStringLiteral("行情走势(6)"));
    auto* grid = child<ListGrid>("tdgQuotation");
    // The grid runs newest first, in the date each text spells, so '2009-10' leads and '2009-9'
    // follows it, unlike text order.
    EXPECT_EQ(column(grid, "quotation_date"),
              (QStringList{QStringLiteral("2009-10"), QStringLiteral("2009-9"), QStringLiteral("2006-07"),
                           QStringLiteral("2006-01"), QStringLiteral("2005-07"), QStringLiteral("2005-01")}));
    // Row 0 is set 6, whose new price 2 shows as "2.00".
    EXPECT_EQ(grid->cellText(0, grid->columnOfField(QStringLiteral("price_market_new_ori"))), QStringLiteral("2.00"));

    auto* chart = child<PriceChart>("chart2DQuotation");
    // The chart runs oldest first, the reverse of the grid, so its labels rise from 2005-01 to
    // 2009-10.
    EXPECT_EQ(chart->labels(),
              (QStringList{QStringLiteral("2005-01"), QStringLiteral("2005-07"), QStringLiteral("2006-01"),
                           QStringLiteral("2006-07"), QStringLiteral("2009-9"), QStringLiteral("2009-10")}));
    EXPECT_EQ(chart->seriesNames(), (QStringList{QStringLiteral("新票"), QStringLiteral("盖销票")}));
    EXPECT_EQ(chart->chartType(), PriceChart::kBar);

    // The chart type chosen holds for the next stamp.
    child<QComboBox>("cboChartType")->setCurrentIndex(1);
    EXPECT_EQ(chart->chartType(), PriceChart::kLine);
    m_pane->setItem(5002);
    EXPECT_EQ(chart->chartType(), PriceChart::kLine);
    EXPECT_EQ(chart->seriesNames(), (QStringList{QStringLiteral("新票"), QStringLiteral("盖销票")}));
    EXPECT_EQ(tabText(2), QStringLiteral("行情走势(4)"));
    EXPECT_EQ(chart->pointCount(), 4);
    EXPECT_EQ(chart->labels().first(), QStringLiteral("2005-01"));
}

// Checks the three statistics rows for the seeded stamp, then repeats the load with every count at
// 32767.
TEST_F(StampPane, StatisticsOfTheHolding) {
    m_pane->setItem(100001);
    // Opening stock: init new 2 + init cancelled 1 = 3.
    EXPECT_EQ(statRow(0),
              (QStringList{QStringLiteral("期初库存"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(statRow(1),
              (QStringList{QStringLiteral("收藏数量"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("7")}));
    EXPECT_EQ(statRow(2), (QStringList{QStringLiteral("收藏市值"), QStringLiteral("4.50"), QStringLiteral("9.00"),
                                       QStringLiteral("13.50")}));

    // Counts at the 16-bit limit sum in 32 bits without an error.
    ScriptedMessages messages;
    // 32767 is the largest 16-bit signed value; each sum of two such counts is 65534, which would
    // not fit in 16 bits.
    gConn().execute(QStringLiteral("UPDATE tStamp SET count_new=32767,count_cancel=32767,count_new_init=32767,"
                                   "count_cancel_init=32767 WHERE stamp_id=100001"));
    m_pane->setItem(100001);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(m_pane->CountSum(), 65534);
    EXPECT_EQ(m_pane->CountInitSum(), 65534);
    EXPECT_EQ(statRow(1).at(3), QStringLiteral("65534"));
    // Money in the boxes reads as in the lists: "," between thousands.
    EXPECT_EQ(number("txtPriceMarketSum"), QStringLiteral("122,876.25"));
    EXPECT_EQ(statRow(2).at(3), QStringLiteral("122,876.25"));
}

// The spy is attached only after the first load, so that last() is the emission from clearing.
TEST_F(StampPane, AnEmptyListClearsThePane) {
    ScriptedMessages messages;
    m_pane->setItem(100001);
    QSignalSpy pictures(m_pane.get(), &StampItemTab::PictureChange);
    m_pane->setItem(kNoRecord);
    expectCleared();
    EXPECT_EQ(pictures.last().at(0).toString(), QStringLiteral("edit_no"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Two ways a stamp yields no row: the id 99999 does not exist, and 100002 exists but has no price
// in set 4.
TEST_F(StampPane, AnIdWithoutARowClearsThePane) {
    ScriptedMessages messages;
    m_pane->setItem(100001);
    // No such stamp; then a stamp without a price row in the current set.
    gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,stamp_name,unit_code,type_code,"
                                   "value_money_code) VALUES (100002,8,'无行情',1,1,1)"));
    gConn().execute(QStringLiteral("INSERT INTO tStampTheme VALUES (100002,4)"));
    // The stamp is reloaded before each case, so each one clears a fully loaded pane rather than
    // one that is already empty.
    for (const char* id : {"99999", "100002"}) {
        SCOPED_TRACE(id);
        m_pane->setItem(100001);
        m_pane->setItem(toRecordId(QString::fromLatin1(id)));
        EXPECT_EQ(m_pane->IDCurr, kNoRecord);
        expectCleared();
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Clearing the current set makes loading fail for every stamp; the pane clears, and no message is
// shown.
TEST_F(StampPane, WithoutACurrentSetNothingIsLoaded) {
    ScriptedMessages messages;
    currentQuotation().clear();
    m_pane->setItem(100001);
    expectCleared();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Four stored pictures that cannot be shown; each must leave the caption showing, emit "edit_no"
// and still load the rest of the stamp.
TEST_F(StampPane, APictureThatCannotBeShownShowsTheCaption) {
    struct Case {
        const char* what;
        QVariant pic;
        const char* ext;
    };
    // The cases are a null value, bytes that are not a decodable picture, a valid PNG with a
    // four-letter extension, and a valid PNG with no extension.
    const Case cases[] = {
        {"no bytes", QVariant(), "png"},
        {"bytes that are no picture", QByteArray("\xff\xd8 broken jpeg"), "jpg"},
        {"an extension of four letters", pngBytes(50, 50), "jpeg"},
        {"no extension", pngBytes(50, 50), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessages messages;
        gConn().execute(QStringLiteral("UPDATE tStamp SET pic=?,pic_ext=? WHERE stamp_id=100001"),
                        {c.pic, QString::fromLatin1(c.ext)});
        // A fresh spy for each case, so that last() belongs to this case's load.
        QSignalSpy pictures(m_pane.get(), &StampItemTab::PictureChange);
        m_pane->setItem(100001);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();
        auto* small = child<TelvonPictureBox>("imgSmall");
        EXPECT_FALSE(small->hasPicture());
        EXPECT_FALSE(m_pane->HasPicture());
        EXPECT_FALSE(small->captionLabel()->isHidden());
        EXPECT_EQ(small->Caption(), QStringLiteral("暂无图片"));
        EXPECT_FALSE(child<TelvonPictureBox>("imgBig")->hasPicture());
        ASSERT_FALSE(pictures.isEmpty());
        EXPECT_EQ(pictures.last().at(0).toString(), QStringLiteral("edit_no"));
        // The rest of the stamp is loaded all the same.
        EXPECT_EQ(text("txtStampCode"), QStringLiteral("T46-A"));
        EXPECT_EQ(tabText(3), QStringLiteral("我的收藏(2)"));
    }
}

// Checks read-only states and base colours in the read-only pane, then in an editable pane:
// required, optional and lookup boxes, a new stamp's defaults, stored picture bytes and issue-date
// entry.
TEST_F(StampPane, ReadOnlyAndEditableLooks) {
    auto* name = child<QLineEdit>("txtStampName");
    auto* unit = child<QLineEdit>("txtUnit");
    auto* date = child<QLineEdit>("txtPublishDate");
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_TRUE(date->isReadOnly());
    EXPECT_TRUE(child<QPlainTextEdit>("txtMemo")->isReadOnly());
    EXPECT_FALSE(child<QCheckBox>("chkHasScattered")->isEnabled());
    // In the read-only pane the name box takes the pane's own read-only background.
    EXPECT_EQ(name->palette().color(QPalette::Base), modCommon::toQColor(m_pane->BackColorReadOnly()));

    // The dialog's pane: required, optional and lookup boxes.
    StampItemTab editable;
    editable.Init(false);
    editable.SetStyle();
    auto* editName = editable.findChild<QLineEdit*>(QStringLiteral("txtStampName"));
    auto* editUnit = editable.findChild<QLineEdit*>(QStringLiteral("txtUnit"));
    auto* editDate = editable.findChild<QLineEdit*>(QStringLiteral("txtPublishDate"));
    EXPECT_FALSE(editName->isReadOnly());
    EXPECT_EQ(editName->palette().color(QPalette::Base), modCommon::toQColor(gAppStyle().NeedBackColor));
    // The unit box is read-only even when editable, because its value comes from a lookup, yet it
    // is coloured as a required field.
    EXPECT_TRUE(editUnit->isReadOnly());
    EXPECT_EQ(editUnit->palette().color(QPalette::Base), modCommon::toQColor(gAppStyle().NeedBackColor));
    EXPECT_FALSE(editDate->isReadOnly());
    EXPECT_EQ(editDate->palette().color(QPalette::Base), modCommon::toQColor(gAppStyle().OptionalBackColor));
    EXPECT_TRUE(editable.findChild<QCheckBox*>(QStringLiteral("chkHasScattered"))->isEnabled());
    EXPECT_TRUE(editable.findChild<QDoubleSpinBox*>(QStringLiteral("txtPriceMarketSum"))->isReadOnly());

    // A new stamp keeps the class set before clearing and starts with the first type, unit and
    // currency of their lists.
    editable.setClassCode(QStringLiteral("8"));
    editable.setItem(kNoRecord);
    EXPECT_EQ(editable.classCode(), QStringLiteral("8"));
    EXPECT_EQ(editable.ClassName(), QStringLiteral("T字头邮票"));
    EXPECT_EQ(editable.TypeCode(), QStringLiteral("1"));
    EXPECT_EQ(editUnit->text(), QStringLiteral("枚"));
    EXPECT_EQ(editable.ValueMoneyCode(), QStringLiteral("1"));
    EXPECT_EQ(editable.findChild<TelvonPictureBox*>(QStringLiteral("imgSmall"))->Caption(),
              QStringLiteral("单击右键处理图片"));

    // A loaded stamp keeps its picture bytes in the editable pane, for a copy or a save.
    editable.setItem(100001);
    EXPECT_FALSE(editable.pictureData().isEmpty());
    EXPECT_TRUE(editable.HasPicture());

    // Leaving the issue date makes its digits the date they make: a bad month drops month and
    // day, a bad day drops the day.
    QFocusEvent out(QEvent::FocusOut);
    for (auto [typed, made] : {std::pair{"19802", "1980-02"}, {"198013", "1980"}, {"19800232", "1980-02"}}) {
        editDate->setText(QString::fromLatin1(typed));
        QCoreApplication::sendEvent(editDate, &out);
        EXPECT_EQ(editable.PublishDate(), QString::fromLatin1(made)) << typed;
    }
    (void)unit;
}

// A double click on either picture box switches the pane's tab, and a mouse-up on the small box is
// passed on as the pane's own MouseUp.
TEST_F(StampPane, DoubleClicksSwitchBetweenThePictures) {
    m_pane->setItem(100001);
    // The signals are emitted directly, so no mouse events or geometry are needed.
    emit child<TelvonPictureBox>("imgSmall")->DblClick();
    EXPECT_EQ(m_pane->CurrTab(), 1);
    emit child<TelvonPictureBox>("imgBig")->DblClick();
    EXPECT_EQ(m_pane->CurrTab(), 0);

    QSignalSpy mouse(m_pane.get(), &StampItemTab::MouseUp);
    // Only the first argument, the button value 2, is checked after the signal is passed on.
    emit child<TelvonPictureBox>("imgSmall")->MouseUp(2, 0, 3.0f, 4.0f);
    ASSERT_EQ(mouse.size(), 1);
    EXPECT_EQ(mouse.at(0).at(0).toInt(), 2);
}

namespace {

// Runs `handle` on the modal dialog of type T as soon as it is shown, then closes it.
template <typename T> void onNextDialog(std::function<void(T*)> handle) {
    // A zero-delay timer runs after the modal dialog has been shown, from inside its event loop,
    // which is why the lambda can find it as the active modal widget.
    QTimer::singleShot(0, [handle] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        handle(dialog);
        // Rejecting a dialog that is still open ends its modal loop, so the call that opened it
        // returns and the test goes on.
        if (dialog->isVisible()) dialog->reject();
    });
}

} // namespace

// Checks that lookup buttons open the list dialogs in the right mode, and that only an editable
// pane takes a pick into its box.
TEST_F(StampPane, LookupButtonsOpenTheClassDialogs) {
    ScriptedMessages messages;
    m_pane->setItem(100001);

    // Read-only: the list opens for editing and no pick reaches the box.
    bool picking = true;
    // In the read-only pane the base-info list is not in select mode, so calling itemSelect
    // changes nothing and the type keeps code 2.
    onNextDialog<frmBaseInfo>([&](frmBaseInfo* d) {
        picking = d->isSelect();
        d->itemSelect();
    });
    m_pane->openLookup(QStringLiteral("tTypeClass"));
    EXPECT_FALSE(picking);
    EXPECT_EQ(m_pane->TypeCode(), QStringLiteral("2"));
    EXPECT_EQ(text("txtStampType"), QStringLiteral("小型张"));

    int mode = -1;
    // The class dialog opens in pick mode even from the read-only pane, but it is rejected, so the
    // class stays 8.
    onNextDialog<frmClass>([&](frmClass* d) { mode = d->actionMode(); });
    m_pane->openLookup(QStringLiteral("tStampClass"));
    EXPECT_EQ(mode, int(frmClass::ModePick));
    EXPECT_EQ(m_pane->classCode(), QStringLiteral("8"));

    // Editable: a pick writes the box's code and name.
    StampItemTab editable;
    editable.Init(false);
    editable.setItem(100001);
    onNextDialog<frmBaseInfo>([&](frmBaseInfo* d) {
        picking = d->isSelect();
        // The row with class_code 3 is made current before the pick; the unit then becomes code 3,
        // named 版.
        for (int r = 0; r < d->tdgList->rowCount(); ++r)
            if (d->tdgList->cellValue(r, QStringLiteral("class_code")).toInt() == 3) d->tdgList->setCurrentRow(r);
        d->itemSelect();
    });
    editable.openLookup(QStringLiteral("tUnitClass"));
    EXPECT_TRUE(picking);
    EXPECT_EQ(editable.UnitCode(), QStringLiteral("3"));
    EXPECT_EQ(editable.UnitName(), QStringLiteral("版"));
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();
}

// The pane tells the save which long texts the user changed, so that a save writes no other.
TEST_F(StampPane, TheSaveIsToldWhichLongTextsTheUserChanged) {
    // The flags returned by editInput are checked after each change: first the memo, then the
    // description, then the name.
    ScriptedMessages messages;
    m_pane->setItem(100001);
    // Right after a load nothing is changed, so every flag is false.
    stampEdit::StampInput in = m_pane->editInput();
    EXPECT_FALSE(in.fieldsChanged);
    EXPECT_FALSE(in.nameChanged);
    EXPECT_FALSE(in.remarkChanged);
    EXPECT_FALSE(in.memoChanged);
    // Changing only the memo sets fieldsChanged and memoChanged, while the name and remark flags
    // stay false.
    child<QPlainTextEdit>("txtMemo")->setPlainText(QStringLiteral("品相上佳，有折痕"));
    in = m_pane->editInput();
    EXPECT_TRUE(in.fieldsChanged);
    EXPECT_FALSE(in.nameChanged);
    EXPECT_FALSE(in.remarkChanged);
    EXPECT_TRUE(in.memoChanged);
    child<QPlainTextEdit>("txtDescription")->setPlainText(QStringLiteral("第一轮生肖，庚申猴"));
    EXPECT_TRUE(m_pane->editInput().remarkChanged);
    EXPECT_FALSE(m_pane->editInput().nameChanged);
    // Editing the name's line edit sets nameChanged as well.
    child<QLineEdit>("txtStampName")->setText(QStringLiteral("庚申猴"));
    EXPECT_TRUE(m_pane->editInput().nameChanged);
}
