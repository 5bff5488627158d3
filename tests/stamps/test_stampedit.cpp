// Saving and deleting stamps on a real data file, without a window: the check order, the one
// transaction per save (with forced failures), theme-link diffs, pictures byte for byte, the
// delete refusals and the picture export.
#include "tests/stamps/stampcatalogue.h"

#include "app/browse/browsehost.h"
#include "app/core/clslangchs.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/picturepair.h"
#include "stamps/core/quotationsets.h"
#include "stamps/core/stampedit.h"
#include "stamps/core/stampitemdata.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <functional>

using namespace stampTest;
using modCommonDB::gConn;
using stampEdit::Focus;

namespace {

// The refusal text a delete shows for a stamp that appears on an order line; it is compared as a
// literal because the cases take it from here rather than from gLang().
const QString kTraded = QStringLiteral("该邮品有交易单据记录，不能删除!");

// The save as the stamp pane makes it: the core's question asked, its refusal shown.
stampEdit::SaveResult saveAsThePane(stampEdit::StampInput in) {
    // The callback receives the answer to the duplicate-code question; `in` is captured by
    // reference, so each call sets duplicateCodeConfirmed on the same input before handing it to
    // saveStamp.
    return saveAsking<stampEdit::SaveResult>([&in](bool confirmed) {
        in.duplicateCodeConfirmed = confirmed;
        return stampEdit::saveStamp(modCommonDB::gConn(), in);
    });
}

// The delete as the stamp pane makes it.
bool deleteAsThePane(RecordId id) {
    // deleteRefusal yields the text to show, either a refusal or the confirmation question; a
    // false from confirmItemDelete means refused or declined, and deleteStamp is then never
    // reached.
    if (!confirmItemDelete(stampEdit::deleteRefusal(modCommonDB::gConn(), id))) return false;
    stampEdit::deleteStamp(modCommonDB::gConn(), id);
    return true;
}

// Each test starts on the catalogue from Catalogue::SetUp. `themes` holds what the pane's tick
// list shows now and `loaded` what it showed when the stamp was read; saveStamp diffs the two to
// decide which links to write.
class StampEdit : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        // A fatal failure in the base setup ends SetUp here, so the theme arrays are not built on
        // a catalogue that failed to load.
        if (HasFatalFailure()) return;
        // Two separate arrays made from the same theme list, so ticking one leaves the other
        // alone; while they are equal, a change has no link differences.
        themes = stampItem::makeThemeArray(*gxTheme);
        loaded = stampItem::makeThemeArray(*gxTheme);
    }

    // A new stamp in class 17 that passes every check.
    stampEdit::StampInput valid() {
        // The stamp code N1 is not in the catalogue, so no duplicate question is asked. The used
        // price "1,234.00" carries a group separator and still parses, reading as 1234.
        stampEdit::StampInput in;
        in.actionMode = stampEdit::kModeNew;
        in.className = modClass::getClassName(*gxStampClass, QStringLiteral("17"));
        in.fields.classCode = QStringLiteral("17");
        in.fields.stampCode = QStringLiteral("N1");
        in.fields.stampName = QStringLiteral("新片");
        in.fields.publishDate = QStringLiteral("2010-05");
        in.fields.unitCode = QStringLiteral("1");
        in.fields.typeCode = QStringLiteral("10");
        in.fields.valueMoneyCode = QStringLiteral("1");
        in.fields.remark = QStringLiteral("介绍");
        in.fields.memo = QStringLiteral("备注");
        in.fields.hasScattered = 1;
        in.priceOriText = QStringLiteral("0.80");
        in.priceMarketNewText = QStringLiteral("12.50");
        in.priceMarketCancelText = QStringLiteral("1,234.00");
        in.themes = themes;
        in.themesLoaded = loaded;
        return in;
    }
    // A change of stamp 100004 (theme 9 linked) as loaded.
    stampEdit::StampInput modify() {
        // Built on valid(), so every check still passes. Neither fieldsChanged nor pricesChanged
        // is set, so a save of this input as returned writes nothing (see
        // AChangeWritesOnlyWhatChanged).
        stampEdit::StampInput in = valid();
        in.actionMode = stampEdit::kModeModify;
        in.stampId = 100004;
        in.className = modClass::getClassName(*gxStampClass, QStringLiteral("18"));
        in.fields.classCode = QStringLiteral("18");
        // stampCodeLoaded equals the code, so keeping E21 is not a duplicate even though E21
        // exists: it is the stamp's own code.
        in.fields.stampCode = in.stampCodeLoaded = QStringLiteral("E21");
        in.fields.stampName = QStringLiteral("信封乙");
        // Ticking theme 9 in both arrays mirrors the stored link, so the link diff starts empty.
        tick(*loaded, 9, true);
        tick(*themes, 9, true);
        return in;
    }
    // Sets column 0, the tick, on every row whose column 1 holds the theme id; an id that is in no
    // row changes nothing.
    static void tick(XArray& a, qint64 theme, bool on) {
        for (int r = 0; r < a.rowCount(); ++r)
            if (a.value(r, 1).toLongLong() == theme) a.setValue(r, 0, on ? 1 : 0);
    }
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        // A NULL result converts to 0.
        return gConn().scalar(sql, params).toLongLong();
    }
    // Row counts of the three tables a save writes.
    QList<qint64> footprint() {
        // Compared before and after a refused save to show that no row was added to or removed
        // from these tables.
        return {count(QStringLiteral("SELECT count(*) FROM tStamp")),
                count(QStringLiteral("SELECT count(*) FROM tStampQuotation")),
                count(QStringLiteral("SELECT count(*) FROM tStampTheme"))};
    }
    // total_changes() is SQLite's running count of rows inserted, updated or deleted on this
    // connection, so the difference between two readings counts the rows written in between.
    qint64 changesSoFar() { return count(QStringLiteral("SELECT total_changes()")); }
    // A set, so comparisons ignore the order in which the links were stored.
    QSet<qint64> links(RecordId id) { return stampItem::stampThemeIds(modCommonDB::gConn(), id); }

    // Scripted message boxes: `answers` are taken in order, and `shown` records each box's text,
    // its buttons and whether a transaction was open.
    ScriptedMessages boxes;
    XArrayPtr themes, loaded;
};

} // namespace

