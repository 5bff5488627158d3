// The order window's stamp list without the window and in it: read at once or in steps of any size it holds
// the same stamps in the same order as the catalogue query, and a typed text finds what a plain
// case-blind search of each code and name finds.
#include "orders/core/stampchoices.h"
#include "orders/frmorderitem.h"
#include "tests/orders/orderbook.h"
#include "tests/orders/orderkeys.h"
#include "tests/until.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <iterator>

using namespace orderTest;
using namespace orderKeys;

namespace {

struct Row {
    qint64 id;
    QString code, name, unit;
    bool operator==(const Row& o) const { return id == o.id && code == o.code && name == o.name && unit == o.unit; }
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.id << " " << r.code.toStdString() << " / " << r.name.toStdString() << " / " << r.unit.toStdString();
}

std::vector<Row> rowsOf(const StampChoices& c) {
    std::vector<Row> rows;
    for (int r = 0; r < c.size(); ++r) {
        const StampRef s = c.at(r);
        rows.push_back({s.stampId, s.stampCode, s.stampName, s.unitName});
    }
    return rows;
}

} // namespace

class StampChoicesTest : public OrderBook {
protected:
    void SetUp() override {
        OrderBook::SetUp();
        const QString add = QStringLiteral(
            "INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, unit_code, type_code, "
            "value_money_code) SELECT ?, stamp_class_code, ?, ?, ?, type_code, value_money_code FROM tStamp "
            "WHERE stamp_id = 100001");
        // Codes that tie without regard to case, codes missing or stored as bytes, units the
        // unit table does not know, and texts in other scripts.
        conn().execute(add, {100701, QStringLiteral("ab1"), QStringLiteral("小写"), 2});
        conn().execute(add, {100702, QStringLiteral("AB1"), QStringLiteral("大写"), 2});
        conn().execute(add, {100703, QVariant(), QStringLiteral("无志号 Ärger"), 1});
        conn().execute(add, {100704, QVariant(), QStringLiteral("无志号二"), 999});
        conn().execute(add, {100705, QByteArray("\x01\x02", 2), QStringLiteral("字节志号"), 1});
        conn().execute(add, {100706, QStringLiteral("ＪＰ１"), QStringLiteral("ΣΊΣΥΦΟΣ 全角"), 1});
        conn().execute(add,
                       {100707, QStringLiteral("Z9"), QStringLiteral("末尾的邮品名称比十六个字节长得多 LONG NAME"), 2});
    }

    // The catalogue as one query lists it: stamps without a code first, then by code; ties by id.
    static std::vector<Row> expected() {
        const db::Recordset rs =
            conn().query(QStringLiteral("SELECT s.stamp_id, s.stamp_code, s.stamp_name, "
                                        "(SELECT class_name FROM tUnitClass u WHERE u.class_code = s.unit_code) "
                                        "FROM tStamp s ORDER BY s.stamp_code, s.stamp_id"));
        std::vector<Row> rows;
        for (int r = 0; r < rs.rowCount(); ++r)
            rows.push_back({rs.value(r, 0).toLongLong(), rs.text(r, 1), rs.text(r, 2), rs.text(r, 3)});
        return rows;
    }
};

TEST_F(StampChoicesTest, ReadInStepsOfAnySizeHoldsTheCatalogueInCodeOrder) {
    const std::vector<Row> all = expected();
    ASSERT_GT(all.size(), 10u);
    EXPECT_EQ(all[0].id, 100703);
    EXPECT_EQ(all[1].id, 100704);
    StampChoices once;
    once.load(conn());
    EXPECT_TRUE(once.isComplete());
    EXPECT_EQ(rowsOf(once), all);
    // Steps of any size, and texts held in blocks of any size: a row never straddles two blocks,
    // and one larger than a block gets one of its own.
    for (const auto& [step, blockBytes] : {std::pair{1, 1}, {2, 40}, {3, 1 << 20}, {7, 64}, {1000, 1 << 20}}) {
        SCOPED_TRACE(testing::Message() << step << " rows a step, blocks of " << blockBytes << " bytes");
        StampChoices c(blockBytes);
        c.restart();
        EXPECT_FALSE(c.isComplete());
        int steps = 0;
        while (c.readMore(conn(), step))
            ASSERT_LT(++steps, 10000);
        EXPECT_TRUE(c.isComplete());
        EXPECT_FALSE(c.readMore(conn(), step));
        EXPECT_EQ(rowsOf(c), all);
    }
}

