/*
 * Shows the library's message boxes: show() hands each box to the handler installed through
 * setHandler, or, when none is set, shows a modal QMessageBox with an OK button, and only in a
 * widget application. The three clsSystem messages differ only in icon, and all of them take the
 * application's display name as their title.
 */
#include "tools/clssystem.h"

#include <QApplication>
#include <QMessageBox>

namespace {
TelvonBoxHandler g_handler = nullptr;
}

namespace TelvonBox {

void setHandler(TelvonBoxHandler handler) {
    g_handler = handler;
}

void show(TelvonBoxIcon icon, const QString& title, const QString& text) {
    if (g_handler) {
        g_handler(icon, title, text);
        return;
    }
    // A process without widgets has nowhere to show a box.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Any icon value other than Critical or Information, an out-of-range one included, shows as
    // Warning.
    const QMessageBox::Icon boxIcon = icon == TelvonBoxCritical      ? QMessageBox::Critical
                                      : icon == TelvonBoxInformation ? QMessageBox::Information
                                                                     : QMessageBox::Warning;
    QMessageBox box(boxIcon, title, text, QMessageBox::Ok);
    box.exec();
}

QString defaultTitle() {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("TelvonTools") : name;
}

} // namespace TelvonBox

void clsSystem::MsgAppErr(QString strMsg) {
    TelvonBox::show(TelvonBoxWarning, TelvonBox::defaultTitle(), strMsg);
}

void clsSystem::MsgSysErr(QString strMsg) {
    TelvonBox::show(TelvonBoxCritical, TelvonBox::defaultTitle(), strMsg);
}

void clsSystem::MsgInfo(QString strMsg) {
    TelvonBox::show(TelvonBoxInformation, TelvonBox::defaultTitle(), strMsg);
}
