#include "stamps/frmstamp.h"

#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/browse/classtools.h"
#include "app/browse/navwidth.h"
#include "app/browse/threepanes.h"
#include "app/core/twips.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "app/ui/toolstates.h"
#include "app/ui/tooltable.h"
#include "stamps/frmstampitem.h"
#include "stamps/rptstamplist.h"
#include "stamps/rptstampmylist.h"
#include "stamps/stampitemtab.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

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
    {"miFilePrintPreview", "打印预览", "打印预览"},
    {"miFilePrint", "邮品资料", "打印/预览邮品资料信息"},
    {"miFileMyPrint", "收藏信息", "打印/预览收藏信息"},
    {"-", nullptr, nullptr},
    {"miFind", "刷新", ""},
    {"-", nullptr, nullptr},
    {"miFileExit", "关闭", ""},
};

} // namespace

frmStamp::frmStamp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmStamp"));
    setAttribute(Qt::WA_DeleteOnClose);

    const threePanes::Splitters panes = threePanes::build(
        this, [this](QSplitter* s) { return mixNav = new StampNavigator(s); },
        [this](QSplitter* s) { return mixList = new StampListTab(s); },
        [this](QSplitter* s) { return mixItem = new StampItemTab(s); });
    ceMain = panes.main;
    // Narrower, the class names in the tree all end in "…".
    mixNav->setMinimumWidth(170);

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kTools);
    connect(m_abMain, &ActionBar::toolClick, this, &frmStamp::abMain_ToolClick);
    connect(mixItem, &StampItemTab::ItemChange, this,
            [this](bool reGet, ActionMode actionMode) { mixList->RefreshList(reGet, actionMode); });

    Form_Load();
}

frmStamp::~frmStamp() {
    Form_Unload();
}

void frmStamp::Form_Load() {
    try {
        m_abMain->installInto(this, ceMain);
        m_abMain->attachList(mixList->tdgList);
        m_abMain->setToolVisible(QStringLiteral("miItemSelect"), false);
        setWindowTitle(QStringLiteral("邮品管理"));
        modStamp::setClassToolStatus(this, QStringLiteral("New"));
        modStamp::setItemToolStatus(this, QStringLiteral("Disabled"));
        mixNav->Init(this, StampQuery::kFunctionStamp);
        mixList->Init(this);
        mixItem->Init(true);
        SetStyle();
        navWidth::apply(ceMain, gAppStyle().StampNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStamp.Form_Load()"), e);
    }
}

void frmStamp::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    try {
        gAppStyle().StampNavWidth = navWidth::taken(ceMain, gAppStyle().StampNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStamp.Form_Unload()"), e);
    }
}

void frmStamp::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void frmStamp::SetStyle() {
    try {
        mixNav->SetStyle();
        mixList->SetStyle();
        mixItem->SetStyle();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStamp.SetStyle()"), e);
    }
}

void frmStamp::ItemNew() {
    showStampDialog(this, this, frmStampItem::kModeNew, QStringLiteral("frmStamp.ItemNew()"));
}

void frmStamp::ItemNewCopy() {
    showStampDialog(this, this, frmStampItem::kModeNewCopy, QStringLiteral("frmStamp.ItemNewCopy()"));
}

void frmStamp::ItemModify() {
    showStampDialog(this, this, frmStampItem::kModeModify, QStringLiteral("frmStamp.ItemModify()"));
}

void frmStamp::ItemDelete() {
    try {
        // The pane refreshes the list through its change event once the stamp is gone.
        mixItem->ItemDelete();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStamp.ItemDelete()"), e);
    }
}

void frmStamp::abMain_ToolClick(const QString& key) {
    try {
        if (key == QLatin1String("miFilePrintPreview") || key == QLatin1String("miFilePrint") ||
            key == QLatin1String("miFileMyPrint")) {
            if (!mixItem->HasRecord)
                Msg::warning(gLang().ERR_NO_RECORD_TO_PRINT);
            else if (key == QLatin1String("miFileMyPrint"))
                report::showPreview(rptStampMyList::Init(QStringLiteral("邮品收藏信息"), mixNav->QuerySql(),
                                                         mixNav->QuerySqlSum()),
                                    this);
            else
                report::showPreview(rptStampList::Init(mixNav->QuerySql()), this);
        } else if (key == QLatin1String("miFileExit")) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        } else if (key == QLatin1String("miFind")) {
            mixList->RefreshList(true, ActionMode::View);
        } else if (classTools::run(mixNav, key)) {
        } else if (key == QLatin1String("miItemNew")) {
            ItemNew();
        } else if (key == QLatin1String("miItemNewCopy")) {
            ItemNewCopy();
        } else if (key == QLatin1String("miItemModify")) {
            ItemModify();
        } else if (key == QLatin1String("miItemDelete")) {
            ItemDelete();
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmStamp.abMain_ToolClick()"), e);
    }
}

void frmStamp::setAppEvents(AppEvents* events) {
    mixNav->setAppEvents(events);
    mixList->followStamps(events);
}