// Each refusal shows its message, names its box and writes nothing; the order is the fixed one
// (an input with several faults gives the first one's message).
TEST_F(StampEdit, ANewStampsPriceRowGoesToTheSetTheFileHoldsCurrent) {
    // Another copy of the program makes another set current (without deleting the one this copy
    // read at login).
    db::Connection other;
    // A second connection on the same file stands for another running copy; this copy's cached
    // current set does not see its writes.
    other.open(gConn().path(), db::currentFormatPassword());
    // Set 90 is inserted inactive, then the UPDATE makes it the only active row, because
    // (quotation_id=90) evaluates to 1 for set 90 alone.
    other.execute(QStringLiteral("INSERT INTO tQuotation (quotation_id,quotation_date,active_status) "
                                 "VALUES (90,'2030-01-01',0)"));
    other.execute(QStringLiteral("UPDATE tQuotation SET active_status=(quotation_id=90)"));
    // The cached set is still the one read at login, so the row can only land in set 90 if the
    // save asks the file for its current set.
    ASSERT_NE(currentQuotation().id(), 90);

    const stampEdit::SaveResult r = saveAsThePane(valid());
    ASSERT_TRUE(r.saved) << r.warning.toStdString();
    const db::Recordset sets =
        gConn().query(QStringLiteral("SELECT quotation_id FROM tStampQuotation WHERE stamp_id=?"), {r.stampId});
    ASSERT_EQ(sets.rowCount(), 1);
    EXPECT_EQ(sets.value(0, 0).toLongLong(), 90);
}

TEST_F(StampEdit, ChecksRefuseInTheirOrderAndWriteNothing) {
    // 'Tom''s' is SQL for Tom's. The "tom's" case below still finds it, so the duplicate lookup
    // copes with a quote and ignores case, and " P1 " shows that the code is trimmed first.
    gConn().execute(QStringLiteral("UPDATE tStamp SET stamp_code='Tom''s' WHERE stamp_id=100006"));
    const clsLangChs& lang = gLang();
    struct Case {
        const char* what;
        std::function<void(stampEdit::StampInput&)> change;
        QString message;
        Focus focus;
    };
    // Each case breaks one or two fields of valid(). Where two are broken, the expected message is
    // that of the earlier check, in this order: class, code, duplicate, name, face value, mint
    // price, used price.
    const QList<Case> cases = {
        {"no class", [](auto& in) { in.className.clear(); }, lang.ERR_CLASS_NAME_NOT_BLANK, Focus::Class},
        {"no class and no code",
         [](auto& in) {
             in.className = QStringLiteral("  ");
             in.fields.stampCode.clear();
         },
         lang.ERR_CLASS_NAME_NOT_BLANK, Focus::Class},
        {"no code", [](auto& in) { in.fields.stampCode.clear(); }, lang.ERR_STAMP_CODE_BLANK, Focus::StampCode},
        {"blank code", [](auto& in) { in.fields.stampCode = QStringLiteral("   "); }, lang.ERR_STAMP_CODE_BLANK,
         Focus::StampCode},
        {"blank code and name",
         [](auto& in) {
             in.fields.stampCode = QStringLiteral(" ");
             in.fields.stampName.clear();
         },
         lang.ERR_STAMP_CODE_BLANK, Focus::StampCode},
        {"duplicate code declined", [](auto& in) { in.fields.stampCode = QStringLiteral(" P1 "); },
         lang.Q_STAMP_CODE_EXIST, Focus::StampCode},
        {"duplicate code with an apostrophe declined", [](auto& in) { in.fields.stampCode = QStringLiteral("tom's"); },
         lang.Q_STAMP_CODE_EXIST, Focus::StampCode},
        {"no name", [](auto& in) { in.fields.stampName.clear(); }, lang.ERR_NAME_BLANK, Focus::StampName},
        {"blank name", [](auto& in) { in.fields.stampName = QStringLiteral("  "); }, lang.ERR_NAME_BLANK,
         Focus::StampName},
        {"empty face value", [](auto& in) { in.priceOriText.clear(); }, lang.ERR_PRICE_ORI_INVALID, Focus::PriceOri},
        {"negative face value", [](auto& in) { in.priceOriText = QStringLiteral("-0.01"); }, lang.ERR_PRICE_ORI_INVALID,
         Focus::PriceOri},
        {"face value of letters", [](auto& in) { in.priceOriText = QStringLiteral("1元"); }, lang.ERR_PRICE_ORI_INVALID,
         Focus::PriceOri},
        {"face value and mint price bad",
         [](auto& in) {
             in.priceOriText = QStringLiteral("x");
             in.priceMarketNewText.clear();
         },
         lang.ERR_PRICE_ORI_INVALID, Focus::PriceOri},
        {"negative mint price", [](auto& in) { in.priceMarketNewText = QStringLiteral("-1"); },
         lang.ERR_PRICE_MARKET_INVALID, Focus::PriceMarketNew},
        {"empty used price", [](auto& in) { in.priceMarketCancelText = QStringLiteral(" "); },
         lang.ERR_PRICE_MARKET_INVALID, Focus::PriceMarketCancel},
        // Beyond what the file keeps to the cent and the print-outs show.
        {"face value of 1e308", [](auto& in) { in.priceOriText = QStringLiteral("1e308"); },
         QStringLiteral("面值不能大于 999,999,999.99!"), Focus::PriceOri},
        {"mint price a cent too large", [](auto& in) { in.priceMarketNewText = QStringLiteral("1,000,000,000"); },
         QStringLiteral("新票行情价格不能大于 999,999,999.99!"), Focus::PriceMarketNew},
        {"used price of 1e308", [](auto& in) { in.priceMarketCancelText = QStringLiteral("1e308"); },
         QStringLiteral("盖销票行情价格不能大于 999,999,999.99!"), Focus::PriceMarketCancel},
    };
    // Taken once; no case may save, so every case must leave the counts as they are here.
    const QList<qint64> before = footprint();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        // No declines the duplicate question. The other cases show a single Ok box that takes this
        // answer.
        boxes.answers = {Msg::Answer::No};
        stampEdit::StampInput in = valid();
        c.change(in);
        // The core answers the text and shows nothing itself.
        const stampEdit::SaveResult verdict = stampEdit::saveStamp(modCommonDB::gConn(), in);
        EXPECT_FALSE(verdict.saved);
        EXPECT_EQ(verdict.focus, c.focus);
        // The duplicate case carries its text in `question`, every other case in `warning`.
        EXPECT_EQ(c.message == lang.Q_STAMP_CODE_EXIST ? verdict.question : verdict.warning, c.message);
        EXPECT_TRUE(boxes.shown.isEmpty());
        // Through the pane wrapper the same refusal becomes exactly one box: Yes/No for the
        // duplicate question, Ok for a warning, never shown inside a transaction.
        const stampEdit::SaveResult r = saveAsThePane(in);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.focus, c.focus);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown.first().text, c.message);
        EXPECT_EQ(boxes.shown.first().buttons,
                  c.message == lang.Q_STAMP_CODE_EXIST ? Msg::Buttons::YesNo : Msg::Buttons::Ok);
        EXPECT_FALSE(boxes.shown.first().inTransaction);
        EXPECT_EQ(footprint(), before);
    }
}

