#include "contacts/frmcontact.h"

#include "app/browse/navwidth.h"
#include "app/browse/threepanes.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/ui/actionbar.h"
#include "app/ui/toolstates.h"
#include "contacts/contactbrowsetools.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QSplitter>


frmContact::frmContact(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmContact"));
    setAttribute(Qt::WA_DeleteOnClose);

    const threePanes::Splitters panes = threePanes::build(
        this, [this](QSplitter* s) { return mixNav = new ContactNavigator(s); },
        [this](QSplitter* s) { return mixList = new ContactListTab(s); },
        [this](QSplitter* s) { return mixItem = new ContactItemTab(s); });
    ceMain = panes.main;

    m_abMain = new ActionBar(this);
    contactTools::addTools(m_abMain);
    connect(m_abMain, &ActionBar::toolClick, this, &frmContact::abMain_ToolClick);
    connect(mixItem, &ContactItemTab::ItemChange, this,
            [this](bool reGet, int actionMode) { mixList->RefreshList(reGet, ActionMode(actionMode)); });

    Form_Load();
}

frmContact::~frmContact() {
    Form_Unload();
}

void frmContact::Form_Load() {
    try {
        m_abMain->installInto(this, ceMain);
        m_abMain->setToolVisible(QStringLiteral("miItemSelect"), false);
        setWindowTitle(QStringLiteral("联系人"));
        modStamp::setClassToolStatus(this, QStringLiteral("New"));
        modStamp::setItemToolStatus(this, QStringLiteral("Disabled"));
        mixNav->Init(this);
        mixList->Init(this);
        mixItem->Init(true);
        SetStyle();
        navWidth::apply(ceMain, gAppStyle().ContactNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmContact.Form_Load()"), e);
    }
}

void frmContact::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    try {
        gAppStyle().ContactNavWidth = navWidth::taken(ceMain, gAppStyle().ContactNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmContact.Form_Unload()"), e);
    }
}

void frmContact::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void frmContact::SetStyle() {
    try {
        mixNav->SetStyle();
        mixList->SetStyle();
        mixItem->SetStyle();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmContact.SetStyle()"), e);
    }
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
