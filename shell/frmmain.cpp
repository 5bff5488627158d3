#include "shell/frmmain.h"

#include "admin/core/appstyleedit.h"
#include "admin/frmoption.h"
#include "admin/frmoptionlist.h"
#include "admin/frmoptionstyle.h"
#include "admin/frmuser.h"
#include "app/core/apperror.h"
#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/domainfacts.h"
#include "app/core/errortail.h"
#include "app/core/globals.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/core/toolslib.h"
#include "app/db/columnsettingsdb.h"
#include "app/db/modcommondb.h"
#include "app/db/moduser.h"
#include "app/ui/actionbar.h"
#include "app/ui/commonkeys.h"
#include "app/ui/helppages.h"
#include "app/ui/jobwait.h"
#include "app/ui/tooltable.h"
#include "app/ui/windowfocus.h"
#include "classes/core/modclass.h"
#include "classes/frmbaseinfo.h"
#include "contacts/contactitemtab.h"
#include "contacts/frmcontact.h"
#include "maintenance/frmadmin.h"
#include "maintenance/frmdatabackup.h"
#include "maintenance/frmdatarestore.h"
#include "maintenance/frmupgrade.h"
#include "orders/frmorder.h"
#include "orders/frmorderitem.h"
#include "shell/compaction.h"
#include "shell/desktop.h"
#include "shell/frmchgpwd.h"
#include "shell/frmlogin.h"
#include "shell/frmsplash.h"
#include "shell/helpwindow.h"
#include "stamps/core/modquotation.h"
#include "stamps/core/quotationsets.h"
#include "stamps/frmquotation.h"
#include "stamps/frmquotationbatchupdate.h"
#include "stamps/frmstamp.h"
#include "stamps/frmstockinit.h"
#include "stamps/rptstampmylist.h"
#include "stamps/stampitemtab.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {

frmMain* g_main = nullptr;

// The client area with the background picture scaled to cover it.
class BackgroundMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;
    void setPicture(const QPixmap& p) {
        m_picture = p;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (m_picture.isNull()) {
            QMdiArea::paintEvent(e);
            return;
        }
        QPainter p(viewport());
        QSize s = m_picture.size().scaled(viewport()->size(), Qt::KeepAspectRatioByExpanding);
        QRect r(QPoint(0, 0), s);
        r.moveCenter(viewport()->rect().center());
        p.drawPixmap(r, m_picture);
    }

    // Ctrl+Tab switches the child windows only while the main window has the keys: a dialog one
    // of them opened is a window of its own, and the keys pressed in it stay there.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() != window())
            return false;
        return QMdiArea::eventFilter(watched, e);
    }

private:
    QPixmap m_picture;
};

// The layout of abMain: band, key, caption, and for a drop-down item the band it opens. A key of
// "-" is a separator.
struct Item {
    const char* band;
    const char* key;
    const char* caption;
    const char* opens;
};