TEST_F(StampEdit, WithoutACurrentSetANewStampIsRefusedBeforeAnything) {
    // Leaves this copy with no current quotation set.
    currentQuotation().clear();
    const QList<qint64> before = footprint();
    stampEdit::StampInput in = valid();
    in.className.clear(); // even a fault of the input is not asked about first
    // The missing set is checked before the class, so the warning names quotation management and
    // not the blank class.
    const stampEdit::SaveResult r = stampEdit::saveStamp(modCommonDB::gConn(), in);
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.warning.contains(QStringLiteral("行情管理")));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(footprint(), before);
}

TEST_F(StampEdit, ADuplicateCodeIsAskedOnlyWhenNewOrChanged) {
    // Yes goes on and stores the duplicate.
    stampEdit::StampInput copy = valid();
    // P1 already belongs to a catalogue stamp; after Yes the file holds two rows with that code.
    copy.fields.stampCode = QStringLiteral("P1");
    boxes.answer(Msg::Answer::Yes);
    EXPECT_TRUE(saveAsThePane(copy).saved);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_FALSE(boxes.shown.first().inTransaction);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_code='P1'")), 2);

    // A change that keeps its code is not asked about, though the code exists.
    boxes.shown.clear();
    stampEdit::StampInput keep = modify();
    // fieldsChanged forces a write, yet the unchanged code E21 is never looked up as a duplicate.
    keep.fieldsChanged = true;
    EXPECT_TRUE(saveAsThePane(keep).saved);
    EXPECT_TRUE(boxes.shown.isEmpty());
    // One that takes another stamp's code is.
    stampEdit::StampInput take = modify();
    // P2 differs from the loaded E21 and belongs to another stamp, so the question comes back, and
    // No stops the save.
    take.fields.stampCode = QStringLiteral("P2");
    take.fieldsChanged = true;
    boxes.answer(Msg::Answer::No);
    EXPECT_FALSE(saveAsThePane(take).saved);
    EXPECT_EQ(boxes.lastText(), gLang().Q_STAMP_CODE_EXIST);
}

