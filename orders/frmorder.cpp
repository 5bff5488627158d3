#include "orders/frmorder.h"

#include "app/core/appevents.h"
#include "app/core/clsappstyle.h"
#include "app/core/clslangchs.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/tablechanges.h"
#include "app/db/modcommondb.h"
#include "app/print/reportpreview.h"
#include "app/ui/actionbar.h"
#include "app/ui/listgrid.h"
#include "app/ui/windowfocus.h"
#include "orders/core/modorder.h"
#include "orders/core/orderholdings.h"
#include "orders/frmorderitem.h"
#include "orders/rptorderlist.h"

#include <QCloseEvent>
#include <QScopedValueRollback>
#include <utility>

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

} // namespace

QString frmOrder::childKey(qint32 orderClassCode) {
    return QStringLiteral("frmOrder") + QString::number(orderClassCode);
}

frmOrder::frmOrder(qint32 orderClassCode, QWidget* parent) : QWidget(parent), m_orderClass(orderClassCode) {
    setObjectName(QStringLiteral("frmOrder"));
    setAttribute(Qt::WA_DeleteOnClose);

    buildFrame(this, {kTools});
    connect(m_abMain, &ActionBar::toolClick, this, &frmOrder::abMain_ToolClick);
    loadFrame(gAppStyle().OrderNavWidth, [this] {
        setWindowTitle(modOrder::getOrderClassName(m_orderClass) + QStringLiteral("管理"));
        OrderListTab::setOrderToolStatus(this);
        mixNav->Init(this, m_orderClass);
        mixList->Init(this);
        mixItem->Init(true);
        mixItem->setOrderClass(m_orderClass);
    });
    // The window's keys (Enter, Del, Ctrl+P) act on the listed orders.
    windowFocus::setStart(this, mixList->tdgList);
    try {
        mixNav->Search();
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("Init()"), e);
    }
}

frmOrder::~frmOrder() {
    storeNavWidth(gAppStyle().OrderNavWidth);
}

void frmOrder::closeEvent(QCloseEvent* e) {
    storeNavWidth(gAppStyle().OrderNavWidth);
    if (m_events) m_events->forget(this);
    e->accept();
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
        } else if (key == QLatin1String("miFileExit")) {
            browseWindow::closeChild(this);
        } else {
            runFrameTool(key);
        }
    } catch (const std::exception& e) {
        modCommon::logError(ctx("abMain_ToolClick()"), e);
    }
}

void frmOrder::printList() {
    if (!hasRecordToPrint()) return;
    if (auto doc = rptOrderList::Init(modOrder::getOrderClassName(m_orderClass), mixNav->QuerySql()))
        report::showPreview(doc, this);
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

void frmOrder::setAppEvents(AppEvents* events) {
    if (m_events) disconnect(m_events, nullptr, this, nullptr);
    m_events = events;
    if (!m_events) return;
    // Orders, their lines and the contacts they name: the list follows the orders written, keeping
    // its place, and the view pane its order. While an order window opened from here is open, what
    // is written (there, in its pickers) waits until it closes (openOrderWindow).
    connect(m_events, &AppEvents::tablesChanged, this, [this](const TableChanges& changes) {
        if (m_writing) {
            m_whileWriting.merge(changes);
            return;
        }
        try {
            mixList->followTables(changes);
        } catch (const std::exception& e) {
            modCommon::logError(ctx("tablesChanged()"), e);
        }
    });
}

void frmOrder::openOrderWindow(ActionMode mode, const QString& orderNo, const char* context) {
    try {
        std::optional<QString> saved;
        {
            const QScopedValueRollback<bool> writing(m_writing, true);
            m_whileWriting = TableChanges();
            saved = frmOrderItem::showOrder(this, m_orderClass, mode, orderNo, m_events);
        }
        const TableChanges written = std::exchange(m_whileWriting, TableChanges());
        if (saved) {
            // The list follows the save as any write, its rows in place, and stands on the saved order.
            mixList->followOwnSave(*saved, written);
        } else {
            // Closed without a save: what its pickers wrote (a contact renamed, a stamp deleted) is
            // followed as any write made elsewhere.
            mixList->followTables(written);
        }
    } catch (const std::exception& e) {
        modCommon::reportError(ctx(context), e);
    }
}

// --- Delete ----------------------------------------------------------------------------------

void frmOrder::ItemDelete() {
    try {
        const QString orderNo = mixItem->orderNo();
        if (orderNo.isEmpty()) return;
        const QVariant status =
            modCommonDB::gConn().scalar(QStringLiteral("SELECT status FROM tOrder WHERE order_no=?"), {orderNo});
        const QString s = status.isValid() ? status.toString() : QString();
        // Only a saved order or a placeholder can go; for any other (gone, cancelled, a status the
        // program does not know) the delete itself gives the refusal, before it writes anything,
        // and no question is asked first.
        const bool deletable =
            s == QLatin1String(modOrder::kStatusSaved) || s == QLatin1String(modOrder::kStatusPlaceholder);
        if (deletable &&
            Msg::question(gLang().Q_ITEM_DELETE_CONFIRM, Msg::Buttons::OkCancelDefaultCancel) != Msg::Answer::Ok)
            return;
        deleteOrder(orderNo);
    } catch (const std::exception& e) {
        modCommon::logError(ctx("ItemDelete()"), e);
    }
}

bool frmOrder::deleteOrder(const QString& orderNo) {
    try {
        QList<qint64> touched;
        const holdings::Result result = orderHoldings::deleteOrder(modCommonDB::gConn(), orderNo, &touched);
        if (!result.ok) {
            Msg::warning(result.message);
            return false;
        }
        // The list follows the delete as every window does, from the engine's notice, and then
        // stands on its first row.
        mixList->standOnFirstRow();
        return true;
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("deleteOrder()"), e);
        return false;
    }
}
