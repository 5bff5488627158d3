// The contact window "联系人": a child window of the main window with the contact navigator on the
// left, the contact list above and the read-only contact pane below on the right, and a tool bar of
// class, item, print, refresh and close tools. The main window opens it at most once. New, copy
// and change open the contact dialog over it; print shows the contact list print-out.
#pragma once

#include "contacts/contactitemtab.h"
#include "contacts/frmcontactitem.h"
#include "contacts/contactlisttab.h"
#include "contacts/contactnavigator.h"

#include <QWidget>

class ActionBar;
class QSplitter;

class frmContact : public QWidget, public ContactBrowseHost {
    Q_OBJECT
public:
    explicit frmContact(QWidget* parent = nullptr);
    ~frmContact() override;

    ContactNavigator* mixNav = nullptr;
    ContactListTab* mixList = nullptr;
    ContactItemTab* mixItem = nullptr;
    QSplitter* ceMain = nullptr;

    // The navigator's, the list's and the item pane's looks, in this order.
    void SetStyle();

    // The tool bar's click, by the tool's key.
    void abMain_ToolClick(const QString& key);

    // BrowseHostOf
    ActionBar* abMain() override { return m_abMain; }
    ContactNavigator* browseNav() override { return mixNav; }
    ContactItemTab* browseItem() override { return mixItem; }
    ListPane* navigatorList() override { return mixList; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Form_Unload();

    ActionBar* m_abMain = nullptr;
    bool m_unloaded = false;
};
