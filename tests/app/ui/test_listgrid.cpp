// The list grid: columns from column settings, cells from a recordset or row array, and filling a
// list from its query.
#include "app/core/apperror.h"
#include "app/core/columnsettings.h"
#include "app/core/toolslib.h"
#include "app/db/connection.h"
#include "app/db/modcommondb.h"
#include "app/ui/commonkeys.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/listtdg.h"
#include "tests/modelcheck.h"
#include "tests/testsupport.h"
#include "tests/until.h"

#include <sqlite3.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace modXArrayDB;

namespace {

struct Col {
    int idx;
    const char* field;
    const char* caption;
    int align = 0;
    int headerAlign = 0;
    const char* format = "";
    int visible = 1;
    int width = 1500;
    int fetchStyle = 0;
    int locked = 1;
};

// A column-settings group as the data file holds it, rows in the order given.
XArray group(const std::vector<Col>& cols) {
    XArray a(int(cols.size()), kColumnSettingsColumns);
    for (int r = 0; r < int(cols.size()); ++r) {
        const Col& c = cols[size_t(r)];
        a.setValue(r, kColGroupId, 10);
        a.setValue(r, kColIdx, c.idx);
        a.setValue(r, kColDataField, QString::fromUtf8(c.field));
        a.setValue(r, kColCaption, QString::fromUtf8(c.caption));
        a.setValue(r, kColAlignment, c.align);
        a.setValue(r, kColHeaderAlignment, c.headerAlign);
        a.setValue(r, kColFetchStyle, c.fetchStyle);
        a.setValue(r, kColNumberFormat, QString::fromUtf8(c.format));
        a.setValue(r, kColVisible, c.visible);
        a.setValue(r, kColWidth, c.width);
        a.setValue(r, kColDataType, QString());
        a.setValue(r, kColOrderBy, 0);
        a.setValue(r, kColLocked, c.locked);
    }
    return a;
}

QString shown(const ListGrid& grid, int row, int column) {
    return grid.model()->index(row, column).data(Qt::DisplayRole).toString();
}

// A data file of the test's own, on the shared connection, with a small contact table.
class GridData : public ::testing::Test {
protected:
    void SetUp() override {
        db::Connection& conn = modCommonDB::gConn();
        conn.create(m_dir.filePath(QStringLiteral("grid.zid")), QStringLiteral("grid-test-key"));
        conn.execute(QStringLiteral("CREATE TABLE tPerson (person_id INTEGER PRIMARY KEY, person_name TEXT, "
                                    "sex TEXT, amount REAL, is_show INTEGER, note TEXT)"));
        const QVariantList rows[] = {
            {1, QStringLiteral("张三"), QStringLiteral("1"), 1234.5, 1, QStringLiteral("a")},
            {2, QStringLiteral("李四"), QStringLiteral("0"), -0.5, 0, QVariant()},
            {3, QStringLiteral("O'Neil"), QStringLiteral("2"), QVariant(), QVariant(), QStringLiteral("c")},
        };
        for (const QVariantList& r : rows)
            conn.execute(QStringLiteral("INSERT INTO tPerson VALUES (?,?,?,?,?,?)"), r);
    }
    void TearDown() override {
        if (modCommonDB::gConn().isOpen()) modCommonDB::gConn().close();
    }

    std::shared_ptr<db::Recordset> people(const QString& where = QString()) {
        return std::make_shared<db::Recordset>(modCommonDB::gConn().query(
            QStringLiteral("SELECT * FROM tPerson ") + where + QStringLiteral(" ORDER BY person_id")));
    }

private:
    QTemporaryDir m_dir;
};

class FakeListHost : public ListHost {
public:
    void setItemHasRecord(bool has) override {
        hasRecord = has;
        ++calls;
    }
    void clearItemIdCurr() override { idCurr.clear(); }
    bool hasRecord = false;
    QString idCurr = QStringLiteral("untouched");
    int calls = 0;
};

} // namespace

// --- Columns from column settings ------------------------------------------------------------

