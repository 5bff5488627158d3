/*
 * Edits one order in a modal dialog: a header band and a line band share the window's
 * OrderItemData, a stamp type-ahead list floats under the stamp box, and a tool bar offers save,
 * save-and-new, cancel, line delete, close and help. showOrder builds the dialog on the stack,
 * hands it the run's notices, lets Init set the mode, and after exec returns the number last
 * saved, if any. While the dialog is open, writes to tStamp and tContact are followed: lines whose
 * stamp is gone are dropped after a warning on a later turn of the event loop, and the contact is
 * renamed or cleared. A save first takes pending cell and header edits, then gives a new order its
 * number, then writes it. Closing asks about unsaved input and, outside Modify, gives back the
 * placeholder of an order never saved; m_closing marks a close already decided, so no later path
 * asks again.
 */
#include "orders/frmorderitem.h"

#include "app/core/appevents.h"
#include "app/core/clsappinfo.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/actionbar.h"
#include "app/ui/closequestion.h"
#include "app/ui/helppages.h"
#include "app/ui/listgrid.h"
#include "app/ui/tooltable.h"
#include "app/ui/widgethelpers.h"
#include "orders/orderheaderband.h"
#include "orders/orderlineband.h"
#include "orders/stamptypeahead.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The keys are what abMain_ToolClick dispatches on, and miItemSave, miItemSaveNew, miItemCancel
// and miWareDelete are also enabled or disabled by key in Init and on linesChanged, so they must
// stay in step.
const ToolEntry kBarTools[] = {
    {"miItemSave", "保存", "保存凭证并关闭"},
    {"miItemSaveNew", "保存并新建", "保存并新建凭证"},
    {"miItemCancel", "取消", "取消凭证的录入"},
    {"-", nullptr, nullptr},
    {"miWareDelete", "删除明细", "删除明细中的当前邮品"},
    {"miFileExit", "关闭", ""},
    {"-", nullptr, nullptr},
    {"miHelp", "帮助", ""},
};

// The question confirmClose asks when there is unsaved input.
const QString kCloseQuestion = QStringLiteral("您还未保存此单据,确认保存吗？");

} // namespace

// Builds every widget up front; the mode, title, data and tool states come only from Init, which
// must run before exec.
frmOrderItem::frmOrderItem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOrderItem"));
    setWindowTitle(QStringLiteral("单据维护"));
    // Removes the title bar's context-help button; help is on the tool bar instead.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    buildLayout();
    resize(900, 560);
}

frmOrderItem::~frmOrderItem() = default;

// Drops the old connection first, so a second call does not follow each write twice; both bands
// get the same notices, and a null source leaves the window following nothing.
void frmOrderItem::setAppEvents(AppEvents* events) {
    if (m_events) disconnect(m_events, nullptr, this, nullptr);
    m_events = events;
    m_header->setAppEvents(events);
    m_lines->setAppEvents(events);
    if (m_events)
        connect(m_events, &AppEvents::tablesChanged, this, [this](const TableChanges& c) { followWrites(c); });
}

