// What the stamp dialog holds by number stays that row: a 单位, 品种 or 币种 chosen, deleted in
// its picker and another made there is never taken for the new one.
#include "app/db/modcommondb.h"
#include "classes/core/modbaseinfo.h"
#include "classes/core/modclass.h"
#include "classes/frmbaseinfo.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"
#include "tests/browsedialogfixture.h"
#include "tests/stamps/stampcatalogue.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace stampTest;
using modCommonDB::gConn;

namespace {

// Runs handle on the reference list once it is open modal, then closes it.
void onTheReferenceList(std::function<void(frmBaseInfo*)> handle) {
    QTimer::singleShot(0, [handle] {
        auto* d = qobject_cast<frmBaseInfo*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        handle(d);
        if (d->isVisible()) d->reject();
    });
}

void standOnCode(frmBaseInfo* d, qint64 code) {
    for (int r = 0; r < d->tdgList->rowCount(); ++r)
        if (d->tdgList->cellValue(r, QStringLiteral("class_code")).toLongLong() == code) d->tdgList->setCurrentRow(r);
    ASSERT_EQ(d->classCode().toLongLong(), code);
}

} // namespace

class ActedRecord : public BrowseDialogFixture<Catalogue, frmStamp, frmStampItem> {
protected:
    ActedRecord() : BrowseDialogFixture("stamp_id") {}
};

TEST_F(ActedRecord, ANumberFreedAndGivenAgainIsNeverTakenForTheRowChosen) {
    const struct {
        const char* table;
        const char* box;
        const char* column;
        const char* caption;
    } lookups[] = {{"tUnitClass", "txtUnit", "unit_code", "单位"},
                   {"tTypeClass", "txtStampType", "type_code", "品种"},
                   {"tMoneyClass", "txtValueMoney", "value_money_code", "币种"}};
    choose("G_18");
    standOn(100004);
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.table);
        const QString table = QLatin1String(l.table);
        const QString caption = QString::fromUtf8(l.caption);
        const QString stored =
            QStringLiteral("SELECT ") + QLatin1String(l.column) + QStringLiteral(" FROM tStamp WHERE stamp_id=100004");
        const qint64 loaded = gConn().scalar(stored).toLongLong();
        boxes.shown.clear();

        // A row of the user's own, made as the list makes one: the highest number of its table.
        const qint64 chosen = modBaseInfo::appendRow(gConn(), table, QStringLiteral("选中") + caption);
        ASSERT_GT(chosen, 0);
        modClass::loadClassArray(gConn(), table, *modClass::classArrayOf(table));
        open(frmStampItem::kModeModify);
        QLineEdit* box = dialog->mixItem->findChild<QLineEdit*>(QLatin1String(l.box));
        ASSERT_NE(box, nullptr);
        onTheReferenceList([&](frmBaseInfo* d) {
            standOnCode(d, chosen);
            d->itemSelect();
        });
        dialog->mixItem->openLookup(table);
        ASSERT_EQ(box->property("tag").toString().toLongLong(), chosen);

        // Deleted in the list and another row made there.
        qint64 made = 0;
        onTheReferenceList([&](frmBaseInfo* d) {
            standOnCode(d, chosen);
            boxes.answer(Msg::Answer::Ok);
            d->itemDelete();
            made = modBaseInfo::appendRow(gConn(), table, QStringLiteral("新") + caption);
            d->DataChanged = true;
        });
        dialog->mixItem->openLookup(table);
        EXPECT_NE(made, chosen);
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(box->property("tag").toString(), QString());
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("%1“选中%1”已被删除，请重新选择%1!").arg(caption));

        // The save stores neither row.
        click("miItemSave");
        EXPECT_EQ(gConn().scalar(stored).toLongLong(), loaded);
        boxes.answer(Msg::Answer::No);
        dialog->reject();
    }
}