TEST_F(GridData, ColumnsComeInColIdxOrderWithHiddenOnesHidden) {
    ListGrid grid;
    grid.setRecordset(people());
    modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号", 1, 2, "", 0, 800},
                                            {1, "person_name", "姓名", 0, 2, "", 1, 1500},
                                            {2, "note", "说明", 2, 0, "", 1, 3000}}));
    ASSERT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "编号");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "姓名");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "说明");
    EXPECT_TRUE(grid.isColumnHidden(0));
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_FALSE(grid.isColumnHidden(2));
    // Hidden columns still belong to the row: the id is there to be read.
    EXPECT_EQ(shown(grid, 1, 0), "2");
    EXPECT_EQ(shown(grid, 1, 1), "李四");
    // Width in twips, 15 to a pixel.
    EXPECT_EQ(grid.columnWidth(1), 100);
    EXPECT_EQ(grid.columnWidth(2), 200);
    // Cell and heading alignment: 0 left, 1 right, 2 centre.
    const auto align = [&](int col) {
        return Qt::Alignment(grid.model()->index(0, col).data(Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    const auto headerAlign = [&](int col) {
        return Qt::Alignment(grid.model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(0), Qt::AlignRight);
    EXPECT_EQ(align(1), Qt::AlignLeft);
    EXPECT_EQ(align(2), Qt::AlignHCenter);
    EXPECT_EQ(headerAlign(0), Qt::AlignHCenter);
    EXPECT_EQ(headerAlign(2), Qt::AlignLeft);
}

TEST_F(GridData, AColumnPositionPastTheColumnsBuiltSoFarFails) {
    ListGrid grid;
    try {
        modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号"}, {2, "note", "说明"}}));
        FAIL() << "col_idx 2 after one column must fail";
    } catch (const AppError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    // Rows in another order still find their places when each position exists.
    modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号"}, {0, "note", "说明"}, {2, "sex", "性别"}}));
    EXPECT_EQ(grid.gridColumn(0).dataField, "note");
    EXPECT_EQ(grid.gridColumn(1).dataField, "person_id");
    EXPECT_EQ(grid.gridColumn(2).dataField, "sex");
}

TEST_F(GridData, NumberFormatStandardIsExactAndShowsGroupedDigitsWithTwoDecimals) {
    ListGrid grid;
    grid.setRecordset(people());
    modTrueDBGrid::setColumns(&grid, group({{0, "amount", "金额", 1, 2, "Standard"},
                                            {1, "amount", "金额2", 1, 2, "standard"},
                                            {2, "person_id", "编号", 1, 2, "Standard"}}));
    EXPECT_EQ(shown(grid, 0, 0), "1,234.50");
    EXPECT_EQ(shown(grid, 1, 0), "-0.50");
    EXPECT_EQ(shown(grid, 2, 0), "") << "an empty value stays empty";
    EXPECT_EQ(shown(grid, 0, 1), "1234.5") << "lower case is no format";
    EXPECT_EQ(shown(grid, 2, 2), "3.00");
}

TEST_F(GridData, CheckBoxColumnsShowCheckStatesAndTakeInputOnlyWhereAllowed) {
    ListGrid grid;
    auto rows = std::make_shared<XArray>(2, 2);
    rows->setValue(0, 0, QStringLiteral("张三"));
    rows->setValue(0, 1, 1);
    rows->setValue(1, 0, QStringLiteral("李四"));
    rows->setValue(1, 1, 0);
    grid.setArray(rows);
    modTrueDBGrid::setColumns(
        &grid, group({{0, "person_name", "姓名"}, {1, "is_show", "显示", 2, 2, "CheckBox", 1, 900, 0, 0}}));
    QAbstractItemModel* m = grid.model();
    EXPECT_EQ(m->index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(m->index(0, 1).data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(m->index(0, 0).data(Qt::CheckStateRole).isValid());

    // A browse grid is read-only even where the column is not locked.
    EXPECT_FALSE(m->flags(m->index(1, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->setData(m->index(1, 1), Qt::Checked, Qt::CheckStateRole));

    grid.setEditable(true);
    EXPECT_TRUE(m->flags(m->index(1, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m->flags(m->index(1, 0)) & Qt::ItemIsEditable) << "locked column";
    QSignalSpy edited(&grid, &ListGrid::cellEdited);
    EXPECT_TRUE(m->setData(m->index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(rows->value(1, 1).toInt(), 1);
    EXPECT_EQ(m->index(1, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 1);
    EXPECT_EQ(edited[0][1].toInt(), 1);
    EXPECT_FALSE(m->setData(m->index(1, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(rows->value(1, 0).toString(), "李四");
}

TEST_F(GridData, CheckBoxFromARecordsetShowsNullAsUnchecked) {
    ListGrid grid;
    grid.setRecordset(people());
    modTrueDBGrid::setColumns(&grid,
                              group({{0, "is_show", "显示", 2, 2, "CheckBox"}, {1, "is_show", "x", 2, 2, "checkbox"}}));
    EXPECT_EQ(grid.model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(grid.model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(grid.model()->index(0, 1).data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(shown(grid, 0, 1), "1");
}

TEST_F(GridData, SexColumnsInAnyLetterCaseShowTheSexes) {
    for (const char* field : {"sex", "SEX", "Sex"}) {
        SCOPED_TRACE(field);
        ListGrid grid;
        grid.setRecordset(people());
        modTrueDBGrid::setColumns(&grid, group({{0, field, "性别"}, {1, "is_show", "显示"}}));
        EXPECT_EQ(shown(grid, 0, 0), "男");
        EXPECT_EQ(shown(grid, 1, 0), "女");
        EXPECT_EQ(shown(grid, 2, 0), "2") << "other values show as they are";
        EXPECT_EQ(shown(grid, 1, 1), "0") << "only the sex column translates";
    }
}

TEST_F(GridData, FieldsMatchWithoutRegardToCaseAndAnEmptyFieldGivesAnUnboundColumn) {
    ListGrid grid;
    grid.setRecordset(people());
    modTrueDBGrid::setColumns(&grid, group({{0, "PERSON_NAME", "姓名"}, {1, "", "空"}, {2, "no_such_field", "无"}}));
    EXPECT_EQ(shown(grid, 2, 0), "O'Neil");
    EXPECT_EQ(shown(grid, 0, 1), "");
    EXPECT_FALSE(grid.model()->index(0, 1).data(Qt::EditRole).isValid());
    EXPECT_EQ(shown(grid, 0, 2), "");
    EXPECT_EQ(grid.columnOfField(QStringLiteral("person_name")), 0);
    EXPECT_EQ(grid.columnOfField(QString()), -1);
}

TEST_F(GridData, AnEmptyGroupGivesAGridWithoutColumnsAndRebuildingFollowsTheSharedArray) {
    ListGrid grid;
    grid.setRecordset(people());
    auto shared = std::make_shared<XArray>(group({{0, "person_name", "姓名"}, {1, "note", "说明"}}));
    modTrueDBGrid::setColumns(&grid, *shared);
    EXPECT_EQ(grid.model()->columnCount(), 2);
    // The column-settings editor changes the shared array in place and asks for a rebuild.
    shared->setValue(1, kColCaption, QStringLiteral("备注"));
    shared->setValue(1, kColVisible, 0);
    modTrueDBGrid::setColumns(&grid, *shared);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "备注");
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.model()->rowCount(), 3) << "the rows stay bound";
    modTrueDBGrid::setColumns(&grid, XArray());
    EXPECT_EQ(grid.model()->columnCount(), 0);
}

// Qt's model tester watches the grid's model through everything the windows do to a grid: columns
// built and rebuilt, a recordset bound, read in steps and run again, a row array bound, grown,
// shrunk and edited, and the rows let go.
TEST_F(GridData, TheModelKeepsQtsRulesThroughFillsRereadsAndArrayChanges) {
    // More rows than the first read takes, so the rest arrive as inserted rows.
    modCommonDB::gConn().execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
                       "INSERT INTO tPerson SELECT i, 'p' || i, '1', i, 1, NULL FROM n"));
    ListGrid grid;
    ModelCheck check{grid.model()};
    modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号", 1, 2, "", 0, 800},
                                            {1, "person_name", "姓名"},
                                            {2, "is_show", "显示", 2, 2, "CheckBox", 1, 900, 0, 0}}));
    grid.setRecordset(modCommonDB::gConn().openQuery(QStringLiteral("SELECT * FROM tPerson ORDER BY person_id")));
    ASSERT_TRUE(grid.isLoading());
    const int first = grid.model()->rowCount();
    EXPECT_LT(first, 700);
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    grid.loadAll();
    EXPECT_EQ(grid.model()->rowCount(), 700);
    EXPECT_FALSE(inserted.isEmpty());
    grid.setCurrentRow(650);
    grid.requery();
    modTrueDBGrid::setColumns(&grid, group({{0, "note", "说明"}, {1, "person_name", "姓名"}}));
    grid.setRecordset(people(QStringLiteral("WHERE person_id > 9999")));
    EXPECT_EQ(grid.model()->rowCount(), 0);

    auto rows = std::make_shared<XArray>(2, 3);
    rows->setValue(0, 1, QStringLiteral("张三"));
    rows->setValue(1, 1, QStringLiteral("李四"));
    grid.setArray(rows);
    modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号"},
                                            {1, "person_name", "姓名", 0, 0, "", 1, 1500, 0, 0},
                                            {2, "is_show", "显示", 2, 2, "CheckBox", 1, 900, 0, 0}}));
    grid.setEditable(true);
    QAbstractItemModel* m = grid.model();
    EXPECT_TRUE(m->setData(m->index(1, 1), QStringLiteral("王五"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, 2), Qt::Checked, Qt::CheckStateRole));
    rows->insertRows(2, 3);
    grid.refresh();
    EXPECT_EQ(m->rowCount(), 5);
    rows->deleteRows(0, 4);
    grid.refresh();
    EXPECT_EQ(m->rowCount(), 1);
    grid.clearColumns();
    grid.unbind();
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_TRUE(check.faults.isEmpty()) << check.faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridData, TheCurrentRowIsAnnouncedAndMovesTheRecordsetCursor) {
    ListGrid grid;
    modTrueDBGrid::setColumns(&grid, group({{0, "person_name", "姓名"}}));
    QSignalSpy moved(&grid, &ListGrid::currentRowChanged);
    const auto rs = people();
    grid.setRecordset(rs);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);
    EXPECT_EQ(grid.currentValue(QStringLiteral("person_id")).toInt(), 1) << "any field of the row, shown or not";
    grid.setCurrentRow(2);
    EXPECT_EQ(moved.last()[0].toInt(), 2);
    EXPECT_EQ(grid.currentValue(QStringLiteral("PERSON_NAME")).toString(), "O'Neil");
    EXPECT_EQ(rs->field(QStringLiteral("person_id")).toInt(), 3);
    EXPECT_FALSE(grid.currentValue(QStringLiteral("nothing")).isValid());

    grid.setRecordset(people(QStringLiteral("WHERE person_id > 99")));
    EXPECT_EQ(moved.last()[0].toInt(), -1);
    EXPECT_EQ(grid.currentRow(), -1);
    EXPECT_FALSE(grid.currentValue(QStringLiteral("person_id")).isValid());
}

TEST_F(GridData, RebuildingTheColumnsKeepsTheCurrentRowWithoutAnnouncingIt) {
    ListGrid grid;
    grid.setRecordset(people());
    modTrueDBGrid::setColumns(&grid, group({{0, "person_name", "姓名"}}));
    grid.setCurrentRow(2);
    QSignalSpy moved(&grid, &ListGrid::currentRowChanged);
    modTrueDBGrid::setColumns(&grid, group({{0, "note", "说明"}, {1, "person_name", "姓名"}}));
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_TRUE(moved.isEmpty());
    // New rows start again at the first one.
    grid.setRecordset(people());
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);
}

TEST_F(GridData, RowAndCellStylersColourRowsAndOnlyFetchStyleCells) {
    ListGrid grid;
    grid.setRecordset(people());
    modTrueDBGrid::setColumns(&grid,
                              group({{0, "person_name", "姓名"}, {1, "amount", "金额", 1, 2, "Standard", 1, 900, 1}}));
    grid.setRowStyler([&](int row, CellStyle& s) {
        if (row != 1) return false;
        s.background = Qt::yellow;
        return true;
    });
    QList<int> askedColumns;
    grid.setCellStyler([&](int row, int column, CellStyle& s) {
        askedColumns << column;
        if (grid.cellValue(row, QStringLiteral("amount")).toDouble() >= 0) return false;
        s.foreground = Qt::red;
        return true;
    });
    QAbstractItemModel* m = grid.model();
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m->index(1, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(m->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->index(0, 1).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(askedColumns.isEmpty());
    EXPECT_FALSE(askedColumns.contains(0));
}

using ListGridSpeed = GridData;

// A long list shown, scrolled to its end and sorted by a click on a heading asks only about the
// rows on the screen: rows sized by their contents, or a sort of the view's own, would ask about
// every row, and a list of thousands would stall at each.
TEST_F(ListGridSpeed, TheGridIsSetUpForLongLists) {
    db::Connection& conn = modCommonDB::gConn();
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                "INSERT INTO tPerson SELECT i, 'p' || i, '1', i, 1, NULL FROM n"));
    ListGrid grid;
    modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号"}, {1, "note", "说明"}}));
    grid.setRecordset(people());
    QSet<int> askedRows;
    grid.setRowStyler([&](int row, CellStyle&) {
        askedRows << row;
        return false;
    });
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(until([&] { return !askedRows.isEmpty(); })) << "the rows on the screen are painted";
    grid.scrollToBottom();
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    ASSERT_TRUE(until([&] { return askedRows.contains(grid.model()->rowCount() - 1); })) << "the last rows are painted";
    EXPECT_LT(askedRows.size(), 200) << "of " << grid.model()->rowCount() << " rows";
    EXPECT_EQ(grid.model()->index(0, 0).data().toInt(), 1) << "the rows keep the order they were read in";
}

// Rows that come slowly, as from a cold disk where each may wait for a page of its own: the grid
// looks at the clock within its chunks of rows, not only between them, so neither its first read
// nor a slice of the rest keeps the window from its events much past their time.
TEST_F(GridData, RowsThatComeSlowlyAreReadByTheClockWithinEachChunk) {
    db::Connection& conn = modCommonDB::gConn();
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
                                "INSERT INTO tPerson SELECT i, 'p' || i, '1', i, 1, NULL FROM n"));
    auto slowRow = [](sqlite3_context* context, int, sqlite3_value** values) {
        // The row's cost itself, as a cold disk's page costs time: no condition stands for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sqlite3_result_value(context, values[0]);
    };
    ASSERT_EQ(sqlite3_create_function(conn.handle(), "slow_row", 1, SQLITE_UTF8, nullptr, slowRow, nullptr, nullptr),
              SQLITE_OK);
    // A list opened inside a transaction reads on the window's thread (a connection beside it
    // would not see what the transaction wrote): it is that reading that looks at the clock.
    db::Transaction onThread(conn);
    ListGrid grid;
    modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号"}, {1, "person_name", "姓名"}}));
    const std::shared_ptr<db::Recordset> rows = conn.openQuery(
        QStringLiteral("SELECT slow_row(p.person_id) AS person_id, person_name FROM tPerson p ORDER BY p.person_id"));
    ASSERT_FALSE(rows->readsBeside());
    grid.setRecordset(rows);
    // The first screen's rows come whatever they cost; the clock stops the reading after them.
    const int first = rows->rowCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 100) << "a first read of 200 rows at once";
    // A timer of the test's own, due at every turn of the event loop, sees what each slice read.
    int last = first, most = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        most = std::max(most, rows->rowCount() - last);
        last = rows->rowCount();
    });
    beat.start();
    EXPECT_TRUE(until([&] { return !grid.isLoading(); }, kLongWorkDeadlineMs));
    EXPECT_EQ(grid.model()->rowCount(), 700);
    EXPECT_GT(most, 0);
    EXPECT_LT(most, 100) << "a slice read 500 rows before it looked at the clock";
}

// Two lists reading at once (two windows listing all stamps) read one slice between them at each
// turn of the event loop, in turn: a slice of each at every turn kept the window's thread twice
// as long from its events.
TEST_F(GridData, ListsReadingAtOnceReadOneSliceAtATurnBetweenThem) {
    db::Connection& conn = modCommonDB::gConn();
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                "INSERT INTO tPerson SELECT i, 'p' || i, '1', i, 1, NULL FROM n"));
    auto slowRow = [](sqlite3_context* context, int, sqlite3_value** values) {
        // The row's cost itself, which the slices share out: no condition stands for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sqlite3_result_value(context, values[0]);
    };
    ASSERT_EQ(sqlite3_create_function(conn.handle(), "slow_row", 1, SQLITE_UTF8, nullptr, slowRow, nullptr, nullptr),
              SQLITE_OK);
    const QString query =
        QStringLiteral("SELECT slow_row(p.person_id) AS person_id, person_name FROM tPerson p ORDER BY p.person_id");
    // Read on the window's thread, as inside a transaction (the lists read beside it take no
    // slices of its time).
    db::Transaction onThread(conn);
    ListGrid first, second;
    std::shared_ptr<db::Recordset> rows[2];
    ListGrid* grids[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        modTrueDBGrid::setColumns(grids[i], group({{0, "person_id", "编号"}, {1, "person_name", "姓名"}}));
        rows[i] = conn.openQuery(query);
        grids[i]->setRecordset(rows[i]);
        ASSERT_TRUE(grids[i]->isLoading());
    }
    // A timer of the test's own, due at every turn, sees which lists read since its last turn.
    int last[2] = {rows[0]->rowCount(), rows[1]->rowCount()};
    int both = 0, turns = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        int read = 0;
        for (int i = 0; i < 2; ++i) {
            if (rows[i]->rowCount() != last[i]) ++read;
            last[i] = rows[i]->rowCount();
        }
        if (read == 2) ++both;
        ++turns;
    });
    beat.start();
    EXPECT_TRUE(until([&] { return !first.isLoading() && !second.isLoading(); }, kLongWorkDeadlineMs));
    EXPECT_EQ(first.model()->rowCount(), 400);
    EXPECT_EQ(second.model()->rowCount(), 400);
    EXPECT_GT(turns, 4);
    EXPECT_EQ(both, 0) << "both lists read a slice in the same turn";
}