void frmOrderItem::followWrites(const TableChanges& changes) {
    try {
        db::Connection& conn = modCommonDB::gConn();
        // With the connection closed nothing can be looked up, so the notice is ignored.
        if (!conn.isOpen()) return;
        // A stamp deleted meanwhile (in this window's own picker, say) leaves the lines that name it;
        // the user is told which before they go, once the write's notice has reached every window.
        if (changes.touches(QStringLiteral("tStamp"))) {
            // all means any stamp row may have changed, so every line is checked; otherwise only
            // lines whose stamp id is among the touched rows.
            const bool all = changes.allRowsOf(QStringLiteral("tStamp"));
            const QList<qint64> touched = changes.rowsOf(QStringLiteral("tStamp"));
            bool gone = false;
            for (const OrderLine& line : m_order.lines()) {
                const qint64 stamp = qint64(line.stampId);
                if (!all && !touched.contains(stamp)) continue;
                // The stamp still exists, so its lines stay.
                if (conn.scalar(QStringLiteral("SELECT 1 FROM tStamp WHERE stamp_id=?"), {stamp}).isValid()) continue;
                gone = true;
            }
            // At most one drop is queued at a time: the flag stays set until dropLinesOfGoneStamps
            // runs. For example, two deletes notified in the same turn queue one call, which
            // checks all lines again.
            if (gone && !m_goneStampsPending) {
                m_goneStampsPending = true;
                QTimer::singleShot(0, this, [this] { dropLinesOfGoneStamps(); });
            }
            // The line band follows every stamp write, whether or not a line of this order was
            // hit.
            if (m_lines) m_lines->followStampWrites(conn, all, touched);
        }
        // The order's contact renamed: the name box says so. Deleted (in this window's own picker,
        // say): the order has no contact any more, and the user hears it now rather than from a
        // save the file would refuse.
        const qint64 contact = qint64(m_order.contactId());
        // Looked up only when the order has a contact and that row, or every row of tContact, is
        // among the changes.
        if (contact != qint64(kNoRecord) && changes.touches(QStringLiteral("tContact")) &&
            (changes.allRowsOf(QStringLiteral("tContact")) ||
             changes.rowsOf(QStringLiteral("tContact")).contains(contact))) {
            const QVariant name =
                conn.scalar(QStringLiteral("SELECT contact_name FROM tContact WHERE contact_id=?"), {contact});
            // No row any more: the contact was deleted.
            if (!name.isValid()) {
                // The old name is kept before clearContact empties it, for the message.
                const QString gone = m_order.contactName();
                m_order.clearContact();
                if (txtContactId) modCommon::setTagText(txtContactId, QString());
                if (txtContactName) txtContactName->clear();
                // Told once the write's notice has reached every window, not in the middle of it.
                QTimer::singleShot(0, this, [gone] {
                    modCommon::msgWarning(QStringLiteral("联系人“%1”已被删除，请重新输入或选择联系人!").arg(gone));
                });
            } else if (name.toString() != m_order.contactName()) {
                m_order.setContact(m_order.contactId(), name.toString());
                if (txtContactName) txtContactName->setText(name.toString());
            }
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmOrderItem.followWrites()"), e);
    }
}

// Runs from the queued call; the pending flag is cleared first, so a notice arriving from here on
// queues a fresh check.
void frmOrderItem::dropLinesOfGoneStamps() {
    m_goneStampsPending = false;
    try {
        db::Connection& conn = modCommonDB::gConn();
        if (!conn.isOpen()) return;
        QList<RecordId> gone;
        QStringList names;
        // Every line is checked, not only the touched ones, and a stamp carried by several lines
        // is named once.
        for (const OrderLine& line : m_order.lines()) {
            if (gone.contains(line.stampId)) continue;
            if (conn.scalar(QStringLiteral("SELECT 1 FROM tStamp WHERE stamp_id=?"), {qint64(line.stampId)}).isValid())
                continue;
            gone.append(line.stampId);
            // The trim keeps the name tidy when the code or the name is empty.
            names.append(QStringLiteral("%1 %2").arg(line.stampCode, line.stampName).trimmed());
        }
        // Nothing is shown if the stamps are back or their lines were already removed.
        if (gone.isEmpty()) return;
        modCommon::msgWarning(
            QStringLiteral("邮品“%1”已被删除，单据中该邮品的明细将被移除!").arg(names.join(QStringLiteral("”、“"))));
        // Lines are removed from the last row back, so each index is still valid when reached. For
        // example, with rows 1 and 2 both gone, a forward pass would remove row 1 and then skip
        // the line shifted into it.
        for (int row = int(m_order.lines().size()) - 1; row >= 0; --row)
            if (gone.contains(m_order.lines()[row].stampId)) m_order.removeLine(row);
        m_lines->showLines();
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmOrderItem.dropLinesOfGoneStamps()"), e);
    }
}

void frmOrderItem::buildLayout() {
    auto* ceMain = new QWidget(this);
    ceMain->setObjectName(QStringLiteral("ceMain"));
    auto* main = new QVBoxLayout(ceMain);
    main->setContentsMargins(6, 6, 6, 6);

    // The parts are made in the order they stand, top to bottom: the focus moves through the
    // window in the order its widgets were made.
    m_header = std::make_unique<OrderHeaderBand>(&m_order, this);
    // Both bands edit the same m_order, which must outlive them.
    m_lines = std::make_unique<OrderLineBand>(&m_order, this);
    main->addWidget(m_header->buildTitle(ceMain));
    main->addWidget(m_lines->buildInput(ceMain));
    // Only the grid takes the room the window gains; the other parts keep their height.
    main->addWidget(m_lines->buildGrid(ceMain), 1);
    main->addWidget(m_header->buildTotals(ceMain));
    chkHoldData = new QCheckBox(QStringLiteral("新建时沿用当前数据"), ceMain);
    chkHoldData->setObjectName(QStringLiteral("chkHoldData"));
    main->addWidget(chkHoldData);

    // The type-ahead list floats over the window under the stamp box.
    m_typeAhead = std::make_unique<StampTypeAhead>(this, m_lines->txtWareName);
    m_lines->setTypeAhead(m_typeAhead.get());

    m_abMain = new ActionBar(this);
    m_abMain->addToolBar(QStringLiteral("barMain"));
    addToolTable(m_abMain, QStringLiteral("barMain"), kBarTools);
    m_abMain->installInto(this, ceMain);
    connect(m_abMain, &ActionBar::toolClick, this, &frmOrderItem::abMain_ToolClick);
    // Del and the Menu key on a line of the grid reach 删除明细; typing in a cell does not.
    m_abMain->attachList(m_lines->tdgList);

    connect(m_header.get(), &OrderHeaderBand::contactResolved, this, [this] { m_lines->txtWareName->setFocus(); });
    // 删除明细 is enabled only while the window is editable and the order has lines; the totals are
    // shown again after every change to the lines.
    connect(m_lines.get(), &OrderLineBand::linesChanged, this, [this] {
        m_abMain->setToolEnabled(QStringLiteral("miWareDelete"), !m_readOnly && !m_order.lines().isEmpty());
        m_header->showTotals();
    });
    // Called last, after both bands and the type-ahead have made their widgets.
    nameBoxes();
}

// Gives the bands' widgets the window's own names, so the rest of the window reaches them
// directly; the pointers are valid only after buildLayout.
void frmOrderItem::nameBoxes() {
    txtOrderDate = m_header->txtOrderDate;
    txtOrderNo = m_header->txtOrderNo;
    txtContactId = m_header->txtContactId;
    txtContactName = m_header->txtContactName;
    txtPriceTotal = m_header->txtPriceTotal;
    txtPriceAct = m_header->txtPriceAct;
    txtRemark = m_header->txtRemark;
    cmdContact = m_header->cmdContact;
    txtWareName = m_lines->txtWareName;
    txtItemRemark = m_lines->txtItemRemark;
    txtWareCode = m_lines->txtWareCode;
    txtUnit = m_lines->txtUnit;
    txtPriceNew = m_lines->txtPriceNew;
    txtCountNew = m_lines->txtCountNew;
    txtPriceCancel = m_lines->txtPriceCancel;
    txtCountCancel = m_lines->txtCountCancel;
    cmdStamp = m_lines->cmdStamp;
    cmdWareAdd = m_lines->cmdWareAdd;
    ceInput = m_lines->ceInput;
    tdgList = m_lines->tdgList;
    tdgStamp = m_typeAhead->view();
}

// --- Opening --------------------------------------------------------------------------------------

std::optional<QString> frmOrderItem::showOrder(QWidget* parent, qint32 orderClass, ActionMode mode,
                                               const QString& orderNo, AppEvents* events) {
    // The dialog lives only for this call; any exception from building or Init is reported, and no
    // number is returned.
    try {
        frmOrderItem w(parent);
        w.setAppEvents(events);
        // A refused Init returns before exec, so the window is never shown.
        if (!w.Init(orderClass, mode, orderNo)) return std::nullopt;
        w.exec();
        // After save-and-new this is the last order actually saved, even if the new order after it
        // was dropped.
        return w.lastSaved();
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOrderItem.Init()"), e);
        return std::nullopt;
    }
}

bool frmOrderItem::Init(qint32 orderClass, ActionMode mode, const QString& orderNo) {
    const QString className = modOrder::getOrderClassName(orderClass);
    if (className.isEmpty()) {
        modCommon::msgWarning(QStringLiteral("未知的单据类别(%1)!").arg(orderClass));
        return false;
    }
    // Each Init starts from an empty order of the class.
    m_order = OrderItemData(orderClass);
    db::Connection& conn = modCommonDB::gConn();
    switch (mode) {
    case ActionMode::New:
    case ActionMode::NewCopy: {
        setWindowTitle(className + QStringLiteral(" - 新单据"));
        chkHoldData->setChecked(mode == ActionMode::NewCopy);
        chkHoldData->setEnabled(true);
        setReadOnly(false);
        // The stamp list is loaded only in the editable modes; View never reads it.
        m_typeAhead->load();
        const OrderCheck started =
            mode == ActionMode::NewCopy
                ? m_order.startCopy(conn, orderNo)
                : m_order.startNew(conn, modCommon::formatDate(QDate::currentDate(), QStringLiteral("-")));
        // From here on a copy is treated as a new order.
        m_mode = ActionMode::New;
        // Without its source a copy has nothing to start from: the window does not open.
        if (!started.ok && mode == ActionMode::NewCopy && !started.dbFailure &&
            started.message == QStringLiteral("找不到单据!")) {
            modCommon::msgWarning(started.message);
            return false;
        }
        // A number the data file could not give (another program holding it) is not waited for
        // behind an open window: the error window says to try again, and the window stays shut.
        if (!started.ok && started.dbFailure) {
            modCommon::showSysError(started.message);
            return false;
        }
        // Without a number of that date the window still opens, so the user can pick another.
        if (!started.ok) modCommon::msgWarning(started.message);
        break;
    }
    case ActionMode::Modify:
    case ActionMode::View:
        if (!m_order.load(conn, orderNo)) {
            modCommon::msgWarning(QStringLiteral("找不到单据!"));
            return false;
        }
        m_mode = mode;
        chkHoldData->setEnabled(false);
        if (mode == ActionMode::Modify) {
            setWindowTitle(className + QStringLiteral(" - 修改单据"));
            // Save-and-new has no meaning for an existing order; ItemSaveNew also returns at once
            // in Modify.
            m_abMain->setToolEnabled(QStringLiteral("miItemSaveNew"), false);
            setReadOnly(false);
            m_typeAhead->load();
        } else {
            setWindowTitle(className + QStringLiteral(" - 单据浏览"));
            // View disables every tool that writes.
            for (const char* key : {"miItemSave", "miItemSaveNew", "miWareDelete", "miItemCancel"})
                m_abMain->setToolEnabled(QString::fromLatin1(key), false);
            setReadOnly(true);
        }
        break;
    default:
        return false;
    }
    // Each successful path ends here, with the order shown and the input band empty.
    m_header->showHeader();
    m_lines->showLines();
    m_lines->clearBand();
    return true;
}

void frmOrderItem::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // The header's second flag also holds in Modify, where the header stays partly locked while
    // the lines are editable.
    m_header->setReadOnly(readOnly, readOnly || m_mode == ActionMode::Modify);
    m_lines->setReadOnly(readOnly);
    // Carrying data over into a new order is never offered in Modify.
    chkHoldData->setEnabled(!readOnly && m_mode != ActionMode::Modify);
}