const Item kMenuLayout[] = {
    {"mnuMain", "miFile", "文件(&F)", "mnuFile"},
    {"mnuMain", "miBaseInfo", "基础资料", "mnuBaseInfo"},
    {"mnuMain", "miCg", "进货管理", "mnuCg"},
    {"mnuMain", "miXs", "销售管理", "mnuXs"},
    {"mnuMain", "miQuotationManagement", "行情管理", "mnuQuotation"},
    {"mnuMain", "miStat", "统计与分析", "mnuStat"},
    {"mnuMain", "miTool", "工具(&T)", "mnuTool"},
    {"mnuMain", "miWindow", "窗口(&W)", "mnuWindow"},
    {"mnuMain", "miHelp", "帮助(&H)", "mnuHelp"},

    {"mnuFile", "miFileBackup", "数据备份(&B)", nullptr},
    {"mnuFile", "miFileRestore", "数据恢复(&R)", nullptr},
    {"mnuFile", "-", nullptr, nullptr},
    {"mnuFile", "miFileCompact", "压缩和修复数据库", nullptr},
    {"mnuFile", "-", nullptr, nullptr},
    {"mnuFile", "miFileUpdate", "导入低版本数据", nullptr},
    {"mnuFile", "miAdmin", "系统维护", nullptr},
    {"mnuFile", "-", nullptr, nullptr},
    {"mnuFile", "miFilePrintSetup", "打印设置(&U)", nullptr},
    {"mnuFile", "-", nullptr, nullptr},
    {"mnuFile", "miFileExit", "退出(&X)", nullptr},

    {"mnuBaseInfo", "miStamp", "邮品管理", nullptr},
    {"mnuBaseInfo", "miStockInit", "邮品期初库存设置", nullptr},
    {"mnuBaseInfo", "-", nullptr, nullptr},
    {"mnuBaseInfo", "miContact", "联系人管理", nullptr},
    {"mnuBaseInfo", "-", nullptr, nullptr},
    {"mnuBaseInfo", "miBaseInfoStampUnit", "数量单位", nullptr},
    {"mnuBaseInfo", "miBaseInfoStampType", "品种", nullptr},
    {"mnuBaseInfo", "miBaseInfoTheme", "题材/专题", nullptr},
    {"mnuBaseInfo", "miBaseInfoMoney", "货币种类", nullptr},
    {"mnuBaseInfo", "-", nullptr, nullptr},
    {"mnuBaseInfo", "miToolStampUser", "用户管理", nullptr},

    {"mnuCg", "miOrderDidaNew", "现款采购", nullptr},
    {"mnuCg", "-", nullptr, nullptr},
    {"mnuCg", "miOrderDida", "现款采购管理", nullptr},

    {"mnuXs", "miOrderXsxkNew", "现款销售", nullptr},
    {"mnuXs", "-", nullptr, nullptr},
    {"mnuXs", "miOrderXsxk", "现款销售管理", nullptr},

    {"mnuQuotation", "miQuotation", "行情维护", nullptr},
    {"mnuQuotation", "-", nullptr, nullptr},
    {"mnuQuotation", "miQuotationBatchUpdate", "批量修改当前行情", nullptr},

    {"mnuStat", "miStatQuorvel", "我的收藏报表", nullptr},
    {"mnuStat", "miStatMyScattered", "我的散票报表", nullptr},

    {"mnuTool", "miToolCalculator", "计算器", nullptr},
    {"mnuTool", "-", nullptr, nullptr},
    {"mnuTool", "miToolChgPwd", "修改密码(&C)", nullptr},
    {"mnuTool", "-", nullptr, nullptr},
    {"mnuTool", "miToolOptionList", "自定义列表", "mnuOptionList"},
    {"mnuTool", "-", nullptr, nullptr},
    {"mnuTool", "miToolOption", "选项(&O)...", nullptr},
    {"mnuTool", "-", nullptr, nullptr},
    {"mnuTool", "miToolOptionStyle", "界面风格选项...", nullptr},

    {"mnuOptionList", "miOptionListStamp", "邮品列表", nullptr},
    {"mnuOptionList", "miOptionListHistory", "邮品交易记录列表", nullptr},
    {"mnuOptionList", "miOptionListQuotation", "邮品行情列表", nullptr},
    {"mnuOptionList", "-", nullptr, nullptr},
    {"mnuOptionList", "miOptionListContact", "联系人列表", nullptr},

    {"mnuWindow", "miWindowCascade", "层叠窗口(&C)", nullptr},
    {"mnuWindow", "miWindowTitleH", "水平平铺(&H)", nullptr},
    {"mnuWindow", "miWindowTitleV", "垂直平铺(&V)", nullptr},

    {"mnuHelp", "miHelpContent", "帮助内容(&C)", nullptr},
    {"mnuHelp", "-", nullptr, nullptr},
    {"mnuHelp", "miHelpWebsite", "Quorvel的主页(&W)", nullptr},
    {"mnuHelp", "miHelpForum", "用户论坛(&B)", nullptr},
    {"mnuHelp", "miHelpMail", "给我们写电子邮件(&M)", nullptr},
    {"mnuHelp", "-", nullptr, nullptr},
    {"mnuHelp", "miHelpStampWeb", "网络邮社推荐", "mnuStampWeb"},
    {"mnuHelp", "-", nullptr, nullptr},
    {"mnuHelp", "miHelpAbout", "关于(&A)...", nullptr},

    {"mnuStampWeb", "miStampWebPudong", "浦东邮社", nullptr},

    {"mnuSysTray", "miSysTrayRestore", "显示主窗口(&R)", nullptr},
    {"mnuSysTray", "-", nullptr, nullptr},
    {"mnuSysTray", "miHelpContent", "帮助内容(&C)", nullptr},
    {"mnuSysTray", "miHelpAbout", "关于(&A)...", nullptr},
    {"mnuSysTray", "-", nullptr, nullptr},
    {"mnuSysTray", "miFileExit", "退出(&X)", nullptr},
};

