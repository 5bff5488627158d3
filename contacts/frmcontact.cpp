#include "contacts/frmcontact.h"

#include "app/browse/navwidth.h"
#include "app/browse/threepanes.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/ui/actionbar.h"
#include "app/ui/toolstates.h"
#include "app/ui/tooltable.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QSplitter>

namespace {

const ToolEntry kTools[] = {
    {"miClassNew", "新建类别", ""},
    {"miClassModify", "更改类名", ""},
    {"miClassMove", "移动类别", ""},
    {"miClassDelete", "删除类别", ""},
    {"-", nullptr, nullptr},
    {"miItemNew", "新建", ""},
    {"miItemNewCopy", "类似新建", ""},
    {"miItemModify", "修改", ""},
    {"miItemDelete", "删除", ""},
    {"miItemSelect", "选择", ""},
    {"-", nullptr, nullptr},
    {"miFilePrintPreview", "打印预览", ""},
    {"miFilePrint", "预览/打印", ""},
    {"-", nullptr, nullptr},
    {"miFind", "刷新", ""},
    {"-", nullptr, nullptr},
    {"miFileExit", "关闭", ""},
};

} // namespace

frmContact::frmContact(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmContact"));
    setAttribute(Qt::WA_DeleteOnClose);

    const threePanes::Splitters panes = threePanes::build(
        this, [this](QSplitter* s) { return mixNav = new ContactNavigator(s); },
        [this](QSplitter* s) { return mixList = new ContactListTab(s); },
        [this](QSplitter* s) { return mixItem = new ContactItemTab(s); });
    ceMain = panes.main;

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kTools);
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
        if (key == QLatin1String("miFilePrintPreview") || key == QLatin1String("miFilePrint")) {
            // The contact print-out comes with the record editing; an empty list has nothing to
            // print already now.
            if (!mixItem->HasRecord) Msg::warning(gLang().ERR_NO_RECORD_TO_PRINT);
        } else if (key == QLatin1String("miFileExit")) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
                sub->close();
            else
                close();
        } else if (key == QLatin1String("miFind")) {
            mixList->RefreshList(true, ActionMode::View);
        } else if (key == QLatin1String("miClassNew")) {
            mixNav->ClassNew();
        } else if (key == QLatin1String("miClassModify")) {
            mixNav->ClassModify();
        } else if (key == QLatin1String("miClassMove")) {
            mixNav->ClassMove();
        } else if (key == QLatin1String("miClassDelete")) {
            mixNav->ClassDelete();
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
        modCommon::logError(QStringLiteral("frmContact.abMain_ToolClick()"), e);
    }
}