// --- The bands' commands --------------------------------------------------------------------------

bool frmOrderItem::WareAdd() {
    return m_lines->WareAdd();
}

void frmOrderItem::WareDelete() {
    m_lines->WareDelete();
}

void frmOrderItem::filterStampList() {
    m_lines->filterStampList();
}

bool frmOrderItem::isStampListVisible() const {
    return m_typeAhead->isVisible();
}

int frmOrderItem::stampListRows() const {
    return m_typeAhead->rowCount();
}

const StampChoices& frmOrderItem::stampChoices() const {
    return m_typeAhead->choices();
}

// The && stops at a refused cell value before the header is taken.
bool frmOrderItem::takePendingEdits() {
    return m_lines->commitOpenEditor() && m_header->takeTyped();
}

void frmOrderItem::focusField(OrderField field) {
    // The header is tried first; the line band gets the field only when the header does not own
    // it.
    if (!m_header->focusField(field)) m_lines->focusField(field);
}

// --- Tools and saving -----------------------------------------------------------------------------

void frmOrderItem::abMain_ToolClick(const QString& key) {
    try {
        if (key == QLatin1String("miItemSave")) {
            ItemSave();
        } else if (key == QLatin1String("miItemSaveNew")) {
            ItemSaveNew();
        } else if (key == QLatin1String("miItemCancel")) {
            // A cancelled new order gives back its placeholder; closeWindow then closes with no
            // question.
            if (m_mode != ActionMode::Modify && m_mode != ActionMode::View)
                m_order.dropPlaceholder(modCommonDB::gConn());
            closeWindow();
        } else if (key == QLatin1String("miWareDelete")) {
            WareDelete();
        } else if (key == QLatin1String("miFileExit")) {
            // Goes through close(), so closeEvent asks about unsaved input.
            close();
        } else if (key == QLatin1String("miHelp")) {
            helpPages::open(this, helpTopic());
        }
    } catch (const std::exception& e) {
        modCommon::logError(QStringLiteral("frmOrderItem.abMain_ToolClick()"), e);
    }
}