const ToolEntry kToolBar[] = {
    {"miStamp", "邮品管理", "邮品管理"},
    {"miQuotation", "行情管理", "行情管理"},
    {"-", nullptr, nullptr},
    {"miContact", "联系人", "联系人管理"},
    {"-", nullptr, nullptr},
    {"miHelpContent", "帮助内容(&C)", "查看帮助内容"},
    {"-", nullptr, nullptr},
    {"miHelpForum", "用户论坛", "用户论坛，欢迎提出宝贵意见或建议。"},
    {"-", nullptr, nullptr},
    {"miStampWebPudong", "浦东邮社", "质优价廉的网络邮社"},
};

// The outside stamp dealer's page offered in the help menu.
const char* kStampDealerPage = "https://stamps.example.org/";

// A command that changes the data file as a whole runs only once every child window is closed.
std::function<void()> guarded(std::function<void()> command) {
    return [command] {
        if (modCommonDB::canOperateDatabase()) command();
    };
}

} // namespace

frmMain* frmMain::instance() {
    return g_main;
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    g_main = this;
    windowFocus::install();
    commonKeys::install();
    m_events = new AppEvents(this);
    // Every commit through the program's connection reaches the open windows from the engine
    // itself, whoever wrote it.
    modCommonDB::gConn().setChangeListener([events = QPointer<AppEvents>(m_events)](const TableChanges& changes) {
        // The names the windows show through the class arrays are read again first: a window
        // reading a record anew on hearing of the write names its class, unit or theme as written.
        try {
            modClass::followClassWrites(modCommonDB::gConn(), changes);
        } catch (const std::exception& e) {
            modCommon::logError(QStringLiteral("frmMain.followClassWrites()"), e);
        }
        if (events) events->tablesWritten(changes);
    });
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/images/quorvel.png")));
    // The smallest size at which the browse windows still show every pane whole; below it their
    // panes would be cut off.
    setMinimumSize(800, 500);
    m_mdi = new BackgroundMdiArea(this);
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    // Brought to the front by Ctrl+Tab, the 窗口 menu or the close of the window in front, a window
    // gets the keys where the user left them, not where Qt's hiding and showing of the maximised
    // windows moved them; one that never had them gets them at its start.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (!sub) return;
        windowFocus::settle(sub->widget());
        QMetaObject::invokeMethod(
            sub, [sub] { windowFocus::enter(sub->widget()); }, Qt::QueuedConnection);
    });
    buildBars();
    buildDispatch();
    MDIForm_Load();
}

frmMain::~frmMain() {
    modCommonDB::gConn().setChangeListener(nullptr);
    if (g_main == this) g_main = nullptr;
}

void frmMain::buildBars() {
    abMain = new ActionBar(this);
    abMain->addMenuBar(QStringLiteral("mnuMain"));
    for (const char* band : {"mnuFile", "mnuBaseInfo", "mnuCg", "mnuXs", "mnuQuotation", "mnuStat", "mnuTool",
                             "mnuOptionList", "mnuWindow", "mnuHelp", "mnuStampWeb"})
        abMain->addPopup(QString::fromUtf8(band));
    abMain->addPopup(QStringLiteral("mnuSysTray"), QStringLiteral("系统菜单"));
    for (const Item& it : kMenuLayout) {
        const QString band = QString::fromUtf8(it.band);
        const QString key = QString::fromUtf8(it.key);
        if (key == QLatin1String("-"))
            abMain->addSeparator(band);
        else if (it.opens)
            abMain->addSubBand(band, key, QString::fromUtf8(it.caption), QString::fromUtf8(it.opens));
        else
            abMain->addTool(band, key, QString::fromUtf8(it.caption));
        if (key == QLatin1String("miWindowTitleV")) {
            abMain->addSeparator(band);
            abMain->addWindowList(band);
        }
    }
    abMain->addToolBar(QStringLiteral("barMain"), QStringLiteral("工具栏"));
    addToolTable(abMain, QStringLiteral("barMain"), kToolBar);
    abMain->addStatusBand(QStringLiteral("sbMain"));
    // Permanent, so a tool's hint shown in the band does not hide the user and the quotation.
    for (const auto& [key, width] : {std::pair{"miSbUserId", 160}, std::pair{"miSbCurrQuotationDate", 200},
                                     std::pair{"miSbRecordCount", 120}, std::pair{"miSbDate", 120}})
        abMain->addPane(QStringLiteral("sbMain"), QString::fromLatin1(key), QString(), width, true);
    abMain->setMdiArea(m_mdi);
    abMain->installInto(this);
    connect(abMain, &ActionBar::toolClick, this, [this](const QString& key) { dispatch(key); });
}

void frmMain::buildDispatch() {
    dispatchRecordWindows();
    dispatchReportsAndSettings();
    dispatchDataFileTools();
    dispatchWindowsAndHelp();
}

