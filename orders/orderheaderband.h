// The order window's header band: the order's date, reserved number and contact above the lines,
// its total, actual amount and remark below them. It shows the header of the window's
// OrderItemData and takes what is typed into it; a date left changed renumbers the reserved
// order at once, and a contact typed is looked up, else picked.
#pragma once

#include "orders/orderband.h"

class QLineEdit;
class QPushButton;
struct ContactPick;

class OrderHeaderBand : public OrderBand {
    Q_OBJECT
public:
    OrderHeaderBand(OrderItemData* order, QWidget* window) : OrderBand(order, window) {}

    // The band's two parts, which the window lays out above and below the lines; built in the
    // window's order, so the focus moves through the window from top to bottom.
    QWidget* buildTitle(QWidget* parent);  // "ceTitle": date, number, contact
    QWidget* buildTotals(QWidget* parent); // "ceList": total, actual amount, remark

    // dateLocked: the date is shown only (a changed order keeps its number).
    void setReadOnly(bool readOnly, bool dateLocked);
    void showHeader();
    void showTotals();

    // Takes the date typed: the reserved number follows it; false, with the message shown and the
    // box focused, when the date is incomplete or no number can be had for it.
    bool dateEdited();
    // The contact typed into the id box: the lookup, else the picker searched with the text.
    void resolveContact();
    void pickContact();
    void contactLeft();
    // Takes the boxes into the model before a save or the close question; false when the contact
    // typed since its lookup resolves to none (a warning was shown).
    bool takeHeader(bool quiet);
    // Takes a date typed and not yet left and the actual amount; false, with the message shown,
    // when one of them is refused.
    bool takeTyped();
    // A date is typed that the order does not have yet.
    bool dateTyped() const;
    QWidget* fieldBox(OrderField field) const override;

    QLineEdit *txtOrderDate = nullptr, *txtOrderNo = nullptr, *txtContactId = nullptr, *txtContactName = nullptr;
    QLineEdit *txtPriceTotal = nullptr, *txtPriceAct = nullptr, *txtRemark = nullptr;
    QPushButton* cmdContact = nullptr;

signals:
    // Enter in the id box found a contact; the lines come next.
    void contactResolved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setContact(const ContactPick& found);

    bool m_checkingDate = false;
};
