// Two copies of the program on one data file, where a user edits a value a list or a dialog showed
// (the batch price grid, the opening-stock grid, a reference row's name, a class's name, a
// quotation set's date and remark): the value written is compared with the value shown, and one
// the other copy changed meanwhile is not written over. The other copy is a second real connection
// to the same file.
#include "app/db/datafilekeys.h"
#include "classes/core/modbaseinfo.h"
#include "classes/core/modclass.h"
#include "stamps/core/batchedits.h"
#include "stamps/core/quotationsets.h"
#include "tests/stamps/stampcatalogue.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using modCommonDB::gConn;
using namespace stampTest;

namespace {

const QString kChanged = QStringLiteral("已被本程序的另一个副本修改");

class TwoCopies : public Catalogue {
protected:
    void SetUp() override {
        Catalogue::SetUp();
        if (HasFatalFailure()) return;
        other.open(gConn().path(), db::currentFormatPassword());
    }
    void TearDown() override {
        other.close();
        Catalogue::TearDown();
    }
    // The other copy of the program on the same data file.
    db::Connection other;
};

// Rows as the two grids list them.
std::shared_ptr<db::Recordset> priceRows() {
    return std::make_shared<db::Recordset>(gConn().query(
        QStringLiteral("SELECT Q.quotation_id,Q.stamp_id,S.stamp_code,Q.price_market_new_ori,Q.price_market_cancel_ori "
                       "FROM tStampQuotation Q,tStamp S WHERE Q.stamp_id=S.stamp_id AND Q.quotation_id=4 "
                       "AND S.stamp_id=100001")));
}

std::shared_ptr<db::Recordset> stockRows() {
    return std::make_shared<db::Recordset>(gConn().query(
        QStringLiteral("SELECT stamp_id,stamp_code,count_new_init,count_cancel_init,count_new,count_cancel "
                       "FROM tStamp WHERE stamp_id=100001")));
}

// A grid's row typed into and left: the refusal, "" when written.
QString typeAndLeave(BatchEdits& grid, const char* field, const QString& text) {
    const BatchEdits::Verdict v = grid.edit(0, QString::fromLatin1(field), text);
    if (!v.accepted) return QStringLiteral("not accepted: ") + v.message;
    const holdings::Result r = grid.writePending(gConn());
    return r.ok ? QString() : r.message;
}

} // namespace