// A list read anew standing on the row it stood on, at the same scroll: where that scroll no
// longer shows the row (rows of another kind came before it), the row is brought into view.
TEST_F(GridData, ARowStoodOnAfterAReadAnewIsOnScreen) {
    db::Connection& conn = modCommonDB::gConn();
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                "INSERT INTO tPerson SELECT i, 'p' || i, '1', i, 1, NULL FROM n"));
    ListGrid grid;
    modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号"}, {1, "person_name", "姓名"}}));
    grid.resize(300, 200);
    grid.show();
    const auto readWhole = [&](const QString& where) {
        grid.setRecordset(people(where));
        EXPECT_TRUE(until([&] { return !grid.isLoading(); }, kLongWorkDeadlineMs));
    };
    const auto onScreen = [&](int row) {
        const int top = grid.rowViewportPosition(row);
        return row >= 0 && top >= 0 && top + grid.rowHeight(row) <= grid.viewport()->height();
    };
    const auto rowOf = [&](int id) {
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            if (grid.model()->index(r, 0).data().toInt() == id) return r;
        return -1;
    };
    readWhole(QStringLiteral("WHERE person_id IN (1,2,3,250)"));
    grid.setCurrentRow(rowOf(250));
    ASSERT_EQ(grid.verticalScrollBar()->value(), 0);
    grid.standOnKeyInNextRows(QStringLiteral("person_id"), QStringLiteral("250"), grid.verticalScrollBar()->value());
    readWhole(QString());
    EXPECT_EQ(grid.currentRow(), rowOf(250));
    EXPECT_TRUE(onScreen(grid.currentRow()));

    // Where the scroll still shows it, the scroll is kept as it was.
    grid.setCurrentRow(rowOf(10));
    grid.standOnKeyInNextRows(QStringLiteral("person_id"), QStringLiteral("10"), grid.verticalScrollBar()->value());
    const int scrolled = grid.verticalScrollBar()->value();
    readWhole(QString());
    EXPECT_EQ(grid.currentRow(), rowOf(10));
    EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled);
}