TEST_F(StampChoicesTest, ReadingAnewForgetsWhatWasReadAndSeesNewStamps) {
    StampChoices c;
    c.load(conn());
    const int before = c.size();
    conn().execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id = 100702"));
    c.restart();
    EXPECT_EQ(c.size(), 0);
    EXPECT_TRUE(c.filter(QStringLiteral("ab1")).empty());
    while (c.readMore(conn(), 4)) {
    }
    EXPECT_EQ(c.size(), before - 1);
    EXPECT_EQ(rowsOf(c), expected());
}

// Over texts held in one block or in many, and from any row on (the hits among the stamps read
// after a filter).
TEST_F(StampChoicesTest, TypedTextFindsWhatACaseBlindSearchOfCodeAndNameFinds) {
    StampChoices one, many(40);
    one.load(conn());
    many.load(conn());
    const StampChoices& c = one;
    const std::vector<Row> rows = rowsOf(c);
    struct Case {
        const char* typed;
        int atLeast; // hits the case must have
    } cases[] = {{"p", 2},
                 {"P1", 1},
                 {"ab1", 2},
                 {"AB1", 2},
                 {"%", 1},
                 {"_", 1},
                 {"'", 1},
                 {"o'brien", 1},
                 {"ärger", 1},
                 {"ÄRGER", 1},
                 {"ｊｐ１", 1},
                 {"jp1", 0}, // full-width letters fold to full-width ones     {"σίσυφος", 1},   {"ΣΊΣΥΦΟΣ 全角", 1},
                 {"long name", 1},
                 {"十六个字节长得多 long", 1},
                 {"无志号", 2},
                 {"1小写", 0}, // the code's end and the name's start are not one text
                 {"名称比十六个字节长得多 LONG NAMEX", 0},
                 {"no such stamp", 0}};
    for (const Case& k : cases) {
        const QString typed = QString::fromUtf8(k.typed);
        SCOPED_TRACE(k.typed);
        std::vector<int> plain;
        for (int r = 0; r < int(rows.size()); ++r)
            if (rows[size_t(r)].code.contains(typed, Qt::CaseInsensitive) ||
                rows[size_t(r)].name.contains(typed, Qt::CaseInsensitive))
                plain.push_back(r);
        const std::vector<int> hits = c.filter(typed);
        EXPECT_EQ(hits, plain);
        EXPECT_EQ(many.filter(typed), plain);
        for (const int from : {1, 3, int(rows.size()) - 1}) {
            std::vector<int> after;
            std::copy_if(plain.begin(), plain.end(), std::back_inserter(after), [from](int r) { return r >= from; });
            EXPECT_EQ(many.filter(typed, from), after) << "from row " << from;
        }
        if (k.atLeast == 0)
            EXPECT_TRUE(hits.empty());
        else
            EXPECT_GE(int(hits.size()), k.atLeast);
    }
    EXPECT_TRUE(c.filter(QString()).empty());
}

TEST_F(StampChoicesTest, ARowIsNamedAsItsStampAndUnit) {
    StampChoices c;
    c.load(conn());
    const std::vector<int> hits = c.filter(QStringLiteral("无志号二"));
    ASSERT_EQ(hits.size(), 1u);
    const StampRef s = c.at(hits[0]);
    EXPECT_EQ(s.stampId, 100704);
    EXPECT_EQ(s.stampCode, QString());
    EXPECT_EQ(s.unitName, QString()); // unit 999 is not in the unit table
    const std::vector<int> upper = c.filter(QStringLiteral("大写"));
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_EQ(c.at(upper[0]).stampCode, QStringLiteral("AB1"));
    EXPECT_EQ(c.at(upper[0]).unitName, QStringLiteral("套"));
}

