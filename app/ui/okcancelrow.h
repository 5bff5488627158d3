// The row of 确定 and 取消 at the foot of a dialog, the two buttons at its right end. 确定 is the
// default button, so Enter anywhere in the dialog presses it; Esc stays the dialog's own reject.
// The dialog connects the two clicks itself.
#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QWidget;

struct OkCancelRow {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    // The row, to be put into the dialog's layout.
    QHBoxLayout* layout = nullptr;
};

// The buttons "cmdOk" and "cmdCancel" on parent with these texts: "确定" and "取消", or the
// catalogue's CMD_OK and CMD_CANCEL ("确定(&O)", "取消(&C)") where Alt and a letter press them.
OkCancelRow okCancelRow(QWidget* parent, const QString& okText = QStringLiteral("确定"),
                        const QString& cancelText = QStringLiteral("取消"));