// A list that stands on a row once it is read, with no scroll to keep (after a save, or a search
// narrowed onto the record shown), has that row on screen whichever slice brought it, at the top
// of the list as well as far below it.
TEST_F(GridData, ARowStoodOnOnceReadWithoutAScrollIsOnScreen) {
    db::Connection& conn = modCommonDB::gConn();
    conn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                "INSERT INTO tPerson SELECT i, 'p' || i, '1', i, 1, NULL FROM n"));
    ListGrid grid;
    modTrueDBGrid::setColumns(&grid, group({{0, "person_id", "编号"}, {1, "person_name", "姓名"}}));
    grid.resize(300, 200);
    grid.show();
    const auto onScreen = [&](int row) {
        const int top = grid.rowViewportPosition(row);
        return row >= 0 && top >= 0 && top + grid.rowHeight(row) <= grid.viewport()->height();
    };
    for (const int id : {2900, 1500, 200, 2}) {
        SCOPED_TRACE(id);
        grid.standOnKeyInNextRows(QStringLiteral("person_id"), QString::number(id), -1);
        grid.setRecordset(people(QString()));
        EXPECT_TRUE(until([&] { return !grid.isLoading(); }, kLongWorkDeadlineMs));
        ASSERT_GE(grid.currentRow(), 0);
        EXPECT_EQ(grid.model()->index(grid.currentRow(), 0).data().toInt(), id);
        EXPECT_TRUE(onScreen(grid.currentRow()));
    }
}