TEST_F(StampEdit, ANewStampGetsItsRowOnePriceRowAndItsThemes) {
    tick(*themes, 1, true);
    tick(*themes, 9, true);
    stampEdit::StampInput in = valid();
    // Padding around the code and name is trimmed before storage, as the reads below check.
    in.fields.stampCode = QStringLiteral("  N1 ");
    in.fields.stampName = QStringLiteral(" 新片 ");
    const stampEdit::SaveResult r = stampEdit::saveStamp(modCommonDB::gConn(), in);
    ASSERT_TRUE(r.saved);
    EXPECT_TRUE(r.written);
    // The expected id follows the catalogue's highest stamp id (100006 exists; the duplicate test
    // edits it).
    EXPECT_EQ(r.stampId, 100007);
    EXPECT_TRUE(boxes.shown.isEmpty());

    db::Recordset rs = gConn().query(QStringLiteral("SELECT * FROM tStamp WHERE stamp_id=100007"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.field(QStringLiteral("stamp_code")).toString(), QStringLiteral("N1"));
    EXPECT_EQ(rs.field(QStringLiteral("stamp_name")).toString(), QStringLiteral("新片"));
    EXPECT_EQ(rs.field(QStringLiteral("stamp_class_code")).toLongLong(), 17);
    EXPECT_EQ(rs.field(QStringLiteral("publish_date")).toString(), QStringLiteral("2010-05"));
    EXPECT_DOUBLE_EQ(rs.field(QStringLiteral("price_ori")).toDouble(), 0.8);
    EXPECT_EQ(rs.field(QStringLiteral("has_scattered")).toLongLong(), 1);
    // created_by holds the login user id the fixture sets.
    EXPECT_EQ(rs.field(QStringLiteral("created_by")).toString(), QStringLiteral("Quorvel"));
    EXPECT_FALSE(rs.field(QStringLiteral("created_date_time")).toString().isEmpty());
    // No picture was given, so pic is NULL and reads back as an invalid QVariant.
    EXPECT_FALSE(rs.field(QStringLiteral("pic")).isValid());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE stamp_id=100007")), 1);
    // Market prices live in the price row of the current set, so they are read through loadStamp
    // for that set.
    const auto s = stampItem::loadStamp(modCommonDB::gConn(), 100007, currentQuotation().id());
    ASSERT_TRUE(s.has_value());
    EXPECT_DOUBLE_EQ(s->priceMarketNew, 12.5);
    EXPECT_DOUBLE_EQ(s->priceMarketCancel, 1234.0);
    EXPECT_EQ(links(100007), (QSet<qint64>{1, 9}));
}

TEST_F(StampEdit, ACopyStoresTheSourcesPictureThemesNoteAndFlag) {
    const QByteArray picture = pngBytes(40, 30);
    // Gives the source stamp a stored PNG that the copy should carry over.
    gConn().execute(QStringLiteral("UPDATE tStamp SET pic=?, pic_ext='png' WHERE stamp_id=100004"), {picture});
    // What the editable pane holds after loading the source as a copy.
    stampEdit::StampInput in = modify();
    // New mode with the source's fields makes this a copy: the input still names 100004, but a new
    // row is created.
    in.actionMode = stampEdit::kModeNew;
    // The second flag is false here (the removal test further down sets it), yet the new row
    // stores the held bytes, as the checks below show.
    in.picture = {true, false, picture, QStringLiteral("png")};
    boxes.answer(Msg::Answer::Yes); // its code exists
    const stampEdit::SaveResult r = saveAsThePane(in);
    ASSERT_TRUE(r.saved);
    EXPECT_NE(r.stampId, 100004);
    EXPECT_EQ(boxes.lastText(), gLang().Q_STAMP_CODE_EXIST);
    const auto s = stampItem::loadStamp(modCommonDB::gConn(), r.stampId, currentQuotation().id());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->pic, picture);
    EXPECT_EQ(s->picExt, QStringLiteral("png"));
    EXPECT_EQ(s->memo, QStringLiteral("备注"));
    EXPECT_EQ(s->hasScattered, 1);
    // loaded also has theme 9 ticked, so a diff would be empty; the copy still gets the link, so a
    // new stamp is linked to every ticked theme.
    EXPECT_EQ(links(r.stampId), QSet<qint64>{9});
    EXPECT_EQ(links(100004), QSet<qint64>{9});
}

TEST_F(StampEdit, AChangeWritesOnlyWhatChanged) {
    // Nothing changed: nothing written, still saved.
    qint64 before = changesSoFar();
    // Neither change flag is set: the result is saved but not written, and total_changes does not
    // move.
    stampEdit::StampInput same = modify();
    stampEdit::SaveResult r = stampEdit::saveStamp(modCommonDB::gConn(), same);
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(changesSoFar(), before);

    // Prices alone are a change of the current set's row.
    stampEdit::StampInput prices = modify();
    // A prices-only save updates the current set's row in place (still one row), and
    // last_updated_by on tStamp stays NULL.
    prices.pricesChanged = true;
    prices.priceMarketNewText = QStringLiteral("8");
    prices.priceMarketCancelText = QStringLiteral("9.5");
    r = stampEdit::saveStamp(modCommonDB::gConn(), prices);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT last_updated_by FROM tStamp WHERE stamp_id=100004")), QVariant());
    auto s = stampItem::loadStamp(modCommonDB::gConn(), 100004, currentQuotation().id());
    EXPECT_DOUBLE_EQ(s->priceMarketNew, 8.0);
    EXPECT_DOUBLE_EQ(s->priceMarketCancel, 9.5);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE stamp_id=100004")), 1);

    // Fields: the row with its audit columns; other sets' prices stay.
    stampEdit::StampInput fields = modify();
    // A fields change rewrites the tStamp row and stamps last_updated_by with the user id.
    fields.fieldsChanged = true;
    fields.fields.stampName = QStringLiteral("信封丙");
    fields.fields.classCode = QStringLiteral("19");
    r = stampEdit::saveStamp(modCommonDB::gConn(), fields);
    EXPECT_TRUE(r.written);
    s = stampItem::loadStamp(modCommonDB::gConn(), 100004, currentQuotation().id());
    EXPECT_EQ(s->stampName, QStringLiteral("信封丙"));
    EXPECT_EQ(s->classCode, QStringLiteral("19"));
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT last_updated_by FROM tStamp WHERE stamp_id=100004")).toString(),
              QStringLiteral("Quorvel"));

    // A stamp without a row in the current set gets one.
    stampEdit::StampInput noRow = modify();
    // Stamp 100005 has no price row in set 4; a prices change inserts one instead of updating.
    noRow.stampId = 100005;
    noRow.pricesChanged = true;
    // Both arrays drop theme 9 together, so no links of 100005 are touched.
    tick(*loaded, 9, false);
    tick(*themes, 9, false);
    EXPECT_TRUE(stampEdit::saveStamp(modCommonDB::gConn(), noRow).written);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE stamp_id=100005 AND quotation_id=4")),
              1);
}

