#include "orders/orderheaderband.h"

#include "app/core/boxtext.h"
#include "app/core/errortail.h"
#include "app/core/messageservice.h"
#include "app/core/modcommon.h"
#include "app/db/modcommondb.h"
#include "app/ui/datebox.h"
#include "app/ui/widgethelpers.h"
#include "contacts/contactpicker.h"
#include "contacts/core/contactpick.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <cmath>

QWidget* OrderHeaderBand::buildTitle(QWidget* parent) {
    auto* ceTitle = new QWidget(parent);
    ceTitle->setObjectName(QStringLiteral("ceTitle"));
    auto* title = new QGridLayout(ceTitle);
    title->setContentsMargins(0, 0, 0, 0);
    txtOrderDate = makeBox(ceTitle, "txtOrderDate");
    dateBox::keep(txtOrderDate, dateBox::OnLeave::Owner);
    txtOrderNo = makeBox(ceTitle, "txtOrderNo");
    txtContactId = makeBox(ceTitle, "txtContactId", QStringLiteral("输入联系人编号或名称的全部或部分内容"));
    txtContactName = makeBox(ceTitle, "txtContactName", QStringLiteral("点击右侧按钮选择联系人"));
    cmdContact = makePickButton(ceTitle, "cmdContact");
    title->addWidget(new QLabel(QStringLiteral("日期"), ceTitle), 0, 0);
    title->addWidget(txtOrderDate, 0, 1);
    title->addWidget(new QLabel(QStringLiteral("单号"), ceTitle), 0, 2);
    title->addWidget(txtOrderNo, 0, 3);
    title->addWidget(new QLabel(QStringLiteral("联系人"), ceTitle), 0, 4);
    title->addWidget(txtContactId, 0, 5);
    title->addLayout(boxWithButton(txtContactName, cmdContact), 0, 6);
    title->setColumnStretch(3, 2);
    title->setColumnStretch(6, 2);

    txtContactId->installEventFilter(this);
    connect(cmdContact, &QPushButton::clicked, this, &OrderHeaderBand::pickContact);
    // A masked box announces no end of editing while its mask is unfilled, so leaving it is
    // watched instead.
    txtOrderDate->installEventFilter(this);
    return ceTitle;
}

QWidget* OrderHeaderBand::buildTotals(QWidget* parent) {
    auto* ceList = new QWidget(parent);
    ceList->setObjectName(QStringLiteral("ceList"));
    auto* totals = new QHBoxLayout(ceList);
    totals->setContentsMargins(0, 0, 0, 0);
    txtPriceTotal = makeBox(ceList, "txtPriceTotal");
    txtPriceAct = makeBox(ceList, "txtPriceAct");
    txtRemark = makeBox(ceList, "txtRemark");
    txtPriceTotal->setAlignment(Qt::AlignRight);
    txtPriceAct->setAlignment(Qt::AlignRight);
    totals->addWidget(new QLabel(QStringLiteral("合计金额"), ceList));
    totals->addWidget(txtPriceTotal);
    totals->addWidget(new QLabel(QStringLiteral("实付金额"), ceList));
    totals->addWidget(txtPriceAct);
    totals->addWidget(new QLabel(QStringLiteral("备注"), ceList));
    totals->addWidget(txtRemark, 1);

    connect(txtPriceAct, &QLineEdit::textEdited, this, [this](const QString& text) {
        // An emptied box is no amount paid, not the amount it showed before.
        double v = 0;
        if (modCommon::foldWidth(text).trimmed().isEmpty())
            m_order->setPriceAct(0);
        else if (modCommon::readTypedNumber(text, &v))
            m_order->setPriceAct(shownAmount(v));
    });
    return ceList;
}

void OrderHeaderBand::setReadOnly(bool readOnly, bool dateLocked) {
    m_readOnly = readOnly;
    const BoxFaces faces = boxFaces();
    for (QLineEdit* box : {txtOrderNo, txtContactName, txtPriceTotal})
        modCommon::setReadOnly(box, true, faces.face);
    modCommon::setReadOnly(txtOrderDate, dateLocked, dateLocked ? faces.face : faces.optional);
    for (QLineEdit* box : {txtContactId, txtRemark})
        modCommon::setReadOnly(box, readOnly, readOnly ? faces.face : faces.optional);
    modCommon::setReadOnly(txtPriceAct, readOnly, readOnly ? faces.face : faces.need);
    cmdContact->setEnabled(!readOnly);
}

void OrderHeaderBand::showHeader() {
    modCommon::setTagText(txtOrderDate, m_order->orderDate());
    modCommon::setTagText(txtOrderNo, m_order->orderNo());
    modCommon::setTagText(txtContactId, m_order->contactId() > 0 ? QString::number(m_order->contactId()) : QString());
    txtContactName->setText(m_order->contactName());
    modCommon::setTagText(txtRemark, m_order->remark());
    showTotals();
}

void OrderHeaderBand::showTotals() {
    txtPriceTotal->setText(modCommon::amountText(m_order->priceTotal()));
    if (!txtPriceAct->hasFocus() || !m_order->isActTyped())
        txtPriceAct->setText(modCommon::amountText(m_order->priceAct()));
}

