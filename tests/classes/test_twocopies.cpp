// Two copies of the program on one data file, in the windows that rename a row they showed (a
// class, a reference row): the other copy, a second real connection to the same file, renames the
// row while the window is open; the window's save then asks, opening on 否, 否 keeps the typed name
// and writes nothing, and 是 loads the stored name, over which the next save writes.
#include "app/db/datafilekeys.h"
#include "app/ui/listgrid.h"
#include "classes/frmbaseinfo.h"
#include "classes/frmbaseinfoitem.h"
#include "classes/frmclass.h"
#include "classes/navtrees.h"
#include "tests/classes/classtestsupport.h"

#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace classtest;

namespace {

const QString kChanged = QStringLiteral("已被本程序的另一个副本修改");
const QString kStamp = QStringLiteral("tStampClass");

class TwoCopies : public ClassData {
protected:
    void SetUp() override {
        ClassData::SetUp();
        other.open(conn().path(), db::currentFormatPassword());
    }
    void TearDown() override {
        other.close();
        ClassData::TearDown();
    }
    // The other copy of the program on the same data file.
    db::Connection other;
    ScriptedMessages boxes;
};

// A window renaming one row: opened on it, its name box, its save.
struct Renamer {
    std::function<void()> open;
    std::function<QLineEdit*()> nameBox;
    std::function<bool()> save;
};

} // namespace

TEST_F(TwoCopies, ARenameOverAnotherCopysRenameAsksAndKeepsTheTypedName) {
    // The class dialog over the stamp navigator's tree.
    QTreeWidget classTree, searchTree;
    std::unique_ptr<frmClass> classDialog;
    // The reference list with its row editor.
    std::unique_ptr<frmBaseInfo> list;
    std::unique_ptr<frmBaseInfoItem> editor;
    struct Case {
        const char* name;
        const char* table;
        qint32 code;
        Renamer window;
    } cases[] = {
        {"a class",
         "tStampClass",
         18,
         {[&] {
              modClass::loadClassArray(conn(), kStamp, *gxStampClass);
              modTrueDBGrid::initStampTrees(&classTree, &searchTree);
              navTree::select(&classTree, navTree::find(&classTree, QStringLiteral("G_18")));
              classDialog = std::make_unique<frmClass>();
              classDialog->setActionType(kStamp, gxStampClass, frmClass::ModeRename, &classTree, &searchTree, nullptr);
          },
          [&] { return classDialog->txtClassName; }, [&] { return classDialog->cmdOk_Click(); }}},
        {"a reference row",
         "tMoneyClass",
         3,
         {[&] {
              list = std::make_unique<frmBaseInfo>();
              list->setTableName(QStringLiteral("tMoneyClass"), false, nullptr);
              list->show();
              for (int r = 0; r < list->tdgList->rowCount(); ++r)
                  if (list->tdgList->cellValue(r, QStringLiteral("class_code")).toLongLong() == 3)
                      list->tdgList->setCurrentRow(r);
              editor = std::make_unique<frmBaseInfoItem>(list.get());
              editor->Init(list.get(), frmBaseInfoItem::ModeRename);
          },
          [&] { return editor->txtClassName; }, [&] { return editor->Save(); }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString::fromLatin1(c.table);
        const QString shown = rowOf(table, c.code).name;
        boxes.shown.clear();
        c.window.open();
        ASSERT_EQ(c.window.nameBox()->text(), shown);
        c.window.nameBox()->setText(QStringLiteral("我改的"));
        other.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET class_name='他改的' WHERE class_code=?"),
                      {c.code});

        boxes.answer(Msg::Answer::No);
        EXPECT_FALSE(c.window.save());
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.lastText().contains(kChanged)) << boxes.lastText().toStdString();
        EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::YesNoDefaultNo);
        EXPECT_FALSE(boxes.shown.last().inTransaction);
        EXPECT_EQ(c.window.nameBox()->text(), QStringLiteral("我改的"));
        EXPECT_EQ(rowOf(table, c.code).name, QStringLiteral("他改的"));

        boxes.answer(Msg::Answer::Yes);
        EXPECT_FALSE(c.window.save());
        ASSERT_EQ(boxes.shown.size(), 2);
        EXPECT_EQ(c.window.nameBox()->text(), QStringLiteral("他改的"));
        EXPECT_EQ(rowOf(table, c.code).name, QStringLiteral("他改的"));

        // Typed again over the name the window now shows, it is written.
        c.window.nameBox()->setText(QStringLiteral("我改的"));
        EXPECT_TRUE(c.window.save());
        EXPECT_EQ(boxes.shown.size(), 2) << boxes.lastText().toStdString();
        EXPECT_EQ(rowOf(table, c.code).name, QStringLiteral("我改的"));
    }
}
