// The contact window "联系人": a child window of the main window with the contact navigator on the
// left, the contact list above and the read-only contact pane below on the right, and a tool bar of
// class, item, print, refresh and close tools. The main window opens it at most once. New, copy
// and change open the contact dialog over it; print shows the contact list print-out.
#pragma once

#include "contacts/contactpanes.h"

#include <QWidget>

class frmContact : public QWidget, public ContactPanes {
    Q_OBJECT
public:
    explicit frmContact(QWidget* parent = nullptr);
    ~frmContact() override;

    // The tool bar's click, by the tool's key.
    void abMain_ToolClick(const QString& key);

protected:
    void closeEvent(QCloseEvent* e) override;
};