bool frmOrderItem::ItemSave() {
    if (m_readOnly) return false;
    if (m_lines->hasUnfinishedLine()) {
        // Yes adds the typed line and stops the save if the add is refused; No discards it; any
        // other answer stops the save.
        switch (Msg::question(QStringLiteral("输入区中还有未加入单据的明细，是否加入？"), Msg::Buttons::YesNoCancel)) {
        case Msg::Answer::Yes:
            if (!WareAdd()) return false;
            break;
        case Msg::Answer::No:
            m_lines->clearBand();
            break;
        default:
            return false;
        }
    }
    if (!takePendingEdits() || !m_header->takeHeader(false)) return false;
    // A new order whose number could not be made when it started gets it now.
    if (const OrderCheck numbered = m_order.takeNumber(modCommonDB::gConn()); !numbered.ok) {
        if (numbered.dbFailure)
            modCommon::showSysError(numbered.message);
        else
            modCommon::msgWarning(numbered.message);
        focusField(numbered.field);
        return false;
    }
    // The number is shown before writing, so it stays visible even if the write is then refused.
    txtOrderNo->setText(m_order.orderNo());
    const OrderCheck saved = m_order.save(modCommonDB::gConn(), gAppInfo().UserId);
    // Either answer ends this save; the user saves again after seeing or keeping the boxes.
    if (saved.changedElsewhere) {
        // No keeps every box as typed; Yes shows the order as the other copy left it.
        if (Msg::question(saved.message, Msg::Buttons::YesNoDefaultNo) == Msg::Answer::Yes) reloadStored();
        return false;
    }
    if (!saved.ok) {
        if (saved.dbFailure)
            modCommon::showSysError(saved.message);
        else
            modCommon::msgWarning(saved.message);
        focusField(saved.field);
        return false;
    }
    // Recorded for showOrder before the message, so it stands whatever follows.
    m_lastSaved = m_order.orderNo();
    m_header->showHeader();
    m_lines->showLines();
    modCommon::msgInfo(modOrder::getOrderClassName(m_order.orderClass()) + QStringLiteral("单据[") + m_order.orderNo() +
                       QStringLiteral("]保存成功!"));
    // In SaveNew the window stays open for the next order.
    if (m_mode != ActionMode::SaveNew) closeWindow();
    return true;
}

