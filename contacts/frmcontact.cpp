#include "contacts/frmcontact.h"

#include "app/core/errortail.h"
#include "app/ui/actionbar.h"
#include "contacts/contactbrowsetools.h"

#include <QCloseEvent>
#include <QMdiSubWindow>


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
    e->accept();
}

void frmContact::abMain_ToolClick(const QString& key) {
    try {
        if (contactTools::run(this, this, key)) return;
        if (key == QLatin1String("miFileExit")) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmContact.abMain_ToolClick()"), e);
    }
}