// The dialog's prices are those of the set current when it read them. Another set made current
// meanwhile (here, or by another copy of the program and read anew) is not the one the user saw:
// the change goes into the set read, the other set's prices stay.
TEST_F(StampEdit, PricesGoIntoTheSetTheyWereReadFrom) {
    // The set current when the dialog read its prices.
    const RecordId shown = currentQuotation().id();
    ASSERT_NE(shown, kNoRecord);
    const qint32 other = QuotationSets::createSet(gConn(), QStringLiteral("2030-01"), QString(), shown);
    ASSERT_GT(other, 0);
    // Formats the two prices as new/cancel, for example 8/9.5, or reports the row count, so a
    // missing or doubled row shows in the failure text instead of a value.
    auto prices = [&](RecordId set) {
        const db::Recordset rs = gConn().query(QStringLiteral("SELECT price_market_new_ori,price_market_cancel_ori "
                                                              "FROM tStampQuotation WHERE stamp_id=100004 AND "
                                                              "quotation_id=?"),
                                               {set});
        return rs.rowCount() == 1
                   ? QStringLiteral("%1/%2").arg(rs.value(0, 0).toDouble()).arg(rs.value(0, 1).toDouble())
                   : QStringLiteral("rows: %1").arg(rs.rowCount());
    };
    const QString otherBefore = prices(other);
    stampEdit::StampInput in = modify();
    in.priceSet = shown;
    // A snapshot of the stored row and its prices in the set the dialog shows, which the save
    // compares with and writes against.
    in.loaded = stampEdit::readStored(gConn(), 100004, shown);
    in.pricesChanged = true;
    in.priceMarketNewText = QStringLiteral("8");
    in.priceMarketCancelText = QStringLiteral("9.5");
    // Another set is made current only around the save, then the shown set is restored for the
    // reads below.
    currentQuotation().set(other, QStringLiteral("2030-01"));
    const stampEdit::SaveResult r = stampEdit::saveStamp(gConn(), in);
    currentQuotation().set(shown, QString());
    ASSERT_TRUE(r.saved) << r.warning.toStdString();
    EXPECT_EQ(prices(shown), QStringLiteral("8/9.5"));
    EXPECT_EQ(prices(other), otherBefore);
    // The next save compares with the set the prices went into.
    EXPECT_EQ(r.stored.compare(gConn()), db::RowSnapshot::Verdict::AsRead);
}

// A stamp's name has no limit: a change of another field leaves a name the user did not change
// unwritten (a name written again is written into its index too), and a changed name is written.
TEST_F(StampEdit, ANameLeftAloneIsNotWrittenAgain) {
    gConn().execute(QStringLiteral("CREATE TEMP TABLE name_writes (n INTEGER)"));
    // SQLite fires an AFTER UPDATE OF trigger whenever the UPDATE names that column in its SET
    // list, even with an equal value. A count of zero therefore means the name column was left out
    // of the statement.
    gConn().execute(QStringLiteral("CREATE TEMP TRIGGER name_written AFTER UPDATE OF stamp_name ON main.tStamp "
                                   "BEGIN INSERT INTO name_writes VALUES (1); END"));
    const QString stored =
        gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")).toString();

    stampEdit::StampInput code = modify();
    code.fieldsChanged = true;
    // nameChanged false with the name as loaded, and only the code differs.
    code.nameChanged = false;
    code.fields.stampCode = QStringLiteral("X9");
    ASSERT_TRUE(stampEdit::saveStamp(modCommonDB::gConn(), code).written);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_code FROM tStamp WHERE stamp_id=100004")).toString(),
              QStringLiteral("X9"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM name_writes")), 0);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")).toString(), stored);

    stampEdit::StampInput name = modify();
    name.fieldsChanged = true;
    name.fields.stampName = QStringLiteral("信封丙");
    ASSERT_TRUE(stampEdit::saveStamp(modCommonDB::gConn(), name).written);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM name_writes")), 1);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT stamp_name FROM tStamp WHERE stamp_id=100004")).toString(),
              QStringLiteral("信封丙"));
}

