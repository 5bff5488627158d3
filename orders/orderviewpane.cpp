/*
 * Builds the read-only order view: one tab with a header row (date, number, contact id and name),
 * the lines grid, the two amounts and the remark, laid out on a four-column grid. setItem reads
 * header and lines in one call through orderView::readOrder, fills the boxes or clears them, binds
 * the lines recordset and keeps it in m_lines for lines(). It emits ItemShownChange when the read
 * failed or hasRecord flipped. The read-only switch and the colours set by SetStyle meet in
 * applyReadOnlyLook, which colours all seven boxes alike.
 */
#include "orders/orderviewpane.h"

#include "app/core/clsappstyle.h"
#include "app/core/columnsettings.h"
#include "app/core/errortail.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/datebox.h"
#include "app/ui/gridlooks.h"
#include "app/ui/listgrid.h"
#include "app/ui/paneboxes.h"
#include "app/ui/widgethelpers.h"
#include "orders/core/orderviewdata.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString ctx(const char* procedure) {
    return QStringLiteral("OrderItem.") + QLatin1String(procedure);
}

using paneBoxes::label;
using paneBoxes::textBox;

QString amountText(double v) {
    return modCommon::amountText(v);
}

} // namespace

OrderViewPane::OrderViewPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mixItem"));
    // The read-only back colour is the palette's button colour taken once at construction; a later
    // palette change does not reach it.
    m_backColorReadOnly = modCommon::fromQColor(palette().color(QPalette::Button));
    tabMain = paneBoxes::tabPanel(this);

    auto* page = new QWidget(tabMain);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    txtOrderDate = textBox(page, "txtOrderDate");
    dateBox::keep(txtOrderDate, dateBox::OnLeave::Owner);
    txtOrderNo = textBox(page, "txtOrderNo");
    txtContactId = textBox(page, "txtContactId");
    txtContactId->setToolTip(QStringLiteral("点击'联系人'输入框右侧按钮选择联系人"));
    txtContactName = textBox(page, "txtContactName");
    txtContactName->setToolTip(QStringLiteral("点击右侧按钮选择联系人"));
    lblOrderDate = label(page, orderView::dateCaption(0));

    auto* header = new QHBoxLayout;
    header->addWidget(lblOrderDate);
    header->addWidget(txtOrderDate, 2);
    header->addWidget(label(page, QStringLiteral("凭证号")));
    header->addWidget(txtOrderNo, 3);
    header->addWidget(label(page, QStringLiteral("联系人编号")));
    header->addWidget(txtContactId, 1);
    header->addWidget(label(page, QStringLiteral("联系人")));
    header->addWidget(txtContactName, 2);
    // The header spans all four grid columns; the stretch factors 2, 3, 1 and 2 give the order
    // number the widest box.
    grid->addLayout(header, 0, 0, 1, 4);

    tdgList = new ListGrid(page);
    tdgList->setObjectName(QStringLiteral("tdgList"));
    tdgList->verticalHeader()->hide();
    grid->addWidget(tdgList, 1, 0, 1, 4);
    // Only row 1 stretches, so the lines grid takes all spare height.
    grid->setRowStretch(1, 1);

    txtPriceTotal = textBox(page, "txtPriceTotal");
    txtPriceAct = textBox(page, "txtPriceAct");
    for (QLineEdit* box : {txtPriceTotal, txtPriceAct})
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label(page, QStringLiteral("金额总计:")), 2, 0);
    grid->addWidget(txtPriceTotal, 2, 1);
    grid->addWidget(label(page, QStringLiteral("实际金额:")), 2, 2);
    grid->addWidget(txtPriceAct, 2, 3);
    // Columns 1 and 3 stretch, so the two amount boxes share the width while their labels keep
    // their size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    txtRemark = textBox(page, "txtRemark");
    grid->addWidget(label(page, QStringLiteral("备注:")), 3, 0);
    grid->addWidget(txtRemark, 3, 1, 1, 3);

    tabMain->addTab(page, QStringLiteral("详细"));
    // The pane starts empty and coloured for whatever m_readOnly holds before Init sets it.
    clearHeader();
    applyReadOnlyLook();
}

OrderViewPane::~OrderViewPane() = default;

// --- Set-up ------------------------------------------------------------------------------------

void OrderViewPane::Init(bool isReadOnly) {
    setItemReadOnly(isReadOnly);
    // The same column list is handed to readOrder in setItem, so the grid's columns and the lines
    // recordset's fields agree.
    modTrueDBGrid::setColumns(tdgList, *gxListColsOrderWare);
}

