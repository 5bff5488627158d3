// What the stamp dialog holds by number stays that row: a 单位, 品种 or 币种 chosen, deleted in
// its picker and another made there is never taken for the new one; nor when an import (run by
// another copy of the program) frees it and brings an older file's row of the same code, nor when an
// imported row is deleted and another made.
#include "app/db/modcommondb.h"
#include "classes/core/modbaseinfo.h"
#include "classes/core/modclass.h"
#include "classes/frmbaseinfo.h"
#include "maintenance/core/import/importsink.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"
#include "tests/browsedialogfixture.h"
#include "tests/stamps/referencelist.h"
#include "tests/stamps/stampcatalogue.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace stampTest;
using modCommonDB::gConn;

class ActedRecord : public BrowseDialogFixture<Catalogue, frmStamp, frmStampItem> {
protected:
    ActedRecord() : BrowseDialogFixture("stamp_id") {}
};

namespace {

struct Lookup {
    const char* table;
    const char* box;
    const char* column;
    const char* caption;
};
const Lookup kLookups[] = {{"tUnitClass", "txtUnit", "unit_code", "单位"},
                           {"tTypeClass", "txtStampType", "type_code", "品种"},
                           {"tMoneyClass", "txtValueMoney", "value_money_code", "币种"}};

} // namespace

TEST_F(ActedRecord, ANumberFreedAndGivenAgainIsNeverTakenForTheRowChosen) {
    const auto& lookups = kLookups;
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

    // The kinds an import brings: the older file's rows come with their own codes, and the reset
    // before them frees the codes this file gave. Run as by another copy of the program (this copy's
    // windows are closed before its own import), on the file the dialog reads; the dialog's stamp
    // goes with the reset, so these come last.
    choose("G_18");
    standOn(100004);
    open(frmStampItem::kModeModify);
    const auto boxOf = [&](const Lookup& l) { return dialog->mixItem->findChild<QLineEdit*>(QLatin1String(l.box)); };
    const auto pick = [&](const Lookup& l, qint64 code) {
        onTheReferenceList([&](frmBaseInfo* d) {
            standOnCode(d, code);
            d->itemSelect();
        });
        dialog->mixItem->openLookup(QLatin1String(l.table));
        return boxOf(l)->property("tag").toString().toLongLong();
    };
    const auto saidGone = [&](const Lookup& l, const QString& name) {
        const QString caption = QString::fromUtf8(l.caption);
        EXPECT_EQ(boxOf(l)->text(), QString());
        EXPECT_EQ(boxOf(l)->property("tag").toString(), QString());
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("%1“%2”已被删除，请重新选择%1!").arg(caption, name));
    };

    // A row of the user's own chosen in each box; the older file has rows of the same codes.
    QHash<QString, qint64> chosen;
    for (const Lookup& l : kLookups) {
        const QString table = QLatin1String(l.table);
        chosen[table] = modBaseInfo::appendRow(gConn(), table, QStringLiteral("选中") + QString::fromUtf8(l.caption));
        ASSERT_GT(chosen[table], 0);
        modClass::loadClassArray(gConn(), table, *modClass::classArrayOf(table));
        ASSERT_EQ(pick(l, chosen[table]), chosen[table]);
    }
    {
        upgrade::ImportSink sink(gConn());
        for (const Lookup& l : kLookups) {
            const QString table = QLatin1String(l.table), caption = QString::fromUtf8(l.caption);
            upgrade::ClassRow same, next;
            same.code = chosen[table];
            same.name = QStringLiteral("旧") + caption;
            next.code = chosen[table] + 1;
            next.name = QStringLiteral("旧2") + caption;
            sink.mergeClassList(table, {same, next});
        }
        sink.commit();
    }
    modClass::loadClassArrays(gConn());

    const struct {
        const char* name;
        bool importedChosen; // else the row chosen before the import
    } ways[] = {{"freed by the import's reset, an older row brought under its code", false},
                {"an imported row chosen, deleted in the list and another made", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        for (const Lookup& l : kLookups) {
            SCOPED_TRACE(l.table);
            const QString table = QLatin1String(l.table), caption = QString::fromUtf8(l.caption);
            boxes.shown.clear();
            if (!way.importedChosen) {
                onTheReferenceList([](frmBaseInfo*) {});
                dialog->mixItem->openLookup(table);
                saidGone(l, QStringLiteral("选中") + caption);
                continue;
            }
            // The highest imported row: the next code the list gives lies next to it.
            const qint64 imported = gConn()
                                        .scalar(QStringLiteral("SELECT max(class_code) FROM ") + table +
                                                    QStringLiteral(" WHERE class_name=?"),
                                                {QStringLiteral("旧2") + caption})
                                        .toLongLong();
            ASSERT_EQ(pick(l, imported), imported);
            qint64 made = 0;
            onTheReferenceList([&](frmBaseInfo* d) {
                standOnCode(d, imported);
                boxes.answer(Msg::Answer::Ok);
                d->itemDelete();
                made = modBaseInfo::appendRow(gConn(), table, QStringLiteral("新") + caption);
                d->DataChanged = true;
            });
            dialog->mixItem->openLookup(table);
            EXPECT_NE(made, imported);
            saidGone(l, QStringLiteral("旧2") + caption);
        }
    }
    boxes.answer(Msg::Answer::No);
    dialog->reject();
}