// The stamps, contacts, orders and quotations: the windows of the records.
void frmMain::dispatchRecordWindows() {
    m_commands.insert(QStringLiteral("miStamp"), [] { showStampWindow(); });
    m_commands.insert(QStringLiteral("miContact"), [] { showContactWindow(); });
    // One order management window per class; the purchase and the sale window live side by side.
    for (const auto& [tool, orderClass] :
         {std::pair{"miOrderDida", domain::kOrderPurchase}, std::pair{"miOrderXsxk", domain::kOrderSale}}) {
        const QString key = QString::fromLatin1(tool);
        const qint32 code = orderClass;
        m_commands.insert(key, [this, key, code] {
            showChild(
                frmOrder::childKey(code), [this, code] { return makeFollowing<frmOrder>(code); }, key);
        });
    }
    m_commands.insert(QStringLiteral("miQuotation"), [this] {
        frmQuotation dlg(this);
        dlg.exec();
    });
    m_commands.insert(QStringLiteral("miQuotationBatchUpdate"), [this] {
        showChild(
            QStringLiteral("frmQuotationBatchUpdate"), [this] { return makeFollowing<frmQuotationBatchUpdate>(); },
            QStringLiteral("miQuotationBatchUpdate"));
    });
    m_commands.insert(QStringLiteral("miStockInit"), [this] {
        showChild(
            QStringLiteral("frmStockInit"), [this] { return makeFollowing<frmStockInit>(); },
            QStringLiteral("miStockInit"));
    });
    // Another current set: the status band names it and the open stamp lists show its prices.
    connect(&currentQuotation(), &CurrentQuotation::currentQuotationChanged, this, [this] {
        initStatusBar();
        m_events->currentSetChanged();
    });
    m_commands.insert(QStringLiteral("miOrderDidaNew"), [this] {
        frmOrderItem::showOrder(this, domain::kOrderPurchase, ActionMode::New, QString(), m_events);
    });
    m_commands.insert(QStringLiteral("miOrderXsxkNew"), [this] {
        frmOrderItem::showOrder(this, domain::kOrderSale, ActionMode::New, QString(), m_events);
    });
    wireOrderWindow();
}

// The print-outs of the holdings, the page setup, and the settings: options, lists' columns,
// looks, the reference lists, users and the password.
void frmMain::dispatchReportsAndSettings() {
    m_commands.insert(QStringLiteral("miFilePrintSetup"), [this] {
        if (!m_pageSetup) m_pageSetup = std::make_unique<QPrinter>();
        QPageSetupDialog dlg(m_pageSetup.get(), this);
        dlg.exec();
    });
    m_commands.insert(QStringLiteral("miStatQuorvel"),
                      [this] { rptStampMyList::showHoldings(rptStampMyList::Holdings::Collection, this); });
    m_commands.insert(QStringLiteral("miStatMyScattered"),
                      [this] { rptStampMyList::showHoldings(rptStampMyList::Holdings::Scattered, this); });
    m_commands.insert(QStringLiteral("miToolChgPwd"), [this] {
        frmChgPwd dlg(this);
        dlg.exec();
    });
    for (const char* key : {"miBaseInfoStampUnit", "miBaseInfoStampType", "miBaseInfoTheme", "miBaseInfoMoney"}) {
        const QString tool = QString::fromUtf8(key);
        m_commands.insert(tool, [this, tool] { openBaseInfo(baseInfoTableForTool(tool), this); });
    }
    m_commands.insert(QStringLiteral("miToolStampUser"), [this] {
        frmUser dlg(this);
        dlg.exec();
    });
    m_commands.insert(QStringLiteral("miToolOption"), [this] {
        frmOption dlg(this);
        dlg.exec();
    });
    const struct {
        const char* key;
        int group;
        XArrayPtr* columns;
    } optionLists[] = {{"miOptionListStamp", 0, &gxListColsStamp},
                       {"miOptionListHistory", 1, &gxListColsStampHistory},
                       {"miOptionListQuotation", 2, &gxListColsStampQuotation},
                       {"miOptionListContact", 10, &gxListColsContact}};
    for (const auto& list : optionLists) {
        const int group = list.group;
        XArrayPtr* columns = list.columns;
        m_commands.insert(QString::fromLatin1(list.key), [this, group, columns] {
            frmOptionList dlg(this);
            dlg.setListRefresher([this](int g) { refreshListColumns(g); });
            dlg.setGroupId(group, *columns);
            dlg.exec();
        });
    }
    m_commands.insert(QStringLiteral("miToolOptionStyle"), [this] {
        frmOptionStyle dlg(this);
        dlg.setRestyler([this] { restyleOpenWindows(); });
        dlg.exec();
    });
}