// New rows in an empty grid: the grid lays itself out once, its vertical scroll bar in place at
// once, and ends as Qt's own layout leaves it; rows let go take the bar away again.
TEST_F(GridData, RowsInAnEmptyGridLayItOutOnceWithItsScrollBar) {
    db::Connection& conn = modCommonDB::gConn();
    for (int id = 4; id <= 80; ++id)
        conn.execute(QStringLiteral("INSERT INTO tPerson (person_id, person_name) VALUES (?, ?)"),
                     {id, QStringLiteral("人%1").arg(id)});
    ListGrid grid;
    modTrueDBGrid::setColumns(&grid, group({{0, "person_name", "姓名"}, {1, "note", "说明", 0, 0, "", 1, 9000}}));
    grid.resize(400, 200);
    grid.setRecordset(people(QStringLiteral("WHERE person_id > 999")));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    settleTurns(); // the first show's layout requests
    ASSERT_FALSE(grid.verticalScrollBar()->isVisible());

    struct Resizes : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Resize) ++count;
            return false;
        }
    } resizes;
    grid.viewport()->installEventFilter(&resizes);
    grid.setRecordset(people());
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible()) << "in place before the event loop turns";
    const auto barFits = [&] {
        return grid.verticalScrollBar()->maximum() == 80 - grid.viewport()->height() / grid.rowHeight(0);
    };
    EXPECT_TRUE(until(barFits)) << grid.verticalScrollBar()->maximum();
    settleTurns(5); // what Qt's own layout posts in reply, each turn's requests asking the next's
    EXPECT_TRUE(grid.verticalScrollBar()->isVisible());
    EXPECT_EQ(resizes.count, 1);
    EXPECT_TRUE(barFits()) << grid.verticalScrollBar()->maximum();

    grid.setRecordset(people(QStringLiteral("WHERE person_id > 999")));
    EXPECT_TRUE(until([&] { return grid.verticalScrollBar()->maximum() == 0; }));
    settleTurns();
    EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
}