void OrderViewPane::SetStyle() {
    try {
        const clsAppStyle& s = gAppStyle();
        modCommon::setTabStyle(tabMain);
        modCommon::setGridStyle(tdgList, s.TdgMarqueeStyle);
        tdgList->setEditable(false);
        setBackColorNeed(s.NeedBackColor);
        setBackColorOptional(s.OptionalBackColor);
    } catch (const std::exception& e) {
        modCommon::reportError(ctx("setStyle()"), e);
    }
}

void OrderViewPane::setOrderClass(qint32 orderClass) {
    lblOrderDate->setText(orderView::dateCaption(orderClass));
}

// --- Read-only switch and colours ---------------------------------------------------------------

void OrderViewPane::setItemReadOnly(bool isReadOnly) {
    m_readOnly = isReadOnly;
    applyReadOnlyLook();
}

QList<QLineEdit*> OrderViewPane::boxes() const {
    return {txtOrderDate, txtOrderNo, txtContactId, txtContactName, txtPriceTotal, txtPriceAct, txtRemark};
}

void OrderViewPane::applyReadOnlyLook() {
    const QColor colour = modCommon::toQColor(m_readOnly ? m_backColorReadOnly : m_backColorNeed);
    for (QLineEdit* box : boxes())
        modCommon::setReadOnly(box, m_readOnly, colour);
}

int OrderViewPane::CurrTab() const {
    return tabMain->currentIndex();
}

void OrderViewPane::setCurrTab(int tab) {
    tabMain->setCurrentIndex(tab);
}

// --- The order shown ---------------------------------------------------------------------------

QString OrderViewPane::orderNo() const {
    return txtOrderNo->text();
}

RecordId OrderViewPane::contactId() const {
    return toRecordIdOrNone(txtContactId->text());
}

QString OrderViewPane::ContactName() const {
    return txtContactName->text();
}

QString OrderViewPane::OrderDate() const {
    return dateBox::read(txtOrderDate);
}

QString OrderViewPane::REMARK() const {
    return txtRemark->text();
}

void OrderViewPane::setAmounts(double total, double act) {
    m_priceAct = act;
    modCommon::setTagText(txtPriceTotal, amountText(total));
    modCommon::setTagText(txtPriceAct, amountText(act));
}

void OrderViewPane::clearHeader() {
    // Clearing IDCurr makes hasRecord false whatever HasRecord holds; the lines grid is left as it
    // is bound.
    IDCurr.clear();
    m_orderClassCode.clear();
    for (QLineEdit* box : {txtOrderDate, txtOrderNo, txtContactId, txtContactName, txtRemark})
        modCommon::setTagText(box, QString());
    setAmounts(0, 0);
}

bool OrderViewPane::setItem(const QString& orderNo) {
    // Taken before the read so the signal below fires only on a change.
    const bool held = hasRecord();
    bool read = true;
    try {
        // An order deleted since the list was read shows as no order at all, so no tool acts on
        // a number that is gone. The header and the lines are read as one read, before either is
        // shown: one order's header (or one state of it) never stands over another's lines.
        orderView::OrderRead order = orderView::readOrder(modCommonDB::gConn(), *gxListColsOrderWare, orderNo);
        const std::optional<orderView::OrderHeader>& h = order.header;
        std::shared_ptr<db::Recordset> lines = std::move(order.lines);
        // No header: the number given was empty or its order is gone, so the boxes are cleared.
        if (!h) {
            clearHeader();
        } else {
            m_orderClassCode = h->orderClassCode;
            // IDCurr takes the number as the header holds it, which can differ in case from the
            // number asked for.
            IDCurr = h->orderNo;
            modCommon::setTagText(txtOrderNo, h->orderNo);
            modCommon::setTagText(txtContactId, recordIdText(h->contactId));
            modCommon::setTagText(txtContactName, h->contactName);
            modCommon::setTagText(txtOrderDate, h->orderDate);
            setAmounts(h->priceTotal, h->priceAct);
            modCommon::setTagText(txtRemark, h->remark);
            // The date caption follows the order's own class; a class code that is not a number
            // gives toInt 0.
            setOrderClass(h->orderClassCode.toInt());
        }
        // Bound in both branches: with no header the grid shows what readOrder returned for the
        // lines.
        m_lines = std::move(lines);
        tdgList->setRecordset(m_lines);
    } catch (const std::exception& e) {
        read = false;
        // Neither the order shown before nor a part of this one stays for the tools to act on.
        clearHeader();
        tdgList->unbind();
        m_lines.reset();
        modCommon::reportError(ctx("setItem()"), e);
    }
    // Example: the pane shows A and setItem reads B: held and hasRecord are both true, so no
    // signal. If B is gone, IDCurr is cleared, hasRecord turns false and the signal fires. A
    // failed read always signals.
    if (!read || held != hasRecord()) emit ItemShownChange();
    return read;
}
