// The program's own message boxes answered as a user pressing Enter answers them, for the tests of
// the questions before data is deleted, destroyed or replaced.
#pragma once

#include "app/core/messageservice.h"
#include "app/ui/widgetmessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Shows every box with the program's own widget service and answers it with Enter, pressed where
// the box has the focus once it is up. Records each box with its buttons (which carry the default
// they open on) and the answer Enter gave.
class EnterAnswers : public Msg::MessageService {
public:
    struct Box {
        QString text;
        Msg::Buttons buttons;
        Msg::Answer answer;
    };

    EnterAnswers() { Msg::setService(this); }
    ~EnterAnswers() override { Msg::setService(nullptr); }

    Msg::Answer box(Msg::Icon icon, const QString& title, const QString& text, Msg::Buttons buttons) override {
        // Polls the event loop the box runs until the box is the window with the keys.
        auto* press = new QTimer;
        press->setInterval(0);
        QObject::connect(press, &QTimer::timeout, press, [press] {
            auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!mb || !mb->isVisible() || QApplication::activeWindow() != mb) return;
            press->stop();
            press->deleteLater();
            QWidget* keys = QApplication::focusWidget();
            QTest::keyClick(keys && keys->window() == mb ? keys : static_cast<QWidget*>(mb), Qt::Key_Return);
        });
        press->start();
        const Msg::Answer answer = m_widgets.box(icon, title, text, buttons);
        shown.append({text, buttons, answer});
        return answer;
    }
    void sysError(const QString&, const QString& errorText) override {
        ADD_FAILURE() << "error window: " << errorText.toStdString();
    }

    QList<Box> shown;

private:
    WidgetMessages m_widgets;
};