// --- Filling a list ---------------------------------------------------------------------------

TEST_F(GridData, AListWithRowsCountsThemAndLeavesTheCurrentIdAlone) {
    ListGrid grid;
    modTrueDBGrid::setColumns(&grid, group({{0, "person_name", "姓名"}}));
    FakeListHost host;
    std::shared_ptr<db::Recordset> holder;
    EXPECT_EQ(modCommonDB::listTdg(&host, &grid, holder, QStringLiteral("SELECT * FROM tPerson ORDER BY person_id"),
                                   true, true),
              3);
    ASSERT_TRUE(holder);
    EXPECT_EQ(grid.recordset(), holder);
    EXPECT_TRUE(host.hasRecord);
    EXPECT_EQ(host.idCurr, "untouched");
    EXPECT_EQ(holder->position(), 0);
    EXPECT_EQ(shown(grid, 2, 0), "O'Neil");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(GridData, AnEmptyListClearsTheItemPane) {
    ListGrid grid;
    FakeListHost host;
    host.hasRecord = true;
    host.idCurr = QStringLiteral("7");
    std::shared_ptr<db::Recordset> holder;
    EXPECT_EQ(modCommonDB::listTdg(&host, &grid, holder, QStringLiteral("SELECT * FROM tPerson WHERE person_id > ?"),
                                   true, true, {99}),
              0);
    EXPECT_FALSE(host.hasRecord);
    EXPECT_EQ(host.idCurr, "");
    EXPECT_EQ(grid.model()->rowCount(), 0);

    FakeListHost untouched;
    EXPECT_EQ(modCommonDB::listTdg(&untouched, &grid, holder, QStringLiteral("SELECT * FROM tPerson"), true, false), 3);
    EXPECT_EQ(untouched.calls, 0);
}

TEST_F(GridData, RequeryRunsTheHeldQueryAgainAndKeepsTheGridOnIt) {
    ListGrid grid;
    modTrueDBGrid::setColumns(&grid, group({{0, "person_name", "姓名"}}));
    FakeListHost host;
    std::shared_ptr<db::Recordset> holder;
    ASSERT_EQ(modCommonDB::listTdg(&host, &grid, holder, QStringLiteral("SELECT * FROM tPerson WHERE person_id > ?"),
                                   true, true, {1}),
              2);
    const db::Recordset* held = holder.get();
    modCommonDB::gConn().execute(QStringLiteral("INSERT INTO tPerson (person_id, person_name) VALUES (9, '王五')"));
    QSignalSpy moved(&grid, &ListGrid::currentRowChanged);
    // The text is not run again: the held recordset's own query and values are.
    EXPECT_EQ(modCommonDB::listTdg(&host, &grid, holder, QStringLiteral("not sql at all"), false, true), 3);
    EXPECT_EQ(holder.get(), held);
    EXPECT_EQ(grid.recordset().get(), held);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(shown(grid, 2, 0), "王五");
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last()[0].toInt(), 0);

    modCommonDB::gConn().execute(QStringLiteral("DELETE FROM tPerson"));
    EXPECT_EQ(modCommonDB::listTdg(&host, &grid, holder, QString(), false, true), 0);
    EXPECT_FALSE(host.hasRecord);
    EXPECT_EQ(host.idCurr, "");
}

