// Pictures of the contact dialog, the quotation-set editor and the reference-row editor as a user
// sees them, each with the order Tab walks its boxes in (a text file beside the picture), so a
// change to how they are built can be compared by eye and by diff. Runs only when
// QV_SCREENSHOT_DIR names a folder.
#include "tests/contacts/contactbook.h"
#include "tests/screenshots.h"
#include "tests/stamps/stampcatalogue.h"

#include "app/ui/listgrid.h"
#include "classes/frmbaseinfo.h"
#include "classes/frmbaseinfoitem.h"
#include "classes/navtrees.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactitem.h"
#include "shell/frmchgpwd.h"
#include "shell/frmlogin.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationitem.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"
#include "contacts/contactitemtab.h"

#include <QFile>
#include <QLineEdit>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// The widgets Tab reaches from w's first one, in order, one a line.
void writeTabOrder(QWidget* w, const QString& folder, const QString& name) {
    QFile f(folder + QLatin1Char('/') + name + QStringLiteral(".tab.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream out(&f);
    QWidget* next = w->nextInFocusChain();
    for (int guard = 0; next && next != w && guard < 500; ++guard, next = next->nextInFocusChain()) {
        if (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(w)) continue;
        out << next->metaObject()->className() << ' ' << next->objectName()
            << (next->isEnabled() ? "" : " (disabled)") << '\n';
    }
}

template <class Data> class EditorShots : public screenshots::Shots<Data> {
protected:
    void shoot(QWidget* w, const QString& name) {
        EXPECT_TRUE(screenshots::shoot(w, this->m_folder, name));
        writeTabOrder(w, this->m_folder, name);
    }
    ScriptedMessages boxes;
};

using ContactScreens = EditorShots<contactTest::ContactBook>;
using CatalogueScreens = EditorShots<stampTest::Catalogue>;

} // namespace

TEST_F(ContactScreens, ContactDialogNewAndModify) {
    frmContact host;
    host.resize(1000, 700);
    QTreeWidget* tree = host.mixNav->treClass;
    host.mixNav->setCurrTab(0);
    tree->setCurrentItem(navTree::find(tree, QStringLiteral("G_3")));
    {
        frmContactItem dialog;
        dialog.Init(&host, frmContactItem::kModeNew);
        shoot(&dialog, QStringLiteral("contactdialog-new"));
        dialog.hide();
    }
    host.mixList->tdgList->setCurrentRow(0);
    frmContactItem dialog;
    dialog.Init(&host, frmContactItem::kModeModify);
    shoot(&dialog, QStringLiteral("contactdialog-modify"));
    dialog.hide();
}

TEST_F(CatalogueScreens, StampDialogTabOrderAndTheTwoEditors) {
    frmStamp host;
    host.resize(1000, 700);
    QTreeWidget* tree = host.mixNav->treClass;
    host.mixNav->setCurrTab(0);
    tree->setCurrentItem(navTree::find(tree, QStringLiteral("G_18")));
    host.mixList->tdgList->setCurrentRow(0);
    {
        frmStampItem dialog;
        dialog.Init(&host, frmStampItem::kModeModify);
        shoot(&dialog, QStringLiteral("stampdialog-modify-order"));
        dialog.hide();
    }
    {
        frmQuotation sets;
        sets.show();
        frmQuotationItem editor(&sets);
        editor.Init(&sets, 0);
        shoot(&editor, QStringLiteral("quotationitem-new"));
        editor.hide();
        frmQuotationItem change(&sets);
        change.Init(&sets, 1);
        shoot(&change, QStringLiteral("quotationitem-modify"));
        change.hide();
        sets.hide();
    }
    {
        frmBaseInfo units;
        units.setTableName(QStringLiteral("tUnitClass"), false, nullptr);
        units.show();
        units.tdgList->setCurrentRow(1);
        frmBaseInfoItem editor(&units);
        editor.Init(&units, frmBaseInfoItem::ModeNew);
        shoot(&editor, QStringLiteral("baseinfoitem-new"));
        editor.hide();
        frmBaseInfoItem rename(&units);
        rename.Init(&units, frmBaseInfoItem::ModeRename);
        shoot(&rename, QStringLiteral("baseinfoitem-rename"));
        rename.hide();
        units.hide();
    }
    {
        frmChgPwd w;
        shoot(&w, QStringLiteral("chgpwd"));
        w.hide();
    }
    {
        frmLogin w;
        shoot(&w, QStringLiteral("login"));
        w.hide();
    }
}