TEST_F(TwoCopies, AValueAnotherCopyChangedMeanwhileIsNotWrittenOver) {
    BatchEdits prices(BatchEdits::Target::Quotation);
    BatchEdits stock(BatchEdits::Target::StockInit);
    QString shownName;
    struct Case {
        const char* name;
        std::function<void()> show;     // this copy reads what it shows
        const char* otherWrites;        // meanwhile, the other copy
        std::function<QString()> write; // this copy writes what was typed: the refusal, "" when written
        const char* storedSql;          // what the file holds afterwards
        QVariant otherValue;            // the other copy's value, kept
        std::function<QString()> again; // typed again over what this copy shows now: written
        QVariant againValue;
    } cases[] = {
        {"the batch price grid", [&] { prices.setRows(priceRows()); },
         "UPDATE tStampQuotation SET price_market_new_ori=12 WHERE stamp_id=100001 AND quotation_id=4",
         [&] { return typeAndLeave(prices, "price_market_new_ori", QStringLiteral("11")); },
         "SELECT price_market_new_ori FROM tStampQuotation WHERE stamp_id=100001 AND quotation_id=4", 12.0,
         [&] {
             if (prices.value(0, QStringLiteral("price_market_new_ori")).toDouble() != 12.0)
                 return QStringLiteral("the cell does not show the stored price");
             return typeAndLeave(prices, "price_market_new_ori", QStringLiteral("13"));
         },
         13.0},
        {"the opening-stock grid", [&] { stock.setRows(stockRows()); },
         "UPDATE tStamp SET count_new_init=2, count_new=count_new+2 WHERE stamp_id=100001",
         [&] { return typeAndLeave(stock, "count_new_init", QStringLiteral("3")); },
         "SELECT count_new_init FROM tStamp WHERE stamp_id=100001", qlonglong(2),
         [&] {
             if (stock.value(0, QStringLiteral("count_new_init")).toLongLong() != 2 ||
                 stock.value(0, QStringLiteral("count_new")).toLongLong() != 4)
                 return QStringLiteral("the row does not show the stored counts");
             return typeAndLeave(stock, "count_new_init", QStringLiteral("3"));
         },
         qlonglong(3)},
        {"a reference row's name",
         [&] {
             shownName =
                 gConn().scalar(QStringLiteral("SELECT class_name FROM tUnitClass WHERE class_code=2")).toString();
         },
         "UPDATE tUnitClass SET class_name='组' WHERE class_code=2",
         [&] {
             QString stored;
             if (modBaseInfo::renameRow(gConn(), QStringLiteral("tUnitClass"), 2, QStringLiteral("套票"), shownName,
                                        &stored))
                 return QString();
             shownName = stored;
             return kChanged;
         },
         "SELECT class_name FROM tUnitClass WHERE class_code=2", QStringLiteral("组"),
         [&] {
             return modBaseInfo::renameRow(gConn(), QStringLiteral("tUnitClass"), 2, QStringLiteral("套票"), shownName)
                        ? QString()
                        : kChanged;
         },
         QStringLiteral("套票")},
        {"a class's name",
         [&] {
             shownName =
                 gConn().scalar(QStringLiteral("SELECT class_name FROM tStampClass WHERE class_code=17")).toString();
         },
         "UPDATE tStampClass SET class_name='明信片' WHERE class_code=17",
         [&] {
             const modClass::ClassChange c = modClass::renameClass(gConn(), QStringLiteral("tStampClass"), 17,
                                                                   QStringLiteral("普通明信片"), shownName);
             if (!c.changedElsewhere) return c.written ? QString() : QStringLiteral("not written");
             shownName = c.storedName;
             return kChanged;
         },
         "SELECT class_name FROM tStampClass WHERE class_code=17", QStringLiteral("明信片"),
         [&] {
             return modClass::renameClass(gConn(), QStringLiteral("tStampClass"), 17, QStringLiteral("普通明信片"),
                                          shownName)
                            .written
                        ? QString()
                        : kChanged;
         },
         QStringLiteral("普通明信片")},
        {"a quotation set's date and remark",
         [&] {
             shownName =
                 gConn().scalar(QStringLiteral("SELECT remark FROM tQuotation WHERE quotation_id=3")).toString();
         },
         "UPDATE tQuotation SET remark='他改' WHERE quotation_id=3",
         [&] {
             if (QuotationSets::changeSet(gConn(), 3, QStringLiteral("2006-01"), QStringLiteral("我改"),
                                          std::make_pair(QStringLiteral("2006-01"), shownName)))
                 return QString();
             shownName =
                 gConn().scalar(QStringLiteral("SELECT remark FROM tQuotation WHERE quotation_id=3")).toString();
             return kChanged;
         },
         "SELECT remark FROM tQuotation WHERE quotation_id=3", QStringLiteral("他改"),
         [&] {
             return QuotationSets::changeSet(gConn(), 3, QStringLiteral("2006-01"), QStringLiteral("我改"),
                                             std::make_pair(QStringLiteral("2006-01"), shownName))
                        ? QString()
                        : kChanged;
         },
         QStringLiteral("我改")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        other.execute(QString::fromUtf8(c.otherWrites));
        const QString refused = c.write();
        EXPECT_TRUE(refused.contains(kChanged)) << refused.toStdString();
        EXPECT_EQ(gConn().scalar(QString::fromUtf8(c.storedSql)), c.otherValue);
        // Over what this copy shows after the refusal, and again over its own write, it writes.
        EXPECT_EQ(c.again().toStdString(), std::string());
        EXPECT_EQ(gConn().scalar(QString::fromUtf8(c.storedSql)), c.againValue);
    }
}

// This copy holds the current set it read; the other copy then makes another set current. Made
// current here again, the set this copy holds is current in the file too: the file, not the set
// this copy remembers, says whether there is anything to do.
TEST_F(TwoCopies, MakingASetCurrentAsksTheFileNotTheSetThisCopyHeld) {
    const RecordId held = currentQuotation().id();
    ASSERT_NE(held, kNoRecord);
    const qint32 another = QuotationSets::createSet(gConn(), QStringLiteral("2030-01"), QString(), held);
    ASSERT_GT(another, 0);
    other.execute(QStringLiteral("UPDATE tQuotation SET active_status=CASE WHEN quotation_id=? THEN 1 ELSE 0 END"),
                  {another});
    QuotationSets::makeCurrent(gConn(), held);
    EXPECT_EQ(gConn().scalar(QStringLiteral("SELECT group_concat(quotation_id) FROM tQuotation WHERE active_status=1")),
              QVariant(QString::number(held)));
    EXPECT_EQ(currentQuotation().id(), held);
}
