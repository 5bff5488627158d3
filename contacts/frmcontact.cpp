/*
 * The contact window as a widget over ContactPanes. The constructor builds the panes, wires the
 * tool bar and loads the data. Closing and destruction both store the navigator width.
 */
#include "contacts/frmcontact.h"

#include "app/core/errortail.h"
#include "app/ui/actionbar.h"

#include <QCloseEvent>

frmContact::frmContact(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmContact"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildPanes(this);
    connect(m_abMain, &ActionBar::toolClick, this, &frmContact::abMain_ToolClick);
    loadPanes();
}

frmContact::~frmContact() {
    storeNavWidth();
}

void frmContact::closeEvent(QCloseEvent* e) {
    storeNavWidth();
    forgetNotices();
    e->accept();
}

void frmContact::abMain_ToolClick(const QString& key) {
    try {
        // The shared contact tools are tried first, and only keys they leave reach the exit check.
        // A throw is logged rather than leaving the slot.
        if (runContactTool(key)) return;
        if (key == QLatin1String("miFileExit")) {
            browseWindow::closeChild(this);
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmContact.abMain_ToolClick()"), e);
    }
}
