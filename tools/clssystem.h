// The library's message boxes: the three boxes of clsSystem and the one every other part of the
// library shows, all passed to the program's box handler when one is installed.
#pragma once

#include "tools/telvontools.h"

namespace TelvonBox {
void setHandler(TelvonBoxHandler handler);
// Shows a box with an OK button: through the handler when set, else as a QMessageBox.
void show(TelvonBoxIcon icon, const QString& title, const QString& text);
// The title the boxes bear when their caller names none: the application's own name.
QString defaultTitle();
} // namespace TelvonBox

class clsSystem : public _clsSystem {
public:
    void MsgAppErr(QString strMsg) override;
    void MsgSysErr(QString strMsg) override;
    void MsgInfo(QString strMsg) override;
};