// Loads into a separate object, so a failed load leaves what was typed in m_order.
void frmOrderItem::reloadStored() {
    OrderItemData stored(m_order.orderClass());
    try {
        if (!stored.load(modCommonDB::gConn(), m_order.orderNo())) {
            modCommon::msgWarning(QStringLiteral("找不到单据!"));
            return;
        }
    } catch (const std::exception& e) {
        modCommon::reportError(QStringLiteral("frmOrderItem.ItemSave()"), e);
        return;
    }
    m_order = stored;
    m_header->showHeader();
    m_lines->showLines();
}

// The next order is built apart from m_order, which is replaced only once it is known the source
// was found; a failed number still replaces it, and false is returned.
bool frmOrderItem::startNew(bool hold) {
    db::Connection& conn = modCommonDB::gConn();
    const QString source = m_order.orderNo();
    OrderItemData next(m_order.orderClass());
    // The remark typed goes on with the copy.
    if (hold) next.setRemark(m_order.remark());
    const OrderCheck started =
        hold ? next.startCopy(conn, source)
             : next.startNew(conn, modCommon::formatDate(QDate::currentDate(), QStringLiteral("-")));
    // Source gone: the saved order stays in the window.
    if (!started.ok && started.message == QStringLiteral("找不到单据!")) return false;
    m_order = next;
    if (!started.ok) {
        if (started.dbFailure)
            modCommon::showSysError(started.message);
        else
            modCommon::msgWarning(started.message);
    }
    m_header->showHeader();
    m_lines->showLines();
    m_lines->clearBand();
    return started.ok;
}

