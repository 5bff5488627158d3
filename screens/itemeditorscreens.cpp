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
#include "contacts/contactitemtab.h"
#include "contacts/frmcontact.h"
#include "contacts/frmcontactitem.h"
#include "shell/frmchgpwd.h"
#include "shell/frmlogin.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationitem.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"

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
        out << next->metaObject()->className() << ' ' << next->objectName() << (next->isEnabled() ? "" : " (disabled)")
            << '\n';
    }
}

template <class Data> class EditorShots : public screenshots::Shots<Data> {
protected:
    void shoot(QWidget* w, const QString& name) {
        EXPECT_TRUE(screenshots::shoot(w, this->m_folder, name));
        writeTabOrder(w, this->m_folder, name);
    }
    // The host window standing on the class with that key and its list's first row.
    template <class Window> static void standOn(Window& host, const char* key) {
        host.resize(1000, 700);
        QTreeWidget* tree = host.mixNav->treClass;
        host.mixNav->setCurrTab(0);
        tree->setCurrentItem(navTree::find(tree, QString::fromLatin1(key)));
        host.mixList->tdgList->setCurrentRow(0);
    }
    // A record dialog over the host in the mode.
    template <class Dialog, class Window> void shootDialog(Window& host, ActionMode mode, const QString& name) {
        Dialog dialog;
        dialog.Init(&host, mode);
        shoot(&dialog, name);
        dialog.hide();
    }
    ScriptedMessages boxes;
};

using ContactScreens = EditorShots<contactTest::ContactBook>;
using CatalogueScreens = EditorShots<stampTest::Catalogue>;

} // namespace

TEST_F(ContactScreens, ContactDialogNewAndModify) {
    frmContact host;
    standOn(host, "G_3");
    shootDialog<frmContactItem>(host, frmContactItem::kModeNew, QStringLiteral("contactdialog-new"));
    shootDialog<frmContactItem>(host, frmContactItem::kModeModify, QStringLiteral("contactdialog-modify"));
}

TEST_F(CatalogueScreens, StampDialogTabOrderAndTheTwoEditors) {
    frmStamp host;
    standOn(host, "G_18");
    shootDialog<frmStampItem>(host, frmStampItem::kModeModify, QStringLiteral("stampdialog-modify-order"));
    {
        frmQuotation sets;
        sets.show();
        frmQuotationItem editor(&sets);
        editor.Init(&sets, ActionMode::New);
        shoot(&editor, QStringLiteral("quotationitem-new"));
        editor.hide();
        frmQuotationItem change(&sets);
        change.Init(&sets, ActionMode::Modify);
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
