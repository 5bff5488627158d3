#include "frmstamp.h"

#include "actionbar.h"
#include "clsappstyle.h"
#include "clslangchs.h"
#include "errortail.h"
#include "frmmain.h"
#include "globals.h"
#include "messageservice.h"
#include "modstamp.h"
#include "app/print/reportpreview.h"
#include "stamps/rptstamplist.h"
#include "stamps/rptstampmylist.h"
#include "stamps/stampitemtab.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QPointer<frmStamp> g_stampWindow;

struct Tool {
    const char* key; // "-" for a separator
    const char* caption;
    const char* hint;
};

const Tool kTools[] = {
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

frmStamp* frmStamp::instance() {
    return g_stampWindow.data();
}

frmStamp::frmStamp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmStamp"));
    setAttribute(Qt::WA_DeleteOnClose);
    g_stampWindow = this;

    ceMain = new QSplitter(Qt::Horizontal, this);
    ceMain->setChildrenCollapsible(false);
    mixNav = new StampNavigator(ceMain);
    mixNav->setObjectName(QStringLiteral("mixNav"));
    auto* right = m_right = new QSplitter(Qt::Vertical, ceMain);
    right->setChildrenCollapsible(false);
    mixList = new StampListTab(right);
    mixList->setObjectName(QStringLiteral("mixList"));
    mixItem = new StampItemTab(right);
    mixItem->setObjectName(QStringLiteral("mixItem"));
    // The item pane would claim most of the column by its own minimum; the list keeps its half.
    mixList->setMinimumHeight(80);
    mixItem->setMinimumHeight(80);
    connect(right, &QSplitter::splitterMoved, this, [this] { m_userSplit = true; });
    ceMain->setStretchFactor(0, 0);
    ceMain->setStretchFactor(1, 1);
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 1);

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    for (const Tool& t : kTools) {
        if (QLatin1String(t.key) == QLatin1String("-"))
            m_abMain->addSeparator(QStringLiteral("barMain"));
        else
            m_abMain->addTool(QStringLiteral("barMain"), QString::fromLatin1(t.key),
                              QString::fromUtf8(t.caption), QString::fromUtf8(t.hint));
    }
    connect(m_abMain, &ActionBar::toolClick, this, &frmStamp::abMain_ToolClick);
    connect(mixItem, &StampItemTab::ItemChange, this,
            [this](bool reGet, int actionMode) { mixList->RefreshList(reGet, qint16(actionMode)); });

    Form_Load();
}

frmStamp::~frmStamp() {
    Form_Unload();
    if (g_stampWindow == this) g_stampWindow = nullptr;
}

void frmStamp::Form_Load() {
    try {
        m_abMain->installInto(this, ceMain);
        m_abMain->setToolVisible(QStringLiteral("miItemSelect"), false);
        setWindowTitle(QStringLiteral("邮品管理"));
        modStamp::setClassToolStatus(this, QStringLiteral("New"));
        modStamp::setItemToolStatus(this, QStringLiteral("Disabled"));
        mixNav->Init(this, StampQuery::kFunctionStamp);
        mixList->Init(this);
        mixItem->Init(true);
        SetStyle();
        // The right column takes what the navigator leaves.
        const int nav = clsAppStyle::twipsToPixels(gAppStyle().StampNavWidth);
        ceMain->setSizes({nav, std::max(width() - nav, nav)});
        gStampWindowOpen = true;
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStamp.Form_Load()"), e);
    }
}

void frmStamp::Form_Unload() {
    if (m_unloaded) return;
    m_unloaded = true;
    try {
        const QList<int> sizes = ceMain->sizes();
        if (!sizes.isEmpty() && sizes.first() > 0)
            gAppStyle().StampNavWidth = clsAppStyle::pixelsToTwips(sizes.first());
        setActiveMark(false);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStamp.Form_Unload()"), e);
    }
    gStampWindowOpen = false;
}

void frmStamp::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The list and the item pane share the right column in halves until the user moves the
    // handle between them.
    if (!m_userSplit && m_right->height() > 0) {
        const int h = m_right->height();
        m_right->setSizes({h / 2, h - h / 2});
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

void frmStamp::setActiveMark(bool active) {
    if (frmMain* main = frmMain::instance())
        if (main->abMain) main->abMain->setToolChecked(QStringLiteral("miStamp"), active);
}

// The stamp dialog and the stamp delete come with the record editing; until then the item tools
// change nothing.
void frmStamp::ItemNew() {}
void frmStamp::ItemNewCopy() {}
void frmStamp::ItemModify() {}
void frmStamp::ItemDelete() {}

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
            mixList->RefreshList(true, 4);
        } else if (key == QLatin1String("miClassNew")) {
            mixNav->ClassNew();
        } else if (key == QLatin1String("miClassModify")) {
            mixNav->ClassModify();
        } else if (key == QLatin1String("miClassDelete")) {
            mixNav->ClassDelete();
        } else if (key == QLatin1String("miClassMove")) {
            mixNav->ClassMove();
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

void showStampWindow() {
    try {
        frmMain* main = frmMain::instance();
        if (!main) return;
        QMdiArea* area = main->mdiArea();
        // An open window comes to the front even when its load failed half-way and never set
        // the flag: the stamp window exists at most once. A closed one waiting to be deleted
        // has already left the area.
        auto* openSub = g_stampWindow ? qobject_cast<QMdiSubWindow*>(g_stampWindow->parentWidget()) : nullptr;
        if (openSub && area->subWindowList().contains(openSub)) {
            area->setActiveSubWindow(openSub);
            openSub->showMaximized();
            g_stampWindow->setFocus();
            return;
        }
        auto* window = new frmStamp;
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(area, &QMdiArea::subWindowActivated, window,
                         [window, sub](QMdiSubWindow* active) { window->setActiveMark(active == sub); });
        sub->showMaximized();
        window->setActiveMark(area->activeSubWindow() == sub);
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStamp.showStampWindow()"), e);
    }
}
