// A record dialog over its browse window as host, for the dialog tests of the stamp and contact
// windows: Data builds the data file, the host window is made in SetUp, the dialog is opened in
// a mode, and the host's class tree and list are driven by their keys.
#pragma once

#include "app/browse/browsehost.h"
#include "app/ui/listgrid.h"
#include "classes/navtrees.h"
#include "tests/testsupport.h"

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