TEST_F(StampEdit, AVanishedStampIsReportedAndNothingWritten) {
    // The row goes from under a pane that still holds its id. The price change and the theme tick
    // below leave the save something to write if it went ahead.
    gConn().execute(QStringLiteral("DELETE FROM tStamp WHERE stamp_id=100004"));
    const QList<qint64> before = footprint();
    stampEdit::StampInput in = modify();
    in.pricesChanged = true;
    tick(*themes, 1, true);
    stampEdit::SaveResult r = stampEdit::saveStamp(modCommonDB::gConn(), in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.warning, QStringLiteral("记录不存在！"));
    EXPECT_EQ(footprint(), before);
    // Loaded after it was gone, the pane holds no id at all.
    in.stampId = kNoRecord;
    r = stampEdit::saveStamp(modCommonDB::gConn(), in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.warning, QStringLiteral("记录不存在！"));
    // Found inside the save's transaction, the refusal is the pane's to show.
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(StampEdit, AnIdThatCannotBeHadWritesNothing) {
    // The administrator's range used up: nothing is written, and the warning is the pane's.
    gAppInfo().UserId = QStringLiteral("QORBEX");
    gConn().execute(QStringLiteral("INSERT INTO tStamp (stamp_id,stamp_class_code,unit_code,type_code,"
                                   "value_money_code) VALUES (99999,17,1,10,1)"));
    QList<qint64> before = footprint();
    const stampEdit::SaveResult full = stampEdit::saveStamp(modCommonDB::gConn(), valid());
    EXPECT_FALSE(full.saved);
    EXPECT_EQ(full.warning, QStringLiteral("ID已达到上限(99999)！"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(footprint(), before);
    // Restores the ordinary user for the rest of the test.
    gAppInfo().UserId = QStringLiteral("Quorvel");

    // An id that cannot be read (0) is a failure, never a row.
    gConn().execute(QStringLiteral("CREATE TEMP TABLE tStamp (stamp_id TEXT)"));
    gConn().execute(QStringLiteral("INSERT INTO temp.tStamp VALUES ('not a number')"));
    EXPECT_THROW(stampEdit::saveStamp(modCommonDB::gConn(), valid()), std::exception);
    // Dropped before footprint(), which reads the unqualified tStamp and must see the main table
    // again.
    gConn().execute(QStringLiteral("DROP TABLE temp.tStamp"));
    EXPECT_FALSE(gConn().inTransaction());
    EXPECT_EQ(footprint(), before);
}

TEST_F(StampEdit, ThemeTicksBecomeExactlyTheLinksThatDiffer) {
    // Untick 9, tick 3 and 5, tick and untick 1 again: one delete and two inserts.
    stampEdit::StampInput in = modify();
    // Worked diff: 9 goes from on to off (one unlink), 3 and 5 go from off to on (two links), and
    // 1 ends off as loaded (nothing). Three rows change in all.
    tick(*themes, 9, false);
    tick(*themes, 3, true);
    tick(*themes, 5, true);
    tick(*themes, 1, true);
    tick(*themes, 1, false);
    const stampEdit::ThemeChanges diff = stampEdit::themeChanges(*themes, *loaded, false);
    EXPECT_EQ(diff.link, (QList<qint64>{3, 5}));
    EXPECT_EQ(diff.unlink, QList<qint64>{9});
    const qint64 before = changesSoFar();
    const stampEdit::SaveResult r = stampEdit::saveStamp(modCommonDB::gConn(), in);
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.written); // links alone do not make the lists read again
    EXPECT_EQ(changesSoFar() - before, 3);
    EXPECT_EQ(links(100004), (QSet<qint64>{3, 5}));

    // Unticking and ticking again writes nothing; a tick that reads -1 counts as ticked.
    tick(*loaded, 9, false);
    for (qint64 t : {3, 5})
        tick(*loaded, t, true);
    stampEdit::StampInput again = modify();
    tick(*themes, 9, false);
    // Theme 3 reads -1 rather than 1; as already linked and still counted as ticked, it must
    // produce no insert.
    for (int r2 = 0; r2 < themes->rowCount(); ++r2)
        if (themes->value(r2, 1).toLongLong() == 3) themes->setValue(r2, 0, -1);
    // Off then on leaves 5 ticked as loaded, and 9 is off in both arrays, so the diff is empty and
    // total_changes stays put.
    tick(*themes, 5, false);
    tick(*themes, 5, true);
    EXPECT_TRUE(stampEdit::themeChanges(*themes, *loaded, false).link.isEmpty());
    const qint64 before2 = changesSoFar();
    EXPECT_TRUE(stampEdit::saveStamp(modCommonDB::gConn(), again).saved);
    EXPECT_EQ(changesSoFar(), before2);
}

// A failure of any statement of a save takes the whole save back.
TEST_F(StampEdit, ASaveIsOneTransaction) {
    // Each case installs a temp trigger that aborts one statement of the save. The save must
    // throw, leave no open transaction, and leave counts, names and links as they were.
    struct Case {
        const char* what;
        const char* trigger;
        bool isNew;
    };
    const Case cases[] = {
        {"price row of a new stamp", "BEFORE INSERT ON tStampQuotation", true},
        {"second theme link of a new stamp", "BEFORE INSERT ON tStampTheme WHEN NEW.theme_id=9", true},
        {"price row of a change", "BEFORE UPDATE ON tStampQuotation", false},
        {"theme unlink of a change", "BEFORE DELETE ON tStampTheme", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gConn().execute(QStringLiteral("CREATE TEMP TRIGGER forcedFailure ") + QLatin1String(c.trigger) +
                        QStringLiteral(" BEGIN SELECT RAISE(ABORT, 'forced failure'); END"));
        // Fresh arrays for every case, so the previous case's ticks do not carry over.
        themes = stampItem::makeThemeArray(*gxTheme);
        loaded = stampItem::makeThemeArray(*gxTheme);
        stampEdit::StampInput in = c.isNew ? valid() : modify();
        tick(*themes, 1, true);
        // A new stamp ticks 1 and 9, both to be inserted. A change unticks its stored 9, so its
        // save deletes that link.
        if (c.isNew)
            tick(*themes, 9, true);
        else
            tick(*themes, 9, false);
        // The flags are set only for a change, so it has both a row update and a price update to
        // write.
        in.fieldsChanged = in.pricesChanged = !c.isNew;
        in.fields.stampName = QStringLiteral("改过");
        const QList<qint64> before = footprint();
        EXPECT_THROW(stampEdit::saveStamp(modCommonDB::gConn(), in), std::exception);
        EXPECT_FALSE(gConn().inTransaction());
        EXPECT_EQ(footprint(), before);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_name='改过'")), 0);
        // 100004 keeps its one link in every case: a new stamp never touches it, and an aborted
        // change must not drop it.
        EXPECT_EQ(links(100004), QSet<qint64>{9});
        gConn().execute(QStringLiteral("DROP TRIGGER forcedFailure"));
    }
}

// Extensions come out lower case, jpeg maps to jpg, and the last dot of the file name counts. A
// dot in a folder name, as in /p.d/noext, gives no extension.
TEST_F(StampEdit, StoredPictureExtensions) {
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {{"/p/a.JPG", "jpg"}, {"/p/a.jpeg", "jpg"}, {"/p/a.JPEG", "jpg"}, {"/p/x.y.Gif", "gif"},
                 {"/p/a.bmp", "bmp"}, {"/p/noext", ""},     {"/p.d/noext", ""},   {"a.png", "png"}};
    for (const auto& c : cases)
        EXPECT_EQ(picturePair::storedPictureExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.ext)) << c.name;
}

TEST_F(StampEdit, APictureGoesIntoTheRecordByteForByteAndNoFileIsLeft) {
    QTemporaryDir pics;
    // A real JPEG made in memory, so the stored bytes can be compared exactly.
    const QByteArray jpeg = [] {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }();
    // A space, non-ASCII characters and an upper-case .JPEG show that such a name reads back and
    // maps to jpg.
    const QString path = pics.filePath(QStringLiteral("邮票 1.JPEG"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
    f.close();
    // Lists every file, hidden ones included, recursively. The before and after lists of three
    // folders show that reading and saving left no temporary copy behind.
    auto filesUnder = [](const QString& folder) {
        QStringList files;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        return files;
    };
    const QStringList programBefore = filesUnder(QCoreApplication::applicationDirPath());
    const QStringList picsBefore = filesUnder(pics.path());
    const QStringList currentBefore = filesUnder(QDir::currentPath());

    const picturePair::PictureFile read = picturePair::readPictureFile(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, jpeg);
    EXPECT_EQ(read.ext, QStringLiteral("jpg"));
    stampEdit::StampInput in = valid();
    // A picture held and marked as newly picked.
    in.picture = {true, true, read.bytes, read.ext};
    const stampEdit::SaveResult r = stampEdit::saveStamp(modCommonDB::gConn(), in);
    ASSERT_TRUE(r.saved);
    const auto s = stampItem::loadStamp(modCommonDB::gConn(), r.stampId, currentQuotation().id());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->pic, jpeg);
    EXPECT_EQ(s->picExt, QStringLiteral("jpg"));

    // Removed in a change: Null and an empty extension.
    stampEdit::StampInput removed = valid();
    removed.actionMode = stampEdit::kModeModify;
    removed.stampId = r.stampId;
    // The code is kept equal to the loaded one, so no duplicate question interrupts this save.
    removed.fields.stampCode = QStringLiteral("N1");
    removed.stampCodeLoaded = QStringLiteral("N1");
    // No bytes and the second flag set remove the picture: pic becomes NULL.
    removed.picture = {false, true, {}, {}};
    EXPECT_TRUE(stampEdit::saveStamp(modCommonDB::gConn(), removed).saved);
    // pic_ext may come back NULL or empty; toString gives an empty QString for both.
    EXPECT_FALSE(gConn().scalar(QStringLiteral("SELECT pic FROM tStamp WHERE stamp_id=?"), {r.stampId}).isValid());
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT pic_ext FROM tStamp WHERE stamp_id=?"), {r.stampId}).toString(),
              QString());

    EXPECT_EQ(filesUnder(QCoreApplication::applicationDirPath()), programBefore);
    EXPECT_EQ(filesUnder(pics.path()), picsBefore);
    EXPECT_EQ(filesUnder(QDir::currentPath()), currentBefore);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(StampEdit, AFileThatIsNoPictureIsRefused) {
    QTemporaryDir pics;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"fake.jpg", QByteArray("not a picture at all")}, {"empty.gif", QByteArray()}, {"real.webpx", pngBytes(8, 8)}};
    for (const auto& c : cases) {
        const QString path = pics.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const picturePair::PictureFile read = picturePair::readPictureFile(path);
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_TRUE(read.warning.contains(path)) << c.name;
    }
    // A file that does not exist gets the "cannot read" warning instead.
    const picturePair::PictureFile gone = picturePair::readPictureFile(pics.filePath(QStringLiteral("gone.jpg")));
    EXPECT_FALSE(gone.ok);
    EXPECT_TRUE(gone.warning.startsWith(QStringLiteral("无法读取图片文件：")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(StampEdit, DeleteRefusalsAndTheDelete) {
    // An order line naming 100002 makes that stamp traded. The case name calls the order
    // cancelled; the refusal holds all the same.
    gConn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,order_no,order_date,status) VALUES "
                                   "(1010,'DIDA-20240103-0001','2024-01-03','0102')"));
    gConn().execute(QStringLiteral("INSERT INTO tOrderWare (order_no,stamp_id,count_new) VALUES "
                                   "('DIDA-20240103-0001',100002,1)"));
    const clsLangChs& lang = gLang();
    const struct {
        const char* what;
        const char* user;
        const char* id;
        Msg::Answer answer;
        QString message;
        bool deleted;
    } cases[] = {
        {"shipped stamp, ordinary user", "Quorvel", "5001", Msg::Answer::Ok, lang.ERR_CANT_DELETE_SYSINFO, false},
        {"stamp on a cancelled order's line", "Quorvel", "100002", Msg::Answer::Ok, kTraded, false},
        {"stamp on an order line, administrator", "QORBEX", "100002", Msg::Answer::Ok, kTraded, false},
        {"question cancelled", "Quorvel", "100004", Msg::Answer::Cancel, lang.Q_ITEM_DELETE_CONFIRM, false},
        {"own stamp", "Quorvel", "100004", Msg::Answer::Ok, lang.Q_ITEM_DELETE_CONFIRM, true},
        {"shipped stamp, administrator", "qorbex", "5001", Msg::Answer::Ok, lang.Q_ITEM_DELETE_CONFIRM, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gAppInfo().UserId = QString::fromLatin1(c.user);
        boxes.shown.clear();
        // The one scripted answer: Ok closes a refusal or confirms the question, and Cancel
        // declines it.
        boxes.answers = {c.answer};
        const RecordId id = toRecordId(QString::fromLatin1(c.id));
        EXPECT_EQ(deleteAsThePane(id), c.deleted);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.lastText(), c.message);
        EXPECT_FALSE(boxes.shown.first().inTransaction);
        const qint64 left = count(QStringLiteral("SELECT count(*) FROM tStamp WHERE stamp_id=?"), {id});
        EXPECT_EQ(left, c.deleted ? 0 : 1);
        // A delete also removes the stamp's price rows and theme links.
        if (c.deleted) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampQuotation WHERE stamp_id=?"), {id}), 0);
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tStampTheme WHERE stamp_id=?"), {id}), 0);
        }
    }
    gAppInfo().UserId = QStringLiteral("Quorvel");
}

