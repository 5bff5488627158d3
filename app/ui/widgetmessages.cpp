#include "app/ui/widgetmessages.h"

#include "app/ui/frmsyserror.h"
#include "app/ui/showntext.h"
#include "app/ui/themeicons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

namespace {

// The lines a message box gives one line of its message before the middle of it is left out.
constexpr int kShownLines = 4;
// The screen's height a message's lines may fill before the middle ones are left out, the rest
// being the box's title, icon and buttons.
constexpr double kShownHeight = 0.6;

// The message as the box shows it: a line of it longer than a few lines of the screen can show (a
// name or a typed text quoted whole, which has no limit) keeps its start and its end, where the
// message says what is wrong, and leaves its middle out. The box's label lays out all of its text
// to size itself: a quoted name of 1,000,000 characters held the window for seconds.
// So are the middle lines of a message of more lines than the screen holds (a list of every stamp
// an order's delete would leave below nothing): the box grew past the screen, its buttons off it.
QString shownMessage(const QString& text, const QFont& font, const QSize& screen) {
    const qsizetype most = qsizetype(shownText::mostShown(font, screen.width())) * kShownLines;
    const int mostLines = std::max(8, int(screen.height() * kShownHeight / QFontMetrics(font).lineSpacing()));
    if (text.size() <= most && text.count(QLatin1Char('\n')) < mostLines) return text;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > mostLines) {
        const int kept = mostLines - 1;
        const int head = kept - kept / 4;
        const int left = int(lines.size()) - kept;
        lines = lines.mid(0, head) + QStringList{QStringLiteral("……（中间 %1 行未列出）").arg(left)} +
                lines.mid(lines.size() - (kept - head));
    }
    for (QString& line : lines) {
        if (line.size() <= most) continue;
        qsizetype head = most / 2;
        if (line.at(head - 1).isHighSurrogate()) --head;
        qsizetype tail = line.size() - (most - head);
        if (line.at(tail).isLowSurrogate()) ++tail;
        line = line.left(head) + QChar(0x2026) + line.mid(tail);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

Msg::Answer WidgetMessages::box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) {
    QMessageBox mb(QApplication::activeWindow());
    mb.setWindowTitle(title);
    const QScreen* screen = mb.screen() ? mb.screen() : QApplication::primaryScreen();
    mb.setText(shownMessage(text, mb.font(), screen ? screen->availableGeometry().size() : QSize(1600, 900)));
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
