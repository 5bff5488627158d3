#include "orders/frmorderitem.h"

frmOrderItem::frmOrderItem(QWidget* parent) : QDialog(parent) {}

frmOrderItem::~frmOrderItem() = default;

bool frmOrderItem::Init(qint32, ActionMode, const QString&) {
    return false;
}

std::optional<QString> frmOrderItem::showOrder(QWidget* parent, qint32 orderClass, ActionMode mode,
                                               const QString& orderNo) {
    frmOrderItem w(parent);
    if (!w.Init(orderClass, mode, orderNo)) return std::nullopt;
    w.exec();
    return w.lastSaved();
}