TEST_F(StampEdit, PictureExportIsTheAdministratorsAndStaysInItsFolder) {
    QTemporaryDir out;
    const QString folder = out.filePath(QStringLiteral("images"));
    const stampEdit::PictureState picture{true, false, pngBytes(10, 10), QStringLiteral("png")};

    // An ordinary user is refused before anything is made: the folder does not exist afterwards.
    const stampEdit::PictureExport refused =
        stampEdit::exportPicture(folder, QStringLiteral("T46"), QStringLiteral("猴"), picture);
    EXPECT_TRUE(refused.path.isEmpty());
    EXPECT_EQ(refused.message, QStringLiteral("只有系统管理员才能导出图片！"));
    EXPECT_FALSE(QDir(folder).exists());

    gAppInfo().UserId = QStringLiteral("QORBEX");
    const stampEdit::PictureExport done =
        stampEdit::exportPicture(folder, QStringLiteral("../../T46/1"), QStringLiteral("..\\猴"), picture);
    const QString path = done.path;
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_FALSE(QFileInfo(path).fileName().contains(QStringLiteral("..")));
    // The code comes first, then "-", then the name, then the extension, as the A-B.png case also
    // shows.
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith(QStringLiteral("T46_1-__猴.png"))) << path.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), picture.bytes);
    EXPECT_TRUE(done.message.startsWith(QStringLiteral("图片已成功导出到：")));

    // A folder that cannot be made: a warning naming the path.
    QFile blocker(out.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const stampEdit::PictureExport blocked =
        stampEdit::exportPicture(blocker.fileName(), QStringLiteral("A"), QStringLiteral("B"), picture);
    EXPECT_TRUE(blocked.path.isEmpty());
    EXPECT_TRUE(blocked.message.startsWith(QStringLiteral("图片导出失败：")));
    EXPECT_TRUE(blocked.message.contains(QStringLiteral("A-B.png")));

    // A default PictureState holds no picture, so the export returns a message and no path.
    const stampEdit::PictureState none;
    const stampEdit::PictureExport nothing =
        stampEdit::exportPicture(folder, QStringLiteral("A"), QStringLiteral("B"), none);
    EXPECT_TRUE(nothing.path.isEmpty());
    EXPECT_EQ(nothing.message, QStringLiteral("暂无图片可导出！"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    gAppInfo().UserId = QStringLiteral("Quorvel");
}
