#include "contacts/contactpanes.h"

#include "app/browse/navwidth.h"
#include "app/browse/threepanes.h"
#include "app/core/appevents.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/ui/actionbar.h"
#include "app/ui/toolstates.h"
#include "contacts/contactbrowsetools.h"

#include <QSplitter>

void ContactPanes::setAppEvents(AppEvents* events) {
    mixNav->setAppEvents(events);
    if (!events) return;
    QObject::connect(events, &AppEvents::ordersChanged, mixItem, [item = mixItem] {
        if (item->IDCurr != kNoRecord) item->setItem(item->IDCurr);
    });
}

void ContactPanes::buildPanes(QWidget* window) {
    m_window = window;
    const threePanes::Splitters panes = threePanes::build(
        window, [this](QSplitter* s) { return mixNav = new ContactNavigator(s); },
        [this](QSplitter* s) { return mixList = new ContactListTab(s); },
        [this](QSplitter* s) { return mixItem = new ContactItemTab(s); });
    ceMain = panes.main;
    m_abMain = new ActionBar(window);
    contactTools::addTools(m_abMain);
    QObject::connect(mixItem, &ContactItemTab::ItemChange, window,
                     [this](bool reGet, ActionMode actionMode) { mixList->RefreshList(reGet, actionMode); });
}

void ContactPanes::loadPanes() {
    try {
        m_abMain->installInto(m_window, ceMain);
        m_abMain->attachList(mixList->tdgList);
        m_abMain->setToolVisible(QStringLiteral("miItemSelect"), false);
        m_window->setWindowTitle(QStringLiteral("联系人"));
        modStamp::setClassToolStatus(this, QStringLiteral("New"));
        modStamp::setItemToolStatus(this, QStringLiteral("Disabled"));
        mixNav->Init(this);
        mixList->Init(this);
        mixItem->Init(true);
        SetStyle();
        navWidth::apply(ceMain, gAppStyle().ContactNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(m_window->objectName() + QStringLiteral(".Form_Load()"), e);
    }
}

void ContactPanes::storeNavWidth() {
    if (m_widthStored) return;
    m_widthStored = true;
    try {
        gAppStyle().ContactNavWidth = navWidth::taken(ceMain, gAppStyle().ContactNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(m_window->objectName() + QStringLiteral(".Form_Unload()"), e);
    }
}

void ContactPanes::SetStyle() {
    try {
        mixNav->SetStyle();
        mixList->SetStyle();
        mixItem->SetStyle();
    } catch (const std::exception& e) {
        modCommon::reportError(m_window->objectName() + QStringLiteral(".SetStyle()"), e);
    }
}
