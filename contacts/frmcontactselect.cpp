#include "contacts/frmcontactselect.h"

#include "app/browse/navwidth.h"
#include "app/browse/threepanes.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/twips.h"
#include "app/ui/actionbar.h"
#include "app/ui/toolstates.h"
#include "contacts/contactbrowsetools.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

namespace {

// The stamp picker's height; wide enough for the print tools and 关闭 beside the others.
constexpr int kWidthTwips = 12600;
constexpr int kHeightTwips = 8400;

} // namespace

frmContactSelect::frmContactSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmContactSelect"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowContextHelpButtonHint);

    const threePanes::Splitters panes = threePanes::build(
        this, [this](QSplitter* s) { return mixNav = new ContactNavigator(s); },
        [this](QSplitter* s) { return mixList = new ContactListTab(s); },
        [this](QSplitter* s) { return mixItem = new ContactItemTab(s); });
    ceMain = panes.main;

    m_abMain = new ActionBar(this);
    contactTools::addTools(m_abMain);
    connect(m_abMain, &ActionBar::toolClick, this, &frmContactSelect::abMain_ToolClick);
    connect(mixItem, &ContactItemTab::ItemChange, this,
            [this](bool reGet, int actionMode) { mixList->RefreshList(reGet, ActionMode(actionMode)); });
    connect(mixList, &ContactListTab::ListDblClick, this, &frmContactSelect::ItemSelect);

    resize(twips::toPixels(kWidthTwips), twips::toPixels(kHeightTwips));
    Form_Load();
}

frmContactSelect::~frmContactSelect() {
    Form_Unload();
}

void frmContactSelect::Form_Load() {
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
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmContactSelect.Form_Load()"), e);
    }
}

void frmContactSelect::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    try {
        gAppStyle().ContactNavWidth = navWidth::taken(ceMain, gAppStyle().ContactNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmContactSelect.Form_Unload()"), e);
    }
}

void frmContactSelect::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void frmContactSelect::Init(bool isSelect, const QString& searchString) {
    m_isSelect = isSelect;
    m_abMain->setToolVisible(QStringLiteral("miItemSelect"), isSelect);
    if (!searchString.isEmpty()) mixNav->Search(searchString);
}

void frmContactSelect::SetStyle() {
    try {
        mixNav->SetStyle();
        mixList->SetStyle();
        mixItem->SetStyle();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmContactSelect.SetStyle()"), e);
    }
}

void frmContactSelect::ItemSelect() {
    if (!m_isSelect || mixItem->IDCurr.trimmed().isEmpty()) return;
    bool ok = false;
    const qint64 id = mixItem->IDCurr.trimmed().toLongLong(&ok);
    if (!ok || id <= 0) return;
    m_pick = ContactPick{id, mixItem->ContactName()};
    accept();
}

void frmContactSelect::abMain_ToolClick(const QString& key) {
    try {
        if (contactTools::run(this, this, key)) return;
        if (key == QLatin1String("miFileExit")) {
            reject();
        } else if (key == QLatin1String("miItemSelect")) {
            ItemSelect();
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmContactSelect.abMain_ToolClick()"), e);
    }
}
