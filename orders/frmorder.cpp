#include "orders/frmorder.h"

#include "app/browse/navwidth.h"
#include "app/browse/threepanes.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/db/modcommondb.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "app/ui/tooltable.h"
#include "classes/modclass.h"
#include "orders/rptorderlist.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QSplitter>

namespace {

const ToolEntry kTools[] = {
    {"miItemNew", "新建", "新建"},
    {"miItemNewCopy", "类似新建", "类似创建"},
    {"miItemModify", "修改", "修改"},
    {"miItemDelete", "删除", "删除"},
    {"miItemView", "查看", "查看凭证"},
    {"-", nullptr, nullptr},
    {"miFilePrintPreview", "打印预览", "打印预览"},
    {"miFilePrint", "预览/打印", "打印"},
    {"-", nullptr, nullptr},
    {"miFind", "刷新", "刷新"},
    {"-", nullptr, nullptr},
    {"miFileExit", "关闭", "关闭"},
};

QString ctx(const char* procedure) {
    return QStringLiteral("frmOrder.") + QLatin1String(procedure);
}

QString className(qint32 orderClass) {
    return modClass::getClassName(*gxOrderClass, QString::number(orderClass));
}

} // namespace

QString frmOrder::childKey(qint32 orderClassCode) {
    return QStringLiteral("frmOrder") + QString::number(orderClassCode);
}

frmOrder::frmOrder(qint32 orderClassCode, QWidget* parent) : QWidget(parent), m_orderClass(orderClassCode) {
    setObjectName(QStringLiteral("frmOrder"));
    setAttribute(Qt::WA_DeleteOnClose);

    const threePanes::Splitters panes = threePanes::build(
        this, [this](QSplitter* s) { return mixNav = new OrderNavigator(s); },
        [this](QSplitter* s) { return mixList = new OrderListTab(s); },
        [this](QSplitter* s) { return mixItem = new OrderViewPane(s); });
    ceMain = panes.main;

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kTools);
    connect(m_abMain, &ActionBar::toolClick, this, &frmOrder::abMain_ToolClick);
    connect(mixList, &OrderListTab::ListDblClick, this, [this] {
        if (mixItem->HasRecord) ItemView();
    });

    Form_Load();
    try {
        mixNav->Search();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("Init()"), e);
    }
}

frmOrder::~frmOrder() {
    Form_Unload();
}

void frmOrder::Form_Load() {
    try {
        m_abMain->installInto(this, ceMain);
        setWindowTitle(className(m_orderClass) + QStringLiteral("管理"));
        OrderListTab::setOrderToolStatus(this);
        mixNav->Init(this, m_orderClass);
        mixList->Init(this);
        mixItem->Init(true);
        mixItem->setOrderClass(m_orderClass);
        SetStyle();
        navWidth::apply(ceMain, gAppStyle().OrderNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("Form_Load()"), e);
    }
}

void frmOrder::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    try {
        gAppStyle().OrderNavWidth = navWidth::taken(ceMain, gAppStyle().OrderNavWidth);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("Form_Unload()"), e);
    }
}

void frmOrder::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void frmOrder::SetStyle() {
    try {
        mixNav->SetStyle();
        mixList->SetStyle();
        mixItem->SetStyle();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("SetStyle()"), e);
    }
}

void frmOrder::abMain_ToolClick(const QString& key) {
    try {
        if (key == QLatin1String("miItemNew")) {
            ItemNew();
        } else if (key == QLatin1String("miItemNewCopy")) {
            ItemNewCopy();
        } else if (key == QLatin1String("miItemModify")) {
            ItemModify();
        } else if (key == QLatin1String("miItemDelete")) {
            ItemDelete();
        } else if (key == QLatin1String("miItemView")) {
            ItemView();
        } else if (key == QLatin1String("miFilePrintPreview") || key == QLatin1String("miFilePrint")) {
            printList();
        } else if (key == QLatin1String("miFind")) {
            mixList->RefreshList(true, ActionMode::View);
        } else if (key == QLatin1String("miFileExit")) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        }
    } catch (const std::exception& e) {
        modCommon::logError(ctx("abMain_ToolClick()"), e);
    }
}

void frmOrder::printList() {
    if (!mixItem->HasRecord) {
        Msg::warning(gLang().ERR_NO_RECORD_TO_PRINT);
        return;
    }
    if (auto doc = rptOrderList::Init(className(m_orderClass), mixNav->QuerySql())) report::showPreview(doc, this);
}

// --- The order window ----------------------------------------------------------------------------

void frmOrder::ItemNew() {
    openOrderWindow(ActionMode::New, QString(), "ItemNew()");
}

void frmOrder::ItemNewCopy() {
    openOrderWindow(ActionMode::NewCopy, mixItem->orderNo(), "ItemNewCopy()");
}

void frmOrder::ItemModify() {
    openOrderWindow(ActionMode::Modify, mixItem->orderNo(), "ItemModify()");
}

void frmOrder::ItemView() {
    openOrderWindow(ActionMode::View, mixItem->orderNo(), "ItemView()");
}

void frmOrder::openOrderWindow(ActionMode, const QString&, const char*) {
}

// --- Delete ----------------------------------------------------------------------------------

void frmOrder::ItemDelete() {
}

bool frmOrder::deleteOrder(const QString&) {
    return false;
}