void frmOrderItem::ItemSaveNew() {
    if (m_readOnly || m_mode == ActionMode::Modify) return;
    const ActionMode was = m_mode;
    // Tells ItemSave not to close the window; the old mode is restored whatever the result.
    m_mode = ActionMode::SaveNew;
    const bool saved = ItemSave();
    // A refused save leaves the window as it was: 保存 then saves and closes again.
    m_mode = was;
    if (saved) {
        // Events queued during the save are handled before m_order is replaced.
        QCoreApplication::processEvents();
        startNew(chkHoldData->isChecked());
        // The window continues as a new order even if startNew could not number it.
        m_mode = ActionMode::New;
        txtOrderDate->setFocus();
    }
}

void frmOrderItem::closeWindow() {
    // Set before closing, so the closeEvent that follows accepts without asking.
    m_closing = true;
    // The list floats over the window, so it is hidden explicitly.
    m_typeAhead->hide();
    // Calls the base directly, bypassing this class's reject and its question.
    QDialog::reject();
}

bool frmOrderItem::confirmClose() {
    if (m_closing || m_mode == ActionMode::View) return true;
    try {
        // A value still in a cell editor counts as typed; a refused one has said so already.
        m_lines->commitOpenEditor();
        m_header->takeHeader(true);
        // With nothing unsaved there is no question.
        if (!m_order.isChanged() && !m_lines->hasUnfinishedLine() && !m_header->dateTyped()) {
            // Nothing unsaved: no question; an order never saved gives its number back.
            if (m_mode != ActionMode::Modify) m_order.dropPlaceholder(modCommonDB::gConn());
            m_closing = true;
            return true;
        }
        // The save callback always answers false, so a successful save closes through closeWindow
        // and not through closeNow; the !m_closing test keeps it from closing twice after ItemSave
        // has already closed.
        const bool closeNow = askSaveBeforeClose(
            kCloseQuestion,
            [this] {
                // A successful save closes the window; a failed one keeps it open with everything
                // entered.
                if (ItemSave() && !m_closing) closeWindow();
                return false;
            },
            [this] {
                // Discarding gives back the placeholder of an order never saved, but never touches
                // an existing order.
                if (m_mode != ActionMode::Modify) m_order.dropPlaceholder(modCommonDB::gConn());
            });
        if (closeNow) m_closing = true;
        return closeNow;
    } catch (const std::exception& e) {
        // Any error keeps the window open.
        modCommon::reportError(QStringLiteral("frmOrderItem.Form_QueryUnload()"), e);
        return false;
    }
}

void frmOrderItem::reject() {
    // Escape closes the open type-ahead list first.
    if (m_typeAhead->isVisible()) {
        m_typeAhead->hide();
        return;
    }
    if (confirmClose()) QDialog::reject();
}

void frmOrderItem::closeEvent(QCloseEvent* e) {
    // A close already decided is accepted without asking again.
    if (m_closing || confirmClose())
        e->accept();
    else
        e->ignore();
}