// What works on the data file as a whole (compaction, backup, restore, the import of an older
// file, the maintenance) and the program's end.
void frmMain::dispatchDataFileTools() {
    m_commands.insert(QStringLiteral("miFileCompact"), guarded([] { modMain::CompactDB(); }));
    m_commands.insert(QStringLiteral("miFileExit"), [this] { close(); });
    m_commands.insert(QStringLiteral("miFileBackup"), guarded([this] {
                          frmDataBackup dlg(this);
                          dlg.exec();
                      }));
    m_commands.insert(QStringLiteral("miFileRestore"), guarded([this] {
                          frmDataRestore dlg(this);
                          dlg.exec();
                          // The data file was replaced, or a failure left the program without it.
                          if (dlg.restored()) {
                              reloadDataState();
                              m_events->everythingChanged();
                          }
                          keepSessionOrReturnToLogin();
                      }));
    m_commands.insert(QStringLiteral("miFileUpdate"), guarded([this] {
                          frmUpgrade dlg(this);
                          dlg.exec();
                          // The imported data replaced the user's: reloaded as after a restore.
                          if (dlg.imported()) {
                              reloadDataState();
                              m_events->everythingChanged();
                          }
                          keepSessionOrReturnToLogin();
                      }));
    m_commands.insert(QStringLiteral("miAdmin"), [this] {
        // Hiding the tool is not enough: the command itself is the administrator's only.
        if (!modUser::isAdminUser()) {
            modCommon::msgWarning(QStringLiteral("只有系统管理员才能进行系统维护!"));
            return;
        }
        // A reset rewrote the file: every open window reads again. The clearing of all orders
        // names what it wrote, and only the windows that show orders read again.
        frmAdmin dlg({[] { return modCommonDB::canOperateDatabase(); },
                      [this] {
                          reloadDataState();
                          m_events->everythingChanged();
                      },
                      [this](const TableChanges& written) { m_events->tablesWritten(written); }},
                     this);
        dlg.exec();
        keepSessionOrReturnToLogin();
    });
}

// The calculator, the arrangement of the child windows, the help and the web pages.
void frmMain::dispatchWindowsAndHelp() {
    m_commands.insert(QStringLiteral("miToolCalculator"), [this] { startCalculator(); });
    m_commands.insert(QStringLiteral("miWindowCascade"), [this] { m_mdi->cascadeSubWindows(); });
    // Tiled horizontally: one above the other, each the full width; vertically: side by side.
    m_commands.insert(QStringLiteral("miWindowTitleH"), [this] { tileSubWindows(Qt::Vertical); });
    m_commands.insert(QStringLiteral("miWindowTitleV"), [this] { tileSubWindows(Qt::Horizontal); });
    m_commands.insert(QStringLiteral("miHelpContent"), [this] { showHelp(); });
    m_commands.insert(QStringLiteral("miHelpWebsite"), [] { Desktop::openUrl(QUrl(gLang().APP_WEB_HOME)); });
    m_commands.insert(QStringLiteral("miHelpForum"), [] { Desktop::openUrl(QUrl(gLang().APP_WEB_FORUM)); });
    m_commands.insert(QStringLiteral("miHelpMail"),
                      [] { Desktop::openUrl(QUrl(QStringLiteral("mailto:") + gLang().APP_EMAIL_ADDRESS)); });
    m_commands.insert(QStringLiteral("miStampWebPudong"),
                      [] { Desktop::openUrl(QUrl(QString::fromUtf8(kStampDealerPage))); });
    m_commands.insert(QStringLiteral("miHelpAbout"), [this] {
        auto* about = new frmAbout(this);
        if (isMinimized())
            about->show();
        else
            about->exec();
    });
    m_commands.insert(QStringLiteral("miSysTrayRestore"), [this] { showMainWindow(); });
}

// The order window is opened from the panes' trades tabs (to view, which writes nothing) and finds
// its help page beside the help contents. What its saves write reaches the other windows through
// the notices handed to it by the window that opens it.
void frmMain::wireOrderWindow() {
    const auto viewOrder = [](QWidget* parent, qint32 orderClass, const QString& orderNo) {
        frmOrderItem::showOrder(parent, orderClass, ActionMode::View, orderNo);
    };
    StampItemTab::setOrderViewer(viewOrder);
    ContactItemTab::setOrderViewer(viewOrder);
    helpPages::setOpener([](QWidget* owner, const QString& topic) {
        const QString contents = gAppInfo().HelpFileName;
        HelpWindow::showPage(topic.isEmpty() ? contents : QFileInfo(contents).absolutePath() + QLatin1Char('/') + topic,
                             owner);
    });
}