// The window opens before its stamps are read and reads them while it is open. A key typed before
// the last step finds among the stamps read so far, reads no more itself, and the hits of the
// stamps read later come into the list without another key.
TEST_F(StampChoicesTest, TheWindowReadsItsStampsWhileOpenAndAKeyTypedEarlyFindsThemAll) {
    ScriptedMessages boxes;
    for (const bool typeAtOnce : {true, false}) {
        SCOPED_TRACE(typeAtOnce ? "typed at once" : "typed after the steps");
        frmOrderItem w;
        ASSERT_TRUE(w.Init(1010, ActionMode::New, QString()));
        EXPECT_FALSE(w.stampChoices().isComplete());
        w.show();
        if (!typeAtOnce) readAllStamps(w);
        w.txtWareName->setFocus();
        QTest::keyClicks(w.txtWareName, QStringLiteral("Z9"));
        if (typeAtOnce) {
            EXPECT_FALSE(w.stampChoices().isComplete()) << "the keys read every stamp at once";
            EXPECT_FALSE(w.isStampListVisible()); // Z9 has a code: not read yet
            readAllStamps(w);
        }
        EXPECT_EQ(w.stampChoices().size(), int(expected().size()));
        EXPECT_EQ(w.stampListRows(), 1);
        EXPECT_TRUE(w.isStampListVisible());
        w.abMain_ToolClick(QStringLiteral("miItemCancel"));
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// While the hits of stamps read later still come in, the row chosen stays chosen and a stamp
// taken with Enter is taken; a list taken from, or left, does not open again when hits come.
TEST_F(StampChoicesTest, AnEarlyKeysListKeepsItsChosenRowAndTakesAStampWhileHitsCome) {
    conn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id, stamp_class_code, stamp_code, stamp_name, unit_code, "
                                  "type_code, value_money_code) SELECT 100708, stamp_class_code, 'WZ1', '无志号三', "
                                  "unit_code, type_code, value_money_code FROM tStamp WHERE stamp_id = 100001"));
    ScriptedMessages boxes;
    frmOrderItem w;
    ASSERT_TRUE(w.Init(1010, ActionMode::New, QString()));
    w.show();
    w.txtWareName->setFocus();
    typeOn(w.txtWareName, QStringLiteral("无志号"));
    ASSERT_FALSE(w.stampChoices().isComplete());
    ASSERT_EQ(w.stampListRows(), 2); // the stamps without a code, read as the window opened
    QTest::keyClick(w.txtWareName, Qt::Key_Down);
    ASSERT_EQ(w.tdgStamp->currentIndex().row(), 1);
    readAllStamps(w);
    EXPECT_EQ(w.stampListRows(), 3);
    EXPECT_EQ(w.tdgStamp->currentIndex().row(), 1);
    EXPECT_EQ(w.tdgStamp->model()->index(2, 1).data().toString(), QStringLiteral("WZ1"));
    QTest::keyClick(w.txtWareName, Qt::Key_Return);
    EXPECT_EQ(w.txtWareName->text(), QStringLiteral("无志号二"));
    w.abMain_ToolClick(QStringLiteral("miItemCancel"));

    // Taken before the rest is read.
    frmOrderItem early;
    ASSERT_TRUE(early.Init(1010, ActionMode::New, QString()));
    early.show();
    QApplication::setActiveWindow(&early); // at once, so the box's focus is its own and can be left
    early.txtWareName->setFocus();
    typeOn(early.txtWareName, QStringLiteral("无志号"));
    QTest::keyClick(early.txtWareName, Qt::Key_Down);
    QTest::keyClick(early.txtWareName, Qt::Key_Return);
    ASSERT_FALSE(early.stampChoices().isComplete());
    EXPECT_EQ(early.txtWareName->text(), QStringLiteral("无志号二"));
    EXPECT_FALSE(early.isStampListVisible());
    // A text whose hits are not read yet, and the box left before they are.
    type(early.txtWareName, QStringLiteral("Z9"));
    early.txtItemRemark->setFocus();
    readAllStamps(early);
    EXPECT_FALSE(early.isStampListVisible());
    early.abMain_ToolClick(QStringLiteral("miItemCancel"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// A step the data file refuses is shown once; the list then offers what was read, and typing
// neither tries again nor shows the failure again.
TEST_F(StampChoicesTest, AStepTheDataFileRefusesIsShownOnceAndTheListKeepsWhatWasRead) {
    ScriptedMessages boxes;
    LogCapture log;
    frmOrderItem w;
    ASSERT_TRUE(w.Init(1010, ActionMode::New, QString()));
    const int read = w.stampChoices().size();
    EXPECT_EQ(read, 2); // the stamps without a code
    conn().execute(QStringLiteral("ALTER TABLE tStamp RENAME TO tStampAway"));
    w.show();
    EXPECT_TRUE(until([&] { return !boxes.shown.isEmpty(); }));
    EXPECT_EQ(boxes.shown.size(), 1);
    w.txtWareName->setText(QStringLiteral("无志号"));
    w.filterStampList();
    EXPECT_EQ(w.stampListRows(), 2);
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(w.stampChoices().isComplete());
    conn().execute(QStringLiteral("ALTER TABLE tStampAway RENAME TO tStamp"));
    w.abMain_ToolClick(QStringLiteral("miItemCancel"));
}