TEST_F(GridData, AFailureIsReportedUnderListTdgAndAnswersTheCountSoFar) {
    ListGrid grid;
    FakeListHost host;
    std::shared_ptr<db::Recordset> holder;
    {
        ScriptedMessages boxes;
        LogCapture log;
        EXPECT_EQ(modCommonDB::listTdg(&host, &grid, holder, QStringLiteral("SELECT * FROM tNothing"), true, true), 0);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].sysError);
        EXPECT_TRUE(log.text().contains(QStringLiteral("modCommonDB.listTdg()")));
        EXPECT_EQ(host.calls, 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    {
        // Requery with nothing held.
        ScriptedMessages boxes;
        holder.reset();
        EXPECT_EQ(modCommonDB::listTdg(&host, &grid, holder, QString(), false, true), 0);
        EXPECT_EQ(boxes.shown.size(), 1);
    }
    {
        // Requery after the connection was closed.
        ASSERT_EQ(modCommonDB::listTdg(&host, &grid, holder, QStringLiteral("SELECT * FROM tPerson"), true, true), 3);
        modCommonDB::gConn().close();
        ScriptedMessages boxes;
        EXPECT_EQ(modCommonDB::listTdg(&host, &grid, holder, QString(), false, true), 0);
        EXPECT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Cells the grid paints itself look exactly as the style paints them: plain, coloured, aligned,
// elided, ticked, chosen and with several lines; painted again from kept layouts, and after the
// font or a column's width changed.
TEST_F(GridData, CellsLookAsTheStylePaintsThem) {
    auto rows = std::make_shared<XArray>(7, 3);
    const char* texts[7][3] = {{"张三", "1,234.50", "1"},
                               {"李四", "-0.50", "0"},
                               {"一个很长很长很长很长很长很长很长的名字", "99,999,999.99", "1"},
                               {"", "", "0"},
                               {"两行\n文字", "3.00", "1"},
                               {"Ünïcödé ß", "7", "0"},
                               {"张三", "-0.50", "1"}};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c)
            rows->setValue(r, c, QString::fromUtf8(texts[r][c]));
    auto paintGrid = [&](bool styleDelegate) {
        std::vector<QImage> shots;
        ListGrid grid;
        if (styleDelegate) grid.setItemDelegate(new QStyledItemDelegate(&grid));
        grid.resize(420, 240);
        grid.setArray(rows);
        modTrueDBGrid::setColumns(&grid, group({{0, "person_name", "姓名", 0, 0, "", 1, 2000},
                                                {1, "amount", "金额", 1, 2},
                                                {2, "is_show", "显示", 2, 2, "CheckBox", 1, 900}}));
        grid.setRowStyler([](int row, CellStyle& style) {
            if (row == 1) style.foreground = QColor(200, 0, 0);
            if (row == 2) style.background = QColor(230, 240, 255);
            return row == 1 || row == 2;
        });
        grid.setCurrentRow(5);
        shots.push_back(grid.grab().toImage());
        shots.push_back(grid.grab().toImage());
        grid.horizontalHeader()->resizeSection(0, 70);
        shots.push_back(grid.grab().toImage());
        QFont bigger = grid.font();
        bigger.setPointSize(bigger.pointSize() + 3);
        grid.setFont(bigger);
        shots.push_back(grid.grab().toImage());
        return shots;
    };
    const std::vector<QImage> ours = paintGrid(false), theirs = paintGrid(true);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], theirs[i]) << "picture " << i;
}