void frmMain::tileSubWindows(Qt::Orientation stacking) {
    const auto windows = m_mdi->subWindowList();
    if (windows.isEmpty()) return;
    const QSize area = m_mdi->viewport()->size();
    const int n = windows.size();
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        if (stacking == Qt::Vertical)
            windows[i]->setGeometry(0, i * (area.height() / n), area.width(), area.height() / n);
        else
            windows[i]->setGeometry(i * (area.width() / n), 0, area.width() / n, area.height());
    }
}

QStringList frmMain::dispatchKeys() const {
    return m_commands.keys();
}

bool frmMain::dispatch(const QString& key) {
    auto it = m_commands.constFind(key);
    if (it == m_commands.constEnd()) return false;
    try {
        (*it)();
    } catch (const std::exception& e) {
        // Logged under the tool click's name, as every window's tool dispatch is.
        modCommon::logError(QStringLiteral("frmMain.adMain_ToolClick()"), e);
    }
    return true;
}

void frmMain::MDIForm_Load() {
    const QString ctx = QStringLiteral("frmMain.MDIForm_Load()");
    try {
        setWindowTitle(Msg::appTitle());
        // A missing background is no reason to leave the window unusable.
        const QString picture = QCoreApplication::applicationDirPath() + QStringLiteral("/images/pallorin.jpg");
        QPixmap background(picture);
        if (background.isNull())
            modCommon::logError(ctx, AppError(53, QStringLiteral("File not found: ") + picture));
        else
            static_cast<BackgroundMdiArea*>(m_mdi)->setPicture(background);
        modQuotation::getCurrQuotation(modCommonDB::gConn());
        modClass::loadClassArrays(modCommonDB::gConn());
        modXArrayDB::loadColumnSettings();
        abMain->setToolVisible(QStringLiteral("miAdmin"), modUser::isAdminUser());
        initStatusBar();
        showStampWindow();
        gMainWindowLoaded = true;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx, e);
    }
}

void frmMain::refreshQueryStatisticsLater() {
    if (!modCommonDB::gConn().isOpen()) return;
    // After the window's first paint, so that its first list is read before the refresh reads the
    // file; the refresh then works on a thread of its own and the window only looks now and then
    // whether it has ended, to take the new figures into use.
    constexpr int kAfterShownMs = 300;
    constexpr int kLookEveryMs = 200;
    auto* watcher = new QTimer(this);
    watcher->setInterval(kLookEveryMs);
    connect(watcher, &QTimer::timeout, this, [watcher] {
        // Once it answers true, the refresh's figures are in use on the shared connection.
        if (!modCommonDB::queryStatisticsRefreshDone()) return;
        watcher->stop();
        watcher->deleteLater();
    });
    QTimer::singleShot(kAfterShownMs, watcher, [watcher] {
        modCommonDB::startQueryStatisticsRefresh();
        watcher->start();
    });
}

void frmMain::initStatusBar() {
    try {
        abMain->setToolCaption(QStringLiteral("miSbUserId"), QStringLiteral("当前用户: ") + gAppInfo().UserId);
        abMain->setToolCaption(QStringLiteral("miSbCurrQuotationDate"),
                               QStringLiteral("当前行情: ") + currentQuotation().date());
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmMain.initStatusBar()"), e);
    }
}

void frmMain::reloadDataState() {
    try {
        modQuotation::getCurrQuotation(modCommonDB::gConn());
        modClass::loadClassArrays(modCommonDB::gConn());
        modXArrayDB::loadColumnSettings();
        abMain->setToolVisible(QStringLiteral("miAdmin"), modUser::isAdminUser());
        initStatusBar();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmMain.reloadDataState()"), e);
    }
}

bool frmMain::keepSessionOrReturnToLogin() {
    if (modCommonDB::gConn().isOpen() && modUser::checkUserIdExist(gAppInfo().UserId)) return true;
    modCommon::msgWarning(modCommonDB::gConn().isOpen() ? QStringLiteral("当前用户在数据文件中已不存在，请重新登录。")
                                                        : QStringLiteral("数据文件未能打开，请重新登录。"));
    // The login window opens the connection again and leads to a new main window; meanwhile no
    // window is left, which must not end the program.
    const bool quitOnLast = qApp->quitOnLastWindowClosed();
    qApp->setQuitOnLastWindowClosed(false);
    m_mdi->closeAllSubWindows();
    saveOnExit();
    gMainWindowLoaded = false;
    hide();
    (new frmLogin)->show();
    qApp->setQuitOnLastWindowClosed(quitOnLast);
    deleteLater();
    return false;
}

