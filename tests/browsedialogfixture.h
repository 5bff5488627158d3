// A record dialog over its browse window as host, for the dialog tests of the stamp and contact
// windows: Data builds the data file, the host window is made in SetUp, the dialog is opened in
// a mode, and the host's class tree and list are driven by their keys.
#pragma once

#include "app/browse/browsehost.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

template <class Data, class Window, class Dialog> class BrowseDialogFixture : public Data {
protected:
    // keyField: the list's field that holds a record's id.
    explicit BrowseDialogFixture(const char* keyField) : m_keyField(QString::fromLatin1(keyField)) {}

    void SetUp() override {
        Data::SetUp();
        if (this->HasFatalFailure()) return;
        host = std::make_unique<Window>();
        host->resize(1000, 700);
    }
    void TearDown() override {
        dialog.reset();
        host.reset();
        Data::TearDown();
    }
    void choose(const char* key) {
        QTreeWidget* tree = host->mixNav->treClass;
        host->mixNav->setCurrTab(0);
        tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(key)));
    }
    void standOn(qint64 id) {
        ListGrid* grid = host->mixList->tdgList;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->cellValue(r, m_keyField).toLongLong() == id) grid->setCurrentRow(r);
        ASSERT_EQ(host->mixItem->IDCurr, id);
    }
    void open(ActionMode mode) {
        dialog = std::make_unique<Dialog>();
        dialog->Init(host.get(), mode);
        dialog->show();
    }
    void click(const char* key) { dialog->abMain_ToolClick(QString::fromLatin1(key)); }
    // Closing the open dialog with an unsaved change asks; Cancel keeps it open, and Esc asks too,
    // where No closes it without saving.
    void expectCloseAsksThenNoCloses() {
        boxes.answer(Msg::Answer::Cancel);
        dialog->close();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.lastText(), QStringLiteral("您还未保存当前记录。确认保存吗？"));
        EXPECT_EQ(boxes.shown.last().buttons, Msg::Buttons::YesNoCancel);
        boxes.answer(Msg::Answer::No);
        dialog->reject();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(boxes.shown.size(), 2);
    }
    // Changing the record again: a file in folder that is no picture is refused with a warning and
    // the stored picture stays; 删除图片 then removes it and the record is saved without one.
    void expectNonPictureRefusedThenDeleteSaved(const QTemporaryDir& folder, const QByteArray& stored) {
        open(ActionMode::Modify);
        const QString fake = folder.filePath(QStringLiteral("b.jpg"));
        QFile b(fake);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly));
        b.write("text");
        b.close();
        dialog->mixItem->setImage(QStringLiteral("new"), fake);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown.first().icon, Msg::Icon::Warning);
        EXPECT_EQ(dialog->mixItem->pictureData(), stored);
        click("miPicDelete");
        EXPECT_FALSE(dialog->abMain()->toolEnabled(QStringLiteral("miPicDelete")));
        click("miItemSave");
    }
    // The id of the host list's current row.
    QString currentHostKey() {
        ListGrid* grid = host->mixList->tdgList;
        return grid->cellValue(grid->currentRow(), m_keyField).toString();
    }

    ScriptedMessages boxes;
    std::unique_ptr<Window> host;
    std::unique_ptr<Dialog> dialog;

private:
    QString m_keyField;
};
