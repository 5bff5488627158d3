#include "stamps/frmstampselect.h"

#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/settingsfile.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"
#include "app/ui/actionbar.h"
#include "app/ui/screenfit.h"

#include <QTreeWidget>

namespace {

// Large enough for the list and, beside the details, the picture and the themes a stamp is
// picked by; a size the user gave the picker is kept in the settings file.
constexpr int kWidthTwips = 15600;
constexpr int kHeightTwips = 10800;
const QString kWidthKey = QStringLiteral("StampSelectWidth");
const QString kHeightKey = QStringLiteral("StampSelectHeight");

int storedTwips(const QString& key, int fallback) {
    return SettingsText::windowTwips(gAppInfo().ConfigFileName, key, fallback);
}

QSize openingSize() {
    return QSize(twips::toPixels(storedTwips(kWidthKey, kWidthTwips)),
                 twips::toPixels(storedTwips(kHeightKey, kHeightTwips)));
}

} // namespace

frmStampSelect::frmStampSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStampSelect"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowContextHelpButtonHint);

    buildStampPanes(this, false);
    connect(m_abMain, &ActionBar::toolClick, this, &frmStampSelect::abMain_ToolClick);
    connect(mixList, &StampListTab::ListDblClick, this, &frmStampSelect::ItemSelect);

    // Never larger than the screen it opens on can show whole, frame and title bar included.
    screenFit::resizeAndCentre(this, openingSize(), parent);
    loadStampPanes(true);
    // It opens listing every stamp (全部邮品), so a stamp is picked without choosing a class first.
    mixNav->treClass->setCurrentItem(mixNav->treClass->topLevelItem(0));
}

frmStampSelect::~frmStampSelect() = default;

void frmStampSelect::done(int result) {
    try {
        SettingsFile::writeWindowSize(gAppInfo().ConfigFileName, kWidthKey, kHeightKey,
                                      twips::fromPixels(size().width()), twips::fromPixels(size().height()));
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmStampSelect.Form_Unload()"), e);
    }
    QDialog::done(result);
}

void frmStampSelect::Init(bool isSelect) {
    m_isSelect = isSelect;
    m_abMain->setToolVisible(QStringLiteral("miItemSelect"), isSelect);
}

void frmStampSelect::ItemSelect() {
    if (!m_isSelect || mixItem->StampCode().isEmpty()) return;
    m_pick = StampPick{mixItem->IDCurr, mixItem->StampCode(), mixItem->StampName(), mixItem->UnitName()};
    accept();
}

void frmStampSelect::abMain_ToolClick(const QString& key) {
    try {
        if (key == QLatin1String("miFileExit")) {
            reject();
        } else if (key == QLatin1String("miItemSelect")) {
            ItemSelect();
        } else {
            runStampTool(key);
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmStampSelect.abMain_ToolClick()"), e);
    }
}

std::optional<StampPick> frmStampSelect::pickStamp(QWidget* parent, AppEvents* events) {
    try {
        frmStampSelect picker(parent);
        picker.setAppEvents(events);
        picker.Init(true);
        picker.exec();
        return picker.picked();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStampSelect.pickStamp()"), e);
        return std::nullopt;
    }
}