// Texts of any length, as they are in the cells, look as the style paints them whole, though only
// what each cell can show is laid out: elided where they do not fit, in the cell with the focus (the
// style's own way) too, and at every column width.
TEST_F(GridData, LongTextsLookAsTheStylePaintsThemWhole) {
    QString chinese, latin, lines;
    for (int i = 0; i < 10000; ++i)
        chinese += QChar(char16_t(0x4E00 + 7 * ((i * 2654435761u >> 9) % 3000)));
    for (int i = 0; i < 2000; ++i)
        latin += QStringLiteral("Olympic ");
    lines = chinese.left(3000) + QLatin1Char('\n') + chinese.mid(3000, 3000);
    auto rows = std::make_shared<XArray>(4, 2);
    const QString texts[4] = {chinese, latin, lines, chinese.right(5000)};
    for (int r = 0; r < 4; ++r) {
        rows->setValue(r, 0, texts[r]);
        rows->setValue(r, 1, texts[3 - r]);
    }
    auto paintGrid = [&](bool styleDelegate) {
        std::vector<QImage> shots;
        ListGrid grid;
        if (styleDelegate) grid.setItemDelegate(new QStyledItemDelegate(&grid));
        grid.resize(520, 200);
        grid.setArray(rows);
        modTrueDBGrid::setColumns(
            &grid, group({{0, "stamp_name", "名称", 0, 0, "", 1, 3000}, {1, "remark", "备注", 1, 1, "", 1, 2500}}));
        grid.show();
        grid.setFocus();
        grid.setCurrentRow(1);
        shots.push_back(grid.grab().toImage());
        grid.setCurrentRow(2);
        grid.horizontalHeader()->resizeSection(0, 60);
        shots.push_back(grid.grab().toImage());
        grid.setTextElideMode(Qt::ElideMiddle);
        grid.horizontalHeader()->resizeSection(0, 400);
        shots.push_back(grid.grab().toImage());
        return shots;
    };
    const std::vector<QImage> ours = paintGrid(false), theirs = paintGrid(true);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], theirs[i]) << "picture " << i;
}

// An empty list reached by Tab has no current row to draw the focus on: a focus frame shows it
// has the keys, in a plain grid as in one with the list look (which paints the area past the rows).
TEST(GridFocus, AnEmptyListShowsTheFocusWhenTabReachesIt) {
    for (const bool styled : {false, true}) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* grid = new ListGrid(&window);
        layout->addWidget(before);
        layout->addWidget(grid);
        grid->setArray(std::make_shared<XArray>(0, 1));
        GridColumn column;
        column.caption = QStringLiteral("名称");
        column.widthTwips = 1500;
        grid->setGridColumns({column});
        if (styled) modCommon::setGridStyle(grid);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        ASSERT_TRUE(until([&] { return before->hasFocus(); }));
        settleTurns(); // the repaint the focus move asked for, before the picture
        const QImage away = grid->viewport()->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), grid) << styled;
        EXPECT_FALSE(grid->currentIndex().isValid()) << styled;
        const QImage focused = grid->viewport()->grab().toImage();
        EXPECT_NE(focused, away) << "the focus shows, styled " << styled;
    }
}

// Whatever way the first input reaches a cell (a key, an input method's commit, F2 or a double
// click and then keys, F2 and a paste), it replaces the cell's value, never adds to it.
TEST(GridEditing, TheFirstInputOnACellReplacesItsValue) {
    commonKeys::install();
    enum class Way { Key, InputMethod, Composed, F2ThenKeys, DoubleClickThenKeys, F2ThenPaste };
    const struct {
        Way way;
        const char* name;
    } ways[] = {{Way::Key, "key"},       {Way::InputMethod, "input method"},         {Way::Composed, "composed"},
                {Way::F2ThenKeys, "F2"}, {Way::DoubleClickThenKeys, "double click"}, {Way::F2ThenPaste, "paste"}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new ListGrid(&window);
        layout->addWidget(grid);
        auto rows = std::make_shared<XArray>(2, 1);
        rows->setValue(0, 0, QStringLiteral("12.00"));
        rows->setValue(1, 0, QStringLiteral("3"));
        GridColumn column;
        column.caption = QStringLiteral("单价");
        column.dataField = QStringLiteral("price");
        column.widthTwips = 1500;
        column.locked = false;
        grid->setGridColumns({column});
        grid->setArray(rows);
        modCommon::setEditGridStyle(grid);
        grid->setEditable(true);
        window.resize(300, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        const QModelIndex cell = grid->model()->index(0, 0);
        grid->setCurrentIndex(cell);
        ASSERT_TRUE(until([&] { return grid->hasFocus() && grid->currentIndex() == cell; }));
        const auto keys = [] {
            for (const char c : {'7', '.', '5'})
                QTest::keyClick(QApplication::focusWidget(), c);
        };
        switch (w.way) {
        case Way::Key:
            keys();
            break;
        case Way::InputMethod: {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("7.5"));
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
            break;
        }
        case Way::Composed: {
            // The input method shows what is being composed before it commits it.
            QInputMethodEvent composing(QStringLiteral("7"), {});
            QApplication::sendEvent(QApplication::focusWidget(), &composing);
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("7.5"));
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
            break;
        }
        case Way::F2ThenKeys:
            QTest::keyClick(grid, Qt::Key_F2);
            keys();
            break;
        case Way::DoubleClickThenKeys: {
            const QPoint at = grid->visualRect(cell).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            keys();
            break;
        }
        case Way::F2ThenPaste:
            QApplication::clipboard()->setText(QStringLiteral("7.5"));
            QTest::keyClick(grid, Qt::Key_F2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            break;
        }
        auto* editor = grid->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), QStringLiteral("7.5"));
    }
}
