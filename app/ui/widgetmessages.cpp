#include "app/ui/widgetmessages.h"

#include "app/ui/frmsyserror.h"
#include "app/ui/themeicons.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

Msg::Answer WidgetMessages::box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) {
    QMessageBox mb(QApplication::activeWindow());
    mb.setWindowTitle(title);
    mb.setText(text);
    switch (icon) {
    case Msg::Icon::Information:
        mb.setIcon(QMessageBox::Information);
        mb.setIconPixmap(themeIcons::icon("dialog-information").pixmap(48, 48));
        break;
    case Msg::Icon::Warning:
        mb.setIcon(QMessageBox::Warning);
        mb.setIconPixmap(themeIcons::icon("dialog-warning").pixmap(48, 48));
        break;
    case Msg::Icon::Critical:
        mb.setIcon(QMessageBox::Critical);
        mb.setIconPixmap(themeIcons::icon("dialog-error").pixmap(48, 48));
        break;
    case Msg::Icon::Question:
        mb.setIcon(QMessageBox::Question);
        mb.setIconPixmap(themeIcons::icon("dialog-question").pixmap(48, 48));
        break;
    case Msg::Icon::None:
        break;
    }

    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    switch (buttons) {
    case Msg::Buttons::Ok:
        ok = mb.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case Msg::Buttons::OkCancel:
    case Msg::Buttons::OkCancelDefaultCancel:
        ok = mb.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = mb.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    case Msg::Buttons::YesNo:
    case Msg::Buttons::YesNoDefaultNo:
        yes = mb.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = mb.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        break;
    case Msg::Buttons::YesNoCancel:
        yes = mb.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = mb.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        // Beside 是(&Y) and 否(&N) it takes a key as well.
        cancel = mb.addButton(QStringLiteral("取消(&C)"), QMessageBox::RejectRole);
        break;
    }
    mb.setDefaultButton(buttons == Msg::Buttons::OkCancelDefaultCancel ? cancel
                        : ok                                           ? ok
                        : buttons == Msg::Buttons::YesNoDefaultNo      ? no
                                                                       : yes);
    // Escape and the close button give the safe answer: Cancel where there is one, else No.
    QPushButton* escape = cancel ? cancel : no ? no : ok;
    mb.setEscapeButton(escape);

    // At least as wide as its title: the window manager cuts a title wider than the box
    // ("Quo…录版"), and a short message makes a narrow box. The box takes its width from its
    // layout, so the room is an empty item there, beside the icon and the buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(mb.layout())) {
        const int room = mb.fontMetrics().horizontalAdvance(title) * 5 / 4 + 120;
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    if (!clicked) clicked = escape;
    if (clicked == ok) return Msg::Answer::Ok;
    if (clicked == yes) return Msg::Answer::Yes;
    if (clicked == no) return Msg::Answer::No;
    return Msg::Answer::Cancel;
}

void WidgetMessages::sysError(const QString& title, const QString& errorText) {
    frmSysError window(QApplication::activeWindow());
    window.setWindowTitle(title);
    window.setErrorInfo(errorText);
    window.SetDetails();
    window.exec();
}

void installWidgetMessages() {
    static WidgetMessages service;
    Msg::setDefaultService(&service);
}
