#include "contacts/frmcontactselect.h"

#include "app/core/errortail.h"
#include "app/core/twips.h"
#include "app/ui/actionbar.h"
#include "app/ui/screenfit.h"

#include <QToolBar>
#include <algorithm>

namespace {

// The stamp picker's height; wide enough for the lists (the tool bar may ask for more).
constexpr int kWidthTwips = 15000;
constexpr int kHeightTwips = 8400;

} // namespace

frmContactSelect::frmContactSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmContactSelect"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowContextHelpButtonHint);
    buildPanes(this);
    connect(m_abMain, &ActionBar::toolClick, this, &frmContactSelect::abMain_ToolClick);
    connect(mixList, &ContactListTab::ListDblClick, this, &frmContactSelect::ItemSelect);
    screenFit::resizeAndCentre(this, QSize(twips::toPixels(kWidthTwips), twips::toPixels(kHeightTwips)), parent);
    loadPanes();
}

frmContactSelect::~frmContactSelect() {
    storeNavWidth();
}

void frmContactSelect::showEvent(QShowEvent* event) {
    // Every tool shows whole, none behind the tool bar's "»", where the screen is wide enough. Only
    // now are the tools known (选择 shows in pick mode) and drawn in the window's own font.
    if (!m_widened) {
        m_widened = true;
        int tools = width();
        for (const QToolBar* bar : findChildren<QToolBar*>())
            tools = std::max(tools, bar->sizeHint().width());
        if (tools > width()) screenFit::resizeAndCentre(this, QSize(tools, height()), parentWidget());
    }
    QDialog::showEvent(event);
}

void frmContactSelect::done(int result) {
    storeNavWidth();
    QDialog::done(result);
}

void frmContactSelect::Init(bool isSelect, const QString& searchString) {
    m_isSelect = isSelect;
    m_abMain->setToolVisible(QStringLiteral("miItemSelect"), isSelect);
    if (!searchString.isEmpty()) mixNav->Search(searchString);
}

void frmContactSelect::ItemSelect() {
    const RecordId id = mixItem->IDCurr;
    if (!m_isSelect || id <= 0) return;
    m_pick = ContactPick{id, mixItem->ContactName()};
    accept();
}

void frmContactSelect::abMain_ToolClick(const QString& key) {
    try {
        if (runContactTool(key)) return;
        if (key == QLatin1String("miFileExit")) {
            reject();
        } else if (key == QLatin1String("miItemSelect")) {
            ItemSelect();
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmContactSelect.abMain_ToolClick()"), e);
    }
}
