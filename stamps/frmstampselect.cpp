#include "stamps/frmstampselect.h"

#include "app/browse/classtools.h"
#include "app/browse/navwidth.h"
#include "app/browse/threepanes.h"
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/errortail.h"
#include "app/core/toolslib.h"
#include "app/core/twips.h"
#include "app/ui/actionbar.h"
#include "app/ui/tooltable.h"
#include "app/ui/toolstates.h"
#include "stamps/frmstampitem.h"
#include "stamps/stampitemtab.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

namespace {

const ToolEntry kTools[] = {
    {"miClassNew", "新建类别", ""},
    {"miClassModify", "更改类名", ""},
    {"miClassMove", "移动类别", ""},
    {"miClassDelete", "删除类别", ""},
    {"-", nullptr, nullptr},
    {"miItemNew", "新建", ""},
    {"miItemNewCopy", "类似新建", "类似创建"},
    {"miItemModify", "修改", ""},
    {"miItemDelete", "删除", ""},
    {"miItemSelect", "选择", "选择当前邮品"},
    {"-", nullptr, nullptr},
    {"miFind", "刷新", ""},
    {"-", nullptr, nullptr},
    {"miFileExit", "关闭", ""},
};

// Large enough for the list and, beside the details, the picture and the themes a stamp is
// picked by; a size the user gave the picker is kept in the settings file.
constexpr int kWidthTwips = 15600;
constexpr int kHeightTwips = 10800;
const QString kSizeSection = QStringLiteral("Settings");
const QString kWidthKey = QStringLiteral("StampSelectWidth");
const QString kHeightKey = QStringLiteral("StampSelectHeight");

int storedTwips(const QString& key, int fallback) {
    bool ok = false;
    const int value = iniGet(gAppInfo().ConfigFileName, kSizeSection, key).trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

QSize openingSize() {
    QSize size(twips::toPixels(storedTwips(kWidthKey, kWidthTwips)),
               twips::toPixels(storedTwips(kHeightKey, kHeightTwips)));
    // Never larger than the screen can show whole.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    return size;
}

} // namespace

frmStampSelect::frmStampSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStampSelect"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowContextHelpButtonHint);

    const threePanes::Splitters panes = threePanes::build(
        this, [this](QSplitter* s) { return mixNav = new StampNavigator(s); },
        [this](QSplitter* s) { return mixList = new StampListTab(s); },
        [this](QSplitter* s) { return mixItem = new StampItemTab(s); });
    ceMain = panes.main;

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kTools);
    connect(m_abMain, &ActionBar::toolClick, this, &frmStampSelect::abMain_ToolClick);
    connect(mixItem, &StampItemTab::ItemChange, this,
            [this](bool reGet, ActionMode actionMode) { mixList->RefreshList(reGet, actionMode); });
    connect(mixList, &StampListTab::ListDblClick, this, &frmStampSelect::ItemSelect);

    resize(openingSize());
    Form_Load();
}

frmStampSelect::~frmStampSelect() = default;

void frmStampSelect::Form_Load() {
    try {
        m_abMain->installInto(this, ceMain);
        m_abMain->attachList(mixList->tdgList);
        setWindowTitle(QStringLiteral("邮品管理"));
        modStamp::setClassToolStatus(this, QStringLiteral("New"));
        modStamp::setItemToolStatus(this, QStringLiteral("Disabled"));
        mixNav->Init(this, StampQuery::kFunctionStamp);
        mixList->Init(this);
        mixItem->Init(true);
        SetStyle();
        navWidth::apply(ceMain, gAppStyle().StampNavWidth);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStampSelect.Form_Load()"), e);
    }
}

void frmStampSelect::done(int result) {
    try {
        const QString file = gAppInfo().ConfigFileName;
        const QString width = QString::number(twips::fromPixels(size().width()));
        const QString height = QString::number(twips::fromPixels(size().height()));
        if (!file.isEmpty() && (iniGet(file, kSizeSection, kWidthKey) != width ||
                                iniGet(file, kSizeSection, kHeightKey) != height)) {
            iniSet(file, kSizeSection, kWidthKey, width);
            iniSet(file, kSizeSection, kHeightKey, height);
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmStampSelect.Form_Unload()"), e);
    }
    QDialog::done(result);
}

void frmStampSelect::Init(bool isSelect) {
    m_isSelect = isSelect;
    m_abMain->setToolVisible(QStringLiteral("miItemSelect"), isSelect);
}

void frmStampSelect::SetStyle() {
    try {
        mixNav->SetStyle();
        mixList->SetStyle();
        mixItem->SetStyle();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStampSelect.SetStyle()"), e);
    }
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
        } else if (key == QLatin1String("miFind")) {
            mixList->RefreshList(true, ActionMode::View);
        } else if (classTools::run(mixNav, key)) {
        } else if (key == QLatin1String("miItemNew")) {
            showStampDialog(this, this, frmStampItem::kModeNew, QStringLiteral("frmStampSelect.ItemNew()"));
        } else if (key == QLatin1String("miItemNewCopy")) {
            showStampDialog(this, this, frmStampItem::kModeNewCopy, QStringLiteral("frmStampSelect.ItemNewCopy()"));
        } else if (key == QLatin1String("miItemModify")) {
            showStampDialog(this, this, frmStampItem::kModeModify, QStringLiteral("frmStampSelect.ItemModify()"));
        } else if (key == QLatin1String("miItemDelete")) {
            mixItem->ItemDelete();
        } else if (key == QLatin1String("miItemSelect")) {
            ItemSelect();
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

void frmStampSelect::setAppEvents(AppEvents* events) {
    mixNav->setAppEvents(events);
    mixList->followStamps(events);
}