void frmMain::showMainWindow() {
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    show();
}

void frmMain::startCalculator() {
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromUtf8(name));
        if (!path.isEmpty() && Desktop::startProgram(path)) return;
    }
    modCommon::msgWarning(
        QStringLiteral("没有找到计算器程序。请先安装一个计算器（例如 gnome-calculator 或 galculator）。"));
}

void frmMain::showHelp() {
    HelpWindow::showPage(gAppInfo().HelpFileName, this);
}

void frmMain::saveOnExit() {
    if (m_saved) return;
    m_saved = true;
    try {
        // One message for the whole save, however many keys the file refuses.
        const SettingsSave save;
        const QString file = gAppInfo().ConfigFileName;
        const QString settings = QStringLiteral("Settings");
        if (iniGet(file, settings, QStringLiteral("RecentImagePath")) != gAppInfo().RecentImagePath())
            iniSet(file, settings, QStringLiteral("RecentImagePath"), gAppInfo().RecentImagePath());
        const clsAppInfo& now = gAppInfo();
        const clsAppInfo& start = gAppInfoStart();
        auto field = [&](const char* key, const QString& a, const QString& b) {
            if (a != b) iniSet(file, settings, QString::fromUtf8(key), a);
        };
        auto sort = [&](const char* key, qint16 a, qint16 b) {
            if (a != b) SettingsText::writeNumber(file, QString::fromUtf8(key), a);
        };
        field("StampOrderByField", now.StampOrderByField, start.StampOrderByField);
        sort("StampOrderBySort", now.StampOrderBySort, start.StampOrderBySort);
        field("QuotationBatchUpdateOrderByField", now.QuotationBatchUpdateOrderByField,
              start.QuotationBatchUpdateOrderByField);
        sort("QuotationBatchUpdateOrderBySort", now.QuotationBatchUpdateOrderBySort,
             start.QuotationBatchUpdateOrderBySort);
        field("StockInitOrderByField", now.StockInitOrderByField, start.StockInitOrderByField);
        sort("StockInitOrderBySort", now.StockInitOrderBySort, start.StockInitOrderBySort);
        field("ContactOrderByField", now.ContactOrderByField, start.ContactOrderByField);
        sort("ContactOrderBySort", now.ContactOrderBySort, start.ContactOrderBySort);
        field("OrderOrderByField", now.OrderOrderByField, start.OrderOrderByField);
        sort("OrderOrderBySort", now.OrderOrderBySort, start.OrderOrderBySort);
        // Looks a full disk refused are still the ones in use: written now if there is room.
        if (AppStyleEdit::looksUnsaved()) gAppStyle().SaveData();
        gAppStyle().SaveDetails();
        modCommonDB::ConnectionClose(modCommonDB::gConn());
    } catch (const std::exception& e) {
        // Logged under the shut-down's name, as the load is under MDIForm_Load.
        modCommon::reportError(QStringLiteral("frmMain.MDIForm_Unload()"), e);
    }
}

