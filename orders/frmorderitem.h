// The order window "单据维护": one purchase or sale order entered new, entered as a copy of another,
// changed, or viewed, modal over its caller. The header (date, reserved number, contact, totals,
// remark) and the lines live in an OrderItemData; the window only shows and edits them.
#pragma once

#include "app/browse/browsehost.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class ActionBar;
class OrderItemData;

class frmOrderItem : public QDialog {
    Q_OBJECT
public:
    explicit frmOrderItem(QWidget* parent = nullptr);
    ~frmOrderItem() override;

    // An order window over parent, shown modal: orderClass 1010 or 2010; mode New (0, orderNo
    // empty), NewCopy (8, a copy of orderNo), Modify (1) or View (4) of orderNo. Answers the number
    // of the last order saved in it, or nothing when none was saved (a list can then stand on it).
    static std::optional<QString> showOrder(QWidget* parent, qint32 orderClass, ActionMode mode,
                                            const QString& orderNo = {});

    // Prepares the window for the class and mode; false when it cannot open (a message was shown).
    bool Init(qint32 orderClass, ActionMode mode, const QString& orderNo);

    // The number of the last order this window saved.
    std::optional<QString> lastSaved() const { return m_lastSaved; }

private:
    std::optional<QString> m_lastSaved;
};