bool OrderHeaderBand::dateEdited() {
    if (m_readOnly || txtOrderDate->isReadOnly() || m_checkingDate) return true;
    const QScopedValueRollback<bool> checking(m_checkingDate, true);
    QString code;
    try {
        code = modCommon::normalizeDateCode(dateBox::code(txtOrderDate));
    } catch (const std::exception&) {
        code.clear();
    }
    const QString date = code.size() == 8 ? modCommon::codeToDate(code) : QString();
    if (date == m_order->orderDate() && !m_order->orderNo().isEmpty()) {
        txtOrderDate->setText(date);
        return true;
    }
    if (date.isEmpty()) {
        modCommon::msgWarning(QStringLiteral("请输入完整日期!"));
        txtOrderDate->setFocus();
        return false;
    }
    const OrderCheck moved = m_order->changeDate(modCommonDB::gConn(), date);
    if (!moved.ok) {
        if (moved.dbFailure)
            modCommon::showSysError(moved.message);
        else
            modCommon::msgWarning(moved.message);
        txtOrderDate->setText(m_order->orderDate());
        txtOrderDate->setFocus();
        return false;
    }
    modCommon::setTagText(txtOrderDate, m_order->orderDate());
    modCommon::setTagText(txtOrderNo, m_order->orderNo());
    return true;
}

void OrderHeaderBand::setContact(const ContactPick& found) {
    m_order->setContact(found.contactId, found.contactName);
    modCommon::setTagText(txtContactId, QString::number(found.contactId));
    txtContactName->setText(found.contactName);
}

void OrderHeaderBand::resolveContact() {
    const QString text = txtContactId->text();
    if (text.isEmpty() || text == modCommon::tagOf(txtContactId)) return;
    std::optional<ContactPick> found = modContact::setContactIdAndName(modCommonDB::gConn(), text);
    if (!found) found = ::pickContact(m_window, text, m_events);
    if (!found) return;
    setContact(*found);
    emit contactResolved();
}

void OrderHeaderBand::contactLeft() {
    // Left by Tab or a click, the box shows the contact its text finds, as Enter and the save
    // find it; a text that finds none leaves no other contact's name beside it (the save then
    // says so).
    const QString text = txtContactId->text();
    if (m_readOnly || txtContactId->isReadOnly() || text == modCommon::tagOf(txtContactId)) return;
    std::optional<ContactPick> found;
    if (!text.isEmpty()) found = modContact::setContactIdAndName(modCommonDB::gConn(), text);
    if (found)
        setContact(*found);
    else
        txtContactName->clear();
}

void OrderHeaderBand::pickContact() {
    if (m_readOnly) return;
    const std::optional<ContactPick> found = ::pickContact(m_window, QString(), m_events);
    if (found) setContact(*found);
}

bool OrderHeaderBand::dateTyped() const {
    return !txtOrderDate->isReadOnly() && txtOrderDate->text() != m_order->orderDate();
}

bool OrderHeaderBand::takeTyped() {
    // A date typed and not yet left; the box holds the order's date once it is taken.
    if (dateTyped() && !dateEdited()) return false;
    // The actual amount is taken as it is typed; what cannot be read as a number would be lost.
    // The box still showing the order's own amount was left alone: that amount stays as it is,
    // whatever it holds (an older file's ∞ cannot be read back from its text).
    // An emptied box is 0 paid, as typing 0 would be: it was stored as the amount shown before.
    if (!txtPriceAct->isReadOnly() && txtPriceAct->text() != modCommon::amountText(m_order->priceAct())) {
        const QString typed = txtPriceAct->text();
        if (modCommon::foldWidth(typed).trimmed().isEmpty()) {
            m_order->setPriceAct(0);
            return true;
        }
        double act = 0;
        if (!modCommon::readTypedNumber(typed, &act)) {
            modCommon::msgWarning(QStringLiteral("请输入数字!"));
            txtPriceAct->setFocus();
            return false;
        }
        if (modCommon::isMoneyTooLarge(act)) {
            modCommon::msgWarning(modCommon::moneyTooLargeText(QStringLiteral("实付金额")));
            txtPriceAct->setFocus();
            return false;
        }
        // Kept as the box shows it, two decimals, and said when that is not what was typed.
        if (const QString rounded = boxText::roundedText(QStringLiteral("实付金额"), typed, 2); !rounded.isEmpty())
            modCommon::msgInfo(rounded);
        m_order->setPriceAct(shownAmount(act));
        showTotals();
    }
    return true;
}

bool OrderHeaderBand::takeHeader(bool quiet) {
    m_order->setRemark(txtRemark->text());
    const QString text = txtContactId->text();
    if (text != modCommon::tagOf(txtContactId)) {
        // The id box was typed over after its contact was found: find it again, or have none.
        std::optional<ContactPick> found;
        if (!text.isEmpty()) found = modContact::setContactIdAndName(modCommonDB::gConn(), text);
        if (found) {
            setContact(*found);
        } else {
            m_order->clearContact();
            txtContactName->clear();
            if (!quiet && !text.isEmpty()) {
                modCommon::msgWarning(QStringLiteral("找不到联系人“%1”，请重新输入或选择联系人!").arg(text));
                txtContactId->setFocus();
                return false;
            }
        }
    }
    return true;
}

QWidget* OrderHeaderBand::fieldBox(OrderField field) const {
    switch (field) {
    case OrderField::Date:
        return txtOrderDate;
    case OrderField::OrderNo:
        return txtOrderNo;
    case OrderField::Contact:
        return txtContactId;
    default:
        return nullptr;
    }
}

bool OrderHeaderBand::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == txtOrderDate) {
            dateEdited();
            return true;
        }
        if (enter && watched == txtContactId) {
            resolveContact();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && (watched == txtOrderDate || watched == txtContactId)) {
        // Focus going to the warning box or another window is not leaving the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == txtOrderDate)
                dateEdited();
            else
                contactLeft();
        }
    }
    return QObject::eventFilter(watched, event);
}