void frmMain::closeEvent(QCloseEvent* e) {
    // A close asked of the window system while a long job turns the event loop: the job's write
    // and the open windows stay as they are, and the program closes once asked again after it.
    if (JobWait::anyRunning()) {
        e->ignore();
        return;
    }
    // The child windows close first, each with its own close handling.
    m_mdi->closeAllSubWindows();
    if (!m_mdi->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    saveOnExit();
    e->accept();
}

QWidget* frmMain::child(const QString& key) const {
    QWidget* window = m_children.value(key);
    // A closed window has left the area even while its deletion is still pending.
    auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    return sub && m_mdi->subWindowList().contains(sub) ? window : nullptr;
}

QWidget* frmMain::showChild(const QString& key, const std::function<QWidget*()>& make, const QString& toolKey) {
    // An open window comes to the front even when its load failed half-way: each kind of child
    // window exists at most once.
    if (QWidget* open = child(key)) {
        // As it is: tiled or cascaded windows keep their places; only a minimised one opens.
        auto* sub = static_cast<QMdiSubWindow*>(open->parentWidget());
        if (sub->isMinimized()) sub->showNormal();
        m_mdi->setActiveSubWindow(sub);
        sub->raise();
        windowFocus::enter(open);
        return open;
    }
    QWidget* window = make();
    if (!window) return nullptr;
    m_children.insert(key, window);
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    shareCloseKey(sub);
    if (!toolKey.isEmpty()) {
        // The child's destroyed signal also comes while the main window itself is being
        // destroyed, when its members may no longer be read: the bar is held by a guarded
        // pointer of its own instead of through this window.
        auto mark = [bar = QPointer<ActionBar>(abMain), toolKey](bool active) {
            if (bar) bar->setToolChecked(toolKey, active);
        };
        connect(m_mdi, &QMdiArea::subWindowActivated, window,
                [mark, sub](QMdiSubWindow* active) { mark(active == sub); });
        connect(window, &QObject::destroyed, this, [mark] { mark(false); });
        sub->showMaximized();
        mark(m_mdi->activeSubWindow() == sub);
    } else {
        sub->showMaximized();
    }
    windowFocus::enter(window);
    return window;
}

void frmMain::shareCloseKey(QMdiSubWindow* sub) {
    // The frame closes its window with the platform's key (Ctrl+W here, Ctrl+F4 elsewhere), and
    // with Ctrl+F4, the key every 关闭 shows, where the window has no 关闭 carrying it: two
    // actions of one key in one window would leave the key to neither.
    const QKeySequence ctrlF4(Qt::CTRL | Qt::Key_F4);
    const QList<QAction*> own = sub->widget()->findChildren<QAction*>();
    const bool windowHasIt =
        std::any_of(own.begin(), own.end(), [&](const QAction* a) { return a->shortcuts().contains(ctrlF4); });
    const QList<QKeySequence> platform = QKeySequence::keyBindings(QKeySequence::Close);
    if (!sub->systemMenu() || platform.isEmpty()) return;
    for (QAction* a : sub->systemMenu()->actions()) {
        if (a->shortcuts() != platform) continue;
        QList<QKeySequence> keys = platform;
        keys.removeAll(ctrlF4);
        if (!windowHasIt) keys.append(ctrlF4);
        a->setShortcuts(keys);
    }
}

void frmMain::refreshListColumns(int group) {
    if (auto* stamps = qobject_cast<frmStamp*>(child(QStringLiteral("frmStamp")))) {
        if (group == 0) stamps->mixList->RefreshColumnHeader();
        if (group == 1) stamps->mixItem->RefreshHistoryColumnHeader();
        if (group == 2) stamps->mixItem->RefreshQuotationColumnHeader();
    }
    if (auto* contacts = qobject_cast<frmContact*>(child(QStringLiteral("frmContact"))))
        if (group == 10) contacts->mixList->RefreshColumnHeader();
}

void frmMain::restyleOpenWindows() {
    if (auto* stamps = qobject_cast<frmStamp*>(child(QStringLiteral("frmStamp")))) stamps->SetStyle();
    if (auto* contacts = qobject_cast<frmContact*>(child(QStringLiteral("frmContact")))) contacts->SetStyle();
    for (const char* key : {"frmQuotationBatchUpdate", "frmStockInit"})
        if (auto* batch = qobject_cast<BatchGridWindow*>(child(QString::fromLatin1(key)))) batch->SetStyle();
}

void showStampWindow() {
    try {
        if (frmMain* main = frmMain::instance())
            main->showChild(
                QStringLiteral("frmStamp"), [main] { return main->makeFollowing<frmStamp>(); },
                QStringLiteral("miStamp"));
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmStamp.showStampWindow()"), e);
    }
}

void showContactWindow() {
    try {
        if (frmMain* main = frmMain::instance())
            main->showChild(
                QStringLiteral("frmContact"), [main] { return main->makeFollowing<frmContact>(); },
                QStringLiteral("miContact"));
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmContact.showContactWindow()"), e);
    }
}

void openMainWindow() {
    auto* w = new frmMain;
    // Fill the screen even where no window manager maximises the window.
    if (QScreen* screen = QGuiApplication::primaryScreen()) w->setGeometry(screen->availableGeometry());
    w->showMaximized();
    w->refreshQueryStatisticsLater();
}

namespace modCommonDB {
bool canOperateDatabase() {
    try {
        frmMain* main = frmMain::instance();
        // Any open child window counts, active or not: Qt has no active child while the main
        // window itself is not the active window.
        if (!main || main->mdiArea()->subWindowList().isEmpty()) return true;
        const Msg::Answer a = Msg::question(
            QStringLiteral("当前有打开的子窗口。\r\n为了数据安全，执行此操作前将自动关闭所有子窗口。\r\n是否继续？"),
            Msg::Buttons::YesNo);
        if (a != Msg::Answer::Yes) return false;
        main->mdiArea()->closeAllSubWindows();
        // A window that refused to close keeps the file operation from running.
        return main->mdiArea()->subWindowList().isEmpty();
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("modCommonDB.canOperateDatabase()"), e);
        return false;
    }
}
} // namespace modCommonDB
